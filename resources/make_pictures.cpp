// Draws the program's seven pictures into PNG files:
//   168 add.png              the add half, 23 x 20          171 remove.png           the remove half, 22 x 20
//   169 add-disabled.png     the add half, dimmed           172 remove-disabled.png  the remove half, dimmed
//   170 add-pressed.png      the add half, pressed          173 remove-pressed.png   the remove half, pressed
//   174 icon-reflection.png  the About picture, 249 x 256: the program's mark with its reflection
//
// The two halves join into one 45 x 20 strip: the add half carries the left edge and the
// divider, the remove half the right edge. Every half is fully opaque, so that drawing one look
// over another leaves nothing of the first.
//
// Not part of the normal build. To remake the pictures:
//   cmake --build build --target make_pictures && build/make_pictures resources

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cstdio>

namespace {

struct Look {
    QColor top, bottom;      // background gradient
    QColor edgeTop, edge, edgeBottom;
    QColor innerTop;         // the row just inside the top edge
    QColor glyph;
};

const Look kNormal{QColor(0xff, 0xff, 0xff), QColor(0xe8, 0xe8, 0xe8), QColor(0xb0, 0xb0, 0xb0),
                   QColor(0xa2, 0xa2, 0xa2), QColor(0x8a, 0x8a, 0x8a), QColor(0xff, 0xff, 0xff),
                   QColor(0x45, 0x45, 0x45)};
const Look kDisabled{QColor(0xfa, 0xfa, 0xfa), QColor(0xf1, 0xf1, 0xf1), QColor(0xd6, 0xd6, 0xd6),
                     QColor(0xd2, 0xd2, 0xd2), QColor(0xc8, 0xc8, 0xc8), QColor(0xfc, 0xfc, 0xfc),
                     QColor(0xc4, 0xc4, 0xc4)};
const Look kPressed{QColor(0xbf, 0xbf, 0xbf), QColor(0xd4, 0xd4, 0xd4), QColor(0x80, 0x80, 0x80),
                    QColor(0x85, 0x85, 0x85), QColor(0x78, 0x78, 0x78), QColor(0xa8, 0xa8, 0xa8),
                    QColor(0x1c, 0x1c, 0x1c)};

// One half of the strip. leftEdge: the half draws the strip's left edge at x = 0; the divider
// or the right edge is always the half's last column.
QImage Half(int width, bool plus, const Look& look)
{
    const int height = 20;
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter p(&image);
    const int x0 = plus ? 1 : 0;           // first column inside the edges
    const int x1 = width - 2;              // last column inside the edges

    QLinearGradient fill(0, 1, 0, height - 2);
    fill.setColorAt(0, look.top);
    fill.setColorAt(1, look.bottom);
    p.fillRect(0, 0, width, height, fill);
    p.fillRect(x0, 1, x1 - x0 + 1, 1, look.innerTop);

    p.fillRect(0, 0, width, 1, look.edgeTop);
    p.fillRect(0, height - 1, width, 1, look.edgeBottom);
    if (plus)
        p.fillRect(0, 1, 1, height - 2, look.edge);
    p.fillRect(width - 1, 1, 1, height - 2, look.edge);

    // The glyph: 8 pixels across, strokes 2 pixels thick, on whole pixels.
    const int cx = plus ? 7 : 6;
    p.fillRect(cx, 9, 8, 2, look.glyph);
    if (plus)
        p.fillRect(cx + 3, 6, 2, 8, look.glyph);
    return image;
}

QPainterPath Pill(const QRectF& r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// The mark: a rounded quote pill, a dark symbol part holding a "Z" and a green price part
// holding a rising chart, with a soft shadow. Drawn on a transparent picture of the given size.
QImage Mark(QSize size, const QRectF& pill)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = 30;
    const QPainterPath shape = Pill(pill, radius);

    // Soft shadow: a few widening, fading copies below the pill.
    for (int i = 6; i >= 1; --i) {
        QColor shade(0, 0, 0, 10);
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawPath(Pill(pill.adjusted(-i * 0.8, i * 0.6, i * 0.8, i * 1.1), radius + i));
    }

    const double split = pill.left() + 80;
    p.save();
    p.setClipPath(shape);
    QLinearGradient slate(0, pill.top(), 0, pill.bottom());
    slate.setColorAt(0, QColor(0x4b, 0x55, 0x63));
    slate.setColorAt(1, QColor(0x25, 0x2b, 0x33));
    p.fillRect(QRectF(pill.left(), pill.top(), split - pill.left(), pill.height()), slate);
    QLinearGradient green(0, pill.top(), 0, pill.bottom());
    green.setColorAt(0, QColor(0x5c, 0xd6, 0x6e));
    green.setColorAt(1, QColor(0x1b, 0x93, 0x3b));
    p.fillRect(QRectF(split, pill.top(), pill.right() - split, pill.height()), green);
    p.fillRect(QRectF(split - 1, pill.top(), 2, pill.height()), QColor(255, 255, 255, 70));

    // The chart: an area under a rising line, then the line with an arrow head.
    const QPolygonF line{QPointF(split + 14, pill.bottom() - 26), QPointF(split + 36, pill.bottom() - 44),
                         QPointF(split + 54, pill.bottom() - 36), QPointF(split + 78, pill.bottom() - 62),
                         QPointF(split + 96, pill.bottom() - 76)};
    QPolygonF area = line;
    area << QPointF(line.last().x(), pill.bottom()) << QPointF(line.first().x(), pill.bottom());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 48));
    p.drawPolygon(area);
    QPen pen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(line.mid(0, line.size() - 1) << QPointF(line.last().x() - 5, line.last().y() + 4));
    const QPointF tip(line.last().x() + 6, line.last().y() - 5);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF{tip, QPointF(tip.x() - 22, tip.y() + 3), QPointF(tip.x() - 3, tip.y() + 22)});

    // The "Z" of the symbol part.
    const double zx0 = pill.left() + 21, zx1 = split - 21;
    const double zy0 = pill.center().y() - 24, zy1 = pill.center().y() + 24;
    const double t = 9, dz = 13;
    const QPolygonF z{QPointF(zx0, zy0), QPointF(zx1, zy0), QPointF(zx1, zy0 + t), QPointF(zx0 + dz, zy1 - t),
                      QPointF(zx1, zy1 - t), QPointF(zx1, zy1), QPointF(zx0, zy1), QPointF(zx0, zy1 - t),
                      QPointF(zx1 - dz, zy0 + t), QPointF(zx0, zy0 + t)};
    p.setBrush(QColor(0xf4, 0xf6, 0xf8));
    p.drawPolygon(z);

    // Gloss over the upper half.
    QLinearGradient gloss(0, pill.top(), 0, pill.center().y());
    gloss.setColorAt(0, QColor(255, 255, 255, 105));
    gloss.setColorAt(1, QColor(255, 255, 255, 18));
    p.fillPath(Pill(QRectF(pill.left() + 3, pill.top() + 2, pill.width() - 6, pill.height() / 2), radius - 3),
               gloss);
    p.restore();

    // A fine dark rim.
    p.setPen(QPen(QColor(0, 0, 0, 70), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(Pill(pill.adjusted(0.75, 0.75, -0.75, -0.75), radius));
    return image;
}

QImage IconReflection()
{
    const QSize size(249, 256);
    const QRectF pill(22, 30, 204, 116);
    const QImage mark = Mark(size, pill);

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.drawImage(0, 0, mark);

    // The reflection: the pill mirrored below its bottom edge, fading out.
    const int floor = int(pill.bottom()) + 8;
    QImage mirrored = mark.copy(0, int(pill.top()), size.width(), int(pill.height()) + 2).mirrored(false, true);
    QImage fade(mirrored.size(), QImage::Format_ARGB32_Premultiplied);
    fade.fill(Qt::transparent);
    {
        QPainter f(&fade);
        f.drawImage(0, 0, mirrored);
        f.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient mask(0, 0, 0, 78);
        mask.setColorAt(0, QColor(0, 0, 0, 96));
        mask.setColorAt(1, QColor(0, 0, 0, 0));
        f.fillRect(fade.rect(), mask);
    }
    p.drawImage(0, floor, fade, 0, 0, size.width(), size.height() - floor);
    return image;
}

bool Save(const QImage& image, const QDir& dir, const char* name)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    if (!image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
        std::fprintf(stderr, "make_pictures: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}
}

int main(int argc, char** argv)
{
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    bool ok = true;
    ok &= Save(Half(23, true, kNormal), dir, "add.png");
    ok &= Save(Half(23, true, kDisabled), dir, "add-disabled.png");
    ok &= Save(Half(23, true, kPressed), dir, "add-pressed.png");
    ok &= Save(Half(22, false, kNormal), dir, "remove.png");
    ok &= Save(Half(22, false, kDisabled), dir, "remove-disabled.png");
    ok &= Save(Half(22, false, kPressed), dir, "remove-pressed.png");
    ok &= Save(IconReflection(), dir, "icon-reflection.png");
    return ok ? 0 : 1;
}
