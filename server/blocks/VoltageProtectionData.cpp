#include "server/blocks/VoltageProtectionData.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CVoltageProtectionData;

constexpr MemberDecl kMembers[] = {
    {0x1A0000, wire::kU16, wire::kDouble, Member<&B::overVoltageLimit>},
    {0x1A0001, wire::kU16, wire::kDouble, Member<&B::underVoltageLimit>},
    {0x1A0003, wire::kU16, wire::kU16, Member<&B::shuntRegulatorConfiguration>},
    {0x1A0004, wire::kU16, wire::kU16, Member<&B::externalShuntResistance>},
    {0x1A0005, wire::kU16, wire::kU16, Member<&B::externalShuntPower>},
    {0x1A0006, wire::kU16, wire::kU16, Member<&B::externalShuntInductance>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
});

}  // namespace

CVoltageProtectionData::CVoltageProtectionData() : CParameterData(kTables) {}
