/*
 * Carries bytes between a tool and the program over one of three kinds of line: a device, an
 * outgoing TCP connection or a listening TCP socket. Open sets up the line and leaves either m_fd,
 * the current peer, or m_listen, the socket that accepts peers. A listening line has no peer until
 * WaitPeer or the refresh at the start of Write accepts one, and a newly accepted peer replaces
 * the one before. Connections found dead are dropped, while a device stays open through a hang-up
 * seen by Read.
 */
#include "tools/tool_line.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
// Room for the connections of several restarts of the program in a row while the tool is idle;
// a full queue would hold the next connection back for a second or more.
constexpr int kListenBacklog = 16;

// termios takes its own constants rather than the plain number. 0 means the rate is not supported,
// which Open reports before it touches the device.
speed_t BaudConstant(int baud) {
    switch (baud) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        default:
            return 0;
    }
}

// Reads errno, so it has to be called right after the failing call, before another one such as
// close can change it.
std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// The caller owns the returned list and must release it with freeaddrinfo. AF_UNSPEC lets a name
// resolve to IPv4 and IPv6 addresses alike.
addrinfo* Resolve(const std::string& host, int port, bool passive, std::string* error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    if (passive) hints.ai_flags = AI_PASSIVE;
    addrinfo* result = nullptr;
    const std::string service = std::to_string(port);
    const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
    // getaddrinfo has error codes of its own, hence gai_strerror and not Errno.
    if (rc != 0) {
        *error = host + ": " + gai_strerror(rc);
        return nullptr;
    }
    return result;
}
}  // namespace

// Takes over the descriptor: the line closes it when it is dropped or destroyed, so the caller
// must not close it as well.
std::unique_ptr<CToolLine> CToolLine::Adopt(int fd) {
    std::unique_ptr<CToolLine> line(new CToolLine());
    line->m_fd = fd;
    return line;
}

bool SplitHostPort(const std::string& text, std::string* host, int* port) {
    // The last colon separates the port, so the colons of an IPv6 address stay in the host:
    // "[::1]:5000" gives "::1" and 5000.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    std::string h = text.substr(0, colon);
    if (h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    const std::string p = text.substr(colon + 1);
    // Five digits at most keep stoi within an int; values such as 70000 are caught by the range
    // test below.
    if (p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
    const int value = std::stoi(p);
    // Port 0 passes here. Open refuses it for a connection, but a listening line may use it to let
    // the system pick a free port.
    if (value > 65535 || h.empty()) return false;
    *host = h;
    *port = value;
    return true;
}

std::unique_ptr<CToolLine> CToolLine::Open(const CToolLineOptions& options, std::string* error) {
    std::unique_ptr<CToolLine> line(new CToolLine());
    line->m_options = options;
    if (options.kind == CToolLineOptions::EKind::Device) {
        const speed_t speed = BaudConstant(options.baud);
        if (speed == 0) {
            *error = "unsupported baud rate " + std::to_string(options.baud);
            return nullptr;
        }
        // O_NOCTTY keeps the device from becoming the controlling terminal of the tool, where a
        // control character on the line could raise a signal.
        const int fd = ::open(options.target.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            *error = Errno(options.target);
            return nullptr;
        }
        termios tio{};
        // A target that is not a terminal fails this call and is then used as it is, without line
        // settings.
        if (tcgetattr(fd, &tio) == 0) {
            // Raw mode stops echo, line editing and the translation of line ends, which would
            // alter binary frames. CLOCAL further down ignores the modem control lines, and CREAD
            // enables receiving.
            cfmakeraw(&tio);
            cfsetispeed(&tio, speed);
            cfsetospeed(&tio, speed);
            tio.c_cflag |= CLOCAL | CREAD;
            tcsetattr(fd, TCSANOW, &tio);
        }
        line->m_fd = fd;
        return line;
    }
    std::string host;
    int port = 0;
    if (!SplitHostPort(options.target, &host, &port) ||
        (options.kind == CToolLineOptions::EKind::Connect && port == 0)) {
        *error = "not a host:port address: " + options.target;
        return nullptr;
    }
    addrinfo* addresses =
        Resolve(host, port, options.kind == CToolLineOptions::EKind::Listen, error);
    if (!addresses) return nullptr;
    std::string lastError = "no address for " + options.target;
    // Tries the addresses in order until one works. The break leaves that socket open; a failed
    // one reaches the close at the end of the loop body.
    for (addrinfo* a = addresses; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (options.kind == CToolLineOptions::EKind::Connect) {
            if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
                int one = 1;
                // Turns off the collecting of small writes, so a short frame leaves at once.
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                line->m_fd = fd;
                break;
            }
            lastError = Errno("connect " + options.target);
        } else {
            int one = 1;
            // Lets a restarted tool bind the same port while old connections are still in
            // TIME_WAIT.
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
            if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, kListenBacklog) == 0) {
                sockaddr_storage bound{};
                socklen_t len = sizeof bound;
                // Asks for the address really bound, since with port 0 the number is known only
                // now. An IPv6 address gets brackets below, so SplitHostPort can read the text
                // back.
                getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
                char name[NI_MAXHOST] = {}, service[NI_MAXSERV] = {};
                getnameinfo(reinterpret_cast<sockaddr*>(&bound), len, name, sizeof name, service,
                            sizeof service, NI_NUMERICHOST | NI_NUMERICSERV);
                const std::string n = name;
                line->m_listenAddress =
                    (n.find(':') != std::string::npos ? "[" + n + "]" : n) + ":" + service;
                line->m_listen = fd;
                break;
            }
            lastError = Errno("listen on " + options.target);
        }
        ::close(fd);
    }
    freeaddrinfo(addresses);
    // Neither socket is set when every address failed; the message is that of the last failure
    // recorded.
    if (line->m_fd < 0 && line->m_listen < 0) {
        *error = lastError;
        return nullptr;
    }
    return line;
}

