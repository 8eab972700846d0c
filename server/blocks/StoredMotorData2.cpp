#include "server/blocks/StoredMotorData2.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CStoredMotorData2;

constexpr MemberDecl kMembers[] = {
    {0x2D0002, wire::kText, wire::kText, Member<&B::motorMaximumSpeedUnits>},
    {0x2D0003, wire::kU16, wire::kU16, Member<&B::motorFeedbackDevice>},
    {0x2D0004, wire::kU16, wire::kU16, Member<&B::motorCommutationType>},
    {0x2D0005, wire::kS32, wire::kS32, Member<&B::hallsClockwiseSynchronizationCount>},
    {0x2D0006, wire::kS32, wire::kS32, Member<&B::hallCounterClockwiseSynchronizationCount>},
    {0x2D0007, wire::kS32, wire::kS32, Member<&B::encoderClockwiseSynchronizationCount>},
    {0x2D0008, wire::kS32, wire::kS32, Member<&B::encoderCounterClockwiseSynchronizationCount>},
    {0x2D004A, wire::kFloat, wire::kFloat, Member<&B::motorMaximumTemperature>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
    .hasDefaults = true,
});

}  // namespace

CStoredMotorData2::CStoredMotorData2() : CParameterData(kTables) {}

void CStoredMotorData2::SetDefaults(uint32_t, uint32_t, uint32_t)
{
    motorMaximumSpeedUnits = "RPM";
    motorFeedbackDevice = 0;
    motorCommutationType = 1;
    hallsClockwiseSynchronizationCount = 0;
    hallCounterClockwiseSynchronizationCount = 0;
    encoderClockwiseSynchronizationCount = 0;
    encoderCounterClockwiseSynchronizationCount = 0;
    motorMaximumTemperature = 100.0f;
}

void CStoredMotorData2::SetFeedbackDeviceFromType(uint32_t feedbackType)
{
    switch (feedbackType) {
    case 0: case 3: motorFeedbackDevice = 3; break;
    case 1: case 4: case 5: motorFeedbackDevice = 4; break;
    case 6: motorFeedbackDevice = 1; break;
    default: motorFeedbackDevice &= 5; break;
    }
}
