#pragma once
// Delivers the error events of one communication manager on a thread of its
// own, in the order they were raised. The communication thread only posts
// them, so an event handler may call back into the server: it may queue
// and wait for requests, switch the interface, disconnect, or release the
// last reference to the server object (which destroys the manager, and
// with it this dispatcher, from inside the handler).
//
// The delivery thread keeps its state in a shared record, so a stop asked
// for on the delivery thread itself (from inside a handler) does not wait
// for itself: the thread is let go and ends as soon as the handler returns,
// touching nothing but that record.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class CLinkEventDispatcher {
public:
    using Deliver = std::function<void(std::int32_t code, std::int32_t value)>;
    // How long a stop waits for a handler that is still running.
    static constexpr std::chrono::milliseconds kStopLimit{5000};

    // Starts the delivery thread; `deliver` is called on it for each event.
    explicit CLinkEventDispatcher(Deliver deliver);
    CLinkEventDispatcher(const CLinkEventDispatcher&) = delete;
    CLinkEventDispatcher& operator=(const CLinkEventDispatcher&) = delete;
    // Stop().
    ~CLinkEventDispatcher();

    // Queues one event; never blocks on a handler. Events posted after the
    // stop are dropped.
    void Post(std::int32_t code, std::int32_t value);
    // Waits until every event posted so far has been delivered and no
    // handler runs, or until `deadline`: true when they were. On the
    // delivery thread itself it does not wait and answers true.
    bool Flush(std::chrono::steady_clock::time_point deadline);
    // Whether the caller runs on the delivery thread (inside a handler).
    bool OnDeliveryThread() const;
    // Ends delivery: events still waiting are dropped, a handler that runs
    // is waited for up to `limit`. False when the thread had to be let go
    // (asked from inside a handler, or the handler did not return in time).
    bool Stop(std::chrono::milliseconds limit = kStopLimit);

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};
