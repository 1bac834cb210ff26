#pragma once
// A number field with a spinner, as the dialogs' forms have it: the operator may type any text,
// the arrows (and the Up and Down keys) step the number within the spinner's range, wrapping
// round where the field wraps, and the dialog checks the text on OK, with a range of its own that
// may be narrower than the spinner's (General Options' spinner runs to 99, OK takes up to 40).
#include <QAbstractSpinBox>
#include <optional>

class CSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
  public:
    explicit CSpinEdit(QWidget* parent = nullptr);

    void SetRange(int nMin, int nMax);
    int Minimum() const { return m_nMin; }
    int Maximum() const { return m_nMax; }
    // Shows the number.
    void SetValue(int n);
    // Any text, as the operator may type it.
    void SetText(const QString& text);
    // The number the text holds; empty for text that is not a whole number.
    std::optional<int> Value() const;

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

  protected:
    StepEnabled stepEnabled() const override;

  private:
    int m_nMin = 0;
    int m_nMax = 99;
};
