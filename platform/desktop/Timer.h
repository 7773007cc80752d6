#pragma once
// The framework's timer on QTimer. A timer that is destroyed raises no further Action.

#include <memory>

class Timer {
public:
    Timer();
    virtual ~Timer();

    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Milliseconds between two Action events. Changing it does not restart the countdown
    // unless Reset is called; later ticks come at the new period. The countdown under way is
    // measured against the new period: when more than the new period has already passed, the
    // next Action comes at once. A period below 1 counts as 1.
    int Period() const;
    void SetPeriod(int ms);
    // 0 off, 1 single, 2 multiple (repeating). Switching from off to on starts the countdown;
    // a single timer turns itself off as it fires.
    int Mode() const;
    void SetMode(int mode);
    // Restarts the countdown of the current period.
    void Reset();

    virtual void Event_Action() {}

    static constexpr int ModeOff = 0;
    static constexpr int ModeSingle = 1;
    static constexpr int ModeMultiple = 2;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
