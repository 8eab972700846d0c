#pragma once
// A clock for the firmware engine's tests: time stands still while any
// thread that takes part is busy, and jumps to the earliest deadline once
// all of them wait (and, when a quiet test is given, once it holds: no
// frame in flight). A whole update with its pauses of seconds then runs in
// well under a second, in the order real time would give.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

#include "server/firmware/BurnClock.h"

class CVirtualBurnClock : public IBurnClock {
public:
    TimePoint Now() override
    {
        std::lock_guard guard(lock_);
        return now_;
    }

    bool WaitUntil(TimePoint deadline, const std::function<bool()>& ready) override
    {
        std::unique_lock lock(lock_);
        // The caller may have changed what others wait for: every waiter
        // looks again before time may move.
        ++generation_;
        changed_.notify_all();
        const auto entry = waiters_.insert({deadline, generation_});
        bool result = false;
        for (;;) {
            entry->second = generation_;
            if (ready()) {
                result = true;
                break;
            }
            if (now_ >= deadline)
                break;
            if (MayAdvance()) {
                const TimePoint next = waiters_.begin()->first;
                if (next != TimePoint::max() && next > now_) {
                    now_ = next;
                    ++generation_;
                    changed_.notify_all();
                    continue;
                }
            }
            if (quiet_)
                changed_.wait_for(lock, std::chrono::milliseconds(1));
            else
                changed_.wait(lock);
        }
        waiters_.erase(entry);
        ++generation_;
        changed_.notify_all();
        return result;
    }

    void Notify() override
    {
        {
            std::lock_guard guard(lock_);
            ++generation_;
        }
        changed_.notify_all();
    }

    void Join() override
    {
        std::lock_guard guard(lock_);
        ++participants_;
    }

    void Leave() override
    {
        {
            std::lock_guard guard(lock_);
            --participants_;
        }
        changed_.notify_all();
    }

    // Milliseconds since the clock was made.
    long long Elapsed()
    {
        std::lock_guard guard(lock_);
        return std::chrono::duration_cast<std::chrono::milliseconds>(now_ - TimePoint{}).count();
    }

    // Time may jump only while `quiet` holds (polled); none: always.
    void SetQuietTest(std::function<bool()> quiet)
    {
        std::lock_guard guard(lock_);
        quiet_ = std::move(quiet);
    }

    // The calling thread takes part for the life of the object.
    class Participant {
    public:
        explicit Participant(CVirtualBurnClock& clock) : clock_(clock) { clock_.Join(); }
        ~Participant() { clock_.Leave(); }
        Participant(const Participant&) = delete;
        Participant& operator=(const Participant&) = delete;

    private:
        CVirtualBurnClock& clock_;
    };

private:
    // Every participant waits, each has seen the latest change, and (when
    // asked) nothing is in flight.
    bool MayAdvance()
    {
        if (static_cast<int>(waiters_.size()) < participants_)
            return false;
        for (const auto& [deadline, seen] : waiters_)
            if (seen != generation_)
                return false;
        return !quiet_ || quiet_();
    }

    std::mutex lock_;
    std::condition_variable changed_;
    TimePoint now_{};
    int participants_ = 0;
    // Each waiter's deadline and the generation it last looked at.
    std::multimap<TimePoint, unsigned long long> waiters_;
    unsigned long long generation_ = 0;
    std::function<bool()> quiet_;
};
