/*
 * Places the operational mode and the mode command word at sub-indexes 1 and 2 of object 0x2081,
 * with one layout from level 1 on.
 */
#include "server/blocks/OperationalModeData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace operational_mode_data {

using B = COperationalModeData;

constexpr MemberDecl kMembers[] = {
    {0x200000, wire::kU16, wire::kU16, Member<&B::operationalMode>},
    {0x200001, wire::kU32, wire::kU32, Member<&B::modeCommandWord>},
};

constexpr LayoutRow kCommon = Row().Object(0x2081, 0x81).BlockTransfer();

// Access is set on each row, not in the common row, because the two differ: the mode is read-write
// (3), the command word write-only (2).
constexpr auto kLayout = MakeLayout(kCommon, {
                                                 Row(0x200000).Sub(1).Access(3),
                                                 Row(0x200001).Sub(2).Access(2),
                                             });

constexpr LayoutLevel kLevels[] = {{1, kLayout}};

constexpr BlockTables kTables =
    DeclareBlock({.blockId = COperationalModeData::kBlockId, .members = kMembers, .levels = kLevels});

}  // namespace operational_mode_data
}  // namespace

COperationalModeData::COperationalModeData() : CParameterData(operational_mode_data::kTables) {}

COperationalModeData::~COperationalModeData() = default;
