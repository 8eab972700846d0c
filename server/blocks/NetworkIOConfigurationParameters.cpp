/*
 * Maps the four selections to consecutive ids and to sub-indexes 1 to 4 of object 0x20A0, and
 * gives each a project key, starting at level 52.
 */
#include "server/blocks/NetworkIOConfigurationParameters.h"

#include "server/blocks/ArrayMembers.h"

namespace {
namespace network_io_configuration_parameters {

using B = CNetworkIOConfigurationParameters;

constexpr auto kMembers = ArrayMembers<&B::selections, B::kValueCount>(0x770000, wire::kU16, wire::kU16);

// The key belongs to the array position: selections[2] is id 0x770002, sub-index 3 and
// "Drive_ADC_Source_Select", so reordering elements would change their meaning.
constexpr LayoutRow kRows[] = {
    Row(0x770000).Sub(1).Keys("Drive_PDI_Source_Select"),
    Row(0x770001).Sub(2).Keys("Network_PDO_Control_Mux"),
    Row(0x770002).Sub(3).Keys("Drive_ADC_Source_Select"),
    Row(0x770003).Sub(4).Keys("Network_DAC_Control_Mux"),
};

constexpr auto kLayout52 = MakeLayout(Row().Object(0x20A0, 0xA0).Access(3).Section("Network IO Configuration"), kRows);

constexpr LayoutLevel kLevels[] = {{52, kLayout52}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace network_io_configuration_parameters
}  // namespace

CNetworkIOConfigurationParameters::CNetworkIOConfigurationParameters()
    : CParameterData(network_io_configuration_parameters::kTables)
{
}
