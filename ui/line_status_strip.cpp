/*
 * Turns what two source functions report into a coloured list of rows and a one-line summary. The
 * timer, or a call from outside, runs Refresh, which asks each source once, builds seven-cell rows
 * with a colour level, hands them to ShowRows and then words the summary from the same data, so
 * both describe the same moment. List and summary are written only where they differ from what is
 * displayed, which keeps a quiet minute free of redraws and screen reader events. The number of
 * lines down is kept from one Refresh to the next, because only a rise in it raises an alert.
 */
#include "ui/line_status_strip.h"

#include <QAccessible>
#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "config/port_type_names.h"
#include "ui/accessibility.h"
#include "ui/list_ctrl.h"
#include "ui/qt_text.h"

namespace {
// The colouring of a row or of the summary. kNeutral means the widget's own colours: both colour
// functions answer it with an invalid QColor, which the callers test with isValid() and replace.
enum class ELevel { kNeutral, kGood, kWarn, kBad };

// Dark text on a light ground: readable in the warning colours and not by colour alone (the
// words say the same).
QColor TextColour(ELevel level) {
    switch (level) {
        case ELevel::kGood:
            return QColor(0, 100, 0);
        case ELevel::kWarn:
            return QColor(110, 80, 0);
        case ELevel::kBad:
            return QColor(160, 0, 0);
        case ELevel::kNeutral:
            break;
    }
    return QColor();
}
// Must know the same levels as TextColour: a light ground without its dark text would be drawn
// with the palette's text colour, which can be light as well.
QColor GroundColour(ELevel level) {
    switch (level) {
        case ELevel::kGood:
            return QColor(225, 245, 225);
        case ELevel::kWarn:
            return QColor(255, 244, 190);
        case ELevel::kBad:
            return QColor(255, 220, 220);
        case ELevel::kNeutral:
            break;
    }
    return QColor();
}

// Local time, with day and month in front when it is not today's. The comparison runs at every
// call, so the text of an old time grows at midnight; the list then widens the column by itself.
QString TimeText(std::chrono::system_clock::time_point t) {
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
    if (when.date() == QDate::currentDate()) return when.toString(QStringLiteral("HH:mm:ss"));
    return when.toString(QStringLiteral("d MMM HH:mm:ss"));
}

// Line texts come from the engine as Latin-1 (port names) or plain ASCII.
QString Text(const std::string& s) { return ToQt(s); }
}  // namespace

// Cells are indexed by Column, so the 7 must follow that enum. Cell kColBlank is never filled, and
// ShowRows copies from cell 1 on.
struct CLineStatusStrip::Row {
    QString cells[7];
    ELevel level = ELevel::kNeutral;
};

CLineStatusStrip::CLineStatusStrip(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_labelSummary = new QLabel(this);
    m_labelSummary->setAccessibleName(QStringLiteral("Line status"));
    MarkValueLabel(m_labelSummary);
    // Without this a label does not paint its ground, and the Window colour that Refresh sets
    // would not be seen.
    m_labelSummary->setAutoFillBackground(true);
    m_labelSummary->setContentsMargins(4, 1, 4, 1);
    m_labelSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_labelSummary);

    m_list = new CZelTenListCtrl(this);
    m_list->setAccessibleName(QStringLiteral("Lines"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The columns must be added in the order of the Column enum, since later calls address them by
    // those numbers. A width of 0 is measured from the title; 150 is the floor to which a long
    // port or error text can be narrowed.
    m_list->AddColumn(QString(), LVCFMT_LEFT, 1);
    m_list->AddColumn(QStringLiteral("Line"), LVCFMT_LEFT, 0);
    m_list->AddColumn(QStringLiteral("Type"), LVCFMT_LEFT, 0);
    m_list->AddColumn(QStringLiteral("Port"), LVCFMT_LEFT, 150);
    m_list->AddColumn(QStringLiteral("State"), LVCFMT_LEFT, 0);
    m_list->AddColumn(QStringLiteral("Last traffic"), LVCFMT_LEFT, 0);
    m_list->AddColumn(QStringLiteral("Last error"), LVCFMT_LEFT, 150);
    m_list->CreateColumns();
    // Samples reserve the width beforehand, so that the columns do not jump when a line first
    // shows a longer state. They come after AddColumn, because a column number not yet in the
    // table is ignored.
    m_list->SetColumnSamples(kColLine, {"Output 10", "Live feed"});
    QStringList typeNames;
    // Inputs and outputs share the type column, so the names of both tables are measured.
    for (const CPortTypeName& name : kInputTypeNames)
        typeNames << QString::fromLatin1(name.pszName);
    for (const CPortTypeName& name : kOutputTypeNames)
        typeNames << QString::fromLatin1(name.pszName);
    m_list->SetColumnSamples(kColType, typeNames);
    m_list->SetColumnSamples(kColState, {"trying again", "not connected"});
    m_list->SetColumnSamples(kColTraffic, {"heard 00:00:00", "sent 00:00:00"});
    m_list->SetColumnElastic(kColPort, true);
    m_list->SetColumnElastic(kColError, true);
    layout->addWidget(m_list, 1);

    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &CLineStatusStrip::Refresh);
    m_timer->start();
}

