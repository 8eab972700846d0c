#pragma once
// Timers on a clock that tests move by hand: Advance runs every expiry that
// falls within the step, in time order, on the calling (UI) thread. A handler
// may set or kill timers while it runs.

#include <map>
#include <utility>

#include "platform/ui/TimerService.h"

class ManualTimerService : public ITimerService {
public:
    UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT nElapse, TIMERPROC proc) override;
    BOOL KillTimer(HWND hWnd, UINT_PTR nIDEvent) override;
    void KillWindowTimers(HWND hWnd) override;
    DWORD GetTickCount() const override { return static_cast<DWORD>(m_now); }

    void Advance(unsigned milliseconds);
    bool IsRunning(HWND hWnd, UINT_PTR nIDEvent) const;
    // The period of a running timer, 0 when it is not running.
    UINT Interval(HWND hWnd, UINT_PTR nIDEvent) const;
    std::size_t Count() const { return m_timers.size(); }

private:
    using Key = std::pair<HWND, UINT_PTR>;
    struct Timer {
        UINT interval = 0;
        unsigned long long due = 0;
        TIMERPROC proc = nullptr;
    };
    std::map<Key, Timer> m_timers;
    unsigned long long m_now = 0;
    UINT_PTR m_nextWindowless = 1;
};
