/*
 * Draws a board view with a painter and keeps it current while a second thread reads the line. The
 * reader turns each picture into a view and posts it to the window's event loop; there the view is
 * stored, described in words for screen readers and painted at the next repaint. All sizes are
 * worked out from the window's size at each paint, so nothing about the layout is kept between
 * paints. The window and the settings must outlive the reader, which is why closing stops and
 * joins it before anything is destroyed.
 */
#include "tools/board_window.h"

#include <QApplication>
#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>
#include <atomic>
#include <thread>

#include "platform/latin1.h"
#include "tools/board_monitor.h"
#include "tools/tool_line.h"

namespace {
const QColor kBoard(12, 12, 14);
const QColor kPanel(28, 30, 34);
const QColor kDigit(255, 190, 40);    // the amber of the digit drivers
const QColor kUnlit(58, 48, 24);      // a digit position that is dark
const QColor kMatrix(120, 230, 110);  // the message centres' LEDs
const QColor kLabel(170, 170, 180);

// QString::fromStdString expects UTF-8, so a Latin-1 byte such as 0xE9 has to become two bytes
// first or it would show as a broken character.
QString Text(const std::string& latin1) { return QString::fromStdString(Latin1ToUtf8(latin1)); }

// Digit positions: a lit character in amber, a dark one as an unlit "8" so the board's digit
// places stay visible, as they do on a real board in daylight.
void DrawDigits(QPainter& p, const QRect& r, const std::string& digits, const QFont& font) {
    p.setFont(font);
    // The width is shared equally by the characters, so a five-character clock in 180 pixels gets
    // cells of 36. The lower bound of 1 keeps an empty string from dividing by zero; the loop then
    // draws nothing.
    const int w = r.width() / static_cast<int>(std::max<std::size_t>(digits.size(), 1));
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const QRect cell(r.left() + static_cast<int>(i) * w, r.top(), w, r.height());
        const bool lit = digits[i] != ' ';
        p.setPen(lit ? kDigit : kUnlit);
        p.drawText(cell, Qt::AlignCenter, lit ? QString(QChar(digits[i])) : QStringLiteral("8"));
    }
}

void DrawMatrixText(QPainter& p, const QRect& r, const std::string& text, const QFont& font) {
    p.setFont(font);
    p.setPen(kMatrix);
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(Text(text), Qt::ElideRight, r.width()));
}

void DrawMark(QPainter& p, const QRect& r, bool on, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(on ? colour : kUnlit);
    // The dot's diameter is half the shorter side: a 24 by 48 cell gives d = 12 and radii of 6.
    const int d = std::min(r.width(), r.height()) / 2;
    p.drawEllipse(r.center(), d / 2, d / 2);
}

void DrawCourt(QPainter& p, const QRect& r, const CBoardCourtView& c, bool hasNames) {
    QPainterPath path;
    path.addRoundedRect(r, 6, 6);
    p.fillPath(path, kPanel);
    QFont label = p.font();
    label.setPixelSize(std::max(9, r.height() / 9));
    p.setFont(label);
    p.setPen(kLabel);
    const int pad = r.height() / 14;
    const QRect head(r.left() + pad, r.top() + pad / 2, r.width() - 2 * pad, r.height() / 6);
    p.drawText(head, Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Court %1%2").arg(c.number).arg(c.blank ? " (dark)" : ""));
    p.drawText(head, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("game    sets"));

    QFont digits(QStringLiteral("DejaVu Sans Mono"));
    digits.setBold(true);
    QFont matrix(QStringLiteral("DejaVu Sans Mono"));
    // Two equal rows share what the heading and padding leave. At a height of 140, pad is 10 and
    // the heading 23, so rowH is (140 - 23 - 20) / 2 = 48 and the digits are 36 pixels high.
    const int rowH = (r.height() - head.height() - 2 * pad) / 2;
    digits.setPixelSize(rowH * 3 / 4);
    matrix.setPixelSize(std::max(8, rowH * 2 / 5));
    // Pointers into c let one loop draw both sides; they are used only during this call.
    const struct {
        const std::string *name, *game, *sets;
        bool serves, won;
    } sides[2] = {{&c.homeName, &c.homeGame, &c.homeSets, c.homeServes, c.homeWon},
                  {&c.visitorName, &c.visitorGame, &c.visitorSets, c.visitorServes, c.visitorWon}};
    for (int s = 0; s < 2; ++s) {
        const int top = head.bottom() + pad / 2 + s * rowH;
        const int digitW = rowH * 3 / 5;
        // The cells are laid out from the right edge leftwards, sets, game, serve mark, winner
        // mark, each placed from the one before. The name gets whatever width remains, so a narrow
        // panel shortens names and not scores.
        const QRect sets(r.right() - pad - 3 * digitW, top, 3 * digitW, rowH);
        const QRect game(sets.left() - pad - 2 * digitW, top, 2 * digitW, rowH);
        const QRect serve(game.left() - rowH / 2 - pad / 2, top, rowH / 2, rowH);
        const QRect won(serve.left() - rowH / 2, top, rowH / 2, rowH);
        DrawDigits(p, game, *sides[s].game, digits);
        DrawDigits(p, sets, *sides[s].sets, digits);
        DrawMark(p, serve, sides[s].serves, kDigit);
        DrawMark(p, won, sides[s].won, kMatrix);
        if (hasNames)
            DrawMatrixText(p, QRect(r.left() + pad, top, won.left() - r.left() - 2 * pad, rowH),
                           *sides[s].name, matrix);
    }
}
}  // namespace

