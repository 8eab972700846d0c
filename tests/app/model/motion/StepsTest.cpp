// Steps and actions: categories from kind codes, Equals of steps and of
// every action class, ownership of a Move step's move, the field rules,
// IsValid of every action class, the sequence editor's factory and the
// event bit table.

#include "app/model/motion/AbsoluteIndex.h"
#include "app/model/motion/ActionStep.h"
#include "app/model/motion/BitSetCompare.h"
#include "app/model/motion/BitSetDyadic.h"
#include "app/model/motion/BitSetModify.h"
#include "app/model/motion/BitSetTest.h"
#include "app/model/motion/BitSetTransition.h"
#include "app/model/motion/BitSetUnary.h"
#include "app/model/motion/BitSetWait.h"
#include "app/model/motion/DataCompare.h"
#include "app/model/motion/DataModify.h"
#include "app/model/motion/EventBitTable.h"
#include "app/model/motion/Home.h"
#include "app/model/motion/InvalidStep.h"
#include "app/model/motion/ModifyDynamics.h"
#include "app/model/motion/MotionCreation.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/ParamSelect.h"
#include "app/model/motion/RegDyadic.h"
#include "app/model/motion/RegUnary.h"
#include "app/model/motion/RegisterTest.h"
#include "app/model/motion/RegisterWait.h"
#include "app/model/motion/SeqEnd.h"
#include "app/model/motion/SeqHalt.h"
#include "app/model/motion/SeqStart.h"
#include "app/model/motion/Sequence.h"
#include "app/model/motion/StepJump.h"
#include "app/model/motion/StepLabel.h"
#include "app/model/motion/Stop.h"
#include "app/model/motion/TestNext.h"
#include "app/model/motion/WaitTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

using namespace qvx_drive;

