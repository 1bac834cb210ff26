#pragma once
// SIGINT, SIGTERM and SIGHUP as a call on the Qt event loop of the main thread. The signal
// handler does nothing but write the signal number into a pipe; a socket notifier on the pipe's
// other end calls back in the event loop, where stopping the ports is safe.
#include <functional>
#include <memory>

class QSocketNotifier;

class SignalWatch {
  public:
    // Installs the handlers. One watch at a time in a process.
    explicit SignalWatch(std::function<void(int)> onSignal);
    // Puts the default handlers back.
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // False when the pipe or the handlers could not be set up.
    bool Ok() const { return m_bOk; }

  private:
    void Drain();

    int m_fds[2] = {-1, -1};
    bool m_bOk = false;
    std::unique_ptr<QSocketNotifier> m_pNotifier;
    std::function<void(int)> m_onSignal;
};
