/*
 * Fixes the vocabulary that crosses the interface: integer codes for results, modes and
 * selections, and plain records built from them. Small records nest in larger ones, for example a
 * mapping entry in a mapping, and an array of mappings behind a pointer in a PDO configuration.
 * The enumerations come first because the records use them as field types, each 4 bytes wide. The
 * assertions at the end turn an accidental change of size or field position into a build error.
 * The enumerators are unscoped and share the global namespace, so a new name must differ from the
 * others in all the enumerations.
 */
#pragma once

// Enumerations and records of the drive-access server's type library
// (library "QVX_Pellix300", version 1.0). They are the contract between the
// server and its clients: values, field order and byte offsets are fixed.
// Enumerations are 32-bit signed and unscoped so that code reads like the
// automation names (RS_232, PARAMETER_OK). Some names keep the spelling
// clients already use (AppilcationIdenitier, CurentLoopInputFilter,
// LoopOffsetSuppliedByCommuncationChannel).

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Enumerations
// ---------------------------------------------------------------------------

// Code carried by the "ErrorEvent" of _IPellixErrorEvents. Only 0, 1, 2, 3, 4,
// 6 and 8 are raised as events; the others are results of the project and
// compatibility operations.
enum ERROR_EVENTS : int32_t {
    // Zero is a real error here, unlike in the result enumerations below where it means success. A
    // zeroed variable of this type therefore reads as a file that could not be opened.
    UNABLE_TO_OPEN_FILE_EVENT = 0,
    COMM_ERROR_DATA_MISMATCH_EVENT = 1,
    MESSAGE_WRONG_SIZE_EVENT = 2,
    RX_MESSAGE_CRC_ERROR_EVENT = 3,
    STATUS_ERROR_EVENT = 4,
    COMMUNICATION_ERROR_EVENT = 5,
    PARAMETER_DATA_CRC_FAILED_EVENT = 6,
    WRITE_ATTEMPTED_WITHOUT_WRITE_ACCESS = 7,
    FILE_IS_NOT_A_PROJECT_FILE_EVENT = 8,
    PROJECT_IS_NOT_COMPATIBLE_WITH_DRIVE = 9,
    DRIVE_FIRMWARE_IS_NOT_SUPPORTED = 10,
    FILE_IS_NOT_COMPATIBLE_FEEDBACK_SENSORS_DIFFER = 11,
    FILE_IS_NOT_COMPATIBLE_CONTROL_BOARD_NAMES_DIFFER = 12,
    FILE_IS_NOT_COMPATIBLE_POWER_BOARD_NAMES_DIFFER = 13,
    FILE_IS_NOT_COMPATIBLE_NO_CONTROL_BOARD_NAME = 14,
    FILE_IS_NOT_COMPATIBLE_NO_POWER_BOARD_NAME = 15,
    // One past the last code: the codes 0 to 15 make 16 values. A new code would have to move this
    // bound, which clients may have compiled in.
    MAX_ERROR_EVENT = 16,
};

// Result of the typed parameter accessors.
enum PARAMETER_ERRORS : int32_t {
    PARAMETER_OK = 0,
    OUT_OF_RANGE = 1,
    INVALID_PARAMETER = 2,
    PARAMETER_DATA_CRC_FAILED = 3,
    // One past the last code, so a loop or range check over the real results runs from 0 to 3.
    MAX_PARAMETER_ERROR = 4,
};

// Status of every transport operation. The framing transports also answer
// MAX_INTERFACE_ERROR (16) for a reply carrying a stale sequence number.
enum PELLIX_INTERFACE_ERRORS : int32_t {
    INTERFACE_OK = 0,
    READ_MESSAGE_FAILED = 1,
    WRITE_MESSAGE_FAILED = 2,
    NO_COMM_PORT_INITIALIZED = 3,
    INTERFACE_NOT_SELECTED = 4,
    PURGE_QUEUE_FAILED = 5,
    SET_TIMEOUT_FAILED = 6,
    UNABLE_TO_OPEN_COMM_PORT = 7,
    CONFIGURING_SERIAL_PORT_FAILED = 8,
    SETTING_UP_QUEUE_FOR_SERIAL_PORT_FAILED = 9,
    FUNCTION_NOT_AVAILABLE = 10,
    UNINITIALIZED_POINTER = 11,
    MESSAGE_CRC_FAILED = 12,
    RX_MESSAGE_WRONG_SIZE = 13,
    NODE_UNAVAILABLE = 14,
    COULD_NOT_CONNECT_TO_DRIVE = 15,
    // Because this value also occurs as a status, it is no pure bound: a check that accepts just
    // values below 16 would drop the stale-sequence answer, and a table indexed by status needs 17
    // entries.
    MAX_INTERFACE_ERROR = 16,
};

// Transport kinds.
enum PELLIX_COMMUNICATION_INTERFACES : int32_t {
    // Zero is a valid transport, so a zeroed variable selects RS_232 and cannot stand for "none
    // chosen".
    RS_232 = 0,
    SYNQ_NET = 1,
    COMM_GATEWAY = 2,
    CAN_KVASER = 3,
    ETHERNET = 4,
    POWER_LINK = 5,
    RS_485 = 6,
    USB = 7,
    // Number of transport kinds, 0 to 7, and not a transport itself.
    MAX_INTERFACE = 8,
};

