/*
 * Runs a background thread that calls a quit callback once the lock count has stayed at 0 for a
 * whole idle time. Start launches Watch; Signal and Stop set flags under the clock's lock and wake
 * it, and Watch decides from those flags and the lock count. The lock and condition belong to the
 * clock, so a clock passed in must outlive the watch.
 */
#include "portsift/ShutdownWatch.h"

bool CShutdownWatch::Clock::WaitFor(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds timeout,
                                    const std::function<bool()>& signalled)
{
    return Changed.wait_for(lock, timeout, signalled);
}

CShutdownWatch::CShutdownWatch(std::function<long()> lockCount, std::function<void()> quit, Clock* clock)
    : m_lockCount(std::move(lockCount)),
      m_quit(std::move(quit)),
      m_clock(clock ? *clock : m_steady)
{
}

CShutdownWatch::~CShutdownWatch()
{
    Stop();
}

bool CShutdownWatch::Start()
{
    try {
        m_thread = std::thread([this] { Watch(); });
    } catch (...) {
        return false;
    }
    return true;
}

void CShutdownWatch::Signal()
{
    std::lock_guard guard(m_clock.Lock);
    m_activity = true;
    m_event = true;
    m_clock.Changed.notify_all();
}

void CShutdownWatch::Stop()
{
    {
        std::lock_guard guard(m_clock.Lock);
        m_stopping = true;
        m_clock.Changed.notify_all();
    }
    // The quit callback runs on the watch thread, and a thread cannot join itself; a Stop from
    // there leaves the join to a later Stop or to the destructor.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void CShutdownWatch::Watch()
{
    std::unique_lock lock(m_clock.Lock);
    const auto signalled = [this] { return m_event || m_stopping; };
    for (;;) {
        // The lock count has fallen to 0 at least once since the last round.
        m_clock.Changed.wait(lock, signalled);
        if (m_stopping)
            return;
        m_event = false;
        m_activity = false;
        // Until a whole idle time passes without another fall to 0.
        while (m_clock.WaitFor(lock, kIdleTime, signalled)) {
            if (m_stopping)
                return;
            m_event = false;
            m_activity = false;
        }
        if (m_activity || m_lockCount() != 0)
            continue;  // a client came back
        break;
    }
    // Releasing first lets quit call Signal or Stop, which take this same non-recursive lock.
    lock.unlock();
    m_quit();
}
