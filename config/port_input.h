#pragma once
// An input port: the record the configuration stores (controller range, input type, controller
// map). While open, its running half (made by the port layer above, ports/port_input_run.cpp,
// through the installed CPortRuns of config/port_runs.h) is the receiver of its line: on the
// line's I/O thread it logs every chunk, assembles the frames in it and applies their court
// messages, then hands the chunk's changes and flashes to the configuration, whose commit thread
// saves them once and then signals the flashes (CZelTenConfiguration::RequestCommit). The record's
// run-time members forward to that half.
//
// What an input type means (its frame length, check and decoder, and the input log) is one entry
// of free functions in the input types table that inputs/ makes (InputTypes() in
// inputs/input_types.h) and the program or the test installs with SetInputTypes before any input
// opens. Without a table an input assembles no frame. The functions get the frame's bytes and a
// FrameContext, never the input itself; the types' names and count are
// config/port_type_names.h.
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "config/port_runs.h"
#include "config/port_type_names.h"
#include "devices/comm_port.h"
#include "devices/port_line.h"
#include "platform/stored_fields.h"
#include "platform/win_types.h"

class CZelTenConfiguration;
class CZelTenPortOutput;
struct InputType;
struct InputTypeTable;
class InputLogSink;

inline constexpr int kMinDsplyPosMapEntries = 8;
inline constexpr int kMinControllerNumber = 1;
inline constexpr int kMaxControllerNumber = 99;

// A flash a court message asked for: the display position and the item the boards flash.
struct FlashSignal {
    int nDsplyPosition = -1;
    int nFlashItem = 0;
    bool operator==(const FlashSignal&) const = default;
};

// The persistent fields of an input, after its port settings, declared once
// (platform/stored_fields.h): each member with its default, and its entry in the table in the
// order of the stored form.
struct CZelTenPortInputFields {
    int m_nFirstController = 1;
    int m_nLastController = 1;
    int m_nInputType = kInputSwitch;
    // Entry i: the display position driven by controller m_nFirstController + i, or -1.
    std::vector<std::int32_t> m_arrDsplyPosMap =
        std::vector<std::int32_t>(kMinDsplyPosMapEntries, -1);

    static constexpr auto Fields() {
        using F = CZelTenPortInputFields;
        // A running input takes a new controller range in place; its map follows the courts.
        return std::tuple{
            StoredField("firstController", "first controller", &F::m_nFirstController)
                .Limit(LimitRange(kMinControllerNumber, kMaxControllerNumber,
                                  "; the input stays closed until its range lies in 1 to 99")),
            StoredField("lastController", "last controller", &F::m_nLastController)
                .Limit(LimitRange(kMinControllerNumber, kMaxControllerNumber,
                                  "; the input stays closed until its range lies in 1 to 99")),
            StoredField("inputType", "input type", &F::m_nInputType)
                .Since(3)
                .Flags(kFieldReopens)
                .Limit(LimitTable(kInputTypeCount, "input type", kInputTypeValues,
                                  "; the input reads no frame")),
            StoredField("dsplyPosMap", "controller map", &F::m_arrDsplyPosMap)
                .Since(2)
                .Flags(kFieldLiveState),
        };
    }
    bool operator==(const CZelTenPortInputFields&) const = default;
};
static_assert(DeclaresEveryMember<CZelTenPortInputFields>());

// What a decoder may use of the running input whose frame it decodes, besides the
// configuration and the input's controller map (FrameContext). The input's running half
// (ports/port_input_run.h) implements it.
class IFrameSink {
  public:
    // Under the configuration's lock: the notice for the first frame of this run from a
    // controller outside the input's range; empty for a controller in the range or one already
    // noticed.
    virtual std::string ForeignControllerNotice(int nOffset) = 0;
    // Outside the lock: a notice for the operator, through the input's status.
    virtual void Report(const std::string& strText) = 0;
    // The frame changed the configuration (or asked for its save all the same) and asks for
    // this flash, if any: both join the chunk's batch, saved and signalled after the chunk.
    virtual void Applied(std::optional<FlashSignal> flash) = 0;

  protected:
    ~IFrameSink() = default;
};

// What a decoder keeps between the frames of one run of an input (fresh at every Open): the
// console decoder's last frame applied, so that a console repeating its display changes nothing.
struct FrameMemory {
    std::array<BYTE, 16> arrLastPayload{};
    BYTE byLastFrameType = 0;
    // Bytes 3 to 5 of the last console frame applied: they carry the winner and next-court marks,
    // so a frame that changes only a mark is no repeat.
    std::array<BYTE, 3> arrLastParams{};
    std::array<BYTE, 263> abyRtd{};
};

