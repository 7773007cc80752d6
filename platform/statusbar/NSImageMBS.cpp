#include "NSImageMBS.h"

#include "Picture.h"

#include <algorithm>

NSImageMBS::NSImageMBS(const std::shared_ptr<Picture>& image, const std::shared_ptr<Picture>& mask)
{
    if (!image || image->Image().isNull())
        return;
    const QImage colours = image->Image().convertToFormat(QImage::Format_RGB32);
    mImage = QImage(colours.size(), QImage::Format_ARGB32);
    mImage.setDotsPerMeterX(colours.dotsPerMeterX());
    mImage.setDotsPerMeterY(colours.dotsPerMeterY());
    if (!mask || mask->Image().isNull()) {
        mImage = colours.convertToFormat(QImage::Format_ARGB32);
        return;
    }
    const QImage shape = mask->Image().convertToFormat(QImage::Format_RGB32);
    const int width = colours.width();
    const int maskWidth = qMin(width, shape.width());
    for (int y = 0; y < colours.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(colours.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(mImage.scanLine(y));
        if (y >= shape.height()) {
            std::fill(dst, dst + width, QRgb(0));
            continue;
        }
        const auto* m = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        int x = 0;
        for (; x < maskWidth; ++x)
            dst[x] = (src[x] & 0x00FFFFFFu) | (QRgb(255 - qGray(m[x])) << 24);
        for (; x < width; ++x)
            dst[x] = 0;
    }
}
