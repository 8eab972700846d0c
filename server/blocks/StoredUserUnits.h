#pragma once

#include <cstdint>
#include <string>

#include "server/params/ParameterData.h"

// The user units the drive keeps (structure index 0x1D).
// One of the six stored sets: it has factory values (SetDefaults). Only the
// values named below are declared yet, without a layout: no id of the block
// has a drive address. A unit code holds two unit-table indexes, one per
// byte.
class CStoredUserUnits : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x401D0000;

    CStoredUserUnits();

    void SetDefaults(uint32_t a, uint32_t b, uint32_t c) override;

    // Moves the user position and velocity settings into the load settings
    // when the position loop's feedback source is 7, or 18 with a
    // coordinate flag equal to Load_Coordinate_System: the user unit codes
    // follow Motor_Page_Velocity_Distance_And_Time, the labels and the four
    // user factors go to the load side and the user factors become 1.0; with
    // source 18 the auxiliary label then names the position unit. Answers 1.
    // Any other source resets the user and load position and velocity
    // settings and answers 0.
    int32_t NormalizeUnits(uint32_t feedbackSource, uint32_t coordinateFlag, std::string auxLabel);

    int32_t baseDistanceMass = 0x101;              // 0x1D0000, Base_Distance_Mass
    int32_t baseTemperatureTime = 0x101;           // 0x1D0001, Base_Temperature_Time
    int32_t loadCoordinateSystem = 0;              // 0x1D0002, Load_Coordinate_System
    int32_t userPositionUnit = 0x101;              // 0x1D0003, User/Aux_Position_Unit
    int32_t userVelocityDistanceUnit = 0x101;      // 0x1D0004, User/Aux_Velocity_Distance_Unit
    int32_t userVelocityTimeUnit = 0x202;          // 0x1D0005, User/Aux_Velocity_Time_Unit
    int32_t userTorqueForce = 0x101;               // 0x1D0006, Motor/Load_Torque_Force
    int32_t userAccelerationVelocityDistanceUnit = 0x101;  // 0x1D0007, Motor/Load_Acceleration_Velocity_Distance_Unit
    int32_t userAccelerationVelocityTimeUnit = 0x202;      // 0x1D0008, Motor/Load_Acceleration_Velocity_Time_Unit
    int32_t userAccelerationTimeUnit = 0x202;      // 0x1D0009, Motor/Load_Acceleration_Time_Unit
    int32_t userTorqueDistanceUnit = 0x101;        // 0x1D000B, Motor/Load_Torque_Distance_Unit
    double loadPositionScaleFactor = 1.0;          // 0x1D000C, Load_Position_Scale_Factor
    double loadVelocityScaleFactor = 1.0;          // 0x1D000D, Load_Velocity_Scale_Factor
    std::string loadPositionAndVelocityLabels = "Load Distance   Load Velocity   ";  // 0x1D001A
    double loadPositionPreScaleFactor = 1.0;       // 0x1D0023, Load_Position_Pre_Scale_Factor
    double loadVelocityPreScaleFactor = 1.0;       // 0x1D0024, Load_Velocity_Pre_Scale_Factor
    std::string userPositionAndVelocityLabels = "Custom Distance Custom Velocity ";  // 0x1D002A
    double userPositionPreScaling = 1.0;           // 0x1D002C, User_Position_PreScaling
    double userVelocityPreScaling = 1.0;           // 0x1D002D, User_Velocity_PreScaling
    double userPositionScaleFactor = 1.0;          // 0x1D0030, User_Position_Scale_Factor
    double userVelocityScaleFactor = 1.0;          // 0x1D0031, User_Velocity_Scale_Factor
    int32_t motorPageVelocityDistanceAndTime = 0x201;  // 0x1D004B
};
