/*
 * Builds the tables that tie the counters and the run time to their codes and to their place in
 * the drive's image at each level. The run lists are expanded at compile time into layout rows,
 * one layout per list. DeclareBlock joins the layouts with the member list, and the constructor
 * hands the result to CParameterData. A row's sub-index comes from its position alone, so the
 * order of the runs must match the drive.
 */
#include "server/blocks/FaultLogCountersData.h"

#include <array>
#include <cstddef>
#include <utility>

#include "server/params/ParameterTables.h"

namespace {
namespace fault_log_counters_data {

using B = CFaultLogCountersData;

// Index 0x3C becomes the 48-bit run time instead of counters[0x3C], which leaves 69 counters among
// the 70 members.
template <std::size_t... I>
consteval std::array<MemberDecl, sizeof...(I)> DeclareMembers(std::index_sequence<I...>)
{
    return {(B::kFirstId + I == B::kRunTimeId
                 ? MemberDecl{B::kFirstId + static_cast<uint32_t>(I), wire::kU48, wire::kU48, Member<&B::runTime>}
                 : MemberDecl{B::kFirstId + static_cast<uint32_t>(I), wire::kU16, wire::kU16,
                              MemberAt<&B::counters>(static_cast<uint32_t>(I))})...};
}

constexpr auto kMembers = DeclareMembers(std::make_index_sequence<B::kIdCount>());

// A run of codes on consecutive sub-indices.
struct IdRun {
    uint32_t first;
    uint32_t last;
};

// Each layout lists its codes in sub-index order, starting at sub-index 1.
constexpr IdRun kRuns1[] = {{0x380000, 0x38002E}};
constexpr IdRun kRuns2[] = {{0x380000, 0x380036}};
constexpr IdRun kRuns4[] = {{0x380000, 0x380039}};
constexpr IdRun kRuns6[] = {{0x380000, 0x38003B}};
constexpr IdRun kRuns7[] = {{0x38003C, 0x38003C}, {0x380003, 0x38003B}};
constexpr IdRun kRuns10[] = {{0x38003C, 0x38003C}, {0x380003, 0x38003B}, {0x38003F, 0x380041}};
// The last run goes at the end although its codes are lower than 0x38003F: the 61 rows of level 10
// keep their sub-indices, and 0x38003D takes 62.
constexpr IdRun kRuns11[] = {{0x38003C, 0x38003C}, {0x380003, 0x38003B}, {0x38003F, 0x380041}, {0x38003D, 0x38003E}};
constexpr IdRun kRuns12[] = {
    {0x38003C, 0x38003C}, {0x380003, 0x38001A}, {0x38001D, 0x38001F}, {0x380021, 0x38002D},
    {0x380032, 0x380038}, {0x38003A, 0x38003B}, {0x38003D, 0x38003E},
};
// 0x380042 and 0x380043 take sub-indices 17 and 18, where level 12 has 0x380012 and 0x380013.
// 0x380044 takes 26, and 0x38001F moves from 28 to 27.
constexpr IdRun kRuns22[] = {
    {0x38003C, 0x38003C}, {0x380003, 0x380011}, {0x380042, 0x380043}, {0x380014, 0x38001A}, {0x380044, 0x380044},
    {0x38001F, 0x38001F}, {0x380021, 0x38002D}, {0x380032, 0x380038}, {0x38003A, 0x38003B}, {0x38003D, 0x38003E},
};
constexpr IdRun kRuns51[] = {
    {0x38003C, 0x38003C}, {0x380003, 0x380011}, {0x380042, 0x380043}, {0x380014, 0x38001A},
    {0x380044, 0x380044}, {0x38001F, 0x38001F}, {0x380021, 0x38002D}, {0x380032, 0x380038},
    {0x38003A, 0x38003B}, {0x38003D, 0x38003E}, {0x380045, 0x380045},
};

// Both ends of a run count, so last must not be below first. Level 7 gives 1 + 57 = 58 rows.
template <std::size_t N>
constexpr std::size_t CountIds(const IdRun (&runs)[N])
{
    std::size_t n = 0;
    for (const IdRun& run : runs)
        n += run.last - run.first + 1;
    return n;
}

template <const auto& Runs>
consteval std::array<LayoutRow, CountIds(Runs)> RunRows()
{
    std::array<LayoutRow, CountIds(Runs)> rows{};
    std::size_t i = 0;
    for (const IdRun& run : Runs)
        for (uint32_t id = run.first; id <= run.last; ++id)
            rows[i++] = Row(id);
    return rows;
}

constexpr LayoutRow kCommon = Row().Object(0x2028, 0x28).Access(3);

template <const auto& Runs>
constexpr auto kLayout = MakeLayout(kCommon, RunRows<Runs>());

constexpr LayoutLevel kLevels[] = {
    {1, kLayout<kRuns1>},   {2, kLayout<kRuns2>},   {4, kLayout<kRuns4>},   {6, kLayout<kRuns6>},
    {7, kLayout<kRuns7>},   {10, kLayout<kRuns10>}, {11, kLayout<kRuns11>}, {12, kLayout<kRuns12>},
    {22, kLayout<kRuns22>}, {51, kLayout<kRuns51>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace fault_log_counters_data
}  // namespace

CFaultLogCountersData::CFaultLogCountersData() : CParameterData(fault_log_counters_data::kTables) {}
