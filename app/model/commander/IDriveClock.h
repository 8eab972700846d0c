#pragma once

#include <cstdint>
#include <functional>

namespace qvx_drive {

// The time source of the program's long drive sequences: pauses, the
// elapsed time of polls, and waits for a condition that a stop ends early.
// Tests give the sequences a virtual clock, so the sequences run in drive
// time without waiting.
//
// The condition of a wait is evaluated under the clock's own lock: it reads
// atomics, never blocks. Whoever changes what a condition reads calls Notify
// afterwards, so that no wake-up is lost.
class IDriveClock {
public:
    // Milliseconds since an arbitrary start; never goes back.
    virtual int64_t NowMilliseconds() = 0;
    // Blocks the calling thread for `milliseconds` (nothing for 0 or less).
    virtual void SleepMilliseconds(int milliseconds) = 0;
    // Waits until `ready` holds or the clock reaches `deadline`
    // (NowMilliseconds' scale); answers the last answer of `ready`. A clock
    // that can only sleep looks again every 10 ms.
    // (Defined here: the class has no function of its own out of line, so
    // every library that uses it has its type information.)
    virtual bool WaitUntil(int64_t deadline, const std::function<bool()>& ready)
    {
        constexpr int64_t kLookAgainMilliseconds = 10;
        while (!ready()) {
            const int64_t left = deadline - NowMilliseconds();
            if (left <= 0)
                return ready();
            SleepMilliseconds(static_cast<int>(left < kLookAgainMilliseconds ? left : kLookAgainMilliseconds));
        }
        return true;
    }
    // What a waiting condition reads may have changed.
    virtual void Notify() {}

    // Waits up to `milliseconds` for `ready` (WaitUntil from now).
    bool WaitFor(int milliseconds, const std::function<bool()>& ready)
    {
        return WaitUntil(NowMilliseconds() + (milliseconds > 0 ? milliseconds : 0), ready);
    }

protected:
    ~IDriveClock() = default;
};

// The process's steady clock.
IDriveClock& GetSteadyDriveClock();

}  // namespace qvx_drive
