#pragma once
// How the program's controls read to screen readers where Qt's own reading falls short (through
// Qt's accessibility bridge, which AT-SPI hands on):
// - the operator's main window is the program's frame (role Window, a frame to AT-SPI), not a
//   dialog, although it runs as one;
// - a combo box is named by what it is for ("Home player 1", its accessible name), with its
//   current entry as its value (Qt on Linux names it by the entry);
// - a link (CZelTenHyperLink) is a link, named by its text, with its target as description,
//   and can be pressed;
// - a label that shows a value beside a label of its own (MarkValueLabel) is named by that
//   label and gives the value as its value.
// Installed once, before the first window is shown; the windows that need it install it in their
// constructors, so that it is there whichever window comes first.
class QLabel;

void InstallAccessibility();
// `label` shows a value (a position number, a port number, a connection state); its accessible
// name says what the value is.
void MarkValueLabel(QLabel* label);
