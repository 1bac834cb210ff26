/*
 * The four public functions differ only in icon, buttons and default; RunBox builds and runs the
 * box for all of them and returns the button pressed, which the two questions compare with Yes.
 */
#include "ui/message_boxes.h"

#include <QMessageBox>

namespace {

int RunBox(QWidget* parent, const QString& text, QMessageBox::Icon icon,
           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, QStringLiteral("ZelTennis"), text, buttons, parent);
    box.setObjectName(QStringLiteral("ZelTennisMessage"));
    // Names typed by the operator end up in these texts. Left to guess the format, Qt could take a
    // text containing tags for HTML and drop the tags from view.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    // Esc answers No where there is a No, so a stray Esc never confirms anything.
    if (buttons & QMessageBox::No) box.setEscapeButton(QMessageBox::No);
    return box.exec();
}

}  // namespace

void ShowMessage(QWidget* parent, const QString& text) {
    RunBox(parent, text, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok);
}

bool AskQuestion(QWidget* parent, const QString& text) {
    return RunBox(parent, text, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No,
                  QMessageBox::No) == QMessageBox::Yes;
}

bool AskInformationQuestion(QWidget* parent, const QString& text) {
    return RunBox(parent, text, QMessageBox::Information, QMessageBox::Yes | QMessageBox::No,
                  QMessageBox::Yes) == QMessageBox::Yes;
}

void ShowExclamation(QWidget* parent, const QString& text) {
    RunBox(parent, text, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok);
}
