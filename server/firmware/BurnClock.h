#pragma once
// The clock of a firmware update. Every pause, step interval and ticket poll
// of the engine goes through one: the time now, and a wait for a condition
// with a deadline that a Notify or a shutdown can end early. The engine
// uses the system clock unless it is given another; tests give one that
// jumps to the next deadline once every thread that uses it is waiting, so
// a whole update with its reboots runs in well under a second and in the
// order real time would give.
//
// The condition of a wait is evaluated under the clock's own lock; it reads
// atomics or calls try_lock, never blocks. Whoever changes what a
// condition reads calls Notify afterwards, so no wake-up is lost.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

class IBurnClock {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    virtual ~IBurnClock() = default;

    virtual TimePoint Now() = 0;
    // Waits until `ready` holds or the deadline has passed; the last answer
    // of `ready`. TimePoint::max() waits without a deadline.
    virtual bool WaitUntil(TimePoint deadline, const std::function<bool()>& ready) = 0;
    // What a waiting condition reads may have changed.
    virtual void Notify() = 0;
    // A thread that waits on the clock from now on (its worker), or that
    // stops doing so. A clock that runs by itself ignores both.
    virtual void Join() {}
    virtual void Leave() {}

    // The deadline `duration` from now, saturated.
    TimePoint After(std::chrono::milliseconds duration)
    {
        const TimePoint now = Now();
        if (duration.count() <= 0)
            return now;
        if (TimePoint::max() - now <= duration)
            return TimePoint::max();
        return now + duration;
    }
};

// Real time: the steady clock and a condition variable.
class CSystemBurnClock : public IBurnClock {
public:
    TimePoint Now() override { return Clock::now(); }
    bool WaitUntil(TimePoint deadline, const std::function<bool()>& ready) override;
    void Notify() override;

private:
    std::mutex lock_;
    std::condition_variable changed_;
};
