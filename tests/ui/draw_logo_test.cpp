// The transparent drawing of the logo: a pixel of the transparent colour shows what was there
// before, every other pixel shows the bitmap, and a missing painter or bitmap draws nothing.
#include "ui/draw_logo.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {

const QColor kBackground(0xd4, 0xd0, 0xc8);  // a window's face colour

QImage Background(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kBackground);
    return image;
}

// Every pixel of `drawn` inside the bitmap's place at (x, y) is the background where the bitmap
// has the transparent colour and the bitmap's own pixel elsewhere; outside it is untouched.
void ExpectTransparentCopy(const QImage& drawn, const QImage& bitmap, int x, int y,
                           QRgb transparent) {
    int shown = 0, kept = 0;
    for (int py = 0; py < drawn.height(); ++py)
        for (int px = 0; px < drawn.width(); ++px) {
            const int bx = px - x, by = py - y;
            const bool inside = bx >= 0 && by >= 0 && bx < bitmap.width() && by < bitmap.height();
            QRgb want = kBackground.rgb();
            if (inside && (bitmap.pixel(bx, by) | 0xFF000000u) != (transparent | 0xFF000000u)) {
                want = bitmap.pixel(bx, by) | 0xFF000000u;
                ++shown;
            } else if (inside) {
                ++kept;
            }
            ASSERT_EQ(drawn.pixel(px, py) | 0xFF000000u, want) << "pixel " << px << "," << py;
        }
    EXPECT_GT(shown, 0);
    EXPECT_GT(kept, 0);
}

// A small bitmap with white, nearly white and coloured pixels.
QImage SmallBitmap() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(254, 255, 255));  // not the transparent colour: drawn
    image.setPixel(2, 1, qRgb(255, 0, 255));
    image.setPixel(3, 2, qRgb(20, 200, 40));
    return image;
}

TEST(DrawLogo, TransparentColourShowsTheBackgroundAndOtherColoursTheBitmap) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("small.png");
    const QImage bitmap = SmallBitmap();
    ASSERT_TRUE(bitmap.save(file));

    struct Case {
        QRgb transparent;
        int x, y;
    };
    for (const Case c : {Case{qRgb(255, 255, 255), 2, 1}, Case{qRgb(255, 0, 255), 0, 0},
                         Case{qRgb(255, 255, 255), -1, -1}}) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.transparent << " at " << c.x << "," << c.y);
        QImage drawn = Background(8, 6);
        QPainter painter(&drawn);
        DrawTransparentBitmap(c.x, c.y, file, QColor::fromRgb(c.transparent), &painter);
        painter.end();
        ExpectTransparentCopy(drawn, bitmap, c.x, c.y, c.transparent);
    }
}

TEST(DrawLogo, LogoIsDrawnWithWhiteTransparentAtItsPlace) {
    const QImage logo(kLogoBitmap);
    ASSERT_FALSE(logo.isNull()) << "the logo is not in the resources";
    EXPECT_EQ(logo.size(), QSize(113, 75));
    QImage drawn = Background(180, 110);
    QPainter painter(&drawn);
    DrawLogo(55, 20, &painter);
    painter.end();
    ExpectTransparentCopy(drawn, logo.convertToFormat(QImage::Format_RGB32), 55, 20,
                          qRgb(255, 255, 255));
}

TEST(DrawLogo, NoPainterOrNoBitmapDrawsNothing) {
    DrawLogo(10, 10, nullptr);
    QImage drawn = Background(20, 20);
    QPainter painter(&drawn);
    DrawTransparentBitmap(0, 0, QStringLiteral(":/zeltennis/no-such.png"), Qt::white, &painter);
    DrawTransparentBitmap(0, 0, QStringLiteral("/nonexistent/logo.png"), Qt::white, &painter);
    painter.end();
    EXPECT_EQ(drawn, Background(20, 20));
}

TEST(DrawLogo, IconHasTheSizesOfADesktop) {
    const QIcon icon = ZelTennisIcon();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        EXPECT_EQ(icon.pixmap(size).size(), QSize(size, size));
    }
}

}  // namespace
