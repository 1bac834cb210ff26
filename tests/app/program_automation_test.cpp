// The program with its window and the session bus: an ordinary start writes no activation file
// (and says once that there is no bus); --write-activation-file writes the user's and says
// where, and a bus that finds it starts the program for a client with --automation in the venue's
// folder; that instance answers, holds and ends cleanly; --remove-activation-file removes it.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>

#include "app/automation_server.h"
#include "child_process.h"
#include "support/private_bus.h"

using namespace std::chrono_literals;

namespace {
const std::string kEngine = ZELTEN_ENGINE_EXE;

// Runs the Qt event loop between checks, since replies and timeouts of this process are delivered
// through it. The condition is tested before the deadline, so one that already holds succeeds at
// once; after 20 seconds the result is false.
bool WaitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Sends the call without blocking and pumps events until the reply is in. The long timeout leaves
// room for the bus to start the program first. A failed call comes back as a message of another
// type than ReplyMessage, so callers check type() where it matters.
QDBusMessage Call(QDBusConnection& bus, const char* method) {
    QDBusPendingCall pending =
        bus.asyncCall(QDBusMessage::createMethodCall(kAutomationService, kAutomationPath,
                                                     kAutomationInterface, method),
                      20000);
    WaitUntil([&] { return pending.isFinished(); });
    return pending.reply();
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}
}  // namespace

TEST(ProgramAutomation, TheActivationFileIsWrittenOnRequestAndTheBusStartsTheProgramByIt) {
    QTemporaryDir venue, xdg;
    ASSERT_TRUE(venue.isValid() && xdg.isValid());
    const QString serviceFile = xdg.filePath("dbus-1/services/ZelTennis.Application.service");
    {
        // An ordinary start leaves the user's data folder alone.
        ChildProcess program;
        program.SetEnvironment("QT_QPA_PLATFORM", "offscreen");
        program.SetEnvironment("XDG_DATA_HOME", xdg.path());
        ASSERT_TRUE(program.Start(kEngine, {}, venue.path().toStdString()));
        ASSERT_TRUE(program.WaitForOutput("running in", 20s)) << program.Err();
        program.Signal(SIGTERM);
        EXPECT_EQ(program.WaitForExit(20s), 0) << program.Err();
        EXPECT_EQ(Count(program.Err(), "no session bus"), 1) << program.Err();
        EXPECT_NE(program.Out().find("ZelTennis stopped."), std::string::npos);
        EXPECT_FALSE(QFile::exists(serviceFile));
        EXPECT_TRUE(QDir(xdg.path()).isEmpty());
    }
    {
        // Asked for, without a display: written, and the program says where.
        ChildProcess write;
        write.SetEnvironment("XDG_DATA_HOME", xdg.path());
        ASSERT_TRUE(write.Start(kEngine, {"--write-activation-file"}, venue.path().toStdString()));
        EXPECT_EQ(write.WaitForExit(20s), 0) << write.Err();
        EXPECT_NE(write.Out().find("Wrote " + serviceFile.toStdString()), std::string::npos)
            << write.Out();
        EXPECT_NE(write.Out().find("--automation' in "), std::string::npos) << write.Out();
    }
    QFile file(serviceFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << serviceFile.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_EQ(text, QString("[D-BUS Service]\nName=ZelTennis.Application\nExec=/usr/bin/env -C "
                            "'%1' '%2' --automation\n")
                        .arg(QDir(venue.path()).canonicalPath(),
                             QFileInfo(QString::fromStdString(kEngine)).canonicalFilePath()));

    // A session bus whose data folder holds that file.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", xdg.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    PrivateSessionBus bus(env);
    ASSERT_TRUE(bus.Ok()) << "dbus-daemon did not start";
    qint64 pid = 0;
    {
        QDBusConnection client = bus.Connect();
        const QDBusMessage version = Call(client, "Version");
        ASSERT_EQ(version.type(), QDBusMessage::ReplyMessage)
            << version.errorMessage().toStdString();
        EXPECT_EQ(version.arguments().value(0).toString(), ZELTEN_VERSION);
        EXPECT_EQ(Call(client, "Attach").type(), QDBusMessage::ReplyMessage);
        EXPECT_EQ(Call(client, "ClientCount").arguments().value(0).toInt(), 1);
        pid = client.interface()->servicePid(kAutomationService).value();
        ASSERT_GT(pid, 0);
        bus.Disconnect(client);
    }
    // The started instance ran in the venue's folder: it made the file there.
    EXPECT_TRUE(QFile::exists(venue.filePath("ZelTenCfg.dat")));
    // A client that leaves a shown window leaves the program running; SIGTERM ends it cleanly.
    QDBusConnection watcher = bus.Connect();
    EXPECT_TRUE(watcher.interface()->isServiceRegistered(kAutomationService).value());
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    EXPECT_TRUE(WaitUntil(
        [&] { return !watcher.interface()->isServiceRegistered(kAutomationService).value(); }));

    // Removed on request; a second removal finds nothing to do.
    for (const char* said : {"Removed ", "There is no activation file "}) {
        ChildProcess remove;
        remove.SetEnvironment("XDG_DATA_HOME", xdg.path());
        ASSERT_TRUE(
            remove.Start(kEngine, {"--remove-activation-file"}, venue.path().toStdString()));
        EXPECT_EQ(remove.WaitForExit(20s), 0) << remove.Err();
        EXPECT_NE(remove.Out().find(said + serviceFile.toStdString()), std::string::npos)
            << remove.Out();
        EXPECT_FALSE(QFile::exists(serviceFile));
    }
}

TEST(ProgramAutomation, WithoutASessionBusTheProgramRunsAndSaysSoOnce) {
    QTemporaryDir venue;
    ASSERT_TRUE(venue.isValid());
    ChildProcess program;
    program.SetEnvironment("QT_QPA_PLATFORM", "offscreen");
    // The address names a socket that does not exist and replaces any bus address of the test's
    // own session.
    program.SetEnvironment("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zeltennis-bus");
    ASSERT_TRUE(program.Start(kEngine, {"--automation"}, venue.path().toStdString()));
    ASSERT_TRUE(program.WaitForOutput("running in", 20s)) << program.Err();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(20s), 0) << program.Err();
    // Even with --automation the missing bus costs one message and not the run, which ends with
    // exit code 0.
    EXPECT_EQ(Count(program.Err(), "automation is not available: no session bus"), 1)
        << program.Err();
    EXPECT_TRUE(QFile::exists(venue.filePath("ZelTenCfg.dat")));
}
