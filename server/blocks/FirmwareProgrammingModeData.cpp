/*
 * Binds a single 16-bit word to its drive object through constant tables and passes them to the
 * base class.
 */
#include "server/blocks/FirmwareProgrammingModeData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace firmware_programming_mode_data {

using B = CFirmwareProgrammingModeData;

constexpr MemberDecl kMembers[] = {
    {0x220000, wire::kU16, wire::kU16, Member<&B::programmingMode>},
};

// The one row sets no sub-index and takes object, access, scale and unit from the common row.
constexpr auto kLayout = MakeLayout(Row().Object(0x2084, 0x84).Access(2).Scale(1.0).Unit(1), {
                                                                                                 Row(0x220000),
                                                                                             });

// The only layout starts at level 1, the lowest level in the firmware feature table.
constexpr LayoutLevel kLevels[] = {{1, kLayout}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace firmware_programming_mode_data
}  // namespace

CFirmwareProgrammingModeData::CFirmwareProgrammingModeData() : CParameterData(firmware_programming_mode_data::kTables)
{
}
