/*
 * Maps the auxiliary input readings to one read-only drive object through two alternative layouts,
 * chosen by feature level, which the constructor passes to the base class.
 */
#include "server/blocks/AuxiliaryInputValues.h"

#include "server/params/ParameterTables.h"

namespace {
namespace auxiliary_input_values {

using B = CAuxiliaryInputValues;

constexpr MemberDecl kMembers[] = {
    {0x3E0000, wire::kS32, wire::kS32, Member<&B::auxiliaryInputValue>},
    {0x3E0001, wire::kS16, wire::kS16, Member<&B::firstInputWord>},
    {0x3E0002, wire::kS16, wire::kS16, Member<&B::secondInputWord>},
};

constexpr LayoutRow kCommon = Row().Object(0x201C, 0x1C).Access(1);

constexpr auto kLevel1 = MakeLayout(kCommon, {Row(0x3E0000)});
// Sub-index 1 is gone: the image holds the two 16-bit values only.
constexpr auto kLevel48 = MakeLayout(kCommon, {Row(0x3E0001).Sub(2), Row(0x3E0002)});

// The layouts share no id: level 47 has a row for 0x3E0000 only, level 48 for 0x3E0001 and
// 0x3E0002 only, so the level decides which members are live.
constexpr LayoutLevel kLevels[] = {{1, kLevel1}, {48, kLevel48}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace auxiliary_input_values
}  // namespace

CAuxiliaryInputValues::CAuxiliaryInputValues() : CParameterData(auxiliary_input_values::kTables) {}
