/*
 * Describes the settings of the events that trigger a TPDO, with a separate drive object for each
 * value. One event table supplies id, object and key, and EventRows turns its first entries into
 * layout rows at compile time. The level table then moves from three rows without keys to all
 * thirteen with keys, and from level 14 to a layout without drive addresses.
 */
#include "server/blocks/PdoChangeParameters.h"

#include "server/params/ParameterTables.h"

namespace {
namespace pdo_change_parameters {

using B = CPdoChangeParameters;

constexpr MemberDecl kMembers[] = {
    {0x4B0000, wire::kU32, wire::kU32, Member<&B::objectId>},
    {0x4B0001, wire::kU32, wire::kU32, Member<&B::deltaValue>},
    {0x4B0002, wire::kU32, wire::kU32, Member<&B::assignedTpdo>},
    {0x4B0003, wire::kU32, wire::kU32, Member<&B::bitChange1ObjectId>},
    {0x4B0004, wire::kU32, wire::kU32, Member<&B::bitChange1BitMask>},
    {0x4B0005, wire::kU32, wire::kU32, Member<&B::bitChange1AssignedTpdos>},
    {0x4B0006, wire::kU32, wire::kU32, Member<&B::bitChange2ObjectId>},
    {0x4B0007, wire::kU32, wire::kU32, Member<&B::bitChange2BitMask>},
    {0x4B0008, wire::kU32, wire::kU32, Member<&B::bitChange2AssignedTpdos>},
    {0x4B0009, wire::kU32, wire::kU32, Member<&B::valueReachedObjectId>},
    {0x4B000A, wire::kU32, wire::kU32, Member<&B::valueReachedThreshold>},
    {0x4B000B, wire::kU32, wire::kU32, Member<&B::valueReachedAssignedTpdos>},
    {0x4B000C, wire::kU16, wire::kU16, Member<&B::valueReachedDirection>},
};

// Only the access is common here, because each row names its own object.
constexpr LayoutRow kCommon = Row().Access(3);

// One line of the event table: the parameter id, its drive object and its key in the project
// section.
struct Event {
    uint32_t id;
    uint32_t object;
    const char* key;
};
// Order matters: EventRows takes entries from the front and derives a number from the position, so
// a new entry belongs at the end.
constexpr Event kEvents[] = {
    {0x4B0000, 0x2130, "Object_Id"},
    {0x4B0001, 0x2131, "Delta_Value"},
    {0x4B0002, 0x2132, "Assigned_TPDO"},
    {0x4B0003, 0x2140, "Bit_Change_1_Object_Id"},
    {0x4B0004, 0x2141, "Bit_Change_1_Bit_Mask"},
    {0x4B0005, 0x2142, "Bit_Change_1_Assigned_Tpdos"},
    {0x4B0006, 0x2144, "Bit_Change_2_Object_Id"},
    {0x4B0007, 0x2145, "Bit_Change_2_Bit_Mask"},
    {0x4B0008, 0x2146, "Bit_Change_2_Assigned_Tpdos"},
    {0x4B0009, 0x2150, "Value_Reached_Object_Id"},
    {0x4B000A, 0x2151, "Value_Reached_Theshold"},
    {0x4B000B, 0x2152, "Value_Reached_Assigned_Tpdos"},
    {0x4B000C, 0x2153, "Value_Reached_Reached_Direction"},
};

// Builds rows from the first N entries; the key and section are added only when keyed is true. N
// can be at most 13: as the function is consteval, reading past the table stops the build.
template <std::size_t N>
consteval std::array<LayoutRow, N> EventRows(bool keyed)
{
    std::array<LayoutRow, N> rows{};
    for (std::size_t i = 0; i < N; ++i) {
        // The second Subs value is the position plus one: 0x4B0003, at i = 3, gets object 0x2140
        // and Subs(0, 4).
        rows[i] = Row(kEvents[i].id).Object(kEvents[i].object, 0xE7).Subs(0, static_cast<uint32_t>(i + 1));
        if (keyed)
            rows[i] = rows[i].Section("TPDO Change").Keys(kEvents[i].key);
    }
    return rows;
}

// Level 2 carries the value-changed event only.
constexpr auto kLevel2 = MakeLayout(kCommon, EventRows<3>(false));
constexpr auto kLevel13 = MakeLayout(kCommon, EventRows<13>(true));
// From level 14 no value has a drive address.
constexpr auto kLevel14 = MakeLayout(kCommon, {Row(0x4B0000).Object(0, 0).Subs(0, 0)});

// Levels 14, 17 and 19 are separate entries that share one layout.
constexpr LayoutLevel kLevels[] = {{2, kLevel2}, {13, kLevel13}, {14, kLevel14}, {17, kLevel14}, {19, kLevel14}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
    .usesFamilyLevels = 1,
});

}  // namespace pdo_change_parameters
}  // namespace

CPdoChangeParameters::CPdoChangeParameters() : CParameterData(pdo_change_parameters::kTables) {}
