#pragma once
// The message boxes of the dialogs, built in one place so that every box of a kind looks and
// answers the same. The title is always "ZelTennis". Each box is modal and returns the answer.
#include <QString>

class QWidget;

// A message: an OK button only, no icon.
void ShowMessage(QWidget* parent, const QString& text);
// A question before a destructive action: Yes and No, No the default, no icon. True for Yes.
bool AskQuestion(QWidget* parent, const QString& text);
// A question that expects Yes: Yes and No, Yes the default, the information icon.
bool AskInformationQuestion(QWidget* parent, const QString& text);
// An OK button only with the exclamation (warning) icon.
void ShowExclamation(QWidget* parent, const QString& text);

// The line every destructive question ends with.
inline constexpr char kAreYouSure[] = "\n\n\tAre you sure?";
