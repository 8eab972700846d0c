#pragma once

// The stop of a run that turns the motor (an auto-commutation run, the
// encoder wiring check): a flag and a lock under which the run tests the flag
// together with every write that can move the motor, so that once the flag
// is set no such write follows.

#include <atomic>
#include <mutex>

#include "app/model/commander/IDriveClock.h"

namespace qvx_drive {

class AutoCommStopToken {
public:
    bool Stopped() const { return stopped_.load(); }
    // Runs `write` unless the run is stopped, holding the token's lock;
    // answers whether it ran.
    template <class Write>
    bool UnlessStopped(Write&& write)
    {
        std::lock_guard guard(lock_);
        if (stopped_.load())
            return false;
        write();
        return true;
    }
    // Sets the flag; a guarded write under way finishes first. A wait on
    // the clock given to WakeOnStop ends at once.
    void Stop()
    {
        {
            std::lock_guard guard(lock_);
            stopped_.store(true);
        }
        if (IDriveClock* clock = clock_.load())
            clock->Notify();
    }
    // The clock the run waits on (it lives as long as the run).
    void WakeOnStop(IDriveClock* clock) { clock_.store(clock); }
    void Reset()
    {
        std::lock_guard guard(lock_);
        stopped_.store(false);
    }

private:
    std::mutex lock_;
    std::atomic<bool> stopped_{false};
    std::atomic<IDriveClock*> clock_{nullptr};
};

}  // namespace qvx_drive
