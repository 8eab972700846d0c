/*
 * Declares two signed 32-bit drive values as one array member and passes the finished tables to
 * the CParameterData base through the constructor. Both values share object 0x2016 and a single
 * layout that starts at level 1.
 */
#include "server/blocks/SummationNodeInputValues.h"

#include "server/blocks/ArrayMembers.h"

namespace {
namespace summation_node_input_values {

using B = CSummationNodeInputValues;

// One declaration covers both elements: inputs[0] has id 0x720000 and inputs[1] has 0x720001, so
// the size given here must match the rows below.
constexpr auto kMembers = ArrayMembers<&B::inputs, 2>(0x720000, wire::kS32, wire::kS32);

constexpr auto kLevel1 = MakeLayout(Row().Object(0x2016, 0x16).Access(1), {
                                                                              Row(0x720000),
                                                                              Row(0x720001),
                                                                          });

constexpr LayoutLevel kLevels[] = {{1, kLevel1}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace summation_node_input_values
}  // namespace

CSummationNodeInputValues::CSummationNodeInputValues() : CParameterData(summation_node_input_values::kTables) {}
