#pragma once
// An engine on a temporary folder, with the venue file written beforehand by the configuration's
// own file code and the operator messages collected.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/engine.h"

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // The engine's ports may still report a line that went away (a test's pseudo-terminal is
    // gone) until the engine has stopped; stop it while the messages can still be taken.
    void TearDown() override { m_engine.reset(); }
    std::filesystem::path Dir() const { return m_dir.path().toStdString(); }

    // Writes a venue file with the configuration's own file code.
    void WriteVenue(const std::function<void(CZelTenConfiguration&)>& fill) {
        CZelTenConfiguration config;
        config.SetDataDirectory(Dir());
        fill(config);
        ASSERT_TRUE(config.SaveToFile());
    }

    Engine& MakeEngine() {
        m_engine = std::make_unique<Engine>(Dir());
        m_engine->SetMessageSink([this](const std::string& m) {
            std::lock_guard<std::mutex> lock(m_messagesLock);
            m_messages.push_back(m);
        });
        return *m_engine;
    }

    QTemporaryDir m_dir;
    std::mutex m_messagesLock;
    std::vector<std::string> m_messages;
    std::unique_ptr<Engine> m_engine;
};
