#pragma once

#include <cstdint>
#include <string>

#include "server/params/ParameterData.h"

// The motor description the drive keeps in non-volatile memory (structure
// index 0x1E, "Motor Parameters Section"), one of the six stored sets: it
// has factory values (SetDefaults) and from feature level 7 its image ends in
// the block checksum (0x1E0030). Id 0x1E000C is a 16-bit view of the pole
// count that no layout carries: it is reachable by id only.
class CStoredMotorData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x401E0000;
    static constexpr uint32_t kCrcId = 0x1E0030;

    CStoredMotorData();

    // Factory values; the seven key-less texts and the checksum word keep
    // what the drive or a project gave them.
    void SetDefaults(uint32_t a, uint32_t b, uint32_t c) override;

    // The motor's maximum current, maximum speed and continuous rated
    // current; a stored value that is not a number becomes -1 (stored and
    // returned).
    float GetMaximumCurrent();
    float GetMaximumSpeed();
    float GetContinuousRatedCurrent();
    void SetContinuousRatedCurrent(float value) { motorContinuousRatedCurrent = value; }

    uint32_t GetCrcValue() const { return crcValue; }

    std::string motorManufacturer;                      // 0x1E0000, Motor_Manufacturer
    std::string motorModel;                             // 0x1E0001, Motor_Model
    std::string motorFeedbackModel;                     // 0x1E000B, Motor_Feedback_Model
    float motorBackEmfConstant = 1.0f;                  // 0x1E0002, Motor_Back_EMF_Constant
    float motorTorqueConstant = 1.0f;                   // 0x1E0003, Motor_Torque_Constant
    float motorResistance = 1.0f;                       // 0x1E0004, Motor_resistance
    float motorInductance = 1.0f;                       // 0x1E0005, Motor_Inductance
    float motorThermalConstant = 1.0f;                  // 0x1E0006, Motor_Thermal_Constant
    float motorMaximumCurrent = 1.0f;                   // 0x1E0007, Motor_Maximum_Current
    float motorMaximumSpeed = 1.0f;                     // 0x1E0008, Motor_Maximum_Speed
    float motorMaximumCurrentAtMaximumVelocity = 1.0f;  // 0x1E0009
    float motorContinuousRatedCurrent = 1.0f;           // 0x1E000A, Motor_Continuous_Rated_Current
    float motorNumberOfPoles = 8.0f;                    // 0x1E000F, Motor_Number_of_Poles (and 0x1E000C)
    std::string motorPhasePair;                         // 0x1E000E, Motor_Phase_Pair
    std::string motorHallPhasing;                       // 0x1E000D, Motor_Hall_Phasing
    std::string motorBackEmfConstantUnits;              // 0x1E0010, Motor_Back_EMF_Constant_Units
    std::string texts1CTo21[6];                         // 0x1E001C .. 0x1E0021, no key
    std::string text31;                                 // 0x1E0031, no key
    int32_t words22To2E[13] = {};                       // 0x1E0022 .. 0x1E002E, no key
    uint32_t crcValue = 0;                              // 0x1E0030, Stored_Motor_Parameters_Data_Crc_Value
    uint32_t motorPower = 750;                          // 0x1E0011, Motor_Power
    float tModelR2 = 0.0f;                              // 0x1E0012, TModel_R2
    float tModelX1 = 0.0f;                              // 0x1E0013, TModel_X1
    float tModelX2 = 0.0f;                              // 0x1E0014, TModel_X2
    float tModelXm = 0.0f;                              // 0x1E0015, TModel_Xm
    float motorPowerFactor = 0.0f;                      // 0x1E0016, Motor_Power_Factor
    float motorEfficiency = 0.0f;                       // 0x1E0017, Motor_Efficiency
    int32_t acInductionMotorModel = 1;                  // 0x1E0018, ACInduction_Motor_Model
    int32_t motorPowerUnits = 0;                        // 0x1E0019, Motor_Power_Units
    int32_t motorWinding = 0;                           // 0x1E001A, Motor_Winding
    int32_t ratedBusVoltage = 1;                        // 0x1E001B, Rated_Bus_Voltage
    uint32_t versionId = 0;                             // 0x1E0032, Stored_Motor_Parameters_Version_Id
};
