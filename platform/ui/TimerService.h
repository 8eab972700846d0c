#pragma once
// Timers by window and id (WM_TIMER to the window, or a timer procedure) and
// windowless timers. The program uses QtTimerService; tests drive a
// ManualTimerService clock. All calls belong on the UI thread.

#include <memory>

#include "platform/ui/UiDefs.h"

class ITimerService {
public:
    virtual ~ITimerService() = default;
    // Starts or restarts the timer (hWnd, nIDEvent). With a null hWnd the timer
    // is windowless: nIDEvent is ignored and a new id is returned; it needs a
    // procedure. Returns the id, 0 on failure.
    virtual UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT nElapse, TIMERPROC proc) = 0;
    virtual BOOL KillTimer(HWND hWnd, UINT_PTR nIDEvent) = 0;
    // Stops every timer of a window (its destruction).
    virtual void KillWindowTimers(HWND hWnd) = 0;
    // Milliseconds on this service's clock.
    virtual DWORD GetTickCount() const = 0;
};

ITimerService& GetTimerService();
std::shared_ptr<ITimerService> SetTimerService(std::shared_ptr<ITimerService> service);

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT nElapse, TIMERPROC proc);
BOOL KillTimer(HWND hWnd, UINT_PTR nIDEvent);

// Delivers one expiry: the procedure when there is one, otherwise WM_TIMER to
// the window when it still exists. A throwing handler is reported.
void DeliverTimer(HWND hWnd, UINT_PTR nIDEvent, TIMERPROC proc, DWORD time);
