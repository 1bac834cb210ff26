/*
 * Turns the history's matches of the current day into text rows for the Results window and into a
 * CSV file. TodaysMatches is the common source: Reload passes its matches through ResultRows into
 * the list, and the export encodes them directly. Both take a copy of the players first, so that
 * numbers can be shown as names. The window reloads when the history reports a change, when its
 * timer fires and when a caller asks, and each reload rebuilds the whole list.
 */
#include "ui/results_dlg.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <mutex>

#include "app/engine.h"
#include "config/configuration.h"
#include "config/safe_file.h"
#include "history/match_result_form.h"
#include "ui/list_ctrl.h"
#include "ui/message_box.h"
#include "ui/qt_text.h"

namespace {
// A new day empties the window even when nothing happens on the courts.
constexpr int kDayCheckMs = 60 * 1000;

QString Clock(std::int64_t ms) { return QDateTime::fromMSecsSinceEpoch(ms).toString("HH:mm:ss"); }

// Hours are not padded and may pass 24, minutes and seconds have two digits, and parts of a second
// are dropped: 3725900 ms gives 3725 s and reads 1:02:05.
QString Duration(std::int64_t ms) {
    const std::int64_t s = ms / 1000;
    return QString("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QChar('0'))
        .arg(s % 60, 2, 10, QChar('0'));
}

// A number of 0 or less is an empty place and is left out, so {3, 0} gives one name without a
// slash. A player with no name still shows, as "Player 3".
QString Side(const std::array<int, 2>& numbers, const std::vector<CZelTenPlayer>& players) {
    QStringList names;
    for (const int p : numbers) {
        if (p <= 0) continue;
        const std::string name = PlayerName(players, p);
        names << (name.empty() ? QString("Player %1").arg(p) : ToQt(name));
    }
    return names.join(" / ");
}

// A score of -1 means not played. A set is skipped only when both sides have -1; if one side has
// it, a blank stands in its place. Home {6, 4, -1} against visitor {3, 6, -1} reads "6-3  4-6".
QString Sets(const CMatchResult& m) {
    QStringList sets;
    auto part = [](int v) { return v == -1 ? QString(" ") : QString::number(v); };
    for (std::size_t s = 0; s < 3; ++s)
        if (m.homeSets[s] != -1 || m.visitorSets[s] != -1)
            sets << part(m.homeSets[s]) + "-" + part(m.visitorSets[s]);
    return sets.join("  ");
}

QString EndedText(EMatchEnd end) {
    switch (end) {
        case EMatchEnd::kWinner:
            return "Winner set";
        case EMatchEnd::kCleared:
            return "Cleared";
        case EMatchEnd::kAbandoned:
            return "Abandoned (new match)";
        case EMatchEnd::kPlaying:
            break;
    }
    return "Playing";
}

// Copies the players under the configuration's lock, so the count and the records are read in one
// go and the lock is free again before any formatting or file writing starts.
std::vector<CZelTenPlayer> Players(CZelTenConfiguration& live) {
    std::lock_guard lock(live.GetLock());
    std::vector<CZelTenPlayer> players;
    for (int i = 0; i < live.GetNumPlayers(); ++i) players.push_back(live.GetPlayer(i));
    return players;
}

// The wall clock is needed here, not a steady one, because the result is turned into a calendar
// date.
std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

std::vector<ResultRow> ResultRows(const std::vector<CMatchResult>& matches,
                                  const std::vector<CZelTenPlayer>& players) {
    std::vector<ResultRow> rows;
    // Walking backwards gives newest first only if the matches come in oldest first.
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        const CMatchResult& m = *it;
        const bool ended = m.end != EMatchEnd::kPlaying;
        // The values fill ResultRow by position, so their order must be that of its fields. An
        // unknown start shows "?" and leaves the duration empty; a match still being played has
        // neither end nor duration. A start at 10:00:00 and a last event at 11:05:30 give 1:05:30.
        rows.push_back({QString::number(m.nCourt), m.nStartMs ? Clock(*m.nStartMs) : "?",
                        ended ? Clock(m.nLastMs) : "",
                        ended && m.nStartMs ? Duration(m.nLastMs - *m.nStartMs) : "",
                        Side(m.homePlayers, players), Sets(m), Side(m.visitorPlayers, players),
                        m.winner == EMatchWinner::kHome      ? "Home"
                        : m.winner == EMatchWinner::kVisitor ? "Visitor"
                                                             : "",
                        EndedText(m.end)});
    }
    return rows;
}

// The date is set even when there is no history, so the caller can still use it in a title or file
// name. It comes from the same clock reading as the matches.
std::vector<CMatchResult> TodaysMatches(Engine& engine, QString* date) {
    const std::string today = LocalDate(NowMs());
    if (date) *date = QString::fromStdString(today);
    HistoryLog* history = engine.GetHistory();
    return history ? history->GetResults().Day(today) : std::vector<CMatchResult>();
}

// On success *error is left untouched; on failure it is written without a null check, so the
// caller must pass a string.
bool ExportTodaysResults(Engine& engine, const QString& path, QString* error) {
    const std::string csv =
        EncodeMatchResultsCsv(TodaysMatches(engine), Players(engine.GetConfiguration()));
    std::string why;
    if (WriteFileAtomically(
            path.toStdString(),
            std::span(reinterpret_cast<const std::uint8_t*>(csv.data()), csv.size()), &why))
        return true;
    *error = QString::fromStdString(why);
    return false;
}

bool AskAndExportResults(QWidget* parent, Engine& engine) {
    QString date;
    // Called only for the date in the suggested file name; the matches are read again when the
    // file is written.
    TodaysMatches(engine, &date);
    QFileDialog dialog(parent, "Export Results");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter("CSV files (*.csv)");
    dialog.setDefaultSuffix("csv");
    dialog.setDirectory(QString::fromStdString(engine.GetDataDirectory().string()));
    dialog.selectFile("Results." + date + ".csv");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    const QString path = dialog.selectedFiles().front();
    QString error;
    if (ExportTodaysResults(engine, path, &error)) return true;
    ShowMessage(parent, "The results cannot be written to " + path + ":\n" + error,
                QMessageBox::Warning);
    return false;
}

CZelTenResultsDlg::CZelTenResultsDlg(Engine& engine, QWidget* parent)
    : QDialog(parent), m_engine(engine) {
    setWindowTitle(kResultsCaption);
    m_list = new CZelTenListCtrl(this);
    m_list->setAccessibleName("Matches");
    // The order of these columns must match the list of cells in Reload, which fills them by
    // position.
    m_list->AddColumn("Court", LVCFMT_LEFT, 50);
    m_list->AddColumn("Start", LVCFMT_LEFT, 70);
    m_list->AddColumn("End", LVCFMT_LEFT, 70);
    m_list->AddColumn("Duration", LVCFMT_LEFT, 70);
    m_list->AddColumn("Home", LVCFMT_LEFT, 170);
    m_list->AddColumn("Sets", LVCFMT_LEFT, 110);
    m_list->AddColumn("Visitor", LVCFMT_LEFT, 170);
    m_list->AddColumn("Winner", LVCFMT_LEFT, 60);
    m_list->AddColumn("Ended", LVCFMT_LEFT, 150);
    m_list->CreateColumns();
    m_labelCount = new QLabel(this);

    m_btnExport = new QPushButton("&Export...", this);
    m_btnExport->setAccessibleName("Export...");
    m_btnExport->setAutoDefault(false);
    m_btnClose = new QPushButton("Close", this);
    m_btnClose->setAccessibleName("Close");
    m_btnClose->setDefault(true);
    connect(m_btnExport, &QPushButton::clicked, this,
            [this] { AskAndExportResults(this, m_engine); });
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::close);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_list, 0, 0);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_labelCount);
    bottom->addStretch();
    bottom->addWidget(m_btnExport);
    bottom->addWidget(m_btnClose);
    grid->addLayout(bottom, 1, 0);
    resize(960, 380);
    setTabOrder(m_list, m_btnExport);
    setTabOrder(m_btnExport, m_btnClose);

    // The listener is added before the first Reload below, so a change that falls between the two
    // still queues a refresh. Without a history m_nListener stays 0, which the destructor takes as
    // nothing to remove.
    if (HistoryLog* history = m_engine.GetHistory())
        m_nListener = history->GetResults().AddListener([this](const std::vector<CMatchResult>&) {
            // The history's writer thread: the reload runs on the window's.
            QMetaObject::invokeMethod(this, &CZelTenResultsDlg::Reload, Qt::QueuedConnection);
        });
    m_dayTimer = new QTimer(this);
    connect(m_dayTimer, &QTimer::timeout, this, &CZelTenResultsDlg::Reload);
    m_dayTimer->start(kDayCheckMs);
    Reload();
    m_list->setFocus();
}

