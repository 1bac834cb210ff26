// The line status strip of the main window, with real lines: an input whose device is not there
// at the start is shown down, in the warning colour and in words a screen reader gets, and up once
// the device comes (the program tries it again about once a second); the time of its last bytes
// follows the court's press. An output on a live line is up and shows when it last sent.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QTemporaryDir>

#include "support/pty_pair.h"
#include "support/venue_support.h"
#include "ui/line_status_strip.h"
#include "window_fixture.h"

namespace {
QString Read(QWidget* w, QAccessible::Text t) {
    return QAccessible::queryAccessibleInterface(w)->text(t);
}

TEST_F(WindowTest, TheLineStatusShowsAPortThatFailsThenComes) {
    PtyPair device, board;
    ASSERT_TRUE(device.Ok() && board.Ok());
    QTemporaryDir devices;
    const std::string link = devices.filePath("court-switch-box").toStdString();
    WriteVenue([&](CZelTenConfiguration& c) {
        venue::OneCourtOnALine(c, link);  // not there yet
        CZelTenPortOutput rtd;
        rtd.SetSettings(venue::Serial(2, board.SlavePath()));
        c.SetOutput(-1, rtd);
    });
    CZelTennisDlg& w = Open();
    CLineStatusStrip& strip = *w.LineStatus();
    strip.SetInterval(50);
    CZelTenListCtrl& list = *strip.List();
    ASSERT_TRUE(WaitUntil([&] { return list.GetItemCount() == 2; }));

    // The input is row 1, the output row 2.
    const QColor bad = list.topLevelItem(0)->foreground(CLineStatusStrip::kColState).color();
    EXPECT_EQ(list.GetItemText(0, CLineStatusStrip::kColLine), "Input 1");
    EXPECT_EQ(list.GetItemText(0, CLineStatusStrip::kColType), "Switch");
    EXPECT_TRUE(
        list.GetItemText(0, CLineStatusStrip::kColPort).startsWith(QString::fromStdString(link)));
    EXPECT_EQ(list.GetItemText(0, CLineStatusStrip::kColState), "trying again");
    EXPECT_TRUE(list.GetItemText(0, CLineStatusStrip::kColError).contains("does not exist"))
        << list.GetItemText(0, CLineStatusStrip::kColError).toStdString();
    EXPECT_EQ(list.GetItemText(0, CLineStatusStrip::kColTraffic), "none yet");
    EXPECT_EQ(list.GetItemText(1, CLineStatusStrip::kColLine), "Output 1");
    EXPECT_EQ(list.GetItemText(1, CLineStatusStrip::kColState), "up");
    // The summary says it in words, and that is what a screen reader reads.
    EXPECT_EQ(strip.Summary()->text(), "Down: Input 1 (trying again). Lines up: 1 of 2.");
    EXPECT_EQ(Read(strip.Summary(), QAccessible::Name), "Line status");
    EXPECT_EQ(Read(strip.Summary(), QAccessible::Value), strip.Summary()->text());
    EXPECT_EQ(strip.CountDown(), 1);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(table->tableInterface(), nullptr);
    EXPECT_EQ(
        table->tableInterface()->cellAt(0, CLineStatusStrip::kColState)->text(QAccessible::Name),
        "trying again");
    // The warning colour: the row that is down differs from the one that is up.
    const QColor good = list.topLevelItem(1)->foreground(CLineStatusStrip::kColState).color();
    EXPECT_NE(bad, good);
    EXPECT_GT(bad.red(), bad.green());
    EXPECT_GT(good.green(), good.red());

    // The adapter is plugged in: the device appears, the input opens within a few tries.
    ASSERT_EQ(::symlink(device.SlavePath().c_str(), link.c_str()), 0);
    ASSERT_TRUE(WaitUntil([&] { return list.GetItemText(0, CLineStatusStrip::kColState) == "up"; }))
        << list.GetItemText(0, CLineStatusStrip::kColState).toStdString();
    EXPECT_EQ(list.GetItemText(0, CLineStatusStrip::kColError), "");
    ASSERT_TRUE(WaitUntil([&] { return strip.CountDown() == 0; }));
    EXPECT_EQ(strip.Summary()->text(), "All lines up: 2 of 2.");
    EXPECT_EQ(list.topLevelItem(0)->foreground(CLineStatusStrip::kColState).color(), good);

    // A press on the court: the input has heard it; the output has sent its pictures.
    ASSERT_TRUE(device.Send(venue::SwitchFrame(3)));
    ASSERT_TRUE(WaitUntil(
        [&] { return list.GetItemText(0, CLineStatusStrip::kColTraffic).startsWith("heard "); }));
    ASSERT_TRUE(WaitUntil(
        [&] { return list.GetItemText(1, CLineStatusStrip::kColTraffic).startsWith("sent "); }));
}

TEST_F(WindowTest, TheLineStatusShowsTheLiveFeed) {
    CZelTennisDlg& w = Open();
    CLineStatusStrip& strip = *w.LineStatus();
    EXPECT_EQ(strip.Summary()->text(), "No inputs or outputs are set up.");
    CZelTennisDlg::CFeedStatus feed;
    feed.bEnabled = true;
    feed.strBroker = "127.0.0.1:1883";
    feed.state.bRunning = true;
    feed.state.strLastError = "connection refused";
    w.SetFeedStatusSource([&feed] { return std::optional<CZelTennisDlg::CFeedStatus>(feed); });
    CZelTenListCtrl& list = *strip.List();
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetItemText(0, CLineStatusStrip::kColLine), "Live feed");
    EXPECT_EQ(list.GetItemText(0, CLineStatusStrip::kColPort), "127.0.0.1:1883");
    EXPECT_EQ(list.GetItemText(0, CLineStatusStrip::kColState), "not connected");
    EXPECT_EQ(list.GetItemText(0, CLineStatusStrip::kColError), "connection refused");
    EXPECT_TRUE(strip.Summary()->text().endsWith("The live feed is not connected."));
    EXPECT_EQ(strip.CountDown(), 1);
    feed.state.bConnected = true;
    feed.state.strLastError.clear();
    feed.state.nSent = 12;
    strip.Refresh();
    EXPECT_EQ(list.GetItemText(0, CLineStatusStrip::kColState), "connected");
    EXPECT_EQ(list.GetItemText(0, CLineStatusStrip::kColTraffic), "12 sent");
    EXPECT_EQ(strip.CountDown(), 0);
    feed.bEnabled = false;
    strip.Refresh();
    EXPECT_EQ(list.GetItemText(0, CLineStatusStrip::kColState), "off");
}
}  // namespace
