/*
 * Builds an in-memory project store for tests: one block object per slot, a set of scale cells,
 * and unit entries that point into those cells. The constructor fills the slots from a table and
 * then wires up the cells. Applying a firmware version chooses a layout for each block. A project
 * load can work on a clone and hand the result back, and both directions run through the same copy
 * routine, which moves values between two stores while each keeps its own blocks and its own cell
 * addresses.
 */
#include "TestProjectStore.h"

#include <vector>

#include "server/blocks/AccessControl.h"
#include "server/blocks/ActiveModeSelectionRequest.h"
#include "server/blocks/ActiveModeStatus.h"
#include "server/blocks/AmplifierEnableData.h"
#include "server/blocks/AmplifierTemperature.h"
#include "server/blocks/AmplifierTemperatureData.h"
#include "server/blocks/AnalogInputData.h"
#include "server/blocks/AnalogInputs.h"
#include "server/blocks/AnalogOutValue.h"
#include "server/blocks/AnalogOutputData.h"
#include "server/blocks/ApplyBrakeParameters.h"
#include "server/blocks/AuxiliaryEncoderValue.h"
#include "server/blocks/AuxiliaryInputValues.h"
#include "server/blocks/AuxiliaryInputs.h"
#include "server/blocks/BiQuadFilterOutputValues.h"
#include "server/blocks/BiquadFilterParameters.h"
#include "server/blocks/CamConfiguration.h"
#include "server/blocks/CamModuleInputValues.h"
#include "server/blocks/CamTableEntryCommandOne.h"
#include "server/blocks/CamTableEntryCommandTwo.h"
#include "server/blocks/CanOpenCommands.h"
#include "server/blocks/CanOpenParameters.h"
#include "server/blocks/CanTimeStampParameters.h"
#include "server/blocks/CaptureConfigurationParameters.h"
#include "server/blocks/CaptureValues.h"
#include "server/blocks/CobIdControlParameters.h"
#include "server/blocks/CommTwoParameters.h"
#include "server/blocks/CommandProfilerParameters.h"
#include "server/blocks/CommandProfilerValues.h"
#include "server/blocks/CommandedInputData.h"
#include "server/blocks/CommutationParameters.h"
#include "server/blocks/ControlBoardFirmwareValues.h"
#include "server/blocks/ControlBoardValues.h"
#include "server/blocks/CurrentLoopControlData.h"
#include "server/blocks/CurrentLoopData.h"
#include "server/blocks/DeadBandParameters.h"
#include "server/blocks/DeadBandValues.h"
#include "server/blocks/DigitalInputData.h"
#include "server/blocks/DigitalInputValue.h"
#include "server/blocks/DigitalOutputData.h"
#include "server/blocks/DigitalOutputValue.h"
#include "server/blocks/DriveConfigurationData.h"
#include "server/blocks/DrivePowerUpData.h"
#include "server/blocks/DriveSignatureParameters.h"
#include "server/blocks/DriveStatusHistoryData.h"
#include "server/blocks/DriveStatusReset.h"
#include "server/blocks/EncoderData.h"
#include "server/blocks/EventUserHistoryResetData.h"
#include "server/blocks/FaultElapsedTimeData.h"
#include "server/blocks/FaultHandlerDelayParamData.h"
#include "server/blocks/FaultHandlerParamData.h"
#include "server/blocks/FaultLogCountersData.h"
#include "server/blocks/FaultLogData.h"
#include "server/blocks/FaultLogPageData.h"
#include "server/blocks/FaultRecoveryTimeData.h"
#include "server/blocks/FaultRetryParamData.h"
#include "server/blocks/FeedbackSensors.h"
#include "server/blocks/FirmwareBurnData.h"
#include "server/blocks/FirmwareFeatureTable.h"
#include "server/blocks/FirmwareProgrammingModeData.h"
#include "server/blocks/FpgaFirmwareBurnData.h"
#include "server/blocks/FunctionalityIdValues.h"
#include "server/blocks/HomingConfigurationParameters.h"
#include "server/blocks/InternalCLValues.h"
#include "server/blocks/InternalCommutationValues.h"
#include "server/blocks/JoggingParameters.h"
#include "server/blocks/MotionEngineConfCommand.h"
#include "server/blocks/MotionEngineControlCommands.h"
#include "server/blocks/MotionEngineDynamicProgram.h"
#include "server/blocks/MotionEngineStatus.h"
#include "server/blocks/MotorFeedbackParameters.h"
#include "server/blocks/NetworkAnalogInputValues.h"
#include "server/blocks/NetworkAnalogOutputValues.h"
#include "server/blocks/NetworkDigitalInputValues.h"
#include "server/blocks/NetworkDigitalOutputValues.h"
#include "server/blocks/NetworkIOConfigurationParameters.h"
#include "server/blocks/NextGearRatio.h"
#include "server/blocks/OperationalModeData.h"
#include "server/blocks/PVTData.h"
#include "server/blocks/PVTParameters.h"
#include "server/blocks/PdoChangeParameters.h"
#include "server/blocks/PdoConfigurationParameters.h"
#include "server/blocks/PositionIndicationData.h"
#include "server/blocks/PositionLoopData.h"
#include "server/blocks/PositionValues.h"
#include "server/blocks/PowerBoardValues.h"
#include "server/blocks/PowerBridge.h"
#include "server/blocks/ProgramCheckSumData.h"
#include "server/blocks/ProgrammableLimitSwitchConfig.h"
#include "server/blocks/ProgrammableLimitSwitchValues.h"
#include "server/blocks/ProgrammableStatusParameters.h"
#include "server/blocks/PvtQuickStatus.h"
#include "server/blocks/PvtStatus.h"
#include "server/blocks/PwmAndDirectionInputParameters.h"
#include "server/blocks/PwmAndDirectionInputValues.h"
#include "server/blocks/RealTimeTriggerConfiguration.h"
#include "server/blocks/RestoreDriveParametersData.h"
#include "server/blocks/Rs232Data.h"
#include "server/blocks/ScopeData.h"
#include "server/blocks/ScopeTraceData.h"
#include "server/blocks/SequenceDownloadAddress.h"
#include "server/blocks/SequenceDownloadData.h"
#include "server/blocks/SerialEncoderAccessRead.h"
#include "server/blocks/SerialEncoderAccessWrite.h"
#include "server/blocks/SinCosEncoder.h"
#include "server/blocks/StatusData.h"
#include "server/blocks/StoreDriveParametersData.h"
#include "server/blocks/StoredMotorData.h"
#include "server/blocks/StoredMotorData2.h"
#include "server/blocks/StoredSetupSoftwareData.h"
#include "server/blocks/StoredUserParameters.h"
#include "server/blocks/StoredUserUnits.h"
#include "server/blocks/SummationNodeInputValues.h"
#include "server/blocks/TpdoTimerParameters.h"
#include "server/blocks/TransmitMessage.h"
#include "server/blocks/UserMemoryStorage.h"
#include "server/blocks/UserMemoryStorageAddress.h"
#include "server/blocks/VelocityIndicationData.h"
#include "server/blocks/VelocityLoopControlData.h"
#include "server/blocks/VelocityModeData.h"
#include "server/blocks/VoltageModeParameters.h"
#include "server/blocks/VoltageModeValues.h"
#include "server/blocks/VoltageProtectionData.h"
#include "server/blocks/WaveFormGeneratorData.h"
#include "server/params/TextUtilities.h"

