#include "ui/dialog_units.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>
#include <algorithm>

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

int FitTexts(const std::vector<QWidget*>& widgets, int gap) {
    for (QWidget* w : widgets) {
        const bool text = qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) ||
                          qobject_cast<QRadioButton*>(w);
        if (text && w->sizeHint().width() > w->width())
            w->resize(w->sizeHint().width(), w->height());
    }
    // Left to right, so that a move is passed on along the line.
    std::vector<QWidget*> order = widgets;
    std::stable_sort(order.begin(), order.end(),
                     [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    int right = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        QWidget* w = order[i];
        for (std::size_t k = 0; k < i; ++k) {
            const QRect left = order[k]->geometry();
            const QRect here = w->geometry();
            const bool sameLine = left.top() < here.bottom() && here.top() < left.bottom();
            if (sameLine && left.right() >= here.left() && left.left() <= here.left())
                w->move(left.right() + 1 + gap, w->y());
        }
        right = std::max(right, w->geometry().right() + 1);
    }
    return right;
}
