/*
 * Implements one list dialog for both input and output ports. What differs comes from two places:
 * m_face supplies texts, columns and editor calls, and Records maps counting, reading, storing and
 * removing to the matching calls of the configuration. The handlers work on m_config and then
 * rebuild the list from it, so a row's index is also its record's index. An edited or new record
 * is stored only if Validate reports no conflict.
 */
#include "ui/port_list_dlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/list_ctrl.h"
#include "ui/message_box.h"

namespace {

// The working copy's records of one kind, and the kind they are checked against.
template <class Record>
struct Records;

// Get returns by value, so an edited record reaches the configuration only through Set. OnAdd
// passes Set the index -1, for a record that has no row yet.
template <>
struct Records<CZelTenPortInput> {
    using Other = CZelTenPortOutput;
    static int Count(const CZelTenConfiguration& c) { return c.GetNumInputs(); }
    static CZelTenPortInput Get(const CZelTenConfiguration& c, int i) { return c.GetInput(i); }
    static void Set(CZelTenConfiguration& c, int i, const CZelTenPortInput& r) { c.SetInput(i, r); }
    static void Remove(CZelTenConfiguration& c, int i) { c.RemoveInput(i); }
};

// The mirror image for outputs. Other points back at the inputs, which lets PortConflicts compare
// across both kinds without knowing which one it serves.
template <>
struct Records<CZelTenPortOutput> {
    using Other = CZelTenPortInput;
    static int Count(const CZelTenConfiguration& c) { return c.GetNumOutputs(); }
    static CZelTenPortOutput Get(const CZelTenConfiguration& c, int i) { return c.GetOutput(i); }
    static void Set(CZelTenConfiguration& c, int i, const CZelTenPortOutput& r) {
        c.SetOutput(i, r);
    }
    static void Remove(CZelTenConfiguration& c, int i) { c.RemoveOutput(i); }
};

// Type and number must both agree: number 3 of two different types means two different ports.
bool OnSamePort(const CQxCommPort& a, const CQxCommPort& b) {
    return a.GetType() == b.GetType() && a.GetPort() == b.GetPort();
}

QString Text(const char* latin1) { return QString::fromLatin1(latin1); }

// Turning autoDefault off leaves Enter to the OK button, even while one of these buttons has the
// focus.
QPushButton* Button(const char* text, QLayout* layout) {
    auto* b = new QPushButton(Text(text));
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

}  // namespace

template <class Record>
PortListDlg<Record>::PortListDlg(ChangeService* pChanges, QWidget* pParent, const Face& face)
    : CZelTenConfigDlg(pChanges, pParent), m_face(face) {
    BuildWidgets();
}

template <class Record>
PortListDlg<Record>::PortListDlg(Engine* pEngine, QWidget* pParent, const Face& face)
    : CZelTenConfigDlg(pEngine, pParent), m_face(face) {
    BuildWidgets();
}

// Called from both constructors once m_face is set, since the titles, sizes and columns are read
// from it.
template <class Record>
void PortListDlg<Record>::BuildWidgets() {
    setObjectName(Text(m_face.pszObjectName));
    setWindowTitle(Text(m_face.pszTitle));
    auto* top = new QHBoxLayout(this);
    m_list = new CZelTenListCtrl;
    m_list->setAccessibleName(Text(m_face.pszTitle));
    m_list->setMinimumSize(m_face.minimumListSize);
    top->addWidget(m_list, 1);
    // Made in the order Tab goes: the list, OK, Cancel, Edit, Add, Remove, Monitor.
    auto* side = new QVBoxLayout;
    top->addLayout(side);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    side->addWidget(ok);
    QPushButton* cancel = Button("Cancel", side);
    side->addSpacing(8);
    QPushButton* edit = Button("&Edit", side);
    QPushButton* add = Button("&Add", side);
    QPushButton* remove = Button("&Remove", side);
    QPushButton* monitor = Button("&Monitor", side);
    side->addStretch();
    connect(ok, &QPushButton::clicked, this, &PortListDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &PortListDlg::reject);
    connect(edit, &QPushButton::clicked, this, &PortListDlg::OnEdit);
    connect(add, &QPushButton::clicked, this, &PortListDlg::OnAdd);
    connect(remove, &QPushButton::clicked, this, &PortListDlg::OnRemove);
    connect(monitor, &QPushButton::clicked, this, &PortListDlg::OnMonitor);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnEdit(); });
    // The columns must exist before FillList writes cells into them.
    InitList();
    FillList();
}

// Three columns are the same for both kinds: a blank one, the row number and the port. Those of
// m_face follow from index 3, and FillList counts on the same offset.
template <class Record>
void PortListDlg<Record>::InitList() {
    m_list->AddColumn(QString(), LVCFMT_LEFT, 1);
    m_list->AddColumn(QStringLiteral("#"), LVCFMT_CENTER, 0);
    m_list->AddColumn(QStringLiteral("Port"), LVCFMT_LEFT, m_face.nPortWidth);
    for (const Column& c : m_face.columns) m_list->AddColumn(Text(c.pszTitle), c.nFormat, c.nWidth);
    m_list->CreateColumns();
    // Every type name fits; a long port description ends in "..." where the list has no room.
    for (std::size_t k = 0; k < m_face.columns.size(); ++k)
        if (!m_face.columns[k].samples.isEmpty())
            m_list->SetColumnSamples(3 + static_cast<int>(k), m_face.columns[k].samples);
    m_list->SetColumnElastic(2, true);
}

