// ZelTenCfg.dat on disk: loading with the damaged file kept aside, saving atomically with saves
// from many threads grouped into as few writes as the disk needs, and the commit thread that
// saves what the inputs apply, one save per batch of court messages.
#include "config/config_file.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <utility>

#include "config/configuration.h"
#include "config/decode_handover.h"
#include "config/flash_picture_slot.h"
#include "config/port_output_clock.h"
#include "config/safe_file.h"
#include "platform/archive.h"
#include "platform/thread.h"
#include "platform/trace_points.h"

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;

// A commit's flashes signalled to every output (as SignalOutputs does, in order), and every
// output told in the same wake that the state to show has changed: an output in the middle of
// a flash loop draws it at once, one that starts its flash draws it with the flash, and none
// draws a plain picture of the press before its flash.
void SignalCommitFlashes(CZelTenConfiguration& config, const std::vector<CZelTenFlash>& flashes) {
    CZelTenOutputClock& clock = CZelTenOutputClock::Instance();
    {
        std::lock_guard lock(config.GetLock());
        for (const CZelTenFlash& flash : flashes) {
            for (int i = 0; i < config.GetNumOutputs(); ++i)
                config.GetOutputPtr(i)->MarkFlash(flash.nDsplyPosition, flash.nFlashItem);
            TracePoint(ETracePoint::kOutputsSignalled, flash.nDsplyPosition);
        }
        clock.MarkShownChanged(&config);
    }
    // One wake, with no lock held: the output thread takes the configuration's lock for its
    // pass and must not find it still held here.
    clock.Notify();
}
}  // namespace

ConfigDecodeResult DecodeConfigurationFile(std::span<const std::uint8_t> bytes,
                                           CZelTenConfiguration& config) {
    ConfigDecodeResult result;
    if (bytes.size() < 4) {
        result.status = ConfigDecodeStatus::kDamaged;
        result.strDetail = "the file ends before its version word";
        return result;
    }
    result.nVersion = static_cast<std::uint32_t>(bytes[0]) | (bytes[1] << 8) | (bytes[2] << 16) |
                      (static_cast<std::uint32_t>(bytes[3]) << 24);
    if (result.nVersion < 1 || result.nVersion > 6) {
        result.status = ConfigDecodeStatus::kUnknownVersion;
        result.strDetail = "unknown file version " + std::to_string(result.nVersion);
        return result;
    }
    CArchive ar(bytes);
    try {
        config.Serialize(ar);
    } catch (const CArchiveException& e) {
        result.status = ConfigDecodeStatus::kDamaged;
        result.strDetail = std::string(e.what()) + " at byte " + std::to_string(ar.Position());
    } catch (const std::exception& e) {
        // Out of memory, or a list the library refuses to grow: the file is not usable either.
        result.status = ConfigDecodeStatus::kDamaged;
        result.strDetail = std::string(e.what()) + " at byte " + std::to_string(ar.Position());
    }
    result.nBytesRead = ar.Position();
    return result;
}

std::vector<std::uint8_t> EncodeConfigurationFile(CZelTenConfiguration& config) {
    // A file is about as long as the last one: room for that and a little more at once, instead
    // of a buffer that doubles its way up on the path of every save.
    static std::atomic<std::size_t> lastSize{4096};
    CArchive ar;
    ar.Reserve(lastSize.load(std::memory_order_relaxed) + 512);
    config.Serialize(ar);
    std::vector<std::uint8_t> bytes = ar.TakeData();
    lastSize.store(bytes.size(), std::memory_order_relaxed);
    return bytes;
}

bool CZelTenConfiguration::WasLoadedFileDamaged() const {
    std::lock_guard<std::mutex> write(m_writeMutex);
    return m_bLoadedFileDamaged;
}

std::filesystem::path CZelTenConfiguration::GetLastKeptAsidePath() const {
    std::lock_guard<std::mutex> write(m_writeMutex);
    return m_keptAside;
}

