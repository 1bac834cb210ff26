// What the boards draw: the durable state decoded once per save, the decode handed to the output
// thread while the disk works, and the flashes drawn ahead (rules in shown_state.h).
#include "config/shown_state.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <utility>

#include "config/config_file.h"
#include "config/configuration.h"
#include "config/decode_handover.h"
#include "config/flash_picture_slot.h"
#include "config/port_runs.h"
#include "platform/trace_points.h"

// A snapshot handed to the output thread for its decode. An entry is claimed by whoever decodes
// it: the job, or Durable when it comes first (the job then leaves it).
struct CShownState::Shared {
    struct Entry {
        std::uint64_t nCovers = 0;
        std::shared_ptr<const std::vector<std::uint8_t>> pBytes;
        std::shared_ptr<const CZelTenConfiguration> pState;  // set once the job has decoded
        bool bClaimed = false;
        bool bFlashes = false;  // a commit's flashes follow this save: draw them ahead
        std::vector<FlashSignal> flashes;
    };
    // The two newest snapshots: the one being written, and the one before it that a pass may
    // not have drawn yet.
    static constexpr std::size_t kMaxEntries = 2;

    // Not under mutex: its own rules (the saver's write lock, and the job's start).
    CDecodeHandover handover;

    std::mutex mutex;  // guards everything below; a leaf
    std::condition_variable cvDecoded;
    std::deque<Entry> entries;            // oldest first
    IShownDecodeWatch* pWatch = nullptr;  // not owned
    // The flashes of the commit whose save is under way (AnnounceFlashes), and the newest
    // decoded state with flashes to draw ahead (TakeFlashAhead).
    bool bAnnounced = false;
    std::vector<FlashSignal> announced;
    FlashAhead ahead;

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
    static void Decode(const std::shared_ptr<Shared>& shared, std::uint64_t nCovers,
                       bool bOutputThread) {
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
        {
            std::unique_lock lock(shared->mutex);
            Entry* e = shared->Find(nCovers);
            if (e == nullptr) return;
            if (e->bClaimed) {
                // The commit thread waits for a decode under way on the output thread: it ends
                // sooner than one of its own would.
                if (!bOutputThread)
                    shared->cvDecoded.wait(lock, [&] {
                        const Entry* f = shared->Find(nCovers);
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
            std::lock_guard lock(shared->mutex);
            if (shared->pWatch != nullptr) shared->pWatch->Decoded(true);
            if (Entry* e = shared->Find(nCovers)) {
                // Not when a pass took the entry meanwhile: it has drawn this state itself.
                flashes = e->bFlashes && nCovers > shared->ahead.nGen;
                if (flashes) shared->ahead = FlashAhead{nCovers, state, e->flashes};
                e->pState = std::move(state);
            } else {
                dropped = std::move(state);
            }
        }
        shared->cvDecoded.notify_all();
        // This job runs on the output thread between passes: every output looks at the state
        // in its schedule right after it (ports/port_output_run.cpp), and those showing RTD draw
        // it ahead. The commit thread draws them itself next (WriteFlashPicturesAhead).
        if (flashes && bOutputThread) MarkAllOutputsDue();
    }
};

CShownState::CShownState(CZelTenConfiguration& owner)
    : m_owner(owner), m_pShared(std::make_shared<Shared>()) {}

// --- The saver -------------------------------------------------------------------------------

void CShownState::Prepare(std::uint64_t nCovers,
                          std::shared_ptr<const std::vector<std::uint8_t>> pBytes) {
    {
        std::lock_guard lock(m_pShared->mutex);
        if (m_pShared->Find(nCovers) != nullptr) return;
        m_pShared->entries.push_back(Shared::Entry{
            nCovers, std::move(pBytes), {}, false, m_pShared->bAnnounced, m_pShared->announced});
        while (m_pShared->entries.size() > Shared::kMaxEntries) m_pShared->entries.pop_front();
    }
    // Not handed over: the commit thread decodes it once durable, for the flashes it draws, or
    // the first pass that needs it.
    if (!m_pShared->handover.HandOver()) return;
    const auto posted = std::chrono::steady_clock::now();
    if (!PostToOutputThread([shared = m_pShared, nCovers, posted] {
            shared->handover.JobStarted(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                            std::chrono::steady_clock::now() - posted)
                                            .count());
            Shared::Decode(shared, nCovers, true);
        })) {
        // No output thread: the first Durable that needs the state decodes it.
        DropPrepared(nCovers);
    }
}

void CShownState::SaveTook(std::int64_t ns) { m_pShared->handover.SaveTook(ns); }

void CShownState::MadeDurable(std::uint64_t nCovers,
                              std::shared_ptr<const std::vector<std::uint8_t>> pBytes) {
    {
        std::lock_guard lock(m_durableMutex);
        if (nCovers > m_durable.nCovers) m_durable = Snapshot{nCovers, std::move(pBytes)};
    }
    m_bShowLive = false;
}

void CShownState::Failed(std::uint64_t nCovers) {
    DropPrepared(nCovers);
    ShowLive();
}

void CShownState::ShowLive() { m_bShowLive = true; }

void CShownState::SaveEnded() {
    bool flashCommit;
    {
        std::lock_guard lock(m_pShared->mutex);
        flashCommit = m_pShared->bAnnounced;
    }
    if (!flashCommit) {
        MarkShownChanged(&m_owner);
        WakeOutputs();
    }
}

void CShownState::DropPrepared(std::uint64_t nCovers) {
    std::lock_guard lock(m_pShared->mutex);
    m_pShared->Erase(nCovers);
}

// --- The commit thread -----------------------------------------------------------------------

void CShownState::AnnounceFlashes(const std::vector<FlashSignal>* pFlashes) {
    std::lock_guard lock(m_pShared->mutex);
    m_pShared->bAnnounced = pFlashes != nullptr;
    if (pFlashes != nullptr)
        m_pShared->announced = *pFlashes;
    else
        m_pShared->announced.clear();
}

void CShownState::WriteFlashPicturesAhead() {
    std::uint64_t durable;
    {
        std::lock_guard lock(m_durableMutex);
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
        std::lock_guard lock(m_owner.GetLock());
        for (int i = 0; i < m_owner.GetNumOutputs() && !mayDraw; ++i)
            mayDraw = m_owner.GetOutputPtr(i)->MayDrawFlashAheadHere();
    }
    if (mayDraw) Shared::Decode(m_pShared, durable, false);
    std::vector<std::shared_ptr<CFlashPictureSlot>> slots;
    {
        std::lock_guard lock(m_owner.GetLock());
        for (int i = 0; i < m_owner.GetNumOutputs(); ++i) {
            CZelTenPortOutput* output = m_owner.GetOutputPtr(i);
            if (mayDraw) output->DrawFlashAheadHere();
            slots.push_back(output->GetFlashPictureSlot());
        }
    }
    // Outside the configuration's lock: a write takes the line's lock and a system call.
    for (const auto& slot : slots) slot->Durable(durable);
}

// --- Readers ---------------------------------------------------------------------------------

CShownState::FlashAhead CShownState::TakeFlashAhead(std::uint64_t nAfter) const {
    std::lock_guard lock(m_pShared->mutex);
    if (m_pShared->ahead.nGen <= nAfter) return {};
    return m_pShared->ahead;
}

std::shared_ptr<const CZelTenConfiguration> CShownState::TakePrepared(std::uint64_t nCovers) {
    std::unique_lock lock(m_pShared->mutex);
    // Older snapshots will never be drawn again.
    std::erase_if(m_pShared->entries, [&](const Shared::Entry& e) { return e.nCovers < nCovers; });
    for (;;) {
        Shared::Entry* e = m_pShared->Find(nCovers);
        if (e == nullptr) return nullptr;
        if (e->pState) {
            std::shared_ptr<const CZelTenConfiguration> state = std::move(e->pState);
            m_pShared->Erase(nCovers);
            return state;
        }
        if (!e->bClaimed) {
            // The job has not begun: the caller decodes, and the job leaves it.
            m_pShared->Erase(nCovers);
            return nullptr;
        }
        // The job is decoding it on the output thread (never the caller's own thread, which
        // runs jobs only between passes): its end is near.
        m_pShared->cvDecoded.wait(lock);
    }
}

void CShownState::SetDecodeWatch(IShownDecodeWatch* pWatch) {
    std::lock_guard lock(m_pShared->mutex);
    m_pShared->pWatch = pWatch;
}

std::shared_ptr<const CZelTenConfiguration> CShownState::Durable(std::uint64_t* pGeneration) {
    if (m_bShowLive) return nullptr;
    Snapshot durable;
    {
        std::lock_guard lock(m_durableMutex);
        durable = m_durable;
    }
    if (!durable.pBytes) return nullptr;
    if (pGeneration != nullptr) *pGeneration = durable.nCovers;
    std::lock_guard<std::mutex> shown(m_shownMutex);
    if (!m_pShown || m_nShownCovers != durable.nCovers) {
        // Decoded once per durable state: ahead on the output thread while its save ran, else
        // by the first pass that draws it. The bytes are this program's own encoding of a whole
        // configuration, so they always decode whole.
        std::shared_ptr<const CZelTenConfiguration> state = TakePrepared(durable.nCovers);
        if (!state) {
            auto decoded = std::make_shared<CZelTenConfiguration>();
            DecodeConfigurationFile(*durable.pBytes, *decoded);
            state = std::move(decoded);
            std::lock_guard lock(m_pShared->mutex);
            if (m_pShared->pWatch != nullptr) m_pShared->pWatch->Decoded(false);
        }
        m_pShown = std::move(state);
        m_nShownCovers = durable.nCovers;
    }
    return m_pShown;
}