// Rebuilds all rows from m_config. The cells callback must return its texts in the order of
// m_face.columns, as cell k goes to column 3 + k.
template <class Record>
void PortListDlg<Record>::FillList() {
    m_list->DeleteAllItems();
    for (int i = 0; i < Records<Record>::Count(m_config); ++i) {
        const Record record = Records<Record>::Get(m_config, i);
        m_list->SetItemTextEx(i, 0, QString());
        m_list->SetItemTextEx(i, 1, QString::number(i + 1));
        m_list->SetItemTextEx(i, 2, QString::fromLocal8Bit(record.GetDescription().c_str()));
        const QStringList cells = m_face.cells(record);
        for (int k = 0; k < cells.size(); ++k) m_list->SetItemTextEx(i, 3 + k, cells[k]);
    }
}

// The editor works on a copy, so cancelling it or failing validation leaves the stored record as
// it was.
template <class Record>
void PortListDlg<Record>::OnEdit() {
    const int i = m_list->GetSelectedItem();
    if (i < 0) {
        ShowPlainMessage(this, Text(m_face.pszSelectToEdit));
        return;
    }
    Record copy = Records<Record>::Get(m_config, i);
    if (!m_face.runEditor(copy)) return;
    // OnRemove asks about the selected row and reads its stored record, not the copy. If the
    // operator declines, the record therefore keeps its port.
    if (copy.GetDescription().empty()) {
        // The port was cleared: the operator is offered the removal of the row.
        OnRemove();
    } else {
        QString message = Text(m_face.pszConflicts);
        // Validate appends the conflicts to the message. The index i names the row being replaced,
        // so that the record need not clash with its own earlier state.
        if (Validate(copy, message, i) > 0) {
            message += Text(m_face.pszNotChanged);
            ShowPlainMessage(this, message);
        } else {
            Records<Record>::Set(m_config, i, copy);
        }
    }
    FillList();
}

// Follows the same path as OnEdit but starts from a new record; -1 says that no existing row is
// being replaced.
template <class Record>
void PortListDlg<Record>::OnAdd() {
    Record record = m_face.newRecord();
    if (!m_face.runEditor(record)) return;
    if (m_face.noPortChosen(record)) {
        ShowPlainMessage(this, QStringLiteral("No port entered."));
    } else {
        QString message = Text(m_face.pszConflicts);
        if (Validate(record, message, -1) > 0) {
            message += Text(m_face.pszNotAdded);
            ShowPlainMessage(this, message);
        } else {
            Records<Record>::Set(m_config, -1, record);
        }
    }
    FillList();
}

template <class Record>
void PortListDlg<Record>::OnRemove() {
    const int i = m_list->GetSelectedItem();
    if (i < 0) {
        ShowPlainMessage(this, Text(m_face.pszSelectToRemove));
        return;
    }
    const std::string name = Records<Record>::Get(m_config, i).GetName();
    // The name is inserted last, so a percent sign in it cannot be taken for a placeholder. Row
    // index 0 is shown as 1, like in the list.
    const QString text =
        Text(m_face.pszRemoveQuestion).arg(i + 1).arg(QString::fromLocal8Bit(name.c_str()));
    if (!AskQuestion(this, text + Text(kAreYouSure))) return;
    Records<Record>::Remove(m_config, i);
    // Later records move up by one after a removal, so the rows have to be numbered afresh.
    FillList();
}

template <class Record>
void PortListDlg<Record>::OnMonitor() {
    const int i = m_list->GetSelectedItem();
    if (i < 0) {
        ShowPlainMessage(this, Text(m_face.pszSelectToMonitor));
        return;
    }
    MonitorRow(i);
}

// Asks every time, whether or not something was changed; any answer but yes keeps the dialog open.
template <class Record>
void PortListDlg<Record>::OnCancel() {
    if (AskQuestion(this, Text(m_face.pszCancelQuestion) + Text(kAreYouSure))) QDialog::reject();
}

// Returns the number of clashes and appends a line to strMsg for each. A record sharing both name
// and port with one other of its kind counts 2. nSkip leaves out the record's own row; -1 matches
// no row.
template <class Record>
int PortListDlg<Record>::PortConflicts(const Record& record, QString& strMsg, int nSkip) const {
    using Other = typename Records<Record>::Other;
    int count = 0;
    for (int j = 0; j < Records<Record>::Count(m_config); ++j) {
        if (j == nSkip) continue;
        const Record other = Records<Record>::Get(m_config, j);
        if (other.GetName() == record.GetName()) {
            ++count;
            strMsg += QStringLiteral("\n\tPort name");
        }
        if (OnSamePort(other, record)) {
            ++count;
            strMsg += QStringLiteral("\n\tPort number");
        }
    }
    // The other kind is compared by port only, so an input and an output may share a name. No row
    // is skipped, as the record cannot be in that list.
    for (int k = 0; k < Records<Other>::Count(m_config); ++k) {
        if (OnSamePort(Records<Other>::Get(m_config, k), record)) {
            ++count;
            strMsg += Text(m_face.pszSamePortAsOther);
        }
    }
    return count;
}

// The member bodies are in this source file, so the two kinds are instantiated here for the rest
// of the program to link against.
template class PortListDlg<CZelTenPortInput>;
template class PortListDlg<CZelTenPortOutput>;