namespace {
// The JSON form of zeltennis-cfg (an object), copied over the file by mistake: its first
// character, after a byte-order mark and blanks, opens an object. No file of this program
// starts so: its version word's first byte would be 0x7B.
bool LooksLikeJson(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) i = 3;
    while (i < bytes.size() &&
           (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return i < bytes.size() && bytes[i] == '{';
}
}  // namespace

BOOL CZelTenConfiguration::LoadFromFile() {
    RemoveAll();
    const std::filesystem::path path = GetFilePath();
    // Read into a separate configuration with the same options and empty lists, so that no lock
    // of this one is needed while the file is held against saves (what an older file version
    // lacks keeps the value it had). Never two configurations' locks at once, here or in the
    // final assignment.
    CZelTenConfiguration loaded;
    loaded.CopyOptionsFrom(*this);
    ConfigDecodeResult result;
    std::filesystem::path aside;
    std::string asideError;
    bool fileRead = false;  // the bytes were read; the damage is in them
    bool decoded = false;   // the decoder took values, so what it read before the damage is kept
    bool json = false;      // JSON text in the file's place
    {
        // No save may replace the file before a bad one has been kept aside.
        std::lock_guard<std::mutex> write(m_writeMutex);
        RemoveStaleTemporaries(path);
        WholeFile file = ReadWholeFile(path, kMaxConfigFileBytes);
        if (file.status == WholeFileStatus::kMissing || file.status == WholeFileStatus::kCannotOpen)
            return FALSE;
        m_bLoadedFileDamaged = false;
        if (file.status == WholeFileStatus::kRead) {
            result = DecodeConfigurationFile(file.bytes, loaded);
            fileRead = true;
            // A file too short for its version word gave the decoder nothing to read.
            decoded = result.nVersion != 0;
        } else {
            result.status = ConfigDecodeStatus::kDamaged;
            result.strDetail = file.error;
        }
        json = result.status != ConfigDecodeStatus::kLoaded && fileRead && LooksLikeJson(file.bytes);
        if (json) {
            // Nothing of it was taken over: read as a file it is an unknown version or too short.
            result.status = ConfigDecodeStatus::kUnknownVersion;
            decoded = false;
        }
        if (result.status != ConfigDecodeStatus::kLoaded) {
            const std::string tag = json ? std::string("json")
                                    : result.status == ConfigDecodeStatus::kDamaged
                                        ? std::string("damaged")
                                        : "version-" + std::to_string(result.nVersion);
            // Through a link the file itself is kept, and the link then leads the next save
            // to a new file in its place.
            const std::filesystem::path followed = FollowLinks(path, nullptr);
            aside = KeepFileAside(followed.empty() ? path : followed, tag, &asideError);
            m_keptAside = aside;
            m_bLoadedFileDamaged = result.status == ConfigDecodeStatus::kDamaged && decoded;
        }
    }
    if (result.status == ConfigDecodeStatus::kUnknownVersion) {
        // Nothing of it is taken over; the file stays for the program that wrote it.
        std::string message =
            json ? "The configuration file " + path.string() +
                       " holds JSON text, not the program's own form: this is JSON: write it "
                       "with zeltennis-cfg write (stop the program, then: zeltennis-cfg write " +
                       path.string() + " " + (aside.empty() ? "FILE.json" : aside.string()) +
                       "). "
                 : "The configuration file " + path.string() + " has version " +
                       std::to_string(result.nVersion) + ", which this program cannot read. ";
        if (!aside.empty())
            message += "It has been kept as " + aside.string() + ". ";
        else
            message += "It could not be kept aside (" + asideError + ") and may be replaced. ";
        message += "The program starts with the default configuration.";
        ReportError(message);
        return TRUE;
    }
    *this = loaded;
    if (result.status == ConfigDecodeStatus::kLoaded) return TRUE;
    // Say what is true: a decoder that ran keeps everything it read before the damage.
    std::string message = std::string(kErrorReadingConfig) + " " + path.string() +
                          (fileRead ? " is damaged (" : " cannot be read (") + result.strDetail +
                          "); ";
    message += aside.empty()
                   ? "it could not be kept aside (" + asideError + ") and may be replaced. "
                   : "it is kept as " + aside.string() + ". ";
    message += decoded ? "The settings and records read before the damage are used; everything "
                         "after it has its defaults."
                       : "The program starts with the default configuration.";
    ReportError(message);
    return FALSE;
}

// A snapshot handed to the output thread for its decode. An entry is claimed by whoever decodes
// it: the job, or GetShownState when it comes first (the job then leaves it).
struct CZelTenConfiguration::ShownPrep {
    struct Entry {
        std::uint64_t nCovers = 0;
        std::shared_ptr<const std::vector<std::uint8_t>> pBytes;
        std::shared_ptr<const CZelTenConfiguration> pState;  // set once the job has decoded
        bool bClaimed = false;
        bool bFlashes = false;  // a commit's flashes follow this save: draw them ahead
        std::vector<CZelTenFlash> flashes;
    };
    // The two newest snapshots: the one being written, and the one before it that a pass may
    // not have drawn yet.
    static constexpr std::size_t kMaxEntries = 2;

