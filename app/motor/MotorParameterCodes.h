#pragma once

// The drive parameters of the motor, feedback and commutation objects: the
// 32-bit codes of the server's cache (block class in bits 16 to 23, index in
// bits 0 to 15; bit 30 the whole block, bit 28 no merging with an equal
// queued request).

namespace qvx_motor {

inline constexpr int kWholeBlock = 0x40000000;
inline constexpr int kNoMergeRequest = 0x10000000;

// Blocks.
inline constexpr int kCurrentLoopControlBlock = 0x40030000;
inline constexpr int kCommutationParametersBlock = 0x400B0000;
inline constexpr int kEncoderDataBlock = 0x40180000;
inline constexpr int kStoredUserUnitsBlock = 0x401D0000;
inline constexpr int kStoredMotorDataBlock = 0x401E0000;
inline constexpr int kStoredSetupSoftwareBlock = 0x40240000;
inline constexpr int kStoredMotorData2Block = 0x402D0000;
inline constexpr int kMotorFeedbackBlock = 0x40420000;

// Current-loop control (class 3).
inline constexpr int kPeakCurrentLimit = 0x30006;
inline constexpr int kContinuousCurrentLimit = 0x30008;
inline constexpr int kRatedLineCurrent = 0x3000B;
inline constexpr int kNoLoadMagnetizationCurrent = 0x3000C;
inline constexpr int kRatedRotorBaseSpeed = 0x3000E;
inline constexpr int kFieldWeakeningThresholdSpeed = 0x3000F;
inline constexpr int kMotorType = 0x30010;
inline constexpr int kEncoderDirection = 0x30012;
inline constexpr int kEncoderCountsPerElectricalCycle = 0x30014;
inline constexpr int kElectricalCycleAdjustCount = 0x3001C;
inline constexpr int kEncoderCountsAdjustAmount = 0x3001D;
inline constexpr int kValidHallStateMask = 0x3001E;
inline constexpr int kHallAngle1 = 0x3001F;
inline constexpr int kRatedLineFrequency = 0x3002A;

// Encoder data (class 0x18).
inline constexpr int kEncoderResolution = 0x180000;
inline constexpr int kEncoderResolutionFloat = 0x180016;

// Stored user units (class 0x1D).
inline constexpr int kMotorPageTemperature = 0x1D004A;
inline constexpr int kMotorPageVelocity = 0x1D004B;
inline constexpr int kMotorPageDistance = 0x1D004C;

// Stored motor data (class 0x1E).
inline constexpr int kMotorManufacturer = 0x1E0000;
inline constexpr int kMotorModel = 0x1E0001;
inline constexpr int kMotorBackEmfConstant = 0x1E0002;
inline constexpr int kMotorTorqueConstant = 0x1E0003;
inline constexpr int kMotorResistance = 0x1E0004;
inline constexpr int kMotorInductance = 0x1E0005;
inline constexpr int kMotorMaximumCurrent = 0x1E0007;
inline constexpr int kMotorMaximumSpeed = 0x1E0008;
inline constexpr int kMotorContinuousCurrent = 0x1E000A;
inline constexpr int kMotorHallPhasing = 0x1E000D;
inline constexpr int kMotorNumberOfPoles = 0x1E000F;
inline constexpr int kMotorBackEmfUnits = 0x1E0010;
inline constexpr int kMotorPower = 0x1E0011;
inline constexpr int kModelR2 = 0x1E0012;
inline constexpr int kModelX1 = 0x1E0013;
inline constexpr int kModelX2 = 0x1E0014;
inline constexpr int kModelXm = 0x1E0015;
inline constexpr int kMotorPowerFactor = 0x1E0016;
inline constexpr int kMotorEfficiency = 0x1E0017;
inline constexpr int kInductionMotorModel = 0x1E0018;
inline constexpr int kMotorPowerUnits = 0x1E0019;
inline constexpr int kRatedBusVoltage = 0x1E001B;

// Stored set-up software (class 0x24).
inline constexpr int kEncoderManufacturer = 0x24002F;

// Second stored motor block (class 0x2D).
inline constexpr int kMotorTorqueUnits = 0x2D0000;
inline constexpr int kMotorPolePitchUnits = 0x2D0001;
inline constexpr int kMotorFeedbackDevice = 0x2D0003;
inline constexpr int kMotorCommutationType = 0x2D0004;
inline constexpr int kEncoderClockwiseSyncCount = 0x2D0007;
inline constexpr int kEncoderCounterClockwiseSyncCount = 0x2D0008;
inline constexpr int kMotorNumberOfIndices = 0x2D0049;
inline constexpr int kMotorMaximumTemperature = 0x2D004A;

// Motor feedback (class 0x42).
inline constexpr int kSerialEncoderType = 0x420006;
inline constexpr int kPositionInterpolation = 0x420007;
inline constexpr int kEncoderStepsPerSinePeriod = 0x420008;
inline constexpr int kSerialEncoderMultiTurnBits = 0x420011;
inline constexpr int kSerialEncoderSingleTurnBits = 0x420014;
inline constexpr int kSerialEncoderFormatField0 = 0x420016;
inline constexpr int kSerialEncoderFormatField8 = 0x420017;
inline constexpr int kSerialEncoderFormatFlag15 = 0x420018;
inline constexpr int kSerialEncoderFormatFlag7 = 0x420019;

}  // namespace qvx_motor
