#pragma once
// What a screen reader finds in a window: every control the keyboard reaches must have a name
// through Qt's accessibility bridge (the name AT-SPI hands out).
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <string>
#include <vector>

inline QString AccessibleNameOf(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

// The class names of the keyboard-reachable controls of `window` that have no accessible name.
inline std::vector<std::string> UnnamedControls(QWidget* window) {
    std::vector<std::string> unnamed;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // A combo box's drop-down list is a window of its own, part of the combo box.
        if (!(w->focusPolicy() & Qt::TabFocus) || w->window() != window) continue;
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                             qobject_cast<QAbstractItemView*>(w);
        if (!control) continue;
        // The edit inside a combo box or spin box is the same control.
        QWidget* parent = w->parentWidget();
        if (qobject_cast<QLineEdit*>(w) &&
            (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent)))
            continue;
        if (AccessibleNameOf(w).trimmed().isEmpty())
            unnamed.push_back(std::string(w->metaObject()->className()) + " " +
                              w->objectName().toStdString());
    }
    return unnamed;
}

#include <QLabel>

// Labels with an Alt shortcut ('&') that leads nowhere (no buddy field).
inline std::vector<std::string> ShortcutLabelsWithoutField(QWidget* window) {
    std::vector<std::string> out;
    for (QLabel* l : window->findChildren<QLabel*>()) {
        const QString t = l->text();
        const qsizetype amp = t.indexOf('&');
        if (amp >= 0 && amp + 1 < t.size() && t[amp + 1] != '&' && l->buddy() == nullptr)
            out.push_back(t.toStdString());
    }
    return out;
}
