#include "MenuActivationTracker.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>

MenuActivationTracker* MenuActivationTracker::Instance()
{
    static MenuActivationTracker* tracker = nullptr;
    if (!tracker) {
        tracker = new MenuActivationTracker();
        // The tracker lives as long as the application object.
        tracker->setParent(qApp);
        QObject::connect(qApp, &QObject::destroyed, [] { tracker = nullptr; });
    }
    return tracker;
}

MenuActivationTracker::MenuActivationTracker()
{
    qApp->installEventFilter(this);
}

bool MenuActivationTracker::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::Shortcut:
        if (qobject_cast<QMenu*>(watched)) {
            // The event is delivered after this filter returns. A marker deleted "later" from
            // here goes only when control is back in an event loop outside this delivery, and
            // not in an event loop that the delivery itself runs; its end marks the end of the
            // delivery.
            ++mDepth;
            auto* marker = new QObject();
            connect(marker, &QObject::destroyed, this, [this] {
                if (--mDepth == 0)
                    emit BecameIdle();
            });
            marker->deleteLater();
        }
        break;
    default:
        break;
    }
    return false;
}
