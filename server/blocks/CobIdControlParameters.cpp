/*
 * Builds the COB-ID tables at compile time from one list of PDOs. CobIdList generates the accepted
 * words, CobIdRows turns the PDO list into layout rows that share such a list, and the level table
 * picks the layout. Later layouts add RPDO 25 and then RPDO 26, until family level 14 leaves a
 * single row without an address.
 */
#include "server/blocks/CobIdControlParameters.h"

#include <array>
#include <string_view>

#include "server/params/ParameterTables.h"

namespace {
namespace cob_id_control_parameters {

using B = CCobIdControlParameters;

// Listed by id, so RPDO 25 and 26 stand after the transmit PDOs here, while kPdos places them
// among the receive PDOs.
constexpr MemberDecl kMembers[] = {
    {0x490000, wire::kU32, wire::kU32, Member<&B::rpdo1>},  {0x490001, wire::kU32, wire::kU32, Member<&B::rpdo2>},
    {0x490002, wire::kU32, wire::kU32, Member<&B::rpdo3>},  {0x490003, wire::kU32, wire::kU32, Member<&B::rpdo4>},
    {0x490004, wire::kU32, wire::kU32, Member<&B::rpdo5>},  {0x490005, wire::kU32, wire::kU32, Member<&B::rpdo21>},
    {0x490006, wire::kU32, wire::kU32, Member<&B::rpdo22>}, {0x490007, wire::kU32, wire::kU32, Member<&B::rpdo23>},
    {0x490008, wire::kU32, wire::kU32, Member<&B::rpdo24>}, {0x490009, wire::kU32, wire::kU32, Member<&B::tpdo1>},
    {0x49000A, wire::kU32, wire::kU32, Member<&B::tpdo3>},  {0x49000B, wire::kU32, wire::kU32, Member<&B::tpdo4>},
    {0x49000C, wire::kU32, wire::kU32, Member<&B::tpdo5>},  {0x49000D, wire::kU32, wire::kU32, Member<&B::tpdo21>},
    {0x49000E, wire::kU32, wire::kU32, Member<&B::tpdo22>}, {0x49000F, wire::kU32, wire::kU32, Member<&B::tpdo23>},
    {0x490010, wire::kU32, wire::kU32, Member<&B::tpdo24>}, {0x490011, wire::kU32, wire::kU32, Member<&B::tpdo25>},
    {0x490012, wire::kU32, wire::kU32, Member<&B::tpdo26>}, {0x490013, wire::kU32, wire::kU32, Member<&B::rpdo25>},
    {0x490014, wire::kU32, wire::kU32, Member<&B::rpdo26>},
};

// One PDO: its parameter id, its number, whether it receives, its key.
struct Pdo {
    uint32_t id;
    uint32_t number;
    bool receive;
    // The key is only a view, so it must refer to text that outlives the tables, as the string
    // literals below do.
    std::string_view key;
};

// In the order the layouts place them.
constexpr Pdo kPdos[] = {
    {0x490000, 1, true, "Rpdo 1"},    {0x490001, 2, true, "Rpdo 2"},    {0x490002, 3, true, "Rpdo 3"},
    {0x490003, 4, true, "Rpdo 4"},    {0x490004, 5, true, "Rpdo 5"},    {0x490005, 21, true, "Rpdo 21"},
    {0x490006, 22, true, "Rpdo 22"},  {0x490007, 23, true, "Rpdo 23"},  {0x490008, 24, true, "Rpdo 24"},
    {0x490013, 25, true, "Rpdo 25"},  {0x490014, 26, true, "Rpdo 26"},  {0x490009, 1, false, "Tpdo 1"},
    {0x49000A, 3, false, "Tpdo 3"},   {0x49000B, 4, false, "Tpdo 4"},   {0x49000C, 5, false, "Tpdo 5"},
    {0x49000D, 21, false, "Tpdo 21"}, {0x49000E, 22, false, "Tpdo 22"}, {0x49000F, 23, false, "Tpdo 23"},
    {0x490010, 24, false, "Tpdo 24"}, {0x490011, 25, false, "Tpdo 25"}, {0x490012, 26, false, "Tpdo 26"},
};

constexpr uint32_t kFirstCobId = 0x181;
constexpr uint32_t kLastCobId = 0x57F;
// Both ends count: 0x57F - 0x181 + 1 = 1023 identifiers.
constexpr uint32_t kCobIdCount = kLastCobId - kFirstCobId + 1;
constexpr uint32_t kNotValid = 0x80000000;
constexpr uint32_t kNoRemoteTransmission = 0x40000000;

// The accepted COB-ID values: every identifier with each of the flag
// combinations given.
template <std::size_t Flags>
consteval std::array<ValueCell, kCobIdCount * Flags> CobIdList(const std::array<uint32_t, Flags>& flags)
{
    std::array<ValueCell, kCobIdCount * Flags> list{};
    std::size_t at = 0;
    // With the flags in the outer loop and 0 as the first flag, the list opens with the plain
    // identifier 0x181. The identifiers lie below bit 30, so the flags never overlap them.
    for (uint32_t flag : flags)
        for (uint32_t id = kFirstCobId; id <= kLastCobId; ++id)
            list[at++] = ValueCell(id | flag);
    return list;
}

// 2 x 1023 = 2046 values; the list below has 4 x 1023 = 4092.
constexpr auto kValidOrNot = CobIdList(std::array<uint32_t, 2>{0, kNotValid});
constexpr auto kAnyFlags =
    CobIdList(std::array<uint32_t, 4>{0, kNotValid, kNoRemoteTransmission, kNotValid | kNoRemoteTransmission});

constexpr LayoutRow kCommon = Row().Access(3).Section("CanOpen Commands");

// The rows of the PDOs with receive numbers up to `lastRpdo` (all transmit
// PDOs), serial sub-indices counting from 1, each checked against `list`.
template <std::size_t N>
consteval std::array<LayoutRow, N> CobIdRows(uint32_t lastRpdo, const auto& list)
{
    std::array<LayoutRow, N> rows{};
    std::size_t at = 0;
    for (const Pdo& pdo : kPdos) {
        // The limit applies to receive PDOs only; skipped ones do not use up a serial sub-index.
        if (pdo.receive && pdo.number > lastRpdo)
            continue;
        // RPDO 21 gives 0x1400 + 20 = 0x1414, TPDO 1 gives 0x1800.
        const uint32_t object = (pdo.receive ? 0x1400 : 0x1800) + pdo.number - 1;
        // The serial sub-index follows the position in the layout, not the PDO number: TPDO 1 has
        // 10 in layout B, 11 in C and 12 in D. Reordering kPdos would therefore change serial
        // addresses.
        rows[at] = Row(pdo.id).Object(object, 0xE9).Subs(1, static_cast<uint32_t>(at + 1)).Keys(pdo.key).Accept(list);
        ++at;
    }
    // Catches an N that is too large, which would leave empty rows at the end. One that is too
    // small already fails at the write above, since constant evaluation rejects an index past the
    // array.
    if (at != N)
        table_detail::TableError("the row count does not match the PDOs of the layout");
    return rows;
}

constexpr auto kLayoutA = MakeLayout(kCommon, {Row(0x490000).Object(0, 0).Subs(0, 0)});
// 9 receive PDOs (1 to 5, 21 to 24) and 10 transmit PDOs make 19 rows; each later layout adds one.
constexpr auto kLayoutB = MakeLayout(kCommon, CobIdRows<19>(24, kValidOrNot));
constexpr auto kLayoutC = MakeLayout(kCommon, CobIdRows<20>(25, kValidOrNot));
constexpr auto kLayoutD = MakeLayout(kCommon, CobIdRows<21>(26, kAnyFlags));

constexpr LayoutLevel kLevels[] = {
    {2, kLayoutB}, {7, kLayoutC}, {10, kLayoutD}, {14, kLayoutA}, {17, kLayoutA}, {19, kLayoutA},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
    .usesFamilyLevels = 1,
});

}  // namespace cob_id_control_parameters
}  // namespace

CCobIdControlParameters::CCobIdControlParameters() : CParameterData(cob_id_control_parameters::kTables) {}
