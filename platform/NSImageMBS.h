#pragma once
// An image made of a picture and a mask: opaque where the mask is black, transparent where
// it is white.

#include <QImage>
#include <memory>

class Picture;

class NSImageMBS {
public:
    NSImageMBS(const std::shared_ptr<Picture>& image, const std::shared_ptr<Picture>& mask);
    // An image given as it is, with its own alpha channel.
    explicit NSImageMBS(QImage image) : mImage(std::move(image)) {}
    // The image with its alpha channel; a null QImage for an empty picture.
    const QImage& Image() const { return mImage; }
    int Width() const { return mImage.width(); }
    int Height() const { return mImage.height(); }

private:
    QImage mImage;
};
