#pragma once
// What a screen reader meets in a window, read the way it reads it: the whole tree of Qt's
// accessibility interfaces (what the AT-SPI bridge hands out), from the window down. Each problem
// is one line naming the path to the control:
// - a control (button, box, field, list, link) without a name;
// - a role that is not the control's (the operator's main window as a dialog, a link as text);
// - a name that is not the one the window gives the control (a combo box named by its current
//   entry);
// - a number that reads 0 for its value, lower and upper bound alike;
// - a label whose shown text a reader cannot reach, a link whose target it cannot reach;
// - an edit described by its placeholder (an example value read out as if it were a value).
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QWidget>
#include <set>
#include <string>
#include <vector>

namespace accessible_tree {

inline std::string Utf8(const QString& s) { return s.toStdString(); }

inline std::string RoleName(QAccessible::Role role) {
    const char* key = QMetaEnum::fromType<QAccessible::Role>().valueToKey(role);
    return key ? key : "role " + std::to_string(static_cast<int>(role));
}

inline bool IsControl(QAccessible::Role role) {
    switch (role) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::EditableText:
        case QAccessible::SpinBox:
        case QAccessible::Link:
        case QAccessible::Tree:
        case QAccessible::Table:
        case QAccessible::List:
        case QAccessible::Slider:
        case QAccessible::Dialog:
        case QAccessible::Window:
        case QAccessible::MenuItem:
        case QAccessible::PageTab:
            return true;
        default:
            return false;
    }
}

// The roles a widget of this kind may have; empty: no rule.
inline std::set<QAccessible::Role> RolesFor(QObject* o, bool bMainWindow) {
    if (o->inherits("CZelTenHyperLink")) return {QAccessible::Link};
    if (o->inherits("QDialog") || o->isWidgetType()) {
        auto* w = static_cast<QWidget*>(o);
        if (w->isWindow() && o->inherits("QDialog"))
            return {bMainWindow ? QAccessible::Window : QAccessible::Dialog};
    }
    if (auto* b = qobject_cast<QPushButton*>(o))
        return {b->isCheckable() ? QAccessible::CheckBox : QAccessible::PushButton};
    if (qobject_cast<QCheckBox*>(o)) return {QAccessible::CheckBox};
    if (qobject_cast<QRadioButton*>(o)) return {QAccessible::RadioButton};
    if (qobject_cast<QComboBox*>(o)) return {QAccessible::ComboBox};
    if (qobject_cast<QAbstractSpinBox*>(o)) return {QAccessible::SpinBox};
    if (qobject_cast<QLineEdit*>(o) || qobject_cast<QTextEdit*>(o) ||
        qobject_cast<QPlainTextEdit*>(o))
        return {QAccessible::EditableText};
    if (qobject_cast<QLabel*>(o)) return {QAccessible::StaticText};
    if (qobject_cast<QAbstractItemView*>(o))
        return {QAccessible::Tree, QAccessible::Table, QAccessible::List};
    return {};
}

// The edit inside a spin box or an editable combo box is part of that control.
inline bool IsInnerEdit(QObject* o) {
    QObject* parent = o->parent();
    return qobject_cast<QLineEdit*>(o) &&
           (qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent));
}

inline void Walk(QAccessibleInterface* a, const std::string& path, bool bMainWindow, int depth,
                 std::vector<std::string>& problems) {
    if (a == nullptr || !a->isValid() || depth > 40) return;
    const QAccessible::State state = a->state();
    if (state.invisible) return;
    QObject* o = a->object();
    const QAccessible::Role role = a->role();
    const QString name = a->text(QAccessible::Name);
    const std::string here =
        path + "/" + RoleName(role) + "[" + Utf8(name) + "]" +
        (o ? std::string("(") + o->metaObject()->className() + ")" : std::string());
    if (o != nullptr && IsInnerEdit(o)) return;

    if (IsControl(role) && name.trimmed().isEmpty()) problems.push_back(here + ": no name");
    if (o != nullptr) {
        const std::set<QAccessible::Role> roles = RolesFor(o, bMainWindow && depth == 0);
        if (!roles.empty() && roles.count(role) == 0)
            problems.push_back(here + ": wrong role " + RoleName(role));
        if (o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (!w->accessibleName().isEmpty() && name != w->accessibleName())
                problems.push_back(here + ": named \"" + Utf8(name) + "\", not \"" +
                                   Utf8(w->accessibleName()) + "\"");
        }
        if (auto* label = qobject_cast<QLabel*>(o);
            label && !label->text().isEmpty() && !Qt::mightBeRichText(label->text())) {
            // The text as shown: a mnemonic's '&' is no character of it.
            QString shown = label->text();
            shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
            shown.remove(QLatin1Char('&'));
            shown.replace(QStringLiteral("\x01"), QStringLiteral("&"));
            const QString read =
                name + " " + a->text(QAccessible::Value) + " " + a->text(QAccessible::Description);
            if (!read.contains(shown))
                problems.push_back(here + ": its text \"" + Utf8(shown) + "\" cannot be read");
        }
        if (o->inherits("CZelTenHyperLink")) {
            const QString target = o->property("url").toString();
            if (!target.isEmpty() && !a->text(QAccessible::Description).contains(target))
                problems.push_back(here + ": its target " + Utf8(target) + " cannot be read");
        }
        if (auto* edit = qobject_cast<QLineEdit*>(o);
            edit && !edit->placeholderText().isEmpty() &&
            a->text(QAccessible::Description) == edit->placeholderText())
            problems.push_back(here + ": described by its placeholder \"" +
                               Utf8(edit->placeholderText()) + "\"");
    }
    if (QAccessibleValueInterface* v = a->valueInterface()) {
        if (v->currentValue().toDouble() == 0 && v->minimumValue().toDouble() == 0 &&
            v->maximumValue().toDouble() == 0)
            problems.push_back(here + ": value, lower and upper bound all read 0");
    }
    // The cells of a list are its own business (the list tests read them); a combo box's
    // drop-down list is a window that is not shown.
    if (role == QAccessible::Tree || role == QAccessible::Table || role == QAccessible::List ||
        role == QAccessible::ComboBox)
        return;
    for (int i = 0; i < a->childCount(); ++i)
        Walk(a->child(i), here, bMainWindow, depth + 1, problems);
}

// The problems of `window` (shown), whose own role is Window when it is the program's main
// window and Dialog otherwise.
inline std::vector<std::string> Problems(QWidget* window, bool bMainWindow) {
    std::vector<std::string> problems;
    Walk(QAccessible::queryAccessibleInterface(window), "", bMainWindow, 0, problems);
    return problems;
}

// How many controls the walk met, so that a test can tell that it walked something.
inline int CountControls(QAccessibleInterface* a, int depth = 0) {
    if (a == nullptr || depth > 40 || a->state().invisible) return 0;
    int n = IsControl(a->role()) ? 1 : 0;
    const QAccessible::Role role = a->role();
    if (role == QAccessible::Tree || role == QAccessible::Table || role == QAccessible::List ||
        role == QAccessible::ComboBox)
        return n;
    for (int i = 0; i < a->childCount(); ++i) n += CountControls(a->child(i), depth + 1);
    return n;
}

}  // namespace accessible_tree
