/*
 * Describes the velocity loop's direction, filter and gains to the CParameterData base. Small
 * builders fix the scale and range for each kind of gain, row groups collect the results, and
 * JoinRows assembles the groups into layouts for levels 1, 15 and 29. The groups are shared
 * between layouts, so a change to one can reach several levels.
 */
#include "server/blocks/VelocityLoopControlData.h"

#include "server/blocks/SignedWordBits.h"
#include "server/params/ParameterTables.h"

namespace {
namespace velocity_loop_control_data {

using B = CVelocityLoopControlData;

// Both bit ids go through this one accessor and have no storage of their own; the Bits ranges in
// the level 29 rows tell them apart. With feedbackDirection at 2, bit 0 is 0 and bit 1 is 1.
constexpr MemberRef kDirectionBits = SignedWordBits<&B::feedbackDirection>;

constexpr MemberDecl kMembers[] = {
    {0x1F0000, wire::kS16, wire::kS16, Member<&B::feedbackDirection>},
    {0x1F0001, wire::kS32, wire::kDouble, Member<&B::feedbackFilterCoefficient>},
    {0x1F0002, wire::kS32, wire::kDouble, Member<&B::proportionalGain>},
    {0x1F0003, wire::kS32, wire::kDouble, Member<&B::integralGain>},
    {0x1F0004, wire::kS32, wire::kDouble, Member<&B::derivativeGain>},
    {0x1F0005, wire::kS32, wire::kDouble, Member<&B::accelerationFeedForwardGain>},
    {0x1F0006, wire::kS32, wire::kDouble, Member<&B::integratorDecayRate>},
    {0x1F0007, wire::kS32, wire::kDouble, Member<&B::proportionalGainSet1>},
    {0x1F0008, wire::kS32, wire::kDouble, Member<&B::integralGainSet1>},
    {0x1F0009, wire::kS32, wire::kDouble, Member<&B::derivativeGainSet1>},
    {0x1F000A, wire::kS32, wire::kDouble, Member<&B::accelerationFeedForwardGainSet1>},
    {0x1F000B, wire::kU16, wire::kBitField, kDirectionBits},
    {0x1F000C, wire::kU16, wire::kBitField, kDirectionBits},
};

// The filter coefficient's count and the bounds of the 16.16 and 0.32 gains
// are the decimal values the drive documents, not the nearby powers of two.
constexpr double kFilterScale = 9.31322574615e-10;
// The top of a signed 32-bit word in 16.16: 2147483647 / 65536 is about 32767.99998.
constexpr double kWideGainMaximum = 32767.9999847412;
constexpr double kIntegralGainMaximum = 0.4999999999;

// No scale is set here because it differs from row to row; the gain builders and the filter and
// decay rows each bring their own.
constexpr LayoutRow kCommon = Row().Object(0x2036, 0x36).Access(3).Section("Velocity Section").Unit(1);

// One count is 1/65536, so a raw 98304 stands for a gain of 1.5.
constexpr LayoutRow WideGain(uint32_t id, const char* key)
{
    return Row(id).Keys(key).Scale(PowerOfTwo(-16)).Range(0.0, kWideGainMaximum);
}
// A signed word at 2^-32 per count stays below one half, which trades range for finer steps: a raw
// 1073741824 is 0.25.
constexpr LayoutRow IntegralGain(uint32_t id, const char* key)
{
    return Row(id).Keys(key).Scale(PowerOfTwo(-32)).Range(0.0, kIntegralGainMaximum);
}
// The maximum depends on how many direction bits the level has: 1 for one bit, 3 for two.
constexpr LayoutRow Direction(int32_t maximum)
{
    return Row(0x1F0000).Keys("Feedback_Direction").Range(0, maximum);
}

// The filter's lower bound is one count, so a coefficient of zero is out of range.
constexpr LayoutRow kFilterAndSet0[] = {
    Row(0x1F0001).Keys("Feedback_Filter_Coefficient").Scale(kFilterScale).Range(kFilterScale, 1.0),
    WideGain(0x1F0002, "Proportional_Gain"),
    IntegralGain(0x1F0003, "Integral_Gain"),
    WideGain(0x1F0004, "Derivative_Gain"),
    WideGain(0x1F0005, "Acceleration_Feed_Forward_Gain"),
};

// A fraction of which 1.0 is 100 %, checked against 0 to 100.
constexpr LayoutRow kDecayRate[] = {
    Row(0x1F0006).Keys("Integrator_Decay_Rate").Scale(PowerOfTwo(-16)).Range(0.0, 100.0),
};

// Set 1 uses the same builders as the first set, so matching gains have equal scales and bounds.
// The two bit rows carry no key, which leaves Feedback_Direction as the one keyed entry for the
// direction.
constexpr LayoutRow kLevel29Tail[] = {
    WideGain(0x1F0007, "Proportional_Gain_Set1"),
    IntegralGain(0x1F0008, "Integral_Gain_Set1"),
    WideGain(0x1F0009, "Derivative_Gain_Set1"),
    WideGain(0x1F000A, "Acceleration_Feed_Forward_Gain_Set1"),
    // The two direction bits, on the direction's own field.
    Row(0x1F000B).Sub(1).Bits(0, 0),
    Row(0x1F000C).Sub(1).Bits(1, 1),
};

constexpr LayoutRow kDirection1[] = {Direction(1)};
constexpr LayoutRow kDirection3[] = {Direction(3)};

constexpr auto kLevel1 = MakeLayout(kCommon, JoinRows(kDirection1, kFilterAndSet0));
constexpr auto kLevel15 = MakeLayout(kCommon, JoinRows(kDirection1, kFilterAndSet0, kDecayRate));
// Level 29 replaces the direction row and does not add a second one: 0x1F0000 stays first and its
// maximum rises from 1 to 3.
constexpr auto kLevel29 = MakeLayout(kCommon, JoinRows(kDirection3, kFilterAndSet0, kDecayRate, kLevel29Tail));

constexpr LayoutLevel kLevels[] = {{1, kLevel1}, {15, kLevel15}, {29, kLevel29}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace velocity_loop_control_data
}  // namespace

CVelocityLoopControlData::CVelocityLoopControlData() : CParameterData(velocity_loop_control_data::kTables) {}
