/*
 * Shows a QFrame as a sunken horizontal line.
 */
#include "Separator.h"

#include <QFrame>

Separator::Separator() : Control(new QFrame)
{
    auto* frame = static_cast<QFrame*>(NativeWidget());
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
}
