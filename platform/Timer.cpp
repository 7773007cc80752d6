/*
 * Stores the period and mode, at first 1000 and off; neither the setters nor Reset start a
 * countdown.
 */
#include "Timer.h"

struct Timer::Impl {
    int period = 1000;
    int mode = 0;
};

Timer::Timer() : d(std::make_unique<Impl>()) {}
Timer::~Timer() = default;
int Timer::Period() const { return d->period; }
void Timer::SetPeriod(int ms) { d->period = ms; }
int Timer::Mode() const { return d->mode; }
void Timer::SetMode(int mode) { d->mode = mode; }
void Timer::Reset() {}