// The listener holds a bare pointer to this window, so it must be gone before the window is. The
// history is asked for again because it may have ended since the constructor ran.
CZelTenResultsDlg::~CZelTenResultsDlg() {
    if (m_nListener != 0)
        if (HistoryLog* history = m_engine.GetHistory())
            history->GetResults().RemoveListener(m_nListener);
}

void CZelTenResultsDlg::Reload() {
    ++m_nReloads;
    QString date;
    const std::vector<CMatchResult> matches = TodaysMatches(m_engine, &date);
    const std::vector<ResultRow> rows = ResultRows(matches, Players(m_engine.GetConfiguration()));
    // Read before the list is emptied, since the selection goes with the rows. It is kept as a row
    // number, not as a match, and clamped to the new rows: 5 becomes 2 when three rows remain, and
    // no selection becomes row 0.
    const int selected = m_list->GetSelectedItem();
    m_list->DeleteAllItems();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r);
        const ResultRow& x = rows[r];
        int column = 0;
        for (const QString* cell : {&x.strCourt, &x.strStart, &x.strEnd, &x.strDuration, &x.strHome,
                                    &x.strSets, &x.strVisitor, &x.strWinner, &x.strEnded})
            m_list->SetItemTextEx(row, column++, *cell);
    }
    if (!rows.empty())
        m_list->SelectItem(std::clamp(selected, 0, static_cast<int>(rows.size()) - 1));
    setWindowTitle(QString("%1 of %2").arg(kResultsCaption, date));
    // Tested first, because a missing history also gives no rows and would otherwise read as a day
    // without matches.
    if (!m_engine.GetHistory())
        m_labelCount->setText("The venue is not running.");
    else if (rows.empty())
        m_labelCount->setText("No matches today.");
    else
        m_labelCount->setText(QString("%1 match%2 today, newest first.")
                                  .arg(rows.size())
                                  .arg(rows.size() == 1 ? "" : "es"));
}
