/*
 * Builds, at compile time, the tables that tie the members of the PDO mapping block to CANopen
 * objects, serial sub-indices and file keys for each family level. MemberOfId turns an id into a
 * member declaration, FixedSetRows and FirstPdoRows assemble the rows of a layout, and kLevels
 * pairs layouts with levels. It all meets in kTables, which the constructor hands to the base
 * class. Row order carries meaning: outside level 17 a row's serial sub-index is its position in
 * the layout, so a moved or added row renumbers those behind it.
 */
#include "server/blocks/PdoConfigurationParameters.h"

#include <array>
#include <string_view>
#include <utility>

#include "server/params/ParameterTables.h"

namespace {
namespace pdo_configuration_parameters {

using B = CPdoConfigurationParameters;

// The declaration of the n-th id (0x4A0000 + n), n from 0 to 0x40.
consteval MemberDecl MemberOfId(uint32_t n)
{
    const uint32_t id = B::kFirstObjectId + n;
    // The tests form a ladder over ascending ids and each relies on the earlier ones having
    // returned, so their order matters. Id 0x4A000B fails the first two, lies below kTpdo1CountId
    // and becomes transmissionTypes[2], the value of RPDO 3.
    if (id < B::kObjectCountId)
        return {id, wire::kU32, wire::kU32, MemberAt<&B::objects>(n)};
    if (id == B::kObjectCountId)
        return {id, wire::kU8, wire::kU8, Member<&B::objectCount>};
    if (id < B::kTpdo1CountId)
        return {id, wire::kU8, wire::kU8, MemberAt<&B::transmissionTypes>(id - B::kFirstTransmissionTypeId)};
    if (id == B::kTpdo1CountId)
        return {id, wire::kU8, wire::kU8, Member<&B::tpdo1Count>};
    // For 0x4A0020 the index is 0x4A0020 - 0x4A001F = 1, the second mapping word; the last id
    // here, 0x4A002E, gives index 15.
    if (id < B::kRpdo1CountId)
        return {id, wire::kU32, wire::kU32, MemberAt<&B::tpdo1Objects>(id - B::kTpdo1FirstObjectId)};
    if (id == B::kRpdo1CountId)
        return {id, wire::kU8, wire::kU8, Member<&B::rpdo1Count>};
    if (id < B::kTpdo26TransmissionTypeId)
        return {id, wire::kU32, wire::kU32, MemberAt<&B::rpdo1Objects>(id - B::kRpdo1FirstObjectId)};
    // With n up to 0x40 only 0x4A0040 gets this far. A larger n would also land here, so a new id
    // needs a test of its own above.
    return {id, wire::kU8, wire::kU8, Member<&B::tpdo26TransmissionType>};
}

template <std::size_t... N>
consteval std::array<MemberDecl, sizeof...(N)> Members(std::index_sequence<N...>)
{
    // The pack expands in ascending order, which puts id 0x4A0000 + n at position n.
    return {MemberOfId(static_cast<uint32_t>(N))...};
}

// 0x41 entries cover 0x4A0000 to 0x4A0040 inclusive; the length has to grow with the last id.
constexpr auto kMembers = Members(std::make_index_sequence<0x41>());

// The TPDO 26 mapping and the transmission types: id, CANopen object and
// sub-index, key.
struct PdoRow {
    uint32_t id;
    uint32_t object;
    uint32_t subIndex;
    std::string_view key;
};

constexpr PdoRow kMappingRows[] = {
    {0x4A0000, 0x1A19, 1, "Object_1"}, {0x4A0001, 0x1A19, 2, "Object_2"}, {0x4A0002, 0x1A19, 3, "Object_3"},
    {0x4A0003, 0x1A19, 4, "Object_4"}, {0x4A0004, 0x1A19, 5, "Object_5"}, {0x4A0005, 0x1A19, 6, "Object_6"},
    {0x4A0006, 0x1A19, 7, "Object_7"}, {0x4A0007, 0x1A19, 8, "Object_8"}, {0x4A0008, 0x1A19, 0, "Object_Count"},
};
constexpr PdoRow kRpdoRows[] = {
    {0x4A0009, 0x1400, 2, "RPdo_1_Transmission_Type"},  {0x4A000A, 0x1401, 2, "RPdo_2_Transmission_Type"},
    {0x4A000B, 0x1402, 2, "RPdo_3_Transmission_Type"},  {0x4A000C, 0x1403, 2, "RPdo_4_Transmission_Type"},
    {0x4A000D, 0x1404, 2, "RPdo_5_Transmission_Type"},  {0x4A000E, 0x1414, 2, "RPdo_21_Transmission_Type"},
    {0x4A000F, 0x1415, 2, "RPdo_22_Transmission_Type"}, {0x4A0010, 0x1416, 2, "RPdo_23_Transmission_Type"},
    {0x4A0011, 0x1417, 2, "RPdo_24_Transmission_Type"},
};
// The ids of RPDO 25 and 26 follow those of the TPDOs, but their rows belong right behind RPDO 24,
// so they are kept apart for FixedSetRows to place.
constexpr PdoRow kRpdo25 = {0x4A001C, 0x1418, 2, "RPdo_25_Transmission_Type"};
constexpr PdoRow kRpdo26 = {0x4A001D, 0x1419, 2, "RPdo_26_Transmission_Type"};
constexpr PdoRow kTpdo1 = {0x4A0012, 0x1800, 2, "TPdo_1_Transmission_Type"};
// TPDO 2 has a serial address only.
constexpr PdoRow kTpdo2 = {0x4A0013, 0, 0, "TPdo_2_Transmission_Type"};
constexpr PdoRow kTpdo3To22[] = {
    {0x4A0014, 0x1802, 2, "TPdo_3_Transmission_Type"},  {0x4A0015, 0x1803, 2, "TPdo_4_Transmission_Type"},
    {0x4A0016, 0x1804, 2, "TPdo_5_Transmission_Type"},  {0x4A0017, 0x1814, 2, "TPdo_21_Transmission_Type"},
    {0x4A0018, 0x1815, 2, "TPdo_22_Transmission_Type"},
};
// TPDO 24 has the lower id of the two. Level 13 swaps the rows, not the ids, so each value still
// reaches the same member.
constexpr PdoRow kTpdo24 = {0x4A0019, 0x1817, 2, "TPdo_24_Transmission_Type"};
constexpr PdoRow kTpdo23 = {0x4A001A, 0x1816, 2, "TPdo_23_Transmission_Type"};
constexpr PdoRow kTpdo25 = {0x4A001B, 0x1818, 2, "TPdo_25_Transmission_Type"};
constexpr PdoRow kTpdo26 = {0x4A0040, 0x1819, 2, "TPdo_26_Transmission_Type"};

// Which rows a layout of levels 2 to 13 holds.
struct Generation {
    // The layouts below set these flags by position in braces, so reordering them changes every
    // layout silently.
    bool rpdo25;
    bool tpdo2;
    bool rpdo26AndTpdo26;
    bool tpdo23Before24;
};

template <std::size_t N>
consteval std::array<LayoutRow, N> FixedSetRows(Generation g, bool keyed)
{
    // Scratch space: with every flag set 31 entries would be filled.
    std::array<PdoRow, 40> order{};
    std::size_t n = 0;
    for (const PdoRow& r : kMappingRows)
        order[n++] = r;
    for (const PdoRow& r : kRpdoRows)
        order[n++] = r;
    if (g.rpdo25)
        order[n++] = kRpdo25;
    if (g.rpdo26AndTpdo26)
        order[n++] = kRpdo26;
    order[n++] = kTpdo1;
    if (g.tpdo2)
        order[n++] = kTpdo2;
    for (const PdoRow& r : kTpdo3To22)
        order[n++] = r;
    // At level 10 TPDO 24 takes serial sub-index 27 and TPDO 23 takes 28; at level 13 the two
    // numbers change hands while the CANopen objects stay put.
    if (g.tpdo23Before24) {
        order[n++] = kTpdo23;
        order[n++] = kTpdo24;
    } else {
        order[n++] = kTpdo24;
        order[n++] = kTpdo23;
    }
    order[n++] = kTpdo25;
    if (g.rpdo26AndTpdo26)
        order[n++] = kTpdo26;
    // Must come before the copy: too large an N would leave blank rows at the end, too small an N
    // would drop the last ones.
    if (n != N)
        table_detail::TableError("the row count does not match the generation");
    std::array<LayoutRow, N> rows{};
    for (std::size_t i = 0; i < N; ++i) {
        const PdoRow& r = order[i];
        // The CANopen sub-index comes from the row, the serial one from the position. TPDO 1 is
        // thus number 19 at level 2, 20 at level 7 behind RPDO 25, and 21 at level 10 behind RPDO
        // 26 as well.
        rows[i] = Row(r.id).Object(r.object, 0xEA).Subs(r.subIndex, static_cast<uint32_t>(i + 1));
        if (keyed)
            rows[i] = rows[i].Section("CanOpen Tpdo 26 Mapping").Keys(r.key);
    }
    return rows;
}

constexpr LayoutRow kCommon = Row().Access(3);

// Levels 2 and 3 hold the same 28 rows; at level 2 they carry no section and no keys.
constexpr auto kLevel2 = MakeLayout(kCommon, FixedSetRows<28>({false, true, false, false}, false));
constexpr auto kLevel3 = MakeLayout(kCommon, FixedSetRows<28>({false, true, false, false}, true));
constexpr auto kLevel7 = MakeLayout(kCommon, FixedSetRows<29>({true, true, false, false}, true));
constexpr auto kLevel10 = MakeLayout(kCommon, FixedSetRows<30>({true, false, true, false}, true));
constexpr auto kLevel13 = MakeLayout(kCommon, FixedSetRows<30>({true, false, true, true}, true));

constexpr std::string_view kRpdo1Keys[] = {
    "RPDO_1_Object_1",  "RPDO_1_Object_2",  "RPDO_1_Object_3",  "RPDO_1_Object_4",
    "RPDO_1_Object_5",  "RPDO_1_Object_6",  "RPDO_1_Object_7",  "RPDO_1_Object_8",
    "RPDO_1_Object_9",  "RPDO_1_Object_10", "RPDO_1_Object_11", "RPDO_1_Object_12",
    "RPDO_1_Object_13", "RPDO_1_Object_14", "RPDO_1_Object_15", "RPDO_1_Object_16",
};
constexpr std::string_view kTpdo1Keys[] = {
    "TPDO_1_Object_1",  "TPDO_1_Object_2",  "TPDO_1_Object_3",  "TPDO_1_Object_4",
    "TPDO_1_Object_5",  "TPDO_1_Object_6",  "TPDO_1_Object_7",  "TPDO_1_Object_8",
    "TPDO_1_Object_9",  "TPDO_1_Object_10", "TPDO_1_Object_11", "TPDO_1_Object_12",
    "TPDO_1_Object_13", "TPDO_1_Object_14", "TPDO_1_Object_15", "TPDO_1_Object_16",
};

// RPDO 1 and TPDO 1, with or without their counts.
template <std::size_t N>
consteval std::array<LayoutRow, N> FirstPdoRows(bool counts)
{
    std::array<LayoutRow, N> rows{};
    std::size_t n = 0;
    // Uses n both as the slot and, plus one, as the serial sub-index, so the order of the calls is
    // the numbering. With counts, RPDO 1 takes 1 to 17 and TPDO 1 takes 18 to 34; without them the
    // mapping words take 1 to 16 and 17 to 32.
    auto add = [&](uint32_t id, uint32_t object, uint32_t sub, std::string_view key) {
        rows[n] = Row(id).Object(object, 0xEA).Subs(sub, static_cast<uint32_t>(n + 1)).Keys(key);
        ++n;
    };
    if (counts)
        add(B::kRpdo1CountId, 0x1600, 0, "RPDO_1_Sub_Index_0");
    for (uint32_t i = 0; i < 16; ++i)
        add(B::kRpdo1FirstObjectId + i, 0x1600, i + 1, kRpdo1Keys[i]);
    if (counts)
        add(B::kTpdo1CountId, 0x1A00, 0, "TPDO_1_Sub_Index_0");
    for (uint32_t i = 0; i < 16; ++i)
        add(B::kTpdo1FirstObjectId + i, 0x1A00, i + 1, kTpdo1Keys[i]);
    if (n != N)
        table_detail::TableError("the row count does not match");
    return rows;
}

constexpr LayoutRow kPdoMapping = Row().Access(3).Section("CanOpen Pdo Mapping");
constexpr auto kLevel14 = MakeLayout(kPdoMapping, FirstPdoRows<34>(true));
constexpr auto kLevel19 = MakeLayout(kPdoMapping, FirstPdoRows<32>(false));
// Level 17: no value has a drive address.
constexpr auto kLevel17 = MakeLayout(kCommon, {Row(0x4A0000).Object(0, 0).Subs(0, 0)});

// An entry holds until the next one starts: levels 15 and 16 use kLevel14, level 18 uses kLevel17.
// Level 20 goes back to the layout with the counts that level 19 leaves out.
constexpr LayoutLevel kLevels[] = {
    {2, kLevel2},   {3, kLevel3},   {7, kLevel7},   {10, kLevel10}, {13, kLevel13},
    {14, kLevel14}, {17, kLevel17}, {19, kLevel19}, {20, kLevel14},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
    .usesFamilyLevels = 1,
});

}  // namespace pdo_configuration_parameters
}  // namespace

CPdoConfigurationParameters::CPdoConfigurationParameters() : CParameterData(pdo_configuration_parameters::kTables) {}