    // Not under mutex: its own rules (the writer's lock, and the job's start).
    CDecodeHandover handover;

    std::mutex mutex;  // guards everything below; a leaf
    std::condition_variable cvDecoded;
    std::deque<Entry> entries;  // oldest first
    std::uint64_t nPrepared = 0;
    std::uint64_t nOnDemand = 0;
    // The flashes of the commit whose save is under way (AnnounceFlashes), and the newest
    // decoded state with flashes to draw ahead (TakeFlashAhead).
    bool bAnnounced = false;
    std::vector<CZelTenFlash> announced;
    CFlashAhead ahead;

    Entry* Find(std::uint64_t nCovers) {
        for (Entry& e : entries)
            if (e.nCovers == nCovers) return &e;
        return nullptr;
    }
    void Erase(std::uint64_t nCovers) {
        std::erase_if(entries, [&](const Entry& e) { return e.nCovers == nCovers; });
    }
    // The job on the output thread (bOutputThread); also run by the commit thread for a durable
    // state, which it decodes itself when the job has not begun.
    static void Decode(const std::shared_ptr<ShownPrep>& prep, std::uint64_t nCovers,
                       bool bOutputThread) {
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
        {
            std::unique_lock lock(prep->mutex);
            Entry* e = prep->Find(nCovers);
            if (e == nullptr) return;
            if (e->bClaimed) {
                // The commit thread waits for a decode under way on the output thread: it ends
                // sooner than one of its own would.
                if (!bOutputThread)
                    prep->cvDecoded.wait(lock, [&] {
                        const Entry* f = prep->Find(nCovers);
                        return f == nullptr || f->pState != nullptr;
                    });
                return;
            }
            e->bClaimed = true;
            bytes = e->pBytes;
        }
        auto state = std::make_shared<CZelTenConfiguration>();
        DecodeConfigurationFile(*bytes, *state);
        TracePoint(ETracePoint::kShownPrepared, static_cast<std::int64_t>(nCovers));
        std::shared_ptr<const CZelTenConfiguration> dropped;  // if the entry went meanwhile
        bool flashes = false;
        {
            std::lock_guard lock(prep->mutex);
            ++prep->nPrepared;
            if (Entry* e = prep->Find(nCovers)) {
                // Not when a pass took the entry meanwhile: it has drawn this state itself.
                flashes = e->bFlashes && nCovers > prep->ahead.nGen;
                if (flashes) prep->ahead = CFlashAhead{nCovers, state, e->flashes};
                e->pState = std::move(state);
            } else {
                dropped = std::move(state);
            }
        }
        prep->cvDecoded.notify_all();
        // This job runs on the output thread between passes: every output looks at the state
        // in its schedule right after it (RunSchedule), and those showing RTD draw it ahead.
        // The commit thread draws them itself next (WriteFlashPicturesAhead).
        if (flashes && bOutputThread) CZelTenOutputClock::Instance().MarkAllDue();
    }
};

BOOL CZelTenConfiguration::SaveToFile() { return SaveChanges(1) ? TRUE : FALSE; }

bool CZelTenConfiguration::SaveChanges(std::uint64_t nChanges) {
    // Every change this call is to save was made before this number was drawn, so any snapshot
    // taken after another thread has seen the number holds the change.
    nChanges = std::max<std::uint64_t>(nChanges, 1);
    const std::uint64_t request = m_nSaveRequests.fetch_add(nChanges) + nChanges;
    std::string error;
    try {
        Lock lock(m_csLock);
        bool covered;
        {
            std::lock_guard<std::mutex> pending(m_pendingMutex);
            covered = m_pending.nCovers >= request;
        }
        if (!covered) {
            PendingSave snapshot;
            snapshot.nCovers = m_nSaveRequests.load();
            snapshot.path = GetFilePath();
            snapshot.pBytes =
                std::make_shared<const std::vector<std::uint8_t>>(EncodeConfigurationFile(*this));
            std::lock_guard<std::mutex> pending(m_pendingMutex);
            if (snapshot.nCovers > m_pending.nCovers) m_pending = std::move(snapshot);
        }
    } catch (const std::exception& e) {
        error = std::string("cannot encode the configuration: ") + e.what();
    }

    if (!error.empty()) {
        CFailureReport::Say say;
        std::uint64_t notOnDisk;
        {
            std::lock_guard<std::mutex> write(m_writeMutex);
            say = m_saveFailure.Failed(CFailureReport::Clock::now());
            notOnDisk = m_nSaveRequests.load() - m_nOnDiskCovers;
            m_bShowLive = true;
        }
        ReportSaveOutcome(say, error, notOnDisk);
        return false;
    }
    // One caller writes the newest snapshot while the others wait for that write, all woken
    // at once when it ends: a caller whose change it holds returns, one of the rest writes
    // next. (Queued one by one on the write lock instead, callers already covered would sit
    // out whole further writes.)
    std::unique_lock<std::mutex> state(m_saveStateMutex);
    for (;;) {
        if (m_nSavedUpTo >= request) return true;  // a later snapshot is on disk already
        if (!m_bSaveWriting) break;
        m_saveDone.wait(state);
    }
    m_bSaveWriting = true;
    state.unlock();
    return WriteNewestSnapshot(false);
}

bool CZelTenConfiguration::WriteNewestSnapshot(bool bOnlyWhileFailing) {
    std::uint64_t covers = 0;
    struct EndOfWrite {
        CZelTenConfiguration& c;
        std::uint64_t& covers;
        ~EndOfWrite() {
            {
                std::lock_guard<std::mutex> state(c.m_saveStateMutex);
                c.m_nSavedUpTo = std::max(c.m_nSavedUpTo, covers);
                c.m_bSaveWriting = false;
            }
            c.m_saveDone.notify_all();
        }
    } endOfWrite{*this, covers};
    std::string error;
    bool written = false;
    CFailureReport::Say say = CFailureReport::Say::kNothing;
    std::uint64_t notOnDisk = 0;
    {
        std::lock_guard<std::mutex> write(m_writeMutex);
        if (bOnlyWhileFailing && !m_saveFailure.IsFailing()) return true;
        PendingSave newest;
        {
            std::lock_guard<std::mutex> pending(m_pendingMutex);
            newest = m_pending;
        }
        if (!newest.pBytes) return true;  // nothing was ever encoded
        // Decoded for the boards on the output thread while the disk work runs here; shown only
        // once this write is durable (GetShownState takes it by m_durable), dropped if it fails.
        PrepareShown(newest.nCovers, newest.pBytes);
        TracePoint(ETracePoint::kSaveStart, static_cast<std::int64_t>(newest.nCovers));
        const auto started = std::chrono::steady_clock::now();
        written = WriteFileAtomically(newest.path, *newest.pBytes, &error, &m_nextSave);
        if (written)
            TracePoint(ETracePoint::kSaveDurable, static_cast<std::int64_t>(newest.nCovers));
        if (written) {
            NoteSaveDuration(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now() - started)
                                 .count());
            covers = newest.nCovers;
            m_nOnDiskCovers = std::max(m_nOnDiskCovers, covers);
            m_nSaveCount.fetch_add(1);
            say = m_saveFailure.Succeeded();
            // Before the callers covered by this write are let go (endOfWrite): what a caller
            // shows after its save returns is on disk.
            {
                std::lock_guard<std::mutex> pending(m_pendingMutex);
                if (newest.nCovers > m_durable.nCovers) m_durable = newest;
            }
            m_bShowLive = false;
            m_bNextSaveDue = true;
        } else {
            DropPreparedShown(newest.nCovers);
            m_commitPlace.SaveFailed();
            say = m_saveFailure.Failed(CFailureReport::Clock::now());
            notOnDisk = m_nSaveRequests.load() - m_nOnDiskCovers;
            // A broken disk never freezes the boards: they draw the live state meanwhile.
            m_bShowLive = true;
        }
    }
    // Told outside the locks: the sink may take locks of its own.
    ReportSaveOutcome(say, error, notOnDisk);
    if (!written) m_saveRetry.Arm();
    // What the boards show has changed (the newest state is durable, or saves fail and they
    // show the live state): every output draws it now, not at its next redraw. A commit with
    // flashes tells the outputs itself, with its signals (Commit), so that no plain picture of
    // the press comes before its flash.
    bool flashCommit;
    {
        std::lock_guard lock(m_pShownPrep->mutex);
        flashCommit = m_pShownPrep->bAnnounced;
    }
    if (!flashCommit) {
        CZelTenOutputClock::Instance().MarkShownChanged(this);
        CZelTenOutputClock::Instance().Notify();
    }
    return written;
}

