/*
 * Runs many periodic polls from one windowless timer that ticks at the shortest subscribed period.
 * Changes to the subscriptions or the running state go through Rearm or KillTimer, which keep the
 * layer timer and the id map in step; OnTimer uses that map to get from a timer id back to its
 * object and calls Tick. Tick compares due times with the drive clock, so the layer timer only
 * wakes it and does not decide what is due.
 */
#include "app/framework/editing/DrivePollTimer.h"

#include <algorithm>
#include <exception>
#include <map>
#include <string>

#include "app/model/commander/IDriveClock.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/TimerService.h"

namespace {

// The poll timers by the id of their layer timer (a windowless timer's
// procedure gets nothing else).
std::map<UINT_PTR, CDrivePollTimer*>& Timers()
{
    static std::map<UINT_PTR, CDrivePollTimer*> timers;
    return timers;
}

}  // namespace

CDrivePollTimer::CDrivePollTimer(std::function<qvx_drive::IDriveClock&()> clock) : m_clock(std::move(clock)) {}

CDrivePollTimer::~CDrivePollTimer()
{
    KillTimer();
}

int CDrivePollTimer::Subscribe(int periodMilliseconds, std::function<void()> poll)
{
    const int period = std::max(periodMilliseconds, 1);
    const int id = m_nextId++;
    // While the timer is stopped the due time is a placeholder; Start sets the real one.
    m_subscriptions.push_back({id, period, m_running ? Now() + period : 0, std::move(poll), false});
    Rearm();
    return id;
}

void CDrivePollTimer::Unsubscribe(int id)
{
    std::erase_if(m_subscriptions, [id](const Subscription& s) { return s.id == id; });
    Rearm();
}

void CDrivePollTimer::Start()
{
    if (m_running) {
        return;
    }
    m_running = true;
    const int64_t now = Now();
    // Due times start afresh, so polls that fell due while stopped do not all run at the first
    // tick.
    for (Subscription& s : m_subscriptions) {
        s.due = now + s.period;
    }
    Rearm();
}

void CDrivePollTimer::Stop()
{
    m_running = false;
    KillTimer();
}

void CDrivePollTimer::Tick()
{
    if (!m_running) {
        return;
    }
    // A tick may come a little early: a quarter of it counts as on time.
    const int64_t actual = Now();
    const int64_t now = actual + m_tick / 4;
    // The loop works from a copy of the ids because a poll may subscribe or unsubscribe, which
    // invalidates iterators into the vector. A subscription added during this tick waits for a
    // later one.
    std::vector<int> ids;
    for (const Subscription& s : m_subscriptions) {
        ids.push_back(s.id);
    }
    for (int id : ids) {
        // A poll may end subscriptions (its own too) or stop the timer.
        if (!m_running) {
            return;
        }
        auto found = std::find_if(m_subscriptions.begin(), m_subscriptions.end(),
                                  [id](const Subscription& s) { return s.id == id; });
        if (found == m_subscriptions.end() || now < found->due) {
            continue;
        }
        // Adding to the old due time avoids drift: with period and tick 100 and due 1000, a tick
        // at 980 counts as 1005, polls and sets 1100. Had it come at 1250, 1100 would be past, so
        // the next is 1350 and the missed polls are dropped.
        found->due += found->period;
        if (found->due <= actual) {
            found->due = actual + found->period;
        }
        // Copied, since a poll that ends its own subscription would otherwise destroy the function
        // while it runs.
        const std::function<void()> poll = found->poll;
        bool failed = false;
        std::string what;
        try {
            poll();
        } catch (const std::exception& e) {
            failed = true;
            what = e.what();
        } catch (...) {
            failed = true;
            what = "unknown exception";
        }
        found = std::find_if(m_subscriptions.begin(), m_subscriptions.end(),
                             [id](const Subscription& s) { return s.id == id; });
        const bool reported = found != m_subscriptions.end() && found->failing;
        if (failed && !reported) {
            ReportHandlerFault("Drive poll", what);
        }
        if (found != m_subscriptions.end()) {
            found->failing = failed;
        }
    }
}

void CDrivePollTimer::Rearm()
{
    if (!m_running || m_subscriptions.empty()) {
        KillTimer();
        return;
    }
    int shortest = m_subscriptions.front().period;
    for (const Subscription& s : m_subscriptions) {
        shortest = std::min(shortest, s.period);
    }
    // An unchanged tick keeps the running timer; setting it again would restart the interval and
    // put off the next tick.
    if (m_timer != 0 && m_tick == static_cast<UINT>(shortest)) {
        return;
    }
    KillTimer();
    m_tick = static_cast<UINT>(shortest);
    m_timer = ::SetTimer(nullptr, 0, m_tick, &CDrivePollTimer::OnTimer);
    if (m_timer != 0) {
        Timers()[m_timer] = this;
    }
}

void CDrivePollTimer::KillTimer()
{
    if (m_timer == 0) {
        return;
    }
    ::KillTimer(nullptr, m_timer);
    Timers().erase(m_timer);
    m_timer = 0;
}

int64_t CDrivePollTimer::Now()
{
    return m_clock().NowMilliseconds();
}

void CDrivePollTimer::OnTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    auto found = Timers().find(id);
    if (found != Timers().end()) {
        found->second->Tick();
    }
}
