/*
 * Shows three read-only texts about the system, general, disk and memory, beside a logo. The
 * constructor only builds and places the controls; the facts are read in OnInitDialog, which
 * showEvent runs on the first showing. There the texts are filled, and the memory field and the
 * window are widened if a line would not fit.
 */
#include "ui/sys_info_dlg.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ui/dialog_units.h"
#include "ui/draw_logo.h"

#include <cmath>

// The length is passed along, so a zero byte does not end the text early. Each CR LF pair becomes
// one line feed: "A\r\nB" gives two lines with no stray carriage return.
QString DisplayLinesFromUtf8(const std::string& text) {
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

CZelTenSysInfoDlg::CZelTenSysInfoDlg(QWidget* pParent, std::filesystem::path dataFolder,
                                     CSystemSources sources)
    : QDialog(pParent),
      m_crFace(palette().color(QPalette::Button)),
      m_crText(palette().color(QPalette::ButtonText)),
      m_dataFolder(std::move(dataFolder)),
      m_sources(std::move(sources)) {
    setWindowTitle(QStringLiteral("System Information"));
    setWindowIcon(ZelTennisIcon());
    // Positions and sizes are given in dialog units of this font, so the layout grows and shrinks
    // with it.
    const DialogUnits du(font());
    setFixedSize(du.Size(385, 190));

    auto makeEdit = [&](const char* name, const QString& accessible, QRect place) {
        auto* edit = new QPlainTextEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setAccessibleName(accessible);
        edit->setReadOnly(true);
        edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit->setTabStopDistance(du.X(16));
        edit->setGeometry(place);
        return edit;
    };
    m_editGeneral = makeEdit("editGeneral", QStringLiteral("General"), du.Rect(90, 15, 150, 90));
    m_editDisk = makeEdit("editDisk", QStringLiteral("Disk Space"), du.Rect(90, 110, 150, 70));
    m_editMemory = makeEdit("editMemory", QStringLiteral("RAM Status"), du.Rect(250, 15, 120, 166));

    m_btnDone = new QPushButton(QStringLiteral("Done"), this);
    m_btnDone->setObjectName(QStringLiteral("btnDone"));
    m_btnDone->setAccessibleName(QStringLiteral("Done"));
    m_btnDone->setGeometry(du.Rect(20, 160, 50, 14));
    m_btnDone->setDefault(true);
    connect(m_btnDone, &QPushButton::clicked, this, &QDialog::accept);
}

void CZelTenSysInfoDlg::OnInitDialog() {
    QPalette face = palette();
    // Window, text fields and button get the same face colour, so the fields do not stand out as
    // white boxes. Both colours were taken in the constructor, before this palette replaces the
    // old one.
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        face.setColor(role, m_crFace);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        face.setColor(role, m_crText);
    setPalette(face);

    const CSystemFacts facts = ReadSystemFacts(m_sources, m_dataFolder);
    m_editGeneral->setPlainText(DisplayLinesFromUtf8(facts.general));
    m_editDisk->setPlainText(DisplayLinesFromUtf8(facts.disk));
    m_editMemory->setPlainText(DisplayLinesFromUtf8(facts.memory));
    // Every figure on the line of its label, with its unit, in any font: the memory text (the
    // rightmost) is made as wide as its longest line, and the window with it.
    m_editMemory->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Wrapping must be off by now, or the document would be laid out to the field's width and its
    // longest line would not show in the measure.
    const int longest = static_cast<int>(
        std::ceil(m_editMemory->document()->documentLayout()->documentSize().width()));
    // Text width plus both frames, both margins and one average character to spare: 300 + 2 * 1 +
    // 2 * 4 + 7 = 317. A field 280 wide then grows by 37, and so does the window. Neither is made
    // narrower.
    const int needed = longest + 2 * m_editMemory->frameWidth() +
                       2 * static_cast<int>(m_editMemory->document()->documentMargin()) +
                       m_editMemory->fontMetrics().averageCharWidth();
    if (needed > m_editMemory->width()) {
        const int extra = needed - m_editMemory->width();
        m_editMemory->resize(needed, m_editMemory->height());
        setFixedSize(width() + extra, height());
    }
    m_btnDone->setFocus();
}

// A dialog gets a show event each time it is shown again, so the flag keeps the filling and
// widening to the first. It is set before the call, so a show event during it cannot start a
// second run.
void CZelTenSysInfoDlg::showEvent(QShowEvent* event) {
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

// The base class paints first, so that the logo ends up on top of the background.
void CZelTenSysInfoDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    DrawLogo(17, 17, &painter);
}
