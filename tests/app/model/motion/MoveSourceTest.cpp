/*
 * Checks how a change of move travels from sources to subscribers through a shared registry.
 * Registering either side links it with the registered ones on the other and passes on the
 * source's current move; SetMove and ForwardMove then tell the linked subscribers. Recording
 * subscribers keep each call as a source and move pair, so the tests can count and compare what
 * arrived. The later tests change the registry, or delete objects, from inside a notification.
 * Registration outlives a test, so local objects have to be taken out before they are destroyed.
 */
#include "app/model/motion/MoveSource.h"
#include "app/model/motion/AbsoluteIndex.h"
#include "app/model/motion/IMoveSubscriber.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace kv_ii;
using qvx_drive::AbsoluteIndex;
using qvx_drive::Move;

namespace {

// One notification as it arrived. The defaulted comparison is what lets whole vectors be compared
// and std::count look for an exact pair.
struct Heard {
    MoveSource* source;
    Move* move;
    bool operator==(const Heard&) const = default;
};

class Listener : public IMoveSubscriber {
public:
    void Update(MoveSource* source, Move* move) override { heard.push_back({source, move}); }
    std::vector<Heard> heard;
};

// A pane that is source and subscriber at once.
class Pane : public MoveSource, public IMoveSubscriber {
public:
    // Naming itself here is what lets the source side leave this object out when it tells its
    // subscribers.
    IMoveSubscriber* GetOwnSubscriber() override { return this; }
    void Update(MoveSource* source, Move* move) override { heard.push_back({source, move}); }
    std::vector<Heard> heard;
};

TEST(MoveSourceTest, RegisteringASourceTellsEverySubscriberOnce)
{
    Listener a, b, c;
    for (Listener* l : {&a, &b, &c})
        RegisterMoveSubscriber(l);
    AbsoluteIndex move(1);
    MoveSource source;
    // Nobody is linked to the source yet, so this reaches no one; the single entry expected below
    // comes from registering it.
    source.SetMove(&move);
    RegisterMoveSource(&source);
    for (Listener* l : {&a, &b, &c})
        EXPECT_EQ(l->heard, (std::vector<Heard>{{&source, &move}}));

    // Twice: nothing new.
    RegisterMoveSubscriber(&a);
    RegisterMoveSource(&source);
    source.AddSubscriber(&a);
    EXPECT_EQ(a.heard.size(), 1u);

    // SetMove(null) tells everyone.
    source.SetMove(nullptr);
    for (Listener* l : {&a, &b, &c})
        EXPECT_EQ(l->heard.back(), (Heard{&source, nullptr}));

    // ForwardMove names the origin.
    MoveSource origin;
    source.ForwardMove(&origin, &move);
    EXPECT_EQ(b.heard.back(), (Heard{&origin, &move}));
    // Forwarding also stores the move in the forwarding source, although the subscribers are told
    // of the origin.
    EXPECT_EQ(source.GetMove(), &move);

    // A temporary source with no move reaches everyone.
    NotifyAllMoveSubscribers();
    EXPECT_EQ(c.heard.back().move, nullptr);
    // The four are the registration, SetMove with null, the forwarded move and the call to
    // everyone.
    EXPECT_EQ(c.heard.size(), 4u);

    UnregisterMoveSource(&source);
    // Unregistering has cut the source's links, so the change stays with the source and the count
    // remains 4.
    source.SetMove(nullptr);
    EXPECT_EQ(c.heard.size(), 4u);
    for (Listener* l : {&a, &b, &c})
        UnregisterMoveSubscriber(l);
}

TEST(MoveSourceTest, APaneNeverHearsItsOwnSource)
{
    Pane pane;
    Listener other;
    RegisterMoveSubscriber(&pane);
    RegisterMoveSubscriber(&other);
    RegisterMoveSource(&pane);
    AbsoluteIndex move(2);
    pane.SetMove(&move);
    EXPECT_TRUE(pane.heard.empty());
    // One call for registering the pane, with a null move, and one for SetMove.
    EXPECT_EQ(other.heard.size(), 2u);

    MoveSource elsewhere;
    RegisterMoveSource(&elsewhere);
    EXPECT_EQ(pane.heard, (std::vector<Heard>{{&elsewhere, nullptr}}));

    // The pane is in the registry in both roles and has to be taken out of each.
    UnregisterMoveSource(&elsewhere);
    UnregisterMoveSource(&pane);
    UnregisterMoveSubscriber(&pane);
    UnregisterMoveSubscriber(&other);
}

// The child reports through its exit code, 0 only if every condition held. Once the sources are
// cleared, SetMove still stores its move but ForwardMove does not, so the null forwarded leaves
// the earlier move in place. The listener must have heard exactly the one call from before the
// clearing. _Exit ends the child without running destructors.
TEST(MoveSourceTest, AfterClearingTheSourcesNobodyIsCalled)
{
    // Switching notifications off is for good: run it in a child process.
    EXPECT_EXIT(
        {
            Listener listener;
            RegisterMoveSubscriber(&listener);
            MoveSource source;
            RegisterMoveSource(&source);
            const std::size_t before = listener.heard.size();
            ClearMoveSources();
            AbsoluteIndex move(3);
            source.SetMove(&move);
            const bool stored = source.GetMove() == &move;
            source.ForwardMove(&source, nullptr);
            const bool keptOnForward = source.GetMove() == &move;
            MoveSource late;
            RegisterMoveSource(&late);
            late.AddSubscriber(&listener);
            const bool silent = listener.heard.size() == before && before == 1;
            std::_Exit(stored && keptOnForward && silent && !AreMoveNotificationsEnabled() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A subscriber that does something while it is told, and leaves the
// registry when it goes.
class Actor : public IMoveSubscriber {
public:
    // Runs also for an actor that has already left during a callback, so unregistering twice has
    // to be harmless.
    ~Actor() { UnregisterMoveSubscriber(this); }
    void Update(MoveSource* source, Move* move) override
    {
        // Recorded before the callback runs, so the call counts even if the callback unregisters
        // this actor.
        heard.push_back({source, move});
        if (onUpdate)
            onUpdate(source, move);
    }
    std::size_t HeardFrom(MoveSource* source, Move* move) const
    {
        return static_cast<std::size_t>(std::count(heard.begin(), heard.end(), Heard{source, move}));
    }
    std::vector<Heard> heard;
    std::function<void(MoveSource*, Move*)> onUpdate;
};

TEST(MoveSourceTest, SubscribersThatRegisterOrUnregisterWhileToldAreSafe)
{
    Actor leaver, starter, c, d;
    for (Actor* actor : {&leaver, &starter, &c, &d})
        RegisterMoveSubscriber(actor);
    MoveSource source;
    RegisterMoveSource(&source);
    AbsoluteIndex move(4);
    // The condition keeps the actor quiet until the one call under test; other notifications are
    // only recorded.
    leaver.onUpdate = [&](MoveSource* from, Move* m) {
        if (from == &source && m == &move)
            UnregisterMoveSubscriber(&leaver);
    };
    MoveSource started;
    // Registering the new source calls this same actor again from within its callback. That call
    // names another source, so the condition fails and the recursion ends there.
    starter.onUpdate = [&](MoveSource* from, Move* m) {
        if (from == &source && m == &move)
            RegisterMoveSource(&started);
    };

    source.SetMove(&move);
    // The leaver heard the move before it left, and those behind it must neither be skipped nor
    // told twice when the list shrinks during the walk.
    for (Actor* actor : {&leaver, &starter, &c, &d})
        EXPECT_EQ(actor->HeardFrom(&source, &move), 1u);
    // The new source reached the subscribers still registered, once each.
    EXPECT_EQ(leaver.HeardFrom(&started, nullptr), 0u);
    for (Actor* actor : {&starter, &c, &d})
        EXPECT_EQ(actor->HeardFrom(&started, nullptr), 1u);

    // Forwarding walks the same way: the one who left hears nothing more.
    source.ForwardMove(&started, &move);
    EXPECT_EQ(leaver.HeardFrom(&started, &move), 0u);
    EXPECT_EQ(d.HeardFrom(&started, &move), 1u);

    // A subscriber registering while a source tells it, and leaving again.
    Actor late;
    late.onUpdate = [&](MoveSource*, Move*) { UnregisterMoveSubscriber(&late); };
    RegisterMoveSubscriber(&late);
    // Two sources are registered at this point, so staying would have brought two calls.
    EXPECT_EQ(late.heard.size(), 1u) << "it left after the first source told it";

    UnregisterMoveSource(&started);
    UnregisterMoveSource(&source);
}

TEST(MoveSourceTest, ASubscriberOrSourceDeletedDuringTheWalkIsNotCalled)
{
    Actor killer, after;
    auto victim = std::make_unique<Actor>();
    AbsoluteIndex move(5);
    MoveSource source;
    killer.onUpdate = [&](MoveSource*, Move* m) {
        if (m == &move)
            victim.reset();
    };
    // The victim stands between the killer and the last actor: it is deleted after the walk has
    // begun and before its turn comes.
    for (Actor* actor : {&killer, victim.get(), &after})
        RegisterMoveSubscriber(actor);
    RegisterMoveSource(&source);

    source.SetMove(&move);
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(after.HeardFrom(&source, &move), 1u);

    // Registering a source whose subscribers delete one another.
    victim = std::make_unique<Actor>();
    RegisterMoveSubscriber(victim.get());
    killer.onUpdate = [&](MoveSource* from, Move*) {
        if (from != &source)
            victim.reset();
    };
    MoveSource second;
    RegisterMoveSource(&second);
    EXPECT_EQ(victim, nullptr);
    // The walk goes on past the deleted subscriber and still reaches the others.
    EXPECT_EQ(after.HeardFrom(&second, nullptr), 1u);
    UnregisterMoveSource(&second);

    // A source deleted by its first subscriber tells nobody else.
    auto doomed = std::make_unique<MoveSource>();
    // The plain pointer is kept because the owner is reset within the callback, while the
    // comparison and the call below still need the address.
    MoveSource* doomedSource = doomed.get();
    RegisterMoveSource(doomedSource);
    killer.onUpdate = [&](MoveSource* from, Move* m) {
        if (from == doomedSource && m == &move) {
            UnregisterMoveSource(doomedSource);
            doomed.reset();
        }
    };
    const std::size_t before = after.heard.size();
    // The source is destroyed inside its own SetMove. Once the first subscriber returns, the call
    // must end without touching the source's members.
    doomedSource->SetMove(&move);
    EXPECT_EQ(doomed, nullptr);
    EXPECT_EQ(after.heard.size(), before);

    // The callback refers to locals that are destroyed before the killer, so it is dropped here.
    killer.onUpdate = nullptr;
    UnregisterMoveSource(&source);
}

}  // namespace
