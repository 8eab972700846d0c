/*
 * Maps the four elements of analogOutputs to consecutive ids and to sub-indexes 1 to 4 of object
 * 0x20A8, starting at level 52.
 */
#include "server/blocks/NetworkAnalogOutputValues.h"

#include "server/blocks/ArrayMembers.h"

namespace {
namespace network_analog_output_values {

using B = CNetworkAnalogOutputValues;

constexpr auto kMembers = ArrayMembers<&B::analogOutputs, B::kValueCount>(0x790000, wire::kU16, wire::kU16);

constexpr LayoutRow kRows[] = {
    Row(0x790000).Sub(1),
    Row(0x790001).Sub(2),
    Row(0x790002).Sub(3),
    Row(0x790003).Sub(4),
};

// Access 3 makes the values read-write, where the analog inputs have 1 for read-only.
constexpr auto kLayout52 = MakeLayout(Row().Object(0x20A8, 0xA8).Access(3), kRows);

constexpr LayoutLevel kLevels[] = {{52, kLayout52}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace network_analog_output_values
}  // namespace

CNetworkAnalogOutputValues::CNetworkAnalogOutputValues() : CParameterData(network_analog_output_values::kTables) {}
