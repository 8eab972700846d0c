/*
 * Maps four output banks to consecutive ids and to sub-indexes 1 to 4 of object 0x20A7, starting
 * at level 52.
 */
#include "server/blocks/NetworkDigitalOutputValues.h"

#include "server/blocks/ArrayMembers.h"

namespace {
namespace network_digital_output_values {

using B = CNetworkDigitalOutputValues;

constexpr auto kMembers = ArrayMembers<&B::outputBanks, B::kValueCount>(0x760000, wire::kU16, wire::kU16);

constexpr LayoutRow kRows[] = {
    Row(0x760000).Sub(1),
    Row(0x760001).Sub(2),
    Row(0x760002).Sub(3),
    Row(0x760003).Sub(4),
};

// Access 3 keeps the banks writable as well as readable; the digital input banks use 1.
constexpr auto kLayout52 = MakeLayout(Row().Object(0x20A7, 0xA7).Access(3), kRows);

constexpr LayoutLevel kLevels[] = {{52, kLayout52}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace network_digital_output_values
}  // namespace

CNetworkDigitalOutputValues::CNetworkDigitalOutputValues() : CParameterData(network_digital_output_values::kTables) {}
