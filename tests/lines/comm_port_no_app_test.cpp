// Without a QCoreApplication Qt delivers no event to the port's I/O thread, so a port there would
// open and then neither read nor write. Open refuses instead, with a reason, for both kinds. This
// program has its own main without an application (the other device tests run with one).
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "devices/comm_port.h"
#include "engine/engine_parts.h"
#include "support/pty_pair.h"
#include "support/tcp_peer.h"

namespace {

TEST(PortWithoutApplication, OpenFailsWithAReason) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    TcpPeer server;
    ASSERT_TRUE(server.Ok());

    PortSettings serial;
    serial.nKind = kPortSerial;
    serial.strName = pty.SlavePath();
    PortSettings network;
    network.nKind = kPortNetwork;
    network.strName = server.Name();
    for (const PortSettings& s : {serial, network}) {
        CQxCommPort port;
        port.SetSettings(s);
        EXPECT_FALSE(port.Open()) << s.strName;
        EXPECT_FALSE(port.IsOpen());
        EXPECT_NE(port.GetLastOpenError().find("QCoreApplication"), std::string::npos)
            << port.GetLastOpenError();
        EXPECT_EQ(port.Write("x", 1), -1);
    }
}

TEST(PortWithoutApplication, OpensOnceAnApplicationExists) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    int argc = 1;
    char name[] = "lines_no_app_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    CQxCommPort port;
    PortSettings serial;
    serial.nKind = kPortSerial;
    serial.strName = pty.SlavePath();
    port.SetSettings(serial);
    ASSERT_TRUE(port.Open()) << port.GetLastOpenError();
    EXPECT_TRUE(port.GetLastOpenError().empty());
    EXPECT_EQ(port.Write("ok", -1), 2);
    EXPECT_EQ(pty.Receive(2, std::chrono::seconds(5)), std::vector<std::uint8_t>({'o', 'k'}));
    EXPECT_TRUE(port.Close());
}

}  // namespace

int main(int argc, char** argv) {
    InstallEngineParts();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
