// The Live Feed dialog on the offscreen platform: fields from the settings and back, the
// password never shown, a Test against a real broker, the running feed's state, a bad setting
// refused at OK.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <chrono>

#include "feed/test_broker.h"
#include "ui/live_feed_dlg.h"

namespace {
using namespace std::chrono_literals;

// The condition is tested before the clock, so one that already holds returns true without
// processing an event, and one that comes true in the last round still counts. Events run on the
// calling thread, which is what lets timers and queued results reach the dialog.
template <typename Pred>
bool ProcessUntil(Pred done, std::chrono::milliseconds timeout = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Each call builds an equal value, so a test can hand one to the dialog and compare the result
// with another.
CLiveFeedSettings Stored() {
    CLiveFeedSettings s;
    s.bEnabled = true;
    s.strHost = "broker.lan";
    s.nPort = 8883;
    s.bTls = true;
    s.strCaFile = "/etc/zeltennis/ca.pem";
    s.strUser = "venue";
    s.strPassword = "s3cret";
    s.strVenue = "centre";
    return s;
}

TEST(LiveFeedDlg, FieldsShowTheSettingsButNeverThePassword) {
    // The empty function means there is no running feed to ask, which is why the state label reads
    // "off" further down.
    CZelTenLiveFeedDlg dlg(Stored(), {});
    EXPECT_TRUE(dlg.EnabledCheck()->isChecked());
    EXPECT_EQ(dlg.HostEdit()->text(), "broker.lan");
    EXPECT_EQ(dlg.PortSpin()->value(), 8883);
    EXPECT_TRUE(dlg.TlsCheck()->isChecked());
    EXPECT_EQ(dlg.UserEdit()->text(), "venue");
    EXPECT_TRUE(dlg.PasswordEdit()->text().isEmpty());
    EXPECT_EQ(dlg.PasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dlg.PasswordEdit()->placeholderText().contains("s3cret"));
    // Untouched, the stored password stays; typed, it is replaced; without a user there is none.
    EXPECT_EQ(dlg.GetSettings(), Stored());
    dlg.PasswordEdit()->setText("n3w pw");
    EXPECT_EQ(dlg.GetSettings().strPassword, "n3w pw");
    // The typed password is still in its field here. The missing user name alone makes the
    // returned password empty.
    dlg.UserEdit()->clear();
    EXPECT_TRUE(dlg.GetSettings().strPassword.empty());
    // TLS off drops the files with it.
    dlg.TlsCheck()->setChecked(false);
    EXPECT_TRUE(dlg.GetSettings().strCaFile.empty());
    EXPECT_EQ(dlg.StateLabel()->text(), "off");
    // Every control that takes the focus has a name for a screen reader, without the '&'.
    for (QWidget* w : dlg.findChildren<QWidget*>()) {
        // The user name is cleared and TLS is off by now, so controls that are disabled in that
        // state are skipped by the isEnabled() test.
        if (w->focusPolicy() == Qt::NoFocus || !w->isEnabled() || w->inherits("QDialogButtonBox") ||
            (w->parentWidget() && w->parentWidget()->inherits("QAbstractSpinBox")))
            continue;  // the spin box's own editor is named through the spin box
        if (qobject_cast<QPushButton*>(w) &&
            !qobject_cast<QPushButton*>(w)->text().contains("Test"))
            continue;  // OK and Cancel speak their own text
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();
        EXPECT_FALSE(w->accessibleName().contains('&')) << w->accessibleName().toStdString();
    }
}

// A password that would cross the network in clear text is said so while the fields say it.
TEST(LiveFeedDlg, WarnsWhileAPasswordWouldGoToAnotherMachineWithoutTls) {
    CZelTenLiveFeedDlg dlg(Stored(), {});
    dlg.show();
    auto* warning = dlg.findChild<QLabel*>("clearPasswordWarning");
    ASSERT_NE(warning, nullptr);
    EXPECT_FALSE(warning->isVisible());  // TLS is on
    dlg.TlsCheck()->setChecked(false);
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->text().toStdString(),
              "Warning: The broker password goes to broker.lan:8883 without TLS: it crosses the "
              "network in clear text, and anyone on the way can read it. Turn TLS on, or run the "
              "broker on this computer.");
    EXPECT_EQ(warning->accessibleName(), "Password warning");
    EXPECT_FALSE(warning->text().contains("s3cret"));
    dlg.HostEdit()->setText("127.0.0.1");  // a broker on this computer
    EXPECT_FALSE(warning->isVisible());
    dlg.HostEdit()->setText("broker.lan");
    EXPECT_TRUE(warning->isVisible());
    dlg.UserEdit()->clear();  // no user, so no password is sent
    EXPECT_FALSE(warning->isVisible());
    // A password typed for a user brings it back.
    CLiveFeedSettings none = Stored();
    none.bTls = false;
    none.strPassword.clear();
    CZelTenLiveFeedDlg typed(none, {});
    typed.show();
    auto* typedWarning = typed.findChild<QLabel*>("clearPasswordWarning");
    ASSERT_NE(typedWarning, nullptr);
    EXPECT_FALSE(typedWarning->isVisible());
    typed.PasswordEdit()->setText("pw");
    EXPECT_TRUE(typedWarning->isVisible());
}

TEST(LiveFeedDlg, TestButtonConnectsAndSaysWhatHappened) {
    feedtest::TestBroker broker;
    feedtest::TestBroker::Options options;
    options.strUser = "venue";
    options.strPassword = "right";
    ASSERT_TRUE(broker.Start(options));
    CLiveFeedSettings s;
    s.strHost = "127.0.0.1";
    s.nPort = broker.Port();
    s.strUser = "venue";
    s.strPassword = "wrong";
    CZelTenLiveFeedDlg dlg(s, {});
    dlg.TestButton()->click();
    // click() has to return while the test is still under way. The button stays disabled until the
    // result is in, so its coming back serves as the end signal for the waits below.
    EXPECT_FALSE(dlg.TestButton()->isEnabled());
    ASSERT_TRUE(ProcessUntil([&] { return dlg.TestButton()->isEnabled(); }));
    EXPECT_EQ(dlg.TestResult()->text().toStdString(),
              "The broker at " + broker.Address() +
                  " answered, but the broker refused the user name or password (check \"user\" "
                  "and \"password\" in ZelTenFeed.json).");
    // The same dialog is tried again: the typed password takes the place of the stored "wrong",
    // and the user name stays "venue".
    dlg.PasswordEdit()->setText("right");
    dlg.TestButton()->click();
    ASSERT_TRUE(ProcessUntil([&] { return dlg.TestButton()->isEnabled(); }));
    EXPECT_EQ(dlg.TestResult()->text().toStdString(),
              "Connected to the broker at " + broker.Address() + " as venue: the settings work.");
}

TEST(LiveFeedDlg, ShowsTheRunningFeedAndRefusesABadSettingAtOk) {
    // The dialog reads this object through a lambda that captures it by reference, so it is
    // declared before the dialog and outlives it. Later assignments are seen at the dialog's next
    // read.
    CLiveFeedState state;
    state.bRunning = true;
    state.bConnected = false;
    state.nSent = 42;
    state.strLastError = "Connection refused";
    CLiveFeedSettings s;
    CZelTenLiveFeedDlg dlg(s, [&] { return state; });
    EXPECT_EQ(dlg.StateLabel()->text(), "not connected, trying again");
    EXPECT_EQ(dlg.SentLabel()->text(), "42");
    EXPECT_EQ(dlg.ErrorLabel()->text(), "Connection refused");
    state.bConnected = true;
    state.nSent = 43;
    state.strLastError.clear();
    // Only the sent count is waited for. The two checks after it read their labels at once, so
    // they rely on the dialog updating all three labels in the same pass.
    ASSERT_TRUE(ProcessUntil([&] { return dlg.SentLabel()->text() == "43"; }));
    EXPECT_EQ(dlg.StateLabel()->text(), "connected");
    EXPECT_EQ(dlg.ErrorLabel()->text(), "none");

    dlg.VenueEdit()->setText("north/south");
    QString said;
    // accept() does not return while its message box is open, so the answer has to be queued
    // beforehand. The timer fires inside the box's own event loop, and if no box comes, `said`
    // stays empty and the check below fails.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            said = box->text();
            box->accept();
        }
    });
    dlg.show();
    dlg.accept();
    EXPECT_TRUE(said.contains("\"venue\" must not hold '/'")) << said.toStdString();
    EXPECT_TRUE(dlg.isVisible());  // still open for the fix
    dlg.VenueEdit()->setText("north");
    // No answer is queued this time, so a valid venue has to pass without a message box.
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetSettings().strVenue, "north");
}
}  // namespace

namespace {
// What an empty field shows is shown whole: the edit draws its placeholder in its contents
// (the style's) less its text margins and two pixels a side, and cuts what does not fit.
TEST(LiveFeedDlg, PlaceholdersAreShownWhole) {
    CZelTenLiveFeedDlg dlg(Stored(), [] { return CLiveFeedState(); });
    dlg.show();
    int seen = 0;
    for (QLineEdit* e : dlg.findChildren<QLineEdit*>()) {
        if (e->placeholderText().isEmpty() || !e->isVisible()) continue;
        ++seen;
        QStyleOptionFrame option;
        option.initFrom(e);
        option.rect = e->rect();
        option.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, e);
        const QRect contents = e->style()
                                   ->subElementRect(QStyle::SE_LineEditContents, &option, e)
                                   .marginsRemoved(e->textMargins());
        EXPECT_LE(e->fontMetrics().horizontalAdvance(e->placeholderText()), contents.width() - 4)
            << e->placeholderText().toStdString();
        EXPECT_EQ(e->accessibleDescription(), "Empty: " + e->placeholderText());
    }
    EXPECT_GE(seen, 4);  // CA file, password, client id, prefix
}
}  // namespace
