#pragma once
// A plain stand-in for the program's logo and icon, drawn in code, used until the logo artwork
// is part of the program's resources. The logo is 113 x 75 on white; white is its transparent
// colour.
#include <QIcon>
#include <QPixmap>

class QPainter;

QPixmap PlaceholderLogo();
QIcon PlaceholderIcon();
// Draws a bitmap at (x, y) with white as the transparent colour.
void DrawPlaceholderLogo(int x, int y, QPainter& painter);
