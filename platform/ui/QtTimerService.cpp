/*
 * Keeps one repeating QTimer for each pair of window and timer id, and passes its timeouts to
 * DeliverTimer with the current tick count. Ticks are milliseconds since this service was
 * constructed.
 */
#include "platform/ui/QtTimerService.h"

#include <QTimer>

QtTimerService::QtTimerService()
{
    m_clock.start();
}

QtTimerService::~QtTimerService()
{
    for (auto& [key, timer] : m_timers)
        delete timer;
}

UINT_PTR QtTimerService::SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT nElapse, TIMERPROC proc)
{
    if (!hWnd) {
        if (!proc)
            return 0;
        // Without a window the caller's id is ignored; the returned one is needed to kill the
        // timer.
        nIDEvent = m_nextWindowless++;
    }
    const Key key{hWnd, nIDEvent};
    QTimer*& timer = m_timers[key];
    if (!timer)
        timer = new QTimer();
    // Setting an existing id again reuses its timer, and the old connection would deliver each
    // timeout twice.
    timer->disconnect();
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [this, hWnd, nIDEvent, proc] { DeliverTimer(hWnd, nIDEvent, proc, GetTickCount()); });
    timer->start(static_cast<int>(nElapse == 0 ? 1 : nElapse));
    return nIDEvent;
}

BOOL QtTimerService::KillTimer(HWND hWnd, UINT_PTR nIDEvent)
{
    auto it = m_timers.find(Key{hWnd, nIDEvent});
    if (it == m_timers.end())
        return FALSE;
    it->second->stop();
    // The timer may be the sender of the signal being handled.
    it->second->deleteLater();
    m_timers.erase(it);
    return TRUE;
}

void QtTimerService::KillWindowTimers(HWND hWnd)
{
    // Windowless timers share the null window as key, so going on would stop them all.
    if (!hWnd)
        return;
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->first.first == hWnd) {
            it->second->stop();
            it->second->deleteLater();
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
}

DWORD QtTimerService::GetTickCount() const
{
    return static_cast<DWORD>(m_clock.elapsed());
}
