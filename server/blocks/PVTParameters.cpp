/*
 * Describes the three PVT generator settings in object 0x2048. Single rows are named once and
 * combined into three layouts, which the level table assigns to firmware levels.
 */
#include "server/blocks/PVTParameters.h"

#include "server/params/ParameterTables.h"

namespace {
namespace pvt_parameters {

using B = CPVTParameters;

constexpr MemberDecl kMembers[] = {
    {0x400000, wire::kU16, wire::kU16, Member<&B::minimumPointInBuffer>},
    {0x400001, wire::kU16, wire::kU16, Member<&B::inputMode>},
    {0x400002, wire::kU16, wire::kU16, Member<&B::firingKey>},
};

constexpr LayoutRow kCommon = Row().Object(0x2048, 0x48).Access(3).Section("PVT Generator Section");

constexpr LayoutRow kMinimum = Row(0x400000).Keys("Minimum_Point_In_Buffer").Range(0, 15);
constexpr LayoutRow kInputModeTwoValues = Row(0x400001).Keys("Input_Mode").Range(0, 1);
// Same id and key as the row above with a wider range; a layout takes one or the other.
constexpr LayoutRow kInputModeArmed = Row(0x400001).Keys("Input_Mode").Range(0, 3);
constexpr LayoutRow kFiringKey = Row(0x400002).Keys("Firing_Key").Range(0, 255);

constexpr auto kLevel1 = MakeLayout(kCommon, {kMinimum, kInputModeTwoValues});
constexpr auto kLevel16 = MakeLayout(kCommon, {kMinimum, kInputModeArmed});
constexpr auto kLevel34 = MakeLayout(kCommon, {kMinimum, kInputModeArmed, kFiringKey});

// A layout holds until the next entry. Level 20 uses the one from 16, and the entry for 36 returns
// to it; without that entry the firing key would stay in place after level 35.
constexpr LayoutLevel kLevels[] = {{1, kLevel1}, {16, kLevel16}, {34, kLevel34}, {36, kLevel16}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace pvt_parameters
}  // namespace

CPVTParameters::CPVTParameters() : CParameterData(pvt_parameters::kTables) {}
