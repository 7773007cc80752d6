#pragma once
// Off-screen pictures and their drawing surface, on QImage and QPainter.

#include <QColor>
#include <QImage>
#include <QString>
#include <memory>

class Picture;

// A drawing surface. Colours, weight and size persist between calls, as on the framework's
// surface. A Graphics either draws into a picture or into a control (see Canvas).
class Graphics {
public:
    explicit Graphics(QImage* target);
    virtual ~Graphics();

    QColor ForeColor = QColor(0, 0, 0);
    bool Bold = false;
    double TextSize = 0;   // 0: the default size

    double StringWidth(const QString& text) const;
    void FillRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight);
    void DrawRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight);
    void FillRect(int x, int y, int width, int height);
    // x is the left end of the text, y its baseline; wrapWidth 0: no wrapping.
    void DrawString(const QString& text, int x, int y, int wrapWidth = 0, bool condense = false);
    void DrawPicture(const Picture& picture, int x, int y);

protected:
    // Called after every drawing operation (a control's surface repaints from it).
    virtual void Changed() {}

private:
    QImage* mTarget;
};

class Picture {
public:
    Picture(int width, int height, int depth);
    explicit Picture(QImage image);

    int Width() const { return mImage.width(); }
    int Height() const { return mImage.height(); }
    int Depth() const { return mDepth; }
    // 1: white pixels count as transparent when the picture is drawn.
    int Transparent = 0;

    Graphics& GetGraphics();
    const QImage& Image() const { return mImage; }

private:
    QImage mImage;
    int mDepth = 32;
    std::unique_ptr<Graphics> mGraphics;
};

// A new picture whose pixels are all white; nullptr for a size that cannot be made
// (a width or height of 0).
std::shared_ptr<Picture> NewPicture(int width, int height, int depth);

// A picture stored by number among the program's resources (":/pictures/<number>.png").
// nullptr when there is none.
std::shared_ptr<Picture> GetResourcePicture(int number);