// Shows the new source at once instead of at the next tick. An empty function is allowed and gives
// an empty list.
void CLineStatusStrip::SetLinesSource(LinesSource source) {
    m_lines = std::move(source);
    Refresh();
}

void CLineStatusStrip::SetFeedSource(FeedSource source) {
    m_feed = std::move(source);
    Refresh();
}

// A running timer starts its wait again with the new interval.
void CLineStatusStrip::SetInterval(int nMilliseconds) { m_timer->setInterval(nMilliseconds); }

void CLineStatusStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_list->FitColumns();
}

void CLineStatusStrip::Refresh() {
    const std::vector<CLineStatus> lines = m_lines ? m_lines() : std::vector<CLineStatus>();
    const std::optional<CFeedStatus> feed = m_feed ? m_feed() : std::nullopt;

    std::vector<Row> rows;
    QStringList down;
    int up = 0;
    for (const CLineStatus& line : lines) {
        Row row;
        row.cells[kColLine] = Text(LineLabel(line));
        row.cells[kColType] = Text(line.strType);
        row.cells[kColPort] = line.strLine.empty() ? QStringLiteral("(none)") : Text(line.strLine);
        row.cells[kColState] = Text(LineStateText(line.state));
        if (line.lastTraffic)
            row.cells[kColTraffic] =
                (line.bInput ? QStringLiteral("heard ") : QStringLiteral("sent ")) +
                TimeText(*line.lastTraffic);
        else
            row.cells[kColTraffic] = QStringLiteral("none yet");
        // The last error is shown in every state, also for a line that is up again; the state and
        // the colour tell how the line is now.
        row.cells[kColError] = Text(line.strLastError);
        // A state other than up or trying falls to red, so a state added later counts as bad until
        // it gets a case here.
        row.level = line.state == ELineState::kUp       ? ELevel::kGood
                    : line.state == ELineState::kTrying ? ELevel::kWarn
                                                        : ELevel::kBad;
        // A line that is trying again counts as down too: its row is yellow, but it is named in
        // the summary and turns that red. Of three lines with one up and one trying, up is 1 and
        // down has two entries.
        if (line.state == ELineState::kUp)
            ++up;
        else
            down << row.cells[kColLine] + " (" + row.cells[kColState] + ")";
        rows.push_back(row);
    }
    QString feedNote;
    bool bFeedDown = false;
    if (feed) {
        Row row;
        row.cells[kColLine] = QStringLiteral("Live feed");
        row.cells[kColType] = QStringLiteral("MQTT");
        row.cells[kColPort] =
            feed->strBroker.empty() ? QStringLiteral("(none)") : Text(feed->strBroker);
        row.cells[kColError] = QString::fromStdString(feed->state.strLastError);
        // Tested before the connection: a feed that is turned off is no fault, so its row stays
        // neutral, its old error is dropped and it is not counted as down.
        if (!feed->bEnabled) {
            row.cells[kColState] = QStringLiteral("off");
            row.cells[kColError].clear();
        } else if (feed->state.bConnected) {
            row.cells[kColState] = QStringLiteral("connected");
            row.level = ELevel::kGood;
        } else {
            row.cells[kColState] =
                feed->state.bRunning ? QStringLiteral("not connected") : QStringLiteral("stopped");
            row.level = feed->state.bRunning ? ELevel::kWarn : ELevel::kBad;
            bFeedDown = true;
            feedNote = QStringLiteral(" The live feed is ") + row.cells[kColState] + ".";
        }
        row.cells[kColTraffic] = QStringLiteral("%1 sent").arg(feed->state.nSent);
        rows.push_back(row);
    }
    ShowRows(rows);

    // Counts inputs and outputs only; the feed speaks through its note. Two lines up with the feed
    // lost read "All lines up: 2 of 2. The live feed is not connected."
    const int total = static_cast<int>(lines.size());
    QString summary;
    ELevel level = ELevel::kGood;
    if (total == 0) {
        summary = QStringLiteral("No inputs or outputs are set up.");
        level = ELevel::kNeutral;
    } else if (down.isEmpty()) {
        summary = QStringLiteral("All lines up: %1 of %1.").arg(total);
    } else {
        summary = QStringLiteral("Down: %1. Lines up: %2 of %3.")
                      .arg(down.join(QStringLiteral(", ")))
                      .arg(up)
                      .arg(total);
        level = ELevel::kBad;
    }
    summary += feedNote;
    // The feed can raise the summary to yellow but never soften a red one. Even a stopped feed,
    // whose own row is red, gives no more than yellow here.
    if (bFeedDown && level != ELevel::kBad) level = ELevel::kWarn;

    // Starts from 0, so lines already down at the first look raise an alert as well; a recovery
    // changes the text without one.
    const int nDown = static_cast<int>(down.size()) + (bFeedDown ? 1 : 0);
    const bool bWorse = nDown > m_nDown;
    m_nDown = nDown;
    // The text also stands for the colours: each wording, with or without the feed's note, belongs
    // to one level, so an equal text needs no repainting. The label starts empty and the summary
    // never is, so the first Refresh always paints.
    if (m_labelSummary->text() != summary) {
        m_labelSummary->setText(summary);
        QPalette palette = m_labelSummary->palette();
        // A neutral level takes its colours from the strip, not from the label, whose palette may
        // still hold those of the level before.
        palette.setColor(QPalette::WindowText, TextColour(level).isValid()
                                                   ? TextColour(level)
                                                   : this->palette().color(QPalette::WindowText));
        palette.setColor(QPalette::Window, GroundColour(level).isValid()
                                               ? GroundColour(level)
                                               : this->palette().color(QPalette::Window));
        m_labelSummary->setPalette(palette);
        QFont font = m_labelSummary->font();
        font.setBold(level == ELevel::kBad || level == ELevel::kWarn);
        m_labelSummary->setFont(font);
        // Sent after setText, so that a reader which asks the label in answer gets the new text.
        QAccessibleValueChangeEvent changed(m_labelSummary, summary);
        QAccessible::updateAccessibility(&changed);
        // A line that has just gone down is said at once, wherever the reader is.
        if (bWorse) {
            QAccessibleEvent alert(m_labelSummary, QAccessible::Alert);
            QAccessible::updateAccessibility(&alert);
        }
    }
}

