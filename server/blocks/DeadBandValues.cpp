/*
 * Declares one live reading, a scaled input value, and passes its tables to the base class.
 */
#include "server/blocks/DeadBandValues.h"

#include "server/params/ParameterTables.h"

namespace {
namespace dead_band_values {

using B = CDeadBandValues;

constexpr MemberDecl kMembers[] = {
    {0x540000, wire::kS32, wire::kDouble, Member<&B::input>},
};

// With a scale of 2^-16, a count of 65536 stands for 1.0 and 32768 for 0.5, which is why the
// 32-bit count is paired with a double.
constexpr auto kLayout = MakeLayout(Row().Object(0x2015, 0x15).Access(1).Unit(1),
                                    {
                                        Row(0x540000).Scale(PowerOfTwo(-16)).Range(0, 2147483647),
                                    });

constexpr LayoutLevel kLevels[] = {{20, kLayout}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace dead_band_values
}  // namespace

CDeadBandValues::CDeadBandValues() : CParameterData(dead_band_values::kTables) {}