namespace {

constexpr std::array<double, 24> kInitialCells = {
    0.00221,     0.0,         0.05, 0.005, 0.1, 2.83333, 182.04444, 0.0166666666, 1.0,   0.0, 0.0005, 0.001,
    0.046663555, 0.046663555, 1.0,  0.2,   0.0, 8.0,     5000.0,    3000.0,       1e-06, 1.0, 0.0,    1.0 / 65536.0,
};

// The first two cell pairs of each unit entry (cell numbers; -1: identity).
constexpr int kUnitPairs[20][4] = {
    {7, 9, -1, -1},  {-1, -1, -1, -1}, {0, 9, -1, -1},   {1, 9, -1, -1},   {2, 9, -1, -1},
    {4, 9, -1, -1},  {5, 9, -1, -1},   {-1, -1, 12, 16}, {14, 9, -1, -1},  {10, 9, -1, -1},
    {6, 9, -1, -1},  {13, 9, -1, -1},  {-1, -1, -1, -1}, {11, 9, -1, -1},  {23, 9, -1, -1},
    {11, 9, -1, -1}, {20, 9, -1, -1},  {3, 9, -1, -1},   {21, 22, -1, -1}, {7, 22, 11, 9},
};

// Gives each block type a factory with the same signature, so that plain function pointers to them
// fit in one table. The unique_ptr to the concrete type converts to one to CParameterData on
// return.
template <class Block>
std::unique_ptr<CParameterData> Make()
{
    return std::make_unique<Block>();
}

// One row of the block table: the slot number and the factory that fills it. Storing a factory
// rather than an object lets each store own separate blocks.
struct Slot {
    uint32_t index;
    std::unique_ptr<CParameterData> (*make)();
};

// The slot number is written out in each row and does not follow from the row's position. There is
// no row for 0x29, so from 0x2A on the two differ by one: CDrivePowerUpData is row 41, counted
// from 0, but goes to slot 42. The type in a row must agree with the type that code elsewhere asks
// for at that slot, as At<CPowerBridge>(0x07) does below. A repeated number would replace the
// earlier block.
const Slot kBlockSlots[] = {
    {0x00, &Make<CRs232Data>},
    {0x01, &Make<CPositionLoopData>},
    {0x02, &Make<CCurrentLoopData>},
    {0x03, &Make<CCurrentLoopControlData>},
    {0x04, &Make<CScopeTraceData>},
    {0x05, &Make<CAnalogOutValue>},
    {0x06, &Make<CScopeData>},
    {0x07, &Make<CPowerBridge>},
    {0x08, &Make<CFeedbackSensors>},
    {0x09, &Make<CInternalCLValues>},
    {0x0A, &Make<CInternalCommutationValues>},
    {0x0B, &Make<CCommutationParameters>},
    {0x0C, &Make<CAnalogInputs>},
    {0x0D, &Make<CStatusData>},
    {0x0E, &Make<CStoreDriveParametersData>},
    {0x0F, &Make<CRestoreDriveParametersData>},
    {0x10, &Make<CFirmwareBurnData>},
    {0x11, &Make<CDigitalOutputData>},
    {0x12, &Make<CDigitalInputData>},
    {0x13, &Make<CAmplifierEnableData>},
    {0x14, &Make<CAnalogOutputData>},
    {0x15, &Make<CAnalogInputData>},
    {0x16, &Make<CDigitalInputValue>},
    {0x17, &Make<CDigitalOutputValue>},
    {0x18, &Make<CEncoderData>},
    {0x19, &Make<CPowerBoardValues>},
    {0x1A, &Make<CVoltageProtectionData>},
    {0x1B, &Make<CAmplifierTemperatureData>},
    {0x1C, &Make<CDriveStatusReset>},
    {0x1D, &Make<CStoredUserUnits>},
    {0x1E, &Make<CStoredMotorData>},
    {0x1F, &Make<CVelocityLoopControlData>},
    {0x20, &Make<COperationalModeData>},
    {0x21, &Make<CProgramCheckSumData>},
    {0x22, &Make<CFirmwareProgrammingModeData>},
    {0x23, &Make<CControlBoardValues>},
    {0x24, &Make<CStoredSetupSoftwareData>},
    {0x25, &Make<CStoredUserParameters>},
    {0x26, &Make<CAmplifierTemperature>},
    {0x27, &Make<CDriveStatusHistoryData>},
    {0x28, &Make<CFaultHandlerParamData>},
    {0x2A, &Make<CDrivePowerUpData>},
    {0x2B, &Make<CFaultRetryParamData>},
    {0x2C, &Make<CControlBoardFirmwareValues>},
    {0x2D, &Make<CStoredMotorData2>},
    {0x2E, &Make<CWaveFormGeneratorData>},
    {0x2F, &Make<CDriveConfigurationData>},
    {0x30, &Make<CFaultRecoveryTimeData>},
    {0x31, &Make<CFaultElapsedTimeData>},
    {0x32, &Make<CVelocityModeData>},
    {0x33, &Make<CVelocityIndicationData>},
    {0x34, &Make<CCommandedInputData>},
    {0x35, &Make<CFaultHandlerDelayParamData>},
    {0x36, &Make<CCommandProfilerValues>},
    {0x37, &Make<CCommandProfilerParameters>},
    {0x38, &Make<CFaultLogCountersData>},
    {0x39, &Make<CFaultLogPageData>},
    {0x3A, &Make<CFaultLogData>},
    {0x3B, &Make<CPositionValues>},
    {0x3C, &Make<CPositionIndicationData>},
    {0x3D, &Make<CAuxiliaryInputs>},
    {0x3E, &Make<CAuxiliaryInputValues>},
    {0x3F, &Make<CHomingConfigurationParameters>},
    {0x40, &Make<CPVTParameters>},
    {0x41, &Make<CPVTData>},
    {0x42, &Make<CMotorFeedbackParameters>},
    {0x43, &Make<CPvtStatus>},
    {0x44, &Make<CApplyBrakeParameters>},
    {0x45, &Make<CAccessControl>},
    {0x46, &Make<CCommTwoParameters>},
    {0x47, &Make<CCanOpenParameters>},
    {0x48, &Make<CTpdoTimerParameters>},
    {0x49, &Make<CCobIdControlParameters>},
    {0x4A, &Make<CPdoConfigurationParameters>},
    {0x4B, &Make<CPdoChangeParameters>},
    {0x4C, &Make<CProgrammableStatusParameters>},
    {0x4D, &Make<CCanOpenCommands>},
    {0x4E, &Make<CFunctionalityIdValues>},
    {0x4F, &Make<CCaptureConfigurationParameters>},
    {0x50, &Make<CCaptureValues>},
    {0x51, &Make<CPvtQuickStatus>},
    {0x52, &Make<CEventUserHistoryResetData>},
    {0x53, &Make<CDeadBandParameters>},
    {0x54, &Make<CDeadBandValues>},
    {0x55, &Make<CFpgaFirmwareBurnData>},
    {0x56, &Make<CSinCosEncoder>},
    {0x57, &Make<CPwmAndDirectionInputParameters>},
    {0x58, &Make<CPwmAndDirectionInputValues>},
    {0x59, &Make<CCamModuleInputValues>},
    {0x5A, &Make<CCamConfiguration>},
    {0x5B, &Make<CCamTableEntryCommandOne>},
    {0x5C, &Make<CCamTableEntryCommandTwo>},
    {0x5D, &Make<CBiQuadFilterOutputValues>},
    {0x5E, &Make<CBiquadFilterParameters>},
    {0x5F, &Make<CNextGearRatio>},
    {0x60, &Make<CRealTimeTriggerConfiguration>},
    {0x61, &Make<CTransmitMessage>},
    {0x62, &Make<CCanTimeStampParameters>},
    {0x63, &Make<CAuxiliaryEncoderValue>},
    {0x64, &Make<CVoltageModeValues>},
    {0x65, &Make<CVoltageModeParameters>},
    {0x66, &Make<CDriveSignatureParameters>},
    {0x67, &Make<CUserMemoryStorageAddress>},
    {0x68, &Make<CUserMemoryStorage>},
    {0x69, &Make<CSerialEncoderAccessWrite>},
    {0x6A, &Make<CSerialEncoderAccessRead>},
    {0x6B, &Make<CSequenceDownloadAddress>},
    {0x6C, &Make<CSequenceDownloadData>},
    {0x6D, &Make<CMotionEngineConfCommand>},
    {0x6E, &Make<CMotionEngineControlCommands>},
    {0x6F, &Make<CMotionEngineStatus>},
    {0x70, &Make<CActiveModeSelectionRequest>},
    {0x71, &Make<CActiveModeStatus>},
    {0x72, &Make<CSummationNodeInputValues>},
    {0x73, &Make<CMotionEngineDynamicProgram>},
    {0x74, &Make<CJoggingParameters>},
    {0x75, &Make<CNetworkAnalogInputValues>},
    {0x76, &Make<CNetworkDigitalOutputValues>},
    {0x77, &Make<CNetworkIOConfigurationParameters>},
    {0x78, &Make<CNetworkDigitalInputValues>},
    {0x79, &Make<CNetworkAnalogOutputValues>},
    {0x7A, &Make<CProgrammableLimitSwitchConfig>},
    {0x7B, &Make<CProgrammableLimitSwitchValues>},
};

}  // namespace