// Matches rows by position. With an unchanged number of rows the items are rewritten in place,
// which keeps selection and scroll position; another number empties the list and builds it anew.
void CLineStatusStrip::ShowRows(const std::vector<Row>& rows) {
    if (m_list->GetItemCount() != static_cast<int>(rows.size())) {
        m_list->DeleteAllItems();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // Subitem 0 is what inserts the row, so it comes before the other cells, which need an
            // existing row.
            m_list->SetItemTextEx(static_cast<int>(r), 0, QString());
            for (int c = 1; c < 7; ++c) m_list->SetItemTextEx(static_cast<int>(r), c, QString());
        }
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r);
        QTreeWidgetItem* item = m_list->topLevelItem(row);
        for (int c = 1; c < 7; ++c)
            if (m_list->GetItemText(row, c) != rows[r].cells[c])
                m_list->SetItemTextEx(row, c, rows[r].cells[c]);
        // Colours change with the state only: a row is not redrawn every second for nothing.
        const int level = static_cast<int>(rows[r].level);
        // The level painted last is kept beside the param that the list stores under Qt::UserRole.
        // A new item has none, and toInt() would read that as 0, the number of kNeutral; hence the
        // isValid() test.
        if (item->data(0, Qt::UserRole + 1).isValid() &&
            item->data(0, Qt::UserRole + 1).toInt() == level)
            continue;
        item->setData(0, Qt::UserRole + 1, level);
        const QColor text = TextColour(rows[r].level);
        const QColor ground = GroundColour(rows[r].level);
        for (int c = 0; c < 7; ++c) {
            // An empty brush takes the item's own colour away, so the cell falls back to the
            // list's palette.
            item->setForeground(c, text.isValid() ? QBrush(text) : QBrush());
            item->setBackground(c, ground.isValid() ? QBrush(ground) : QBrush());
        }
    }
}
