/*
 * Binds the one live input to its wire form: the member row says where the value is stored, the
 * layout row how the drive presents it, and the constructor passes both tables to the base class.
 */
#include "server/blocks/CommandProfilerValues.h"

#include "server/params/ParameterTables.h"

namespace {
namespace command_profiler_values {

using B = CCommandProfilerValues;

constexpr MemberDecl kMembers[] = {
    {0x360000, wire::kS32, wire::kDouble, Member<&B::input>},
};

// With this scale a count of 98304 reads as 98304 / 65536 = 1.5.
constexpr auto kLayout =
    MakeLayout(Row().Object(0x2014, 0x14).Access(1).Unit(1), {
                                                                 Row(0x360000).Scale(PowerOfTwo(-16)),
                                                             });

constexpr LayoutLevel kLevels[] = {{1, kLayout}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace command_profiler_values
}  // namespace

CCommandProfilerValues::CCommandProfilerValues() : CParameterData(command_profiler_values::kTables) {}
