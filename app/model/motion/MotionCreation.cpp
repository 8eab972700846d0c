/*
 * Builds index moves and sequence steps from plain numbers, and copies index moves. A step request
 * is routed by category to a helper that switches on the kind, makes the action and presets it
 * from the arguments where that action takes one. The action that comes back is wrapped in an
 * ActionStep, while a Move step is returned directly. An unknown number at either level comes out
 * as null, so callers test the result before using it. Nothing is stored between calls, and the
 * caller owns what it gets.
 */
#include "app/model/motion/MotionCreation.h"

#include "app/model/motion/AbsoluteIndex.h"
#include "app/model/motion/ActionStep.h"
#include "app/model/motion/BitSetDyadic.h"
#include "app/model/motion/BitSetTest.h"
#include "app/model/motion/BitSetUnary.h"
#include "app/model/motion/BitSetWait.h"
#include "app/model/motion/Home.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/RegDyadic.h"
#include "app/model/motion/RegUnary.h"
#include "app/model/motion/RegisterTest.h"
#include "app/model/motion/RegisterWait.h"
#include "app/model/motion/RegistrationIndex.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/model/motion/RotaryIndex.h"
#include "app/model/motion/SeqEnd.h"
#include "app/model/motion/SeqHalt.h"
#include "app/model/motion/SeqStart.h"
#include "app/model/motion/StepJump.h"
#include "app/model/motion/StepLabel.h"
#include "app/model/motion/Stop.h"
#include "app/model/motion/TestNext.h"
#include "app/model/motion/WaitTime.h"

namespace qvx_drive {

std::unique_ptr<Index> CreateIndexMove(uint32_t moveKind, uint32_t indexType, int32_t number)
{
    // The kind is checked before the type, so a jog (kind 2) gives null even when indexType holds
    // a valid index type.
    if (moveKind != Move::kIndexMove)
        return nullptr;
    switch (indexType) {
    case Index::kAbsolute:
        return std::make_unique<AbsoluteIndex>(number);
    case Index::kRelative:
        return std::make_unique<RelativeIndex>(number);
    case Index::kRotary:
        return std::make_unique<RotaryIndex>(number);
    case Index::kRegistration:
        return std::make_unique<RegistrationIndex>(number);
    default:
        return nullptr;
    }
}

// Move's copy constructor is deleted, so the copy is made in two stages: a fresh object of the
// matching class, then its virtual Assign.
std::unique_ptr<Index> CopyIndexMove(const Index& index)
{
    std::unique_ptr<Index> copy = CreateIndexMove(index.GetMoveKind(), index.GetIndexType(), index.GetNumber());
    // A type the factory doesn't make leaves copy null, and that null is handed on to the caller.
    if (copy)
        copy->Assign(index);
    return copy;
}

namespace {

// The Move kind isn't handled here, because a Move step is a Step of its own and not an action;
// the caller picks it out first.
std::unique_ptr<Action> CreateMotionAction(uint32_t kind)
{
    switch (kind) {
    case kHomeKind:
        return std::make_unique<Home>();
    case kStopKind:
        return std::make_unique<Stop>();
    default:
        return nullptr;
    }
}

std::unique_ptr<Action> CreateControlAction(uint32_t kind, std::pair<int32_t, int32_t> arguments)
{
    // The conversion wraps a negative argument instead of refusing it: -1 reaches the setters as
    // 4294967295.
    const auto second = static_cast<uint32_t>(arguments.second);
    switch (kind) {
    case kSeqStartKind:
        return std::make_unique<SeqStart>();
    case kSeqEndKind:
        return std::make_unique<SeqEnd>();
    case kSeqHaltKind:
        return std::make_unique<SeqHalt>();
    case kStepLabelKind:
        return std::make_unique<StepLabel>();
    case kStepJumpKind:
        return std::make_unique<StepJump>();
    case kBitSetWaitKind: {
        auto wait = std::make_unique<BitSetWait>();
        wait->SetBitSet(second);
        return wait;
    }
    case kRegisterWaitKind: {
        auto wait = std::make_unique<RegisterWait>();
        wait->SetRegister(second);
        return wait;
    }
    case kWaitTimeKind:
        return std::make_unique<WaitTime>();
    case kBitSetTestKind: {
        auto test = std::make_unique<BitSetTest>();
        // Arguments {1, 5} set source B to 5 and {0, 5} set source A to 5. The other source keeps
        // the value its constructor gave it.
        if (arguments.first != 0)
            test->SetSourceB(second);
        else
            test->SetSourceA(second);
        return test;
    }
    case kRegisterTestKind:
        return std::make_unique<RegisterTest>();
    case kTestNextKind:
        return std::make_unique<TestNext>();
    default:
        return nullptr;
    }
}

// Only the unary calculations take the second argument; the dyadic ones keep their constructor's
// values whatever the arguments are.
std::unique_ptr<Action> CreateSetupAction(uint32_t kind, std::pair<int32_t, int32_t> arguments)
{
    const auto second = static_cast<uint32_t>(arguments.second);
    switch (kind) {
    case kRegUnaryKind: {
        auto unary = std::make_unique<RegUnary>();
        unary->SetRegister(second);
        return unary;
    }
    case kRegDyadicKind:
        return std::make_unique<RegDyadic>();
    case kBitSetUnaryKind: {
        auto unary = std::make_unique<BitSetUnary>();
        unary->SetBitSet(second);
        return unary;
    }
    case kBitSetDyadicKind:
        return std::make_unique<BitSetDyadic>();
    default:
        return nullptr;
    }
}

}  // namespace

std::unique_ptr<Step> CreateSequenceStep(uint32_t category, uint32_t kind, std::pair<int32_t, int32_t> arguments)
{
    std::unique_ptr<Action> action;
    switch (category) {
    case kMotionCategory:
        // Must come before the action lookup, which would answer null for this kind.
        if (kind == kMoveKind)
            return std::make_unique<MoveStep>();
        action = CreateMotionAction(kind);
        break;
    case kSequenceControlCategory:
        action = CreateControlAction(kind, arguments);
        break;
    case kSetupCategory:
        action = CreateSetupAction(kind, arguments);
        break;
    default:
        break;
    }
    // Catches both an unknown category and a kind unknown within its category, so an ActionStep is
    // never made here around a null action.
    if (!action)
        return nullptr;
    return std::make_unique<ActionStep>(std::move(action));
}

}  // namespace qvx_drive
