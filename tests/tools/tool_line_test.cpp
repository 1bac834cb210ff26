// The listening line of the venue tools follows the program across its restarts.
#include "tools/tool_line.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpSocket>
#include <memory>
#include <thread>

namespace {
std::unique_ptr<QTcpSocket> Connect(const std::string& address) {
    auto socket = std::make_unique<QTcpSocket>();
    const auto colon = address.rfind(':');
    socket->connectToHost(QString::fromStdString(address.substr(0, colon)),
                          static_cast<quint16>(std::stoi(address.substr(colon + 1))));
    return socket->waitForConnected(5000) ? std::move(socket) : nullptr;
}

std::string ReadSome(QTcpSocket& socket) {
    socket.waitForReadyRead(5000);
    return socket.readAll().toStdString();
}

TEST(ToolLine, AListeningLineWritesToThePeerThatConnectedLast) {
    std::string error;
    std::unique_ptr<CToolLine> line =
        CToolLine::Open({CToolLineOptions::EKind::Listen, "127.0.0.1:0", 9600}, &error);
    ASSERT_TRUE(line) << error;
    auto first = Connect(line->ListenAddress());
    ASSERT_TRUE(first);
    ASSERT_TRUE(line->WaitPeer(std::chrono::milliseconds(5000)));
    const std::uint8_t a[] = {'a'};
    ASSERT_TRUE(line->Write(a));
    EXPECT_EQ(ReadSome(*first), "a");

    // The program restarts: its old connection closes, the new one waits to be accepted.
    first->disconnectFromHost();
    first.reset();
    auto second = Connect(line->ListenAddress());
    ASSERT_TRUE(second);
    const std::uint8_t b[] = {'b'};
    ASSERT_TRUE(line->Write(b));
    EXPECT_EQ(ReadSome(*second), "b");

    // Gone without a successor: the write says so, and nothing is lost silently.
    second->disconnectFromHost();
    second.reset();
    bool refused = false;
    for (int i = 0; i < 50 && !refused; ++i) {
        refused = !line->Write(b);
        if (!refused) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(refused);
}
}  // namespace
