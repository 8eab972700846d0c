#pragma once

#include "app/connection/DriveClock.h"

#include <atomic>
#include <mutex>
#include <vector>

// A drive clock that moves only when someone sleeps on it: each Sleep adds
// its pause at once and is recorded. Safe to use from several threads.
class VirtualDriveClock : public kv_drive::IDriveClock {
public:
    std::chrono::milliseconds Now() override { return std::chrono::milliseconds(m_now.load()); }
    void Sleep(std::chrono::milliseconds pause) override
    {
        {
            std::lock_guard guard(m_lock);
            m_pauses.push_back(pause);
        }
        m_now += pause.count();
    }

    std::vector<std::chrono::milliseconds> Pauses() const
    {
        std::lock_guard guard(m_lock);
        return m_pauses;
    }

private:
    std::atomic<long long> m_now{0};
    mutable std::mutex m_lock;
    std::vector<std::chrono::milliseconds> m_pauses;
};