// The order counts: the cells get their values first, then the slots are filled, and only then are
// blocks bound to cells, since the binding calls need the blocks to exist. Addresses inside cells
// are handed out here, so the array has to stay where it is for the life of the store; later
// changes write new values into it.
CTestProjectStore::CTestProjectStore() : cells(kInitialCells)
{
    FirmwareFeatureTable features;
    BuildFirmwareFeatureTable(features);
    // With an empty feature table newestVersion keeps the value it had before this block.
    if (!features.empty()) {
        // The last key in the table's sort order counts as the newest version. A nonzero
        // versionNumber selects the first text form, so 12 gives "X 12 0 0"; with zero, major 3
        // and minor 5 give "TK 3.5".
        const auto& key = features.rbegin()->first;
        newestVersion = key.versionNumber != 0 ? "X " + std::to_string(key.versionNumber) + " 0 0"
                                               : "TK " + std::to_string(key.major) + "." + std::to_string(key.minor);
    }
    for (const Slot& slot : kBlockSlots)
        blocks_[slot.index] = slot.make();
    // Placed after the loop, so the probe block is what remains in its slot whatever the table put
    // there.
    blocks_[kProbeBlock] = std::make_unique<CTextProbeBlock>();
    PowerBoard().BindScaleFactors(cells.data());
    // This is the second element of the array passed to PowerBoard() just above, so both blocks
    // are given the same cell rather than two copies of its value.
    At<CPowerBridge>(0x07).BindScaleFactor(&cells[1]);
    // The limit of 20 matches the rows of kUnitPairs. The braces on entry clear whatever the two
    // pairs below do not set.
    for (uint32_t unit = 0; unit < 20; ++unit) {
        UnitScalingTable::UnitEntry entry{};
        for (int pair = 0; pair < 2; ++pair)
            for (int cell = 0; cell < 2; ++cell) {
                // The four numbers of a row are two pairs laid end to end. For unit 19, pair 1 and
                // cell 0 give position 2, which holds 11, so the entry points at cell 11 (0.001).
                // A negative number becomes a null pointer, the mark for identity. Because the
                // entry holds addresses, a later change to a cell shows through it without another
                // SetUnit.
                const int number = kUnitPairs[unit][pair * 2 + cell];
                entry.pairs[pair][cell] = number < 0 ? nullptr : &cells[number];
            }
        units_.SetUnit(unit, entry);
    }
}