CBoardWindow::CBoardWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("ZelTennis scoreboard monitor"));
    setAccessibleName(QStringLiteral("Scoreboards"));
    setAutoFillBackground(false);
    setMinimumSize(480, 320);
}

QSize CBoardWindow::sizeHint() const { return {960, 600}; }

// The description is rebuilt with every view so that it matches the picture; update() only
// schedules the repaint.
void CBoardWindow::ShowView(const CBoardView& view) {
    m_view = view;
    setAccessibleDescription(Text(DescribeBoardView(view)));
    update();
}

void CBoardWindow::ShowStatus(const QString& status) {
    m_status = status;
    update();
}

void CBoardWindow::PostView(const CBoardView& view) {
    // The lambda holds its own copy of the view because it runs later, when the caller's may be
    // gone. With the window as context, a call still queued when the window is destroyed is
    // discarded.
    QMetaObject::invokeMethod(
        this, [this, view] { ShowView(view); }, Qt::QueuedConnection);
}

void CBoardWindow::PostStatus(const QString& status) {
    QMetaObject::invokeMethod(
        this, [this, status] { ShowStatus(status); }, Qt::QueuedConnection);
}

void CBoardWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), kBoard);
    const int margin = 10;
    const int headH = std::max(36, height() / 10);
    const QRect head(margin, margin, width() - 2 * margin, headH);

    // The team board: names on their message centre, scores and clock on driver digits.
    QFont matrix(QStringLiteral("DejaVu Sans Mono"));
    matrix.setPixelSize(headH * 2 / 5);
    QFont digits(QStringLiteral("DejaVu Sans Mono"));
    digits.setBold(true);
    digits.setPixelSize(headH * 3 / 4);
    // Names take the outer thirds less three digit widths, and each score fills two of those
    // three. At 960 by 600, third is 313 and digitW 36: the home name gets 205 pixels, its score
    // starts at 215, and the clock's 180 pixels are centred in the middle third.
    const int third = head.width() / 3;
    const int digitW = headH * 3 / 5;
    DrawMatrixText(p, QRect(head.left(), head.top(), third - 3 * digitW, headH),
                   m_view.homeTeamName, matrix);
    if (m_view.hasTeamScores) {
        DrawDigits(p, QRect(head.left() + third - 3 * digitW, head.top(), 2 * digitW, headH),
                   m_view.homeTeamScore, digits);
        DrawDigits(p, QRect(head.left() + 2 * third, head.top(), 2 * digitW, headH),
                   m_view.visitorTeamScore, digits);
    }
    DrawMatrixText(
        p, QRect(head.left() + 2 * third + 3 * digitW, head.top(), third - 3 * digitW, headH),
        m_view.visitorTeamName, matrix);
    if (m_view.hasClock)
        DrawDigits(
            p, QRect(head.left() + third + (third - 5 * digitW) / 2, head.top(), 5 * digitW, headH),
            m_view.clock, digits);

    const int footH = 22;
    QRect area(margin, head.bottom() + margin, width() - 2 * margin,
               height() - head.height() - 3 * margin - footH);
    const int n = static_cast<int>(m_view.courts.size());
    if (n > 0) {
        const int columns = n > 16 ? 4 : n > 6 ? 2 : n > 3 ? 2 : 1;
        // Rounded up so that a part-filled last row has room: 5 courts in 2 columns need (5 + 1) /
        // 2 = 3 rows, and 17 in 4 columns need 5.
        const int rows = (n + columns - 1) / columns;
        const int cw = (area.width() - (columns - 1) * margin) / columns;
        const int ch = (area.height() - (rows - 1) * margin) / rows;
        // Matched by the exact title text, so rewording a title where views are built would make
        // the court names vanish here.
        const bool hasNames = m_view.title == "standard" || m_view.title == "RTD";
        for (int i = 0; i < n; ++i) {
            const QRect r(area.left() + (i % columns) * (cw + margin),
                          area.top() + (i / columns) * (ch + margin), cw, ch);
            DrawCourt(p, r, m_view.courts[static_cast<std::size_t>(i)], hasNames);
        }
    } else {
        p.setPen(kLabel);
        p.drawText(area, Qt::AlignCenter,
                   m_view.otherDrivers.empty() ? QStringLiteral("Waiting for a picture...")
                                               : Text(m_view.otherDrivers));
    }
    p.setPen(kLabel);
    QFont small = font();
    small.setPixelSize(13);
    p.setFont(small);
    p.drawText(
        QRect(margin, height() - footH - margin / 2, width() - 2 * margin, footH),
        Qt::AlignLeft | Qt::AlignVCenter,
        (m_view.title.empty() ? QString() : Text(m_view.title) + QStringLiteral(" layout  ")) +
            m_status);
}

