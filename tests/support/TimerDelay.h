#pragma once
// How long the event loop keeps a zero-interval timer waiting.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

// Starts a zero-interval timer and runs the event loop until it fires: the milliseconds between.
inline qint64 ZeroTimerDelay()
{
    QElapsedTimer since;
    since.start();
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    while (!fired)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return since.elapsed();
}
