/*
 * Builds at compile time the tables that let CParameterData serve the six output values: a member
 * table links each id to an array element, and a layout gives each id its drive address. The
 * constructor passes the bundled tables to the base class.
 */
#include "server/blocks/BiQuadFilterOutputValues.h"

#include "server/blocks/ArrayMembers.h"

namespace {
namespace bi_quad_filter_output_values {

using B = CBiQuadFilterOutputValues;

// Element k gets id 0x5D0000 + k, up to 0x5D0005; an added element would also need its own row in
// kLevel25 to be addressed.
constexpr auto kMembers = ArrayMembers<&B::values, B::kValueCount>(0x5D0000, wire::kS32, wire::kS32);

constexpr auto kLevel25 = MakeLayout(Row().Object(0x2013, 0x13).Access(1), {
                                                                               Row(0x5D0000),
                                                                               Row(0x5D0001),
                                                                               Row(0x5D0002),
                                                                               Row(0x5D0003),
                                                                               Row(0x5D0004),
                                                                               Row(0x5D0005),
                                                                           });

constexpr LayoutLevel kLevels[] = {{25, kLevel25}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace bi_quad_filter_output_values
}  // namespace

CBiQuadFilterOutputValues::CBiQuadFilterOutputValues() : CParameterData(bi_quad_filter_output_values::kTables) {}
