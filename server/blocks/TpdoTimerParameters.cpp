/*
 * Maps two cycle times and two assignment words, all unsigned 32-bit, to drive objects and keys by
 * level. The four members are the same throughout and the rows change: object addresses from level
 * 2, addresses with section and keys from level 13, and no address from level 14.
 */
#include "server/blocks/TpdoTimerParameters.h"

#include "server/params/ParameterTables.h"

namespace {
namespace tpdo_timer_parameters {

using B = CTpdoTimerParameters;

constexpr MemberDecl kMembers[] = {
    {0x480000, wire::kU32, wire::kU32, Member<&B::tpdo1CycleTime>},
    {0x480001, wire::kU32, wire::kU32, Member<&B::tpdo1Assigned>},
    {0x480002, wire::kU32, wire::kU32, Member<&B::tpdo2CycleTime>},
    {0x480003, wire::kU32, wire::kU32, Member<&B::tpdo2Assigned>},
};

constexpr LayoutRow kCommon = Row().Access(3);

// There is no object 0x2122.
constexpr LayoutRow kRows[] = {
    Row(0x480000).Object(0x2120, 0xE8).Subs(0, 1),
    Row(0x480001).Object(0x2121, 0xE8).Subs(0, 2),
    Row(0x480002).Object(0x2123, 0xE8).Subs(0, 3),
    Row(0x480003).Object(0x2124, 0xE8).Subs(0, 4),
};
constexpr const char* kKeys[] = {"TPDO_1_Cycle_Time", "TPDO_1_Assigned", "TPDO_2_Cycle_Time", "TPDO_2_Assigned"};

// Copies kRows and adds a section and key to each copy, pairing by index, so kKeys must keep the
// order of kRows: i = 2 joins 0x480002 with TPDO_2_Cycle_Time. A kKeys with fewer than four
// entries stops the build, because constant evaluation cannot read past an array.
consteval std::array<LayoutRow, 4> KeyedRows()
{
    std::array<LayoutRow, 4> rows = std::to_array(kRows);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = rows[i].Section("TPDO Timers").Keys(kKeys[i]);
    return rows;
}

constexpr auto kLevel2 = MakeLayout(kCommon, kRows);
constexpr auto kLevel13 = MakeLayout(kCommon, KeyedRows());
// From level 14 no value has a drive address.
constexpr auto kLevel14 = MakeLayout(kCommon, {Row(0x480000).Object(0, 0).Subs(0, 0)});

constexpr LayoutLevel kLevels[] = {{2, kLevel2}, {13, kLevel13}, {14, kLevel14}, {17, kLevel14}, {19, kLevel14}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
    .usesFamilyLevels = 1,
});

}  // namespace tpdo_timer_parameters
}  // namespace

CTpdoTimerParameters::CTpdoTimerParameters() : CParameterData(tpdo_timer_parameters::kTables) {}
