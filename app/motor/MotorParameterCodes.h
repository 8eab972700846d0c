#pragma once

// The drive parameters of the motor, feedback and commutation objects: the
// 32-bit codes of the server's cache (block class in bits 16 to 23, index in
// bits 0 to 15; bit 30 the whole block, bit 28 no merging with an equal
// queued request). The codes other parts of the program use as well are
// defined in app/model/ParameterCodes.h and named here.

#include "app/model/ParameterCodes.h"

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
using qvx_drive::codes::kNoLoadMagnetizationCurrent;
using qvx_drive::codes::kRatedLineCurrent;
using qvx_drive::codes::kRatedRotorBaseSpeed;
inline constexpr int kFieldWeakeningThresholdSpeed = qvx_drive::codes::kFieldWeakeningSpeed;
using qvx_drive::codes::kMotorType;
inline constexpr int kEncoderDirection = 0x30012;
inline constexpr int kEncoderCountsPerElectricalCycle = 0x30014;
inline constexpr int kElectricalCycleAdjustCount = 0x3001C;
inline constexpr int kEncoderCountsAdjustAmount = 0x3001D;
inline constexpr int kValidHallStateMask = 0x3001E;
inline constexpr int kHallAngle1 = 0x3001F;
using qvx_drive::codes::kRatedLineFrequency;

// Encoder data (class 0x18).
inline constexpr int kEncoderResolution = 0x180000;
inline constexpr int kEncoderResolutionFloat = 0x180016;

// Stored user units (class 0x1D).
inline constexpr int kMotorPageTemperature = 0x1D004A;
using qvx_drive::codes::kMotorPageVelocity;
inline constexpr int kMotorPageDistance = 0x1D004C;

// Stored motor data (class 0x1E).
using qvx_drive::codes::kMotorBackEmfConstant;
using qvx_drive::codes::kMotorInductance;
using qvx_drive::codes::kMotorManufacturer;
using qvx_drive::codes::kMotorModel;
using qvx_drive::codes::kMotorResistance;
using qvx_drive::codes::kMotorTorqueConstant;
inline constexpr int kMotorMaximumCurrent = 0x1E0007;
using qvx_drive::codes::kMotorMaximumSpeed;
inline constexpr int kMotorContinuousCurrent = 0x1E000A;
inline constexpr int kMotorHallPhasing = 0x1E000D;
using qvx_drive::codes::kMotorNumberOfPoles;
inline constexpr int kMotorBackEmfUnits = 0x1E0010;
using qvx_drive::codes::kInductionMotorModel;
using qvx_drive::codes::kModelR2;
using qvx_drive::codes::kModelX1;
using qvx_drive::codes::kModelX2;
using qvx_drive::codes::kModelXm;
using qvx_drive::codes::kMotorEfficiency;
using qvx_drive::codes::kMotorPower;
using qvx_drive::codes::kMotorPowerFactor;
inline constexpr int kMotorPowerUnits = 0x1E0019;
using qvx_drive::codes::kRatedBusVoltage;

// Stored set-up software (class 0x24).
inline constexpr int kEncoderManufacturer = 0x24002F;

// Second stored motor block (class 0x2D).
inline constexpr int kMotorTorqueUnits = 0x2D0000;
using qvx_drive::codes::kMotorPolePitchUnits;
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
