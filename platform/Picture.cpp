/*
 * Draws shapes, text and pictures into a QImage. Each drawing method returns early when there is
 * no usable target or nothing to draw, then paints in an inner block, so the QPainter has ended
 * before Changed runs and a repaint from there finds the image free. Colour, weight and text size
 * are read from the Graphics at each call. A Picture owns its image and lends it to a single
 * Graphics.
 */
#include "Picture.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {
// 72 pixels to the inch, in dots per metre.
constexpr int kDotsPerMetre = 2835;

// At this resolution one point is one pixel, so a TextSize of 12 means 12 pixels whatever the
// screen's own resolution is.
void SetFrameworkResolution(QImage& image)
{
    image.setDotsPerMeterX(kDotsPerMetre);
    image.setDotsPerMeterY(kDotsPerMetre);
}

void PrepareShapePainter(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
}
}

Graphics::Graphics(QImage* target) : mTarget(target) {}
Graphics::~Graphics() = default;

QFont Graphics::CurrentFont() const
{
    QFont font = QGuiApplication::font();
    if (TextSize > 0)
        font.setPointSizeF(TextSize);
    font.setBold(Bold);
    // Grey-level antialiasing: coloured fringes from subpixel rendering would not suit a
    // picture that is shown on any background.
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoSubpixelAntialias));
    return font;
}

double Graphics::StringWidth(const QString& text) const
{
    if (text.isEmpty())
        return 0;
    // Measured against the target, because the image's resolution decides the pixel size of the
    // font; at 96 dots per inch a 12-point font would take 16 pixels instead of 12, and the width
    // would not match what DrawString paints.
    if (mTarget && !mTarget->isNull())
        return QFontMetricsF(CurrentFont(), mTarget).horizontalAdvance(text);
    return QFontMetricsF(CurrentFont()).horizontalAdvance(text);
}

void Graphics::FillRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight)
{
    if (!mTarget || mTarget->isNull() || width <= 0 || height <= 0)
        return;
    {
        QPainter p(mTarget);
        PrepareShapePainter(p);
        p.setPen(Qt::NoPen);
        p.setBrush(ForeColor);
        // The arc arguments are full diameters while Qt takes radii: an arcWidth of 10 gives a
        // radius of 5.
        p.drawRoundedRect(QRectF(x, y, width, height), arcWidth / 2.0, arcHeight / 2.0);
    }
    Changed();
}

void Graphics::DrawRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight)
{
    if (!mTarget || mTarget->isNull() || width <= 0 || height <= 0)
        return;
    {
        QPainter p(mTarget);
        PrepareShapePainter(p);
        p.setBrush(Qt::NoBrush);
        // The inset used below would leave such a rectangle with a side of 0.
        if (width == 1 || height == 1) {
            // Nothing inside: the outline is the whole rectangle.
            p.fillRect(QRect(x, y, width, height), ForeColor);
        } else {
            // The pen's centre runs half a pixel inside the edge, so the outline covers the
            // outermost ring of whole pixels, and its outer edge follows the fill's arcs.
            QPen pen(ForeColor, 1.0);
            // Keeps the corners square when both radii are 0.
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            // With an arcWidth of 10 the pen's centre has radius 4.5, and half the pen's width
            // brings the outer edge to 5, the fill's radius. Arcs below 1 are held at 0 so the
            // radius cannot turn negative.
            const double rx = qMax(0.0, arcWidth / 2.0 - 0.5);
            const double ry = qMax(0.0, arcHeight / 2.0 - 0.5);
            p.drawRoundedRect(QRectF(x + 0.5, y + 0.5, width - 1, height - 1), rx, ry);
        }
    }
    Changed();
}

void Graphics::FillRect(int x, int y, int width, int height)
{
    if (!mTarget || mTarget->isNull() || width <= 0 || height <= 0)
        return;
    {
        QPainter p(mTarget);
        p.fillRect(QRect(x, y, width, height), ForeColor);
    }
    Changed();
}

