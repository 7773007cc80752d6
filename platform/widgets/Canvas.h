#pragma once
// The framework's canvas: a control that draws itself. Its drawing surface (GetGraphics) is a
// backing picture of the control's size that can be drawn into at any time: what is drawn
// there is shown at the next repaint, which every drawing operation asks for. Refresh (and the
// first showing) redraws from scratch: erase, backdrop, then the Paint event.
//
// Mouse events come in control coordinates (whole pixels; beyond the edges during a drag).
// A MouseDown handler that returns true claims the click: MouseDrag while the button is held
// and MouseUp at its release then come to this control; otherwise they do not.

#include <QString>
#include <functional>
#include <memory>

#include "Control.h"

class Graphics;
class Picture;
class QImage;

class Canvas : public Control {
public:
    Canvas();
    ~Canvas() override;

    // Drawn at (0, 0) before every Paint event, at its own size.
    void SetBackdrop(std::shared_ptr<Picture> picture);
    std::shared_ptr<Picture> Backdrop() const;
    // Whether a redraw clears the surface (to transparent) first. On by default.
    bool EraseBackground = true;
    // Whether the canvas takes the keyboard focus (and is a tab stop). Off by default.
    void SetAcceptFocus(bool accept);
    bool AcceptFocus() const;

    // The control's own drawing surface, usable at any time.
    Graphics& GetGraphics();
    // What the surface holds now.
    const QImage& Surface() const;
    // Asks for a full redraw (erase, backdrop, Paint) at the next repaint.
    void Refresh();

    // Events for the holder.
    std::function<void(Graphics&)> Paint;
    std::function<bool(int x, int y)> MouseDown;
    std::function<void(int x, int y)> MouseDrag;
    std::function<void(int x, int y)> MouseUp;
    std::function<void(int x, int y)> MouseMove;
    std::function<void()> MouseEnter;
    std::function<void()> MouseExit;
    std::function<bool(const QString& key)> KeyDown;
    std::function<void()> GotFocus;
    std::function<void()> LostFocus;

    virtual void Event_Paint(Graphics& g);
    virtual bool Event_MouseDown(int x, int y);
    virtual void Event_MouseDrag(int x, int y);
    virtual void Event_MouseUp(int x, int y);
    virtual void Event_MouseMove(int x, int y);
    virtual void Event_MouseEnter();
    virtual void Event_MouseExit();
    virtual bool Event_KeyDown(const QString& key);
    virtual void Event_GotFocus();
    virtual void Event_LostFocus();

private:
    void FitSurface() const;
    struct Impl;
    std::unique_ptr<Impl> d;
    friend class CanvasWidget;
    friend class CanvasGraphics;
};
