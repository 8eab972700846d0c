/*
 * Waits on real time with a condition variable, testing the condition under the clock's own lock.
 */
#include "server/firmware/BurnClock.h"

bool CSystemBurnClock::WaitUntil(TimePoint deadline, const std::function<bool()>& ready)
{
    std::unique_lock lock(lock_);
    if (deadline == TimePoint::max()) {
        changed_.wait(lock, ready);
        return true;
    }
    return changed_.wait_until(lock, deadline, ready);
}

void CSystemBurnClock::Notify()
{
    {
        // A waiter holds this lock from its test until it sleeps; passing through it keeps the
        // notification from falling in between and being lost.
        std::lock_guard lock(lock_);
    }
    changed_.notify_all();
}
