#pragma once
// The checks of a dialog's fields when OK is pressed: each reads one field, and on a value it
// refuses shows what is wrong, puts the focus into that field and returns false, so the dialog
// stays open with the operator's text in place. Texts cross into the configuration as Latin-1
// (ui/qt_text.h); a character the file cannot hold is refused here.
#include <QString>
#include <string>

class QLineEdit;
class QWidget;
class SpinEdit;

bool ExchangeInt(QWidget* dialog, SpinEdit* field, int nMin, int nMax, int* pValue);
// nMaxChars -1: no limit.
bool ExchangeText(QWidget* dialog, QLineEdit* field, int nMaxChars, std::string* pValue);

// A label's text as a control's accessible name: the mnemonic marker '&' removed ("&&" stays one
// '&').
QString WithoutMnemonic(const QString& text);
