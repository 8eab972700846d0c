#include "server/blocks/StoredSetupSoftwareData.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CStoredSetupSoftwareData;

constexpr MemberDecl kMembers[] = {
    {0x240000, wire::kFloat, wire::kFloat, Member<&B::nominalBusVoltage>},
    {0x240005, wire::kU16, wire::kU16, Member<&B::feedbackAvailability>},
    {0x240022, wire::kU16, wire::kU16, Member<&B::auxEncoderPresent>},
    {0x240025, wire::kText, wire::kText, Member<&B::auxEncoderLabel>},
    {0x240029, wire::kU16, wire::kU16, Member<&B::orvaneOption>},
    {0x24002E, wire::kU16, wire::kU16, Member<&B::gainConfigSwitchStateWord>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
    .hasDefaults = true,
});

}  // namespace

CStoredSetupSoftwareData::CStoredSetupSoftwareData() : CParameterData(kTables) {}

void CStoredSetupSoftwareData::SetDefaults(uint32_t, uint32_t, uint32_t)
{
    nominalBusVoltage = 350.5f;
    feedbackAvailability = 0;
    auxEncoderPresent = 0;
    auxEncoderLabel = "Lines / Rev";
    orvaneOption = 0;
    gainConfigSwitchStateWord = 0;
}
