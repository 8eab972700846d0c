#pragma once

#include <cstdint>
#include <string>

#include "server/params/ParameterData.h"

// The user units the drive keeps in non-volatile memory (structure index
// 0x1D, object 0x20E2, "Software Parameters Section"), one of the six stored
// sets: it has factory values (SetDefaults) and from feature level 7 its
// image ends in the block checksum (0x1D0049); from level 53 the version
// word (0x1D004D) comes before it.
//
// The block has two generations of keys: up to level 7 the Motor/Load and
// Custom scheme (base units, custom time, mass, distance, torque and
// temperature units with their factors), from level 24 the User/Aux scheme
// (user and auxiliary unit codes, user scale and pre-scale factors, two
// pairs of labels) and from level 29 the three Motor_Page selections. The
// members are the same at every level; a level that does not carry a member
// leaves it as it is.
//
// A unit code holds two unit-table indexes, one per byte: the high byte for
// one side, the low byte for the other (in Base_Distance_Mass distance and
// mass, in Base_Temperature_Time temperature and time). The ten codes the
// project rules check and correct are the public int32_t members
// baseDistanceMass, baseTemperatureTime, userPositionUnit,
// userVelocityDistanceUnit, userVelocityTimeUnit,
// userAccelerationVelocityDistanceUnit, userAccelerationVelocityTimeUnit,
// userAccelerationTimeUnit, userTorqueForce and userTorqueDistanceUnit; they
// may be read and written directly under the store lock.
class CStoredUserUnits : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x401D0000;
    static constexpr uint32_t kCrcId = 0x1D0049;
    static constexpr uint32_t kVersionId = 0x1D004D;

    CStoredUserUnits();

    // Factory values of every member.
    void SetDefaults(uint32_t a, uint32_t b, uint32_t c) override;

    // Moves the user position and velocity settings into the load settings
    // when the position loop's feedback source is 7, or 18 with a
    // coordinate flag equal to Load_Coordinate_System: the user unit codes
    // follow Motor_Page_Velocity_Distance_And_Time, the labels and the four
    // user factors go to the load side and the user factors become 1.0; with
    // source 18 the auxiliary label then names the position unit. Answers 1.
    // Any other source resets the user and load position and velocity
    // settings and answers 0. Acceleration, torque and temperature items,
    // their labels and the Motor_Page values are left alone either way.
    int32_t NormalizeUnits(uint32_t feedbackSource, uint32_t coordinateFlag, std::string auxLabel);

    uint32_t GetCrcValue() const { return crcValue; }

    // Unit codes (keys up to level 7 / from level 24).
    int32_t baseDistanceMass = 0x101;          // 0x1D0000, Base_Distance_Mass / -
    int32_t baseTemperatureTime = 0x101;       // 0x1D0001, Base_Temperature_Time / -
    int32_t loadCoordinateSystem = 0;          // 0x1D0002, Load_Coordinate_System (0 or 1)
    int32_t userPositionUnit = 0x101;          // 0x1D0003, Motor/Load_Distance_Unit / User/Aux_Position_Unit
    int32_t userVelocityDistanceUnit = 0x101;  // 0x1D0004, .._Velocity_Distance_Unit
    int32_t userVelocityTimeUnit = 0x202;      // 0x1D0005, .._Velocity_Time_Unit
    int32_t userTorqueForce = 0x101;           // 0x1D0006, .._Torque_Force
    int32_t userAccelerationVelocityDistanceUnit = 0x101;  // 0x1D0007, .._Acceleration_Velocity_Distance_Unit
    int32_t userAccelerationVelocityTimeUnit = 0x202;      // 0x1D0008, .._Acceleration_Velocity_Time_Unit
    int32_t userAccelerationTimeUnit = 0x202;              // 0x1D0009, .._Acceleration_Time_Unit
    int32_t userTorqueDistanceUnit = 0x101;                // 0x1D000B, .._Torque_Distance_Unit
    int32_t userTemperatureUnit = 0x101;  // 0x1D0010, Custom_Temperature/Time_Conversion_Unit / User_Temperature_Unit
    int32_t customDistanceMassConversionUnit = 0x101;  // 0x1D0011, CustomDistance/Mass_Conversion_Unit
    int32_t customTorqueConversionUnit = 0x101;        // 0x1D0027, Custom_Torque_Conversion_Unit
    int32_t customTorqueBaseConversionUnit = 0x101;    // 0x1D0028, Custom_Torque_Base_Conversion_Unit
    int32_t useCustomUserValues = 0;                   // 0x1D0029, Use_Custom_User/Aux_Values
    int32_t motorPageTemperature = 2;                  // 0x1D004A, Motor_Page_Temperature
    int32_t motorPageVelocityDistanceAndTime = 0x201;  // 0x1D004B, distance index high, time index low
    int32_t motorPageDistance = 2;                     // 0x1D004C, Motor_Page_Distance

    // Load factors.
    double loadPositionScaleFactor = 1.0;         // 0x1D000C, Load_Distance/Position_Scale_Factor
    double loadVelocityScaleFactor = 1.0;         // 0x1D000D
    double loadAccelerationScaleFactor = 1.0;     // 0x1D000E
    double loadTorqueScaleFactor = 1.0;           // 0x1D000F
    double loadPositionPreScaleFactor = 1.0;      // 0x1D0023, Load_Distance/Position_Pre_Scale_Factor
    double loadVelocityPreScaleFactor = 1.0;      // 0x1D0024
    double loadAccelerationPreScaleFactor = 1.0;  // 0x1D0025
    double loadTorquePreScaleFactor = 1.0;        // 0x1D0026

    // User factors (from level 24; the temperature ones are the custom
    // temperature factors of the older levels).
    double userTemperatureScaleFactor = 1.0;  // 0x1D0017, Custom_Temperature_Scale_Factor / User_Temp_Scale_Factor
    double userTemperaturePreScaling =
        1.0;                              // 0x1D0022, Custom_Temperature_Pre_Scale_Factor / User_Temperature_PreScaling
    double userPositionPreScaling = 1.0;  // 0x1D002C, User_Position_PreScaling
    double userVelocityPreScaling = 1.0;  // 0x1D002D
    double userAccelerationPreScaling = 1.0;   // 0x1D002E
    double userTorquePreScaling = 1.0;         // 0x1D002F
    double userPositionScaleFactor = 1.0;      // 0x1D0030, User_Position_Scale_Factor
    double userVelocityScaleFactor = 1.0;      // 0x1D0031
    double userAccelerationScaleFactor = 1.0;  // 0x1D0032
    double userTorqueScaleFactor = 1.0;        // 0x1D0033

    // Custom units of levels 1 to 7: names of at most 16 characters.
    std::string customTimeUnit;                 // 0x1D0012, Custom_Time_Unit
    double customTimeScaleFactor = 1.0;         // 0x1D0013
    std::string customMassUnit;                 // 0x1D0014, Custom_Mass_Unit
    double customMassScaleFactor = 1.0;         // 0x1D0015
    std::string customDistanceUnit;             // 0x1D0018, Custom_Distance_Unit
    double customDistanceScaleFactor = 1.0;     // 0x1D0019
    std::string customTorqueUnit;               // 0x1D001C, Custom_Torque_Unit
    double customTorqueScaleFactor = 1.0;       // 0x1D001D
    double customDistancePreScaleFactor = 1.0;  // 0x1D001E
    double customTimePreScaleFactor = 1.0;      // 0x1D001F
    double customTorquePreScaleFactor = 1.0;    // 0x1D0020
    double customMassPreScaleFactor = 1.0;      // 0x1D0021

    // Labels: each of the four pairs holds two labels of 16 characters
    // padded with blanks.
    std::string userTemperatureLabel;             // 0x1D0016, Custom_Temperature_unit / User_Units_Temperature_label
    std::string loadPositionAndVelocityLabels;    // 0x1D001A
    std::string loadAccelerationAndTorqueLabels;  // 0x1D001B
    std::string userPositionAndVelocityLabels;    // 0x1D002A
    std::string userAccelerationAndTorqueLabels;  // 0x1D002B

    // What the drive keeps for itself: no key; the drive's replies fill them.
    std::string spareTexts[7];    // 0x1D0034 .. 0x1D003A
    int32_t spareWords[12] = {};  // 0x1D003B .. 0x1D0046
    uint32_t crcValue = 0;        // 0x1D0049, Stored_User_Units_Data_Crc_Value
    uint32_t versionId = 0;       // 0x1D004D, Stored_User_Units_Version_id
};
