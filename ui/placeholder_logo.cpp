/*
 * Paints a ball with two seams for both pictures; the logo adds the program's name below it and is
 * drawn with its white background masked out.
 */
#include "ui/placeholder_logo.h"

#include <QBitmap>
#include <QPainter>

namespace {
void DrawBall(QPainter& p, const QRectF& r) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 90, 20), 1.5));
    p.setBrush(QColor(205, 225, 40));
    p.drawEllipse(r);
    p.setBrush(Qt::NoBrush);
    // This seam colour is slightly off white, so the mask in DrawPlaceholderLogo does not make the
    // seams transparent.
    p.setPen(QPen(QColor(250, 250, 245), r.width() / 14));
    // Angles are in sixteenths of a degree from three o'clock: -60 * 16 with a span of 120 * 16
    // draws the right side of an ellipse centred on the ball's left edge.
    p.drawArc(r.adjusted(-r.width() * 0.55, 0, -r.width() * 0.45, 0), -60 * 16, 120 * 16);
    p.drawArc(r.adjusted(r.width() * 0.45, 0, r.width() * 0.55, 0), 120 * 16, 120 * 16);
}
}  // namespace

QPixmap PlaceholderLogo() {
    QPixmap pm(113, 75);
    pm.fill(Qt::white);
    QPainter p(&pm);
    DrawBall(p, QRectF(34, 4, 44, 44));
    p.setPen(QColor(20, 70, 40));
    QFont f("DejaVu Sans");
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 50, 113, 22), Qt::AlignCenter, "ZelTennis");
    return pm;
}

QIcon PlaceholderIcon() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    DrawBall(p, QRectF(2, 2, 28, 28));
    return QIcon(pm);
}

void DrawPlaceholderLogo(int x, int y, QPainter& painter) {
    // Made on every paint (the window paints rarely); a static pixmap would outlive the
    // application object.
    QPixmap logo = PlaceholderLogo();
    logo.setMask(logo.createMaskFromColor(Qt::white, Qt::MaskInColor));
    painter.drawPixmap(x, y, logo);
}
