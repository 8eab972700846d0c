/*
 * Checks what newly built control signals report about themselves and how their pin assignments
 * conflict. Most tests walk a table: a row describes a signal or a pair of assignments, the loop
 * builds it, and the answers are compared with the row, with SCOPED_TRACE naming the row in a
 * failure. The first tests cover identity and presets, the next the pairwise compatibility rule,
 * and the rest fill slots through SetAssignment and query them. Signals are constructed directly,
 * so no board or model takes part.
 */
#include "app/model/AnalogInput.h"
#include "app/model/AnalogOutput.h"
#include "app/model/CaptureInput.h"
#include "app/model/CommutationInput.h"
#include "app/model/CommutationTiming.h"
#include "app/model/CurrentSense.h"
#include "app/model/DigitalInput.h"
#include "app/model/DigitalOutput.h"
#include "app/model/EncoderInput.h"
#include "app/model/EncoderOutput.h"
#include "app/model/ExtenderBus.h"
#include "app/model/IndexInput.h"
#include "app/model/PWMDirInput.h"
#include "app/model/PWMInput.h"
#include "app/model/StepAndDirInput.h"
#include "app/model/ThermistorInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

using namespace qvx_drive;

namespace {

// Expected state of one newly built signal. make is a factory, so the signal is built only when
// the loop reaches the row, under that row's trace.
struct SignalCase {
    const char* name;
    std::function<std::unique_ptr<ControlSignal>()> make;
    // std::type_info cannot be copied, so the row holds the copyable std::type_index instead.
    std::type_index type;
    int32_t kind;
    int32_t index;
    // Expected IsDigital(), which is a separate question from being a DigitalSignal: the plain
    // ControlSignal row has true here but -1 slots.
    bool digital;
    int slots;            // -1: not a digital signal
    std::string defined;  // per slot: '1' defined, '0' not
    // Bit n stands for pin n, so digital input 5 is preset to 1 << 5 = 0x20 and digital input 0 to
    // 0x1.
    uint32_t inputMask;   // slot 0's masks
    uint32_t outputMask;
};

// Captures the constructor arguments by value, so the returned factory stays valid after this call
// ends, and each call of it builds a new T.
template <class T, class... Args>
std::function<std::unique_ptr<ControlSignal>()> Make(Args... args)
{
    return [=] { return std::make_unique<T>(args...); };
}

// Defined and non-empty are different states: both slots of encoder input 0 count as defined
// ("11") although the masks checked for its slot 0 are zero, while encoder input 1 starts with
// none defined.
TEST(ControlSignal, EveryKindHasItsClassIndexSlotsAndPreset)
{
    const SignalCase cases[] = {
        {"analog input", Make<AnalogInput>(5), typeid(AnalogInput), 0, 5, false, -1, "", 0, 0},
        {"analog output", Make<AnalogOutput>(5), typeid(AnalogOutput), 1, 5, false, -1, "", 0, 0},
        {"capture input", Make<CaptureInput>(2), typeid(CaptureInput), 2, 2, true, 2, "00", 0, 0},
        {"commutation input", Make<CommutationInput>(), typeid(CommutationInput), 3, 0, true, 3, "000", 0, 0},
        {"commutation timing", Make<CommutationTiming>(), typeid(CommutationTiming), 4, 0, true, 1, "0", 0, 0},
        {"current sense", Make<CurrentSense>(), typeid(CurrentSense), 5, 0, false, -1, "", 0, 0},
        {"digital input 5", Make<DigitalInput>(5), typeid(DigitalInput), 6, 5, true, 1, "1", 0x20, 0},
        {"digital output 5", Make<DigitalOutput>(5), typeid(DigitalOutput), 7, 5, true, 1, "1", 0, 0x20},
        {"digital input 0", Make<DigitalInput>(0), typeid(DigitalInput), 6, 0, true, 1, "1", 0x1, 0},
        {"encoder input 0", Make<EncoderInput>(0), typeid(EncoderInput), 8, 0, true, 2, "11", 0, 0},
        {"encoder input 1", Make<EncoderInput>(1), typeid(EncoderInput), 8, 1, true, 2, "00", 0, 0},
        {"encoder output", Make<EncoderOutput>(), typeid(EncoderOutput), 9, 0, true, 1, "0", 0, 0},
        {"extender bus", Make<ExtenderBus>(3), typeid(ExtenderBus), 10, 3, true, 1, "0", 0, 0},
        {"index input", Make<IndexInput>(1), typeid(IndexInput), 11, 1, true, 1, "0", 0, 0},
        {"PWM input", Make<PWMInput>(), typeid(PWMInput), 12, 0, true, 1, "0", 0, 0},
        {"PWM and direction", Make<PWMDirInput>(), typeid(PWMDirInput), 13, 0, true, 2, "00", 0, 0},
        {"step and direction", Make<StepAndDirInput>(), typeid(StepAndDirInput), 14, 0, true, 2, "00", 0, 0},
        {"thermistor", Make<ThermistorInput>(), typeid(ThermistorInput), 15, 0, false, -1, "", 0, 0},
        {"default", Make<ControlSignal>(), typeid(ControlSignal), 16, 0, true, -1, "", 0, 0},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<ControlSignal> signal = c.make();
        // Dereferencing first makes typeid report the dynamic type, and the match is exact, so a
        // class derived from the expected one would fail.
        EXPECT_EQ(std::type_index(typeid(*signal)), c.type);
        EXPECT_EQ(signal->GetKind(), c.kind);
        EXPECT_EQ(signal->GetIndex(), c.index);
        EXPECT_EQ(signal->IsDigital(), c.digital);
        const auto* digital = dynamic_cast<const DigitalSignal*>(signal.get());
        // For these rows the failed cast is the expected result, and there are no slots left to
        // look at.
        if (c.slots < 0) {
            EXPECT_EQ(digital, nullptr);
            continue;
        }
        // ASSERT rather than EXPECT, because the lines below dereference the pointer.
        ASSERT_NE(digital, nullptr);
        ASSERT_EQ(digital->GetAssignmentCount(), static_cast<uint32_t>(c.slots));
        // One character per slot, so a mismatch shows the state of all slots at once, such as "11"
        // against "00".
        std::string defined;
        for (int slot = 0; slot < c.slots; ++slot)
            defined += digital->IsAssignmentDefined(slot) ? '1' : '0';
        EXPECT_EQ(defined, c.defined);
        // c.slots is the first index past the end. It and -1 must read as not defined instead of
        // reaching outside the slots.
        EXPECT_FALSE(digital->IsAssignmentDefined(c.slots));
        EXPECT_FALSE(digital->IsAssignmentDefined(-1));
        // Slot 0 can be fetched even while it is undefined: a capture input has "00" and still
        // returns an assignment, with all fields zero.
        const PinAssignment* first = digital->GetAssignment(0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->inputMask, c.inputMask);
        EXPECT_EQ(first->outputMask, c.outputMask);
        EXPECT_EQ(first->sharedResource, 0u);
        EXPECT_EQ(first->settingA, 0u);
        EXPECT_EQ(first->settingB, 0u);
    }
}

// Equality goes by kind and index, not by object: two inputs with index 2 are equal, while analog
// input 2 and analog output 2 share the index but differ in kind.
TEST(ControlSignal, EqualsComparesKindAndIndex)
{
    AnalogInput input2(2);
    AnalogInput otherInput2(2);
    AnalogInput input3(3);
    AnalogOutput output2(2);
    ControlSignal none;
    EXPECT_TRUE(input2.Equals(otherInput2));
    EXPECT_FALSE(input2.Equals(input3));
    EXPECT_FALSE(input2.Equals(output2));
    EXPECT_FALSE(none.Equals(input2));
    EXPECT_TRUE(none.Equals(ControlSignal()));
}

// The five initialisers of each assignment are input mask, output mask, shared resource, setting A
// and setting B.
struct CompatibilityCase {
    const char* name;
    PinAssignment a;
    PinAssignment b;
    bool compatible;
};

// Overlapping input masks or overlapping output masks conflict. The same non-zero resource
// conflicts too, unless setting A or setting B is equal on both sides and not zero; one such match
// is enough. Resource 0 means none.
TEST(PinAssignment, CompatibilityRules)
{
    // Settings are compared field by field: with A=2, B=0 against A=0, B=2 neither pair matches,
    // so the shared resource 5 conflicts. Equal zeros do not count as a match, which is why A 0 on
    // both with B 1 and 2 also conflicts.
    const CompatibilityCase cases[] = {
        {"shared input bit", {0x1, 0, 0, 0, 0}, {0x3, 0, 0, 0, 0}, false},
        {"shared output bit", {0, 0x4, 0, 0, 0}, {0x1, 0x6, 0, 0, 0}, false},
        {"input of one is output of other", {0x4, 0, 0, 0, 0}, {0, 0x4, 0, 0, 0}, true},
        {"nothing shared, no resource", {0x1, 0x1, 0, 0, 0}, {0x2, 0x2, 0, 0, 0}, true},
        {"resource 0 on one side", {0x1, 0, 0, 0, 0}, {0x2, 0, 5, 0, 0}, true},
        {"different resources", {0x1, 0, 5, 0, 0}, {0x2, 0, 6, 0, 0}, true},
        {"same resource, no settings", {0x1, 0, 5, 0, 0}, {0x2, 0, 5, 0, 0}, false},
        {"same resource, equal setting A", {0, 0, 5, 2, 0}, {0, 0, 5, 2, 0}, true},
        {"same resource, equal setting B", {0, 0, 5, 0, 3}, {0, 0, 5, 0, 3}, true},
        {"same resource, A 0 on both, B differ", {0, 0, 5, 0, 1}, {0, 0, 5, 0, 2}, false},
        {"same resource, A differ, B 0", {0, 0, 5, 1, 0}, {0, 0, 5, 2, 0}, false},
        {"same resource, A on one side only", {0, 0, 5, 2, 0}, {0, 0, 5, 0, 2}, false},
        {"same resource, A equal, B differ", {0, 0, 5, 2, 1}, {0, 0, 5, 2, 7}, true},
        {"shared input wins over equal setting", {0x8, 0, 5, 2, 0}, {0x8, 0, 5, 2, 0}, false},
    };
    for (const CompatibilityCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Asked in both orders, since the answer must not depend on which assignment comes first.
        EXPECT_EQ(PinAssignmentsCompatible(c.a, c.b), c.compatible);
        EXPECT_EQ(PinAssignmentsCompatible(c.b, c.a), c.compatible);
    }
}

TEST(DigitalSignal, FindAssignmentUsingInput)
{
    CaptureInput capture(0);
    // Slot 0 holds bits 1 and 16 (0x10002).
    capture.SetAssignment(0, (1u << 16) | 0x2, 0, 0, 0, 0);
    // Slot 1 holds bits 1, 2 and 15 (0x8006). Input 1 is in both slots, and the lower slot is the
    // one reported.
    capture.SetAssignment(1, 0x6 | 0x8000, 0, 0, 0, 0);
    // Pairs of input number and expected slot, -1 for none. Numbers such as -40, 32 and 1000 need
    // a range check before any shift, because shifting a 32-bit mask by such a count is undefined
    // in C++.
    const std::pair<int, int> cases[] = {
        {16, -1},  // bit 16 is in a mask but is no input
        {-1, -1}, {-40, -1}, {31, -1}, {32, -1}, {1000, -1}, {0, -1}, {1, 0}, {2, 1}, {15, 1}, {3, -1},
    };
    for (const auto& [input, slot] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(capture.FindAssignmentUsingInput(input), slot);
    }

    // A digital input found by its own number, through its preset.
    DigitalInput input7(7);
    EXPECT_EQ(input7.FindAssignmentUsingInput(7), 0);
    // The preset mask is 1 << 7 = 0x80, in which bit 6 is clear.
    EXPECT_EQ(input7.FindAssignmentUsingInput(6), -1);
}

// The signal has two slots, so 2 is the first index outside. The values written are non-zero, so a
// write that landed in a real slot would show in the final checks.
TEST(DigitalSignal, SetAssignmentOutsideTheSlotsIsIgnored)
{
    StepAndDirInput signal;
    for (int slot : {2, 3, -1, -100}) {
        SCOPED_TRACE(slot);
        signal.SetAssignment(slot, 0x3, 0x3, 1, 1, 1);
        EXPECT_FALSE(signal.IsAssignmentDefined(slot));
        EXPECT_EQ(signal.GetAssignment(slot), nullptr);
    }
    // Rules out that a bad index was clamped onto a real slot, for example 2 to 1 or -1 to 0.
    EXPECT_FALSE(signal.IsAssignmentDefined(0));
    EXPECT_FALSE(signal.IsAssignmentDefined(1));
    EXPECT_EQ(signal.GetUsedInputs(), 0u);
}

TEST(DigitalSignal, UsesTwoInputsOnlyWithExactlyTwoUsedInputs)
{
    struct Case {
        const char* name;
        bool define0;
        uint32_t mask0;
        bool define1;
        uint32_t mask1;
        // Union of the input masks of the defined slots; the two-input answer depends on how many
        // bits it has.
        uint32_t used;
        bool two;
    };
    // The same input in both slots gives 0x1 | 0x1 = 0x1, a single input, whereas 0x3 | 0x4 = 0x7
    // has three and is too many.
    const Case cases[] = {
        {"nothing defined", false, 0, false, 0, 0, false},
        {"one input", true, 0x1, false, 0, 0x1, false},
        {"two in one slot", true, 0x3, false, 0, 0x3, true},
        {"one in each slot", true, 0x1, true, 0x4, 0x5, true},
        {"the same input twice", true, 0x1, true, 0x1, 0x1, false},
        {"three inputs", true, 0x3, true, 0x4, 0x7, false},
        {"two inputs and one more", true, 0x3, true, 0x3 | 0x100, 0x103, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new signal for each row, so that slots defined by an earlier row cannot leak into this
        // one.
        StepAndDirInput signal;
        if (c.define0)
            signal.SetAssignment(0, c.mask0, 0, 0, 0, 0);
        if (c.define1)
            signal.SetAssignment(1, c.mask1, 0, 0, 0, 0);
        EXPECT_EQ(signal.GetUsedInputs(), c.used);
        EXPECT_EQ(signal.UsesTwoInputs(), c.two);
    }
}

// Looks for conflicts inside one signal: the asked slot against its other slot. The asked slot
// must itself be defined, so an undefined or out-of-range slot is never exclusive, even with
// nothing to conflict with.
TEST(DigitalSignal, AnAssignmentIsExclusiveWhenNoOtherSlotConflicts)
{
    struct Case {
        const char* name;
        PinAssignment slot0;
        // When false, slot1 is only a placeholder and slot 1 is left undefined.
        bool define1;
        PinAssignment slot1;
        int asked;
        bool exclusive;
    };
    const Case cases[] = {
        {"other slot undefined", {0x1, 0, 7, 0, 0}, false, {}, 0, true},
        {"other slot shares no pin", {0x1, 0, 0, 0, 0}, true, {0x2, 0, 0, 0, 0}, 0, true},
        {"other slot shares an input", {0x1, 0, 0, 0, 0}, true, {0x1, 0, 0, 0, 0}, 0, false},
        {"other slot shares an output", {0, 0x2, 0, 0, 0}, true, {0, 0x2, 0, 0, 0}, 1, false},
        {"same resource, same setting", {0, 0, 7, 1, 0}, true, {0, 0, 7, 1, 0}, 0, true},
        {"same resource, other setting", {0, 0, 7, 1, 0}, true, {0, 0, 7, 2, 0}, 0, false},
        {"slot not defined", {0x1, 0, 0, 0, 0}, false, {}, 1, false},
        {"slot beyond the signal", {0x1, 0, 0, 0, 0}, false, {}, 2, false},
        {"negative slot", {0x1, 0, 0, 0, 0}, false, {}, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureInput signal(1);
        signal.SetAssignment(0, c.slot0.inputMask, c.slot0.outputMask, c.slot0.sharedResource, c.slot0.settingA,
                             c.slot0.settingB);
        if (c.define1)
            signal.SetAssignment(1, c.slot1.inputMask, c.slot1.outputMask, c.slot1.sharedResource, c.slot1.settingA,
                                 c.slot1.settingB);
        EXPECT_EQ(signal.IsAssignmentExclusive(c.asked), c.exclusive);
    }
}

// Two signals are compatible when no defined slot of one conflicts with a defined slot of the
// other. The same object gets no exemption, so a signal that uses a pin is incompatible with
// itself.
TEST(DigitalSignal, CompatibilityBetweenSignals)
{
    EncoderInput encoder0(0);
    EXPECT_TRUE(encoder0.IsCompatibleWith(encoder0));  // defined, but empty

    EncoderInput encoder1(1);
    EXPECT_TRUE(encoder1.IsCompatibleWith(encoder1));  // nothing defined

    DigitalInput input5(5);
    EXPECT_FALSE(input5.IsCompatibleWith(input5));

    CaptureInput capture(0);
    // Defines the slot without taking any pin, so the capture still fits with itself; the output
    // bit set next ends that.
    capture.SetAssignment(0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(capture.IsCompatibleWith(capture));
    capture.SetAssignment(1, 0, 0x1, 0, 0, 0);  // one output in use
    EXPECT_FALSE(capture.IsCompatibleWith(capture));

    DigitalInput input6(6);
    CaptureInput onInput5(1);
    // Only slot 1 is wired, so the conflict on bit 5 (0x20) is found only if more than the first
    // slot is compared.
    onInput5.SetAssignment(1, 0x20, 0, 0, 0, 0);
    EXPECT_TRUE(input5.IsCompatibleWith(input6));
    EXPECT_FALSE(input5.IsCompatibleWith(onInput5));
    EXPECT_FALSE(onInput5.IsCompatibleWith(input5));
    EXPECT_TRUE(input5.IsCompatibleWith(encoder1));
    EXPECT_TRUE(input5.IsCompatibleWith(encoder0));
    // Both have 0x20, but one in the input mask and the other in the output mask, and these are
    // not compared with each other.
    DigitalOutput output5(5);
    EXPECT_TRUE(input5.IsCompatibleWith(output5));
}

// The signal already has its two slots, so a later allocation must change neither their number nor
// their contents, whether it asks for more (3) or fewer (1). Each field gets its own value, so a
// mix-up between fields would show.
TEST(DigitalSignal, ASecondAllocationKeepsTheSlots)
{
    CaptureInput capture(0);
    capture.SetAssignment(1, 0x30, 0x1, 4, 5, 6);
    capture.AllocateAssignments(3);
    capture.AllocateAssignments(1);
    ASSERT_EQ(capture.GetAssignmentCount(), 2u);
    EXPECT_FALSE(capture.IsAssignmentDefined(0));
    ASSERT_TRUE(capture.IsAssignmentDefined(1));
    const PinAssignment* kept = capture.GetAssignment(1);
    EXPECT_EQ(kept->inputMask, 0x30u);
    EXPECT_EQ(kept->outputMask, 0x1u);
    EXPECT_EQ(kept->sharedResource, 4u);
    EXPECT_EQ(kept->settingA, 5u);
    EXPECT_EQ(kept->settingB, 6u);
}

// A mask has 32 bits, so only indexes 0 to 31 have a bit. Other indexes are kept as given, but the
// slot stays undefined.
TEST(DigitalSignal, PinsBeyondAMaskArePresetToNothing)
{
    for (int32_t index : {-1, 32, 40}) {
        SCOPED_TRACE(index);
        DigitalInput input(index);
        DigitalOutput output(index);
        EXPECT_EQ(input.GetIndex(), index);
        EXPECT_FALSE(input.IsAssignmentDefined(0));
        EXPECT_FALSE(output.IsAssignmentDefined(0));
    }
    // The last index that fits, which lands in the top bit.
    DigitalOutput output31(31);
    ASSERT_TRUE(output31.IsAssignmentDefined(0));
    EXPECT_EQ(output31.GetAssignment(0)->outputMask, 0x80000000u);
}

}  // namespace
