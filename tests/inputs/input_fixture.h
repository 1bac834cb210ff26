#pragma once
// A live configuration in a folder of its own, with a counting refresh sink, and an input that
// belongs to it; frames are fed straight into the input's assembler.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "config/configuration.h"
#include "input_frames.h"

class InputFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() /
                ("zelten-inputs-" + std::to_string(::getpid()) + "-" + info->test_suite_name() +
                 "-" + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_config.SetDataDirectory(m_dir);
        m_config.SetRefreshSink([this] { ++m_refreshes; });
        m_config.SetErrorSink([](const std::string&) {});
    }
    void TearDown() override {
        m_input.Close();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    // Display positions as (controller number, enabled).
    void AddDsplyPositions(std::initializer_list<std::pair<int, bool>> positions) {
        for (const auto& [controller, enabled] : positions) {
            m_config.AddDsplyPosition();
            const int i = m_config.GetNumDsplyPositions();
            m_config.SetNumDsplyPositions(i + 1);
            CZelTenDsplyPosition dp = m_config.GetDsplyPosition(i);
            dp.SetController(controller);
            dp.SetEnabled(enabled);
            m_config.SetDsplyPosition(i, dp);
        }
    }
    void SetUpInput(int inputType, int first, int last) {
        m_input.SetInputType(inputType);
        m_input.SetFirstController(first);
        m_input.SetLastController(last);
        m_input.SetLiveConfiguration(&m_config);
        m_input.SelectFrameHandlers();
        m_input.RebuildDsplyPosMap();
    }
    void Feed(const Bytes& bytes) {
        for (std::uint8_t b : bytes) m_input.AddReceivedByte(b);
    }
    void Press(int nSwitch) { Feed(SwitchFrame(nSwitch)); }
    CZelTenDsplyPosition Dp(int i) const { return m_config.GetDsplyPosition(i); }
    template <typename F>
    void Change(int i, F change) {
        CZelTenDsplyPosition dp = m_config.GetDsplyPosition(i);
        change(dp);
        m_config.SetDsplyPosition(i, dp);
    }

    std::filesystem::path m_dir;
    CZelTenConfiguration m_config;
    CZelTenPortInput m_input;
    int m_refreshes = 0;
};
