// A switch frame cut by a line loss, at every byte: the bytes left of the cut frame must neither
// cost the first press on the restored line nor be completed by it. Serial lines (a
// pseudo-terminal behind a link, replaced as a USB adapter would be) and network lines (a
// loopback device server whose connection is dropped).
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "devices/traffic_monitor.h"
#include "inputs/input_frames.h"
#include "inputs/live_config_fixture.h"
#include "ports/port_supervisor.h"
#include "support/pty_pair.h"
#include "support/tcp_peer.h"

namespace {

using namespace std::chrono_literals;

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The far side of the input's line: the switch box, which can be cut off and come back.
class FarSide {
  public:
    virtual ~FarSide() = default;
    virtual PortSettings Settings() const = 0;
    // Makes the line available again (the port reconnects by itself).
    virtual bool Connect() = 0;
    // A device node must be there before the port opens; a server accepts once it connects.
    virtual bool ConnectsBeforeOpen() const = 0;
    virtual bool Send(const Bytes& bytes) = 0;
    virtual void Cut() = 0;
};

class DeviceServer : public FarSide {
  public:
    PortSettings Settings() const override {
        PortSettings s;
        s.nKind = kPortNetwork;
        s.nPort = 1;
        s.strName = m_server.Name();
        return s;
    }
    bool Connect() override { return m_server.Accept(10s); }
    bool ConnectsBeforeOpen() const override { return false; }
    bool Send(const Bytes& bytes) override { return m_server.Send(bytes); }
    void Cut() override { m_server.CloseConnection(); }

  private:
    TcpPeer m_server;
};

class UsbAdapter : public FarSide {
  public:
    explicit UsbAdapter(std::filesystem::path dir) : m_link(dir / "ttySWITCH") {}
    PortSettings Settings() const override {
        PortSettings s;
        s.nKind = kPortSerial;
        s.nPort = 1;
        s.strName = m_link.string();
        return s;
    }
    bool Connect() override {
        m_pty = std::make_unique<PtyPair>();
        if (!m_pty->Ok()) return false;
        const std::filesystem::path tmp = m_link.string() + ".tmp";
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        std::filesystem::create_symlink(m_pty->SlavePath(), tmp, ec);
        if (!ec) std::filesystem::rename(tmp, m_link, ec);
        return !ec;
    }
    bool ConnectsBeforeOpen() const override { return true; }
    bool Send(const Bytes& bytes) override { return m_pty && m_pty->Send(bytes); }
    void Cut() override {
        std::error_code ec;
        std::filesystem::remove(m_link, ec);
        m_pty.reset();
    }

  private:
    std::filesystem::path m_link;
    std::unique_ptr<PtyPair> m_pty;
};

class LineLoss : public LiveConfigFixture {
  protected:
    void TearDown() override {
        m_ports.CloseAll();
        LiveConfigFixture::TearDown();
    }

    void CutAtEveryByte(FarSide& far) {
        // Orvale controller 1 on set 1: switch 3 is a home game, switch 4 a visitor game.
        AddDsplyPositions({{1, true}});
        if (far.ConnectsBeforeOpen()) {
            ASSERT_TRUE(far.Connect());
        }
        CZelTenPortInput record;
        record.SetSettings(far.Settings());
        record.SetReconnectInterval(20ms);
        m_config.SetInput(-1, record);
        m_ports.OpenAll();
        CZelTenPortInput& input = *m_config.GetInputPtr(0);
        ASSERT_TRUE(input.IsOpen());
        if (!far.ConnectsBeforeOpen()) {
            ASSERT_TRUE(far.Connect());
        }
        input.RebuildDsplyPosMap();
        ASSERT_TRUE(WaitFor([&] { return input.IsConnected() == TRUE; }));
        const std::shared_ptr<TrafficMonitor> monitor = input.GetMonitor();
        ASSERT_TRUE(monitor);

        const Bytes cutPress = SwitchFrame(3);
        const Bytes nextPress = SwitchFrame(4);
        for (std::size_t cut = 1; cut < cutPress.size(); ++cut) {
            SCOPED_TRACE("cut after byte " + std::to_string(cut));
            const CZelTenDsplyPosition before = Dp(0);
            const int refreshes = m_refreshes;
            const std::uint64_t received = monitor->TotalBytes(TrafficDirection::kReceived);
            ASSERT_TRUE(far.Send(Bytes(cutPress.begin(), cutPress.begin() + cut)));
            ASSERT_TRUE(WaitFor([&] {
                return monitor->TotalBytes(TrafficDirection::kReceived) == received + cut;
            }));
            far.Cut();
            ASSERT_TRUE(WaitFor([&] { return input.IsConnected() == FALSE; }));
            ASSERT_TRUE(far.Connect());
            ASSERT_TRUE(WaitFor([&] { return input.IsConnected() == TRUE; }));
            ASSERT_TRUE(far.Send(nextPress));
            ASSERT_TRUE(WaitFor([&] {
                return Dp(0).GetVisitorSetScore(0) != before.GetVisitorSetScore(0) &&
                       m_refreshes > refreshes;
            })) << "the first press after the reconnect was lost";
            // The cut press, had it been completed, was decoded before the next one.
            EXPECT_EQ(m_refreshes, refreshes + 1);
            ASSERT_EQ(Dp(0).GetHomeSetScore(0), before.GetHomeSetScore(0))
                << "the cut press was applied";
        }
    }

    PortSupervisor m_ports{m_config};
};

TEST_F(LineLoss, NetworkLineCutAtEveryByteOfASwitchFrame) {
    DeviceServer far;
    CutAtEveryByte(far);
}

TEST_F(LineLoss, SerialLineCutAtEveryByteOfASwitchFrame) {
    UsbAdapter far(m_dir);
    CutAtEveryByte(far);
}

}  // namespace