// Results of a firmware burn, 0 to 46.
enum BURN_FIRMWARE_CODES : int32_t {
    ERRORS_NO_ERROR = 0,
    ERRORS_INVALID_FILE = 1,
    ERRORS_NOT_CONNECTED_TO_DRIVE = 2,
    ERRORS_FILE_NAME_NOT_SET = 3,
    ERRORS_UNABLE_TO_OPEN_FILE = 4,
    ERRORS_NO_CONTROLBOARD_NAME = 5,
    ERRORS_INVALID_FILE_TYPE = 6,
    ERRORS_ALTERED_FILE_FORMAT = 7,
    ERRORS_UNKNOWN_FILE_FORMAT = 8,
    ERRORS_UNKNOWN_SEGMENT_TYPE = 9,
    ERRORS_UNEXPECTED_END_OF_SEGMENT = 10,
    ERRORS_UNEXPECTED_END_OF_FILE = 11,
    ERRORS_SEGMENT_BOOTLOADER_REQ_NOT_MET = 12,
    ERRORS_READING_SEGMENT_DATA = 13,
    ERRORS_READING_BOOTLOADER_SEGMENT_DATA = 14,
    ERRORS_READING_MAIN_SEGMENT_DATA = 15,
    ERRORS_READING_DRIVER_SEGMENT_DATA = 16,
    ERRORS_READING_FPGA_SEGMENT_DATA = 17,
    ERRORS_READING_CORE_SEGMENT_DATA = 18,
    ERRORS_SOFTWARE_VERSION_MISMATCH = 19,
    ERRORS_MISSING_BOOTLOADER_SEGMENT = 20,
    ERRORS_INCOMPATIBLE_BOOTLOADERS = 21,
    ERRORS_NO_COMPATIBLE_MAIN_TO_CONTROLBOARD = 22,
    ERRORS_NO_COMPATIBLE_DRIVER_TO_CONTROLBOARD = 23,
    ERRORS_NO_COMPATIBLE_FPGA_TO_CONTROLBOARD = 24,
    ERRORS_NO_COMPATIBLE_CORE_TO_CONTROLBOARD = 25,
    ERRORS_NO_COMPATIBLE_BOOTLOADER_TO_CONTROLBOARD = 26,
    ERRORS_FILE_NOT_COMPATIBLE_TO_CONTROLBOARD = 27,
    ERRORS_INVALID_OPERATION_MODE = 28,
    ERRORS_UNABLE_TO_DISABLE_DRIVE = 29,
    ERRORS_UNABLE_TO_CHANGE_DRIVE_MODE = 30,
    ERRORS_UNABLE_TO_SEND_CHANGEDRIVEMODE_MESSAGE = 31,
    ERRORS_UNABLE_ERASE_NON_VOLATILE_MEMORY = 32,
    ERRORS_UNABLE_COMPLETE_FIRMWARE_BURN = 33,
    ERRORS_CHECKSUM_FAILED = 34,
    ERRORS_NO_COMPATIBLE_DOWNGRADE_SEGMENT = 35,
    ERRORS_UNABLE_TO_PROCESS_FILE = 36,
    ERRORS_UNABLE_TO_RECONNECT = 37,
    ERRORS_UNABLE_TO_GET_FLASHKEY = 38,
    ERRORS_UNABLE_TO_SEND_GET_FLASHKEY_MESSAGE = 39,
    ERRORS_LOST_COMMUNICATION = 40,
    ERRORS_NO_RESPONSE_ON_REBOOT_REQUEST = 41,
    // Codes 42 to 44 are named as warnings yet are not zero, so a plain test against
    // ERRORS_NO_ERROR treats them as failures. They are no open-ended range either: 45 is an error
    // again.
    WARNING_UNABLE_TO_SAVE_PROJECT = 42,
    WARNING_CONNECTED_IN_BOOT_MODE = 43,
    WARNING_COULD_NOT_WRITE_PROJECT = 44,
    ERRORS_MISSING_CURRENT_FIRMWARE_FILE = 45,
    MAX_FIRMWARE_CODE = 46,
};

// Zero is success; the names mix the prefixes PVT_ and ERROR_, so the enumeration has to be
// recognised by type and not by prefix.
enum PVT_STATUS : int32_t {
    PVT_OK = 0,
    PVT_BUFFER_ERROR = 1,
    PVT_PARAMETER_INVALID = 2,
    ERROR_SENDING_POINTS = 3,
    ERROR_READ_NUMBER_OF_POINTS = 4,
    MAX_PVT_STATUS = 5,
};

// State of one PVT point.
enum PVT_STATE : int32_t {
    // A zeroed point counts as ACCELERATING, so PvtState has to be set explicitly for each point.
    // The values are consecutive states, not flags to combine.
    ACCELERATING = 0,
    DECELERATING = 1,
    CONSTANT_VELOCITY = 2,
    END_POINT = 3,
    REPEAT = 4,
    DATA_POINT = 5,
    MAX_PVT_STATES = 6,
};

// Separate from PVT_STATUS although the numbers overlap: 1 is BUFFER_UNDERFLOW here and
// PVT_BUFFER_ERROR there. A code must be read with the enumeration of the parameter it came from.
enum PVT_SPOOLER_ERRORS : int32_t {
    SPOOLER_OK = 0,
    BUFFER_UNDERFLOW = 1,
    PVT_POINTS_SPACING_ERROR = 2,
    MAX_SPOOLER_ERROR = 3,
};

// Zero means armed; 1 says that the firmware lacks the feature, so a caller tests for PVT_ARMED
// and not for a non-zero value.
enum PVT_ARM_WARNINGS : int32_t {
    PVT_ARMED = 0,
    FIRMWARE_DOES_NOT_SUPPORT_PVT_ARM = 1,
    MAX_PVT_ARM_WARNINGS = 2,
};

