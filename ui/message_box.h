#pragma once
// The program's message boxes: caption "ZelTennis", the texts as given by the caller.
#include <QMessageBox>
#include <QString>

inline constexpr char kMessageCaption[] = "ZelTennis";

// A Yes/No question with No as the default button; TRUE only for Yes.
bool AskYesNo(QWidget* parent, const QString& text, QMessageBox::Icon icon = QMessageBox::NoIcon);
// A message with an OK button, modal to parent.
void ShowMessage(QWidget* parent, const QString& text,
                 QMessageBox::Icon icon = QMessageBox::Warning);

// The line every destructive question ends with.
inline constexpr char kAreYouSure[] = "\n\n\tAre you sure?";
// A message of the dialogs: OK only, no icon.
void ShowPlainMessage(QWidget* parent, const QString& text);
// A question before a destructive action: Yes and No, No the default (and Esc), no icon.
bool AskQuestion(QWidget* parent, const QString& text);
// A question that expects Yes: Yes and No, Yes the default, the information icon.
bool AskInformationQuestion(QWidget* parent, const QString& text);
