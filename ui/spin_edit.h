#pragma once
// An edit for a whole number with its up-down arrows. Unlike a plain spin box, any text can be
// typed: the window validates it when it takes the value over, with the standard messages, so an
// operator who types 100 into a 0 to 99 field is told so instead of the key being swallowed. The
// arrows (buttons, Up/Down keys, wheel) step from the current number and wrap around the range,
// or, after setWrapping(false), stop at its ends.
//
// A field that acts at once (the main window's team scores) takes its value when the operator
// commits it: Enter in the field, leaving it (Tab, a click elsewhere), or an arrow step, never
// from half-typed text. Committed() is emitted then, when the text differs from what the field
// last showed or took; a receiver that refuses the value calls Refuse(), which keeps the text,
// puts the focus back and selects it, so that the next key replaces it.
//
// A field may show one value as blank (SetBlankValue): the editor's set scores show a set that
// has not been played (-1) as an empty field, and an empty field reads as that value.
//
// Screen readers read the number, its lower and upper bound through the properties value,
// minimum and maximum (Qt's accessibility bridge asks a spin box for them).
#include <QAbstractSpinBox>
#include <QString>
#include <QVariant>
#include <optional>

class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT
    Q_PROPERTY(QVariant value READ AccessibleValue)
    Q_PROPERTY(int minimum READ Lower)
    Q_PROPERTY(int maximum READ Upper)
  public:
    explicit SpinEdit(QWidget* parent = nullptr);

    void SetRange(int nLower, int nUpper);
    int Lower() const { return m_nLower; }
    int Upper() const { return m_nUpper; }
    // The value shown as an empty field (and read from one); none by default.
    void SetBlankValue(std::optional<int> value);

    QString Text() const;
    // Replaces the text (no change signal when it is the same text).
    void SetText(const QString& text);
    void SetValue(int value);
    // The same as SetValue for a field the window fills again and again (a refresh): while the
    // operator is typing in it (it has the focus and text not yet committed), the typed text
    // stays.
    void ShowValue(int value);
    // The number the text reads as (the blank value for an empty field); false for text that is
    // no whole number.
    bool ReadValue(int& value) const;

    // The text is refused: it stays, with the focus, selected.
    void Refuse();

    void stepBy(int steps) override;

  Q_SIGNALS:
    // The text changed, by typing or by an arrow (not by SetText).
    void Changed();
    // The operator committed a new text (see above).
    void Committed();

  protected:
    StepEnabled stepEnabled() const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    QString TextFor(int value) const;
    QVariant AccessibleValue() const;
    void Commit();

    int m_nLower = 0;
    int m_nUpper = 99;
    std::optional<int> m_blank;
    bool m_bSetting = false;
    QString m_strShown;  // the text last set or taken
    bool m_bCommitting = false;
    bool m_bRefused = false;
};

// The integer rules of the window's fields: optional blanks and sign around decimal digits.
inline constexpr char kMsgEnterInteger[] = "Please enter an integer.";
// "Please enter an integer between %1 and %2."
QString RangeMessage(int nLower, int nUpper);
// Null on text that is no integer.
bool ParseFieldInt(const QString& text, int& value);