// Control-loop modes. The values are sums of flags: 1 velocity loop, 2 torque
// loop, 4 position loop, 8 profiler (the rate limiter in the summation-node
// names), 16 PVT, 32 S-curve, 64 deadband, 128 camming, 256 gearing, 512
// summation node, 1024 cyclic synchronous. Clients compiled against the
// library rely on three irregular values that are therefore kept:
// CyclicSyncPositionMode is 1029, MAX_MODE is 1027, and the three
// GearingDeadBandAndProfiler... names share 268 to 270 with the names
// without DeadBand.
enum DRIVE_CONTROL_LOOP_MODES : int32_t {
    // A combined mode is tested bit by bit, for instance mode & 4 for the position loop. Comparing
    // with PositionMode for equality misses the combinations: PositionAndVelocityMode is 4 + 1 =
    // 5.
    VelocityMode = 1,
    TorqueMode = 2,
    PositionMode = 4,
    PositionAndVelocityMode = 5,
    ProfileMode = 8,
    PvtMode = 16,
    SCurveMode = 32,
    DeadBand = 64,
    Camming = 128,
    Gearing = 256,
    SummationNode = 512,
    CyclicSync = 1024,
    // PVT over a position and a velocity loop: 16 + 4 + 1 = 21. Without the velocity bit it is 20,
    // the next entry.
    PvtModePositionAndVelocity = 21,
    PvtModePosition = 20,
    ProfileVelocityMode = 9,
    ProfilePositionAndVelocityMode = 13,
    ProfilePositionAndTorqueMode = 14,
    ProfileTorqueMode = 10,
    SCurvePositionAndVelocityMode = 37,
    SCurvePositionAndTorqueMode = 38,
    DeadBandAndProfileVelocityMode = 73,
    // Worked sum: deadband 64 + profiler 8 + position 4 + velocity 1 = 77. The torque form
    // replaces the velocity bit 1 by 2 and gives 78.
    DeadBandAndProfilePositionAndVelocityMode = 77,
    DeadBandAndProfilePositionAndTorqueMode = 78,
    DeadBandAndProfileTorqueMode = 74,
    DeadBandAndPositionMode = 68,
    DeadBandAndVelocityMode = 65,
    DeadBandAndPositionAndVelocityMode = 69,
    DeadBandAndPositionAndTorqueMode = 70,
    DeadBandAndTorqueMode = 66,
    DeadBandAndSCurvePositionAndVelocityMode = 101,
    DeadBandAndSCurvePositionAndTorqueMode = 102,
    CammingAndPositionMode = 132,
    CammingAndPositionAndVelocityMode = 133,
    CammingAndPositionAndTorqueMode = 134,
    CammingDeadBandAndPositionMode = 196,
    CammingDeadBandAndPositionAndVelocityMode = 197,
    CammingDeadBandAndPositionAndTorqueMode = 198,
    GearingAndPositionMode = 260,
    GearingAndPositionAndVelocityMode = 261,
    GearingAndPositionAndTorqueMode = 262,
    GearingDeadBandAndPositionMode = 324,
    GearingDeadBandAndPositionAndVelocityMode = 325,
    GearingDeadBandAndPositionAndTorqueMode = 326,
    GearingAndProfilerPositionMode = 268,
    GearingAndProfilerPositionAndVelocityMode = 269,
    GearingAndProfilerPositionAndTorqueMode = 270,
    // By the sum rule this would be 256 + 64 + 8 + 4 = 332, but the value kept is 268. The
    // deadband bit is thus absent, and a mode read back as 268 cannot be told from
    // GearingAndProfilerPositionMode. A switch must not list both names, since duplicate case
    // values do not compile.
    GearingDeadBandAndProfilerPositionMode = 268,
    GearingDeadBandAndProfilerPositionAndVelocityMode = 269,
    GearingDeadBandAndProfilerPositionAndTorqueMode = 270,
    GearingAndSCurvePositionMode = 292,
    GearingAndSCurvePositionAndVelocityMode = 293,
    GearingAndSCurvePositionAndTorqueMode = 294,
    GearingDeadBandAndSCurvePositionMode = 356,
    GearingDeadBandAndSCurvePositionAndVelocityMode = 357,
    GearingDeadBandAndSCurvePositionAndTorqueMode = 358,
    GearingAndTorqueMode = 258,
    GearingAndVelocityMode = 257,
    GearingDeadBandAndTorqueMode = 322,
    GearingDeadBandAndVelocityMode = 321,
    GearingAndProfileTorqueMode = 266,
    GearingAndProfileVelocityMode = 265,
    GearingDeadBandAndProfileTorqueMode = 330,
    GearingDeadBandAndProfileVelocityMode = 329,
    SummationNodeAndTorqueMode = 514,
    DeadBandSummationNodeAndTorqueMode = 578,
    SummationNodeRateLimiterAndTorqueMode = 522,
    SummationNodeS_CurveAndTorqueMode = 546,
    DeadBandSummationNodeS_CurveTorqueMode = 610,
    SummationNodeCammingAndTorqueMode = 642,
    DeadBandSummationNodeAndCammingAndTorqueMode = 706,
    SummationNodeGearingAndTorqueMode = 770,
    DeadBandSummationNodeGearingAndTorqueMode = 834,
    // The rate limiter is the profiler bit under another name: 512 + 256 + 8 + 2 = 778.
    SummationNodeGearingRateLimiterAndTorqueMode = 778,
    DeadBandSummationNodeGearingRateLimiterAndTorqueMode = 842,
    SummationNodeGearingCammingAndTorqueMode = 898,
    SummationNodeAndVelocityMode = 513,
    DeadBandSummationNodeAndVelocityMode = 577,
    SummationNodeRateLimiterAndVelocityMode = 521,
    SummationNodeS_CurveAndVelocityMode = 545,
    DeadBandSummationNodeS_CurveVelocityMode = 609,
    SummationNodeCammingAndVelocityMode = 641,
    DeadBandSummationNodeCammingAndVelocityMode = 705,
    SummationNodeGearingAndVelocityMode = 769,
    DeadBandSummationNodeGearingAndVelocityMode = 833,
    SummationNodeGearingRateLimiterAndVelocityMode = 777,
    DeadBandSummationNodeGearingRateLimiterAndVelocityMode = 841,
    SummationNodeGearingCammingAndVelocityMode = 897,
    SummationNodeAndPositionMode = 516,
    DeadBandSummationNodeAndPositionMode = 580,
    SummationNodeRateLimiterAndPositionMode = 524,
    SummationNodeS_CurveAndPositionMode = 548,
    DeadBandSummationNodeS_CurvePositionMode = 612,
    SummationNodeCammingAndPositionMode = 644,
    DeadBandSummationNodeCammingAndPositionMode = 708,
    SummationNodeGearingAndPositionMode = 772,
    DeadBandSummationNodeGearingAndPositionMode = 836,
    SummationNodeGearingRateLimiterAndPositionMode = 780,
    DeadBandSummationNodeGearingRateLimiterAndPositionMode = 844,
    SummationNodeGearingCammingAndPositionMode = 900,
    SummationNodeAndPositionAndTorqueMode = 518,
    DeadBandSummationNodeAndPositionAndTorqueMode = 582,
    SummationNodeRateLimiterAndPositionAndTorqueMode = 526,
    SummationNodeS_CurveAndPositionAndTorqueMode = 550,
    DeadBandSummationNodeS_CurvePositionAndTorqueMode = 614,
    SummationNodeCammingAndPositionAndTorqueMode = 646,
    DeadBandSummationNodeCammingAndPositionAndTorqueMode = 710,
    SummationNodeGearingAndPositionAndTorqueMode = 774,
    DeadBandSummationNodeGearingAndPositionAndTorqueMode = 838,
    SummationNodeGearingRateLimiterAndPositionAndTorqueMode = 782,
    // The longest sum in the list: deadband 64, summation node 512, gearing 256, rate limiter 8,
    // position 4 and torque 2 make 846.
    DeadBandSummationNodeGearingRateLimiterAndPositionAndTorqueMode = 846,
    SummationNodeGearingCammingAndPositionAndTorqueMode = 902,
    SummationNodeAndPositionAndVelocityMode = 517,
    DeadBandSummationNodeAndPositionAndVelocityMode = 581,
    SummationNodeRateLimiterAndPositionAndVelocityMode = 525,
    SummationNodeS_CurveAndPositionAndVelocityMode = 549,
    DeadBandSummationNodeS_CurvePositionAndVelocityMode = 613,
    SummationNodeCammingAndPositionAndVelocityMode = 645,
    DeadBandSummationNodeCammingAndPositionAndVelocityMode = 709,
    SummationNodeGearingAndPositionAndVelocityMode = 773,
    DeadBandSummationNodeGearingAndPositionAndVelocityMode = 837,
    SummationNodeGearingRateLimiterAndPositionAndVelocityMode = 781,
    DeadBandSummationNodeGearingRateLimiterAndPositionAndVelocityMode = 845,
    SummationNodeGearingCammingAndPositionAndVelocityMode = 901,
    // Equals 1024 + 4 + 1, so a test of the velocity bit succeeds here as well; the bare position
    // form would be 1028.
    CyclicSyncPositionMode = 1029,
    CyclicSyncVelocityMode = 1025,
    CyclicSyncTorqueMode = 1026,
    // Not an upper bound for the whole enumeration: CyclicSyncPositionMode (1029) lies above it,
    // so a check for mode < MAX_MODE would refuse that mode.
    MAX_MODE = 1027,
};

// Flags of the transmit PDOs, as held in the AssignedTpdos fields.
enum TpdoAssigned : int32_t {
    TPDO1 = 1,
    // The bit position does not follow from the number in the name: TPDO3 is 2 and TPDO21 is 16,
    // so use the names and do not shift by the number. TPDO1 and TPDO4 together are 1 + 4 = 5, and
    // all ten flags make 1023.
    TPDO3 = 2,
    TPDO4 = 4,
    TPDO5 = 8,
    TPDO21 = 16,
    TPDO22 = 32,
    TPDO23 = 64,
    TPDO24 = 128,
    TPDO25 = 256,
    TPDO26 = 512,
};

