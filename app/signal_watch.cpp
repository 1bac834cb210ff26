// The self-pipe behind SignalWatch.
#include "app/signal_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace {
// Global because a signal handler is given no object; at -1 no pipe is there to write to and the
// handler does nothing.
std::atomic<int> g_writeFd{-1};

extern "C" void OnSignal(int signo) {
    // write() may change errno, and the interrupted code may be about to read its own.
    const int saved = errno;
    const int fd = g_writeFd.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signo);
        // A full pipe already holds a wake-up, so a lost byte loses nothing.
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = saved;
}

// SIGHUP: a closed terminal ends the run the same orderly way, never with the boards lit.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
}  // namespace

SignalWatch::SignalWatch(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal)) {
    if (::pipe2(m_fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    g_writeFd.store(m_fds[1]);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signo : kSignals)
        if (::sigaction(signo, &action, nullptr) != 0) return;
    m_pNotifier = std::make_unique<QSocketNotifier>(m_fds[0], QSocketNotifier::Read);
    QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, [this] { Drain(); });
    m_bOk = true;
}

SignalWatch::~SignalWatch() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signo : kSignals) ::sigaction(signo, &action, nullptr);
    g_writeFd.store(-1);
    m_pNotifier.reset();
    for (int& fd : m_fds) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void SignalWatch::Drain() {
    unsigned char buf[64];
    ssize_t n;
    while ((n = ::read(m_fds[0], buf, sizeof buf)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            if (m_onSignal) m_onSignal(buf[i]);
}
