/*
 * Maps the eight elements of analogInputs to consecutive ids and to sub-indexes 1 to 8 of object
 * 0x20A4, with one layout that starts at level 52.
 */
#include "server/blocks/NetworkAnalogInputValues.h"

#include "server/blocks/ArrayMembers.h"

namespace {
namespace network_analog_input_values {

using B = CNetworkAnalogInputValues;

// Element n gets id 0x750000 + n, so a larger kValueCount also needs further rows below.
constexpr auto kMembers = ArrayMembers<&B::analogInputs, B::kValueCount>(0x750000, wire::kU16, wire::kU16);

constexpr LayoutRow kRows[] = {
    Row(0x750000).Sub(1), Row(0x750001).Sub(2), Row(0x750002).Sub(3), Row(0x750003).Sub(4),
    Row(0x750004).Sub(5), Row(0x750005).Sub(6), Row(0x750006).Sub(7), Row(0x750007).Sub(8),
};

constexpr auto kLayout52 = MakeLayout(Row().Object(0x20A4, 0xA4).Access(1), kRows);

constexpr LayoutLevel kLevels[] = {{52, kLayout52}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace network_analog_input_values
}  // namespace

CNetworkAnalogInputValues::CNetworkAnalogInputValues() : CParameterData(network_analog_input_values::kTables) {}
