/*
 * Runs CLinkEventDispatcher against real threads: the test thread posts events and the handler
 * records or blocks on what it is given. The cases cover ordered delivery, a handler that destroys
 * the dispatcher, and a stop while a handler is stuck. State shared with a handler is guarded by a
 * mutex, and the 20 s limits only bound a failing run.
 */
#include "server/link/LinkEventDispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {
namespace link_event_dispatcher_test {

using namespace std::chrono_literals;

// Written by the handler and read by the test, so both take `lock` first.
struct Delivered {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<std::int32_t, std::int32_t>> events;
    std::thread::id thread;
};

TEST(LinkEventDispatcher, DeliversInOrderOnItsOwnThreadAndFlushes)
{
    Delivered got;
    CLinkEventDispatcher dispatcher([&](std::int32_t code, std::int32_t value) {
        std::lock_guard guard(got.lock);
        got.events.emplace_back(code, value);
        got.thread = std::this_thread::get_id();
    });
    EXPECT_FALSE(dispatcher.OnDeliveryThread());
    for (std::int32_t i = 0; i < 50; ++i)
        dispatcher.Post(i % 7, i);
    // The deadline is an absolute time. Without this wait the size check could run while some of
    // the 50 events are still queued.
    ASSERT_TRUE(dispatcher.Flush(std::chrono::steady_clock::now() + 20s));
    std::lock_guard guard(got.lock);
    ASSERT_EQ(got.events.size(), 50u);
    // Codes repeat every seven events, but the value is unique, so swapping events 3 and 10, both
    // code 3, would still be noticed.
    for (std::int32_t i = 0; i < 50; ++i)
        EXPECT_EQ(got.events[static_cast<std::size_t>(i)], std::make_pair(i % 7, i));
    EXPECT_NE(got.thread, std::this_thread::get_id());
}

TEST(LinkEventDispatcher, AHandlerMayDestroyItsDispatcher)
{
    // The handler owns the last reference, as a client's sink may own the
    // server object, and lets it go.
    auto holder = std::make_shared<std::unique_ptr<CLinkEventDispatcher>>();
    std::mutex lock;
    std::condition_variable changed;
    bool destroyed = false;
    bool flushedInside = false;
    *holder = std::make_unique<CLinkEventDispatcher>([&, holder](std::int32_t, std::int32_t) {
        // A flush from inside a handler does not wait for itself.
        flushedInside = (*holder)->Flush(std::chrono::steady_clock::now() + 20s);
        // Runs the dispatcher's destructor on the delivery thread, inside this handler. The lines
        // below still use the captures, so the handler object must outlive its dispatcher until it
        // returns.
        holder->reset();
        std::lock_guard guard(lock);
        destroyed = true;
        changed.notify_all();
    });
    (*holder)->Post(1, 0);  // from here only the handler touches the dispatcher
    std::unique_lock guard(lock);
    ASSERT_TRUE(changed.wait_for(guard, 20s, [&] { return destroyed; }));
    EXPECT_TRUE(flushedInside);
}

TEST(LinkEventDispatcher, AStopGivesUpOnAHandlerThatDoesNotReturn)
{
    // Shared with the handler, which outlives the test's wait.
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        bool entered = false;
        bool release = false;
    };
    auto gate = std::make_shared<Gate>();
    auto dispatcher = std::make_unique<CLinkEventDispatcher>([gate](std::int32_t, std::int32_t) {
        std::unique_lock guard(gate->lock);
        gate->entered = true;
        gate->changed.notify_all();
        // The wait lets go of the gate's lock, which is how the test can take it while the handler
        // is stuck.
        gate->changed.wait(guard, [&] { return gate->release; });
    });
    dispatcher->Post(1, 0);
    {
        // Makes sure the handler is running, not merely queued, before Flush and Stop are tried.
        std::unique_lock guard(gate->lock);
        ASSERT_TRUE(gate->changed.wait_for(guard, 20s, [&] { return gate->entered; }));
    }
    EXPECT_FALSE(dispatcher->Flush(std::chrono::steady_clock::now() + 10ms));
    EXPECT_FALSE(dispatcher->Stop(50ms));
    dispatcher.reset();
    {
        // The dispatcher is already gone here; the handler's own copy of `gate` keeps the lock and
        // flags alive until it wakes.
        std::lock_guard guard(gate->lock);
        gate->release = true;
    }
    gate->changed.notify_all();
}

}  // namespace link_event_dispatcher_test
}  // namespace
