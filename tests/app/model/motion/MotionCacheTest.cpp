// The motion cache: sequences made on access and nothing else, breakpoint
// slots, the step walk and its validator, references between steps and
// sequences, and the registry of caches.

#include "fakes/FakeDataRequester.h"

#include "app/model/motion/AbsoluteIndex.h"
#include "app/model/motion/ActionStep.h"
#include "app/model/motion/BitSetWait.h"
#include "app/model/motion/InvalidStep.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/RegisterTest.h"
#include "app/model/motion/SeqEnd.h"
#include "app/model/motion/SeqStart.h"
#include "app/model/motion/StepJump.h"
#include "app/model/motion/StepLabel.h"
#include "app/model/motion/WaitTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace qvx_drive;

namespace {

// Ownership goes from the action to its step and on to the sequence, so the reference is taken
// before the first move; afterwards the local pointer is null. The reference lets a test fill in
// the action in place, and it holds as long as the sequence keeps the step.
template <class A>
A& Append(Sequence& sequence)
{
    auto action = std::make_unique<A>();
    A& held = *action;
    sequence.AppendStep(std::make_unique<ActionStep>(std::move(action)));
    return held;
}

// Builds a step the validator accepts. Velocity, acceleration and deceleration must all be set,
// since a fresh index has none and counts as incomplete. The move takes the number of the sequence
// it goes into.
Step& AppendValidMove(Sequence& sequence)
{
    auto index = std::make_unique<AbsoluteIndex>(sequence.GetNumber());
    index->SetVelocity(1.0);
    index->SetAcceleration(1.0);
    index->SetDeceleration(1.0);
    auto step = std::make_unique<MoveStep>();
    step->SetMove(std::move(index));
    Step& held = *step;
    sequence.AppendStep(std::move(step));
    return held;
}

TEST(MotionCacheTest, SequencesAreMadeOnAccessAndOnlyThen)
{
    MotionCache cache;
    // Areas are 0 and 1 and sequence numbers run from 0 to 15, so 16 is the first number too high.
    // A request out of range answers null instead of failing.
    EXPECT_EQ(cache.GetSequence(1, 16), nullptr);
    EXPECT_EQ(cache.GetSequence(2, 0), nullptr);
    EXPECT_EQ(cache.GetSequence(-1, 0), nullptr);
    EXPECT_EQ(cache.GetSequence(1, -1), nullptr);
    // Nothing was made: a walk finds no area yet... and makes both.
    Sequence* sequence = cache.GetSequence(1, 15);
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->GetArea(), 1);
    EXPECT_EQ(sequence->GetNumber(), 15);
    EXPECT_EQ(sequence->GetName(), "");
    // The count is of sequences made, not of the highest number plus one: number 15 alone gives 1.
    EXPECT_EQ(cache.GetArea(1)->GetSequenceCount(), 1);
    EXPECT_EQ(cache.GetArea(0)->GetSequenceCount(), 0);
    EXPECT_EQ(cache.GetSequence(1, 15), sequence);
    // Slots are the room an area has, 16 even while it holds no sequence; an area that does not
    // exist has 0.
    EXPECT_EQ(cache.GetSequenceSlotCount(0), 16);
    EXPECT_EQ(cache.GetSequenceSlotCount(2), 0);
    EXPECT_EQ(cache.GetArea(2), nullptr);

    // Sequences stay in the order they were made.
    cache.GetSequence(1, 3);
    cache.GetSequence(1, 0);
    // GetSequenceAt takes a position, GetSequence a number. After making 15, 3 and 0, position 1
    // holds number 3 and position 2 holds number 0.
    EXPECT_EQ(cache.GetArea(1)->GetSequenceAt(1)->GetNumber(), 3);
    EXPECT_EQ(cache.GetArea(1)->GetSequenceAt(2)->GetNumber(), 0);

    // The header and the modified flag.
    EXPECT_EQ(cache.FormatWord1(), 0);
    EXPECT_EQ(cache.AreaCapacity(), 0);
    cache.SetFormatWord2(1);
    cache.SetAreaCapacity(4096);
    cache.SetName("Pick and place");
    EXPECT_EQ(cache.FormatWord2(), 1);
    EXPECT_EQ(cache.AreaCapacity(), 4096);
    cache.SetModified(true);
    EXPECT_TRUE(cache.IsModified());
    cache.SetModified(false);
    EXPECT_FALSE(cache.IsModified());

    cache.ClearSequences();
    EXPECT_EQ(cache.GetArea(1)->GetSequenceCount(), 0);
}

