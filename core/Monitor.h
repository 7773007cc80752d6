#pragma once
// Refreshes the quote each time the machine wakes from sleep.

#include "WakeNotifierMBS.h"

class Monitor : public WakeNotifierMBS {
public:
    void Event_WakeUp() override;
};
