#pragma once
// The running halves of the ports as the configuration sees them. A record (CZelTenPortInput,
// CZelTenPortOutput) holds what is stored; what it does while it runs (the receiver and frame
// assembler of an input, the schedule and passes of an output on the one output thread) is the
// business of the port layer above (ports/), which installs the table below once at start
// (InstallEngineParts). A record makes its running half through that table at its first Open and
// forwards its run-time members to it; the commit thread and the shown state reach the output
// thread through the table's wake functions. Without a table no port opens, and the wakes do
// nothing (the configuration tool, config_alone_test).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "platform/win_types.h"

class CZelTenPortInput;
class CZelTenPortOutput;

// The running half of one input. Ownership: its record owns it (made at the record's first Open,
// or the first chunk fed to a closed input, and kept until the record goes); it refers to its
// record, never to a copy.
class IInputRun {
  public:
    virtual ~IInputRun() = default;
    virtual BOOL Open() = 0;
    virtual BOOL Close() = 0;
    virtual void SelectFrameHandlers() = 0;
    virtual void ResetFrameAssembler() = 0;
    virtual void ReceiveChunk(const BYTE* pData, std::size_t nLength) = 0;
    virtual void ApplyChunk(const BYTE* pData, std::size_t nLength) = 0;
    virtual void AddReceivedByte(BYTE by) = 0;
    virtual void CommitBatch() = 0;
    virtual std::uint64_t GetFramesAccepted() const = 0;
    // The bytes of the frame being assembled (receiver's thread, or a closed input's feeder).
    virtual std::span<const BYTE> AssembledBytes() const = 0;
};

// The running half of one output, owned like that of an input (made at the first Open).
class IOutputRun {
  public:
    virtual ~IOutputRun() = default;
    virtual BOOL Open() = 0;
    virtual BOOL Close() = 0;
    virtual bool IsRunning() const = 0;
    virtual bool DrawsPictures() const = 0;
    virtual bool IsLineUp() const = 0;
    virtual void UpdateScoreboard(bool bFlashPhase) = 0;
    // The record has marked a flash: the output runs it next, due at once on the clock (the
    // caller wakes the clock). Under the configuration's lock.
    virtual void FlashMarked() = 0;
    virtual void AllDriversOff() = 0;
    virtual void DrawFlashAheadHere() = 0;
    virtual bool MayDrawFlashAheadHere() = 0;
};

// What ports/ installs: how a record makes its running half, and the output thread's wakes.
struct CPortRuns {
    std::unique_ptr<IInputRun> (*pfnMakeInputRun)(CZelTenPortInput& input) = nullptr;
    std::unique_ptr<IOutputRun> (*pfnMakeOutputRun)(CZelTenPortOutput& output) = nullptr;
    // The output clock (ports/port_output_clock.h): Notify, MarkShownChanged, MarkAllDue, Post.
    void (*pfnWakeOutputs)() = nullptr;
    void (*pfnMarkShownChanged)(const void* pOwner) = nullptr;
    void (*pfnMarkAllOutputsDue)() = nullptr;
    bool (*pfnPostToOutputThread)(std::function<void()> job) = nullptr;
};

// What a record says when it is opened without a table.
inline constexpr const char* kNoPortRunsError =
    "no port support installed: the program must install it before opening ports";

// Installs the table (it must outlive every port); null takes it away.
void SetPortRuns(const CPortRuns* pRuns);
const CPortRuns* InstalledPortRuns();

// The output thread's wakes, for the configuration's own threads; nothing without a table.
// Wakes the output thread (with no lock held: the woken thread takes the configuration's).
void WakeOutputs();
// A save of pOwner's state is durable: every output of that owner draws it (safe under the
// configuration's lock; WakeOutputs then wakes the thread).
void MarkShownChanged(const void* pOwner);
// Every output on the clock is due at once (from a job on the output thread).
void MarkAllOutputsDue();
// Runs the job on the output thread between passes; false (the job dropped) when it does not run.
bool PostToOutputThread(std::function<void()> job);
