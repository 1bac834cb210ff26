/*
 * Each call builds its box on the stack and blocks in exec until the operator answers, so the
 * answer is ready on return.
 */
#include "ui/message_box.h"

bool AskYesNo(QWidget* parent, const QString& text, QMessageBox::Icon icon) {
    QMessageBox box(icon, kMessageCaption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    // Esc, or closing the box from its title bar, counts as this button, so nothing but a pressed
    // Yes returns true.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void ShowMessage(QWidget* parent, const QString& text, QMessageBox::Icon icon) {
    QMessageBox box(icon, kMessageCaption, text, QMessageBox::Ok, parent);
    box.exec();
}

void ShowPlainMessage(QWidget* parent, const QString& text) {
    ShowMessage(parent, text, QMessageBox::NoIcon);
}

bool AskQuestion(QWidget* parent, const QString& text) { return AskYesNo(parent, text); }

bool AskInformationQuestion(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Information, kMessageCaption, text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
