/*
 * Shows a picture that handlers draw and passes mouse, key and focus events on to them. The widget
 * receives Qt's events and calls the owner's Event_ methods, which run a handler if one is set and
 * the control is live. Drawing goes into a backing surface; a repaint rebuilds it only when the
 * dirty flag is set and otherwise just copies it to the screen.
 */
#include "Canvas.h"

#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <cmath>

#include "KeyText.h"
#include "Picture.h"

// The canvas's surface: drawing lands in the backing picture and asks for a repaint.
class CanvasGraphics : public Graphics {
public:
    CanvasGraphics(QImage* target, Canvas* owner) : Graphics(target), mOwner(owner) {}

protected:
    void Changed() override;

private:
    Canvas* mOwner;
};

class CanvasWidget : public QWidget {
public:
    explicit CanvasWidget(Canvas* owner) : mOwner(owner)
    {
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent*) override { mOwner->Event_MouseEnter(); }
    void leaveEvent(QEvent*) override { mOwner->Event_MouseExit(); }
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent*) override { mOwner->Event_GotFocus(); }
    void focusOutEvent(QFocusEvent*) override { mOwner->Event_LostFocus(); }

private:
    // Rounds down, so -0.5, just outside the left edge, becomes -1; a plain cast would make it 0,
    // a place inside.
    static int Whole(double v) { return int(std::floor(v)); }
    Canvas* mOwner;
};

struct Canvas::Impl {
    CanvasWidget* widget = nullptr;
    QImage surface;
    std::unique_ptr<CanvasGraphics> graphics;
    std::shared_ptr<Picture> backdrop;
    bool dirty = true;      // the next repaint redraws from scratch
    bool painting = false;  // inside the redraw: drawing needs no further repaint
    bool claimed = false;   // the current click belongs to this control
};

// Asks for a repaint without setting dirty, so what was drawn outside the Paint handler is copied
// to the screen. Refresh() here would rebuild the surface and could erase it.
void CanvasGraphics::Changed()
{
    if (!mOwner->d->painting && mOwner->d->widget)
        mOwner->d->widget->update();
}

// The widget is created before d exists, so its constructor may store the owner but must not reach
// into d.
Canvas::Canvas() : Control(new CanvasWidget(this)), d(std::make_unique<Impl>())
{
    d->widget = static_cast<CanvasWidget*>(NativeWidget());
    // One transparent pixel gives drawing a valid image before the widget has a size.
    d->surface = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    d->surface.fill(Qt::transparent);
}

Canvas::~Canvas()
{
    ReleaseWidget();
    // Refresh() and Changed() test this pointer, so they leave the widget alone from here on.
    d->widget = nullptr;
}

void Canvas::SetBackdrop(std::shared_ptr<Picture> picture)
{
    d->backdrop = std::move(picture);
    Refresh();
}

std::shared_ptr<Picture> Canvas::Backdrop() const { return d->backdrop; }

void Canvas::SetAcceptFocus(bool accept)
{
    if (d->widget)
        d->widget->setFocusPolicy(accept ? Qt::StrongFocus : Qt::NoFocus);
}

bool Canvas::AcceptFocus() const
{
    return d->widget && d->widget->focusPolicy() != Qt::NoFocus;
}

// Called before the surface is used or handed out, as well as on a resize. An empty widget size
// keeps the old surface, since an image without pixels could not be drawn on.
void Canvas::FitSurface() const
{
    // The surface follows the control's size; a new size starts from a blank surface.
    if (!d->widget || d->surface.size() == d->widget->size() || d->widget->width() <= 0 ||
        d->widget->height() <= 0)
        return;
    d->surface = QImage(d->widget->size(), QImage::Format_ARGB32_Premultiplied);
    // The pictures' 72 pixels to the inch: a text size in points is that many pixels here too.
    d->surface.setDotsPerMeterX(2835);
    d->surface.setDotsPerMeterY(2835);
    d->surface.fill(Qt::transparent);
    d->dirty = true;
}