// Two groups with a wide gap: 1 to 5, then 65532 to 65535. The upper group fits an unsigned 16-bit
// field but turns into -4 to -1 in a signed one, so it should not pass through a SHORT.
enum SerialEncoderCommands : int32_t {
    SerialEncoderCommandReadModel = 1,
    SerialEncoderCommandReadSerialNumber = 2,
    SerialEncoderCommandReadSignalPeriod = 3,
    SerialEncoderCommandReadAbsoluteNumberOfRevs = 4,
    SerialEncoderCommandReadAbsoluteNumberOfTurns = 5,
    SerialEncoderCommandFormatMemory = 65532,
    SerialEncoderCommandReadMemorySize = 65533,
    SerialEncoderCommandReadMemory = 65534,
    SerialEncoderCommandWriteMemory = 65535,
};

// Zero is Transmit, so a zeroed selector asks for the transmit side.
enum PdoTypes : int32_t {
    Transmit = 0,
    Receive = 1,
};

// The values are consecutive numbers, not byte sizes; a width cannot be computed from them.
enum DataTypes : int32_t {
    U_S_INTEGER = 0,
    INTEGER = 1,
    U_INTEGER = 2,
    D_INTEGER = 3,
    U_LONG_INTEGER = 4,
};

// Zero is a valid transmission type, so a cleared PdoCommParameters reads as SyncAcyclic and not
// as unset.
enum PdoTransmissionTypes : int32_t {
    SyncAcyclic = 0,
    SyncCyclic = 1,
    SyncRTR = 2,
    Async = 3,
};

// Flags.
enum CanObjectTypes : int32_t {
    ReservedType = 0,
    // Single bits from here on: an object that can be mapped both ways carries 1 + 2 = 3. Or-ing
    // unscoped enumerators gives an int in C++, so the result needs a cast back to CanObjectTypes.
    TransmitMappable = 1,
    ReceiveMappable = 2,
    PdoEventBitObserved = 4,
    ValueChangedObserved = 8,
    ValueReachedObserved = 16,
};

// Zero means enabled, the reverse of the PWM states below. A zeroed CaptureStates record therefore
// enables all three captures, so fill it in before handing it to a setter.
enum CaptureState : int32_t {
    CaptureEnable = 0,
    CaptureDisable = 1,
};

// Consecutive choices, not flags: 3 is UseCurrentValuesAndRefresh and must not be read as 1 | 2, a
// read combined with a write.
enum DriveUpdateOptions : int32_t {
    UseCurrentValues = 0,
    ReadValuesFromTheDrive = 1,
    WriteValuesToTheDrive = 2,
    UseCurrentValuesAndRefresh = 3,
    WriteValuesToTheDriveDoNotVerify = 4,
};

// Enable is 0 as in CaptureState, so this value must not be treated as a boolean "enabled".
enum AuxiliaryEncoderIndexStates : int32_t {
    AuxiliaryEncoderIndexEnable = 0,
    AuxiliaryEncoderIndexDisable = 1,
};

// Here zero is disabled, so the number can be read as a boolean, unlike the two enumerations
// above.
enum PwmInputStates : int32_t {
    PwmInputDisable = 0,
    PwmInputEnable = 1,
};

enum PwmDirectionStates : int32_t {
    PwmDirectionDisable = 0,
    PwmDirectionEnable = 1,
};

enum LoopConfigurations : int32_t {
    Configuration0 = 0,
    Configuration1 = 1,
};

// Zero defers to the stored configuration, while 1 to 4 name a loop arrangement outright. These
// numbers are unrelated to the bit flags of DRIVE_CONTROL_LOOP_MODES: velocity over torque is 2
// here.
enum ControlLoopConfigurations : int32_t {
    UseControlLoopsInConfiguration = 0,
    TorqueOnly = 1,
    VelocityAroundTorque = 2,
    PositionAroundTorque = 3,
    PositionAroundVelocityAroundTorque = 4,
};

// Two different kinds of "nothing": 0 leaves the choice to the configuration, 1 selects no
// profiler. A zeroed field means the first.
enum CommandProfilerSelect : int32_t {
    UseCommandProfilerInConfiguration = 0,
    CommandProfilerSelectNone = 1,
    CommandProfilerSelectFirstDiffRateLimiter = 2,
    CommandProfilerSelectLinearInterpolation = 3,
    CommandProfilerSelectAccelDecel = 4,
    CommandProfilerSelectCamming = 5,
};

// Not flags although the names describe chains: deadband is 2 and gearing 3, but deadband into
// gearing is 4. Each chain has its own number and cannot be built by or-ing.
enum SourceModifierSelect : int32_t {
    SourceModifierUseSelectedConfiguration = 0,
    SourceModifierNone = 1,
    SourceModifierDeadBand = 2,
    SourceModifierGearing = 3,
    SourceModifierDeadIntoGearing = 4,
    SourceModifierSummationNodeOnly = 5,
    SourceModifierDeadbandIntoSummationNode = 6,
    SourceModifierGearingIntoSummationNode = 7,
    SourceModifierDeadbandIntoGearingIntoSummationNode = 8,
};

enum BiquadStates : int32_t {
    DisableBiquad = 0,
    EnableBiquad = 1,
};

// As with the other selectors, 0 leaves the choice to the configuration and 1 is the explicit "not
// connected".
enum LoopOffsetSourceSelect : int32_t {
    LoopOffsetSourceSelectedInConfiguration = 0,
    LoopOffsetAllNotConnected = 1,
    LoopOffsetSuppliedByCommuncationChannel = 2,
    LoopOffsetStandAloneConfiguration = 3,
};

enum CommandSourceControls : int32_t {
    UseCommandSourceInConfiguration = 0,
    UseDrivesWaveformGenerator = 1,
    UseCommunicationChannelSuppliedCommand = 2,
    UseInterpolatedCommandGenerator = 3,
    UseInternallyGeneratedTimeBase = 4,
    // The values jump from 4 to 14, so 5 to 13 have no name here, and a range check from 0 to 18
    // would let them through.
    UseFluxReferenceTuningSourceConfiguration = 14,
    UseAutoCommSourceConfiguration = 15,
    HomingModuleOutput = 16,
    MotionEngineOutput = 17,
    JogModuleOutput = 18,
};

enum ActiveModeStatuses : int32_t {
    StandByMode = 0,
    HomingModeActive = 1,
    JogModeActive = 2,
    MotionEngineModeActive = 3,
};

enum ActiveConfigurationStatuses : int32_t {
    ZeroActive = 0,
    OneActive = 1,
};

