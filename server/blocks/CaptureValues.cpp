/*
 * Publishes three signed 32-bit values under one read-only object, from level 10 on. The
 * constructor passes the finished tables to the base class.
 */
#include "server/blocks/CaptureValues.h"

#include "server/params/ParameterTables.h"

namespace {
namespace capture_values {

using B = CCaptureValues;

constexpr MemberDecl kMembers[] = {
    {0x500000, wire::kS32, wire::kS32, Member<&B::captureA>},
    {0x500001, wire::kS32, wire::kS32, Member<&B::captureB>},
    {0x500002, wire::kS32, wire::kS32, Member<&B::captureC>},
};

// The rows take object and access from the common row. They carry no keys, section or range,
// unlike the rows of the capture settings, and Access(1) is what makes them read-only.
constexpr auto kLevel10 = MakeLayout(Row().Object(0x2019, 0x19).Access(1), {
                                                                               Row(0x500000),
                                                                               Row(0x500001),
                                                                               Row(0x500002),
                                                                           });

constexpr LayoutLevel kLevels[] = {{10, kLevel10}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace capture_values
}  // namespace

CCaptureValues::CCaptureValues() : CParameterData(capture_values::kTables) {}
