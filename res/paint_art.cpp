// Paints the program's artwork: the logo bitmap (113 x 75, white background, white is the
// transparent colour when it is drawn) and the application icon (SVG and PNG sizes). The marks are
// described once, as filled and stroked paths, and both the PNGs and the SVG are made from the same
// paths, so the two never drift apart.
//
// Usage: zeltennis-paint-art OUTDIR   (scripts/paint-art runs it into res/)
#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTextStream>
#include <cstdio>
#include <vector>

namespace {

struct Shape {
    QPainterPath path;
    QColor fill;    // invalid: not filled
    QColor stroke;  // invalid: not stroked
    qreal strokeWidth = 0;
};

// Colours of the mark. No colour is pure white: in the logo white means "transparent".
const QColor kPanel(0x1d, 0x2b, 0x3a);
const QColor kPanelRim(0x0b, 0x12, 0x1a);
const QColor kDigit(0xff, 0xb3, 0x1a);
const QColor kPost(0x4a, 0x55, 0x60);
const QColor kCourt(0x2e, 0x7d, 0x3c);
const QColor kLine(0xf2, 0xf2, 0xea);
const QColor kBall(0xd2, 0xe4, 0x2c);
const QColor kBallRim(0x8c, 0x9a, 0x14);
const QColor kSeam(0xf6, 0xf6, 0xee);

// A seven-segment digit in the box (x, y, w, h) with segment thickness t.
QPainterPath Digit(int digit, qreal x, qreal y, qreal w, qreal h, qreal t) {
    // Segments a..g as bits 0..6.
    static const int kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const int s = kSegments[digit];
    const qreal g = t * 0.12;  // gap between segments
    const qreal mid = y + (h - t) / 2;
    QPainterPath p;
    auto seg = [&](int bit, qreal sx, qreal sy, qreal sw, qreal sh) {
        if (s & (1 << bit)) p.addRect(sx, sy, sw, sh);
    };
    seg(0, x + t + g, y, w - 2 * (t + g), t);                        // a
    seg(1, x + w - t, y + t + g, t, mid - y - t - 2 * g);            // b
    seg(2, x + w - t, mid + t + g, t, y + h - mid - 2 * t - 2 * g);  // c
    seg(3, x + t + g, y + h - t, w - 2 * (t + g), t);                // d
    seg(4, x, mid + t + g, t, y + h - mid - 2 * t - 2 * g);          // e
    seg(5, x, y + t + g, t, mid - y - t - 2 * g);                    // f
    seg(6, x + t + g, mid, w - 2 * (t + g), t);                      // g
    return p;
}

// The ball with its two seams, centre (cx, cy), radius r.
void AddBall(std::vector<Shape>& shapes, qreal cx, qreal cy, qreal r) {
    QPainterPath ball;
    ball.addEllipse(QPointF(cx, cy), r, r);
    shapes.push_back({ball, kBall, kBallRim, r * 0.06});
    for (int side : {-1, 1}) {
        QPainterPath seam;
        seam.moveTo(cx + side * r * 0.52, cy - r * 0.82);
        seam.cubicTo(cx + side * r * 0.08, cy - r * 0.35, cx + side * r * 0.08, cy + r * 0.35,
                     cx + side * r * 0.52, cy + r * 0.82);
        shapes.push_back({seam, QColor(), kSeam, r * 0.12});
    }
}

// The scoreboard: a dark panel on two posts showing "6 4", a serve mark between the digits.
void AddBoard(std::vector<Shape>& shapes, QRectF panel, qreal postBottom) {
    const qreal u = panel.height() / 42.0;  // drawn at 42 units high
    for (qreal px : {panel.left() + panel.width() * 0.22, panel.left() + panel.width() * 0.72}) {
        QPainterPath post;
        post.addRect(px, panel.bottom() - u, 4 * u, postBottom - panel.bottom() + u);
        shapes.push_back({post, kPost, QColor(), 0});
    }
    QPainterPath face;
    face.addRoundedRect(panel, 4 * u, 4 * u);
    shapes.push_back({face, kPanel, kPanelRim, 1.5 * u});
    const qreal dw = 18 * u, dh = 30 * u, t = 3.5 * u, dy = panel.top() + 6 * u;
    shapes.push_back({Digit(6, panel.left() + 10 * u, dy, dw, dh, t), kDigit, QColor(), 0});
    shapes.push_back({Digit(4, panel.right() - 10 * u - dw, dy, dw, dh, t), kDigit, QColor(), 0});
    QPainterPath serve;
    serve.addEllipse(QPointF(panel.center().x(), dy + 4 * u), 2.5 * u, 2.5 * u);
    shapes.push_back({serve, kDigit, QColor(), 0});
}

// The logo: the scoreboard above a strip of court, the ball in front of the board's corner.
std::vector<Shape> LogoShapes() {
    std::vector<Shape> shapes;
    QPainterPath court;
    court.addRoundedRect(QRectF(2, 60, 109, 12), 3, 3);
    shapes.push_back({court, kCourt, QColor(), 0});
    QPainterPath line;
    line.addRect(QRectF(6, 65.5, 101, 1.5));
    shapes.push_back({line, kLine, QColor(), 0});
    AddBoard(shapes, QRectF(4, 4, 76, 42), 62);
    AddBall(shapes, 88, 43, 19);
    return shapes;
}

// The icon on a 256 x 256 canvas with a transparent background.
std::vector<Shape> IconShapes() {
    std::vector<Shape> shapes;
    QPainterPath court;
    court.addRoundedRect(QRectF(8, 196, 240, 44), 12, 12);
    shapes.push_back({court, kCourt, QColor(), 0});
    AddBoard(shapes, QRectF(8, 24, 200, 116), 204);
    AddBall(shapes, 188, 182, 58);
    return shapes;
}

void Paint(QPainter& painter, const std::vector<Shape>& shapes) {
    for (const Shape& s : shapes) {
        painter.setBrush(s.fill.isValid() ? QBrush(s.fill) : QBrush(Qt::NoBrush));
        if (s.stroke.isValid()) {
            QPen pen(s.stroke, s.strokeWidth);
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
        } else {
            painter.setPen(Qt::NoPen);
        }
        painter.drawPath(s.path);
    }
}

QString SvgPathData(const QPainterPath& path) {
    QString d;
    QTextStream out(&d);
    out.setRealNumberPrecision(5);
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
            case QPainterPath::MoveToElement:
                out << (d.isEmpty() ? "" : " ") << "M" << e.x << "," << e.y;
                break;
            case QPainterPath::LineToElement:
                out << " L" << e.x << "," << e.y;
                break;
            case QPainterPath::CurveToElement:
                out << " C" << e.x << "," << e.y;
                break;
            case QPainterPath::CurveToDataElement:
                out << " " << e.x << "," << e.y;
                break;
        }
    }
    return d;
}

