#pragma once
// End-to-end help: a live configuration whose inputs listen on pseudo-terminals; the test holds
// the far side of each line as the court controller or console.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include "input_frames.h"
#include "live_config_fixture.h"
#include "ports/port_supervisor.h"
#include "support/pty_pair.h"

inline bool WaitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class InputLineFixture : public LiveConfigFixture {
  protected:
    void TearDown() override {
        m_ports.CloseAll();
        LiveConfigFixture::TearDown();
    }

    // An input record on a new pseudo-terminal; returns the far side of its line.
    PtyPair& AddInput(int inputType, int first, int last) {
        m_lines.push_back(std::make_unique<PtyPair>());
        PtyPair& line = *m_lines.back();
        CZelTenPortInput input;
        PortSettings s;
        s.nKind = kPortSerial;
        s.nPort = static_cast<int>(m_lines.size());
        s.strName = line.SlavePath();
        input.SetSettings(s);
        input.SetInputType(inputType);
        input.SetFirstController(first);
        input.SetLastController(last);
        m_config.SetInput(-1, input);
        return line;
    }
    // Opens every port and builds the maps, as the window does at start-up.
    void OpenAll() {
        m_ports.OpenAll();
        for (int i = 0; i < m_config.GetNumInputs(); ++i) {
            ASSERT_TRUE(m_config.GetInputPtr(i)->IsOpen()) << "input " << i;
            m_config.GetInputPtr(i)->RebuildDsplyPosMap();
        }
    }
    // Writes the bytes in chunks of random size with short pauses, so that frames arrive split
    // and joined in every way.
    void SendChunked(PtyPair& line, const Bytes& bytes) {
        std::uniform_int_distribution<std::size_t> size(1, 17);
        std::uniform_int_distribution<int> pause(0, 2);
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t n = std::min(size(m_rng), bytes.size() - at);
            ASSERT_TRUE(line.Send(Bytes(bytes.begin() + at, bytes.begin() + at + n)));
            at += n;
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(m_rng)));
        }
    }
    // Bytes between frames that can never start one.
    Bytes Garbage() {
        std::uniform_int_distribution<int> length(0, 9), value(0, 255);
        Bytes g(static_cast<std::size_t>(length(m_rng)));
        for (auto& b : g) {
            do b = static_cast<std::uint8_t>(value(m_rng));
            while (b == 0x55);
        }
        return g;
    }
    // Sends one frame with garbage before it and waits for its refresh.
    void Apply(PtyPair& line, const Bytes& frame) {
        const int before = m_refreshes;
        SendChunked(line, Concat({Garbage(), frame, Garbage()}));
        ASSERT_TRUE(WaitFor([&] { return m_refreshes > before; })) << "no refresh";
        // One refresh per frame: a second one would show up here.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(m_refreshes, before + 1);
    }
    // The state the file holds now.
    CZelTenConfiguration Saved() const {
        CZelTenConfiguration saved;
        saved.SetDataDirectory(m_dir);
        saved.SetErrorSink([](const std::string&) {});
        EXPECT_TRUE(saved.LoadFromFile());
        return saved;
    }
    void ExpectSaved() const {
        const CZelTenConfiguration saved = Saved();
        ASSERT_EQ(saved.GetNumDsplyPositions(), m_config.GetNumDsplyPositions());
        for (int i = 0; i < m_config.GetNumDsplyPositions(); ++i)
            EXPECT_EQ(saved.GetDsplyPosition(i), Dp(i)) << "display position " << i;
        EXPECT_EQ(saved.GetHomeTeamScore(), m_config.GetHomeTeamScore());
        EXPECT_EQ(saved.GetVisitorTeamScore(), m_config.GetVisitorTeamScore());
    }

    std::vector<std::unique_ptr<PtyPair>> m_lines;  // the ports are closed in TearDown
    // The one owner of the open ports (made after the configuration, gone before it).
    PortSupervisor m_ports{m_config};
    std::mt19937 m_rng{20261218};
};
