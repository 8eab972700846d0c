#pragma once

#include "app/model/commander/IDriveClock.h"

#include <atomic>
#include <mutex>
#include <vector>

// A drive clock that moves only when someone sleeps on it: each pause is
// added at once and recorded. Safe to use from several threads.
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
