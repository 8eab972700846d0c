#include "server/blocks/AmplifierTemperatureData.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CAmplifierTemperatureData;

constexpr MemberDecl kMembers[] = {
    {0x1B0000, wire::kS16, wire::kDouble, Member<&B::driveAnalogTemperatureDisableLevel>},
    {0x1B0001, wire::kS16, wire::kDouble, Member<&B::driveAnalogTemperatureEnableLevel>},
    {0x1B0002, wire::kS32, wire::kDouble, Member<&B::externalAnalogTemperatureDisableLevel>},
    {0x1B0003, wire::kS32, wire::kDouble, Member<&B::externalAnalogTemperatureEnableLevel>},
    {0x1B0004, wire::kU16, wire::kU16, Member<&B::thermistorEnableResistance>},
    {0x1B0005, wire::kU16, wire::kU16, Member<&B::thermistorDisableResistance>},
    {0x1B0006, wire::kU16, wire::kU16, Member<&B::thermistorConfigurationOption>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
});

}  // namespace

CAmplifierTemperatureData::CAmplifierTemperatureData() : CParameterData(kTables) {}
