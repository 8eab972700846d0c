#include "server/link/LinkEventDispatcher.h"

#include <deque>
#include <mutex>
#include <system_error>
#include <utility>

struct CLinkEventDispatcher::State {
    explicit State(Deliver d) : deliver(std::move(d)) {}

    const Deliver deliver;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::pair<std::int32_t, std::int32_t>> events;  // guarded by lock
    bool stopped = false;                                      // guarded by lock
    bool delivering = false;                                   // guarded by lock
    bool finished = false;                                     // guarded by lock
    bool threadless = false;  // the thread could not be started: deliver on the poster's thread
    std::thread::id threadId;

    // The delivery thread. It holds its own reference to the state, so the
    // dispatcher may go away while a handler runs.
    static void Run(const std::shared_ptr<State>& self)
    {
        for (;;) {
            std::pair<std::int32_t, std::int32_t> event;
            {
                std::unique_lock guard(self->lock);
                self->changed.wait(guard, [&] { return self->stopped || !self->events.empty(); });
                if (self->stopped)
                    break;
                event = self->events.front();
                self->events.pop_front();
                self->delivering = true;
            }
            try {
                self->deliver(event.first, event.second);
            } catch (...) {
                // The deliverer reports its handlers' failures; nothing may
                // end this thread.
            }
            {
                std::lock_guard guard(self->lock);
                self->delivering = false;
            }
            self->changed.notify_all();
        }
        {
            std::lock_guard guard(self->lock);
            self->finished = true;
        }
        self->changed.notify_all();
    }
};

CLinkEventDispatcher::CLinkEventDispatcher(Deliver deliver) : state_(std::make_shared<State>(std::move(deliver)))
{
    try {
        std::lock_guard guard(state_->lock);  // threadId is set before the thread looks at anything
        thread_ = std::thread([state = state_] { State::Run(state); });
        state_->threadId = thread_.get_id();
    } catch (const std::system_error&) {
        state_->threadless = true;
    }
}

CLinkEventDispatcher::~CLinkEventDispatcher()
{
    Stop();
}

void CLinkEventDispatcher::Post(std::int32_t code, std::int32_t value)
{
    // Once the event is queued its handler may destroy this dispatcher:
    // from then on only the shared state is touched.
    const std::shared_ptr<State> state = state_;
    if (state->threadless) {
        state->deliver(code, value);
        return;
    }
    {
        std::lock_guard guard(state->lock);
        if (state->stopped)
            return;
        state->events.emplace_back(code, value);
    }
    state->changed.notify_all();
}

bool CLinkEventDispatcher::OnDeliveryThread() const
{
    return !state_->threadless && std::this_thread::get_id() == state_->threadId;
}

bool CLinkEventDispatcher::Flush(std::chrono::steady_clock::time_point deadline)
{
    if (state_->threadless || OnDeliveryThread())
        return true;
    std::unique_lock guard(state_->lock);
    return state_->changed.wait_until(
        guard, deadline, [&] { return state_->stopped || (state_->events.empty() && !state_->delivering); });
}

bool CLinkEventDispatcher::Stop(std::chrono::milliseconds limit)
{
    {
        std::lock_guard guard(state_->lock);
        state_->stopped = true;
        state_->events.clear();
    }
    state_->changed.notify_all();
    if (!thread_.joinable())
        return true;
    if (OnDeliveryThread()) {
        // Asked from inside a handler: the thread ends when it returns.
        thread_.detach();
        return false;
    }
    {
        std::unique_lock guard(state_->lock);
        if (!state_->changed.wait_for(guard, limit, [&] { return state_->finished; })) {
            guard.unlock();
            thread_.detach();
            return false;
        }
    }
    thread_.join();
    return true;
}
