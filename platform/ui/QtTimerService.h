/*
 * Declares a timer service that maps window and timer id to a running QTimer and reads tick counts
 * from its own clock.
 */
#pragma once
// Timers on Qt's event loop, in real time (the program's service).

#include <QElapsedTimer>
#include <map>
#include <memory>
#include <utility>

#include "platform/ui/TimerService.h"

class QTimer;

class QtTimerService : public ITimerService {
public:
    QtTimerService();
    ~QtTimerService() override;
    UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT nElapse, TIMERPROC proc) override;
    BOOL KillTimer(HWND hWnd, UINT_PTR nIDEvent) override;
    void KillWindowTimers(HWND hWnd) override;
    DWORD GetTickCount() const override;

private:
    using Key = std::pair<HWND, UINT_PTR>;
    // The timers have no Qt parent; whoever erases an entry must also delete its timer.
    std::map<Key, QTimer*> m_timers;
    UINT_PTR m_nextWindowless = 1;
    QElapsedTimer m_clock;
};
