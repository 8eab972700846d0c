/*
 * Keeps timers in a map keyed by window and id, each with its next expiry on a clock that starts
 * at 0 and moves only in Advance. Setting a key again replaces the timer and restarts its period
 * from the present time. Nothing fires between calls to Advance.
 */
#include "platform/ui/ManualTimerService.h"

UINT_PTR ManualTimerService::SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT nElapse, TIMERPROC proc)
{
    if (!hWnd) {
        if (!proc)
            return 0;
        nIDEvent = m_nextWindowless++;
    }
    // A period of 0 would leave due unchanged after a firing, and Advance would never finish.
    const UINT interval = nElapse == 0 ? 1 : nElapse;
    m_timers[Key{hWnd, nIDEvent}] = Timer{interval, m_now + interval, proc};
    return nIDEvent;
}

BOOL ManualTimerService::KillTimer(HWND hWnd, UINT_PTR nIDEvent)
{
    return m_timers.erase(Key{hWnd, nIDEvent}) ? TRUE : FALSE;
}

void ManualTimerService::KillWindowTimers(HWND hWnd)
{
    if (!hWnd)
        return;
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        it = it->first.first == hWnd ? m_timers.erase(it) : std::next(it);
    }
}

bool ManualTimerService::IsRunning(HWND hWnd, UINT_PTR nIDEvent) const
{
    return m_timers.count(Key{hWnd, nIDEvent}) != 0;
}

UINT ManualTimerService::Interval(HWND hWnd, UINT_PTR nIDEvent) const
{
    auto it = m_timers.find(Key{hWnd, nIDEvent});
    return it == m_timers.end() ? 0 : it->second.interval;
}

void ManualTimerService::Advance(unsigned milliseconds)
{
    const unsigned long long end = m_now + milliseconds;
    for (;;) {
        // The earliest expiry within the step; ties go in key order.
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->second.due <= end && (next == m_timers.end() || it->second.due < next->second.due))
                next = it;
        }
        if (next == m_timers.end())
            break;
        // Key and callback are copied and the next expiry is set before the call, since the
        // handler may erase this timer. With a period of 10 set at time 0, Advance(25) fires at 10
        // and 20, then leaves the clock at 25.
        const Key key = next->first;
        Timer& t = next->second;
        m_now = t.due;
        t.due += t.interval;
        const TIMERPROC proc = t.proc;
        DeliverTimer(key.first, key.second, proc, static_cast<DWORD>(m_now));
    }
    m_now = end;
}