// The numbers rise with the version, so versions can be compared as integers, for example 7_1 (1)
// < 7_3 (3).
enum ProjectVersions : int32_t {
    ProjectVersion_7_0 = 0,
    ProjectVersion_7_1 = 1,
    ProjectVersion_7_2 = 2,
    ProjectVersion_7_3 = 3,
    // A value of its own and no alias of ProjectVersion_7_3, which is 3. Code that compares
    // versions has to handle 4 as a separate case, and a further version cannot take 4 without
    // changing what existing clients mean by it.
    ProjectVersionLatest = 4,
};

enum StorageTypes : int32_t {
    UserStorage = 0,
    MotionEngineStorage = 1,
    DynamicOpCodeStorage = 2,
};

// The stop command is the zero value, so a cleared direction asks for a stop and not for motion.
enum JogDirections : int32_t {
    JogStop = 0,
    JogPlus = 1,
    JogMinus = 2,
};

// There is no neutral value: 0 already means jogging. The numbers also differ from
// ActiveModeStatuses, where jogging is 2, homing 1 and the motion engine 3, so the two cannot be
// cast into each other.
enum EnterModes : int32_t {
    EnterJoggingMode = 0,
    EnterHomingMode = 1,
    EnterMotionEngineMode = 2,
    EnterPVTMode = 3,
};

// Signal sources, 0 to 38.
enum COMMAND_SOURCE_INPUT : int32_t {
    // A zeroed source field selects Zero, which is a source of its own; an undefined source is 38.
    Zero = 0,
    WaveformGenerator = 1,
    Theta = 2,
    VelocityLoopOutput = 3,
    EncoderResolverVelocity = 4,
    CommandProfilerOutput = 5,
    PositionLoopOutput = 6,
    EncoderResolverPosition = 7,
    // The analog inputs are not consecutive: 5 to 8 have the values 8 to 11, and 1 to 4 have 24 to
    // 27. Counting on from CommandAnalogInput1 works just up to input 4; adding 4 gives 28, which
    // is InternalCommandedInput.
    CommandAnalogInput5 = 8,
    CommandAnalogInput6 = 9,
    CommandAnalogInput7 = 10,
    CommandAnalogInput8 = 11,
    ProgrammableInput1FirstDifference = 12,
    ProgrammableInput2FirstDifference = 13,
    ProgrammableInput3FirstDifference = 14,
    ProgrammableInput4FirstDifference = 15,
    PwmInput = 16,
    PwmAndDirection = 17,
    Quad = 18,
    PVTInput = 19,
    // The four programmable inputs lie 8 above their first differences: input 1 is 20 and its
    // difference 12, input 4 is 23 and its difference 15.
    ProgrammableInput1 = 20,
    ProgrammableInput2 = 21,
    ProgrammableInput3 = 22,
    ProgrammableInput4 = 23,
    CommandAnalogInput1 = 24,
    CommandAnalogInput2 = 25,
    CommandAnalogInput3 = 26,
    CommandAnalogInput4 = 27,
    InternalCommandedInput = 28,
    HallVelocity = 29,
    StepAndDirection = 30,
    FieldWeakeningOutput = 31,
    S_CurveProfilerOutput = 32,
    DeadBandOutput = 33,
    VoltageModeVelocity = 34,
    HostSuppliedIqOffset = 35,
    CommChannelSuppliedIqOffset = 36,
    CommChannelSuppliedVelocityOffset = 37,
    UndefinedInput = 38,
};

// Objects that can be mapped into a PDO, 0 to 77.
enum PdoMappingIDs : int32_t {
    // Zero marks an empty entry, so a cleared ObjectMappingData maps no object.
    EmptyMappingID = 0,
    ActualCurrentMappingID = 1,
    TargetCurrentMappingID = 2,
    DemandCurrentMappingID = 3,
    CurrentOffsetMappingID = 4,
    ActualVelocityMappingID = 5,
    TargetVelocityMappingID = 6,
    VelocityErrorMappingID = 7,
    VelocityDemandMappingID = 8,
    ActualPositionMappingID = 9,
    TargetPositionMappingID = 10,
    PositionErrorMappingID = 11,
    DCBusVoltageMappingID = 12,
    AnalogInput1ValueMappingID = 13,
    AnalogInput2ValueMappingID = 14,
    AnalogInput3ValueMappingID = 15,
    AnalogInput4ValueMappingID = 16,
    AnalogInput5ValueMappingID = 17,
    AnalogOutput1ValueMappingID = 18,
    AnalogOutput2ValueMappingID = 19,
    ExternalThermalSenseValueMappingID = 20,
    ThermistorResistanceMappingID = 21,
    DigitalInputValuesMappingID = 22,
    StatusWordMappingID = 23,
    ControlWordMappingID = 24,
    ModesOfOperationMappingID = 25,
    ModesOfOperationDisplayMappingID = 26,
    PVTStatusValuesMappingID = 27,
    DriveBridgeStatusMappingID = 28,
    DriveProtectionStatusMappingID = 29,
    SystemProtectionStatusMappingID = 30,
    DriveSystemStatus1MappingID = 31,
    DriveSystemStatus2MappingID = 32,
    DriveSystemStatus3MappingID = 33,
    // The six history objects follow their current counterparts at a distance of 6:
    // DriveBridgeStatusMappingID is 28 and its history 34, DriveSystemStatus3MappingID is 33 and
    // its history 39. An insertion between them would break this spacing.
    DriveBridgeStatusHistoryMappingID = 34,
    DriveProtectionStatusHistoryMappingID = 35,
    SystemProtectionStatusHistoryMappingID = 36,
    DriveSystemStatus1HistoryMappingID = 37,
    DriveSystemStatus2HistoryMappingID = 38,
    DriveSystemStatus3HistoryMappingID = 39,
    CaptureAMappingID = 40,
    CaptureBMappingID = 41,
    CaptureCMappingID = 42,
    UserBitsMappingID = 43,
    PvtBufferMappingID = 44,
    VelocityOffsetMappingID = 45,
    PvtBufferPositionMappingID = 46,
    PositionDemandMappingID = 47,
    TorqueSummationInputID = 48,
    TorqueSummationOffsetID = 49,
    VelocitySummationInputID = 50,
    VelocitySummationOffsetID = 51,
    PositionSummationInputID = 52,
    PositionSummationOffsetID = 53,
    PositionCaptureValueID = 54,
    AuxiliaryEncoderCaptureCountID = 55,
    AuxiliaryEncoderCountID = 56,
    UserDefinedMappingID = 57,
    // The network objects lie in consecutive runs, so a channel number can be added to the first
    // of a run: digital inputs from 58 (4), raw ADC values from 62 (8), digital outputs from 70
    // (4) and analog outputs from 74 (4).
    NetworkDigitalInputValue0ID = 58,
    NetworkDigitalInputValue1ID = 59,
    NetworkDigitalInputValue2ID = 60,
    NetworkDigitalInputValue3ID = 61,
    NetworkAdcRawValue0ID = 62,
    NetworkAdcRawValue1ID = 63,
    NetworkAdcRawValue2ID = 64,
    NetworkAdcRawValue3ID = 65,
    NetworkAdcRawValue4ID = 66,
    NetworkAdcRawValue5ID = 67,
    NetworkAdcRawValue6ID = 68,
    NetworkAdcRawValue7ID = 69,
    NetworkDigitalOutputValue0ID = 70,
    NetworkDigitalOutputValue1ID = 71,
    NetworkDigitalOutputValue2ID = 72,
    NetworkDigitalOutputValue3ID = 73,
    NetworkAnalogOutputValue0ID = 74,
    NetworkAnalogOutputValue1ID = 75,
    NetworkAnalogOutputValue2ID = 76,
    NetworkAnalogOutputValue3ID = 77,
};

