/*
 * Edits a copy of the feed settings, tries them out against the broker and shows how the running
 * feed is doing. The controls hold the edits; GetSettings lays them over the copy, and the
 * password warning, the test and the check on OK all go through it and so judge the same values.
 * The test runs on a thread of its own and touches no widget: it leaves its result and a flag,
 * which OnTick, run by a timer, picks up on the window's thread. The destructor waits for a test
 * that is still running.
 */
#include "ui/live_feed_dlg.h"

#include "ui/accessibility.h"
#include "ui/message_box.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }
// Trims, so a field that holds only spaces counts as empty. The password is not read through this.
std::string Utf8(const QLineEdit* e) { return e->text().trimmed().toStdString(); }
// The accessible name of a control is its label's text without the mnemonic.
QString Plain(const char* label) { return QString(label).remove('&'); }
// What an empty field means, shown in it in full (the field is made wide enough) and read to a
// screen reader as the field's description.
void SetEmptyMeaning(QLineEdit* e, const QString& text) {
    e->setPlaceholderText(text);
    e->setAccessibleDescription("Empty: " + text);
    // The width the style gives an edit for this text and its frame, and a letter more either
    // side for the edit's own margins and the cursor.
    QStyleOptionFrame option;
    option.initFrom(e);
    option.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, e);
    const QMargins margins = e->textMargins();
    const QSize content(e->fontMetrics().horizontalAdvance(text) +
                            2 * e->fontMetrics().averageCharWidth() + margins.left() +
                            margins.right(),
                        e->fontMetrics().height());
    // Only a minimum: the layout may still make the field wider.
    e->setMinimumWidth(
        e->style()->sizeFromContents(QStyle::CT_LineEdit, &option, content, e).width());
}
}  // namespace