std::shared_ptr<CZelTenConfiguration::ShownPrep> CZelTenConfiguration::NewShownPrep() {
    return std::make_shared<ShownPrep>();
}

void CZelTenConfiguration::PrepareShown(std::uint64_t nCovers,
                                        std::shared_ptr<const std::vector<std::uint8_t>> pBytes) {
    {
        std::lock_guard lock(m_pShownPrep->mutex);
        if (m_pShownPrep->Find(nCovers) != nullptr) return;
        m_pShownPrep->entries.push_back(ShownPrep::Entry{nCovers,
                                                         std::move(pBytes),
                                                         {},
                                                         false,
                                                         m_pShownPrep->bAnnounced,
                                                         m_pShownPrep->announced});
        while (m_pShownPrep->entries.size() > ShownPrep::kMaxEntries)
            m_pShownPrep->entries.pop_front();
    }
    // Not handed over: the commit thread decodes it once durable, for the flashes it draws, or
    // the first pass that needs it.
    if (!m_pShownPrep->handover.HandOver()) return;
    const auto posted = std::chrono::steady_clock::now();
    if (!CZelTenOutputClock::Instance().Post([prep = m_pShownPrep, nCovers, posted] {
            prep->handover.JobStarted(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now() - posted)
                                          .count());
            ShownPrep::Decode(prep, nCovers, true);
        })) {
        // No output thread: the first GetShownState that needs the state decodes it.
        DropPreparedShown(nCovers);
    }
}

