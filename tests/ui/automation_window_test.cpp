// The window with a client of the automation object on a session bus of the test's own: the
// exit question answered Yes hides the window and the ports keep running; when the client goes,
// the program ends as after a confirmed exit, with the file saved.
#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QSignalSpy>

#include "app/automation_server.h"
#include "support/private_bus.h"
#include "support/pty_pair.h"
#include "support/venue_support.h"
#include "ui/automation_link.h"
#include "window_fixture.h"

namespace {
QDBusMessage Call(QDBusConnection& client, const char* method) {
    QDBusPendingCall pending =
        client.asyncCall(QDBusMessage::createMethodCall(kAutomationService, kAutomationPath,
                                                        kAutomationInterface, method),
                         10000);
    WaitUntil([&] { return pending.isFinished(); });
    return pending.reply();
}
}  // namespace

TEST_F(WindowTest, AHeldProgramHidesOnExitRunsOnAndEndsWhenTheClientGoes) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.Ok()) << "dbus-daemon did not start";
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    WriteVenue([&](CZelTenConfiguration& c) {
        AddPositions(c, {{1, true}});
        CZelTenPortInput input;
        input.SetSettings(venue::Serial(1, line.SlavePath()));
        input.SetDsplyPosMap({0, -1, -1, -1, -1, -1, -1, -1});
        c.SetInput(-1, input);
    });
    AutomationServer server(bus.Connect());
    ASSERT_EQ(server.Register(), AutomationServer::Registration::Registered);
    CZelTennisDlg& w = Open();
    ConnectAutomation(server, w);
    QSignalSpy finished(&w, &QDialog::finished);

    {
        QDBusConnection client = bus.Connect();
        ASSERT_EQ(Call(client, "Attach").type(), QDBusMessage::ReplyMessage);
        ASSERT_TRUE(w.IsAutomationHeld());

        auto yes = AnswerNextBox(QMessageBox::Yes);
        w.close();
        ASSERT_TRUE(yes->bSeen);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(finished.count(), 0);
        ASSERT_TRUE(m_engine->IsStarted());

        // The hidden program still scores and saves: switch 3 is a home game in set 1.
        ASSERT_TRUE(line.Send(venue::SwitchFrame(3)));
        ASSERT_TRUE(
            WaitUntil([&] { return ReadVenue().GetDsplyPosition(0).GetHomeSetScore(0) == 0; }));

        // The client ends without releasing.
        bus.Disconnect(client);
    }
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }));
    EXPECT_FALSE(m_engine->IsStarted());
    EXPECT_EQ(ReadVenue().GetDsplyPosition(0).GetHomeSetScore(0), 0);
}

TEST_F(WindowTest, AReleaseWhileTheWindowIsShownKeepsTheProgram) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.Ok()) << "dbus-daemon did not start";
    AutomationServer server(bus.Connect());
    ASSERT_EQ(server.Register(), AutomationServer::Registration::Registered);
    CZelTennisDlg& w = Open();
    ConnectAutomation(server, w);
    QSignalSpy finished(&w, &QDialog::finished);
    QDBusConnection client = bus.Connect();
    Call(client, "Attach");
    ASSERT_TRUE(w.IsAutomationHeld());
    Call(client, "Release");
    EXPECT_FALSE(w.IsAutomationHeld());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(m_engine->IsStarted());
}
