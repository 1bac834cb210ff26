// The record half of the port classes: defaults, copies and the controller map.
#include <gtest/gtest.h>

#include "config/port_input.h"
#include "config/port_output.h"

TEST(PortRecords, Defaults) {
    CZelTenPortInput in;
    EXPECT_EQ(in.GetFirstController(), 1);
    EXPECT_EQ(in.GetLastController(), 1);
    EXPECT_EQ(in.GetInputType(), kInputSwitch);
    // The map starts with eight entries, and -1 marks a controller that has no display position.
    EXPECT_EQ(in.GetDsplyPosMap(), std::vector<std::int32_t>(8, -1));
    EXPECT_EQ(in.GetDescription(), "");  // no port chosen
    CZelTenPortOutput out;
    EXPECT_EQ(out.GetOutputType(), kOutputRtd);
    EXPECT_EQ(out.GetTeamTNMCSize(), 0);
    EXPECT_EQ(out.GetPlayerTNMCSize(), 0);
}

TEST(PortRecords, ControllerMap) {
    CZelTenPortInput in;
    in.SetFirstController(3);
    in.SetLastController(5);
    // The map is indexed by offset from the first controller, not by controller number: controller
    // 4 on an input that starts at 3 is offset 1.
    in.SetDsplyPosForController(4 - 3, 6);
    EXPECT_EQ(in.GetDsplyPosForController(1), 6);
    // Offsets 0 and 2 lie in the range 3 to 5 but were never set; 3 and 7 lie past its last
    // controller, though still inside the eight entries.
    for (int offset : {0, 2, 3, 7}) EXPECT_EQ(in.GetDsplyPosForController(offset), -1);
    for (int offset : {-1, 8}) EXPECT_EQ(in.GetDsplyPosForController(offset), -1);
    // An offset outside the map also returns TRUE, so the result does not tell a caller whether
    // the entry was stored. The map does not grow either.
    EXPECT_EQ(in.SetDsplyPosForController(8, 2), TRUE);
    EXPECT_EQ(in.SetDsplyPosForController(-1, 2), TRUE);
    EXPECT_EQ(in.GetDsplyPosMap().size(), 8u);

    // A map read from a file keeps its size; a short one answers -1 past its end.
    in.SetDsplyPosMap({4});
    EXPECT_EQ(in.GetDsplyPosForController(0), 4);
    EXPECT_EQ(in.GetDsplyPosForController(1), -1);
    // Setting offset 3 in a one-entry map is dropped; only covering the range makes room.
    in.SetDsplyPosForController(3, 1);
    EXPECT_EQ(in.GetDsplyPosMap().size(), 1u);

    // Covering a range keeps the entries there and adds -1 entries up to the range.
    in.SetFirstController(1);
    // Controllers 1 to 12 need 12 - 1 + 1 = 12 entries, so the last one is offset 11.
    in.SetLastController(12);
    in.CoverControllerRange();
    EXPECT_EQ(in.GetDsplyPosMap().size(), 12u);
    EXPECT_EQ(in.GetDsplyPosForController(0), 4);
    EXPECT_EQ(in.GetDsplyPosForController(11), -1);
    in.SetLastController(3);
    in.CoverControllerRange();  // never shrinks
    EXPECT_EQ(in.GetDsplyPosMap().size(), 12u);
    // The range is still 1 to 3 here, so three entries would do, but the minimum applies.
    in.SetDsplyPosMap({});
    in.CoverControllerRange();
    EXPECT_EQ(in.GetDsplyPosMap().size(), 8u);  // at least eight
}

TEST(PortRecords, CopiesTakeSettingsAndFields) {
    PortSettings s;
    s.nKind = kPortNetwork;
    s.nPort = 4;
    s.strName = "10.0.0.5:4001";
    CZelTenPortInput in;
    in.SetSettings(s);
    in.SetFirstController(2);
    in.SetInputType(kInputKestrix);
    in.SetDsplyPosForController(0, 3);
    CZelTenPortInput copy;
    // Assignment is checked for the input, copy construction for the output below.
    copy = in;
    EXPECT_EQ(copy.GetSettings(), s);
    EXPECT_EQ(copy.GetFirstController(), 2);
    EXPECT_EQ(copy.GetInputType(), kInputKestrix);
    EXPECT_EQ(copy.GetDsplyPosMap(), in.GetDsplyPosMap());
    EXPECT_FALSE(copy.IsOpen());

    CZelTenPortOutput out;
    out.SetSettings(s);
    out.SetOutputType(kOutputMdpStandard);
    out.SetTeamTNMCSize(1);
    const CZelTenPortOutput outCopy(out);
    EXPECT_EQ(outCopy.GetSettings(), s);
    EXPECT_EQ(outCopy.GetOutputType(), kOutputMdpStandard);
    EXPECT_EQ(outCopy.GetTeamTNMCSize(), 1);
}

TEST(PortRecords, Description) {
    PortSettings s;
    CZelTenPortInput in;
    s.nKind = kPortSerial;  // a kind without a device is still no port
    in.SetSettings(s);
    EXPECT_EQ(in.GetDescription(), "");
    s.strName = "/dev/ttyUSB0";
    in.SetSettings(s);
    // Only kind and name were set, so 9600 8N1 comes from the defaults of PortSettings.
    EXPECT_EQ(in.GetDescription(), "/dev/ttyUSB0 9600 8N1");
    s.nKind = kPortNetwork;
    s.strName = "";
    in.SetSettings(s);
    EXPECT_EQ(in.GetDescription(), "");
    s.strName = "host:4001";
    in.SetSettings(s);
    EXPECT_EQ(in.GetDescription(), "TCP host:4001");
}
