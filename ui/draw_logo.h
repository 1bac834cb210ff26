#pragma once
// The program's logo and icon. The logo is a bitmap whose white pixels are transparent: the main
// window draws it at (10, 10), the About window at (55, 20), the System Information window at
// (17, 17), each from its paint handler.
#include <QColor>
#include <QIcon>
#include <QString>

class QPainter;

// The logo bitmap in the program's resources (113 x 75).
inline const QString kLogoBitmap = QStringLiteral(":/zeltennis/logo.png");

// Draws the bitmap with its top-left corner at (x, y) of pDC, leaving the pixels of colour
// crTransparent unpainted (the background shows through them). The picture reaches pDC in one
// step, so a window never shows it half drawn. Nothing is drawn when pDC is null or the bitmap
// cannot be loaded. The painter stays the caller's.
void DrawTransparentBitmap(int x, int y, const QString& bitmap, const QColor& crTransparent,
                           QPainter* pDC);

// DrawTransparentBitmap(x, y, kLogoBitmap, white, pDC).
void DrawLogo(int x, int y, QPainter* pDC);

// The application icon in the sizes 16 to 256 (window icon of every window).
QIcon ZelTennisIcon();
