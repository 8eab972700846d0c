/*
 * Maps the position loop gains, feedback direction and integrator decay rate to their ids, keys,
 * scales and ranges. Gains are doubles in memory and scaled 32-bit counts on the wire, and Gain
 * derives the range of each from its scale. The layouts grow by level from shared row groups, and
 * the constructor hands the resulting tables to the base class.
 */
#include "server/blocks/PositionLoopData.h"

#include "server/blocks/SignedWordBits.h"
#include "server/params/ParameterTables.h"

namespace {
namespace position_loop_data {

using B = CPositionLoopData;

// Two ids share this view of feedbackDirection; the Bits call in each row selects which bit it
// means. Writing either one therefore changes the same member as id 0x10005.
constexpr MemberRef kDirectionBits = SignedWordBits<&B::feedbackDirection>;

constexpr MemberDecl kMembers[] = {
    {0x10000, wire::kS32, wire::kDouble, Member<&B::proportionalGain>},
    {0x10001, wire::kS32, wire::kDouble, Member<&B::integralGain>},
    {0x10002, wire::kS32, wire::kDouble, Member<&B::derivativeGain>},
    {0x10003, wire::kS32, wire::kDouble, Member<&B::velocityFeedForwardGain>},
    {0x10004, wire::kS32, wire::kDouble, Member<&B::accelerationFeedForwardGain>},
    {0x10005, wire::kS16, wire::kS16, Member<&B::feedbackDirection>},
    {0x10006, wire::kS32, wire::kDouble, Member<&B::integratorDecayRate>},
    {0x10007, wire::kS32, wire::kDouble, Member<&B::proportionalGainSet1>},
    {0x10008, wire::kS32, wire::kDouble, Member<&B::integralGainSet1>},
    {0x10009, wire::kS32, wire::kDouble, Member<&B::derivativeGainSet1>},
    {0x1000A, wire::kS32, wire::kDouble, Member<&B::velocityFeedForwardGainSet1>},
    {0x1000B, wire::kS32, wire::kDouble, Member<&B::accelerationFeedForwardGainSet1>},
    {0x1000C, wire::kU16, wire::kBitField, kDirectionBits},
    {0x1000D, wire::kU16, wire::kBitField, kDirectionBits},
};

constexpr LayoutRow kCommon = Row().Object(0x2038, 0x38).Access(3).Section("Position Section").Unit(1);

// A gain of `scale` per count reaches up to the largest positive count.
constexpr LayoutRow Gain(uint32_t id, const char* key, int32_t scaleExponent)
{
    // The upper limit works out to (2^31 - 1) * scale. Exponent -32 gives just under 0.5, -28 just
    // under 8 and -41 just under 2^-10, so a finer scale costs range.
    const double scale = PowerOfTwo(scaleExponent);
    return Row(id).Keys(key).Scale(scale).Range(0.0, PowerOfTwo(32) * scale * 0.5 - scale);
}

constexpr LayoutRow kSet0Gains[] = {
    Gain(0x10000, "Proportional_Gain", -32),
    Gain(0x10001, "Integral_Gain", -41),
    Gain(0x10002, "Derivative_Gain", -28),
    Gain(0x10003, "Velocity_Feed_Forward_Gain", -28),
    Gain(0x10004, "Acceleration_Feed_Forward_Gain", -28),
};

// The maximum follows the bits in use: 1 while only bit 0 counts, 3 at level 29, where bits 0 and
// 1 can both be set.
constexpr LayoutRow Direction(uint32_t maximum)
{
    return Row(0x10005).Keys("Feedback_Direction").Range(0, static_cast<int32_t>(maximum));
}

// One count is 2^-16, so the upper limit 1.0 is 65536 counts, more than a 16-bit word could carry.
constexpr LayoutRow kDecayRate[] = {
    Row(0x10006).Keys("Integrator_Decay_Rate").Scale(PowerOfTwo(-16)).Range(0.0, 1.0),
};

constexpr LayoutRow kLevel29Tail[] = {
    Gain(0x10007, "Proportional_Gain_Set1", -32),
    Gain(0x10008, "Integral_Gain_Set1", -41),
    Gain(0x10009, "Derivative_Gain_Set1", -28),
    Gain(0x1000A, "Velocity_Feed_Forward_Gain_Set1", -28),
    Gain(0x1000B, "Acceleration_Feed_Forward_Gain_Set1", -28),
    // The two direction bits, on the direction's own field.
    Row(0x1000C).Sub(6).Bits(0, 0),
    Row(0x1000D).Sub(6).Bits(1, 1),
};

constexpr LayoutRow kDirection1[] = {Direction(1)};
constexpr LayoutRow kDirection3[] = {Direction(3)};

constexpr auto kLevel1 = MakeLayout(kCommon, JoinRows(kSet0Gains, kDirection1));
constexpr auto kLevel15 = MakeLayout(kCommon, JoinRows(kSet0Gains, kDirection1, kDecayRate));
// Takes kDirection3 in place of kDirection1; joining both would declare id 0x10005 twice.
constexpr auto kLevel29 = MakeLayout(kCommon, JoinRows(kSet0Gains, kDirection3, kDecayRate, kLevel29Tail));

constexpr LayoutLevel kLevels[] = {{1, kLevel1}, {15, kLevel15}, {29, kLevel29}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace position_loop_data
}  // namespace

CPositionLoopData::CPositionLoopData() : CParameterData(position_loop_data::kTables) {}
