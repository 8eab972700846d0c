#pragma once

// The one timer on which views poll the drive (live values, states, limits)
// instead of keeping timers of their own. A view subscribes a poll with its
// period (CQVXFormView::StartPolling); the main frame starts the timer when
// drive data may be read and stops it when the drive goes away or drive data
// is suspended; a view's subscriptions end when the view closes. Periods are
// measured on the drive clock, so tests run the polls in virtual time.
//
// User-interface thread only: polls run there.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/UiDefs.h"

namespace qvx_drive {
class IDriveClock;
}

class IDrivePollTimer {
public:
    // Calls `poll` every `periodMilliseconds` (at least 1) while the timer
    // runs, the first time one period after Start (or after subscribing to a
    // running timer). Answers the subscription's id, never 0.
    virtual int Subscribe(int periodMilliseconds, std::function<void()> poll) = 0;
    // Ends a subscription: its poll is not called again, also when another
    // poll of the same tick ends it. An unknown id is ignored.
    virtual void Unsubscribe(int id) = 0;
    virtual void Start() = 0;
    // No poll runs until the next Start; subscriptions stay.
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;

protected:
    ~IDrivePollTimer() = default;
};

// The application's poll timer: one windowless timer of the window layer's
// timer service, ticking at the shortest subscribed period; each tick polls
// the subscriptions whose time has come on the drive clock. A poll that
// throws is reported once per run of failures and polled again at its next
// period.
class CDrivePollTimer final : public IDrivePollTimer {
public:
    // `clock` answers the drive clock each time it is read.
    explicit CDrivePollTimer(std::function<qvx_drive::IDriveClock&()> clock);
    ~CDrivePollTimer();
    CDrivePollTimer(const CDrivePollTimer&) = delete;
    CDrivePollTimer& operator=(const CDrivePollTimer&) = delete;

    int Subscribe(int periodMilliseconds, std::function<void()> poll) override;
    void Unsubscribe(int id) override;
    void Start() override;
    void Stop() override;
    bool IsRunning() const override { return m_running; }

    std::size_t SubscriptionCount() const { return m_subscriptions.size(); }
    // The tick of the layer's timer while one is set, 0 otherwise.
    UINT TickMilliseconds() const { return m_timer != 0 ? m_tick : 0; }

private:
    struct Subscription {
        int id;
        int period;
        int64_t due;
        std::function<void()> poll;
        bool failing;
    };
    void Tick();
    // Sets the layer's timer to the shortest period, or kills it when the
    // timer is stopped or has nothing to poll.
    void Rearm();
    void KillTimer();
    int64_t Now();
    static void OnTimer(HWND, UINT, UINT_PTR id, DWORD);

    std::function<qvx_drive::IDriveClock&()> m_clock;
    std::vector<Subscription> m_subscriptions;
    int m_nextId = 1;
    bool m_running = false;
    UINT_PTR m_timer = 0;
    UINT m_tick = 0;
};