void Graphics::DrawString(const QString& text, int x, int y, int wrapWidth, bool condense)
{
    if (!mTarget || mTarget->isNull() || text.isEmpty())
        return;
    {
        QPainter p(mTarget);
        const QFont font = CurrentFont();
        p.setFont(font);
        p.setPen(ForeColor);
        if (wrapWidth <= 0) {
            p.drawText(QPointF(x, y), text);
        } else if (condense) {
            // Text 200 wide with a wrapWidth of 150 is squeezed to 0.75 of its width at full
            // height; narrower text is left alone. The translation comes before the scale, so x
            // itself is not scaled.
            const double width = QFontMetricsF(font, mTarget).horizontalAdvance(text);
            p.translate(x, y);
            if (width > wrapWidth)
                p.scale(wrapWidth / width, 1.0);
            p.drawText(QPointF(0, 0), text);
        } else {
            // Lines of at most wrapWidth, the first with its baseline at y.
            QTextLayout layout(text, font, mTarget);
            QTextOption option;
            // A single word wider than wrapWidth is broken inside rather than running past the
            // edge.
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            double top = 0;
            double firstAscent = -1;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(wrapWidth);
                line.setPosition(QPointF(0, top));
                if (firstAscent < 0)
                    firstAscent = line.ascent();
                top += line.height();
            }
            layout.endLayout();
            // The layout counts from the top of its first line, so it is moved up by that line's
            // ascent: for y = 50 and an ascent of 12 it starts at 38, and the baseline falls on
            // 50.
            layout.draw(&p, QPointF(x, y - firstAscent));
        }
    }
    Changed();
}

void Graphics::DrawPicture(const Picture& picture, int x, int y)
{
    if (!mTarget || mTarget->isNull() || picture.Image().isNull())
        return;
    {
        QPainter p(mTarget);
        if (picture.Transparent == 1) {
            // Works on a copy with an alpha channel, so the source keeps its white pixels. The
            // test ignores alpha and matches pure white alone: 0xFFFFFFFF becomes 0, while
            // 0xFFFFFFFE stays.
            QImage keyed = picture.Image().convertToFormat(QImage::Format_ARGB32);
            for (int row = 0; row < keyed.height(); ++row) {
                auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(row));
                for (int col = 0; col < keyed.width(); ++col)
                    if ((line[col] & 0x00FFFFFFu) == 0x00FFFFFFu)
                        line[col] = 0;
            }
            p.drawImage(QPoint(x, y), keyed);
        } else {
            p.drawImage(QPoint(x, y), picture.Image());
        }
    }
    Changed();
}

// Negative sizes count as 0 and give a null image. A new QImage has undefined pixels, hence the
// fill. The depth is just recorded; the pixels are 32-bit for any value.
Picture::Picture(int width, int height, int depth)
    : mImage(qMax(0, width), qMax(0, height), QImage::Format_RGB32), mDepth(depth)
{
    if (!mImage.isNull()) {
        mImage.fill(Qt::white);
        SetFrameworkResolution(mImage);
    }
}

// The image keeps its own format and resolution, so the same TextSize can cover a different number
// of pixels here.
Picture::Picture(QImage image) : mImage(std::move(image)) {}

// Made on first use and then kept, so colour and font settings persist between calls. It holds the
// address of mImage and must not be used after the picture is gone.
Graphics& Picture::GetGraphics()
{
    if (!mGraphics)
        mGraphics = std::make_unique<Graphics>(&mImage);
    return *mGraphics;
}

std::shared_ptr<Picture> NewPicture(int width, int height, int depth)
{
    // Negative sizes give nullptr too. A size too large to allocate still returns a Picture, with
    // a null image on which drawing does nothing.
    if (width <= 0 || height <= 0)
        return nullptr;
    return std::make_shared<Picture>(width, height, depth);
}
