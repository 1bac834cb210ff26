#include "ui/dialog_units.h"

#include <QFontMetrics>
#include <QWidget>

namespace {
// The average width is taken over the 52 letters, rounded to the nearest pixel, the way dialog
// templates have always measured their font.
int AverageCharWidth(const QFontMetrics& fm) {
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int total = fm.horizontalAdvance(letters);
    return qMax(1, (total / 26 + 1) / 2);
}
}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics fm(font);
    m_nBaseX = AverageCharWidth(fm);
    m_nBaseY = qMax(1, fm.height());
}

DialogUnits::DialogUnits(const QWidget* widget) : DialogUnits(widget->font()) {}

// Rounded to the nearest pixel, as a dialog template's units are.
int DialogUnits::X(int dlu) const { return (dlu * m_nBaseX + (dlu >= 0 ? 2 : -2)) / 4; }
int DialogUnits::Y(int dlu) const { return (dlu * m_nBaseY + (dlu >= 0 ? 4 : -4)) / 8; }

QSize DialogUnits::Size(int width, int height) const { return QSize(X(width), Y(height)); }

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(width), Y(height));
}
