#include "server/blocks/StoredUserUnits.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CStoredUserUnits;

constexpr MemberDecl kMembers[] = {
    {0x1D0000, wire::kS16, wire::kS16, Member<&B::baseDistanceMass>},
    {0x1D0001, wire::kS16, wire::kS16, Member<&B::baseTemperatureTime>},
    {0x1D0002, wire::kS16, wire::kS16, Member<&B::loadCoordinateSystem>},
    {0x1D0003, wire::kS16, wire::kS16, Member<&B::userPositionUnit>},
    {0x1D0004, wire::kS16, wire::kS16, Member<&B::userVelocityDistanceUnit>},
    {0x1D0005, wire::kS16, wire::kS16, Member<&B::userVelocityTimeUnit>},
    {0x1D0006, wire::kS16, wire::kS16, Member<&B::userTorqueForce>},
    {0x1D0007, wire::kS16, wire::kS16, Member<&B::userAccelerationVelocityDistanceUnit>},
    {0x1D0008, wire::kS16, wire::kS16, Member<&B::userAccelerationVelocityTimeUnit>},
    {0x1D0009, wire::kS16, wire::kS16, Member<&B::userAccelerationTimeUnit>},
    {0x1D000B, wire::kS16, wire::kS16, Member<&B::userTorqueDistanceUnit>},
    {0x1D000C, wire::kDouble, wire::kDouble, Member<&B::loadPositionScaleFactor>},
    {0x1D000D, wire::kDouble, wire::kDouble, Member<&B::loadVelocityScaleFactor>},
    {0x1D001A, wire::kText, wire::kText, Member<&B::loadPositionAndVelocityLabels>},
    {0x1D0023, wire::kDouble, wire::kDouble, Member<&B::loadPositionPreScaleFactor>},
    {0x1D0024, wire::kDouble, wire::kDouble, Member<&B::loadVelocityPreScaleFactor>},
    {0x1D002A, wire::kText, wire::kText, Member<&B::userPositionAndVelocityLabels>},
    {0x1D002C, wire::kDouble, wire::kDouble, Member<&B::userPositionPreScaling>},
    {0x1D002D, wire::kDouble, wire::kDouble, Member<&B::userVelocityPreScaling>},
    {0x1D0030, wire::kDouble, wire::kDouble, Member<&B::userPositionScaleFactor>},
    {0x1D0031, wire::kDouble, wire::kDouble, Member<&B::userVelocityScaleFactor>},
    {0x1D004B, wire::kS16, wire::kS16, Member<&B::motorPageVelocityDistanceAndTime>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
    .hasDefaults = true,
});

// The position unit an auxiliary encoder's label names: the first token
// found anywhere in the label, in this order, wins.
struct LabelUnit {
    const char* token;
    int32_t unit;
};
constexpr LabelUnit kLabelUnits[] = {
    {"Rev", 0x202}, {"mm", 0x303}, {"cm", 0x202}, {"mil", 0x707},
    {"m", 0x101},   {"in", 0x606}, {"ft", 0x505}, {"cnt", 0x101},
};

}  // namespace

CStoredUserUnits::CStoredUserUnits() : CParameterData(kTables) {}

void CStoredUserUnits::SetDefaults(uint32_t, uint32_t, uint32_t)
{
    baseDistanceMass = 0x101;
    baseTemperatureTime = 0x101;
    loadCoordinateSystem = 0;
    userPositionUnit = 0x101;
    userVelocityDistanceUnit = 0x101;
    userVelocityTimeUnit = 0x202;
    userTorqueForce = 0x101;
    userAccelerationVelocityDistanceUnit = 0x101;
    userAccelerationVelocityTimeUnit = 0x202;
    userAccelerationTimeUnit = 0x202;
    userTorqueDistanceUnit = 0x101;
    loadPositionScaleFactor = 1.0;
    loadVelocityScaleFactor = 1.0;
    loadPositionAndVelocityLabels = "Load Distance   Load Velocity   ";
    loadPositionPreScaleFactor = 1.0;
    loadVelocityPreScaleFactor = 1.0;
    userPositionAndVelocityLabels = "Custom Distance Custom Velocity ";
    userPositionPreScaling = 1.0;
    userVelocityPreScaling = 1.0;
    userPositionScaleFactor = 1.0;
    userVelocityScaleFactor = 1.0;
    motorPageVelocityDistanceAndTime = 0x201;
}

int32_t CStoredUserUnits::NormalizeUnits(uint32_t feedbackSource, uint32_t coordinateFlag, std::string auxLabel)
{
    const bool convert = feedbackSource == 7 ||
                         (feedbackSource == 18 && coordinateFlag == static_cast<uint32_t>(loadCoordinateSystem));
    if (!convert) {
        userPositionUnit = 0x101;
        userVelocityDistanceUnit = 0x101;
        userVelocityTimeUnit = 0x202;
        userPositionPreScaling = userVelocityPreScaling = 1.0;
        userPositionScaleFactor = userVelocityScaleFactor = 1.0;
        loadPositionPreScaleFactor = loadVelocityPreScaleFactor = 1.0;
        loadPositionScaleFactor = loadVelocityScaleFactor = 1.0;
        return 0;
    }
    const int32_t distance = (motorPageVelocityDistanceAndTime >> 8) & 0xFF;
    const int32_t time = motorPageVelocityDistanceAndTime & 0xFF;
    userPositionUnit = distance * 0x101;
    userVelocityDistanceUnit = distance * 0x101;
    userVelocityTimeUnit = time * 0x101;
    loadPositionAndVelocityLabels = userPositionAndVelocityLabels;
    loadPositionPreScaleFactor = userPositionPreScaling;
    loadVelocityPreScaleFactor = userVelocityPreScaling;
    loadPositionScaleFactor = userPositionScaleFactor;
    loadVelocityScaleFactor = userVelocityScaleFactor;
    userPositionPreScaling = userVelocityPreScaling = 1.0;
    userPositionScaleFactor = userVelocityScaleFactor = 1.0;
    if (feedbackSource == 18) {
        for (const LabelUnit& candidate : kLabelUnits) {
            if (auxLabel.find(candidate.token) != std::string::npos) {
                userPositionUnit = candidate.unit;
                break;
            }
        }
    }
    return 1;
}