CZelTenLiveFeedDlg::CZelTenLiveFeedDlg(const CLiveFeedSettings& settings,
                                       std::function<CLiveFeedState()> state, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_state(std::move(state)) {
    setWindowTitle("Live Feed");
    auto* top = new QVBoxLayout(this);

    m_checkEnabled = new QCheckBox("&Publish the live scores to the broker", this);
    m_checkEnabled->setAccessibleName(Plain("&Publish the live scores to the broker"));
    m_checkEnabled->setChecked(settings.bEnabled);
    top->addWidget(m_checkEnabled);

    auto* broker = new QGroupBox("Broker", this);
    auto* form = new QFormLayout(broker);
    // The form is a parameter because two groups use this. addRow makes the label the field's
    // buddy, so the label's mnemonic leads to the field.
    auto edit = [&](QFormLayout* f, const char* label, const std::string& value) {
        auto* e = new QLineEdit(Text(value), this);
        e->setAccessibleName(Plain(label));
        f->addRow(label, e);
        return e;
    };
    m_editHost = edit(form, "&Host:", settings.strHost);
    m_spinPort = new QSpinBox(this);
    // The range has to come before the value: a new spin box ends at 99 and would cut a port such
    // as 1883 down to that.
    m_spinPort->setRange(1, 65535);
    m_spinPort->setValue(settings.nPort);
    m_spinPort->setAccessibleName(Plain("P&ort:"));
    form->addRow("P&ort:", m_spinPort);
    m_checkTls = new QCheckBox("Use T&LS (the broker's certificate is checked)", this);
    m_checkTls->setAccessibleName(Plain("Use T&LS (the broker's certificate is checked)"));
    m_checkTls->setChecked(settings.bTls);
    form->addRow(m_checkTls);
    m_editCaFile = edit(form, "&CA file:", settings.strCaFile);
    SetEmptyMeaning(m_editCaFile, "the system's certificate authorities");
    m_editCertFile = edit(form, "Client ce&rtificate:", settings.strCertFile);
    m_editKeyFile = edit(form, "Client &key:", settings.strKeyFile);
    m_editUser = edit(form, "&User name:", settings.strUser);
    // The stored password is never put into the field; the field starts empty, and its placeholder
    // tells that there is one. GetSettings takes an empty field as "keep it".
    m_editPassword = edit(form, "Pass&word:", std::string());
    m_editPassword->setEchoMode(QLineEdit::Password);
    if (!settings.strPassword.empty())
        SetEmptyMeaning(m_editPassword, "stored; type a new one to replace it");
    m_labelClearPassword = new QLabel(this);
    m_labelClearPassword->setObjectName("clearPasswordWarning");
    m_labelClearPassword->setWordWrap(true);
    m_labelClearPassword->setAccessibleName("Password warning");
    m_labelClearPassword->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(m_labelClearPassword);
    m_editClientId = edit(form, "Client &id:", settings.strClientId);
    SetEmptyMeaning(m_editClientId, "made up for each connection");
    top->addWidget(broker);

    auto* topics = new QGroupBox("Topics", this);
    auto* tform = new QFormLayout(topics);
    m_editVenue = edit(tform, "&Venue:", settings.strVenue);
    m_editPrefix = edit(tform, "Pre&fix:", settings.strPrefix);
    SetEmptyMeaning(m_editPrefix, "zeltennis/<venue>");
    top->addWidget(topics);

    auto* test = new QHBoxLayout;
    m_btnTest = new QPushButton("&Test", this);
    m_btnTest->setAccessibleName("Test");
    // A push button in a dialog is otherwise an automatic default, and Enter could start a test
    // instead of pressing OK.
    m_btnTest->setAutoDefault(false);
    m_labelTest = new QLabel(this);
    m_labelTest->setWordWrap(true);
    m_labelTest->setAccessibleName("Test result");
    test->addWidget(m_btnTest);
    test->addWidget(m_labelTest, 1);
    top->addLayout(test);

    auto* running = new QGroupBox("The feed now", this);
    auto* rform = new QFormLayout(running);
    auto value = [&](const char* label) {
        auto* l = new QLabel(this);
        l->setAccessibleName(Plain(label));
        MarkValueLabel(l);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rform->addRow(label, l);
        return l;
    };
    m_labelState = value("Connection:");
    m_labelSent = value("Messages sent:");
    m_labelError = value("Last error:");
    m_labelError->setWordWrap(true);
    top->addWidget(running);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    top->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CZelTenLiveFeedDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CZelTenLiveFeedDlg::reject);
    connect(m_btnTest, &QPushButton::clicked, this, &CZelTenLiveFeedDlg::OnTest);
    // Connected only now, when every control exists: the slots call GetSettings, which reads
    // nearly all of them, and filling the fields above would have set them off too early.
    connect(m_checkTls, &QCheckBox::toggled, this, [this] { ShowTls(); });
    // The check box for TLS needs no place here, as ShowTls ends with the same call.
    for (QLineEdit* e : {m_editHost, m_editUser, m_editPassword})
        connect(e, &QLineEdit::textChanged, this, [this] { ShowPasswordWarning(); });

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CZelTenLiveFeedDlg::OnTick);
    m_timer->start(250);
    // Both are called once by hand, so that the dialog opens with the right fields enabled and
    // with the feed's state, not a quarter of a second later.
    ShowTls();
    OnTick();
}

CZelTenLiveFeedDlg::~CZelTenLiveFeedDlg() {
    // Destroying a thread that is still joinable ends the program, and the test writes to members
    // of this dialog. Closing during a test therefore waits until the test returns.
    if (m_testThread.joinable()) m_testThread.join();
}

// The certificate fields are disabled but keep their texts, so switching TLS off and on again
// loses nothing; GetSettings leaves them out meanwhile.
void CZelTenLiveFeedDlg::ShowTls() {
    const bool tls = m_checkTls->isChecked();
    for (QLineEdit* e : {m_editCaFile, m_editCertFile, m_editKeyFile}) e->setEnabled(tls);
    ShowPasswordWarning();
}

