#include "ui/history_dlg.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <chrono>

#include "app/engine.h"
#include "config/configuration.h"
#include "ui/accessibility.h"
#include "ui/correction_command.h"
#include "ui/list_ctrl.h"
#include "ui/qt_text.h"

namespace {
// -1 stands for no value and is shown as a dash, so a change from -1 to 3 reads "- → 3".
QString Value(int v) { return v == -1 ? QStringLiteral("-") : QString::number(v); }

// The operator's changes are named by window. For the rest, input number 0 means that there is no
// input to name, so only the controller appears.
QString SourceText(const CHistorySource& s) {
    if (s.kind == CHistorySource::EKind::Operator) return "Operator: " + ToQt(s.window);
    if (s.nInput == 0) return QString("Controller %1").arg(s.nController);
    return QString("Input %1, controller %2").arg(s.nInput).arg(s.nController);
}

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

std::vector<HistoryRow> HistoryRows(const std::vector<CHistoryRecord>& records, int nCourt) {
    std::vector<HistoryRow> rows;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (it->nCourt != nCourt) continue;
        QStringList changes;
        for (const CHistoryChange& c : it->changes) {
            const QString name = DescribeFieldName(c.field);
            changes << QString("%1 %2 \u2192 %3").arg(name, Value(c.nBefore), Value(c.nAfter));
        }
        rows.push_back(
            {QDateTime::fromMSecsSinceEpoch(it->nTimeMs).toString("yyyy-MM-dd HH:mm:ss.zzz"),
             SourceText(it->source), changes.join("; ")});
    }
    return rows;
}

CZelTenHistoryDlg::CZelTenHistoryDlg(Engine& engine, int nCourt, QWidget* parent)
    : QDialog(parent), m_engine(engine) {
    InstallAccessibility();
    setWindowTitle(kHistoryCaption);
    auto* labelCourt = new QLabel("&Court:", this);
    m_cbCourt = new QComboBox(this);
    m_cbCourt->setAccessibleName("Court:");
    labelCourt->setBuddy(m_cbCourt);
    const int n = engine.GetConfiguration().GetNumDsplyPositions();
    for (int i = 1; i <= std::max(n, nCourt); ++i)
        m_cbCourt->addItem(QString("Display position %1").arg(i), i);
    m_cbCourt->addItem("Team scores", 0);
    m_cbCourt->setCurrentIndex(std::max(0, m_cbCourt->findData(nCourt)));

    auto* labelDay = new QLabel("&Day:", this);
    m_cbDay = new QComboBox(this);
    m_cbDay->setAccessibleName("Day:");
    labelDay->setBuddy(m_cbDay);
    // Today (UTC, the days of the files) first, then every day the folder has a file of.
    QStringList days;
    const QString today = ToQt(HistoryFileName(NowMs()));
    days << today;
    const QDir dir(ToQt(engine.GetDataDirectory().string()));
    QStringList files = dir.entryList({"History.*.jsonl"}, QDir::Files, QDir::Name);
    std::reverse(files.begin(), files.end());
    for (const QString& f : files)
        if (f != today && f.size() == today.size()) days << f;
    for (const QString& f : days) m_cbDay->addItem(f.mid(8, 10) + " (UTC)", f);

    m_list = new CZelTenListCtrl(this);
    m_list->setAccessibleName("Changes");
    m_list->AddColumn("Time", LVCFMT_LEFT, 170);
    m_list->AddColumn("Source", LVCFMT_LEFT, 220);
    m_list->AddColumn("Changes", LVCFMT_LEFT, 420);
    m_list->CreateColumns();
    m_labelCount = new QLabel(this);

    m_btnRefresh = new QPushButton("&Refresh", this);
    m_btnRefresh->setAccessibleName("Refresh");
    m_btnRefresh->setAutoDefault(false);
    m_btnClose = new QPushButton("Close", this);
    m_btnClose->setAccessibleName("Close");
    m_btnClose->setDefault(true);
    connect(m_btnRefresh, &QPushButton::clicked, this, &CZelTenHistoryDlg::Reload);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cbCourt, &QComboBox::currentIndexChanged, this, [this] { Show(); });
    connect(m_cbDay, &QComboBox::currentIndexChanged, this, &CZelTenHistoryDlg::Reload);

    auto* grid = new QGridLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(labelCourt);
    top->addWidget(m_cbCourt);
    top->addSpacing(16);
    top->addWidget(labelDay);
    top->addWidget(m_cbDay);
    top->addStretch();
    grid->addLayout(top, 0, 0);
    grid->addWidget(m_list, 1, 0);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_labelCount);
    bottom->addStretch();
    bottom->addWidget(m_btnRefresh);
    bottom->addWidget(m_btnClose);
    grid->addLayout(bottom, 2, 0);
    resize(860, 420);
    setTabOrder(m_cbCourt, m_cbDay);
    setTabOrder(m_cbDay, m_list);
    setTabOrder(m_list, m_btnRefresh);
    setTabOrder(m_btnRefresh, m_btnClose);
    Reload();
    m_list->setFocus();
}

void CZelTenHistoryDlg::Reload() {
    if (HistoryLog* history = m_engine.GetHistory()) history->Flush();
    m_nBroken = 0;
    const std::filesystem::path path =
        m_engine.GetDataDirectory() / m_cbDay->currentData().toString().toStdString();
    m_records = ReadHistoryFile(path.string(), &m_nBroken);
    Show();
}

// Rebuilds the list from m_records without touching the file.
void CZelTenHistoryDlg::Show() {
    const std::vector<HistoryRow> rows = HistoryRows(m_records, m_cbCourt->currentData().toInt());
    m_list->DeleteAllItems();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r);
        // Column 0 has to come first, because it inserts the row that the next two calls fill.
        m_list->SetItemTextEx(row, 0, rows[r].strTime);
        m_list->SetItemTextEx(row, 1, rows[r].strSource);
        m_list->SetItemTextEx(row, 2, rows[r].strChanges);
    }
    if (!rows.empty()) m_list->SelectItem(0);
    QString count = rows.empty() ? QString("No changes on this day.")
                                 : QString("%1 change%2, newest first.")
                                       .arg(rows.size())
                                       .arg(rows.size() == 1 ? "" : "s");
    // The count belongs to the whole file of the day, so it stays the same whichever court is
    // chosen.
    if (m_nBroken > 0)
        count += QString(" %1 damaged line%2 of the file left out.")
                     .arg(m_nBroken)
                     .arg(m_nBroken == 1 ? "" : "s");
    m_labelCount->setText(count);
}
