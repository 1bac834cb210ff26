#pragma once
// Dialog units: the windows' control places are given in the units of a dialog template
// (a quarter of the font's average character width across, an eighth of its height down), so
// the windows keep their proportions with any font the desktop uses.
#include <QFont>
#include <QRect>

class CDialogUnits {
  public:
    explicit CDialogUnits(const QFont& font);
    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int w, int h) const;
    QSize Size(int w, int h) const;

  private:
    int m_nBaseX;  // average character width, pixels
    int m_nBaseY;  // character height, pixels
};
