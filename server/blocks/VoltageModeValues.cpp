/*
 * Binds the one live voltage-mode count to its parameter id and drive object in constant tables
 * that the constructor passes to CParameterData.
 */
#include "server/blocks/VoltageModeValues.h"

#include "server/params/ParameterTables.h"

namespace {
namespace voltage_mode_values {

using B = CVoltageModeValues;

constexpr MemberDecl kMembers[] = {
    {0x640000, wire::kS16, wire::kS16, Member<&B::velocity>},
};

// The field holds the raw integer and the scale stands here in the layout: 16384 counts times
// 2^-14 are 1.0 in unit class 18.
constexpr auto kLevel30 =
    MakeLayout(Row().Object(0x2020, 0x20).Access(1).Scale(PowerOfTwo(-14)).Unit(18), {
                                                                                         Row(0x640000),
                                                                                     });

constexpr LayoutLevel kLevels[] = {{30, kLevel30}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace voltage_mode_values
}  // namespace

CVoltageModeValues::CVoltageModeValues() : CParameterData(voltage_mode_values::kTables) {}
