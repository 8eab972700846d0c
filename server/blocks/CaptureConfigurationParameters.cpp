/*
 * Describes the capture channels to the parameter base class in compile-time tables. Small helpers
 * work out the id and array element of each member from its channel number, the row lists attach
 * keys and accepted values to the same ids, and the level table decides how many channels a
 * firmware has. A channel needs both its member entries and rows with matching ids.
 */
#include "server/blocks/CaptureConfigurationParameters.h"

#include "server/params/ParameterTables.h"

namespace {
namespace capture_configuration_parameters {

using B = CCaptureConfigurationParameters;

// Each channel takes four ids in a row, one per helper: n = 2 gives 0x4F0000 + 8 = 0x4F0008, the
// id of the "Capture Three Edge Configuration" row. n is also the array index, so it must stay
// below kChannels.
consteval MemberDecl Edge(uint32_t n)
{
    return {0x4F0000 + 4 * n, wire::kU16, wire::kU16, MemberAt<&B::edgeConfiguration>(n)};
}
consteval MemberDecl Trigger(uint32_t n)
{
    return {0x4F0001 + 4 * n, wire::kU16, wire::kU16, MemberAt<&B::trigger>(n)};
}
consteval MemberDecl SourceLow(uint32_t n)
{
    return {0x4F0002 + 4 * n, wire::kU16, wire::kU16, MemberAt<&B::sourceLow>(n)};
}
consteval MemberDecl SourceHigh(uint32_t n)
{
    return {0x4F0003 + 4 * n, wire::kU16, wire::kU16, MemberAt<&B::sourceHigh>(n)};
}

constexpr MemberDecl kMembers[] = {
    Edge(0),      Trigger(0),    SourceLow(0), SourceHigh(0), Edge(1),      Trigger(1),
    SourceLow(1), SourceHigh(1), Edge(2),      Trigger(2),    SourceLow(2), SourceHigh(2),
};

// Accepted values in their stored order: the first is the one a project
// save puts in place of a value outside the list.
constexpr ValueCell kEdgeConfigurations[] = {0, 1, 2, 3};
// The order matters: a project value of 5 is saved as 1, not as 0.
constexpr ValueCell kTriggers[] = {1, 0};

constexpr LayoutRow kCommon = Row().Object(0x2043, 0x43).Access(3).Section("Capture Configuration Parameters");

constexpr LayoutRow kCaptureOne[] = {
    Row(0x4F0000).Keys("Capture One Edge Configuration").Accept(kEdgeConfigurations),
    Row(0x4F0001).Keys("Capture One Trigger").Accept(kTriggers),
    Row(0x4F0002).Keys("Capture One Source Low").Range(0, 161),
    Row(0x4F0003).Keys("Capture One Source High").Range(0, 161),
};
constexpr LayoutRow kCapturesTwoAndThree[] = {
    Row(0x4F0004).Keys("Capture Two Edge Configuration").Accept(kEdgeConfigurations),
    Row(0x4F0005).Keys("Capture Two Trigger").Accept(kTriggers),
    Row(0x4F0006).Keys("Capture Two Source Low").Range(0, 161),
    Row(0x4F0007).Keys("Capture Two Source High").Range(0, 161),
    Row(0x4F0008).Keys("Capture Three Edge Configuration").Accept(kEdgeConfigurations),
    Row(0x4F0009).Keys("Capture Three Trigger").Accept(kTriggers),
    Row(0x4F000A).Keys("Capture Three Source Low").Range(0, 161),
    Row(0x4F000B).Keys("Capture Three Source High").Range(0, 161),
};

constexpr auto kLevel10 = MakeLayout(kCommon, kCaptureOne);
// Joining the same capture one rows keeps their keys and limits identical at both levels.
constexpr auto kLevel12 = MakeLayout(kCommon, JoinRows(kCaptureOne, kCapturesTwoAndThree));

constexpr LayoutLevel kLevels[] = {{10, kLevel10}, {12, kLevel12}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace capture_configuration_parameters
}  // namespace

CCaptureConfigurationParameters::CCaptureConfigurationParameters()
    : CParameterData(capture_configuration_parameters::kTables)
{
}
