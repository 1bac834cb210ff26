#include "ui/dialog_units.h"

#include <QFontMetrics>

CDialogUnits::CDialogUnits(const QFont& font) {
    const QFontMetrics fm(font);
    // The template's rule: the width of the 52 letters, averaged and rounded to a whole pixel.
    const int letters = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_nBaseX = std::max(1, (letters / 26 + 1) / 2);
    m_nBaseY = std::max(1, fm.height());
}

int CDialogUnits::X(int units) const { return (units * m_nBaseX + 2) / 4; }
int CDialogUnits::Y(int units) const { return (units * m_nBaseY + 4) / 8; }

QRect CDialogUnits::Rect(int x, int y, int w, int h) const { return QRect(X(x), Y(y), X(w), Y(h)); }

QSize CDialogUnits::Size(int w, int h) const { return QSize(X(w), Y(h)); }
