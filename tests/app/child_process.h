#pragma once
// A program of this project started by a test: its output goes to files that the test reads
// while it waits for what it expects, always with a deadline. Files, not pipes: a program
// whose output nobody reads at the moment never blocks on a full pipe (a scoreboard monitor
// that stopped reading its line would stall the line).
#include <signal.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <string>
#include <vector>

class ChildProcess {
  public:
    ChildProcess() = default;
    ~ChildProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Start(const std::string& exe, const std::vector<std::string>& args,
               const std::string& workDir) {
        if (!m_files.isValid()) return false;
        QStringList list;
        for (const std::string& a : args) list << QString::fromStdString(a);
        m_process.setWorkingDirectory(QString::fromStdString(workDir));
        // The venue runs on machines without a desktop: no display, no session bus (unless the
        // test sets them with SetEnvironment).
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"})
            env.remove(name);
        for (const auto& [name, value] : m_extraEnv) env.insert(name, value);
        m_process.setProcessEnvironment(env);
        m_process.setStandardOutputFile(m_files.filePath("out"));
        m_process.setStandardErrorFile(m_files.filePath("err"));
        m_process.start(QString::fromStdString(exe), list);
        return m_process.waitForStarted(10000);
    }

    // A variable for the program's environment; call before Start.
    void SetEnvironment(const QString& name, const QString& value) {
        m_extraEnv.emplace_back(name, value);
    }
    qint64 GetProcessId() const { return m_process.processId(); }

    // Waits until standard output (or standard error) holds `text`.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
        return WaitFor([&] { return Out().find(text) != std::string::npos; }, timeout);
    }
    bool WaitForError(const std::string& text, std::chrono::milliseconds timeout) {
        return WaitFor([&] { return Err().find(text) != std::string::npos; }, timeout);
    }

    // Standard input of the program.
    void Write(const std::string& text) {
        m_process.write(text.data(), static_cast<qint64>(text.size()));
        m_process.waitForBytesWritten(10000);
    }
    void CloseInput() { m_process.closeWriteChannel(); }

    // Only to a program that runs: pid 0 (one that has ended) would signal the test's whole
    // process group.
    void Signal(int signo) {
        const qint64 pid = m_process.processId();
        if (pid > 0) ::kill(static_cast<pid_t>(pid), signo);
    }
    long long ProcessId() const { return m_process.processId(); }

    // The exit code, or -1 when it did not end in time or crashed.
    int WaitForExit(std::chrono::milliseconds timeout) {
        WaitFor([&] { return m_process.state() == QProcess::NotRunning; }, timeout);
        if (m_process.state() != QProcess::NotRunning) return -1;
        if (m_process.exitStatus() != QProcess::NormalExit) return -1;
        return m_process.exitCode();
    }

    std::string Out() const { return ReadFile("out"); }
    std::string Err() const { return ReadFile("err"); }

  private:
    template <typename Pred>
    bool WaitFor(Pred done, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (done()) return true;
            if (m_process.state() == QProcess::NotRunning) return done();
            if (std::chrono::steady_clock::now() >= deadline) return false;
            m_process.waitForFinished(20);  // also notices the end of the program
        }
    }
    std::string ReadFile(const char* name) const {
        QFile file(m_files.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll().toStdString();
    }

    QTemporaryDir m_files;
    QProcess m_process;
    std::vector<std::pair<QString, QString>> m_extraEnv;
};

struct RunResult {
    int nExitCode = -1;
    std::string strOut;
    std::string strErr;
};

// Runs a program to its end (a tool call).
inline RunResult RunProgram(const std::string& exe, const std::vector<std::string>& args,
                            const std::string& workDir,
                            std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    ChildProcess child;
    RunResult result;
    if (!child.Start(exe, args, workDir)) return result;
    result.nExitCode = child.WaitForExit(timeout);
    result.strOut = child.Out();
    result.strErr = child.Err();
    return result;
}
