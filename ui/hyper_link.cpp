#include "ui/hyper_link.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include "ui/accessibility.h"

CZelTenHyperLink::CZelTenHyperLink(QWidget* pParent)
    : QLabel(pParent), m_opener([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
    // Read as a link, with its target (ui/accessibility.h).
    InstallAccessibility();
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setTextFormat(Qt::PlainText);
}

void CZelTenHyperLink::SetURL(const QString& url) {
    m_strURL = url;
    setToolTip(url);
    setAccessibleDescription(url);
}

QUrl CZelTenHyperLink::TargetUrl() const {
    // A bare "www.example.org" is completed the way a browser's address bar would.
    return QUrl::fromUserInput(m_strURL.isEmpty() ? text() : m_strURL);
}

bool CZelTenHyperLink::OnClicked() {
    const QUrl url = TargetUrl();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The opener is not called for an invalid or empty URL, such as when both target and text are
    // empty.
    const bool ok = url.isValid() && !url.isEmpty() && m_opener(url);
    QGuiApplication::restoreOverrideCursor();
    if (!ok) {
        QApplication::beep();
        emit linkFailed(url);
        return false;
    }
    update();
    return true;
}

void CZelTenHyperLink::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the label does not open the link, so a press can be abandoned by dragging
    // away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        OnClicked();
        event->accept();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void CZelTenHyperLink::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        OnClicked();
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void CZelTenHyperLink::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(QPalette::Window);
    // Around the text, not the whole width of the control.
    const QRect text = fontMetrics().boundingRect(contentsRect(), int(alignment()), this->text());
    // Grows the text's rectangle by 2 pixels at each side and 1 above and below, then clips it to
    // the widget: 40 by 12 becomes 44 by 14.
    option.rect = text.adjusted(-2, -1, 2, 1).intersected(rect());
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}
