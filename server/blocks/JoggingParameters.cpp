/*
 * Maps the jog speeds and ramps to object 0x203E for two generations of drive. Parameter ids and
 * keys stay the same across both layouts, while the sub-indices behind them move. The level table
 * picks the layout, so code that works by id need not know which generation is connected.
 */
#include "server/blocks/JoggingParameters.h"

#include "server/params/ParameterTables.h"

namespace {
namespace jogging_parameters {

using B = CJoggingParameters;

// The jerk 0x740004 is declared here but has no row in either layout, which gives it storage and
// an id without a drive address.
constexpr MemberDecl kMembers[] = {
    {0x740000, wire::kS32, wire::kDouble, Member<&B::jog0Speed>},
    {0x740001, wire::kS32, wire::kDouble, Member<&B::jog1Speed>},
    {0x740002, wire::kS32, wire::kDouble, Member<&B::maximumAcceleration>},
    {0x740003, wire::kS32, wire::kDouble, Member<&B::maximumDeceleration>},
    {0x740004, wire::kS32, wire::kDouble, Member<&B::jerk>},
    {0x740005, wire::kS32, wire::kDouble, Member<&B::jog2Speed>},
    {0x740006, wire::kS32, wire::kDouble, Member<&B::jog3Speed>},
};

// With the scale 2^-16 a value of 0.5 is raw 32768, and raw 1 is the smallest step.
constexpr LayoutRow kCommon =
    Row().Object(0x203E, 0x3E).Access(3).Scale(PowerOfTwo(-16)).Unit(1).Section("Jog Parameters");

constexpr auto kLevel49 = MakeLayout(kCommon, {
                                                  Row(0x740000).Sub(1).Keys("Jog_0_Speed"),
                                                  Row(0x740001).Sub(2).Keys("Jog_1_Speed"),
                                                  Row(0x740002).Sub(3).Keys("Maximum_Acceleration"),
                                                  Row(0x740003).Sub(4).Keys("Maximum_Deceleration"),
                                              });

// Jog 0 speed moves from sub-index 1 to 3, and sub-index 1 now holds the acceleration. Using the
// older layout here would put a speed into the acceleration.
constexpr auto kLevel52 = MakeLayout(kCommon, {
                                                  Row(0x740000).Sub(3).Keys("Jog_0_Speed"),
                                                  Row(0x740001).Sub(4).Keys("Jog_1_Speed"),
                                                  Row(0x740002).Sub(1).Keys("Maximum_Acceleration"),
                                                  Row(0x740003).Sub(2).Keys("Maximum_Deceleration"),
                                                  Row(0x740005).Sub(5).Keys("Jog_2_Speed"),
                                                  Row(0x740006).Sub(6).Keys("Jog_3_Speed"),
                                              });

constexpr LayoutLevel kLevels[] = {{49, kLevel49}, {52, kLevel52}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace jogging_parameters
}  // namespace

CJoggingParameters::CJoggingParameters() : CParameterData(jogging_parameters::kTables) {}

CJoggingParameters::~CJoggingParameters() = default;
