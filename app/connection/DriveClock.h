#pragma once

#include <chrono>

namespace kv_drive {

// Where drive sequences take their pauses from: the adapter's waits after a
// connect attempt and a bridge command, and the commanders' pauses. The
// program uses the system clock; tests pass a clock that only moves when
// someone sleeps on it, so long sequences run in virtual time.
class IDriveClock {
public:
    virtual ~IDriveClock() = default;
    // Time since an arbitrary start of this clock.
    virtual std::chrono::milliseconds Now() = 0;
    // Blocks the calling thread for `pause` on this clock.
    virtual void Sleep(std::chrono::milliseconds pause) = 0;
};

}  // namespace kv_drive
