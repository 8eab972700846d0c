/*
 * Serves drive timing from the steady clock, so the difference between two Now values is
 * unaffected by wall-clock changes; a zero or negative pause returns at once.
 */
#include "app/connection/SystemDriveClock.h"

#include <thread>

namespace kv_drive {

std::chrono::milliseconds SystemDriveClock::Now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

void SystemDriveClock::Sleep(std::chrono::milliseconds pause)
{
    if (pause.count() > 0)
        std::this_thread::sleep_for(pause);
}

SystemDriveClock& SystemDriveClock::Instance()
{
    static SystemDriveClock clock;
    return clock;
}

}  // namespace kv_drive
