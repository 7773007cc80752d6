#pragma once
// Sleep and wake notifications: logind's PrepareForSleep signal on the system D-Bus.

#include <memory>

class WakeNotifierMBS {
public:
    WakeNotifierMBS();
    virtual ~WakeNotifierMBS();

    // True when the subscription to the wake notification succeeded.
    bool Valid() const;
    // Events are raised only while this is true.
    bool CallEvents = false;

    // Raised on the event loop after the machine has woken.
    virtual void Event_WakeUp() {}

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
