/*
 * An integer spin field that leaves typed text as it is: validate accepts everything, and the
 * number is read only when needed, through ParseFieldInt. Typing and stepping emit Changed, while
 * SetText does not, because it raises m_bSetting around the write. Steps work on the range from
 * SetRange and wrap unless wrapping is turned off.
 */
#include "ui/spin_edit.h"

#include <QLineEdit>
#include <algorithm>

CZelTenSpinEdit::CZelTenSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    setWrapping(true);
    setAccelerated(false);
    // Typing must not be corrected behind the operator's back; the window validates.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (!m_bSetting) emit Changed();
    });
}

void CZelTenSpinEdit::SetRange(int nLower, int nUpper) {
    m_nLower = nLower;
    m_nUpper = nUpper;
}

QString CZelTenSpinEdit::Text() const { return lineEdit()->text(); }

void CZelTenSpinEdit::SetText(const QString& text) {
    if (lineEdit()->text() == text) return;
    m_bSetting = true;
    lineEdit()->setText(text);
    m_bSetting = false;
}

void CZelTenSpinEdit::stepBy(int steps) {
    int value = 0;
    // Text that is no number counts as the lower bound: in the range 0 to 9, one step up from a
    // blank field gives 1.
    if (!ParseFieldInt(Text(), value)) value = m_nLower;
    const int span = m_nUpper - m_nLower + 1;
    if (span <= 0) return;
    if (!wrapping()) {
        // A field that does not wrap stops at the ends of its range.
        const long long next =
            std::clamp<long long>(static_cast<long long>(value) + steps, m_nLower, m_nUpper);
        lineEdit()->setText(QString::number(static_cast<int>(next)));
        lineEdit()->selectAll();
        return;
    }
    // Wrap around the range; a number outside it first comes back into it.
    long long next = static_cast<long long>(value) - m_nLower + steps;
    // In the range 0 to 9, one step up from 9 gives 10 and then 0. One step down from 0 gives -1,
    // which the remainder keeps negative, so the span is added and 9 comes out.
    next %= span;
    if (next < 0) next += span;
    lineEdit()->setText(QString::number(static_cast<int>(next) + m_nLower));
    lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled CZelTenSpinEdit::stepEnabled() const {
    if (isReadOnly()) return StepNone;
    int value = 0;
    if (wrapping() || !ParseFieldInt(Text(), value)) return StepUpEnabled | StepDownEnabled;
    StepEnabled e = StepNone;
    if (value < m_nUpper) e |= StepUpEnabled;
    if (value > m_nLower) e |= StepDownEnabled;
    return e;
}

QValidator::State CZelTenSpinEdit::validate(QString&, int&) const { return QValidator::Acceptable; }

void CZelTenSpinEdit::fixup(QString&) const {}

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
