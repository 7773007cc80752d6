#pragma once
// The refresh timer: the user's interval, or 5 seconds after a failed refresh.

#include "Timer.h"

class ClassPriceUpdateTimer : public Timer {
public:
    // The normal period in milliseconds; 0 until StartTimer.
    int Interval = 0;

    void Event_Action() override;
    virtual void RapidCheck();
    virtual void NormalCheck();
    virtual void StartTimer();
};
