#pragma once
// Dialog units: the window layouts are given in the units of a dialog template, where one
// horizontal unit is a quarter of the font's average character width and one vertical unit an
// eighth of its height. Converting through the font the window really uses keeps the layout's
// proportions at any font size and on high-DPI screens (Qt pixels are device-independent).
#include <QFont>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

class DialogUnits {
  public:
    explicit DialogUnits(const QFont& font);
    // Through the widget's own font.
    explicit DialogUnits(const QWidget* widget);

    // The font's base units: average character width and height in pixels.
    int BaseX() const { return m_nBaseX; }
    int BaseY() const { return m_nBaseY; }

    int X(int dlu) const;  // horizontal dialog units to pixels
    int Y(int dlu) const;  // vertical dialog units to pixels
    QSize Size(int width, int height) const;
    QRect Rect(int x, int y, int width, int height) const;

  private:
    int m_nBaseX;
    int m_nBaseY;
};

// After a layout in dialog units: every label, check box and radio button among `widgets` is
// made as wide as its text needs in the font it has, and a control that then lies under one to
// its left (on the same line) moves right past it, keeping `gap` pixels. Returns the rightmost
// edge, for a window that must grow to hold it. Dialog units follow the font's average letter,
// not each text, so a text written to fit one font may not fit another.
int FitTexts(const std::vector<QWidget*>& widgets, int gap);

// The name the About and System Information windows were written with.
using CDialogUnits = DialogUnits;