// ---------------------------------------------------------------------------
// Records. Clients pass these by value or through buffers they own, so field
// order, field names and byte offsets are part of the contract; natural
// alignment throughout (doubles on 8 bytes).
// ---------------------------------------------------------------------------

// One point of a PVT stream. Four bytes of tail padding after
// AppilcationIdenitier (the record is 8-aligned).
struct PvtDataStruct {
    // The doubles come first, at offsets 0 to 32, so that they need no padding between them; the
    // three 4-byte fields follow from 40.
    double Position_Rel;
    double Position_Abs;
    double Velocity;
    double Time;
    double Accel;
    PVT_STATE PvtState;
    int32_t SequenceNumber;
    // Ends at byte 52, and the 4 bytes up to 56 are padding. An array steps by 56, so a client
    // that packs its points at 52 bytes would shift every point after the first.
    uint32_t AppilcationIdenitier;
};

// Three independent states, 12 bytes in all. A setter takes the whole record, so to change one
// capture a caller first reads the current states and alters one field.
struct CaptureStates {
    CaptureState CaptureOne;
    CaptureState CaptureTwo;
    CaptureState CaptureThree;
};

// A zero-filled record has a meaning: Configuration0, five selections left to the configuration,
// standby, and the zero set for the gains, the profiler and the source modifier.
struct ActiveDriveMode {
    LoopConfigurations LoopConfiguration;
    ControlLoopConfigurations ControlLoopConfiguration;
    CommandProfilerSelect CommandProfilerSelection;
    SourceModifierSelect SourceModifierSelection;
    LoopOffsetSourceSelect LoopOffsetSourceSelection;
    CommandSourceControls CommandSourceControl;
    ActiveModeStatuses ActiveModeStatus;
    ActiveConfigurationStatuses GainSet;
    ActiveConfigurationStatuses ProfilerParameterSet;
    ActiveConfigurationStatuses SourceModifierParameterSet;
};

// Shares three selector types with ActiveDriveMode but starts with the loop selection, which lies
// at offset 4 there. The two records must be converted field by field, not copied as bytes.
struct Stored_Drive_Mode {
    ControlLoopConfigurations ActiveModeSelect;
    CommandProfilerSelect CommandProfilerSelection;
    SourceModifierSelect SourceModifierSelection;
    int32_t MapGainSet1;
    int32_t MapProfilerParameterSet1;
    int32_t MapSourceModifierParameterSet1;
};

// Six 4-byte states, not a bit mask: stage 3 is the value at offset 8. Zeroing the record disables
// all six stages.
struct EnableBiquadStage {
    BiquadStates Biquad1;
    BiquadStates Biquad2;
    BiquadStates Biquad3;
    BiquadStates Biquad4;
    BiquadStates Biquad5;
    BiquadStates Biquad6;
};

// Built from nested records without padding: 24 bytes of stored mode, 5 sources (20), 6 filter
// selections (144) and 4 offset sources (16) make 204. Growing one nested record therefore moves
// the fields behind it.
struct DriveModeConfiguration {
    Stored_Drive_Mode StoredDriveMode;
    COMMAND_SOURCE_INPUT MotorOverTemperatureSource;
    COMMAND_SOURCE_INPUT DQCurrentLimitScalingSource;
    COMMAND_SOURCE_INPUT VelocityFeedbackSource;
    COMMAND_SOURCE_INPUT PositionFeedbackSource;
    COMMAND_SOURCE_INPUT CommandSource;
    EnableBiquadStage VelocityFeedbackFilterSelect;
    EnableBiquadStage PositionFeedbackFilterSelect;
    EnableBiquadStage CommandSourceFilterSelect;
    EnableBiquadStage CurentLoopInputFilter;
    EnableBiquadStage VelocityLoopInputFilter;
    EnableBiquadStage PositionLoopInputFilter;
    COMMAND_SOURCE_INPUT SummationNodeOffsetSource;
    COMMAND_SOURCE_INPUT TorqueCurrentLoopOffsetSource;
    COMMAND_SOURCE_INPUT VelocityLoopOffsetSource;
    COMMAND_SOURCE_INPUT PositionLoopOffsetSource;
};

// Four 4-byte fields, so the 16 entries embedded in PdoMappingParameters take 256 bytes.
struct ObjectMappingData {
    PdoMappingIDs PdoMappingID;
    uint32_t Index;
    uint32_t SubIndex;
    DataTypes DataType;
};

// One byte of padding after Enabled.
struct PdoCommParameters {
    // The three flags are single bytes, not 4-byte integers. Declaring them wider would move CobId
    // away from offset 4.
    unsigned char ParametersValid;
    unsigned char RemoteTransmitRequest;
    unsigned char Enabled;
    uint32_t CobId;
    PdoTransmissionTypes TransmissionType;
    uint32_t Period;
};

// Name holds text bytes, not necessarily terminated; NameLength tells how
// many are used. Three bytes of padding after Configurable.
struct PdoMappingParameters {
    // Must not exceed 8, the size of Name. With all 8 bytes used there is no terminator, so string
    // functions that look for one would read on into NumberOfObjectMappings.
    uint32_t NameLength;
    char Name[8];
    // Counts the used entries at the front of ObjectMappings and must stay within 16. The array is
    // embedded at full size, so the record has the same length however few are used.
    uint32_t NumberOfObjectMappings;
    ObjectMappingData ObjectMappings[16];
    uint32_t SizeOfMapping;
    unsigned char Configurable;
    PdoCommParameters PdoCommunicationParameters;
};

// One timer can serve several PDOs at once: AssignedTpdos 3 stands for TPDO1 and TPDO3.
struct TpdoTimer {
    uint32_t CycleTime;
    uint32_t AssignedTpdos;  // TpdoAssigned flags
};

struct ValueChanged {
    PdoMappingIDs ObjectID;
    uint32_t DeltaValue;
    uint32_t AssignedTpdos;  // TpdoAssigned flags
    uint32_t ObjectIdValue;
};

// Holds AssignedTpdos in second place, whereas ValueChanged and BitChanged have it in third. The
// records look alike but cannot be read through a common layout.
struct ValueReached {
    PdoMappingIDs ObjectID;
    uint32_t AssignedTpdos;  // TpdoAssigned flags
    uint32_t Reached;
    uint32_t Direction;
    uint32_t ObjectIdValue;
};

