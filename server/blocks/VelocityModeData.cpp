/*
 * Describes seven live velocity values of object 0x2011, signed 32-bit on the wire and double in
 * memory, to the CParameterData base. Two row groups form a five-value and a seven-value layout,
 * and the level table switches between them in both directions.
 */
#include "server/blocks/VelocityModeData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace velocity_mode_data {

using B = CVelocityModeData;

constexpr MemberDecl kMembers[] = {
    {0x320000, wire::kS32, wire::kDouble, Member<&B::feedback>},
    {0x320001, wire::kS32, wire::kDouble, Member<&B::measuredPostFilter>},
    {0x320002, wire::kS32, wire::kDouble, Member<&B::target>},
    {0x320003, wire::kS32, wire::kDouble, Member<&B::demand>},
    {0x320004, wire::kS32, wire::kDouble, Member<&B::error>},
    {0x320005, wire::kS32, wire::kDouble, Member<&B::reference>},
    {0x320006, wire::kS32, wire::kDouble, Member<&B::offset>},
};

// Velocities in counts per two switching periods (unit class 13), 16.16.
constexpr LayoutRow kCommon = Row().Object(0x2011, 0x11).Access(1).Scale(PowerOfTwo(-16)).Unit(13);

// With the common 2^-16 scale, a raw 163840 is 2.5 counts.
constexpr LayoutRow kFiveValues[] = {
    Row(0x320000), Row(0x320001).PdoMappable().Describe("Velocity Measured - Post Filter"),
    Row(0x320002), Row(0x320003),
    Row(0x320004),
};
constexpr LayoutRow kReferenceAndOffset[] = {
    Row(0x320005),
    Row(0x320006),
};

constexpr auto kFive = MakeLayout(kCommon, kFiveValues);
// Reference and offset have rows at levels 42 to 44 and again from 50. At level 46 the entry for
// 45 applies and leaves out 0x320005 and 0x320006, so a test for "42 or higher" is not enough
// before using them.
constexpr auto kSeven = MakeLayout(kCommon, JoinRows(kFiveValues, kReferenceAndOffset));

// Levels 45 to 49 went back to five values.
constexpr LayoutLevel kLevels[] = {{1, kFive}, {42, kSeven}, {45, kFive}, {50, kSeven}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace velocity_mode_data
}  // namespace

CVelocityModeData::CVelocityModeData() : CParameterData(velocity_mode_data::kTables) {}