// Everything a decoder is handed with a frame; made by the input for the frame and valid for
// that call only (the decoder keeps no reference to it).
struct FrameContext {
    CZelTenConfiguration& config;  // live; the decoder takes its lock where it reads or writes
    // The input's record: its controller range and map, read and written under that lock.
    CZelTenPortInputFields& input;
    FrameMemory& memory;
    IFrameSink& sink;
};

// Where an input's chunks are logged (the input log of inputs/): the folder, taken at Open so
// that logging never waits for the configuration's lock, and what the log tells what befalls
// this input's chunks (made by the first chunk logged, cut off when the input closes).
struct InputLogPlace {
    std::filesystem::path folder{"."};
    CZelTenConfiguration* pConfig = nullptr;
    std::shared_ptr<InputLogSink> pSink;
};

// Ownership: the configuration owns the input; the input owns its running half, which is its
// line's receiver from Open until Close (Close takes it back, which waits for a call under way,
// before the line goes).
class CZelTenPortInput : public CQxCommPort, private CZelTenPortInputFields {
  public:
    using Stored = CZelTenPortInputFields;
    static constexpr std::uint32_t kVersion = NewestFieldVersion<Stored>();

    CZelTenPortInput();
    CZelTenPortInput(const CZelTenPortInput& other);
    // Copies the settings and the persistent fields; the target's run-time state is untouched.
    CZelTenPortInput& operator=(const CZelTenPortInput& other);
    ~CZelTenPortInput() override;

    // The persistent fields, for the users that walk the table (file, JSON form, check, the
    // change service and the port supervisor); the same rules as for the record apply.
    const Stored& StoredFields() const { return *this; }
    Stored& StoredFields() { return *this; }

    // Port settings, then version word kVersion and the fields; loading accepts every version
    // from 1.
    void Serialize(CArchive& ar) override;

    int GetFirstController() const { return m_nFirstController; }
    BOOL SetFirstController(const int& v) {
        m_nFirstController = v;
        return TRUE;
    }
    int GetLastController() const { return m_nLastController; }
    BOOL SetLastController(const int& v) {
        m_nLastController = v;
        return TRUE;
    }
    int GetInputType() const { return m_nInputType; }
    BOOL SetInputType(const int& v) {
        m_nInputType = v;
        return TRUE;
    }

    // Entry nOffset of the controller map (controller number minus the first controller);
    // -1 outside the map.
    int GetDsplyPosForController(int nOffset) const;
    // Stores into an existing entry only; TRUE in every case.
    BOOL SetDsplyPosForController(int nOffset, const int& nIndex);
    const std::vector<std::int32_t>& GetDsplyPosMap() const { return m_arrDsplyPosMap; }
    void SetDsplyPosMap(std::vector<std::int32_t> map) { m_arrDsplyPosMap = std::move(map); }
    // Grows the map with -1 entries so that it covers the whole controller range (and at least
    // eight entries); entries already there are kept.
    void CoverControllerRange();
    // The controller number at an offset from the first controller, added without overflow;
    // none when it lies beyond what an int holds (a first controller near the limit, as a
    // damaged or hand-made file may hold it): no display position can carry such a number.
    std::optional<int> ControllerAt(long long nOffset) const;
    // Controller numbers run from 1 to 99 (what the input editor accepts). Empty when both ends
    // of the range do; else the reason an input with this range does not open, for the
    // operator. Checked by Open, so that a range read from a file reaches no running input
    // unchecked.
    std::string GetControllerRangeProblem() const;

    // --- Running input ---------------------------------------------------------------------
    // The live configuration this input belongs to; set by the configuration before Open (a
    // running input's line thread reads it, so setting the same one again writes nothing).
    void SetLiveConfiguration(CZelTenConfiguration* pConfig) {
        if (m_pConfig != pConfig) m_pConfig = pConfig;
    }
    CZelTenConfiguration* GetLiveConfiguration() const { return m_pConfig; }
    // From here the running members forward to the input's running half (ports/); without the
    // installed table (config/port_runs.h) they do nothing and Open fails, saying why.
    // Open makes the input its line's receiver. Close takes the receiver back first, which
    // waits for a chunk being decoded: once Close has returned no decode runs, and what the
    // last chunk applied has been handed to the configuration.
    BOOL Open() override;
    BOOL Close() override;

