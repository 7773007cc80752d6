#include "Timer.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

struct Timer::Impl {
    std::unique_ptr<QTimer> timer = std::make_unique<QTimer>();
    QElapsedTimer countdown;    // started at the beginning of the current countdown
    int period = 1000;
    int mode = ModeOff;
    bool firing = false;        // Event_Action is running
    std::shared_ptr<bool> gone = std::make_shared<bool>(false);

    // Arms the QTimer for what remains of the current countdown.
    void Arm()
    {
        if (mode == ModeOff) {
            timer->stop();
            return;
        }
        const qint64 remaining = std::max<qint64>(0, qint64(std::max(period, 1)) - countdown.elapsed());
        timer->start(int(remaining));
    }
};

Timer::Timer() : d(std::make_unique<Impl>())
{
    d->timer->setSingleShot(true);
    d->timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(d->timer.get(), &QTimer::timeout, d->timer.get(), [this] {
        if (d->mode == ModeOff)
            return;
        if (d->mode == ModeSingle) {
            d->mode = ModeOff;
        } else {
            d->countdown.start();
            d->Arm();
        }
        // The handler may release this timer: nothing of it is touched once it has gone.
        const std::shared_ptr<bool> gone = d->gone;
        d->firing = true;
        Event_Action();
        if (*gone)
            return;
        d->firing = false;
    });
}

Timer::~Timer()
{
    *d->gone = true;
    d->timer->stop();
    QObject::disconnect(d->timer.get(), nullptr, nullptr, nullptr);
    if (d->firing) {
        // Destroyed from within its own Action: the QTimer is still delivering its signal.
        d->timer.release()->deleteLater();
    }
}

int Timer::Period() const { return d->period; }

void Timer::SetPeriod(int ms)
{
    if (ms == d->period)
        return;
    d->period = ms;
    if (d->mode != ModeOff)
        d->Arm();
}

int Timer::Mode() const { return d->mode; }

void Timer::SetMode(int mode)
{
    if (mode != ModeSingle && mode != ModeMultiple)
        mode = ModeOff;
    const bool wasOff = d->mode == ModeOff;
    d->mode = mode;
    if (mode == ModeOff) {
        d->timer->stop();
        return;
    }
    if (wasOff)
        d->countdown.start();
    d->Arm();
}

void Timer::Reset()
{
    d->countdown.start();
    if (d->mode != ModeOff)
        d->Arm();
}