// ObjectBitMask selects bits of the object while AssignedTpdos selects PDOs; both are uint32_t, so
// the compiler will not notice them swapped in an initialiser list.
struct BitChanged {
    PdoMappingIDs ObjectID;
    uint32_t ObjectBitMask;
    uint32_t AssignedTpdos;  // TpdoAssigned flags
    uint32_t ObjectIdValue;
};

// Three bytes of padding after ParametersValid.
struct AsynchronousTransmissionParameters {
    // A single validity byte for the whole record; the timers and triggers below carry none of
    // their own.
    unsigned char ParametersValid;
    TpdoTimer TpdoTimerOne;
    TpdoTimer TpdoTimerTwo;
    ValueChanged TpdoValueChanged;
    ValueReached TpdoValueReached;
    // Two bit triggers and two timers are available, but a single value-changed and a single
    // value-reached trigger, so the number of conditions is fixed by the layout.
    BitChanged TpdoBitChangedOne;
    BitChanged TpdoBitChangedTwo;
};

// PdoMappings points to a caller-owned array of NumberOfPdoMappings records.
struct PdoConfiguration {
    // Must agree with the array behind PdoMappings, since nothing in the record itself bounds the
    // pointer. Three mappings mean 3 * 296 = 888 bytes.
    uint32_t NumberOfPdoMappings;
    // Copying a PdoConfiguration copies the pointer and not the array, so both copies then refer
    // to the same mappings, and the array has to outlive each of them.
    PdoMappingParameters* PdoMappings;
    AsynchronousTransmissionParameters AsynchTransmissionParameters;
};

// Name holds text bytes, not necessarily terminated; NameLength tells how
// many are used. One byte of padding after Name.
struct CanObject {
    uint32_t NameLength;
    // Up to 35 bytes, against 8 in PdoMappingParameters, so copying a name from here to there
    // needs a length check.
    char Name[35];
    uint32_t Index;
    uint32_t SubIndex;
    DataTypes DataType;
    PdoMappingIDs ObjectID;
};

// ---------------------------------------------------------------------------
// Layout checks
// ---------------------------------------------------------------------------

#define QVX_FIELD_AT(T, field, offset) static_assert(offsetof(T, field) == (offset), #T "::" #field " moved")

// Four enumerations are tested as samples; the others get their 4 bytes from the int32_t each one
// declares. Without it the compiler could choose the underlying type.
static_assert(sizeof(ERROR_EVENTS) == 4 && sizeof(DRIVE_CONTROL_LOOP_MODES) == 4 &&
              sizeof(SerialEncoderCommands) == 4 && sizeof(PdoMappingIDs) == 4);

// Also guards the alignment: on an ABI that aligns doubles in records to 4 bytes the size would be
// 52, and the build stops here. A new 4-byte field at offset 52 would fit into the tail padding
// and pass unnoticed, so this check does not replace care when fields are added.
static_assert(sizeof(PvtDataStruct) == 56 && alignof(PvtDataStruct) == 8);
// Each line pins one field by name, so swapping two fields of the same type fails although the
// size stays equal. The message names the culprit, for example "PvtDataStruct::Time moved".
QVX_FIELD_AT(PvtDataStruct, Position_Rel, 0);
QVX_FIELD_AT(PvtDataStruct, Position_Abs, 8);
QVX_FIELD_AT(PvtDataStruct, Velocity, 16);
QVX_FIELD_AT(PvtDataStruct, Time, 24);
QVX_FIELD_AT(PvtDataStruct, Accel, 32);
QVX_FIELD_AT(PvtDataStruct, PvtState, 40);
QVX_FIELD_AT(PvtDataStruct, SequenceNumber, 44);
QVX_FIELD_AT(PvtDataStruct, AppilcationIdenitier, 48);

static_assert(sizeof(CaptureStates) == 12);
QVX_FIELD_AT(CaptureStates, CaptureOne, 0);
QVX_FIELD_AT(CaptureStates, CaptureTwo, 4);
QVX_FIELD_AT(CaptureStates, CaptureThree, 8);

static_assert(sizeof(ActiveDriveMode) == 40);
QVX_FIELD_AT(ActiveDriveMode, LoopConfiguration, 0);
QVX_FIELD_AT(ActiveDriveMode, ControlLoopConfiguration, 4);
QVX_FIELD_AT(ActiveDriveMode, CommandProfilerSelection, 8);
QVX_FIELD_AT(ActiveDriveMode, SourceModifierSelection, 12);
QVX_FIELD_AT(ActiveDriveMode, LoopOffsetSourceSelection, 16);
QVX_FIELD_AT(ActiveDriveMode, CommandSourceControl, 20);
QVX_FIELD_AT(ActiveDriveMode, ActiveModeStatus, 24);
QVX_FIELD_AT(ActiveDriveMode, GainSet, 28);
QVX_FIELD_AT(ActiveDriveMode, ProfilerParameterSet, 32);
QVX_FIELD_AT(ActiveDriveMode, SourceModifierParameterSet, 36);

// The size is repeated in the nested position: DriveModeConfiguration expects its next field at
// offset 24.
static_assert(sizeof(Stored_Drive_Mode) == 24);
QVX_FIELD_AT(Stored_Drive_Mode, ActiveModeSelect, 0);
QVX_FIELD_AT(Stored_Drive_Mode, CommandProfilerSelection, 4);
QVX_FIELD_AT(Stored_Drive_Mode, SourceModifierSelection, 8);
QVX_FIELD_AT(Stored_Drive_Mode, MapGainSet1, 12);
QVX_FIELD_AT(Stored_Drive_Mode, MapProfilerParameterSet1, 16);
QVX_FIELD_AT(Stored_Drive_Mode, MapSourceModifierParameterSet1, 20);

static_assert(sizeof(EnableBiquadStage) == 24);
QVX_FIELD_AT(EnableBiquadStage, Biquad1, 0);
QVX_FIELD_AT(EnableBiquadStage, Biquad2, 4);
QVX_FIELD_AT(EnableBiquadStage, Biquad3, 8);
QVX_FIELD_AT(EnableBiquadStage, Biquad4, 12);
QVX_FIELD_AT(EnableBiquadStage, Biquad5, 16);
QVX_FIELD_AT(EnableBiquadStage, Biquad6, 20);

