#pragma once

#include <cstdint>

namespace qvx_drive {

// The time source of the program's long drive sequences: pauses and the
// elapsed time of polls. Tests give the sequences a virtual clock, so the
// sequences run without waiting.
class IDriveClock {
public:
    // Milliseconds since an arbitrary start; never goes back.
    virtual int64_t NowMilliseconds() = 0;
    // Blocks the calling thread for `milliseconds` (nothing for 0 or less).
    virtual void SleepMilliseconds(int milliseconds) = 0;

protected:
    ~IDriveClock() = default;
};

// The process's steady clock.
IDriveClock& GetSteadyDriveClock();

}  // namespace qvx_drive
