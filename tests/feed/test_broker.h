#pragma once
// A real Mosquitto broker for a test: its own folder and configuration, free loopback ports
// picked at run time, started and stopped by the test (and started again on the same ports).
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifndef ZELTEN_MOSQUITTO_EXE
#define ZELTEN_MOSQUITTO_EXE "/usr/sbin/mosquitto"
#endif

namespace feedtest {
// A port nobody listens on now (the kernel's choice), on 127.0.0.1.
inline int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

inline bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Starts a program with its output appended to logFile; -1 when it could not be started. A plain
// fork: the sanitizers follow it (a vfork-style start would share the parent's memory with a
// child that runs instrumented code before exec).
inline pid_t Spawn(const std::vector<std::string>& argv, const std::string& logFile,
                   const std::string& workDir = {}) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!workDir.empty() && ::chdir(workDir.c_str()) != 0) ::_exit(127);
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    if (log >= 0) ::close(log);
    return pid;
}

// Waits for the program's end, at most `timeout`; its exit code, or -1.
inline int WaitExit(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0 || std::chrono::steady_clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

class TestBroker {
  public:
    struct Options {
        bool bWebSocket = false;
        // user and password: anonymous clients are refused.
        std::string strUser, strPassword;
        // host:port of a broker this one bridges zeltennis/# to.
        std::string strBridgeTo;
        // PEM files: the listener speaks TLS only.
        std::string strCertFile, strKeyFile;
    };

    ~TestBroker() { Stop(); }

    bool Start(const Options& options) {
        m_options = options;
        for (int attempt = 0; attempt < 5; ++attempt) {
            m_nPort = FreePort();
            m_nWsPort = options.bWebSocket ? FreePort() : 0;
            if (Launch()) return true;
        }
        return false;
    }
    // Again, on the same ports.
    bool Restart() { return Launch(); }
    // SIGTERM and wait for the end.
    void Stop() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        if (WaitExit(m_pid, std::chrono::seconds(10)) == -1) {
            ::kill(m_pid, SIGKILL);
            WaitExit(m_pid, std::chrono::seconds(5));
        }
        m_pid = -1;
    }

    int Port() const { return m_nPort; }
    int WsPort() const { return m_nWsPort; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_nPort); }
    std::string Log() const {
        std::ifstream in(m_dir.filePath("log").toStdString());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    bool Launch() {
        if (!m_dir.isValid()) return false;
        const std::string dir = m_dir.path().toStdString();
        const passwd* pw = ::getpwuid(::geteuid());
        std::ofstream conf(dir + "/mosquitto.conf");
        // Started as root, the broker would switch to another user that cannot read this folder.
        if (pw) conf << "user " << pw->pw_name << "\n";
        conf << "persistence false\nlog_dest stdout\nlog_type all\n";
        conf << "listener " << m_nPort << " 127.0.0.1\n";
        if (!m_options.strCertFile.empty())
            conf << "certfile " << m_options.strCertFile << "\nkeyfile " << m_options.strKeyFile
                 << "\n";
        if (m_options.bWebSocket)
            conf << "listener " << m_nWsPort << " 127.0.0.1\nprotocol websockets\n";
        if (!m_options.strUser.empty()) {
            const std::string file = dir + "/passwords";
            const pid_t tool = Spawn(
                {"mosquitto_passwd", "-b", "-c", file, m_options.strUser, m_options.strPassword},
                dir + "/log");
            if (tool <= 0 || WaitExit(tool, std::chrono::seconds(10)) != 0) return false;
            conf << "allow_anonymous false\npassword_file " << file << "\n";
        } else {
            conf << "allow_anonymous true\n";
        }
        if (!m_options.strBridgeTo.empty())
            conf << "connection tournament\naddress " << m_options.strBridgeTo
                 << "\ntopic zeltennis/# out 1\ncleansession true\nrestart_timeout 1\n";
        conf.close();
        m_pid = Spawn({ZELTEN_MOSQUITTO_EXE, "-c", dir + "/mosquitto.conf"}, dir + "/log");
        if (m_pid <= 0) return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {  // a port was taken
                m_pid = -1;
                return false;
            }
            if (Accepts(m_nPort) && (!m_options.bWebSocket || Accepts(m_nWsPort))) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Stop();
        return false;
    }

    Options m_options;
    QTemporaryDir m_dir;
    pid_t m_pid = -1;
    int m_nPort = 0;
    int m_nWsPort = 0;
};
}  // namespace feedtest