CToolLine::~CToolLine() {
    DropPeer();
    if (m_listen >= 0) ::close(m_listen);
}

std::string CToolLine::ListenAddress() const { return m_listenAddress; }

// Closes the peer only and may be called again without harm; m_listen stays open, so a new
// connection can still be accepted.
void CToolLine::DropPeer() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

// Without a listening socket this does not wait and only tells whether the line is open. No
// timeout becomes -1, with which poll waits indefinitely.
bool CToolLine::WaitPeer(std::optional<std::chrono::milliseconds> timeout) {
    if (m_listen < 0) return m_fd >= 0;
    pollfd p{m_listen, POLLIN, 0};
    const int ms = timeout ? static_cast<int>(timeout->count()) : -1;
    if (::poll(&p, 1, ms) <= 0) return false;
    const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return false;
    // The old peer goes only after the accept has succeeded, so a failed accept keeps the current
    // connection.
    DropPeer();
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_fd = fd;
    return true;
}

bool CToolLine::PeerHungUp() const {
    if (m_fd < 0 || m_options.kind == CToolLineOptions::EKind::Device) return false;
    // Without this a write to a peer that has closed still succeeds once, and is lost.
    pollfd p{m_fd, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    if (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) return true;
    std::uint8_t byte;
    // MSG_PEEK leaves the byte in place for Read. A result of 0 is the end of the stream; with
    // nothing to read the call gives -1, which does not count as a hang-up.
    return ::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

void CToolLine::RefreshPeer() {
    if (PeerHungUp()) DropPeer();
    if (m_listen < 0) return;
    // Every connection waiting to be accepted, oldest first: after several restarts of the
    // program in a row, all but the newest have hung up again, and a write to one of those would
    // be lost without a word.
    for (;;) {
        // With connections A, B and C waiting and A and B already closed, the loop accepts and
        // drops A and B and ends with C as the peer. The zero timeouts keep it from blocking.
        pollfd l{m_listen, POLLIN, 0};
        if (::poll(&l, 1, 0) <= 0 || !WaitPeer(std::chrono::milliseconds(0))) break;
        if (PeerHungUp()) DropPeer();
    }
}

// True means that the system took every byte, not that the peer has read them. After false, part
// of the data may already have gone out.
bool CToolLine::Write(std::span<const std::uint8_t> bytes) {
    RefreshPeer();
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (m_fd < 0) return false;
        pollfd p{m_fd, POLLOUT, 0};
        // The five seconds apply to each wait, not to the whole call. On failure a connection is
        // dropped, but a device is kept.
        if (::poll(&p, 1, 5000) <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
            if (m_listen >= 0 || m_options.kind == CToolLineOptions::EKind::Connect) DropPeer();
            return false;
        }
        const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        // send works on sockets only; for a device it fails with ENOTSOCK and write does the work.
        // For sockets, MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that
        // would end the tool.
        if (n < 0 && errno == ENOTSOCK) {
            const ssize_t w = ::write(m_fd, bytes.data() + done, bytes.size() - done);
            if (w < 0 && errno != EINTR && errno != EAGAIN) return false;
            if (w > 0) done += static_cast<std::size_t>(w);
            continue;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN) {
            DropPeer();
            return false;
        }
        // A call may take only part: if 20 of 39 bytes went out, the next round sends the
        // remaining 19.
        if (n > 0) done += static_cast<std::size_t>(n);
    }
    return true;
}

// Returns the number of bytes read, 0 when nothing came this time, and -1 when there is no peer.
// After -1 on a listening line, WaitPeer or Write can bring in a new one.
int CToolLine::Read(std::uint8_t* buffer, std::size_t size, std::chrono::milliseconds timeout) {
    if (m_fd < 0) return -1;
    pollfd p{m_fd, POLLIN, 0};
    const int rc = ::poll(&p, 1, static_cast<int>(timeout.count()));
    if (rc == 0) return 0;
    if (rc < 0) return errno == EINTR ? 0 : -1;
    const ssize_t n = ::read(m_fd, buffer, size);
    if (n > 0) return static_cast<int>(n);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    // End of file or an error: the peer is gone. A device that reports a hang-up is kept open so
    // that a program reopening its side is seen again; a connection is dropped.
    if (m_options.kind == CToolLineOptions::EKind::Device) {
        ::poll(nullptr, 0, 100);
        // The empty poll above is a 100 ms pause: on a hung-up device read returns at once, and a
        // caller reading in a loop would otherwise spin.
        return 0;
    }
    DropPeer();
    return -1;
}

// Waits until the device has sent its output, which matters before a timed pause or closing.
// Sockets have no such call, so nothing happens for them.
void CToolLine::Drain() {
    if (m_fd >= 0 && m_options.kind == CToolLineOptions::EKind::Device) tcdrain(m_fd);
}
