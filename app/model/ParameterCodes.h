#pragma once

// Drive parameter codes that several parts of the program use (the model's
// transfers and commanders, the connection's drive calls, the view
// libraries): each defined here once. A code is the server's 32-bit
// parameter id: block class in bits 16 to 23, index in bits 0 to 15, bit 30
// the whole block.

namespace qvx_drive::codes {

// Current-loop control (class 3): the loop's gains, the field-weakening
// speed, the motor's type and ratings.
inline constexpr int kTorqueProportional = 0x30000;
inline constexpr int kTorqueIntegral = 0x30001;
inline constexpr int kFieldWeakeningSpeed = 0x3000F;
inline constexpr int kFluxProportional = 0x30027;
inline constexpr int kFluxIntegral = 0x30028;
inline constexpr int kMotorType = 0x30010;
inline constexpr int kRatedLineCurrent = 0x3000B;
inline constexpr int kNoLoadMagnetizationCurrent = 0x3000C;
inline constexpr int kRatedRotorBaseSpeed = 0x3000E;
inline constexpr int kRatedLineFrequency = 0x3002A;

// Stored user units (class 0x1D).
inline constexpr int kMotorPageVelocity = 0x1D004B;

// Stored motor data (class 0x1E).
inline constexpr int kMotorManufacturer = 0x1E0000;
inline constexpr int kMotorModel = 0x1E0001;
inline constexpr int kMotorBackEmfConstant = 0x1E0002;
inline constexpr int kMotorTorqueConstant = 0x1E0003;
inline constexpr int kMotorResistance = 0x1E0004;
inline constexpr int kMotorInductance = 0x1E0005;
inline constexpr int kMotorMaximumSpeed = 0x1E0008;
inline constexpr int kMotorNumberOfPoles = 0x1E000F;
inline constexpr int kMotorPower = 0x1E0011;
inline constexpr int kModelR2 = 0x1E0012;
inline constexpr int kModelX1 = 0x1E0013;
inline constexpr int kModelX2 = 0x1E0014;
inline constexpr int kModelXm = 0x1E0015;
inline constexpr int kMotorPowerFactor = 0x1E0016;
inline constexpr int kMotorEfficiency = 0x1E0017;
inline constexpr int kInductionMotorModel = 0x1E0018;
inline constexpr int kRatedBusVoltage = 0x1E001B;

// Second stored motor block (class 0x2D).
inline constexpr int kMotorPolePitchUnits = 0x2D0001;

// The waveform generator (class 0x2E) and its block.
inline constexpr int kGeneratorSignalType = 0x2E0000;
inline constexpr int kGeneratorPeriodCount = 0x2E0001;
inline constexpr int kGeneratorDutyCycleCompareCount = 0x2E0002;
inline constexpr int kGeneratorAmplitude = 0x2E0003;
inline constexpr int kGeneratorOffset = 0x2E0004;
inline constexpr int kGeneratorLowerHalfSlope = 0x2E0005;
inline constexpr int kGeneratorUpperHalfSlope = 0x2E0006;
inline constexpr int kGeneratorBlock = 0x402E0000;

// The drive's run time (event counters, class 0x38).
inline constexpr int kRunTime = 0x38003C;

// The drive's CAN node id and bit rate (network, class 0x46).
inline constexpr int kCanAddress = 0x460000;
inline constexpr int kCanBaud = 0x460001;

// The CANopen node guarding: guard time and lifetime factor (class 0x47).
inline constexpr int kGuardTime = 0x470008;
inline constexpr int kLifetimeFactor = 0x470009;

// The first of the biquad filters' parameters (class 0x5E).
inline constexpr int kBiquadFirstCode = 0x5E0000;

// The current command that holds the rotor at a forced angle during the
// auto-commutation (Commanded_Input_Four, class 0x34) and its block.
inline constexpr int kCommandedInputFour = 0x340003;
inline constexpr int kCommandedInputBlock = 0x40340000;

}  // namespace qvx_drive::codes
