#pragma once
// A live configuration in a folder of its own, with a counting refresh sink; the base of the
// input fixtures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "config/configuration.h"

class LiveConfigFixture : public ::testing::Test {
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
    CZelTenDsplyPosition Dp(int i) const { return m_config.GetDsplyPosition(i); }

    std::filesystem::path m_dir;
    CZelTenConfiguration m_config;
    std::atomic<int> m_refreshes{0};  // the sink is called on reader threads
};
