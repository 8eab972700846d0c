/*
 * Links three read-only inputs, sent in two widths, to one int32_t array and gives them their
 * drive address. The constructor passes the finished tables to CParameterData.
 */
#include "server/blocks/CamModuleInputValues.h"

#include "server/params/ParameterTables.h"

namespace {
namespace cam_module_input_values {

using B = CCamModuleInputValues;

// The rows are written out one by one because the wire type varies within the array, while
// ArrayMembers takes a single pair of types for all the elements it covers.
constexpr MemberDecl kMembers[] = {
    {0x590000, wire::kS16, wire::kS16, MemberAt<&B::values>(0)},
    {0x590001, wire::kS16, wire::kS16, MemberAt<&B::values>(1)},
    {0x590002, wire::kS32, wire::kS32, MemberAt<&B::values>(2)},
};

constexpr auto kLevel25 = MakeLayout(Row().Object(0x2026, 0x26).Access(1), {
                                                                               Row(0x590000),
                                                                               Row(0x590001),
                                                                               Row(0x590002),
                                                                           });

constexpr LayoutLevel kLevels[] = {{25, kLevel25}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace cam_module_input_values
}  // namespace

CCamModuleInputValues::CCamModuleInputValues() : CParameterData(cam_module_input_values::kTables) {}