namespace {

// An unchecked downcast that keeps the table rows short. The caller must know the class of the
// action, as a wrong T is undefined behaviour.
template <class T>
T& As(Action& action)
{
    return static_cast<T&>(action);
}

TEST(StepsTest, KindCodesGiveCategoryAndKindFields)
{
    struct Case {
        // The expected category, followed by the kind as seen by each of the three categories.
        uint32_t kind, category, motion, control, setup;
    };
    // Kinds 1 to 5 are motion (0), 6 to 19 control (1), 20 to 29 setup (2), and all others invalid
    // (3). The field of the step's own category holds the kind, and the others hold the last kind
    // of their range. Kind 6 thus gives motion 5, control 6 and setup 29.
    const Case cases[] = {
        {0, 3, 5, 19, 29},  {1, 0, 1, 19, 29},  {5, 0, 5, 19, 29},  {6, 1, 5, 6, 29},   {19, 1, 5, 19, 29},
        {20, 2, 5, 19, 20}, {29, 2, 5, 19, 29}, {30, 3, 5, 19, 29}, {99, 3, 5, 19, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Step treats kind 0 as invalid, category 3, although GetStepCategory alone puts it into
        // category 0, as the second loop shows.
        Step step(c.kind);
        EXPECT_EQ(step.GetCategory(), c.category);
        EXPECT_EQ(step.GetMotionKind(), c.motion);
        EXPECT_EQ(step.GetControlKind(), c.control);
        EXPECT_EQ(step.GetSetupKind(), c.setup);
    }
    // The category function alone counts 0 as a motion kind.
    for (auto [kind, category] : {std::pair{0u, 0u}, {5u, 0u}, {6u, 1u}, {19u, 1u}, {20u, 2u}, {29u, 2u}, {30u, 3u}})
        EXPECT_EQ(GetStepCategory(kind), category) << kind;

    EXPECT_EQ(InvalidStep().GetCategory(), kInvalidCategory);
    EXPECT_EQ(MoveStep().GetMotionKind(), kMoveKind);
    // An action step takes its kind from the action it holds, so without an action it has only the
    // invalid category.
    EXPECT_EQ(ActionStep(std::make_unique<BitSetUnary>()).GetSetupKind(), kBitSetUnaryKind);
    EXPECT_EQ(ActionStep(nullptr).GetCategory(), kInvalidCategory);
}

TEST(StepsTest, StepsCompareKindsAndWhatTheyHold)
{
    ActionStep stopA(std::make_unique<Stop>()), stopB(std::make_unique<Stop>());
    EXPECT_TRUE(stopA.Equals(stopB));
    // The comment takes part in the comparison, so two stops that do the same are still different
    // once one of them has a comment.
    stopB.GetAction()->SetComment("slow down");
    EXPECT_FALSE(stopA.Equals(stopB));
    EXPECT_FALSE(stopA.Equals(ActionStep(std::make_unique<Home>())));

    MoveStep emptyA, emptyB;
    EXPECT_TRUE(emptyA.Equals(emptyB));
    emptyB.SetMove(std::make_unique<AbsoluteIndex>(1));
    // Checked from both sides, since either step may be the one without a move and the comparison
    // must cope with null in both places.
    EXPECT_FALSE(emptyA.Equals(emptyB));
    EXPECT_FALSE(emptyB.Equals(emptyA));
    emptyA.SetMove(std::make_unique<AbsoluteIndex>(1));
    EXPECT_TRUE(emptyA.Equals(emptyB));
    // The moves are compared by their content and not by address: equal defaults made the steps
    // equal, and one changed position parts them again.
    static_cast<AbsoluteIndex*>(emptyA.GetMove())->SetPosition(3.0);
    EXPECT_FALSE(emptyA.Equals(emptyB));
    // A step of the same kinds that holds no action is not an action step.
    EXPECT_FALSE(stopA.Equals(Step(kStopKind)));
}

TEST(StepsTest, AMoveStepOwnsOnlyWhatItWasGiven)
{
    AbsoluteIndex index(2);
    MoveStep step;
    // A reference leaves the move with its owner, here the local variable, and the step must not
    // delete it.
    step.SetMoveRef(&index);
    EXPECT_EQ(step.GetMove(), &index);
    EXPECT_FALSE(step.OwnsMove());

    // Taking over the move it refers to changes only the owned flag.
    auto* owned = new AbsoluteIndex(3);
    step.SetMoveRef(owned);
    // The step already points at this move. Treating it as a replacement by deleting the old
    // pointer first would destroy the object being handed over.
    step.SetMove(std::unique_ptr<Move>(owned));
    EXPECT_EQ(step.GetMove(), owned);
    EXPECT_TRUE(step.OwnsMove());
    // Referring to the move it owns keeps it owned: nobody else deletes it.
    step.SetMoveRef(owned);
    EXPECT_TRUE(step.OwnsMove());
    // Another move replaces (and deletes) the owned one; a reference is
    // never deleted (the sanitizer sees both).
    step.SetMove(std::make_unique<AbsoluteIndex>(4));
    // Move 3 was deleted by the replacement, so the pointer named owned must not be used from here
    // on.
    EXPECT_EQ(step.GetMove()->GetNumber(), 4);
    // Changing from an owned move to a reference deletes the owned move 4 and clears the owned
    // flag, so the local index is left alone when the step ends.
    step.SetMoveRef(&index);
    EXPECT_FALSE(step.OwnsMove());
    {
        // Covers the destructor: a step that still owns its move at the end of its scope has to
        // delete it.
        MoveStep other;
        other.SetMove(std::make_unique<AbsoluteIndex>(5));
    }
}

TEST(StepsTest, FieldRules)
{
    Sequence target(1, 4);
    Step label(kStepLabelKind);

    // The outcome keeps only its own target.
    BitSetWait wait;
    EXPECT_EQ(wait.GetOutcome(), qvx_drive::Test::kEnd);
    // The target setters leave each other alone, so both targets are set for a moment. Only
    // SetOutcome drops the one that the outcome does not use, even when the outcome itself stays
    // the same.
    wait.SetOutcome(qvx_drive::Test::kStartSequence);
    wait.SetTargetSequence(&target);
    wait.SetTargetStep(&label);
    EXPECT_TRUE(wait.SetOutcome(qvx_drive::Test::kStartSequence));
    EXPECT_EQ(wait.GetTargetSequence(), &target);
    EXPECT_EQ(wait.GetTargetStep(), nullptr);
    wait.SetTargetStep(&label);
    // The same rule the other way round: a jump keeps the step and drops the sequence.
    EXPECT_TRUE(wait.SetOutcome(qvx_drive::Test::kJumpTo));
    EXPECT_EQ(wait.GetTargetSequence(), nullptr);
    EXPECT_EQ(wait.GetTargetStep(), &label);
    // An outcome out of range is refused, and the previous one stays.
    EXPECT_FALSE(wait.SetOutcome(6));
    EXPECT_EQ(wait.GetOutcome(), qvx_drive::Test::kJumpTo);

    // Alternative sources reset each other; RegDyadic's plain setters do not.
    BitSetTest bitTest;
    EXPECT_TRUE(bitTest.SetSourceA(3));
    // A test has one source, so choosing B puts A back to none, and choosing A does the same to B.
    EXPECT_TRUE(bitTest.SetSourceB(1));
    EXPECT_EQ(bitTest.GetSourceA(), BitSetTest::kNoSourceA);
    EXPECT_TRUE(bitTest.SetSourceA(0));
    EXPECT_EQ(bitTest.GetSourceB(), BitSetTest::kNoSourceB);
    EXPECT_FALSE(bitTest.SetSourceA(5)) << "beyond none";
    // The refused call changed nothing: the source is still the 0 set before it.
    EXPECT_EQ(bitTest.GetSourceA(), 0u);
    RegisterTest regTest;
    regTest.SetSourceB(2);
    regTest.SetSourceA(1);
    EXPECT_EQ(regTest.GetSourceB(), RegisterTest::kNoSourceB);
    BitSetDyadic bitDyadic;
    bitDyadic.SetOperandA(2);
    bitDyadic.SetOperandB(5);
    EXPECT_EQ(bitDyadic.GetOperandA(), BitSetDyadic::kNoOperandA);
    RegDyadic regDyadic;
    // Both operands stay set after the plain setters. Code that needs just one of them has to use
    // the Select methods, which reset the other.
    regDyadic.SetOperandA(1);
    regDyadic.SetOperandB(4);
    EXPECT_EQ(regDyadic.GetOperandA(), 1u);
    regDyadic.SelectOperandA(2);
    EXPECT_EQ(regDyadic.GetOperandB(), RegDyadic::kNoOperandB);
    regDyadic.SelectOperandB(3);
    EXPECT_EQ(regDyadic.GetOperandA(), RegDyadic::kNoOperandA);

    TestNext next;
    EXPECT_TRUE(next.SetOperand(4));
    // Operand 5 is itself the value for none and is accepted as a way to clear the choice. 7 lies
    // beyond it and is refused.
    EXPECT_TRUE(next.SetOperand(5));
    EXPECT_EQ(next.GetOperand(), TestNext::kNoOperand);
    EXPECT_FALSE(next.SetOperand(7));

    ParamSelect select;
    // Only group 0 is shown to be accepted; 1 is refused.
    EXPECT_FALSE(select.SetGroup(1));
    EXPECT_TRUE(select.SetGroup(0));
    EXPECT_EQ(select.GetGroup(), 0u);

    // Masks.
    BitSetUnary unary;
    // A start value that no bit number can equal, so a result could not be mistaken for a found
    // bit.
    uint32_t bit = 99;
    EXPECT_FALSE(unary.FirstBit(bit));
    // The mask has 16 bits, numbered 0 to 15, so bit 16 is ignored rather than wrapped round to
    // another bit.
    unary.SetBit(16);
    EXPECT_EQ(unary.GetMask(), 0);
    // Set in falling order, so that the answer 4 shows FirstBit finds the lowest bit and not the
    // one set first. Bits 9 and 4 give 0x0200 + 0x0010 = 0x0210.
    unary.SetBit(9);
    unary.SetBit(4);
    EXPECT_TRUE(unary.FirstBit(bit));
    EXPECT_EQ(bit, 4u);
    EXPECT_EQ(unary.GetMask(), 0x0210);

    // The option flag clears the condition's value.
    wait.SetMask(0x8);
    // Setting the flag discards the value for good, so a caller that wants both must set the value
    // after the flag.
    wait.SetOptionFlag(true);
    EXPECT_EQ(wait.GetMask(), 0);
    RegisterWait regWait;
    regWait.SetValue(3.5);
    regWait.SetOptionFlag(true);
    EXPECT_EQ(regWait.GetValue(), 0.0);
    regTest.SetValue(7);
    regTest.SetOptionFlag(true);
    EXPECT_EQ(regTest.GetValue(), 0);
    next.SetValue(7);
    next.SetOptionFlag(true);
    EXPECT_EQ(next.GetValue(), 0);
    bitTest.SetMask(1);
    bitTest.SetOptionFlag(true);
    EXPECT_EQ(bitTest.GetMask(), 0);
    WaitTime time;
    // For a wait time the time-out is the value itself: the flag turns it on with 0.0 instead of
    // clearing it away.
    time.SetOptionFlag(true);
    EXPECT_TRUE(time.IsTimeoutEnabled());
    EXPECT_EQ(time.GetTimeout(), 0.0);

    // The time-out pair.
    regWait.SetTimeout(2.5);
    EXPECT_TRUE(regWait.IsTimeoutEnabled());
    EXPECT_EQ(regWait.GetTimeout(), 2.5);
    // Enabled state and time go together, so no old 2.5 is left behind for a time-out that is off.
    regWait.ClearTimeout();
    EXPECT_FALSE(regWait.IsTimeoutEnabled());
    EXPECT_EQ(regWait.GetTimeout(), 0.0);

    // Operator flags and kinds.
    DataModify modify;
    // Flag B has number 1, so the constant and the plain number reach the same flag, and flag 0 is
    // not touched.
    modify.SetFlag(DataModify::kFlagB, true);
    EXPECT_TRUE(modify.TestFlag(1));
    EXPECT_FALSE(modify.TestFlag(0));
    modify.SetFlag(1, false);
    EXPECT_EQ(modify.GetFlagWord(), 0u);
    EXPECT_FALSE(modify.SetKind(6));
    EXPECT_EQ(modify.GetKind(), DataModify::kNoOperation);
    // A new comparison already has kind 2, unlike DataModify, which starts with no operation. This
    // is why some actions below are complete without a SetKind call.
    EXPECT_EQ(BitSetCompare().GetKind(), 2u);
    EXPECT_FALSE(BitSetCompare().SetKind(4));
    // A wait compares or watches a transition; it never modifies.
    EXPECT_FALSE(wait.SetOperator(std::make_unique<BitSetModify>()));
    // Accepted because a transition is something to wait for, whereas the operator refused above
    // would change the bits.
    EXPECT_TRUE(wait.SetOperator(std::make_unique<BitSetTransition>()));
}

TEST(StepsTest, EveryActionIsInvalidAtItsDefaultsWhereANoneStandsAndValidOnceComplete)
{
    // The valid start target: it lies in area 1 and has a step. The empty sequence and the step
    // that is no label below each break one condition.
    Sequence target(1, 2);
    target.AppendStep(std::make_unique<ActionStep>(std::make_unique<SeqEnd>()));
    Sequence emptyTarget(1, 3);
    Step label(kStepLabelKind);
    Step notALabel(kSeqEndKind);

    struct Case {
        const char* name;
        // A factory and not a finished action, so the table builds a fresh object with untouched
        // defaults for each row.
        std::function<std::unique_ptr<Action>()> make;
        bool validAtDefaults;
        // Completes the action; further steps check single missing pieces.
        std::function<void(Action&)> complete;
    };
    // Classes without a field that has to be chosen are valid at once. The other rows fill their
    // action step by step and check on the way that a single missing piece keeps it invalid, so
    // the order of the calls in a row matters.
    const Case cases[] = {
        {"Home", [] { return std::make_unique<Home>(); }, true, nullptr},
        {"Stop", [] { return std::make_unique<Stop>(); }, true, nullptr},
        {"SeqEnd", [] { return std::make_unique<SeqEnd>(); }, true, nullptr},
        {"SeqHalt", [] { return std::make_unique<SeqHalt>(); }, true, nullptr},
        {"StepLabel", [] { return std::make_unique<StepLabel>(); }, false,
         [](Action& a) { As<StepLabel>(a).SetLabelName("Top"); }},
        {"SeqStart", [] { return std::make_unique<SeqStart>(); }, false,
         [&](Action& a) {
             auto& start = As<SeqStart>(a);
             // A target alone does not make a start valid: its area must be chosen too, the target
             // must lie in that area, and it must have steps.
             start.SetTarget(&target);
             EXPECT_FALSE(start.IsValid()) << "no area";
             start.SetTargetArea(0);
             EXPECT_FALSE(start.IsValid()) << "target in another area";
             start.SetTargetArea(1);
             start.SetTarget(&emptyTarget);
             EXPECT_FALSE(start.IsValid()) << "target without steps";
             start.SetTarget(&target);
         }},
        {"StepJump", [] { return std::make_unique<StepJump>(); }, false,
         [&](Action& a) {
             // A jump accepts any step as its target, but is valid only when that step has the
             // label kind.
             As<StepJump>(a).SetTarget(&notALabel);
             EXPECT_FALSE(a.IsValid()) << "not a label";
             As<StepJump>(a).SetTarget(&label);
         }},
        {"BitSetWait", [] { return std::make_unique<BitSetWait>(); }, false,
         [](Action& a) {
             auto& wait = As<BitSetWait>(a);
             wait.SetBitSet(3);
             // The default kind of BitSetCompare is already a valid choice, so the mask is the
             // only piece missing here.
             wait.SetOperator(std::make_unique<BitSetCompare>());
             EXPECT_FALSE(wait.IsValid()) << "no mask";
             wait.SetBit(2);
             // An enabled time-out must be longer than 0, so setting 0.0 makes the otherwise
             // complete wait invalid.
             wait.SetTimeout(0.0);
             EXPECT_FALSE(wait.IsValid()) << "a time-out of 0";
             wait.SetTimeout(1.0);
         }},
        {"RegisterWait", [] { return std::make_unique<RegisterWait>(); }, false,
         [](Action& a) {
             auto& wait = As<RegisterWait>(a);
             wait.SetRegister(0);
             // DataCompare starts without a comparison that a wait accepts, so here its kind has
             // to be set as well.
             wait.SetComparison(std::make_unique<DataCompare>());
             EXPECT_FALSE(wait.IsValid()) << "no comparison chosen";
             wait.GetComparison()->SetKind(2);
         }},
        {"WaitTime", [] { return std::make_unique<WaitTime>(); }, false,
         [](Action& a) { As<WaitTime>(a).SetTimeout(0.25); }},
        {"BitSetTest", [] { return std::make_unique<BitSetTest>(); }, false,
         [](Action& a) {
             auto& test = As<BitSetTest>(a);
             test.SetSourceB(1);
             test.SetMask(0x4);
             test.SetOperator(std::make_unique<BitSetCompare>());
             // The outcome is taken away on purpose to show that a test needs one. An error
             // outcome needs no target and completes it.
             test.SetOutcome(qvx_drive::Test::kNoOutcome);
             EXPECT_FALSE(test.IsValid()) << "no outcome";
             test.SetOutcome(qvx_drive::Test::kError);
         }},
        {"RegisterTest", [] { return std::make_unique<RegisterTest>(); }, false,
         [](Action& a) {
             auto& test = As<RegisterTest>(a);
             test.SetSourceA(2);
             // The comparison keeps its default kind, which is enough for a register test, in
             // contrast to RegisterWait above.
             test.SetComparison(std::make_unique<DataCompare>());
         }},
        {"TestNext", [] { return std::make_unique<TestNext>(); }, false,
         [](Action& a) {
             auto& test = As<TestNext>(a);
             test.SetOperand(0);
             test.SetComparison(std::make_unique<DataCompare>());
             // The end outcome is fine for other tests but not here, where a jump is the only
             // outcome that counts as valid.
             test.SetOutcome(qvx_drive::Test::kEnd);
             EXPECT_FALSE(test.IsValid()) << "it only jumps";
             test.SetOutcome(qvx_drive::Test::kJumpTo);
         }},
        {"RegUnary", [] { return std::make_unique<RegUnary>(); }, false,
         [](Action& a) {
             auto& calc = As<RegUnary>(a);
             calc.SetRegister(5);
             // DataModify starts with no operation, so it is not enough that an operator is there.
             // Kind 0 is a real operation and not the value for none.
             calc.SetOperator(std::make_unique<DataModify>());
             EXPECT_FALSE(calc.IsValid()) << "no operation";
             calc.GetOperator()->SetKind(0);
         }},
        {"RegDyadic", [] { return std::make_unique<RegDyadic>(); }, false,
         [](Action& a) {
             auto& calc = As<RegDyadic>(a);
             calc.SetRegister(0);
             calc.SetOperator(std::make_unique<DataModify>());
             // Register and operation are complete at this point, so the missing operand is the
             // only cause of the failure. One of the two operands is enough.
             calc.GetOperator()->SetKind(4);
             EXPECT_FALSE(calc.IsValid()) << "no operand";
             calc.SetOperandB(5);
         }},
        {"BitSetUnary", [] { return std::make_unique<BitSetUnary>(); }, false,
         [](Action& a) {
             auto& calc = As<BitSetUnary>(a);
             calc.SetBitSet(2);
             calc.SetOperator(std::make_unique<BitSetModify>());
             EXPECT_FALSE(calc.IsValid()) << "an empty mask";
             calc.SetBit(0);
             // The mask is filled in first, so this check fails for the operation alone. The
             // default kind has to be overwritten to reach this state.
             calc.GetOperator()->SetKind(BitSetModify::kNoOperation);
             EXPECT_FALSE(calc.IsValid()) << "no operation";
             calc.GetOperator()->SetKind(1);
         }},
        {"BitSetDyadic", [] { return std::make_unique<BitSetDyadic>(); }, false,
         [](Action& a) {
             auto& calc = As<BitSetDyadic>(a);
             calc.SetBitSet(5);
             // The operator's default kind is accepted, so one operand is all that is missing.
             calc.SetOperator(std::make_unique<BitSetModify>());
             EXPECT_FALSE(calc.IsValid()) << "no operand";
             calc.SetOperandA(3);
         }},
        {"ModifyDynamics", [] { return std::make_unique<ModifyDynamics>(); }, false,
         [](Action& a) {
             // Velocity, acceleration and deceleration are all required. The jerk is never set,
             // and the action is valid without it.
             auto& modify = As<ModifyDynamics>(a);
             modify.SetVelocity(1.0);
             modify.SetAcceleration(1.0);
             EXPECT_FALSE(modify.IsValid()) << "no deceleration";
             modify.SetDeceleration(1.0);
         }},
        {"ParamSelect", [] { return std::make_unique<ParamSelect>(); }, false,
         [](Action& a) { As<ParamSelect>(a).SetParameterSet(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Action> action = c.make();
        EXPECT_EQ(action->IsValid(), c.validAtDefaults);
        // Null for the classes that are valid at their defaults, which are then simply checked
        // twice.
        if (c.complete)
            c.complete(*action);
        EXPECT_TRUE(action->IsValid());
    }

    // With the option flag set a wait or test needs no mask, and a wait
    // time no time.
    BitSetWait wait;
    wait.SetBitSet(0);
    // The mask stays empty, which made the wait in the table invalid. Only the option flag makes
    // the difference.
    wait.SetOperator(std::make_unique<BitSetCompare>());
    wait.SetOptionFlag(true);
    EXPECT_TRUE(wait.IsValid());
    WaitTime time;
    // The flag leaves the time at 0.0, which is accepted here because the flag stands in for a
    // time.
    time.SetOptionFlag(true);
    EXPECT_TRUE(time.IsValid());
}

TEST(StepsTest, EqualsComparesEveryClassOnItsFields)
{
    // Two separate objects with the same area and number, to tell a comparison by number from one
    // by address.
    Sequence seq2(1, 2), otherSeq2(1, 2), seq5(1, 5);
    // The labels are likewise different objects of equal content, while end differs from them in
    // kind.
    Step labelA(kStepLabelKind), labelB(kStepLabelKind), end(kSeqEndKind);
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Action>()> make;
        // Changes one aspect of the action. If Equals left that field out, its row would fail
        // under the name given.
        std::function<void(Action&)> change;
    };
    // Shared by several rows, as these two classes are tested on many fields.
    auto bitWait = [] { return std::make_unique<BitSetWait>(); };
    auto regWait = [] { return std::make_unique<RegisterWait>(); };
    const Case cases[] = {
        {"comment", [] { return std::make_unique<Stop>(); }, [](Action& a) { a.SetComment("x"); }},
        {"label", [] { return std::make_unique<StepLabel>(); }, [](Action& a) { As<StepLabel>(a).SetLabelName("L"); }},
        {"start area", [] { return std::make_unique<SeqStart>(); },
         [](Action& a) { As<SeqStart>(a).SetTargetArea(1); }},
        {"start target", [] { return std::make_unique<SeqStart>(); },
         [&](Action& a) { As<SeqStart>(a).SetTarget(&seq5); }},
        {"jump target", [] { return std::make_unique<StepJump>(); },
         [&](Action& a) { As<StepJump>(a).SetTarget(&end); }},
        {"option flag", bitWait, [](Action& a) { As<qvx_drive::Test>(a).SetOptionFlag(true); }},
        {"outcome", bitWait, [](Action& a) { As<qvx_drive::Test>(a).SetOutcome(qvx_drive::Test::kContinue); }},
        {"timeout", bitWait, [](Action& a) { As<WaitLimiter>(a).SetTimeout(1.0); }},
        {"bit set", bitWait, [](Action& a) { As<BitSetWait>(a).SetBitSet(2); }},
        {"wait mask", bitWait, [](Action& a) { As<BitSetWait>(a).SetBit(3); }},
        {"wait pattern", bitWait, [](Action& a) { As<BitSetWait>(a).SetPattern(8); }},
        {"wait operator", bitWait,
         [](Action& a) { As<BitSetWait>(a).SetOperator(std::make_unique<BitSetTransition>()); }},
        {"register", regWait, [](Action& a) { As<RegisterWait>(a).SetRegister(1); }},
        {"wait value", regWait, [](Action& a) { As<RegisterWait>(a).SetValue(2.0); }},
        {"wait comparison", regWait,
         [](Action& a) { As<RegisterWait>(a).SetComparison(std::make_unique<DataCompare>()); }},
        {"time", [] { return std::make_unique<WaitTime>(); }, [](Action& a) { As<WaitTime>(a).SetTimeout(3.0); }},
        {"test source", [] { return std::make_unique<BitSetTest>(); },
         [](Action& a) { As<BitSetTest>(a).SetSourceA(0); }},
        {"test pattern", [] { return std::make_unique<BitSetTest>(); },
         [](Action& a) { As<BitSetTest>(a).SetPattern(1); }},
        {"test value", [] { return std::make_unique<RegisterTest>(); },
         [](Action& a) { As<RegisterTest>(a).SetValue(1); }},
        {"next operand", [] { return std::make_unique<TestNext>(); }, [](Action& a) { As<TestNext>(a).SetOperand(1); }},
        {"unary value", [] { return std::make_unique<RegUnary>(); }, [](Action& a) { As<RegUnary>(a).SetValue(1); }},
        {"unary register", [] { return std::make_unique<RegUnary>(); },
         [](Action& a) { As<RegUnary>(a).SetRegister(1); }},
        {"modify flag", [] { return std::make_unique<RegUnary>(); },
         [](Action& a) {
             // The flag is set on a new operator before that is handed over, because the action
             // under test has none at its defaults.
             auto op = std::make_unique<DataModify>();
             op->SetFlag(0, true);
             As<RegUnary>(a).SetOperator(std::move(op));
         }},
        {"dyadic operand", [] { return std::make_unique<RegDyadic>(); },
         [](Action& a) { As<RegDyadic>(a).SetOperandA(0); }},
        {"bit mask", [] { return std::make_unique<BitSetUnary>(); }, [](Action& a) { As<BitSetUnary>(a).SetBit(1); }},
        {"bit operand", [] { return std::make_unique<BitSetDyadic>(); },
         [](Action& a) { As<BitSetDyadic>(a).SetOperandB(0); }},
        {"dynamics", [] { return std::make_unique<ModifyDynamics>(); },
         [](Action& a) { As<ModifyDynamics>(a).SetJerk(1.0); }},
        {"parameter set", [] { return std::make_unique<ParamSelect>(); },
         [](Action& a) { As<ParamSelect>(a).SetParameterSet(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Action> a = c.make(), b = c.make();
        // Equality comes first: it proves that two fresh actions agree, so the inequality below
        // can come only from the change.
        EXPECT_TRUE(a->Equals(*b));
        c.change(*b);
        EXPECT_FALSE(a->Equals(*b));
        // Asked from both sides, so a comparison that looks at the fields of one action only would
        // be noticed.
        EXPECT_FALSE(b->Equals(*a));
    }
    // Both are at their defaults and valid without any choice, so only their kind can tell them
    // apart.
    EXPECT_FALSE(SeqEnd().Equals(SeqHalt()));

    // Targets: a test compares the target of its outcome only, sequences by
    // number and steps by Equals.
    BitSetTest x, y;
    // The outcome is set before the targets, since SetOutcome drops the target that does not
    // belong to it.
    x.SetOutcome(qvx_drive::Test::kStartSequence);
    y.SetOutcome(qvx_drive::Test::kStartSequence);
    x.SetTargetSequence(&seq2);
    y.SetTargetSequence(&otherSeq2);
    // The sequences are different objects with the same number 2, which is enough for a test.
    // Number 5 is not.
    EXPECT_TRUE(x.Equals(y));
    y.SetTargetSequence(&seq5);
    EXPECT_FALSE(x.Equals(y));
    // The sequence targets 2 and 5 differ at this point. After the change to a jump they no longer
    // count, so the tests are equal again once their steps are.
    x.SetOutcome(qvx_drive::Test::kJumpTo);
    y.SetOutcome(qvx_drive::Test::kJumpTo);
    x.SetTargetStep(&labelA);
    y.SetTargetStep(&labelB);
    EXPECT_TRUE(x.Equals(y));
    y.SetTargetStep(&end);
    EXPECT_FALSE(x.Equals(y));
    // A start compares its targets by number and name.
    SeqStart s1, s2;
    s1.SetTarget(&seq2);
    s2.SetTarget(&otherSeq2);
    EXPECT_TRUE(s1.Equals(s2));
    // A start looks at the name as well, so renaming one of two sequences numbered 2 is enough to
    // make the starts differ.
    otherSeq2.SetName("Cycle");
    EXPECT_FALSE(s1.Equals(s2));
}

TEST(StepsTest, CreateSequenceStepMakesEveryRowOfItsTable)
{
    struct Case {
        uint32_t category, kind;
        // For kind 16 the first number selects the source, 0 for A and 1 for B. The second is the
        // index to be set in the new action.
        std::pair<int32_t, int32_t> arguments;
        const std::type_info* action;  // null: a Move step, or none
        bool made;
    };
    const Case cases[] = {
        {0, 1, {}, &typeid(Home), true},
        {0, 2, {}, nullptr, true},
        {0, 3, {}, &typeid(Stop), true},
        {1, 6, {}, &typeid(SeqStart), true},
        {1, 7, {}, &typeid(SeqEnd), true},
        {1, 8, {}, &typeid(SeqHalt), true},
        {1, 9, {}, &typeid(StepLabel), true},
        {1, 10, {}, &typeid(StepJump), true},
        {1, 12, {0, 3}, &typeid(BitSetWait), true},
        {1, 13, {0, 2}, &typeid(RegisterWait), true},
        {1, 14, {}, &typeid(WaitTime), true},
        {1, 16, {0, 3}, &typeid(BitSetTest), true},
        {1, 16, {1, 1}, &typeid(BitSetTest), true},
        {1, 17, {}, &typeid(RegisterTest), true},
        {1, 18, {}, &typeid(TestNext), true},
        {2, 21, {0, 4}, &typeid(RegUnary), true},
        {2, 22, {}, &typeid(RegDyadic), true},
        {2, 24, {0, 2}, &typeid(BitSetUnary), true},
        {2, 25, {}, &typeid(BitSetDyadic), true},
        // Not offered by the editor.
        {0, 4, {}, nullptr, false},
        {1, 11, {}, nullptr, false},
        {1, 2, {}, nullptr, false},
        {2, 26, {}, nullptr, false},
        {2, 27, {}, nullptr, false},
        {3, 1, {}, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.category << "," << c.kind << " " << c.arguments.first);
        std::unique_ptr<Step> step = CreateSequenceStep(c.category, c.kind, c.arguments);
        // A combination outside the table gives null rather than an invalid step, so callers have
        // to check the result. A kind with the wrong category, such as 2 under category 1, counts
        // as outside too.
        if (!c.made) {
            EXPECT_EQ(step, nullptr);
            continue;
        }
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->GetCategory(), c.category);
        if (!c.action) {
            auto* moveStep = dynamic_cast<MoveStep*>(step.get());
            ASSERT_NE(moveStep, nullptr);
            // The move step comes without a move, which the caller still has to supply.
            EXPECT_EQ(moveStep->GetMove(), nullptr);
            continue;
        }
        auto* actionStep = dynamic_cast<ActionStep*>(step.get());
        ASSERT_NE(actionStep, nullptr);
        ASSERT_NE(actionStep->GetAction(), nullptr);
        // typeid needs the object itself to give its real class. Applied to the pointer it would
        // only give the declared type.
        Action& action = *actionStep->GetAction();
        EXPECT_EQ(typeid(action), *c.action);
        EXPECT_EQ(action.GetKind(), c.kind);
    }

    // The second argument lands where the row says.
    std::vector<std::unique_ptr<Step>> made;
    auto argument = [&](uint32_t category, uint32_t kind, std::pair<int32_t, int32_t> arguments) -> Action& {
        // The vector owns the steps, so the returned reference stays usable until the test ends.
        // Growing the vector moves the pointers but not the steps.
        made.push_back(CreateSequenceStep(category, kind, arguments));
        // The cast is unchecked, so this helper may be used only for rows that make an action
        // step, not for the move row.
        return *static_cast<ActionStep&>(*made.back()).GetAction();
    };
    EXPECT_EQ(As<BitSetWait>(argument(1, 12, {0, 3})).GetBitSet(), 3u);
    EXPECT_EQ(As<RegisterWait>(argument(1, 13, {0, 2})).GetRegister(), 2u);
    auto& inputs = As<BitSetTest>(argument(1, 16, {0, 3}));
    // Index 3 went to source A because the first number was 0, and source B stays at none. The
    // next call shows the opposite case.
    EXPECT_EQ(inputs.GetSourceA(), 3u);
    EXPECT_EQ(inputs.GetSourceB(), BitSetTest::kNoSourceB);
    auto& logic = As<BitSetTest>(argument(1, 16, {1, 1}));
    EXPECT_EQ(logic.GetSourceB(), 1u);
    EXPECT_EQ(logic.GetSourceA(), BitSetTest::kNoSourceA);
    EXPECT_EQ(As<RegUnary>(argument(2, 21, {0, 4})).GetRegister(), 4u);
    EXPECT_EQ(As<BitSetUnary>(argument(2, 24, {0, 2})).GetBitSet(), 2u);
    // An argument out of range leaves the choice unmade.
    EXPECT_EQ(As<BitSetWait>(argument(1, 12, {0, -1})).GetBitSet(), BitSetWait::kNoBitSet);
}

TEST(StepsTest, EventBitTableBothWays)
{
    // The position in this list is the bit number. The codes are not in rising order, so the index
    // cannot be worked out from the code and needs the table.
    const uint32_t codes[] = {80, 96, 52, 3, 4, 16, 17, 22, 40, 41, 42};
    for (uint32_t bit = 0; bit < 11; ++bit) {
        // The start value 99 is no valid bit, so the second lookup has to write its result for the
        // round trip to succeed.
        uint32_t code = 0, back = 99;
        ASSERT_TRUE(EventCodeAt(bit, code)) << bit;
        EXPECT_EQ(code, codes[bit]);
        ASSERT_TRUE(EventIndexOf(code, back));
        EXPECT_EQ(back, bit);
    }
    uint32_t out = 1234;
    // Bits run from 0 to 10, so 11 is the first one outside. Code 5 is missing from the list,
    // although its neighbour 4 is there.
    EXPECT_FALSE(EventCodeAt(11, out));
    EXPECT_FALSE(EventIndexOf(5, out));
    // Both failed lookups left the output alone, so a caller keeps its old value and must go by
    // the returned flag.
    EXPECT_EQ(out, 1234u);
}

}  // namespace