void CZelTenConfiguration::NoteSaveDuration(std::int64_t ns) {
    m_pShownPrep->handover.SaveTook(ns);
    m_commitPlace.SaveTook(ns);
}

void CZelTenConfiguration::AnnounceFlashes(const std::vector<CZelTenFlash>* pFlashes) {
    std::lock_guard lock(m_pShownPrep->mutex);
    m_pShownPrep->bAnnounced = pFlashes != nullptr;
    if (pFlashes != nullptr)
        m_pShownPrep->announced = *pFlashes;
    else
        m_pShownPrep->announced.clear();
}

CZelTenConfiguration::CFlashAhead CZelTenConfiguration::TakeFlashAhead(std::uint64_t nAfter) const {
    std::lock_guard lock(m_pShownPrep->mutex);
    if (m_pShownPrep->ahead.nGen <= nAfter) return {};
    return m_pShownPrep->ahead;
}

void CZelTenConfiguration::WriteFlashPicturesAhead() {
    std::uint64_t durable;
    {
        std::lock_guard<std::mutex> pending(m_pendingMutex);
        durable = m_durable.nCovers;
    }
    // While saves fail nothing is durable that the boards would draw: the passes draw live.
    if (durable == 0 || m_bShowLive) return;
    // Where the output thread has not drawn the pictures yet (it wakes late, sometimes well
    // after a short save), they are drawn here, from the decode of the bytes just made durable:
    // the press then reaches the boards without waiting for another thread. Only where some
    // output may draw here: otherwise the decode stays with the output thread.
    bool mayDraw = false;
    {
        std::lock_guard lock(GetLock());
        for (int i = 0; i < GetNumOutputs() && !mayDraw; ++i)
            mayDraw = GetOutputPtr(i)->MayDrawFlashAheadHere();
    }
    if (mayDraw) ShownPrep::Decode(m_pShownPrep, durable, false);
    std::vector<std::shared_ptr<CFlashPictureSlot>> slots;
    {
        std::lock_guard lock(GetLock());
        for (int i = 0; i < GetNumOutputs(); ++i) {
            CZelTenPortOutput* output = GetOutputPtr(i);
            if (mayDraw) output->DrawFlashAheadHere();
            slots.push_back(output->GetFlashPictureSlot());
        }
    }
    // Outside the configuration's lock: a write takes the line's lock and a system call.
    for (const auto& slot : slots) slot->Durable(durable);
}

