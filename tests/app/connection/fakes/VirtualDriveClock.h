#pragma once

#include "app/model/commander/IDriveClock.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

// A drive clock that moves only when someone sleeps or waits on it: each
// pause is added at once and recorded; a wait whose condition does not hold
// pauses until its deadline in one step (through SleepMilliseconds). Safe to
// use from several threads.
class VirtualDriveClock : public qvx_drive::IDriveClock {
public:
    int64_t NowMilliseconds() override { return m_now.load(); }
    void SleepMilliseconds(int milliseconds) override
    {
        if (milliseconds <= 0)
            return;
        {
            std::lock_guard guard(m_lock);
            m_pauses.push_back(milliseconds);
        }
        m_now += milliseconds;
    }

    bool WaitUntil(int64_t deadline, const std::function<bool()>& ready) override
    {
        if (ready())
            return true;
        const int64_t left = deadline - NowMilliseconds();
        if (left > 0)
            SleepMilliseconds(static_cast<int>(std::min<int64_t>(left, std::numeric_limits<int>::max())));
        return ready();
    }

    std::vector<int> Pauses() const
    {
        std::lock_guard guard(m_lock);
        return m_pauses;
    }

private:
    std::atomic<int64_t> m_now{0};
    mutable std::mutex m_lock;
    std::vector<int> m_pauses;
};
