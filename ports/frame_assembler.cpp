// The frame assembler: finds 0x55 0xAA (and, on console inputs, a frame type byte), collects a
// frame of the input type's length, checks it with the check of the type's entry in the installed
// table and hands a frame that passes to the entry's decoder. A frame that fails is dropped here,
// and the next frame is looked for inside it. Anything unexpected sends it back to looking for
// 0x55.
#include <atomic>

#include "platform/trace_points.h"
#include "ports/port_input_run.h"

namespace {
constexpr BYTE kSync1 = 0x55;
constexpr BYTE kSync2 = 0xAA;
enum FrameState { kWaitSync1 = 0, kWaitSync2 = 1, kWaitConsoleType = 2, kCollect = 3 };
}  // namespace

void CInputRun::SelectFrameHandlers() {
    m_nRunInputType = m_input.GetInputType();
    m_pRunTypes = CZelTenPortInput::GetInputTypes();
    m_pRunType = m_pRunTypes ? m_pRunTypes->Find(m_nRunInputType) : nullptr;
    m_bHandlersSelected = true;
    if (m_pRunType != nullptr) {
        m_nFrameLength = m_pRunType->nFrameLength;
        m_arrReceive.reserve(static_cast<std::size_t>(m_nFrameLength));
    }
    ResetFrameAssembler();
}

void CInputRun::ResetFrameAssembler() {
    m_arrReceive.clear();
    m_nFrameState = kWaitSync1;
}

void CInputRun::AddReceivedByte(BYTE by) {
    if (!m_bHandlersSelected) SelectFrameHandlers();
    switch (m_nFrameState) {
        case kWaitSync1:
            if (by == kSync1) {
                m_arrReceive.assign(1, by);
                m_nFrameState = kWaitSync2;
            }
            return;
        case kWaitSync2:
            // A repeated 0x55 may be the start of the real frame (a stray byte of line noise
            // before it): keep it as the first sync byte instead of losing that frame.
            if (by == kSync1) {
                m_arrReceive.assign(1, by);
                return;
            }
            if (by != kSync2) break;
            // An input of unknown type assembles nothing: back to the start, so that a stream of
            // 0xAA bytes never grows the buffer.
            if (m_pRunType == nullptr) break;
            m_arrReceive.push_back(by);
            m_nFrameState = m_pRunType->pfnIsFrameType == nullptr ? kCollect : kWaitConsoleType;
            return;
        case kWaitConsoleType:
            if (!m_pRunType->pfnIsFrameType(by)) break;
            m_arrReceive.push_back(by);
            m_nFrameState = kCollect;
            return;
        case kCollect: {
            m_arrReceive.push_back(by);
            if (m_arrReceive.size() < static_cast<std::size_t>(m_nFrameLength)) return;
            const std::span<const BYTE> frame(m_arrReceive);
            if (m_pRunType->pfnCheckFrame(frame)) {
                ++m_nFramesAccepted;
                // Without the live configuration there is nothing to apply the frame to.
                if (CZelTenConfiguration* config = m_input.GetLiveConfiguration())
                    m_pRunType->pfnDecodeFrame(
                        frame, FrameContext{*config, m_input.StoredFields(), m_frameMemory, *this});
                TracePoint(ETracePoint::kFrameApplied,
                           static_cast<std::int64_t>(m_nFramesAccepted));
                break;
            }
            // Resynchronise on the next 0x55 0xAA inside the rejected frame (and, on console
            // inputs, a frame type byte after it, where that byte has come): a frame cut short by
            // noise is rejected, and the frame that began inside it is still found.
            const auto isType = m_pRunType->pfnIsFrameType;
            for (std::size_t i = 2; i < m_arrReceive.size(); ++i) {
                if (m_arrReceive[i] != kSync2 || m_arrReceive[i - 1] != kSync1) continue;
                const bool typeCame = i + 1 < m_arrReceive.size();
                if (isType != nullptr && typeCame && !isType(m_arrReceive[i + 1])) continue;
                m_arrReceive.erase(m_arrReceive.begin(),
                                   m_arrReceive.begin() + static_cast<std::ptrdiff_t>(i - 1));
                if (isType != nullptr && !typeCame) m_nFrameState = kWaitConsoleType;
                return;
            }
            // Its last byte may be the first of the next frame, whose 0xAA is still to come.
            if (m_arrReceive.back() == kSync1) {
                m_arrReceive.assign(1, kSync1);
                m_nFrameState = kWaitSync2;
                return;
            }
            break;
        }
        default:
            break;
    }
    m_arrReceive.clear();
    m_nFrameState = kWaitSync1;
}