std::string DescribeBoardView(const CBoardView& v) {
    // Dark positions are written as underscores, because a blank would be lost in running text: a
    // set string of "62 " becomes "62_".
    auto shown = [](const std::string& s) {
        std::string out;
        for (char c : s) out += c == ' ' ? '_' : c;
        return out;
    };
    std::string out = v.title + " scoreboards.";
    if (v.hasClock) out += " Time " + shown(v.clock) + ".";
    if (v.hasTeamScores || !v.homeTeamName.empty())
        out += " Teams: " + v.homeTeamName + " " + shown(v.homeTeamScore) + ", " +
               v.visitorTeamName + " " + shown(v.visitorTeamScore) + ".";
    for (const CBoardCourtView& c : v.courts) {
        out += " Court " + std::to_string(c.number) + ": ";
        if (c.blank) {
            out += "dark.";
            continue;
        }
        // A side without a name is called home or visitor, giving for example "Court 3: home game
        // 40 sets 62_ serving; visitor game 15 sets 41_."
        out += (c.homeName.empty() ? "home" : c.homeName) + " game " + shown(c.homeGame) +
               " sets " + shown(c.homeSets) + (c.homeServes ? " serving" : "") +
               (c.homeWon ? " won" : "") + "; " +
               (c.visitorName.empty() ? "visitor" : c.visitorName) + " game " +
               shown(c.visitorGame) + " sets " + shown(c.visitorSets) +
               (c.visitorServes ? " serving" : "") + (c.visitorWon ? " won" : "") + ".";
    }
    return out;
}

int RunBoardWindow(CToolLine& line, const CBoardMonitorSettings& given, EBoardLayout layout,
                   int argc, char** argv) {
    // Qt needs the application object before any widget is made.
    QApplication app(argc, argv);
    CBoardWindow window;
    window.show();
    std::atomic<bool> stop{false};
    CBoardMonitorSettings settings = given;
    settings.deadline.reset();  // the window stays until it is closed
    settings.stop = [&stop] { return stop.load(); };
    CBoardMonitorEvents events;
    events.onDrivers = [&](const CMdpLinePicture& d) {
        window.PostView(ViewMdpBoard(d, layout));
        return false;
    };
    events.onRtd = [&](const CBoardRtdPicture& p) {
        window.PostView(ViewRtdPicture(p));
        return false;
    };
    // A direct call is fine here, since this is the interface thread and the reader has not
    // started.
    window.ShowStatus(
        settings.listening
            ? QStringLiteral("listening on %1").arg(QString::fromStdString(line.ListenAddress()))
            : QStringLiteral("reading the line"));
    std::thread reader([&] {
        std::string error;
        if (RunBoardMonitor(line, settings, events, &error) != 0)
            window.PostStatus(QString::fromStdString(error));
    });
    const int status = app.exec();
    // The flag must be set before the join, which waits for RunBoardMonitor to return. The reader
    // uses the locals above by reference, so it has to finish before they go out of scope. The
    // result is the event loop's exit status; a monitor failure appears only as status text.
    stop = true;
    reader.join();
    return status;
}
