// What the operator reads about a port that did not open.
#include "ports/port_report.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <fstream>

#include "config/configuration.h"
#include "config/port_input.h"
#include "config/port_output.h"
#include "support/fake_dev_tree.h"
#include "support/pty_pair.h"

namespace {
// The helper sets just the kind, the number and the path. The line parameters keep their defaults,
// which is where the "9600 8N1" in the expected texts below comes from.
PortSettings Serial(const std::string& path) {
    PortSettings s;
    s.nKind = kPortSerial;
    s.nPort = 1;
    s.strName = path;
    return s;
}

TEST(PortReport, TellsWhatIsWrongWithTheDevice) {
    QTemporaryDir dir;
    const std::string plainFile = dir.filePath("not-a-tty").toStdString();
    // The temporary stream closes at the end of this statement, so the byte is written and the
    // file complete before any diagnosis looks at it.
    std::ofstream(plainFile) << "x";
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    PortSettings network;
    network.nKind = kPortNetwork;
    network.strName = "127.0.0.1:4001";

    struct Case {
        PortSettings settings;
        std::string strReason;  // empty: nothing wrong can be seen
    };
    // Default settings and a serial port with an empty path must give the same reason: a kind
    // without a name counts as no choice. The pty's slave end is a terminal device that needs no
    // hardware, and so serves as the faultless case.
    const Case cases[] = {
        {PortSettings(), "no port is chosen for it"},
        {Serial(""), "no port is chosen for it"},
        {Serial("/dev/ttyZT-missing"), "the device /dev/ttyZT-missing does not exist"},
        {Serial(plainFile), plainFile + " is not a serial device"},
        {network, "no connection to the serial device server at 127.0.0.1:4001"},
        {Serial(pty.SlavePath()), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiagnoseDevice(c.settings), c.strReason) << c.settings.strName;
}

// The start report of a venue whose ports name USB adapters by number, in a /dev tree of the
// test's own: said for each such port, with the stable name; nothing for the others.
TEST(PortReport, APortOnANumberedDeviceIsOfferedItsStableName) {
    FakeDevTree dev;
    CZelTenConfiguration c;
    // Only the second input is expected in the report, as "Input 2" from index 1; the third
    // already uses the stable name.
    for (const char* device : {"/dev/ttyUSB1", "/dev/ttyUSB0", FakeDevTree::kStable0}) {
        CZelTenPortInput input;
        input.SetSettings(Serial(device));
        c.SetInput(-1, input);
    }
    CZelTenPortOutput output;
    output.SetSettings(Serial("/dev/ttyUSB0"));
    c.SetOutput(-1, output);
    PortSettings network;
    network.nKind = kPortNetwork;
    network.strName = "127.0.0.1:4001";
    // The same object is refilled for the second output. The first entry must keep its own
    // settings, as Output 1 is still expected with /dev/ttyUSB0.
    output.SetSettings(network);
    c.SetOutput(-1, output);
    const std::string tail =
        ", the number the system gave the adapter when it appeared; another adapter may take it "
        "after a replug or a restart. Its stable name is " +
        std::string(FakeDevTree::kStable0) + ": choose it in the port's dialog.";
    // Outputs are expected ahead of inputs although the inputs were added first. Comparing the
    // whole vector also proves that the other ports add no line.
    EXPECT_EQ(DescribeNumberedDevices(c, dev.Root()),
              (std::vector<std::string>{
                  "Output 1 (RTD, /dev/ttyUSB0 9600 8N1) names /dev/ttyUSB0" + tail,
                  "Input 2 (Switch, /dev/ttyUSB0 9600 8N1) names /dev/ttyUSB0" + tail}));
}

// Callers pass an index from 0 and the text counts from 1, so index 1 reads "Input 2" even though
// the settings hold port number 1.
TEST(PortReport, NamesThePortItsTypeAndLine) {
    CZelTenPortInput input;
    input.SetSettings(Serial("/dev/ttyZT-missing"));
    input.SetInputType(kInputHx700);
    EXPECT_EQ(DescribeInputNotOpen(1, input),
              "Input 2 (HX 700, /dev/ttyZT-missing 9600 8N1) did not open: the device "
              "/dev/ttyZT-missing does not exist.");

    // The device itself shows no fault here, so the text falls back to the driver connection as
    // the reason.
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    CZelTenPortOutput output;
    output.SetSettings(Serial(pty.SlavePath()));
    output.SetOutputType(kOutputMdpZorrin);
    EXPECT_EQ(DescribeOutputNotOpen(0, output),
              "Output 1 (MDP-Zorrin, " + pty.SlavePath() +
                  " 9600 8N1) did not open: the driver connection could not be set up.");
    output.SetOutputType(kOutputRtd);
    output.SetSettings(PortSettings());
    EXPECT_EQ(DescribeOutputNotOpen(0, output),
              "Output 1 (RTD, no port) did not open: no port is chosen for it.");
}
TEST(PortReport, AddsWhatTheLineSaidWhenItsOpenFailed) {
    // A loopback port that nobody listens on: take a free port number and let it go.
    QTcpServer server;
    // Without a port argument the system picks a free one. It has to be read before close(), after
    // which serverPort() returns 0.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const std::string address = "127.0.0.1:" + std::to_string(server.serverPort());
    server.close();

    CZelTenPortInput input;
    PortSettings s;
    s.nKind = kPortNetwork;
    s.nPort = 7;
    s.strName = address;
    input.SetSettings(s);
    EXPECT_EQ(LastOpenError(input), "");
    // The qualified call runs the base class's Open itself, so the error read next comes from the
    // line.
    ASSERT_FALSE(input.CQxCommPort::Open());
    // The wording of the error depends on the system, so it is only checked for being present and
    // then built into the expected sentence.
    const std::string error = LastOpenError(input);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(DescribeInputNotOpen(6, input, error),
              "Input 7 (Switch, TCP " + address +
                  ") did not open: no connection to the serial device server at " + address + " (" +
                  error + ").");
}
}  // namespace

namespace {
// The one idea of "the same port": a device after its links are followed, a server by its
// host:port with the host's letter case ignored.
TEST(PortReport, OnePortIsOneIdentityUnderEveryNameItHas) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    QTemporaryDir dir;
    const std::string alias = dir.filePath("ttyALIAS").toStdString();
    std::filesystem::create_symlink(pty.SlavePath(), alias);
    PortSettings lower, upper;
    lower.nKind = upper.nKind = kPortNetwork;
    lower.strName = "board-server.local:4001";
    upper.strName = "Board-Server.LOCAL:4001";
    // Only the port differs from the copied settings, 4002 against 4001, which shows that one host
    // can serve several distinct ports.
    PortSettings otherPort = lower;
    otherPort.strName = "board-server.local:4002";
    EXPECT_EQ(PortIdentity(Serial(alias)), PortIdentity(Serial(pty.SlavePath())));
    EXPECT_EQ(PortIdentity(lower), PortIdentity(upper));
    EXPECT_NE(PortIdentity(lower), PortIdentity(otherPort));
    EXPECT_NE(PortIdentity(Serial(pty.SlavePath())), PortIdentity(lower));
    // Two records without a port therefore compare equal, so equal identities mean a shared port
    // only when they are not empty.
    EXPECT_EQ(PortIdentity(PortSettings()), "");
}
}  // namespace
