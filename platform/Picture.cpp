#include "Picture.h"

Graphics::Graphics(QImage* target) : mTarget(target) {}
Graphics::~Graphics() = default;
double Graphics::StringWidth(const QString&) const { return 0; }
void Graphics::FillRoundRect(int, int, int, int, int, int) {}
void Graphics::DrawRoundRect(int, int, int, int, int, int) {}
void Graphics::FillRect(int, int, int, int) {}
void Graphics::DrawString(const QString&, int, int, int, bool) {}
void Graphics::DrawPicture(const Picture&, int, int) {}

Picture::Picture(int width, int height, int depth) : mImage(width, height, QImage::Format_RGB32), mDepth(depth) {}
Picture::Picture(QImage image) : mImage(std::move(image)) {}
Graphics& Picture::GetGraphics()
{
    if (!mGraphics)
        mGraphics = std::make_unique<Graphics>(&mImage);
    return *mGraphics;
}
std::shared_ptr<Picture> NewPicture(int width, int height, int depth)
{
    return std::make_shared<Picture>(width, height, depth);
}
