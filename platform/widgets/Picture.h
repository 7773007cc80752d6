#pragma once
// Off-screen pictures and their drawing surface, on QImage and QPainter.
//
// Pictures have 72 pixels to the inch, as the framework's have, so a text size in points is
// that many pixels. Text uses the application's default font; only its size and weight change.
// Shapes are drawn antialiased, with outlines placed on whole pixels: a straight edge of a fill
// or an outline covers whole pixels in exactly the colour asked for, and only the arcs of
// rounded corners blend with what lies under them.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <memory>

class Picture;

// A drawing surface. Colours, weight and size persist between calls, as on the framework's
// surface. A Graphics either draws into a picture or into a control (see Canvas).
class Graphics {
public:
    // batched: the surface keeps one painter open on the target from its first drawing until
    // Flush (a picture's surface works that way; the picture flushes it before its image is
    // read). Otherwise every drawing operation is complete when it returns.
    explicit Graphics(QImage* target, bool batched = false);
    virtual ~Graphics();

    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    QColor ForeColor = QColor(0, 0, 0);
    bool Bold = false;
    double TextSize = 0;   // in points; 0: the default size

    // The width in pixels of the text in the current size and weight.
    double StringWidth(const QString& text) const;
    // Fill or outline (1 pixel, inside the rectangle) a rectangle whose corners are the quarters
    // of an arcWidth x arcHeight ellipse.
    void FillRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight);
    void DrawRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight);
    void FillRect(int x, int y, int width, int height);
    // x is the left end of the text, y its baseline. wrapWidth 0: no wrapping; otherwise the
    // text is broken into lines of at most that width, or, when condense is true, squeezed
    // onto one line of that width.
    void DrawString(const QString& text, int x, int y, int wrapWidth = 0, bool condense = false);
    // Draws the picture with its top-left corner at x, y; a picture marked Transparent leaves
    // what is under its white pixels.
    void DrawPicture(const Picture& picture, int x, int y);

    // Completes the drawing done so far.
    void Flush();

protected:
    // Called after every drawing operation (a control's surface repaints from it).
    virtual void Changed() {}

private:
    QFont CurrentFont() const;
    // The painter for one drawing operation, and the end of that operation.
    QPainter* Begin();
    void End();

    QImage* mTarget;
    bool mBatched;
    std::unique_ptr<QPainter> mPainter;
    // The font of the last size and weight asked for.
    mutable QFont mFont;
    mutable double mFontSize = -1;
    mutable bool mFontBold = false;
};

class Picture {
public:
    Picture(int width, int height, int depth);
    explicit Picture(QImage image);
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    int Width() const { return mImage.width(); }
    int Height() const { return mImage.height(); }
    int Depth() const { return mDepth; }
    // 1: white pixels count as transparent when the picture is drawn into another one.
    int Transparent = 0;

    Graphics& GetGraphics();
    // The picture as drawn so far.
    const QImage& Image() const;

private:
    QImage mImage;
    int mDepth = 32;
    std::unique_ptr<Graphics> mGraphics;
};

// A new picture whose pixels are all white; nullptr for a size that cannot be made
// (a width or height of 0 or less). Every depth is stored with 8 bits per colour channel, so
// the colours drawn are the colours read back.
std::shared_ptr<Picture> NewPicture(int width, int height, int depth);

// A picture stored by number among the program's resources (":/pictures/<number>.png").
// nullptr when there is none.
std::shared_ptr<Picture> GetResourcePicture(int number);
