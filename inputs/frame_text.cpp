/*
 * Cuts text fields out of received frames, taken from given bytes or from those the input's
 * current run has assembled.
 */
#include "inputs/frame_text.h"

#include "config/port_input.h"

std::string FrameText(std::span<const std::uint8_t> frame, int nStart, int nCount) {
    std::string text;
    if (nStart < 0 || nCount <= 0) return text;
    for (std::size_t i = static_cast<std::size_t>(nStart);
         i < frame.size() && text.size() < static_cast<std::size_t>(nCount) && frame[i] != 0; ++i)
        text.push_back(static_cast<char>(frame[i]));
    return text;
}

std::string CZelTenPortInput::GetFrameText(int nStart, int nCount) const {
    // With no run set there are no bytes to read, and the text is empty.
    const IInputRun* run = m_pRun.load(std::memory_order_acquire);
    return run != nullptr ? FrameText(run->AssembledBytes(), nStart, nCount) : std::string();
}
