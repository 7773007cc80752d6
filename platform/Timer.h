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
    // unless Reset is called; later ticks come at the new period.
    int Period() const;
    void SetPeriod(int ms);
    // 0 off, 1 single, 2 multiple (repeating).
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