Graphics& Canvas::GetGraphics()
{
    FitSurface();
    // Made once and kept. It points at the surface member itself, so it still draws in the right
    // place after FitSurface assigns a new image there.
    if (!d->graphics)
        d->graphics = std::make_unique<CanvasGraphics>(&d->surface, this);
    return *d->graphics;
}

const QImage& Canvas::Surface() const
{
    FitSurface();
    return d->surface;
}

void Canvas::Refresh()
{
    d->dirty = true;
    if (d->widget)
        d->widget->update();
}

void Canvas::Event_Paint(Graphics& g)
{
    if (Live() && Paint)
        Paint(g);
}

// The result tells whether the handler claims the click; without a handler it is false, and no
// drag or release is reported.
bool Canvas::Event_MouseDown(int x, int y)
{
    return Live() && MouseDown ? MouseDown(x, y) : false;
}

void Canvas::Event_MouseDrag(int x, int y)
{
    if (Live() && MouseDrag)
        MouseDrag(x, y);
}

void Canvas::Event_MouseUp(int x, int y)
{
    if (Live() && MouseUp)
        MouseUp(x, y);
}

void Canvas::Event_MouseMove(int x, int y)
{
    if (Live() && MouseMove)
        MouseMove(x, y);
}

void Canvas::Event_MouseEnter()
{
    if (Live() && MouseEnter)
        MouseEnter();
}

void Canvas::Event_MouseExit()
{
    if (Live() && MouseExit)
        MouseExit();
}

bool Canvas::Event_KeyDown(const QString& key)
{
    return Live() && KeyDown ? KeyDown(key) : false;
}

void Canvas::Event_GotFocus()
{
    if (Live() && GotFocus)
        GotFocus();
}

void Canvas::Event_LostFocus()
{
    if (Live() && LostFocus)
        LostFocus();
}

void CanvasWidget::paintEvent(QPaintEvent*)
{
    mOwner->FitSurface();
    Canvas::Impl& d = *mOwner->d;
    if (d.dirty) {
        // Cleared before the handler runs, so a Refresh() made inside it stays pending for the
        // next repaint.
        d.dirty = false;
        d.painting = true;
        // Without erasing, the new drawing lands on top of the earlier one.
        if (mOwner->EraseBackground)
            d.surface.fill(Qt::transparent);
        if (d.backdrop && !d.backdrop->Image().isNull()) {
            // This painter ends with the block, before the handler draws, because an image can
            // have only one active painter at a time.
            QPainter painter(&d.surface);
            painter.drawImage(0, 0, d.backdrop->Image());
        }
        mOwner->Event_Paint(mOwner->GetGraphics());
        d.painting = false;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, d.surface);
}

void CanvasWidget::resizeEvent(QResizeEvent*)
{
    mOwner->FitSurface();
}

void CanvasWidget::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    // Kept until the release; moves and the release look here to see whether the handler wanted
    // this click.
    mOwner->d->claimed = mOwner->Event_MouseDown(Whole(p.x()), Whole(p.y()));
    event->accept();
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    // With a button down, movement is a drag and goes out only for a claimed click. Plain moves
    // arrive because mouse tracking is on.
    if (event->buttons() != Qt::NoButton) {
        if (mOwner->d->claimed)
            mOwner->Event_MouseDrag(Whole(p.x()), Whole(p.y()));
    } else {
        mOwner->Event_MouseMove(Whole(p.x()), Whole(p.y()));
    }
    event->accept();
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!mOwner->d->claimed)
        return;
    // The click ends with the first button released.
    mOwner->d->claimed = false;
    const QPointF p = event->position();
    mOwner->Event_MouseUp(Whole(p.x()), Whole(p.y()));
    event->accept();
}

void CanvasWidget::keyPressEvent(QKeyEvent* event)
{
    // An ignored key event goes on to the parent widget, so keys the handler does not take can
    // still work there.
    if (!mOwner->Event_KeyDown(KeyText(*event)))
        event->ignore();
}
