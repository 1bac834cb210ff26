#pragma once
// The commit of court messages: what the inputs applied from one received chunk (the changes are
// in the configuration already) is handed over with the flashes its frames asked for, and one
// commit saves every request handed over so far, then signals their flashes in order and posts
// one refresh, so that a board woken by a flash draws a state that is on disk.
//
// A commit runs on the commit thread ("zel-save", started by the first request that needs it): a
// save waits for the disk, and the thread that applies the court messages serves every line.
// While saves are fast and the commit thread has nothing to do, the caller commits itself the
// same way and returns after it (the place rule, config/commit_place.h). While it has nothing to
// do, the commit thread also makes the next save's file ready, once no request has come for
// kPrepareNextSaveAfter after a save that succeeded. A failed save is reported as every save is,
// and the flashes are signalled all the same (the boards draw the live state while saves fail).
// At most kMaxPendingFlashes flashes wait: past that an older flash of the same display position
// (else the oldest) gives way, as a newer flash of one display position replaces an older one on
// the boards anyway.
//
// Ownership: one per configuration, a member of CZelTenConfiguration, never copied. It refers to
// the configuration (its outputs, refresh), its saver, its shown state and the place rule, which
// the configuration declares before it, so they outlive it. It owns its thread, started under
// m_mutex, and joins it in Stop (the destructor at the latest), after the thread has committed
// every request made before; requests made afterwards are committed on the caller's thread.
//
// Locks: m_mutex is taken alone (no other lock is taken while it is held), and a commit runs with
// no lock of this object held. Call Request and WaitForCommits without holding the
// configuration's lock, never from a refresh sink.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "config/port_input.h"
#include "platform/event.h"
#include "platform/thread.h"

class CCommitPlace;
class CConfigSaver;
class CShownState;
class CZelTenConfiguration;

class CCommitThread {
  public:
    static constexpr std::size_t kMaxPendingFlashes = 256;
    static constexpr std::chrono::milliseconds kPrepareNextSaveAfter{20};

    CCommitThread(CZelTenConfiguration& config, CConfigSaver& saver, CShownState& shown,
                  CCommitPlace& place);
    ~CCommitThread();
    CCommitThread(const CCommitThread&) = delete;
    CCommitThread& operator=(const CCommitThread&) = delete;

    // Hands over one chunk's flashes and its nMessages court messages (counted as that many
    // changes by the save, and by GetMessagesCommitted), and returns at once, or after
    // committing itself while saves are fast. Safe from any thread.
    void Request(const std::vector<FlashSignal>& flashes, std::uint64_t nMessages);
    // Returns once every request made before the call has been saved and signalled.
    void WaitForCommits();
    // Ends the thread after it has committed every request made before.
    void Stop();
    // Court messages whose commit (save, flashes, refresh) has ended.
    std::uint64_t GetMessagesCommitted() const { return m_nMessagesCommitted.load(); }
    // Told of every flash of a commit once the outputs have been signalled, in order, on the
    // thread that commits. Set it before any request.
    void SetFlashSink(std::function<void(const FlashSignal&)> sink) {
        m_flashSink = std::move(sink);
    }

  private:
    void Run();
    // One commit: save, flashes, refresh.
    void Commit(const std::vector<FlashSignal>& flashes, std::uint64_t nMessages);

    CZelTenConfiguration& m_config;
    CConfigSaver& m_saver;
    CShownState& m_shown;
    CCommitPlace& m_place;
    std::function<void(const FlashSignal&)> m_flashSink;

    // Requests are counted; a commit covers every request counted before it took the pending
    // flashes.
    std::mutex m_mutex;
    std::condition_variable m_done;             // a commit ended
    std::vector<FlashSignal> m_pendingFlashes;  // under m_mutex
    std::uint64_t m_nAsked = 0;                 // under m_mutex
    std::uint64_t m_nDone = 0;                  // under m_mutex
    std::uint64_t m_nPendingMessages = 0;       // under m_mutex
    bool m_bStopped = false;                    // under m_mutex
    bool m_bIdle = false;                       // under m_mutex: the thread waits for a request
    std::atomic<std::uint64_t> m_nMessagesCommitted{0};
    CEvent m_evStop{true};
    CEvent m_evArrival;
    // Started under m_mutex by the first request, joined by Stop before anything it uses goes.
    CWorkerThread m_thread;
};
