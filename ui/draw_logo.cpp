#include "ui/draw_logo.h"

#include <QBitmap>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

// The resources live in this static library; registering them here keeps the linker from
// dropping them from a program that uses the logo.
static void InitArtResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(zeltennis);
        return true;
    }();
    (void)done;
}

void DrawTransparentBitmap(int x, int y, const QString& bitmap, const QColor& crTransparent,
                           QPainter* pDC) {
    if (pDC == nullptr) return;
    InitArtResources();
    // The masked picture is made once per bitmap and colour; paint handlers run often.
    const QString key = QStringLiteral("zeltennis-transparent:%1:%2")
                            .arg(bitmap)
                            .arg(crTransparent.rgb(), 8, 16, QLatin1Char('0'));
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        if (!picture.load(bitmap)) return;
        picture.setMask(picture.createMaskFromColor(crTransparent, Qt::MaskInColor));
        QPixmapCache::insert(key, picture);
    }
    pDC->drawPixmap(x, y, picture);
}

void DrawLogo(int x, int y, QPainter* pDC) {
    DrawTransparentBitmap(x, y, kLogoBitmap, QColor(255, 255, 255), pDC);
}

QIcon ZelTennisIcon() {
    InitArtResources();
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/zeltennis/icons/zeltennis-%1.png").arg(size),
                     QSize(size, size));
    return icon;
}
