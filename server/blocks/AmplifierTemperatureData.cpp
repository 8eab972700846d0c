#include "server/blocks/AmplifierTemperatureData.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CAmplifierTemperatureData;

constexpr MemberDecl kMembers[] = {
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
