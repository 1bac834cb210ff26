#pragma once
// An input that belongs to the fixture's live configuration; frames are fed straight into the
// input as received chunks, and each Feed waits for the chunk's commit.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "input_frames.h"
#include "live_config_fixture.h"

class InputFixture : public LiveConfigFixture {
  protected:
    void TearDown() override {
        m_input.Close();
        LiveConfigFixture::TearDown();
    }

    void SetUpInput(int inputType, int first, int last) {
        m_input.SetInputType(inputType);
        m_input.SetFirstController(first);
        m_input.SetLastController(last);
        m_input.SetLiveConfiguration(&m_config);
        m_input.SelectFrameHandlers();
        m_input.RebuildDsplyPosMap();
    }
    // One received chunk, as the line hands it over, then its commit (save, flashes, refresh).
    void Feed(const Bytes& bytes) {
        m_input.ApplyChunk(bytes.data(), bytes.size());
        m_config.WaitForCommits();
    }
    void Press(int nSwitch) { Feed(SwitchFrame(nSwitch)); }
    template <typename F>
    void Change(int i, F change) {
        CZelTenDsplyPosition dp = m_config.GetDsplyPosition(i);
        change(dp);
        m_config.SetDsplyPosition(i, dp);
    }

    CZelTenPortInput m_input;
};
