// The automation object on a session bus of the test's own: attach and release by the clients'
// unique names, a client that leaves the bus gives its holds back, a second program cannot take
// the name, and no bus is reported instead of failing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <functional>

#include <QTemporaryDir>

#include "app/automation_server.h"
#include "app/config_service.h"
#include "app/engine.h"
#include "support/private_bus.h"

namespace {
// Waits, serving both ends of the bus in this thread, until done() or ten seconds passed.
bool WaitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Calls a method of the object asynchronously (the server answers from this same thread).
QDBusMessage Call(QDBusConnection& client, const char* method) {
    QDBusMessage call = QDBusMessage::createMethodCall(kAutomationService, kAutomationPath,
                                                       kAutomationInterface, method);
    QDBusPendingCall pending = client.asyncCall(call, 10000);
    WaitUntil([&] { return pending.isFinished(); });
    return pending.reply();
}

struct AutomationFixture : ::testing::Test {
    PrivateSessionBus bus;
    std::unique_ptr<AutomationServer> server;
    int nHeld = 0;
    int nLastReleased = 0;
    void SetUp() override {
        ASSERT_TRUE(bus.Ok()) << "dbus-daemon did not start";
        server = std::make_unique<AutomationServer>(bus.Connect());
        ASSERT_EQ(server->Register(), AutomationServer::Registration::Registered)
            << server->GetProblem().toStdString();
        QObject::connect(server.get(), &AutomationServer::Held, [this] { ++nHeld; });
        QObject::connect(server.get(), &AutomationServer::LastReleased,
                         [this] { ++nLastReleased; });
    }
};
}  // namespace

TEST_F(AutomationFixture, ClientsHoldUntilTheyReleaseTheirLastHold) {
    QDBusConnection a = bus.Connect();
    QDBusConnection b = bus.Connect();
    EXPECT_EQ(Call(a, "Attach").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Call(a, "Attach").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Call(b, "Attach").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(server->GetClientCount(), 2);
    EXPECT_EQ(nHeld, 1);
    QDBusMessage count = Call(b, "ClientCount");
    ASSERT_EQ(count.arguments().size(), 1);
    EXPECT_EQ(count.arguments().at(0).toInt(), 2);
    EXPECT_EQ(Call(a, "Version").arguments().value(0).toString(), ZELTEN_VERSION);

    Call(b, "Release");
    Call(a, "Release");
    EXPECT_TRUE(server->IsHeld());  // a still has one hold
    EXPECT_EQ(nLastReleased, 0);
    Call(a, "Release");
    EXPECT_FALSE(server->IsHeld());
    EXPECT_EQ(nLastReleased, 1);

    const QDBusMessage error = Call(a, "Release");
    EXPECT_EQ(error.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(error.errorName(), kAutomationErrorNotAttached);
    EXPECT_EQ(nLastReleased, 1);
}

TEST_F(AutomationFixture, AClientThatLeavesTheBusReleasesItsHolds) {
    {
        QDBusConnection a = bus.Connect();
        Call(a, "Attach");
        Call(a, "Attach");
        ASSERT_TRUE(server->IsHeld());
        bus.Disconnect(a);
    }  // the last reference: the connection closes
    EXPECT_TRUE(WaitUntil([&] { return !server->IsHeld(); }));
    EXPECT_EQ(nLastReleased, 1);
}

TEST_F(AutomationFixture, ASecondProgramCannotTakeTheName) {
    AutomationServer second(bus.Connect());
    EXPECT_EQ(second.Register(), AutomationServer::Registration::NameTaken);
    EXPECT_NE(second.GetProblem().indexOf(kAutomationService), -1);
    // The first one still answers.
    QDBusConnection a = bus.Connect();
    EXPECT_EQ(Call(a, "Attach").type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(server->IsHeld());
}

TEST(AutomationServer, NoSessionBusIsReportedNotFatal) {
    AutomationServer server(
        QDBusConnection::connectToBus("unix:path=/nonexistent/zeltennis-bus", "zeltest-nobus"));
    EXPECT_EQ(server.Register(), AutomationServer::Registration::NoSessionBus);
    EXPECT_TRUE(server.GetProblem().startsWith("no session bus"));
    QDBusConnection::disconnectFromBus("zeltest-nobus");
}

// A bus whose policy lets nobody own the name (a system bus without the venue's policy file):
// that is what the program says, not that another program holds the name.
TEST(AutomationServer, ANameTheBusPolicyRefusesIsReportedAsSuch) {
    PrivateSessionBus bus{QString(kAutomationService)};
    ASSERT_TRUE(bus.Ok()) << "dbus-daemon did not start";
    AutomationServer server(bus.Connect());
    EXPECT_EQ(server.Register(), AutomationServer::Registration::Failed);
    QTemporaryDir dir;
    Engine engine(dir.path().toStdString());
    ConfigService service(engine);
    QString problem;
    EXPECT_FALSE(service.Register(bus.Connect(), true, &problem));
    for (const QString& said : {server.GetProblem(), problem}) {
        EXPECT_TRUE(
            said.startsWith("the bus's policy refused the name ZelTennis.Application to "
                            "this user ("))
            << said.toStdString();
        EXPECT_TRUE(
            said.endsWith("); the bus needs a policy that lets the venue's user own it, "
                          "see docs/automation.md"))
            << said.toStdString();
    }
}