void CZelTenConfiguration::DropPreparedShown(std::uint64_t nCovers) {
    std::lock_guard lock(m_pShownPrep->mutex);
    m_pShownPrep->Erase(nCovers);
}

std::shared_ptr<const CZelTenConfiguration> CZelTenConfiguration::TakePreparedShown(
    std::uint64_t nCovers) {
    std::unique_lock lock(m_pShownPrep->mutex);
    // Older snapshots will never be drawn again.
    std::erase_if(m_pShownPrep->entries,
                  [&](const ShownPrep::Entry& e) { return e.nCovers < nCovers; });
    for (;;) {
        ShownPrep::Entry* e = m_pShownPrep->Find(nCovers);
        if (e == nullptr) return nullptr;
        if (e->pState) {
            std::shared_ptr<const CZelTenConfiguration> state = std::move(e->pState);
            m_pShownPrep->Erase(nCovers);
            return state;
        }
        if (!e->bClaimed) {
            // The job has not begun: the caller decodes, and the job leaves it.
            m_pShownPrep->Erase(nCovers);
            return nullptr;
        }
        // The job is decoding it on the output thread (never the caller's own thread, which
        // runs jobs only between passes): its end is near.
        m_pShownPrep->cvDecoded.wait(lock);
    }
}

CZelTenConfiguration::ShownDecodes CZelTenConfiguration::GetShownDecodes() const {
    std::lock_guard lock(m_pShownPrep->mutex);
    return {m_pShownPrep->nPrepared, m_pShownPrep->nOnDemand};
}

std::shared_ptr<const CZelTenConfiguration> CZelTenConfiguration::GetShownState(
    std::uint64_t* pGeneration) {
    PendingSave durable;
    if (!m_bShowLive) {
        std::lock_guard<std::mutex> pending(m_pendingMutex);
        durable = m_durable;
    }
    if (pGeneration != nullptr)
        *pGeneration = durable.pBytes ? durable.nCovers : m_nSaveRequests.load();
    if (!durable.pBytes) return std::make_shared<const CZelTenConfiguration>(*this);
    std::lock_guard<std::mutex> shown(m_shownMutex);
    if (!m_pShown || m_nShownCovers != durable.nCovers) {
        // Decoded once per durable state: ahead on the output thread while its save ran, else
        // by the first pass that draws it. The bytes are this program's own encoding of a whole
        // configuration, so they always decode whole.
        std::shared_ptr<const CZelTenConfiguration> state = TakePreparedShown(durable.nCovers);
        if (!state) {
            auto decoded = std::make_shared<CZelTenConfiguration>();
            DecodeConfigurationFile(*durable.pBytes, *decoded);
            state = std::move(decoded);
            std::lock_guard lock(m_pShownPrep->mutex);
            ++m_pShownPrep->nOnDemand;
        }
        m_pShown = std::move(state);
        m_nShownCovers = durable.nCovers;
    }
    return m_pShown;
}

bool CZelTenConfiguration::RetrySave() {
    {
        std::unique_lock<std::mutex> state(m_saveStateMutex);
        m_saveDone.wait(state, [this] { return !m_bSaveWriting; });
        m_bSaveWriting = true;
    }
    WriteNewestSnapshot(true);
    return IsSaveFailing();
}

bool CZelTenConfiguration::IsSaveFailing() const {
    std::lock_guard<std::mutex> write(m_writeMutex);
    return m_saveFailure.IsFailing();
}

