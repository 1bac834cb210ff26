#pragma once
// An edit for a whole number with its up-down arrows. Unlike a plain spin box, any text can be
// typed: the window validates it when it takes the value over, with the standard messages, so an
// operator who types 100 into a 0 to 99 field is told so instead of the key being swallowed. The
// arrows (buttons, Up/Down keys, wheel) step from the current number and wrap around the range,
// or, after setWrapping(false), stop at its ends.
#include <QAbstractSpinBox>
#include <QString>

class CZelTenSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
  public:
    explicit CZelTenSpinEdit(QWidget* parent = nullptr);

    void SetRange(int nLower, int nUpper);
    int Lower() const { return m_nLower; }
    int Upper() const { return m_nUpper; }

    QString Text() const;
    // Replaces the text (no change signal when it is the same text).
    void SetText(const QString& text);
    void SetValue(int value) { SetText(QString::number(value)); }

    void stepBy(int steps) override;

  Q_SIGNALS:
    // The text changed, by typing or by an arrow (not by SetText).
    void Changed();

  protected:
    StepEnabled stepEnabled() const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

  private:
    int m_nLower = 0;
    int m_nUpper = 99;
    bool m_bSetting = false;
};

// The integer rules of the window's fields: optional blanks and sign around decimal digits.
inline constexpr char kMsgEnterInteger[] = "Please enter an integer.";
// "Please enter an integer between %1 and %2."
QString RangeMessage(int nLower, int nUpper);
// Null on text that is no integer.
bool ParseFieldInt(const QString& text, int& value);