    void RebuildDsplyPosMap();
    int FindNextDsplyPosition(int nController, int nCurrent);

    // The table of input types every input runs with; it must outlive every open input.
    static void SetInputTypes(const InputTypeTable* pTypes);
    static const InputTypeTable* GetInputTypes();

    // Chooses frame length, check and decoder by the input type and empties the assembler (Open
    // does this; tests that feed bytes directly call it themselves).
    void SelectFrameHandlers();
    // Drops the frame being assembled and looks for 0x55 again (the line went or came back).
    void ResetFrameAssembler();
    // One received chunk, as the line's I/O thread hands it over: logged (as the input type
    // says), every frame in it assembled and applied, then the chunk's changes and flashes
    // handed to the configuration (CommitBatch). Caller: the line's I/O thread while open; a
    // test or a tool feeding a closed input.
    void ReceiveChunk(const BYTE* pData, std::size_t nLength);
    // The same without the input log.
    void ApplyChunk(const BYTE* pData, std::size_t nLength);
    // One byte into the assembler; a frame it completes is checked (by its type's check, here,
    // so that a frame failing it is dropped and the assembler looks for the next frame inside
    // it) and applied, and joins the batch (which is handed over by itself once it holds
    // kMaxBatchMessages court messages).
    void AddReceivedByte(BYTE by) {
        // Inline: a feeder of single bytes pays one call per byte, as the line's own path does.
        if (IInputRun* run = m_pRun.load(std::memory_order_acquire))
            run->AddReceivedByte(by);
        else
            AddFirstReceivedByte(by);
    }
    // Hands the batch (what the frames applied since the last call, with their flashes in
    // order) to the configuration's commit thread; nothing when no frame changed anything.
    void CommitBatch();
    static constexpr std::uint64_t kMaxBatchMessages = 64;
    // Frames that passed their check and went to the decoder since construction.
    std::uint64_t GetFramesAccepted() const;
    std::string GetFrameText(int nStart, int nCount) const;

    // Takes over one converted console text (kConsoleTextSize characters) for court index
    // nCourt, -1 meaning team scores; no save, no refresh (the console decoder's step after the
    // conversion, for a tool or a test feeding a closed input).
    void ApplyConsoleText(const BYTE* pRtd, int nCourt);

    // For the running half, which reports through this port's status and opens its line.
    using CQxCommPort::ReportStatus;
    using CQxCommPort::SetLastOpenError;

  private:
    // The running half, made by the installed CPortRuns on first use (Open, or a chunk fed to a
    // closed input, on the owner's thread) and kept until the record goes; null without a table.
    // Read by any thread once made (m_pRun), never replaced.
    IInputRun* Run();
    // AddReceivedByte before the running half is made.
    void AddFirstReceivedByte(BYTE by);

    CZelTenConfiguration* m_pConfig = nullptr;
    std::unique_ptr<IInputRun> m_pRunOwned;
    std::atomic<IInputRun*> m_pRun{nullptr};
};

// One input type as the receiver runs it: an entry of the behaviour table of inputs/
// (InputTypes()), whose names are those of kInputTypeNames[nInputType].
struct InputType {
    int nInputType = kInputSwitch;
    int nFrameLength = 0;
    // Null: the byte after 0x55 0xAA is already data (switch frames). Else the frame type bytes
    // that may stand there (console frames); any other byte ends the frame.
    bool (*pfnIsFrameType)(BYTE by) = nullptr;
    // A whole frame (nFrameLength bytes from 0x55) is a frame of this type, its check byte or
    // checksum included; the assembler drops one that is not and looks for the next inside it.
    bool (*pfnCheckFrame)(std::span<const BYTE> frame) = nullptr;
    // Applies a frame that passed its check; on the line's I/O thread.
    void (*pfnDecodeFrame)(std::span<const BYTE> frame, const FrameContext& context) = nullptr;
};

struct InputTypeTable {
    std::vector<InputType> types;
    // Writes a received chunk to the input log, and ends the logging of an input that closes.
    void (*pfnLogInput)(InputLogPlace& place, std::span<const BYTE> chunk) = nullptr;
    void (*pfnEndLogInput)(InputLogPlace& place) = nullptr;

    const InputType* Find(int nInputType) const {
        for (const InputType& type : types)
            if (type.nInputType == nInputType) return &type;
        return nullptr;
    }
};