void CZelTenConfiguration::SetSaveRetryTiming(std::chrono::milliseconds retry,
                                              std::chrono::milliseconds repeat) {
    m_saveRetry.SetInterval(retry);
    std::lock_guard<std::mutex> write(m_writeMutex);
    m_saveFailure.SetRepeat(repeat);
}

void CZelTenConfiguration::ReportSaveOutcome(CFailureReport::Say say, const std::string& error,
                                             std::uint64_t nNotOnDisk) const {
    switch (say) {
        case CFailureReport::Say::kNothing:
            return;
        case CFailureReport::Say::kStarted: {
            // The reason as a sentence of its own: "Cannot create ...: No space left on device."
            std::string reason = error;
            if (!reason.empty() && reason[0] >= 'a' && reason[0] <= 'z') reason[0] -= 'a' - 'A';
            ReportError(std::string(kErrorWritingConfig) + " " + reason +
                        ". The newest state is saved as soon as the file can be written again.");
            return;
        }
        case CFailureReport::Say::kStill:
            ReportError("Saving the configuration still fails (" + error +
                        "): " + std::to_string(nNotOnDisk) +
                        (nNotOnDisk == 1 ? " change is" : " changes are") + " not yet on disk.");
            return;
        case CFailureReport::Say::kEnded:
            ReportError(kConfigSavedAgain);
            return;
    }
}

// --- The commit thread: one save per batch of court messages --------------------------------

void CZelTenConfiguration::RequestCommit(const std::vector<CZelTenFlash>& flashes,
                                         std::uint64_t nMessages) {
    bool commitHere = false;
    bool inlineCommit = false;
    bool wakes = false;
    {
        std::lock_guard<std::mutex> commit(m_commitMutex);
        wakes = m_bCommitThreadIdle;
        if (m_bCommitsStopped) {
            commitHere = true;
        } else if (wakes && m_nCommitsAsked == m_nCommitsDone && m_pendingFlashes.empty() &&
                   m_commitPlace.Here()) {
            // Saves are fast and the commit thread has nothing to do: committed here, the press
            // stays on this thread up to the picture's write (config/commit_place.h).
            commitHere = true;
            inlineCommit = true;
            ++m_commitPlace.nUnderWay;
        } else {
            for (const CZelTenFlash& flash : flashes) {
                if (m_pendingFlashes.size() >= kMaxPendingFlashes) {
                    auto same = std::find_if(m_pendingFlashes.begin(), m_pendingFlashes.end(),
                                             [&](const CZelTenFlash& f) {
                                                 return f.nDsplyPosition == flash.nDsplyPosition;
                                             });
                    m_pendingFlashes.erase(
                        same != m_pendingFlashes.end() ? same : m_pendingFlashes.begin());
                }
                m_pendingFlashes.push_back(flash);
            }
            ++m_nCommitsAsked;
            m_nPendingMessages += nMessages;
            // A system that refuses the thread leaves the commit to the caller.
            if (!m_commitThread.Joinable() && !m_commitThread.Start([this] { CommitThread(); })) {
                commitHere = true;
                --m_nCommitsAsked;
                m_nPendingMessages = 0;
                m_pendingFlashes.clear();
            }
        }
    }
    if (commitHere) {
        Commit(flashes, nMessages);
        if (inlineCommit) {
            {
                std::lock_guard<std::mutex> commit(m_commitMutex);
                --m_commitPlace.nUnderWay;
            }
            m_commitDone.notify_all();
            // The commit thread makes the next save's file ready once nothing has come for a
            // while.
            m_evCommitArrival.SetEvent();
        }
        return;
    }
    TracePoint(ETracePoint::kCommitAsked, static_cast<std::int64_t>(nMessages));
    m_evCommitArrival.SetEvent();
    // The commit thread carries the press on to the disk and the boards; this thread's own
    // remaining work (the lines' bookkeeping) can wait for it.
    if (wakes) LetTheWokenThreadRun();
}

