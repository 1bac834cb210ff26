// The scoreboard monitor's window: views handed over from a reader thread end up drawn, with the
// lit digits in the board's colour and the whole picture readable by a screen reader.
#include "tools/board_window.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <thread>

namespace {
CBoardView OneCourt(const std::string& homeGame) {
    CBoardView v;
    v.title = "standard";
    v.hasClock = v.hasTeamScores = true;
    v.clock = "10:53";
    v.homeTeamScore = " 4";
    v.visitorTeamScore = " 2";
    v.homeTeamName = "Lakeside";
    v.visitorTeamName = "Hillcrest";
    CBoardCourtView c;
    c.number = 1;
    c.blank = false;
    c.homeGame = homeGame;
    c.visitorGame = "15";
    c.homeSets = "6  ";
    c.visitorSets = "4  ";
    c.homeServes = true;
    c.homeName = "Ann Archer";
    c.visitorName = "Bea Baker";
    v.courts.push_back(c);
    CBoardCourtView dark;
    dark.number = 2;
    v.courts.push_back(dark);
    return v;
}

int AmberPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 200 && c.green() > 140 && c.green() < 220 && c.blue() < 90;
        }
    return n;
}

TEST(BoardWindow, ViewsPostedFromAnotherThreadAreShownInOrder) {
    CBoardWindow window;
    window.resize(800, 500);
    std::thread reader([&] {
        for (const char* game : {" 0", "15", "30", "40"}) window.PostView(OneCourt(game));
        window.PostStatus("line restored");
    });
    reader.join();
    QTRY_COMPARE(window.Status(), QString("line restored"));
    EXPECT_EQ(window.View().courts.at(0).homeGame, "40");
    EXPECT_EQ(window.accessibleDescription().toStdString(),
              "standard scoreboards. Time 10:53. Teams: Lakeside _4, Hillcrest _2. Court 1: Ann "
              "Archer game 40 sets 6__ serving; Bea Baker game 15 sets 4__. Court 2: dark.");
}

TEST(BoardWindow, LitDigitsAreDrawnInTheBoardColour) {
    CBoardWindow window;
    window.resize(800, 500);
    window.ShowView(CBoardView{});
    const int empty = AmberPixels(window.grab().toImage());
    window.ShowView(OneCourt("40"));
    const int lit = AmberPixels(window.grab().toImage());
    EXPECT_EQ(empty, 0);
    // Clock, team scores, games, sets and the serve mark are all lit.
    EXPECT_GT(lit, 500);
}
}  // namespace
