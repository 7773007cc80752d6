#pragma once
// An image made of a picture and a mask: opaque where the mask is black, transparent where
// it is white, and partly transparent in between (the grey of a mask's antialiased edge).

#include <QImage>
#include <memory>

class Picture;

class NSImageMBS {
public:
    // Without a mask the image is opaque; pixels beyond the mask's size are transparent.
    NSImageMBS(const std::shared_ptr<Picture>& image, const std::shared_ptr<Picture>& mask);
    // An image given as it is, with its own alpha channel.
    explicit NSImageMBS(QImage image) : mImage(std::move(image)) {}
    // The image with its alpha channel (QImage::Format_ARGB32 for one made of a picture and a
    // mask, colours not premultiplied); a null QImage for a missing or empty picture.
    const QImage& Image() const { return mImage; }
    int Width() const { return mImage.width(); }
    int Height() const { return mImage.height(); }

private:
    QImage mImage;
};
