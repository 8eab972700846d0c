#include "app/model/motion/IMoveSubscriber.h"
#include "app/model/motion/MoveSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace kv_ii;

namespace {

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
    IMoveSubscriber* GetOwnSubscriber() override { return this; }
    void Update(MoveSource* source, Move* move) override { heard.push_back({source, move}); }
    std::vector<Heard> heard;
};

// Moves are only passed around here, never looked into.
Move* FakeMove(int& storage)
{
    return reinterpret_cast<Move*>(&storage);
}

TEST(MoveSourceTest, RegisteringASourceTellsEverySubscriberOnce)
{
    Listener a, b, c;
    for (Listener* l : {&a, &b, &c})
        RegisterMoveSubscriber(l);
    int storage = 0;
    MoveSource source;
    source.SetMove(FakeMove(storage));
    RegisterMoveSource(&source);
    for (Listener* l : {&a, &b, &c})
        EXPECT_EQ(l->heard, (std::vector<Heard>{{&source, FakeMove(storage)}}));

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
    source.ForwardMove(&origin, FakeMove(storage));
    EXPECT_EQ(b.heard.back(), (Heard{&origin, FakeMove(storage)}));
    EXPECT_EQ(source.GetMove(), FakeMove(storage));

    // A temporary source with no move reaches everyone.
    NotifyAllMoveSubscribers();
    EXPECT_EQ(c.heard.back().move, nullptr);
    EXPECT_EQ(c.heard.size(), 4u);

    UnregisterMoveSource(&source);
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
    int storage = 0;
    pane.SetMove(FakeMove(storage));
    EXPECT_TRUE(pane.heard.empty());
    EXPECT_EQ(other.heard.size(), 2u);

    MoveSource elsewhere;
    RegisterMoveSource(&elsewhere);
    EXPECT_EQ(pane.heard, (std::vector<Heard>{{&elsewhere, nullptr}}));

    UnregisterMoveSource(&elsewhere);
    UnregisterMoveSource(&pane);
    UnregisterMoveSubscriber(&pane);
    UnregisterMoveSubscriber(&other);
}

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
            int storage = 0;
            source.SetMove(FakeMove(storage));
            const bool stored = source.GetMove() == FakeMove(storage);
            source.ForwardMove(&source, nullptr);
            const bool keptOnForward = source.GetMove() == FakeMove(storage);
            MoveSource late;
            RegisterMoveSource(&late);
            late.AddSubscriber(&listener);
            const bool silent = listener.heard.size() == before && before == 1;
            std::_Exit(stored && keptOnForward && silent && !AreMoveNotificationsEnabled() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
