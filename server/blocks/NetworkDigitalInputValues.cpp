/*
 * Maps four input banks to consecutive ids and to sub-indexes 1 to 4 of object 0x20A3, starting at
 * level 52.
 */
#include "server/blocks/NetworkDigitalInputValues.h"

#include "server/blocks/ArrayMembers.h"

namespace {
namespace network_digital_input_values {

using B = CNetworkDigitalInputValues;

constexpr auto kMembers = ArrayMembers<&B::inputBanks, B::kValueCount>(0x780000, wire::kU16, wire::kU16);

// Sub-indexes count from 1 and array elements from 0: inputBanks[2] is id 0x780002 at sub-index 3.
constexpr LayoutRow kRows[] = {
    Row(0x780000).Sub(1),
    Row(0x780001).Sub(2),
    Row(0x780002).Sub(3),
    Row(0x780003).Sub(4),
};

constexpr auto kLayout52 = MakeLayout(Row().Object(0x20A3, 0xA3).Access(1), kRows);

constexpr LayoutLevel kLevels[] = {{52, kLayout52}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace network_digital_input_values
}  // namespace

CNetworkDigitalInputValues::CNetworkDigitalInputValues() : CParameterData(network_digital_input_values::kTables) {}
