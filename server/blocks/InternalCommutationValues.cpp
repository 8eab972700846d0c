/*
 * Describes four signed 32-bit commutation values of object 0x20FB through a member table and one
 * layout, which the constructor passes to the base class.
 */
#include "server/blocks/InternalCommutationValues.h"

#include "server/params/ParameterTables.h"

namespace {
namespace internal_commutation_values {

using B = CInternalCommutationValues;

// Unlike blocks with scaled values, these stay integers in memory as on the wire, so the int32_t
// fields and the kS32 kinds must change together.
constexpr MemberDecl kMembers[] = {
    {0xA0000, wire::kS32, wire::kS32, Member<&B::electricalCyclePosition>},
    {0xA0001, wire::kS32, wire::kS32, Member<&B::synchronizationCapture>},
    {0xA0002, wire::kS32, wire::kS32, Member<&B::maximumSynchronizationAdjustment>},
    {0xA0003, wire::kS32, wire::kS32, Member<&B::fourthCommutationValue>},
};

// Each id here must also be in kMembers, since the id is what links a row to its field. The scale
// of 1.0 leaves the raw number as it is.
constexpr auto kLayout = MakeLayout(Row().Object(0x20FB, 0xFB).Access(1).Scale(1.0).Unit(1), {
                                                                                                 Row(0xA0000),
                                                                                                 Row(0xA0001),
                                                                                                 Row(0xA0002),
                                                                                                 Row(0xA0003),
                                                                                             });

constexpr LayoutLevel kLevels[] = {{1, kLayout}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace internal_commutation_values
}  // namespace

CInternalCommutationValues::CInternalCommutationValues() : CParameterData(internal_commutation_values::kTables) {}
