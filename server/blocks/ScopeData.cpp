/*
 * Describes the recording set-up as constexpr tables that the base works from. kMembers ties each
 * id to a field and a wire type, and one layout adds the object, the project key and the accepted
 * range. Nothing here checks values against each other; the ranges limit each entry on its own.
 */
#include "server/blocks/ScopeData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace scope_data {

using B = CScopeData;

// The eight selector ids run in step with the array: 0x60008 plus i is parameterSelectors[i], so
// 0x6000B is element 3, whose key counts from one and reads Parameter_4_Selector.
constexpr MemberDecl kMembers[] = {
    {0x60000, wire::kU16, wire::kU16, Member<&B::traceMode>},
    {0x60001, wire::kU16, wire::kU16, Member<&B::triggerSelector>},
    {0x60002, wire::kS32, wire::kS32, Member<&B::triggerThreshold>},
    {0x60003, wire::kU16, wire::kU16, Member<&B::triggerCount>},
    {0x60004, wire::kU16, wire::kU16, Member<&B::postTriggerCount>},
    {0x60005, wire::kU16, wire::kU16, Member<&B::initialSkipCount>},
    {0x60006, wire::kU16, wire::kU16, Member<&B::skipCount>},
    {0x60007, wire::kU16, wire::kU16, Member<&B::bufferSize>},
    {0x60008, wire::kU16, wire::kU16, MemberAt<&B::parameterSelectors>(0)},
    {0x60009, wire::kU16, wire::kU16, MemberAt<&B::parameterSelectors>(1)},
    {0x6000A, wire::kU16, wire::kU16, MemberAt<&B::parameterSelectors>(2)},
    {0x6000B, wire::kU16, wire::kU16, MemberAt<&B::parameterSelectors>(3)},
    {0x6000C, wire::kU16, wire::kU16, MemberAt<&B::parameterSelectors>(4)},
    {0x6000D, wire::kU16, wire::kU16, MemberAt<&B::parameterSelectors>(5)},
    {0x6000E, wire::kU16, wire::kU16, MemberAt<&B::parameterSelectors>(6)},
    {0x6000F, wire::kU16, wire::kU16, MemberAt<&B::parameterSelectors>(7)},
};

// Scale 1.0 and unit 1 are set once for all rows, so a new row inherits them unless it sets its
// own.
constexpr LayoutRow kCommon = Row().Object(0x20B1, 0xB1).Access(3).Section("Scope Data Section").Scale(1.0).Unit(1);

// Builds a row that accepts the full unsigned 16-bit range; entries with narrower or signed
// limits, such as Trace_Mode and Trigger_Threshold, are written out in the layout instead.
constexpr LayoutRow Word(uint32_t id, const char* key)
{
    return Row(id).Keys(key).Range(0, 65535);
}

// The threshold's lower bound is one above the int32 minimum: the drive
// keeps 0x80000000 for itself.
constexpr auto kLevel1 = MakeLayout(kCommon, {
                                                 Row(0x60000).Keys("Trace_Mode").Range(0, 12),
                                                 Word(0x60001, "Trigger_Selector"),
                                                 Row(0x60002).Keys("Trigger_Threshold").Range(-2147483647, 2147483647),
                                                 Word(0x60003, "Trigger_Count"),
                                                 Word(0x60004, "Post_Trigger_Count"),
                                                 Word(0x60005, "Initial_Skip_count"),
                                                 Word(0x60006, "Skip_Count"),
                                                 Word(0x60007, "Buffer_Size"),
                                                 Word(0x60008, "Parameter_1_Selector"),
                                                 Word(0x60009, "Parameter_2_Selector"),
                                                 Word(0x6000A, "Parameter_3_Selector"),
                                                 Word(0x6000B, "Parameter_4_Selector"),
                                                 Word(0x6000C, "Parameter_5_Selector"),
                                                 Word(0x6000D, "Parameter_6_Selector"),
                                                 Word(0x6000E, "Parameter_7_Selector"),
                                                 Word(0x6000F, "Parameter_8_Selector"),
                                             });

// A single entry serves level 1 and up; a firmware with other rows would need a second, complete
// layout here.
constexpr LayoutLevel kLevels[] = {{1, kLevel1}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace scope_data
}  // namespace

// The start values come from the member initializers in the class, for example selectors 10 and 12
// in the first two channels and 0 in the other six.
CScopeData::CScopeData() : CParameterData(scope_data::kTables) {}