bool WriteSvg(const QString& file, const std::vector<Shape>& shapes, int size) {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return false;
    QTextStream out(&f);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<!-- ZelTennis application icon; made by res/paint_art.cpp (scripts/paint-art) -->\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << size << "\" height=\"" << size
        << "\" viewBox=\"0 0 " << size << " " << size << "\">\n";
    for (const Shape& s : shapes) {
        out << "  <path d=\"" << SvgPathData(s.path) << "\" fill=\""
            << (s.fill.isValid() ? s.fill.name() : QString("none")) << "\"";
        if (s.stroke.isValid())
            out << " stroke=\"" << s.stroke.name() << "\" stroke-width=\"" << s.strokeWidth
                << "\" stroke-linecap=\"round\"";
        out << "/>\n";
    }
    out << "</svg>\n";
    return out.status() == QTextStream::Ok && f.flush();
}

// The logo is a bitmap with white as its transparent colour: antialiased edges towards the
// background that come out nearly white are made white, so no pale fringe shows on a grey window.
QImage PaintLogo() {
    QImage image(113, 75, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Paint(painter, LogoShapes());
    painter.end();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() >= 0xF8 && c.green() >= 0xF8 && c.blue() >= 0xF8)
                image.setPixelColor(x, y, Qt::white);
        }
    return image;
}

QImage PaintIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 256.0, size / 256.0);
    Paint(painter, IconShapes());
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zeltennis-paint-art OUTDIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    bool ok = PaintLogo().save(dir + "/logo.png");
    ok = WriteSvg(dir + "/icons/zeltennis.svg", IconShapes(), 256) && ok;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        ok = PaintIcon(size).save(QString("%1/icons/zeltennis-%2.png").arg(dir).arg(size)) && ok;
    if (!ok) {
        std::fprintf(stderr, "zeltennis-paint-art: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