void CZelTenLiveFeedDlg::ShowPasswordWarning() {
    // Judges the complete settings, so a stored password counts although its field is empty.
    const std::string warning = FeedPasswordInClearWarning(GetSettings());
    m_labelClearPassword->setText(Text(warning.empty() ? std::string() : "Warning: " + warning));
    m_labelClearPassword->setAccessibleDescription(m_labelClearPassword->text());
    m_labelClearPassword->setVisible(!warning.empty());
}

CLiveFeedSettings CZelTenLiveFeedDlg::GetSettings() const {
    // Starts from the settings given at construction, which is how the stored password, and
    // whatever no control sets, get through. m_settings itself is not changed, so this can be
    // called at any time.
    CLiveFeedSettings s = m_settings;
    s.bEnabled = m_checkEnabled->isChecked();
    s.strHost = Utf8(m_editHost);
    s.nPort = m_spinPort->value();
    s.bTls = m_checkTls->isChecked();
    // File names are handed on only with TLS, whatever the disabled fields still show.
    s.strCaFile = s.bTls ? Utf8(m_editCaFile) : std::string();
    s.strCertFile = s.bTls ? Utf8(m_editCertFile) : std::string();
    s.strKeyFile = s.bTls ? Utf8(m_editKeyFile) : std::string();
    s.strUser = Utf8(m_editUser);
    // The password as typed (spaces are part of it); without a user there is none.
    if (!m_editPassword->text().isEmpty()) s.strPassword = m_editPassword->text().toStdString();
    // Comes last, as it overrules both a typed and a stored password. With a user name and an
    // empty field the stored one is kept; emptying the user name drops it.
    if (s.strUser.empty()) s.strPassword.clear();
    s.strClientId = Utf8(m_editClientId);
    s.strPrefix = Utf8(m_editPrefix);
    s.strVenue = Utf8(m_editVenue);
    return s;
}

void CZelTenLiveFeedDlg::OnTest() {
    // The thread stays joinable from its start until OnTick has joined it, so this also holds back
    // a new test while a finished one waits to be shown.
    if (m_testThread.joinable()) return;  // one test at a time
    // The thread gets its own copy, so typing during the test does not change what is tested.
    const CLiveFeedSettings s = GetSettings();
    m_btnTest->setEnabled(false);
    m_labelTest->setText(Text("Connecting to " + FeedBrokerText(s) + " ..."));
    // Must be reset before the thread starts. Done afterwards, it could wipe out the flag of a
    // test that ended quickly, and its result would never be shown.
    m_bTestDone = false;
    m_testThread = std::thread([this, s] {
        // The result is written before the flag, since the flag tells OnTick that the result is
        // there.
        m_testResult = CheckFeedConnection(s, std::chrono::seconds(5));
        m_bTestDone = true;
    });
}

void CZelTenLiveFeedDlg::OnTick() {
    // Both conditions are needed: joining a thread that is still testing would freeze the window
    // until it ends. After the join the thread is no longer joinable, so the result is shown once
    // and the button works again.
    if (m_testThread.joinable() && m_bTestDone) {
        m_testThread.join();
        m_labelTest->setText(Text(m_testResult.strText));
        m_btnTest->setEnabled(true);
    }
    // Without a state function there is no feed to ask, and the fields show fixed texts.
    if (!m_state) {
        m_labelState->setText("off");
        m_labelSent->setText("0");
        m_labelError->setText("none");
        return;
    }
    const CLiveFeedState st = m_state();
    // Running is tested first, so a feed that does not run reads "off" whatever its connection
    // flag says.
    m_labelState->setText(!st.bRunning    ? "off"
                          : st.bConnected ? "connected"
                                          : "not connected, trying again");
    m_labelSent->setText(QString::number(st.nSent));
    m_labelError->setText(st.strLastError.empty() ? "none" : Text(st.strLastError));
}

// On a fault the dialog stays open with everything typed still in place. A successful test is not
// required, and one still running does not hold up OK here.
void CZelTenLiveFeedDlg::accept() {
    const std::string wrong = CheckFeedSettings(GetSettings());
    if (!wrong.empty()) {
        ShowMessage(this, Text("These settings cannot be used: " + wrong + "."));
        return;
    }
    QDialog::accept();
}
