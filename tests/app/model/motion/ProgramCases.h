/*
 * Builds one sample program in a MotionCache and checks another cache against it. BuildProgram
 * first puts the index moves into area 0, then fills two sequences in area 1 whose steps point
 * back at those moves and at steps already appended, so the build order matters. Ownership passes
 * into the cache as steps are appended, and raw pointers taken beforehand serve the later
 * references. ExpectSamePrograms leaves out the registration index, which
 * ExpectRegistrationReadsAsAbsolute covers, so a full comparison needs both.
 */
#pragma once
// A motion program with every step kind, sequence names, comments, labels
// and index moves referred to from program steps, and a step-by-step
// comparison of two caches. Shared by the program image's unit tests and
// its end-to-end test.

#include "app/model/motion/AbsoluteIndex.h"
#include "app/model/motion/ActionStep.h"
#include "app/model/motion/BitSetCompare.h"
#include "app/model/motion/BitSetDyadic.h"
#include "app/model/motion/BitSetTest.h"
#include "app/model/motion/BitSetTransition.h"
#include "app/model/motion/BitSetUnary.h"
#include "app/model/motion/BitSetWait.h"
#include "app/model/motion/Home.h"
#include "app/model/motion/ModifyDynamics.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/ParamSelect.h"
#include "app/model/motion/RegDyadic.h"
#include "app/model/motion/RegUnary.h"
#include "app/model/motion/RegisterTest.h"
#include "app/model/motion/RegisterWait.h"
#include "app/model/motion/RegistrationIndex.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/model/motion/SeqEnd.h"
#include "app/model/motion/SeqHalt.h"
#include "app/model/motion/SeqStart.h"
#include "app/model/motion/StepJump.h"
#include "app/model/motion/StepLabel.h"
#include "app/model/motion/TestNext.h"
#include "app/model/motion/WaitTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace programcases {

using namespace qvx_drive;

// Wraps the action in an ActionStep and appends it. The returned pointer is to the action, not the
// step; it stays valid because moving a unique_ptr does not relocate its object, and the sequence
// owns it from then on. Without a comment argument the action's comment is set to an empty string.
template <typename T>
T* AddAction(Sequence* sequence, std::unique_ptr<T> action, const std::string& comment = {})
{
    T* raw = action.get();
    raw->SetComment(comment);
    sequence->AppendStep(std::make_unique<ActionStep>(std::move(action)));
    return raw;
}

// The sequence must hold at least one step: with none, the index asked for would be -1. Jump
// targets are steps, while AddAction returns the action, so this fetches the step just appended.
inline Step* LastStep(Sequence* sequence)
{
    return sequence->GetStep(sequence->GetStepCount() - 1);
}

inline void SetDynamics(DynMove& move, double velocity, double acceleration, double deceleration)
{
    move.SetVelocity(velocity);
    move.SetAcceleration(acceleration);
    move.SetDeceleration(deceleration);
}