CTestProjectStore::~CTestProjectStore() = default;

// Overwrites this store's project state with that of the other, value by value. Block objects,
// units_ and the cell bindings are not replaced, so pointers into this store still refer to this
// store afterwards. A new project field in the class has to be added here too, or it gets lost in
// both CloneForProject and AdoptProject.
void CTestProjectStore::CopyProjectFrom(CTestProjectStore& other)
{
    for (uint32_t index = 0; index < kSlots; ++index)
        if (blocks_[index] != nullptr)
            blocks_[index]->CopyValuesFrom(*other.blocks_[index]);
    PowerBoard().internalShuntInductance = other.PowerBoard().internalShuntInductance;
    Firmware().motionEngineVersion = other.Firmware().motionEngineVersion;
    Firmware().motionEngineProgramPageSize = other.Firmware().motionEngineProgramPageSize;
    // Assigning the array copies the numbers into the existing cells; the unit entries keep
    // pointing at this store's own cells.
    cells = other.cells;
    // Layouts and levels_ are not copied but worked out again from the version text. An empty text
    // means no version was applied, and then the blocks here keep the layouts they have.
    if (!other.currentVersion.empty())
        ApplyFirmwareVersion(other.currentVersion, false);
    // ApplyFirmwareVersion is skipped for an empty text, so this assignment is what carries an
    // empty version over.
    currentVersion = other.currentVersion;
    projectVersion = other.projectVersion;
    projectConfigurationWord = other.projectConfigurationWord;
    projectHeader = other.projectHeader;
    autoCommutation = other.autoCommutation;
    autoCommutationFromProject = other.autoCommutationFromProject;
    librarySettings = other.librarySettings;
    newestVersion = other.newestVersion;
    spoolerPollingInterval = other.spoolerPollingInterval;
    projectFormat = other.projectFormat;
    migrations = other.migrations;
}