TEST(MotionCacheTest, BreakpointSlots)
{
    MotionCache cache;
    Sequence& sequence = *cache.GetSequence(1, 2);
    // Three distinct steps are needed to overfill the two slots; the fourth keeps the sequence
    // going past the step removed later.
    for (int i = 0; i < 4; ++i)
        Append<SeqEnd>(sequence);
    SequenceArea& area = *cache.GetArea(1);
    Step* s0 = sequence.GetStep(0);
    Step* s1 = sequence.GetStep(1);
    Step* s2 = sequence.GetStep(2);

    ASSERT_TRUE(area.SetBreakpoint(2, s0, 1));
    ASSERT_TRUE(area.SetBreakpoint(2, s1, 1));
    // A third distinct step: refused, both slots as they were.
    EXPECT_FALSE(area.SetBreakpoint(2, s2, 1));
    int number = -1;
    Step* step = nullptr;
    ASSERT_TRUE(area.GetBreakpoint(0, &number, &step));
    EXPECT_EQ(step, s0);
    ASSERT_TRUE(area.GetBreakpoint(1, &number, &step));
    EXPECT_EQ(step, s1);
    EXPECT_FALSE(area.FindBreakpoint(s2));
    // The same step again takes its own slot, even with both set.
    EXPECT_TRUE(area.SetBreakpoint(2, s1, 1));
    EXPECT_TRUE(area.FindBreakpoint(s1));

    // A cleared slot is reused by the same step, else taken by another.
    area.ClearBreakpointAt(s0);
    EXPECT_FALSE(area.FindBreakpoint(s0));
    // A failed read still writes its output: step held s1 from the read above and is null
    // afterwards.
    EXPECT_FALSE(area.GetBreakpoint(0, &number, &step));
    EXPECT_EQ(step, nullptr);
    // Index 2 lies past the two slots, which is answered like an empty slot.
    EXPECT_FALSE(area.GetBreakpoint(2, &number, &step));
    EXPECT_TRUE(area.SetBreakpoint(2, s2, 1));
    ASSERT_TRUE(area.GetBreakpoint(0, &number, &step));
    EXPECT_EQ(step, s2);

    // Positions; a deleted step frees its slot.
    int index = -1;
    // The position is found from the step: s2 took slot 0 after s0 was cleared, and it is step 2
    // of sequence 2.
    ASSERT_TRUE(area.GetBreakpointPosition(0, &number, &index));
    EXPECT_EQ(number, 2);
    EXPECT_EQ(index, 2);
    sequence.RemoveStep(2);
    EXPECT_FALSE(area.GetBreakpointPosition(0, &number, &index));
    EXPECT_FALSE(area.GetBreakpoint(0, &number, &step));
    // Slot 1 holds s1, which stands before the removed step, so its index is still 1.
    EXPECT_TRUE(area.GetBreakpointPosition(1, &number, &index));
    EXPECT_EQ(index, 1);

    // The index area has no breakpoints.
    Sequence& indexes = *cache.GetSequence(0, 1);
    // The move is complete, so the refusal below comes from the area and not from an unfinished
    // step.
    Step& move = AppendValidMove(indexes);
    EXPECT_FALSE(cache.GetArea(0)->SetBreakpoint(1, &move, 1));
    area.ClearBreakpoints();
    EXPECT_FALSE(area.GetBreakpoint(1, &number, &step));
}

// Fails on the first step it sees and counts every visit.
class CountingWorker : public MotionCache::StepWorker {
public:
    // False comes back only for the first visit, when the list has just grown to one entry. A walk
    // that returned the last visit's result would therefore report success, and one that stopped
    // at the failure would leave the list short.
    bool Visit(Step* step) override
    {
        visited.push_back({GetSequence()->GetNumber(), step});
        return visited.size() != 1;
    }
    std::vector<std::pair<int, Step*>> visited;
};

TEST(MotionCacheTest, VisitStepsWalksEveryStepAfterAFailure)
{
    MotionCache cache;
    // Number 7 is made before number 1, so the expected list shows that the walk follows the order
    // of making and not the numbers.
    Sequence& first = *cache.GetSequence(1, 7);
    Sequence& second = *cache.GetSequence(1, 1);
    Append<SeqEnd>(first);
    Append<SeqEnd>(first);
    Append<SeqEnd>(second);
    CountingWorker worker;
    EXPECT_FALSE(cache.VisitSteps(1, worker));
    EXPECT_EQ(worker.visited, (std::vector<std::pair<int, Step*>>{
                                  {7, first.GetStep(0)}, {7, first.GetStep(1)}, {1, second.GetStep(0)}}));
    CountingWorker none;
    // An area that does not exist has nothing to fail on, so the walk succeeds without a visit.
    EXPECT_TRUE(cache.VisitSteps(2, none));
    EXPECT_TRUE(none.visited.empty());
    EXPECT_TRUE(cache.VisitSteps(0, none)) << "an empty area";
}

