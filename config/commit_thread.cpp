// The commit thread: one save per batch of court messages, then their flashes and one refresh
// (rules in commit_thread.h).
#include "config/commit_thread.h"

#include <algorithm>
#include <utility>

#include "config/commit_place.h"
#include "config/config_saver.h"
#include "config/configuration.h"
#include "config/port_runs.h"
#include "config/shown_state.h"
#include "platform/trace_points.h"

namespace {
// A commit's flashes signalled to every output (as SignalOutputs does, in order), and every
// output told in the same wake that the state to show has changed: an output in the middle of
// a flash loop draws it at once, one that starts its flash draws it with the flash, and none
// draws a plain picture of the press before its flash.
void SignalCommitFlashes(CZelTenConfiguration& config, const std::vector<FlashSignal>& flashes) {
    {
        std::lock_guard lock(config.GetLock());
        for (const FlashSignal& flash : flashes) {
            for (int i = 0; i < config.GetNumOutputs(); ++i)
                config.GetOutputPtr(i)->MarkFlash(flash.nDsplyPosition, flash.nFlashItem);
            TracePoint(ETracePoint::kOutputsSignalled, flash.nDsplyPosition);
        }
        MarkShownChanged(&config);
    }
    // One wake, with no lock held: the output thread takes the configuration's lock for its
    // pass and must not find it still held here.
    WakeOutputs();
}
}  // namespace

CCommitThread::CCommitThread(CZelTenConfiguration& config, CConfigSaver& saver, CShownState& shown,
                             CCommitPlace& place)
    : m_config(config), m_saver(saver), m_shown(shown), m_place(place) {}

CCommitThread::~CCommitThread() { Stop(); }

void CCommitThread::Request(const std::vector<FlashSignal>& flashes, std::uint64_t nMessages) {
    bool commitHere = false;
    bool inlineCommit = false;
    bool wakes = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        wakes = m_bIdle;
        if (m_bStopped) {
            commitHere = true;
        } else if (wakes && m_nAsked == m_nDone && m_pendingFlashes.empty() && m_place.Here()) {
            // Saves are fast and the commit thread has nothing to do: committed here, the press
            // stays on this thread up to the picture's write (config/commit_place.h).
            commitHere = true;
            inlineCommit = true;
            ++m_place.nUnderWay;
        } else {
            for (const FlashSignal& flash : flashes) {
                if (m_pendingFlashes.size() >= kMaxPendingFlashes) {
                    auto same = std::find_if(m_pendingFlashes.begin(), m_pendingFlashes.end(),
                                             [&](const FlashSignal& f) {
                                                 return f.nDsplyPosition == flash.nDsplyPosition;
                                             });
                    m_pendingFlashes.erase(
                        same != m_pendingFlashes.end() ? same : m_pendingFlashes.begin());
                }
                m_pendingFlashes.push_back(flash);
            }
            ++m_nAsked;
            m_nPendingMessages += nMessages;
            // A system that refuses the thread leaves the commit to the caller.
            if (!m_thread.Joinable() && !m_thread.Start([this] { Run(); })) {
                commitHere = true;
                --m_nAsked;
                m_nPendingMessages = 0;
                m_pendingFlashes.clear();
            }
        }
    }
    if (commitHere) {
        Commit(flashes, nMessages);
        if (inlineCommit) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                --m_place.nUnderWay;
            }
            m_done.notify_all();
            // The commit thread makes the next save's file ready once nothing has come for a
            // while.
            m_evArrival.SetEvent();
        }
        return;
    }
    TracePoint(ETracePoint::kCommitAsked, static_cast<std::int64_t>(nMessages));
    m_evArrival.SetEvent();
    // The commit thread carries the press on to the disk and the boards; this thread's own
    // remaining work (the lines' bookkeeping) can wait for it.
    if (wakes) LetTheWokenThreadRun();
}

void CCommitThread::WaitForCommits() {
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::uint64_t asked = m_nAsked;
    m_done.wait(lock, [&] { return m_nDone >= asked && m_place.nUnderWay == 0; });
}

void CCommitThread::Run() {
    // The saves and the flashes are on the way from a press to the boards: the priority the
    // output thread has.
    NameAndRaiseThisThread("zel-save");
    std::vector<FlashSignal> flashes;
    for (;;) {
        // Read before the take: every request made before the stop is in what is taken.
        const bool stopping = m_evStop.TryWait();
        std::uint64_t upTo = 0;
        std::uint64_t messages = 0;
        bool taken = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            upTo = m_nAsked;
            taken = upTo > m_nDone;
            m_bIdle = !taken && !stopping;
            flashes.clear();
            flashes.swap(m_pendingFlashes);
            messages = std::exchange(m_nPendingMessages, 0);
        }
        if (!taken) {
            if (stopping) return;
            // The next save's file is made ready once nothing has come for a while, not right
            // after a commit: the boards' bytes are still on their way then, carried by a worker
            // of the system that may have to wait for this processor.
            if (m_saver.IsNextSaveDue()) {
                if (CEvent::WaitForAny({&m_evStop, &m_evArrival}, kPrepareNextSaveAfter) < 0) {
                    {
                        std::lock_guard<std::mutex> lock(m_mutex);
                        m_bIdle = false;
                    }
                    m_saver.PrepareNextSave();
                }
                continue;
            }
            CEvent::WaitForAny({&m_evStop, &m_evArrival});
            continue;
        }
        TracePoint(ETracePoint::kCommitTaken, static_cast<std::int64_t>(messages));
        Commit(flashes, messages);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_nDone = upTo;
        }
        m_done.notify_all();
    }
}

void CCommitThread::Commit(const std::vector<FlashSignal>& flashes, std::uint64_t nMessages) {
    // The save first: a flash wakes the boards, which draw the state on disk. Its flashes are
    // drawn ahead while it runs, and written the moment it is durable, before the signal.
    if (!flashes.empty()) m_shown.AnnounceFlashes(&flashes);
    const bool saved = m_saver.Save(nMessages);
    if (!flashes.empty()) {
        m_shown.AnnounceFlashes(nullptr);
        if (saved) m_shown.WriteFlashPicturesAhead();
        SignalCommitFlashes(m_config, flashes);
    }
    if (m_flashSink)
        for (const FlashSignal& flash : flashes) m_flashSink(flash);
    m_nMessagesCommitted.fetch_add(nMessages);
    m_config.PostRefresh();
}

void CCommitThread::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopped = true;
    }
    m_evStop.SetEvent();
    if (m_thread.Joinable()) m_thread.Join();
    // A waiter of a request the thread took is let go by its last notify; none is left.
    m_done.notify_all();
}