void CZelTenConfiguration::WaitForCommits() {
    std::unique_lock<std::mutex> commit(m_commitMutex);
    const std::uint64_t asked = m_nCommitsAsked;
    m_commitDone.wait(commit,
                      [&] { return m_nCommitsDone >= asked && m_commitPlace.nUnderWay == 0; });
}

void CZelTenConfiguration::CommitThread() {
    // The saves and the flashes are on the way from a press to the boards: the priority the
    // output thread has.
    NameAndRaiseThisThread("zel-save");
    std::vector<CZelTenFlash> flashes;
    for (;;) {
        // Read before the take: every request made before the stop is in what is taken.
        const bool stopping = m_evCommitStop.TryWait();
        std::uint64_t upTo = 0;
        std::uint64_t messages = 0;
        bool taken = false;
        {
            std::lock_guard<std::mutex> commit(m_commitMutex);
            upTo = m_nCommitsAsked;
            taken = upTo > m_nCommitsDone;
            m_bCommitThreadIdle = !taken && !stopping;
            flashes.clear();
            flashes.swap(m_pendingFlashes);
            messages = std::exchange(m_nPendingMessages, 0);
        }
        if (!taken) {
            if (stopping) return;
            // The next save's file is made ready once nothing has come for a while, not right
            // after a commit: the boards' bytes are still on their way then, carried by a worker
            // of the system that may have to wait for this processor.
            if (m_bNextSaveDue.load()) {
                if (CEvent::WaitForAny({&m_evCommitStop, &m_evCommitArrival},
                                       kPrepareNextSaveAfter) < 0) {
                    {
                        std::lock_guard<std::mutex> commit(m_commitMutex);
                        m_bCommitThreadIdle = false;
                    }
                    PrepareNextSave();
                }
                continue;
            }
            CEvent::WaitForAny({&m_evCommitStop, &m_evCommitArrival});
            continue;
        }
        TracePoint(ETracePoint::kCommitTaken, static_cast<std::int64_t>(messages));
        Commit(flashes, messages);
        {
            std::lock_guard<std::mutex> commit(m_commitMutex);
            m_nCommitsDone = upTo;
        }
        m_commitDone.notify_all();
    }
}

void CZelTenConfiguration::PrepareNextSave() {
    std::lock_guard<std::mutex> write(m_writeMutex);
    // Taken under the writer's lock: a stop that discarded the file meanwhile is not undone.
    if (!m_bNextSaveDue.exchange(false)) return;
    // Not while saves fail: each failed attempt would take it and remove it again.
    if (m_saveFailure.IsFailing()) return;
    PendingSave durable;
    {
        std::lock_guard<std::mutex> pending(m_pendingMutex);
        durable = m_durable;
    }
    if (!durable.pBytes) return;
    m_nextSave.Prepare(durable.path, durable.pBytes->size());
}

void CZelTenConfiguration::DiscardNextSave() {
    std::lock_guard<std::mutex> write(m_writeMutex);
    m_bNextSaveDue = false;
    m_nextSave.Discard();
}

void CZelTenConfiguration::Commit(const std::vector<CZelTenFlash>& flashes,
                                  std::uint64_t nMessages) {
    // The save first: a flash wakes the boards, which draw the state on disk. Its flashes are
    // drawn ahead while it runs, and written the moment it is durable, before the signal.
    if (!flashes.empty()) AnnounceFlashes(&flashes);
    const bool saved = SaveChanges(nMessages);
    if (!flashes.empty()) {
        AnnounceFlashes(nullptr);
        if (saved) WriteFlashPicturesAhead();
        SignalCommitFlashes(*this, flashes);
    }
    if (m_flashSink)
        for (const CZelTenFlash& flash : flashes) m_flashSink(flash);
    m_nMessagesCommitted.fetch_add(nMessages);
    PostRefresh();
}

void CZelTenConfiguration::StopCommits() {
    {
        std::lock_guard<std::mutex> commit(m_commitMutex);
        m_bCommitsStopped = true;
    }
    m_evCommitStop.SetEvent();
    if (m_commitThread.Joinable()) m_commitThread.Join();
    // A waiter of a request the thread took is let go by its last notify; none is left.
    m_commitDone.notify_all();
}

void CZelTenConfiguration::StopSaveRetries() {
    StopCommits();
    m_saveRetry.Stop();
}
