#pragma once
// Waits until a moment on the steady clock to within a few microseconds: for
// the simulated wires that are paced to a real bit rate. A plain sleep
// overshoots by the timer slack and the wake-up, tens of microseconds, as
// long as a byte at 115200 baud or a whole CAN frame at 1 Mbit/s; this one
// sleeps on the finest slack and spins its last stretch. Only paced wires
// call it (benchmarks), never the program's own waits.

#include <sys/prctl.h>

#include <chrono>
#include <thread>

namespace qvx::timing {

inline void HoldUntil(std::chrono::steady_clock::time_point end)
{
    thread_local const bool fineSlack = ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)fineSlack;
    const auto spinFrom = end - std::chrono::microseconds(40);
    if (std::chrono::steady_clock::now() < spinFrom)
        std::this_thread::sleep_until(spinFrom);
    while (std::chrono::steady_clock::now() < end) {
    }
}

}  // namespace qvx::timing
