// The state of every line as the operator's window reads it (app/line_status.h), on a running
// engine with real lines and from a thread of its own while the ports' threads run: lines up,
// a line whose device is missing (tried again), one on a port an earlier record holds, one with
// no port; when an input last heard and an output (an RTD line and a direct driver connection)
// last sent.
#include <gtest/gtest.h>

#include <chrono>

#include "app/line_status.h"
#include "engine_fixture.h"
#include "support/pty_pair.h"
#include "support/venue_support.h"

namespace {
using venue::Serial;

TEST_F(EngineTest, LineStatusTellsEveryLineItsStateErrorAndLastTraffic) {
    PtyPair court, rtd, drivers;
    ASSERT_TRUE(court.Ok() && rtd.Ok() && drivers.Ok());
    WriteVenue([&](CZelTenConfiguration& c) {
        venue::OneCourtOnALine(c, court.SlavePath());
        CZelTenPortInput missing;
        missing.SetSettings(Serial(4, "/dev/ttyZT-not-there"));
        missing.SetFirstController(2);
        missing.SetLastController(2);
        c.SetInput(-1, missing);
        CZelTenPortInput twice;  // the first input's device again
        twice.SetSettings(Serial(5, court.SlavePath()));
        twice.SetFirstController(3);
        twice.SetLastController(3);
        c.SetInput(-1, twice);
        CZelTenPortOutput text;
        text.SetSettings(Serial(2, rtd.SlavePath()));
        c.SetOutput(-1, text);
        CZelTenPortOutput direct;
        direct.SetSettings(Serial(3, drivers.SlavePath()));
        direct.SetOutputType(kOutputMdpStandard);
        c.SetOutput(-1, direct);
        c.SetOutput(-1, CZelTenPortOutput());  // no port chosen
    });
    Engine& engine = MakeEngine();
    ASSERT_TRUE(engine.Start());
    CLineStatusReader reader(engine.GetConfiguration());

    std::vector<CLineStatus> lines = reader.Read();
    ASSERT_EQ(lines.size(), 6u);
    struct Want {
        bool bInput;
        int nNumber;
        const char* type;
        ELineState state;
        const char* error;  // a part of the last error; "" for none
    };
    const Want want[] = {
        {true, 1, "Switch", ELineState::kUp, ""},
        {true, 2, "Switch", ELineState::kTrying, "the device /dev/ttyZT-not-there does not exist"},
        {true, 3, "Switch", ELineState::kNotOpen, "Input 1 uses the same port"},
        {false, 1, "RTD", ELineState::kUp, ""},
        {false, 2, "MDP", ELineState::kUp, ""},
        {false, 3, "RTD", ELineState::kNoPort, "no port is chosen"},
    };
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const CLineStatus& l = lines[i];
        SCOPED_TRACE(LineLabel(l));
        EXPECT_EQ(l.bInput, want[i].bInput);
        EXPECT_EQ(l.nNumber, want[i].nNumber);
        EXPECT_EQ(l.strType, want[i].type);
        EXPECT_EQ(LineStateText(l.state), LineStateText(want[i].state));
        if (*want[i].error == '\0')
            EXPECT_EQ(l.strLastError, "");
        else
            EXPECT_NE(l.strLastError.find(want[i].error), std::string::npos) << l.strLastError;
    }
    EXPECT_EQ(LineLabel(lines[4]), "Output 2");
    EXPECT_FALSE(lines[0].lastTraffic);  // the court has not pressed yet

    // A press: the input has heard it; both outputs send their pictures (the direct one through
    // the driver library's connection). Read while the ports' threads run.
    const auto before = std::chrono::system_clock::now();
    ASSERT_TRUE(court.Send(venue::SwitchFrame(3)));
    ASSERT_TRUE(venue::WaitUntil([&] {
        lines = reader.Read();
        return lines[0].lastTraffic && lines[3].lastTraffic && lines[4].lastTraffic;
    }));
    EXPECT_GE(*lines[0].lastTraffic + std::chrono::seconds(1), before);
    EXPECT_FALSE(lines[1].lastTraffic);
    EXPECT_FALSE(lines[5].lastTraffic);

    // The drivers' line goes (the cable pulled): the output is tried again, and says why.
    drivers.CloseMaster();
    ASSERT_TRUE(venue::WaitUntil([&] {
        lines = reader.Read();
        return lines[4].state == ELineState::kTrying;
    }));
    EXPECT_FALSE(lines[4].strLastError.empty());
    engine.Stop();
    lines = reader.Read();
    for (const CLineStatus& l : lines)
        EXPECT_NE(l.state, ELineState::kUp) << LineLabel(l) << " after the stop";
}
}  // namespace
