/*
 * Builds a fixed-size window in two stages: the constructor stores the texts and lays out empty
 * controls, and the first show event runs OnInitDialog, which copies the texts into them. Texts
 * changed after that first show no longer reach the controls. The logo is no child widget but is
 * drawn on the dialog itself at each paint event. The System button opens a second modal dialog
 * that is handed the same colours and data folder.
 */
#include "ui/about_dlg.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextEdit>

#include "ui/accessibility.h"
#include "ui/dialog_units.h"
#include "ui/draw_logo.h"
#include "ui/hyper_link.h"
#include "ui/qt_text.h"
#include "ui/sys_info_dlg.h"

namespace {
// Lines joined with "\r\n" as the texts are kept, shown with the window's line breaks.
QString JoinLines(const std::string* lines, std::size_t count) {
    std::string joined;
    // The separator goes before every line but the first, so empty entries survive as blank lines:
    // the five product lines show as a blank, the name, the version and two blanks.
    for (std::size_t i = 0; i < count; ++i) joined += (i ? "\r\n" : "") + lines[i];
    QString text = ToQt(joined);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

void SetCentredText(QTextEdit* edit, const QString& text) {
    edit->setPlainText(text);
    // Alignment belongs to a text block, and each line of plain text is its own block, so the
    // whole document is selected. The text has to be in place first, and merging changes the
    // alignment while leaving other block settings alone.
    QTextCursor all(edit->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
}
}  // namespace

// The two colours are read from the dialog's own palette, which exists once the QDialog base is
// built. They are const, so a later palette change does not alter them.
CZelTenAboutDlg::CZelTenAboutDlg(QWidget* pParent, std::filesystem::path dataFolder)
    : QDialog(pParent),
      m_strProductTitle(std::string("ZelTennis ") + ZELTEN_VERSION),
      m_arrProductLines{"", "ZelTennis", std::string("Version: ") + ZELTEN_VERSION, "", ""},
      m_arrAddressLines{"ZelTennis Venue Systems", "Unit 4, Baseline Park", "Court Lane",
                        "Hillcrest HC1 2AB"},
      m_strWebSite("www.zeltennis.example"),
      m_strWebLink("https://www.zeltennis.example/"),
      m_strPhone("+44 1632 960 120"),
      m_strFax("+44 1632 960 121"),
      m_strEmail("support@zeltennis.example"),
      m_strEmailAddress("support@zeltennis.example"),
      m_crFace(palette().color(QPalette::Button)),
      m_crText(palette().color(QPalette::ButtonText)),
      m_dataFolder(std::move(dataFolder)) {
    setWindowIcon(ZelTennisIcon());
    const DialogUnits du(font());
    setFixedSize(du.Size(400, 190));

    // One palette serves both kinds of control: a text edit paints with Base and Text, a label
    // with Window and WindowText.
    QPalette face = palette();
    face.setColor(QPalette::Base, m_crFace);
    face.setColor(QPalette::Window, m_crFace);
    face.setColor(QPalette::WindowText, m_crText);
    face.setColor(QPalette::Text, m_crText);

    auto makeEdit = [&](const char* name, const QString& accessible, QRect place) {
        auto* edit = new QTextEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setAccessibleName(accessible);
        edit->setReadOnly(true);
        edit->setFrameShape(QFrame::NoFrame);
        edit->setPalette(face);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setGeometry(place);
        return edit;
    };
    m_editProduct = makeEdit("editProduct", QStringLiteral("Product"), du.Rect(158, 20, 165, 40));
    m_editAddress = makeEdit("editAddress", QStringLiteral("Address"), du.Rect(20, 61, 108, 40));

    auto makeStatic = [&](QLabel* label, const char* name, const QString& accessible, int y) {
        label->setObjectName(QLatin1String(name));
        label->setAccessibleName(accessible);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        // Rows are 9 units high, so fax at 100 ends where phone starts at 109; the links at 120
        // and 130 leave small gaps.
        label->setGeometry(du.Rect(20, y, 108, 9));
        // The links and statics show the face colour behind the button-text colour.
        label->setAutoFillBackground(true);
        label->setPalette(face);
    };
    m_staticFax = new QLabel(this);
    makeStatic(m_staticFax, "staticFax", QStringLiteral("Fax"), 100);
    // Named Fax and Phone, the number read as their value.
    MarkValueLabel(m_staticFax);
    m_staticPhone = new QLabel(this);
    makeStatic(m_staticPhone, "staticPhone", QStringLiteral("Phone"), 109);
    MarkValueLabel(m_staticPhone);
    m_linkEmail = new CZelTenHyperLink(this);
    makeStatic(m_linkEmail, "linkEmail", QStringLiteral("E-mail"), 120);
    m_linkWeb = new CZelTenHyperLink(this);
    makeStatic(m_linkWeb, "linkWeb", QStringLiteral("Web Site"), 130);

    m_btnDone = new QPushButton(QStringLiteral("Done"), this);
    m_btnDone->setObjectName(QStringLiteral("btnDone"));
    m_btnDone->setAccessibleName(QStringLiteral("Done"));
    m_btnDone->setGeometry(du.Rect(20, 160, 50, 14));
    m_btnDone->setDefault(true);
    connect(m_btnDone, &QPushButton::clicked, this, &QDialog::accept);

    m_btnSystem = new QPushButton(QStringLiteral("System"), this);
    m_btnSystem->setObjectName(QStringLiteral("btnSystem"));
    m_btnSystem->setAccessibleName(QStringLiteral("System"));
    // Starts 8 units after Done ends (20 + 50 = 70) and ends at 128, the right edge of the address
    // column (20 + 108).
    m_btnSystem->setGeometry(du.Rect(78, 160, 50, 14));
    // Enter on the focused System button opens System Information (Enter elsewhere is Done).
    m_btnSystem->setAutoDefault(true);
    connect(m_btnSystem, &QPushButton::clicked, this, &CZelTenAboutDlg::OnSystem);

    // Each call puts its second widget right after its first, so the calls must run in chain order
    // to give Done, System, e-mail, web site.
    setTabOrder(m_btnDone, m_btnSystem);
    setTabOrder(m_btnSystem, m_linkEmail);
    setTabOrder(m_linkEmail, m_linkWeb);
}

// Runs from showEvent rather than the constructor, so an override in a derived class is reached.
void CZelTenAboutDlg::OnInitDialog() {
    SetCentredText(m_editAddress, JoinLines(m_arrAddressLines.data(), m_arrAddressLines.size()));
    m_linkWeb->SetURL(ToQt(m_strWebLink));
    m_linkWeb->setText(ToQt(m_bWebSitePrefix ? "Web Site: " + m_strWebSite : m_strWebSite));
    m_staticPhone->setText(ToQt(m_bPhonePrefix ? "Phone: " + m_strPhone : m_strPhone));
    m_staticFax->setText(ToQt("Fax: " + m_strFax));
    m_linkEmail->setText(ToQt(m_strEmail));
    // The scheme is added here, so m_strEmailAddress must hold the bare address.
    m_linkEmail->SetURL(ToQt("mailto:" + m_strEmailAddress));
    SetCentredText(m_editProduct, JoinLines(m_arrProductLines.data(), m_arrProductLines.size()));
    setWindowTitle(QStringLiteral("About %1").arg(ToQt(m_strProductTitle)));
    m_btnDone->setFocus();
}

void CZelTenAboutDlg::OnSystem() {
    CZelTenSysInfoDlg dlg(this, m_dataFolder);
    // The colours must be set before exec(), which blocks until the window closes; the dialog can
    // then live on the stack.
    dlg.m_crFace = m_crFace;
    dlg.m_crText = m_crText;
    dlg.exec();
}

void CZelTenAboutDlg::showEvent(QShowEvent* event) {
    // A window can be shown more than once. The flag keeps later shows from filling the controls
    // again, and the fill comes before the base handler.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CZelTenAboutDlg::paintEvent(QPaintEvent* event) {
    // The base paints first so that the logo lands on top. The painter is local because a widget
    // may be painted on only during its paint event.
    QDialog::paintEvent(event);
    QPainter painter(this);
    DrawLogo(55, 20, &painter);
}
