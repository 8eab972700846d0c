#include "server/blocks/CamTableEntryCommandTwo.h"

#include "server/blocks/ArrayMembers.h"

namespace {
namespace cam_table_entry_command_two {

using B = CCamTableEntryCommandTwo;

constexpr auto kMembers = ArrayMembers<&B::values, B::kValueCount>(0x5C0000, wire::kS32, wire::kS32);

// Registered, and empty: no id has an address at any level.
constexpr LayoutLevel kLevels[] = {{25, {}}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace cam_table_entry_command_two
}  // namespace

CCamTableEntryCommandTwo::CCamTableEntryCommandTwo() : CParameterData(cam_table_entry_command_two::kTables)
{
    for (uint32_t n = 1; n < kValueCount; n += 6)
        values[n] = 1;
}