// Index moves 0 (absolute), 1 (relative) and 2 (registration, which the
// image keeps in the absolute layout) in area 0; two program sequences in
// area 1 with every step kind. Positions are whole multiples of
// `positionScale` (drive units per count).
inline void BuildProgram(MotionCache& cache, double positionScale = 1.0)
{
    // Applies to the index positions and to the register wait's value; velocities, times and the
    // other register values stay unscaled. With a scale of 0.5 the absolute index goes to 1000
    // instead of 2000.
    const double s = positionScale;
    auto absolute = std::make_unique<AbsoluteIndex>(0);
    SetDynamics(*absolute, 100.0, 1000.0, 500.0);
    absolute->SetPosition(2000 * s);
    absolute->SetDwell(0.25);
    absolute->SetName("Pick");
    absolute->SetSecondName("station A");
    absolute->SetDisplayValue(1.5);
    // Taken while `absolute` still holds the move: the std::move below leaves it null, and the
    // main sequence needs the address for SetMoveRef.
    Move* absoluteMove = absolute.get();
    auto indexStep = std::make_unique<MoveStep>();
    indexStep->SetMove(std::move(absolute));
    // Each index move sits alone in the area 0 sequence of its own number, which is how the
    // registration check finds number 2 in sequence 2.
    cache.GetSequence(0, 0)->AppendStep(std::move(indexStep));

    auto relative = std::make_unique<RelativeIndex>(1);
    SetDynamics(*relative, 50.0, 200.0, 200.0);
    relative->SetDistance(-500 * s);
    relative->SetRelativeOption(2);
    relative->SetName("Back off");
    Move* relativeMove = relative.get();
    indexStep = std::make_unique<MoveStep>();
    indexStep->SetMove(std::move(relative));
    cache.GetSequence(0, 1)->AppendStep(std::move(indexStep));

    auto registration = std::make_unique<RegistrationIndex>(2);
    SetDynamics(*registration, 25.0, 100.0, 100.0);
    // Has to come back as the position of an AbsoluteIndex, sign included.
    registration->SetSearchDistance(-300 * s);
    registration->SetCaptureInput(2);
    registration->SetName("Find mark");
    registration->SetDisplayValue(-3.0);
    indexStep = std::make_unique<MoveStep>();
    indexStep->SetMove(std::move(registration));
    cache.GetSequence(0, 2)->AppendStep(std::move(indexStep));

    Sequence* main = cache.GetSequence(1, 0);
    // Fetched before `main` is filled, because steps there name `sub` as their target while it is
    // still empty.
    Sequence* sub = cache.GetSequence(1, 1);
    main->SetName("Main");
    sub->SetName("Sub");

    auto* top = AddAction(main, std::make_unique<StepLabel>(), "loop start");
    top->SetLabelName("Top");
    // Has to be read before the next append, after which LastStep would return another step. Four
    // later steps in `main` use it as their target.
    Step* topStep = LastStep(main);
    auto refStep = std::make_unique<MoveStep>();
    // SetMoveRef takes a plain pointer where SetMove took ownership: the move still belongs to its
    // step in area 0.
    refStep->SetMoveRef(absoluteMove);
    main->AppendStep(std::move(refStep));
    AddAction(main, std::make_unique<Home>(), "home first");

    auto unary = std::make_unique<RegUnary>();
    unary->SetRegister(4);
    auto modify = std::make_unique<DataModify>();
    modify->SetKind(2);
    modify->SetFlag(DataModify::kFlagB, true);
    unary->SetOperator(std::move(modify));
    unary->SetValue(-1234);
    AddAction(main, std::move(unary));

    auto dyadic = std::make_unique<RegDyadic>();
    dyadic->SetRegister(1);
    // The move into `unary` left `modify` null, so a new object is needed before it is used again;
    // the same holds for the other reused variables.
    modify = std::make_unique<DataModify>();
    modify->SetKind(4);
    modify->SetFlag(DataModify::kFlagA, true);
    dyadic->SetOperator(std::move(modify));
    dyadic->SelectOperandB(5);
    AddAction(main, std::move(dyadic), "add register 5");

    auto bitsUnary = std::make_unique<BitSetUnary>();
    bitsUnary->SetBitSet(2);
    auto bitModify = std::make_unique<BitSetModify>();
    bitModify->SetKind(3);
    bitModify->SetFlag(0, true);
    bitsUnary->SetOperator(std::move(bitModify));
    bitsUnary->SetMask(0x0F0F);
    AddAction(main, std::move(bitsUnary));

    auto bitsDyadic = std::make_unique<BitSetDyadic>();
    bitsDyadic->SetBitSet(5);
    bitModify = std::make_unique<BitSetModify>();
    bitModify->SetKind(1);
    bitsDyadic->SetOperator(std::move(bitModify));
    bitsDyadic->SetOperandA(3);
    AddAction(main, std::move(bitsDyadic));

    auto waitTime = std::make_unique<WaitTime>();
    waitTime->SetTimeout(0.75);
    // The outcome decides which target goes with it: kContinue has none, kJumpTo takes a step and
    // kStartSequence a sequence. The waits and tests below keep to these pairs, except TestNext,
    // which sets a target step and no outcome.
    waitTime->SetOutcome(Test::kContinue);
    AddAction(main, std::move(waitTime), "settle");

    auto registerWait = std::make_unique<RegisterWait>();
    registerWait->SetRegister(1);
    registerWait->SetValue(-40 * s);
    auto compare = std::make_unique<DataCompare>();
    compare->SetKind(4);
    registerWait->SetComparison(std::move(compare));
    registerWait->SetTimeout(2.0);
    registerWait->SetOutcome(Test::kJumpTo);
    registerWait->SetTargetStep(topStep);
    AddAction(main, std::move(registerWait));

    auto bitWait = std::make_unique<BitSetWait>();
    bitWait->SetBitSet(3);
    bitWait->SetMask(0x0005);
    auto transition = std::make_unique<BitSetTransition>();
    transition->SetKind(2);
    bitWait->SetOperator(std::move(transition));
    bitWait->SetOutcome(Test::kStartSequence);
    bitWait->SetTargetSequence(sub);
    AddAction(main, std::move(bitWait), "wait for events");

    auto bitTest = std::make_unique<BitSetTest>();
    bitTest->SetSourceB(1);
    // Selects bits 15 and 0; the pattern has bit 15 set and bit 0 clear, and no bit outside the
    // mask.
    bitTest->SetMask(0x8001);
    bitTest->SetPattern(0x8000);
    auto bitCompare = std::make_unique<BitSetCompare>();
    bitCompare->SetKind(3);
    bitTest->SetOperator(std::move(bitCompare));
    bitTest->SetOutcome(Test::kJumpTo);
    bitTest->SetTargetStep(topStep);
    AddAction(main, std::move(bitTest));

    auto registerTest = std::make_unique<RegisterTest>();
    registerTest->SetSourceA(2);
    registerTest->SetValue(77);
    compare = std::make_unique<DataCompare>();
    compare->SetKind(5);
    registerTest->SetComparison(std::move(compare));
    registerTest->SetOutcome(Test::kStartSequence);
    registerTest->SetTargetSequence(sub);
    AddAction(main, std::move(registerTest));

    auto next = std::make_unique<TestNext>();
    next->SetOperand(4);
    next->SetValue(-9);
    compare = std::make_unique<DataCompare>();
    compare->SetKind(1);
    next->SetComparison(std::move(compare));
    next->SetTargetStep(topStep);
    AddAction(main, std::move(next));

    refStep = std::make_unique<MoveStep>();
    refStep->SetMoveRef(relativeMove);
    main->AppendStep(std::move(refStep));

    auto dynamics = std::make_unique<ModifyDynamics>();
    dynamics->SetFlag(true);
    dynamics->SetVelocity(10.0);
    dynamics->SetAcceleration(40.0);
    dynamics->SetDeceleration(80.0);
    AddAction(main, std::move(dynamics));

    auto select = std::make_unique<ParamSelect>();
    select->SetParameterSet(1);
    select->SetFlag(true);
    AddAction(main, std::move(select));

    auto start = std::make_unique<SeqStart>();
    // `sub` was fetched from area 1, so area and target agree.
    start->SetTargetArea(1);
    start->SetTarget(sub);
    AddAction(main, std::move(start), "run the sub-sequence");

    auto jump = std::make_unique<StepJump>();
    jump->SetTarget(topStep);
    AddAction(main, std::move(jump));
    AddAction(main, std::make_unique<SeqEnd>());

    AddAction(sub, std::make_unique<Home>());
    auto* middle = AddAction(sub, std::make_unique<StepLabel>());
    middle->SetLabelName("Middle");
    // This is step 1 of `sub`. The jump at step 3 goes back to it, so steps 1 to 3 repeat and the
    // SeqHalt at step 4 is not run.
    Step* middleStep = LastStep(sub);
    AddAction(sub, std::make_unique<Home>());
    jump = std::make_unique<StepJump>();
    jump->SetTarget(middleStep);
    AddAction(sub, std::move(jump));
    AddAction(sub, std::make_unique<SeqHalt>(), "never reached");
}

