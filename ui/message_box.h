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