TEST(MotionCacheTest, TheValidatorListsEachSequenceWithAnIncompleteStepOnce)
{
    MotionCache cache;
    Sequence& good = *cache.GetSequence(1, 0);
    AppendValidMove(good);
    Append<SeqEnd>(good);
    // Two incomplete steps in one sequence, which must still give a single entry in the list.
    Sequence& twice = *cache.GetSequence(1, 1);
    Append<StepLabel>(twice);  // no name
    Append<WaitTime>(twice);   // no time
    Sequence& moveless = *cache.GetSequence(1, 2);
    moveless.AppendStep(std::make_unique<MoveStep>());
    // The faulty step comes second here, so a validator that looked only at first steps would miss
    // this sequence.
    Sequence& invalid = *cache.GetSequence(1, 3);
    Append<SeqEnd>(invalid);
    invalid.AppendStep(std::make_unique<InvalidStep>());
    Sequence& badMove = *cache.GetSequence(1, 4);
    auto step = std::make_unique<MoveStep>();
    step->SetMove(std::make_unique<AbsoluteIndex>(4));  // no speed
    badMove.AppendStep(std::move(step));

    MotionCache::StepValidator validator;
    // The verdict is held in the validator and has to be asked for with IsValid; the walk's own
    // result says nothing about completeness.
    EXPECT_TRUE(cache.VisitSteps(1, validator)) << "a validator's visit never fails";
    EXPECT_FALSE(validator.IsValid());
    EXPECT_EQ(validator.GetInvalidSequences(), (std::vector<Sequence*>{&twice, &moveless, &invalid, &badMove}));

    MotionCache::StepValidator clean;
    cache.VisitSteps(0, clean);
    EXPECT_TRUE(clean.IsValid());
    EXPECT_TRUE(clean.GetInvalidSequences().empty());
}

TEST(MotionCacheTest, ReferencesBetweenSequencesAndSteps)
{
    MotionCache cache;
    Sequence& main = *cache.GetSequence(1, 0);
    Sequence& started = *cache.GetSequence(1, 4);
    Sequence& waitedFor = *cache.GetSequence(1, 5);
    Sequence& alone = *cache.GetSequence(1, 6);
    Append<SeqStart>(main).SetTarget(&started);
    auto& test = Append<RegisterTest>(main);
    // The qualifier is needed because a TEST body is a member of a class derived from
    // testing::Test, where plain Test would name that class.
    test.SetOutcome(qvx_drive::Test::kStartSequence);
    test.SetTargetSequence(&waitedFor);
    Append<StepLabel>(main);
    Step* label = main.GetStep(2);
    Append<SeqEnd>(main);
    Step* end = main.GetStep(3);

    // Only the four sequences asked for above exist at this point. The reference search goes
    // through GetSequence for its slots and so makes the missing twelve, which is why the count
    // below is 16.
    EXPECT_EQ(cache.GetArea(1)->GetSequenceCount(), 4);
    EXPECT_TRUE(cache.IsSequenceReferenced(1, &started));
    EXPECT_TRUE(cache.IsSequenceReferenced(1, &waitedFor));
    EXPECT_FALSE(cache.IsSequenceReferenced(1, &alone));
    EXPECT_FALSE(cache.IsSequenceReferenced(1, &main));
    // It looked at every slot.
    EXPECT_EQ(cache.GetArea(1)->GetSequenceCount(), 16);

    EXPECT_FALSE(cache.IsStepReferenced(&main, label));
    Append<StepJump>(main).SetTarget(label);
    EXPECT_TRUE(cache.IsStepReferenced(&main, label));
    auto& wait = Append<BitSetWait>(main);
    wait.SetOutcome(qvx_drive::Test::kJumpTo);
    // The target step counts as a reference only while the outcome is kJumpTo; setting the target
    // alone is not enough, as the last check shows.
    wait.SetTargetStep(end);
    EXPECT_TRUE(cache.IsStepReferenced(&main, end));
    // A reference from another sequence is not looked for.
    EXPECT_FALSE(cache.IsStepReferenced(&alone, end));
    // A wait whose outcome moved on no longer refers to the step.
    wait.SetOutcome(qvx_drive::Test::kEnd);
    EXPECT_FALSE(cache.IsStepReferenced(&main, end));
}

TEST(MotionCacheTest, OneCachePerAdapter)
{
    qvx_test::FakeDataRequester a, b;
    EXPECT_EQ(FindMotionCache(&a), nullptr);
    // The second call would find a cache if the first had made one on the quiet.
    EXPECT_EQ(FindMotionCache(&a), nullptr) << "finding makes nothing";
    MotionCache* cache = GetMotionCache(&a);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(FindMotionCache(&a), cache);
    EXPECT_EQ(GetMotionCache(&a), cache);
    EXPECT_EQ(FindMotionCache(&b), nullptr);
    EXPECT_NE(GetMotionCache(&b), cache);
    RemoveMotionCache(&a);
    EXPECT_EQ(FindMotionCache(&a), nullptr);
    EXPECT_NE(FindMotionCache(&b), nullptr);
    // Removing a cache that is already gone does nothing.
    RemoveMotionCache(&a);
    // A null adapter stands for all of them: b's cache goes although b is not named. This also
    // leaves the registry empty for later tests.
    RemoveMotionCache(nullptr);
    EXPECT_EQ(FindMotionCache(&b), nullptr);
}

}  // namespace
