#include "ui/spin_edit.h"

#include <QLineEdit>
#include <algorithm>

CSpinEdit::CSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    setAccelerated(false);
}

void CSpinEdit::SetRange(int nMin, int nMax) {
    m_nMin = nMin;
    m_nMax = nMax;
}

void CSpinEdit::SetValue(int n) { lineEdit()->setText(QString::number(n)); }

void CSpinEdit::SetText(const QString& text) { lineEdit()->setText(text); }

std::optional<int> CSpinEdit::Value() const {
    bool ok = false;
    const int n = text().trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return n;
}

void CSpinEdit::stepBy(int steps) {
    // A text that is no number steps from the nearest end of the range.
    long long n = Value().value_or(steps > 0 ? m_nMin - 1 : m_nMax + 1);
    if (n < m_nMin - 1 || n > m_nMax + 1) n = std::clamp<long long>(n, m_nMin, m_nMax);
    n += steps;
    if (wrapping()) {
        const long long span = static_cast<long long>(m_nMax) - m_nMin + 1;
        n = m_nMin + (((n - m_nMin) % span) + span) % span;
    } else {
        n = std::clamp<long long>(n, m_nMin, m_nMax);
    }
    SetValue(static_cast<int>(n));
    lineEdit()->selectAll();
}

QValidator::State CSpinEdit::validate(QString& input, int&) const {
    // Anything may be typed: the dialog's check on OK says what is wrong with it.
    (void)input;
    return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled CSpinEdit::stepEnabled() const {
    if (wrapping()) return StepUpEnabled | StepDownEnabled;
    const std::optional<int> n = Value();
    if (!n) return StepUpEnabled | StepDownEnabled;
    StepEnabled e = StepNone;
    if (*n < m_nMax) e |= StepUpEnabled;
    if (*n > m_nMin) e |= StepDownEnabled;
    return e;
}
