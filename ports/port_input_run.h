#pragma once
// The running half of an input (CZelTenPortInput's run-time members forward to it): while open,
// the receiver of the record's line. On the line's I/O thread it logs every chunk (through the
// input types table), assembles the frames in it (ports/frame_assembler.cpp) and applies their
// court messages, then hands the chunk's changes and flashes to the configuration's commit thread
// (CZelTenConfiguration::RequestCommit).
//
// Ownership: made through the installed CPortRuns (ports/port_runs.h) and owned by its record,
// which it refers to; it is its line's receiver from Open until Close (Close takes it back, which
// waits for a call under way, before the line goes).
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "config/port_input.h"
#include "config/port_runs.h"
#include "devices/port_line.h"

class CInputRun final : public IInputRun, private IPortReceiver, private IFrameSink {
  public:
    explicit CInputRun(CZelTenPortInput& input) : m_input(input) {}
    ~CInputRun() override = default;

    // IInputRun (the record's members of the same names).
    BOOL Open() override;
    BOOL Close() override;
    void SelectFrameHandlers() override;
    void ResetFrameAssembler() override;
    void ReceiveChunk(const BYTE* pData, std::size_t nLength) override;
    void ApplyChunk(const BYTE* pData, std::size_t nLength) override;
    void AddReceivedByte(BYTE by) override;
    void CommitBatch() override;
    std::uint64_t GetFramesAccepted() const override { return m_nFramesAccepted.load(); }
    std::span<const BYTE> AssembledBytes() const override { return m_arrReceive; }

  private:
    // IPortReceiver, on the line's I/O thread.
    void OnReceived(const std::uint8_t* pData, std::size_t nLength) override;
    void OnLineChanged(bool bUp) override;
    // IFrameSink, for the decoder of the receiver's frame.
    std::string ForeignControllerNotice(int nOffset) override;
    void Report(const std::string& strText) override;
    void Applied(std::optional<FlashSignal> flash) override;
    // TRUE for an offset inside the controller range.
    BOOL ServesOffset(int nOffset) const;

    CZelTenPortInput& m_input;
    // Used by the receiver (the line's I/O thread) while open.
    BOOL m_bLogInput = TRUE;
    std::vector<BYTE> m_arrReceive;
    int m_nFrameLength = 39;
    FrameMemory m_frameMemory;
    // The entry of the run's input type; null for a type the table does not know (such an input
    // assembles nothing). Set by SelectFrameHandlers.
    const InputType* m_pRunType = nullptr;
    const InputTypeTable* m_pRunTypes = nullptr;
    bool m_bHandlersSelected = false;
    // The input type the assembler runs with, fixed by SelectFrameHandlers: the record's own
    // field may be assigned while the input runs.
    int m_nRunInputType = kInputSwitch;
    // Receiver only, and Close once the receiver has been taken back.
    InputLogPlace m_logPlace;
    int m_nFrameState = 0;
    // Controllers outside the range already noticed in this run (receiver; cleared by Open).
    std::set<long long> m_noticedControllers;
    std::atomic<std::uint64_t> m_nFramesAccepted{0};
    // The batch of the chunk being received: the frames that asked for a save, their flashes.
    std::uint64_t m_nBatchMessages = 0;
    std::vector<FlashSignal> m_batchFlashes;
};