// The registration index reads back in the absolute layout: an absolute
// index at its search distance, with its names and display value.
inline void ExpectRegistrationReadsAsAbsolute(MotionCache& actual, double positionScale = 1.0)
{
    Sequence* sequence = actual.GetArea(0)->FindSequence(2);
    ASSERT_NE(sequence, nullptr);
    ASSERT_EQ(sequence->GetStepCount(), 1);
    auto* step = dynamic_cast<MoveStep*>(sequence->GetStep(0));
    ASSERT_NE(step, nullptr);
    // This cast is the actual test of the layout: a null here means that the move came back as
    // some other kind, or not at all.
    auto* index = dynamic_cast<AbsoluteIndex*>(step->GetMove());
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->GetNumber(), 2);
    // Compared exactly, so positionScale must be the value that BuildProgram was given, and the
    // position must come back without rounding.
    EXPECT_EQ(index->GetPosition(), -300 * positionScale);
    EXPECT_EQ(index->GetName(), "Find mark");
    EXPECT_EQ(index->GetDisplayValue(), -3.0);
    EXPECT_EQ(index->GetVelocity(), 25.0);
}

// Every sequence of both areas holds equal steps, with equal names; the
// registration index (area 0, sequence 2) is left to the check above.
inline void ExpectSamePrograms(MotionCache& expected, MotionCache& actual)
{
    for (int area = 0; area < 2; ++area) {
        for (int number = 0; number < 16; ++number) {
            if (area == 0 && number == 2)
                continue;
            SCOPED_TRACE(::testing::Message() << "area " << area << " sequence " << number);
            Sequence* want = expected.GetArea(area)->FindSequence(number);
            Sequence* got = actual.GetArea(area)->FindSequence(number);
            // A sequence that is not found counts as one without steps, so a cache that lacks it
            // matches one that holds it empty.
            const int wantSteps = want ? want->GetStepCount() : 0;
            const int gotSteps = got ? got->GetStepCount() : 0;
            // Ends the whole comparison at the first differing count, which also keeps the index
            // into `got` below in range.
            ASSERT_EQ(gotSteps, wantSteps);
            if (wantSteps == 0)
                continue;
            EXPECT_EQ(got->GetName(), want->GetName());
            for (int i = 0; i < wantSteps; ++i)
                EXPECT_TRUE(got->GetStep(i)->Equals(*want->GetStep(i))) << "step " << i;
        }
    }
}

}  // namespace programcases
