#include "ui/spin_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    setWrapping(true);
    setAccelerated(false);
    // Typing must not be corrected behind the operator's back; the window validates.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (!m_bSetting) emit Changed();
    });
}

void SpinEdit::SetRange(int nLower, int nUpper) {
    m_nLower = nLower;
    m_nUpper = nUpper;
}

void SpinEdit::SetBlankValue(std::optional<int> value) { m_blank = value; }

QString SpinEdit::Text() const { return lineEdit()->text(); }

QString SpinEdit::TextFor(int value) const {
    return m_blank && *m_blank == value ? QString() : QString::number(value);
}

void SpinEdit::SetText(const QString& text) {
    m_strShown = text;
    m_bRefused = false;
    if (lineEdit()->text() == text) return;
    m_bSetting = true;
    lineEdit()->setText(text);
    m_bSetting = false;
}

void SpinEdit::SetValue(int value) { SetText(TextFor(value)); }

void SpinEdit::ShowValue(int value) {
    // Typing: text not yet taken in the field that has its window's focus (also while another
    // window, a message box, is in front), or a refused text that waits to be replaced.
    QWidget* focus = window()->focusWidget();
    const bool bTyping =
        Text() != m_strShown && (m_bRefused || focus == this || focus == lineEdit());
    if (bTyping) {
        // The operator is typing: the new value becomes what the typing is compared with.
        m_strShown = TextFor(value);
        return;
    }
    SetValue(value);
}

bool SpinEdit::ReadValue(int& value) const {
    if (m_blank && Text().trimmed().isEmpty()) {
        value = *m_blank;
        return true;
    }
    return ParseFieldInt(Text(), value);
}

QVariant SpinEdit::AccessibleValue() const {
    int value = 0;
    return ReadValue(value) ? QVariant(value) : QVariant();
}

void SpinEdit::Refuse() {
    m_bRefused = true;
    setFocus(Qt::OtherFocusReason);
    lineEdit()->selectAll();
}

void SpinEdit::Commit() {
    // A receiver's message box takes the focus for a moment: that is no second commit.
    if (m_bCommitting) return;
    if (Text() == m_strShown && !m_bRefused) return;
    m_bCommitting = true;
    m_bRefused = false;
    emit Committed();
    if (!m_bRefused) m_strShown = Text();
    m_bCommitting = false;
}

void SpinEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) Commit();
    // The base class passes Enter on to the dialog (its default button).
    QAbstractSpinBox::keyPressEvent(event);
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
    QAbstractSpinBox::focusOutEvent(event);
    // Another window coming up (a message box, a menu) leaves the operator in the field.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    Commit();
}

void SpinEdit::stepBy(int steps) {
    int value = 0;
    if (!ReadValue(value)) value = m_nLower;
    const int span = m_nUpper - m_nLower + 1;
    if (span <= 0) return;
    long long next = 0;
    if (!wrapping()) {
        // A field that does not wrap stops at the ends of its range.
        next = std::clamp<long long>(static_cast<long long>(value) + steps, m_nLower, m_nUpper);
    } else {
        // Wrap around the range; a number outside it first comes back into it.
        next = static_cast<long long>(value) - m_nLower + steps;
        next %= span;
        if (next < 0) next += span;
        next += m_nLower;
    }
    lineEdit()->setText(TextFor(static_cast<int>(next)));
    lineEdit()->selectAll();
    Commit();
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
    if (isReadOnly()) return StepNone;
    int value = 0;
    if (wrapping() || !ReadValue(value)) return StepUpEnabled | StepDownEnabled;
    StepEnabled e = StepNone;
    if (value < m_nUpper) e |= StepUpEnabled;
    if (value > m_nLower) e |= StepDownEnabled;
    return e;
}

QValidator::State SpinEdit::validate(QString&, int&) const { return QValidator::Acceptable; }

void SpinEdit::fixup(QString&) const {}

QString RangeMessage(int nLower, int nUpper) {
    return QString("Please enter an integer between %1 and %2.").arg(nLower).arg(nUpper);
}

// Takes blanks around the number and one sign, so " +5 " gives 5. A lone sign or a number too big
// for int is refused, and value is then left unchanged.
bool ParseFieldInt(const QString& text, int& value) {
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    if (i == t.size()) return false;
    for (int k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') return false;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok) return false;
    value = v;
    return true;
}