static_assert(sizeof(DriveModeConfiguration) == 204);
QVX_FIELD_AT(DriveModeConfiguration, StoredDriveMode, 0);
QVX_FIELD_AT(DriveModeConfiguration, MotorOverTemperatureSource, 24);
QVX_FIELD_AT(DriveModeConfiguration, DQCurrentLimitScalingSource, 28);
QVX_FIELD_AT(DriveModeConfiguration, VelocityFeedbackSource, 32);
QVX_FIELD_AT(DriveModeConfiguration, PositionFeedbackSource, 36);
QVX_FIELD_AT(DriveModeConfiguration, CommandSource, 40);
// The filter selections step by 24, the size of EnableBiquadStage: 44, 68, 92, 116, 140, 164, and
// the sources resume at 188.
QVX_FIELD_AT(DriveModeConfiguration, VelocityFeedbackFilterSelect, 44);
QVX_FIELD_AT(DriveModeConfiguration, PositionFeedbackFilterSelect, 68);
QVX_FIELD_AT(DriveModeConfiguration, CommandSourceFilterSelect, 92);
QVX_FIELD_AT(DriveModeConfiguration, CurentLoopInputFilter, 116);
QVX_FIELD_AT(DriveModeConfiguration, VelocityLoopInputFilter, 140);
QVX_FIELD_AT(DriveModeConfiguration, PositionLoopInputFilter, 164);
QVX_FIELD_AT(DriveModeConfiguration, SummationNodeOffsetSource, 188);
QVX_FIELD_AT(DriveModeConfiguration, TorqueCurrentLoopOffsetSource, 192);
QVX_FIELD_AT(DriveModeConfiguration, VelocityLoopOffsetSource, 196);
QVX_FIELD_AT(DriveModeConfiguration, PositionLoopOffsetSource, 200);

static_assert(sizeof(ObjectMappingData) == 16);
QVX_FIELD_AT(ObjectMappingData, PdoMappingID, 0);
QVX_FIELD_AT(ObjectMappingData, Index, 4);
QVX_FIELD_AT(ObjectMappingData, SubIndex, 8);
QVX_FIELD_AT(ObjectMappingData, DataType, 12);

// The 16 bytes include the padding byte at offset 3, so a fourth one-byte flag placed there would
// change neither this size nor the offsets below.
static_assert(sizeof(PdoCommParameters) == 16);
QVX_FIELD_AT(PdoCommParameters, ParametersValid, 0);
QVX_FIELD_AT(PdoCommParameters, RemoteTransmitRequest, 1);
QVX_FIELD_AT(PdoCommParameters, Enabled, 2);
QVX_FIELD_AT(PdoCommParameters, CobId, 4);
QVX_FIELD_AT(PdoCommParameters, TransmissionType, 8);
QVX_FIELD_AT(PdoCommParameters, Period, 12);

static_assert(sizeof(PdoMappingParameters) == 296);
QVX_FIELD_AT(PdoMappingParameters, NameLength, 0);
QVX_FIELD_AT(PdoMappingParameters, Name, 4);
QVX_FIELD_AT(PdoMappingParameters, NumberOfObjectMappings, 12);
QVX_FIELD_AT(PdoMappingParameters, ObjectMappings, 16);
// 16 + 16 * 16 = 272, so this offset also fixes the number of embedded mappings at 16.
QVX_FIELD_AT(PdoMappingParameters, SizeOfMapping, 272);
QVX_FIELD_AT(PdoMappingParameters, Configurable, 276);
QVX_FIELD_AT(PdoMappingParameters, PdoCommunicationParameters, 280);

static_assert(sizeof(TpdoTimer) == 8);
QVX_FIELD_AT(TpdoTimer, CycleTime, 0);
QVX_FIELD_AT(TpdoTimer, AssignedTpdos, 4);

static_assert(sizeof(ValueChanged) == 16);
QVX_FIELD_AT(ValueChanged, ObjectID, 0);
QVX_FIELD_AT(ValueChanged, DeltaValue, 4);
QVX_FIELD_AT(ValueChanged, AssignedTpdos, 8);
QVX_FIELD_AT(ValueChanged, ObjectIdValue, 12);

static_assert(sizeof(ValueReached) == 20);
QVX_FIELD_AT(ValueReached, ObjectID, 0);
QVX_FIELD_AT(ValueReached, AssignedTpdos, 4);
QVX_FIELD_AT(ValueReached, Reached, 8);
QVX_FIELD_AT(ValueReached, Direction, 12);
QVX_FIELD_AT(ValueReached, ObjectIdValue, 16);

static_assert(sizeof(BitChanged) == 16);
QVX_FIELD_AT(BitChanged, ObjectID, 0);
QVX_FIELD_AT(BitChanged, ObjectBitMask, 4);
QVX_FIELD_AT(BitChanged, AssignedTpdos, 8);
QVX_FIELD_AT(BitChanged, ObjectIdValue, 12);

// 4 bytes with padding, two timers of 8, 16 for the changed value, 20 for the reached value and
// two bit triggers of 16: 88.
static_assert(sizeof(AsynchronousTransmissionParameters) == 88);
QVX_FIELD_AT(AsynchronousTransmissionParameters, ParametersValid, 0);
QVX_FIELD_AT(AsynchronousTransmissionParameters, TpdoTimerOne, 4);
QVX_FIELD_AT(AsynchronousTransmissionParameters, TpdoTimerTwo, 12);
QVX_FIELD_AT(AsynchronousTransmissionParameters, TpdoValueChanged, 20);
QVX_FIELD_AT(AsynchronousTransmissionParameters, TpdoValueReached, 36);
QVX_FIELD_AT(AsynchronousTransmissionParameters, TpdoBitChangedOne, 56);
QVX_FIELD_AT(AsynchronousTransmissionParameters, TpdoBitChangedTwo, 72);

// PdoConfiguration holds a pointer, so only its field order is shared with a
// 32-bit client (offsets 0, 4, 8; 96 bytes). On a 64-bit build the pointer is
// 8 bytes wide and 8-aligned: 4 bytes of padding follow NumberOfPdoMappings,
// the embedded record moves to 16 and the whole is 104 bytes. Both sides of
// every call here are built by the same compiler, so the native layout is the
// one that crosses.
#if UINTPTR_MAX > 0xFFFFFFFFu
static_assert(sizeof(PdoConfiguration) == 104);
QVX_FIELD_AT(PdoConfiguration, NumberOfPdoMappings, 0);
QVX_FIELD_AT(PdoConfiguration, PdoMappings, 8);
// 16 + 88 = 104, so the 64-bit record ends without tail padding.
QVX_FIELD_AT(PdoConfiguration, AsynchTransmissionParameters, 16);
#else
// 4 + 4 + 88 = 96: with a 4-byte pointer no padding is needed.
static_assert(sizeof(PdoConfiguration) == 96);
QVX_FIELD_AT(PdoConfiguration, NumberOfPdoMappings, 0);
QVX_FIELD_AT(PdoConfiguration, PdoMappings, 4);
QVX_FIELD_AT(PdoConfiguration, AsynchTransmissionParameters, 8);
#endif

static_assert(sizeof(CanObject) == 56);
QVX_FIELD_AT(CanObject, NameLength, 0);
QVX_FIELD_AT(CanObject, Name, 4);
// The name ends at 4 + 35 = 39 and Index needs a multiple of 4, hence 40. A name of 36 bytes would
// still fit, and just a longer one would trip this check.
QVX_FIELD_AT(CanObject, Index, 40);
QVX_FIELD_AT(CanObject, SubIndex, 44);
QVX_FIELD_AT(CanObject, DataType, 48);
QVX_FIELD_AT(CanObject, ObjectID, 52);

#undef QVX_FIELD_AT