// The new store first gets its own blocks and cells from the constructor, then takes over the
// values, so changes to the clone do not reach this store until AdoptProject is called.
std::unique_ptr<IKdfProjectStore> CTestProjectStore::CloneForProject() const
{
    auto copy = std::make_unique<CTestProjectStore>();
    // The cast is needed because CopyProjectFrom takes a non-const reference while this method is
    // const.
    copy->CopyProjectFrom(const_cast<CTestProjectStore&>(*this));
    return copy;
}

// Takes the values of a clone back into this store; the clone itself stays with the caller. The
// cast to a reference throws std::bad_cast for another kind of store, and does so before anything
// has been copied.
void CTestProjectStore::AdoptProject(IKdfProjectStore& copy)
{
    CopyProjectFrom(dynamic_cast<CTestProjectStore&>(copy));
}

// Sets up each block for the given firmware version and records the level chosen. Returns 1 on
// success, or -1 for a version the feature table does not know.
int32_t CTestProjectStore::ApplyFirmwareVersion(const std::string& text, bool forceSerial)
{
    FirmwareFeatureTable features;
    BuildFirmwareFeatureTable(features);
    std::string version = text;
    MakeUpper(version);
    // Tested before the loop, so an unknown version leaves the layouts, levels_ and currentVersion
    // as they were.
    if (!IsKnownFirmwareVersion(features, version))
        return -1;
    for (uint32_t index = 0; index < kSlots; ++index) {
        CParameterData* block = blocks_[index].get();
        if (block == nullptr)
            continue;
        // Declared inside the loop so that each block starts with an empty list and its level does
        // not depend on the sections of the block before it.
        std::vector<uint32_t> registered;
        const uint32_t mode = block->ListSectionTables(registered);
        const uint32_t level = GetFirmwareFeatureLevel(features, registered, static_cast<int32_t>(mode), version);
        // Level 0 means the feature table offers this block nothing for the version, so its layout
        // is cleared instead of keeping one from an earlier version.
        if (level == 0)
            block->ClearLayout();
        else
            block->ApplySectionLayout(level, forceSerial);
        levels_[index] = level;
    }
    // Stores the text after MakeUpper, which can differ from the text passed in.
    currentVersion = version;
    return 1;
}

// Migrates nothing: it ignores both texts, counts the call and reports success, so a test can
// check how often a migration was requested. The count is part of the copied state, so calls made
// on a clone show up here after AdoptProject.
int32_t CTestProjectStore::MigrateProjectData(const std::string&, const std::string&)
{
    ++migrations;
    return 1;
}

// Setting the flag along with the bytes lets a test tell bytes that arrived through this call from
// those the store began with, even when they are equal.
void CTestProjectStore::SetAutoCommutation(const AutoCommutationBytes& bytes)
{
    autoCommutation = bytes;
    autoCommutationFromProject = true;
}
