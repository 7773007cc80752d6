#include "Control.h"

Control::Control(QWidget* widget) : mWidget(widget) {}

Control::~Control()
{
    // The window deletes its widgets with it; a control dropped on its own takes its widget along.
    delete mWidget.data();
}

void Control::ReleaseWidget()
{
    mSilenced = true;
    delete mWidget.data();
}

int Control::Left() const { return mWidget ? mWidget->x() : 0; }
int Control::Top() const { return mWidget ? mWidget->y() : 0; }
int Control::Width() const { return mWidget ? mWidget->width() : 0; }
int Control::Height() const { return mWidget ? mWidget->height() : 0; }

void Control::SetBounds(int left, int top, int width, int height)
{
    if (!mWidget)
        return;
    mWidget->setFixedSize(width, height);
    mWidget->move(left, top);
}

bool Control::Enabled() const { return mWidget && mWidget->isEnabled(); }
void Control::SetEnabled(bool enabled)
{
    if (mWidget)
        mWidget->setEnabled(enabled);
}

bool Control::Visible() const { return mWidget && !mWidget->isHidden(); }
void Control::SetVisible(bool visible)
{
    if (mWidget)
        mWidget->setVisible(visible);
}

void Control::Event_Open()
{
    if (Live() && Open)
        Open();
}
