#pragma once
// The registry's idle shut-down: once the lock count has fallen to 0, the watch waits for 5
// seconds without a new fall to 0; if the count is still 0 and nothing happened meanwhile, it
// asks the program to quit. A process that never had an object released never ends by itself.
//
// Time comes from a clock the watch is given: the steady clock in the program, a clock the
// test moves by hand in tests.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CShutdownWatch {
public:
    static constexpr std::chrono::milliseconds kIdleTime{5000};

    // The watch's clock, with the lock and condition the watch waits on.
    class Clock {
    public:
        virtual ~Clock() = default;
        // Waits (lock held on Lock) until `signalled` or `timeout` has passed on this clock;
        // answers `signalled()`.
        virtual bool WaitFor(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds timeout,
                             const std::function<bool()>& signalled);
        std::mutex Lock;
        std::condition_variable Changed;
    };

    // lockCount: the module's live objects and server locks; quit: called once, from the watch
    // thread, when the program should end.
    CShutdownWatch(std::function<long()> lockCount, std::function<void()> quit, Clock* clock = nullptr);
    CShutdownWatch(const CShutdownWatch&) = delete;
    CShutdownWatch& operator=(const CShutdownWatch&) = delete;
    ~CShutdownWatch();

    // Starts the watch thread; false when it cannot run (the program then never ends by itself).
    bool Start();
    // The lock count has just fallen to 0: sets the activity flag and signals the watch.
    void Signal();
    // Ends the watch thread without quitting.
    void Stop();

private:
    void Watch();

    std::function<long()> m_lockCount;
    std::function<void()> m_quit;
    Clock m_steady;
    Clock& m_clock;
    bool m_event = false;     // auto-reset: taken by the wait that sees it
    bool m_activity = false;  // a fall to 0 since the watch last cleared it
    bool m_stopping = false;
    std::thread m_thread;
};
