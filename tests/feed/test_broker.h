#pragma once
// A real Mosquitto broker for a test: its own folder and configuration, free loopback ports
// picked at run time, started and stopped by the test (and started again on the same ports).
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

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

class TestBroker {
  public:
    struct Options {
        bool bWebSocket = false;
        // user and password: anonymous clients are refused.
        std::string strUser, strPassword;
        // host:port of a broker this one bridges zeltennis/# to.
        std::string strBridgeTo;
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
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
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
        if (m_options.bWebSocket)
            conf << "listener " << m_nWsPort << " 127.0.0.1\nprotocol websockets\n";
        if (!m_options.strUser.empty()) {
            const std::string file = dir + "/passwords";
            QProcess tool;
            tool.start("mosquitto_passwd", {"-b", "-c", QString::fromStdString(file),
                                            QString::fromStdString(m_options.strUser),
                                            QString::fromStdString(m_options.strPassword)});
            if (!tool.waitForFinished(10000) || tool.exitCode() != 0) return false;
            conf << "allow_anonymous false\npassword_file " << file << "\n";
        } else {
            conf << "allow_anonymous true\n";
        }
        if (!m_options.strBridgeTo.empty())
            conf << "connection tournament\naddress " << m_options.strBridgeTo
                 << "\ntopic zeltennis/# out 1\ncleansession true\nrestart_timeout 1\n";
        conf.close();
        m_process.setStandardOutputFile(m_dir.filePath("log"), QIODevice::Append);
        m_process.setStandardErrorFile(m_dir.filePath("log"), QIODevice::Append);
        m_process.start(ZELTEN_MOSQUITTO_EXE,
                        {"-c", QString::fromStdString(dir + "/mosquitto.conf")});
        if (!m_process.waitForStarted(10000)) return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (m_process.state() == QProcess::NotRunning) return false;  // a port was taken
            if (Accepts(m_nPort) && (!m_options.bWebSocket || Accepts(m_nWsPort))) return true;
            m_process.waitForFinished(20);
        }
        Stop();
        return false;
    }

    Options m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_nPort = 0;
    int m_nWsPort = 0;
};
}  // namespace feedtest
