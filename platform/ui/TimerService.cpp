/*
 * Keeps the current timer service in a slot that can fall back on a QtTimerService, and forwards
 * the free timer functions to it. When a timer expires, DeliverTimer carries the call to its
 * receiver.
 */
#include "platform/ui/TimerService.h"

#include "platform/ui/FaultReporter.h"
#include "platform/ui/QtTimerService.h"
#include "platform/ui/ServiceSlot.h"
#include "platform/ui/Wnd.h"

namespace {

ServiceSlot<ITimerService>& Slot()
{
    static ServiceSlot<ITimerService> slot(
        []() -> std::shared_ptr<ITimerService> { return std::make_shared<QtTimerService>(); });
    return slot;
}

}  // namespace

ITimerService& GetTimerService()
{
    return *Slot().Get();
}

std::shared_ptr<ITimerService> SetTimerService(std::shared_ptr<ITimerService> service)
{
    return Slot().Set(std::move(service));
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT nElapse, TIMERPROC proc)
{
    return GetTimerService().SetTimer(hWnd, nIDEvent, nElapse, proc);
}

BOOL KillTimer(HWND hWnd, UINT_PTR nIDEvent)
{
    return GetTimerService().KillTimer(hWnd, nIDEvent);
}

void DeliverTimer(HWND hWnd, UINT_PTR nIDEvent, TIMERPROC proc, DWORD time)
{
    // A procedure takes precedence over the window and is called without looking the window up,
    // which also suits windowless timers.
    if (proc) {
        SafeCall("timer procedure", [&] { proc(hWnd, WM_TIMER, nIDEvent, time); });
        return;
    }
    if (CWnd* wnd = CWnd::FromHandle(hWnd)) {
        SafeCall("WM_TIMER", [&] { wnd->SendMessage(WM_TIMER, nIDEvent, 0); });
    }
}
