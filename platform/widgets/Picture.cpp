#include "Picture.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {
// 72 pixels to the inch, in dots per metre.
constexpr int kDotsPerMetre = 2835;

void SetFrameworkResolution(QImage& image)
{
    image.setDotsPerMeterX(kDotsPerMetre);
    image.setDotsPerMeterY(kDotsPerMetre);
}
}

Graphics::Graphics(QImage* target, bool batched) : mTarget(target), mBatched(batched) {}

Graphics::~Graphics()
{
    Flush();
}

QPainter* Graphics::Begin()
{
    if (!mPainter)
        mPainter = std::make_unique<QPainter>(mTarget);
    return mPainter.get();
}

void Graphics::End()
{
    if (!mBatched)
        mPainter.reset();
    Changed();
}

void Graphics::Flush()
{
    mPainter.reset();
}

QFont Graphics::CurrentFont() const
{
    if (TextSize != mFontSize || Bold != mFontBold) {
        QFont font = QGuiApplication::font();
        if (TextSize > 0)
            font.setPointSizeF(TextSize);
        font.setBold(Bold);
        // Grey-level antialiasing: coloured fringes from subpixel rendering would not suit a
        // picture that is shown on any background.
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoSubpixelAntialias));
        mFont = font;
        mFontSize = TextSize;
        mFontBold = Bold;
    }
    return mFont;
}

double Graphics::StringWidth(const QString& text) const
{
    if (text.isEmpty())
        return 0;
    if (mTarget && !mTarget->isNull())
        return QFontMetricsF(CurrentFont(), mTarget).horizontalAdvance(text);
    return QFontMetricsF(CurrentFont()).horizontalAdvance(text);
}

void Graphics::FillRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight)
{
    if (!mTarget || mTarget->isNull() || width <= 0 || height <= 0)
        return;
    QPainter* p = Begin();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(Qt::NoPen);
    p->setBrush(ForeColor);
    p->drawRoundedRect(QRectF(x, y, width, height), arcWidth / 2.0, arcHeight / 2.0);
    End();
}

void Graphics::DrawRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight)
{
    if (!mTarget || mTarget->isNull() || width <= 0 || height <= 0)
        return;
    QPainter* p = Begin();
    if (width == 1 || height == 1) {
        // Nothing inside: the outline is the whole rectangle.
        p->fillRect(QRect(x, y, width, height), ForeColor);
    } else {
        // The outline is the ring between the rounded rectangle and the one a pixel inside
        // it: it covers the outermost whole pixels, and its outer edge follows the fill's
        // arcs. (Filling the ring is also much quicker than stroking the outline.)
        p->setRenderHint(QPainter::Antialiasing, true);
        const double rx = arcWidth / 2.0, ry = arcHeight / 2.0;
        QPainterPath ring;
        ring.setFillRule(Qt::OddEvenFill);
        ring.addRoundedRect(QRectF(x, y, width, height), rx, ry);
        ring.addRoundedRect(QRectF(x + 1, y + 1, width - 2, height - 2), qMax(0.0, rx - 1), qMax(0.0, ry - 1));
        p->fillPath(ring, ForeColor);
    }
    End();
}

void Graphics::FillRect(int x, int y, int width, int height)
{
    if (!mTarget || mTarget->isNull() || width <= 0 || height <= 0)
        return;
    Begin()->fillRect(QRect(x, y, width, height), ForeColor);
    End();
}

void Graphics::DrawString(const QString& text, int x, int y, int wrapWidth, bool condense)
{
    if (!mTarget || mTarget->isNull() || text.isEmpty())
        return;
    QPainter* p = Begin();
    const QFont font = CurrentFont();
    p->setFont(font);
    p->setPen(ForeColor);
    if (wrapWidth <= 0) {
        p->drawText(QPointF(x, y), text);
    } else if (condense) {
        const double width = QFontMetricsF(font, mTarget).horizontalAdvance(text);
        p->save();
        p->translate(x, y);
        if (width > wrapWidth)
            p->scale(wrapWidth / width, 1.0);
        p->drawText(QPointF(0, 0), text);
        p->restore();
    } else {
        // Lines of at most wrapWidth, the first with its baseline at y.
        QTextLayout layout(text, font, mTarget);
        QTextOption option;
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
        layout.draw(p, QPointF(x, y - firstAscent));
    }
    End();
}

void Graphics::DrawPicture(const Picture& picture, int x, int y)
{
    if (!mTarget || mTarget->isNull() || picture.Image().isNull())
        return;
    QPainter* p = Begin();
    if (picture.Transparent == 1) {
        QImage keyed = picture.Image().convertToFormat(QImage::Format_ARGB32);
        for (int row = 0; row < keyed.height(); ++row) {
            auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(row));
            for (int col = 0; col < keyed.width(); ++col)
                if ((line[col] & 0x00FFFFFFu) == 0x00FFFFFFu)
                    line[col] = 0;
        }
        p->drawImage(QPoint(x, y), keyed);
    } else {
        p->drawImage(QPoint(x, y), picture.Image());
    }
    End();
}

Picture::Picture(int width, int height, int depth)
    : mImage(qMax(0, width), qMax(0, height), QImage::Format_RGB32), mDepth(depth)
{
    if (!mImage.isNull()) {
        mImage.fill(Qt::white);
        SetFrameworkResolution(mImage);
    }
}

Picture::Picture(QImage image) : mImage(std::move(image)) {}

Graphics& Picture::GetGraphics()
{
    if (!mGraphics)
        mGraphics = std::make_unique<Graphics>(&mImage, true);
    return *mGraphics;
}

const QImage& Picture::Image() const
{
    if (mGraphics)
        mGraphics->Flush();
    return mImage;
}

std::shared_ptr<Picture> NewPicture(int width, int height, int depth)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    return std::make_shared<Picture>(width, height, depth);
}
