#include "app/model/commander/IDriveClock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qvx_drive {

namespace {

class SteadyDriveClock final : public IDriveClock {
public:
    int64_t NowMilliseconds() override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void SleepMilliseconds(int milliseconds) override
    {
        if (milliseconds > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    bool WaitUntil(int64_t deadline, const std::function<bool()>& ready) override
    {
        using namespace std::chrono;
        // A day at most at a time: a far deadline stays within the clock's range.
        constexpr int64_t kLongestMilliseconds = 24 * 60 * 60 * 1000;
        const int64_t now = NowMilliseconds();
        const int64_t capped = deadline - now > kLongestMilliseconds ? now + kLongestMilliseconds : deadline;
        const steady_clock::time_point until{duration_cast<steady_clock::duration>(milliseconds(capped))};
        std::unique_lock lock(lock_);
        if (changed_.wait_until(lock, until, ready))
            return true;
        lock.unlock();
        return capped < deadline ? WaitUntil(deadline, ready) : ready();
    }
    void Notify() override
    {
        // Taken once, so that a waiter between its test and its sleep does
        // not miss the wake-up.
        {
            std::lock_guard guard(lock_);
        }
        changed_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
};

}  // namespace

IDriveClock& GetSteadyDriveClock()
{
    static SteadyDriveClock clock;
    return clock;
}

}  // namespace qvx_drive
