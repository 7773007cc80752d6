#pragma once
// The base of every window control: its rectangle in the window, the enabled and visible
// flags, and the Open event. A control's events reach its holder through hooks (std::function
// members the window sets); a subclass that handles an event itself overrides the matching
// virtual Event_ method, and the holder's hook is then not called. An unhooked event does
// nothing.

#include <QPointer>
#include <QWidget>
#include <functional>

class Control {
public:
    virtual ~Control();

    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Position and size in pixels within the window's content area.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetBounds(int left, int top, int width, int height);

    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Visible() const;
    void SetVisible(bool visible);

    // Raised once when the window that holds the control opens, before the window's own Open;
    // the controls' Open events come in the order in which the controls were added.
    std::function<void()> Open;
    virtual void Event_Open();

    // The Qt widget behind the control (screenshots and tests).
    QWidget* NativeWidget() const { return mWidget; }

    // Stops every event from reaching the holder or the subclass (the window is going away).
    void Silence() { mSilenced = true; }

protected:
    // The control owns the widget from now on.
    explicit Control(QWidget* widget);
    // Whether events may still be raised.
    bool Live() const { return !mSilenced && mWidget; }
    // Silences the control and deletes its widget; a control class whose widget calls back into
    // it does this in its own destructor, while the whole object still exists.
    void ReleaseWidget();

private:
    QPointer<QWidget> mWidget;
    bool mSilenced = false;
};
