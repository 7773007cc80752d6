#pragma once
// A strip of two picture buttons: an add half on the left (x 1 to 22) and a remove half on the
// right (x 23 to the control's right edge); the column x = 0 belongs to neither. The control
// tracks the mouse itself, shows the half under the pointer pressed, and raises Add or Remove
// when the button is released over an enabled half. Every mouse event redraws the strip at
// once. Both halves are disabled until the control's Open event, and enabled from then on.

#include <functional>

#include "Canvas.h"

class AddRemoveButtons : public Canvas {
public:
    AddRemoveButtons();

    // Events for the holder.
    std::function<void()> Add;
    std::function<void()> Remove;
    // Open is the holder's hook inherited from the control; it is raised before both halves
    // are enabled.

    bool Event_KeyDown(const QString& key) override;
    void Event_MouseExit() override;
    void Event_MouseMove(int x, int y) override;
    void Event_MouseEnter() override;
    void Event_LostFocus() override;
    void Event_GotFocus() override;
    void Event_MouseUp(int x, int y) override;
    void Event_MouseDrag(int x, int y) override;
    void Event_Paint(Graphics& g) override;
    void Event_Open() override;
    bool Event_MouseDown(int x, int y) override;

    // Redraws both halves.
    virtual void Update();
    virtual bool AddEnabled() const;
    virtual bool RemoveEnabled() const;
    virtual void SetAddEnabled(bool enabled);
    virtual void SetRemoveEnabled(bool enabled);

    // The half shown pressed: 0 none, 1 add, 2 remove.
    int PressedButton() const { return mButton; }

private:
    bool OnAdd(int x) const { return x > 0 && x < 23; }
    bool OnRemove(int x) const { return x < Width() && x >= 23; }
    void Track(int x);

    int mButton = 0;
    bool mAddEnabled = false;
    bool mRemoveEnabled = false;
};
