#pragma once

// The in-memory image of one drive's parameters: one instance of every
// parameter block and the five user-unit views, the unit scaling every
// packing and typed conversion receives, the version and path texts of the
// open project and the connected drive, and the store lock.
//
// Every parameter id that reaches the server is routed here. Block index:
// (id >> 16) AND 0xFFF for the typed accessors, packing, unpacking and
// sizes; (id >> 16) AND 0x7FF for request descriptors (so request option
// bit 27 does not disturb the lookup). An id with bit 31 set goes to the
// view whose key is id >> 16 (0x8000 to 0x8004).
//
// Locks. The store lock (recursive) guards the block table, every block
// value, the cursors and the texts; every operation below takes it for the
// time it touches blocks, the packing, unpacking and size services of the
// communication thread included. In the server's lock order it comes after
// a session lock and the communication manager's queue lock; the store
// never calls its link (the manager) while it holds the lock, and never
// waits while it holds it. Block locks (queues of image blocks, control
// words, trace samples) are taken inside it.
//
// The store reaches its session's link only through IStoreLink; with no link
// attached it behaves as on an RS-232 link with no drive connected.

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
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
#include "server/blocks/AnalogOutputUserData.h"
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
#include "server/blocks/CommandedUserInhibit.h"
#include "server/blocks/CommutationParameters.h"
#include "server/blocks/CommutationParametersInterface.h"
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
#include "server/blocks/OperationalModeUserInterface.h"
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
#include "server/blocks/RequestDescriptorSource.h"
#include "server/blocks/RestoreDriveParametersData.h"
#include "server/blocks/Rs232Data.h"
#include "server/blocks/ScopeData.h"
#include "server/blocks/ScopeTraceData.h"
#include "server/blocks/ScopeUserData.h"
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
#include "server/projectfiles/ProjectIniFile.h"
#include "server/projectfiles/ProjectResult.h"
#include "server/store/AutoCommutationData.h"
#include "server/store/DriveConfigurationHeader.h"
#include "server/store/ProjectFormatChoice.h"
#include "server/store/StoreLink.h"
#include "server/store/StoreUnitScaling.h"

class CDriveParameterStore : public IRequestDescriptorSource {
public:
    static constexpr uint32_t kBlockTableSize = 130;

    CDriveParameterStore();
    ~CDriveParameterStore() override;
    CDriveParameterStore(const CDriveParameterStore&) = delete;
    CDriveParameterStore& operator=(const CDriveParameterStore&) = delete;

    // The owning session's link; set before the store is shared between
    // threads. Null detaches it.
    void AttachLink(IStoreLink* link) { link_.store(link); }

    // ---- Routing and store-wide operations ----

    // The block in slot `index` (0 to 129), null for an empty slot or an
    // index outside the table. Callers that change blocks directly hold
    // StoreLock().
    CParameterData* BlockAt(uint32_t index) const;
    // The view with key `key` (0x8000 to 0x8004), or null.
    CUserInterface* ViewAt(uint32_t key) const;
    std::recursive_mutex& StoreLock() const { return storeLock; }

    // For each fault-handler pair whose delay has bit 15 set: action := 0,
    // delay := 0 (directly, without marking). No lock of its own.
    void ResetPairedFields();
    // CParameterData::ResetValues(flag) on every block, ascending index. No
    // lock of its own.
    void BroadcastResetValues(uint32_t flag, uint32_t unused = 0);
    // Repairs the motor's maximum speed and derives 0x1D004B from the motor
    // type. No lock of its own.
    void UpdateDerivedValues();

    // ---- Typed accessors (PARAMETER_ERRORS results) ----

    int32_t GetParameterValueInt(uint32_t id, int32_t& value);
    int32_t SetParameterValueInt(uint32_t id, int32_t value);
    int32_t GetParameterValueFloat(uint32_t id, float& value);
    int32_t SetParameterValueFloat(uint32_t id, float value);
    int32_t GetParameterValueDouble(uint32_t id, double& value);
    int32_t SetParameterValueDouble(uint32_t id, double value);
    int32_t GetParameterValueLongLong(uint32_t id, int64_t& value);
    int32_t SetParameterValueLongLong(uint32_t id, int64_t value);
    int32_t GetParameterString(uint32_t id, std::string& value);
    int32_t SetParameterString(uint32_t id, const std::string& value);
    // 0x100000 and 0x550000 queue an image block on the firmware and FPGA
    // programming blocks; other ids do nothing.
    void SetParameterValueByteArray(uint32_t id, uint32_t count, const uint8_t* bytes);
    // 0x40083 to 0x40089 copy up to `count` trace bytes to the buffer's
    // start; other ids leave it untouched.
    void GetParameterValueByteArray(uint32_t id, uint32_t count, uint8_t* buffer);
    // Whether a firmware text names a mode firmware new enough for the
    // derived values prepared before a project write.
    static bool IsModeName(std::string text);
    // Sets both parameter-set signatures (0x660003, 0x660004) to 1.
    void MarkParameterSetsChanged();
    // A mark of the values callers have set so far (it grows with every
    // typed set), and whether a value of the block of `id` was set after
    // `mark` was taken. Each takes the store lock.
    uint64_t ChangeMark() const;
    bool ChangedSince(uint32_t id, uint64_t mark) const;

    // ---- Services of the communication manager ----

    // operation 1 read, 0 write. The request option bits 25 to 29 are
    // ignored; the empty descriptor for an id without a block.
    ParameterEntry GetRequestDescriptor(uint8_t operation, uint32_t id) override;
    // The ids a request of `id` sends parameter by parameter.
    void GetBlockIds(uint32_t id, uint8_t readFlag, std::vector<uint32_t>& ids);
    ByteList GetPackedBytes(uint32_t id);
    ByteList GetPackedBlockParts(uint32_t id);
    // A reply that filled the power board values reports, once the store
    // lock is released, the scale factors its values could not give.
    int32_t UnpackReply(uint32_t id, ByteList bytes, uint32_t option);
    // UnpackReply, unless a caller set a value of the id's block after
    // `mark` (ChangeMark) was taken: then nothing is unpacked and `skipped`
    // is set. The test and the unpacking are one step under the store lock.
    int32_t UnpackReplySince(uint32_t id, ByteList bytes, uint32_t option, uint64_t mark, bool& skipped);
    int32_t UnpackBlockReply(uint32_t id, ByteList bytes, uint32_t option);
    // Reports through the link (a log line and PARAMETER_DATA_CRC_FAILED_EVENT
    // with the factor mask as its value) the scale factors the power board's
    // last values could not give. Call it without holding the store lock.
    void ReportUnderivedFactors();
    // A project log that was not written: a line in the communication log
    // (nothing when `notice` is empty). Call it without the store lock.
    void ReportProjectLogNotice(const std::string& notice);
    uint32_t GetDataSize(uint32_t id);
    uint32_t SumFieldSizes(uint32_t id);
    // Project write: StartWriteIteration once, then NextWritableBlock until
    // 0. Project read: StartReadIteration, then NextReadableBlock until 0.
    uint32_t StartWriteIteration();
    uint32_t NextWritableBlock();
    uint32_t StartReadIteration();
    uint32_t NextReadableBlock();

    // ---- Firmware identification ----

    // Activates in every block the layout its feature level gives the text
    // (falling back to the identification text, then to the drive's numeric
    // version read over the link). 1 when a version was recognised, -1
    // when none was (the layouts then stay as the identification text left
    // them).
    int32_t ApplyFirmwareVersion(std::string text, bool forceSerial);
    // Selects the layouts of a text that ApplyFirmwareVersion recognised (a
    // store's drive version text) in one step under the store lock, without
    // asking the drive. `linkType` comes from LinkTypeForLayouts, taken
    // before the store lock.
    void ApplyRecognisedVersion(const std::string& text, PELLIX_COMMUNICATION_INTERFACES linkType);
    PELLIX_COMMUNICATION_INTERFACES LinkTypeForLayouts() const { return LinkInterfaceType(); }
    // The second store that project opens and saves work in
    // (CStoreKdfProject::CopyOf), kept between them so that its blocks and
    // layouts are built once rather than for every open and save. Taking it
    // hands it out (a new one while it is out); giving it back keeps it for
    // the next. `fresh` asks for a newly built one (the kept one goes).
    std::unique_ptr<CDriveParameterStore> TakeProjectScratch(bool fresh = false);
    void ReturnProjectScratch(std::unique_ptr<CDriveParameterStore> scratch);
    void InitLatestVersionTexts();
    std::string GetDriveIdentification();
    std::string GetDriveVersionText() const;
    // The open project's version text, or the drive's when there is none.
    std::string GetProjectVersionText() const;
    void SetProjectVersionText(std::string text);
    std::string GetLatestVersionText() const;
    std::string GetLatestVariantVersionText() const;
    // Bit 0 torque, bit 1 velocity, bit 2 position mode firmware.
    uint32_t GetDriveModeFlags() const { return driveModeFlags.load(); }
    // SetDefaults on the six stored sets, then remembers 0x2C000C.
    void LoadEpromParametersDefaults();

    // ---- Project files ----
    // Each runs on the caller's thread; the caller keeps other users of the
    // store out meanwhile (the layouts change for the time of a project).

    // Queues reads of the drive's parameter-set signatures (when the
    // firmware has them), then saves the project under the name `file`
    // holds, in the format ChooseProjectSaveFormat gives. The text format
    // goes into `file`, which the caller saves after adding its own
    // sections; the other formats are written to disk here.
    ProjectSaveResult SaveProject(CProjectIniFile& file, int32_t checkForUpdate);
    // Reads the project `file` names, in the format its first line shows.
    // Only a fixed-width file read whole makes later saves use that format.
    // In every case the CANopen node id then follows the project's drive
    // address.
    ProjectResult OpenProject(CProjectIniFile& file);
    // After every open: the CANopen node id from the drive address.
    ProjectResult TakeNodeId(ProjectResult result);
    // The fixed-width format. The writer reports every value it had to cut
    // and a file it could not write; the reader refuses a file whose
    // version names no known firmware or that ends too soon, and changes
    // nothing then but the layouts, which follow the drive again.
    ProjectResult WriteLegacyProject(const std::string& path, int32_t checkForUpdate);
    ProjectResult ReadLegacyProject(const std::string& path);
    // The text format into `file`, with the project's layouts for the time
    // of the writing.
    ProjectResult WriteKdfProject(CProjectIniFile& file, int32_t checkForUpdate);

    // ---- Project value migration and derived values ----
    // Each takes the store lock for the time it changes blocks.

    // Moves the values of a project of the firmware `projectText` names to
    // where the firmware `targetText` names expects them, version step by
    // version step. 0 when the user units of the 7.1 step could not be
    // carried over (they were reset; the later steps are not done), else 1.
    int32_t MigrateProjectData(std::string projectText, std::string targetText);
    // Multiplies the position loop gains and the command profiler change
    // limits by a / b. False, and nothing changes, when b is 0 or the
    // factor is not a finite number.
    bool RescaleValues(double a, double b);
    // The corrections a project needs before it is written to a drive after
    // a firmware update: input masks, the external shunt resistance from
    // the bus over-voltage, the phase detect action of firmware without a
    // separate commutation response time.
    void PrepareProjectForWrite();
    // Brings the packed commutation words and the commutation values in
    // step, whichever of them the active firmware carries; limits the motor
    // commutation type.
    void SyncDerivedMotorValues();

    // ---- Library settings text ----

    void SetOrvaneSettings(std::string text);
    std::string GetOrvaneSettings() const;

    // ---- Blocks and views, in construction order ----

    CDigitalInputData digitalInputData;
    CDeadBandParameters deadBandParameters;
    CDeadBandValues deadBandValues;
    CFaultHandlerDelayParamData faultHandlerDelayParamData;
    CCommandProfilerValues commandProfilerValues;
    CCommandProfilerParameters commandProfilerParameters;
    CFaultElapsedTimeData faultElapsedTimeData;
    CFaultRecoveryTimeData faultRecoveryTimeData;
    CFaultRetryParamData faultRetryParamData;
    CDrivePowerUpData drivePowerUpData;
    CFaultHandlerParamData faultHandlerParamData;
    CStoredUserParameters storedUserParameters;
    CStoredUserUnits storedUserUnits;
    CCommandedInputData commandedInputData;
    CAnalogOutputData analogOutputData;
    CCurrentLoopData currentLoopData;
    CCurrentLoopControlData currentLoopControlData;
    CScopeData scopeData;
    CScopeTraceData scopeTraceData;
    CRs232Data rs232Data;
    CPositionLoopData positionLoopData;
    CAnalogOutValue analogOutValue;
    CAnalogInputs analogInputs;
    CPowerBridge powerBridge;
    CFeedbackSensors feedbackSensors;
    CInternalCLValues internalCLValues;
    CInternalCommutationValues internalCommutationValues;
    CCommutationParameters commutationParameters;
    CStatusData statusData;
    CStoreDriveParametersData storeDriveParametersData;
    CRestoreDriveParametersData restoreDriveParametersData;
    CFirmwareBurnData firmwareBurnData;
    CFpgaFirmwareBurnData fpgaFirmwareBurnData;
    CDigitalOutputData digitalOutputData;
    CAmplifierEnableData amplifierEnableData;
    CAnalogInputData analogInputData;
    CEncoderData encoderData;
    CDigitalOutputValue digitalOutputValue;
    CDigitalInputValue digitalInputValue;
    CPowerBoardValues powerBoardValues;
    CVoltageProtectionData voltageProtectionData;
    CAmplifierTemperatureData amplifierTemperatureData;
    CDriveStatusReset driveStatusReset;
    CStoredMotorData storedMotorData;
    COperationalModeData operationalModeData;
    CProgramCheckSumData programCheckSumData;
    CFirmwareProgrammingModeData firmwareProgrammingModeData;
    CControlBoardValues controlBoardValues;
    CStoredSetupSoftwareData storedSetupSoftwareData;
    CAmplifierTemperature amplifierTemperature;
    CDriveStatusHistoryData driveStatusHistoryData;
    CControlBoardFirmwareValues controlBoardFirmwareValues;
    CStoredMotorData2 storedMotorData2;
    CWaveFormGeneratorData waveFormGeneratorData;
    CDriveConfigurationData driveConfigurationData;
    CVelocityModeData velocityModeData;
    CVelocityLoopControlData velocityLoopControlData;
    CVelocityIndicationData velocityIndicationData;
    // The block indexes at which the project-write and project-read
    // iterations stand.
    uint32_t writeCursor = 0;
    uint32_t readCursor = 0;
    CScopeUserData scopeUserData;
    CAnalogOutputUserData analogOutputUserData;
    CFaultLogCountersData faultLogCountersData;
    CFaultLogData faultLogData;
    CFaultLogPageData faultLogPageData;
    CCommutationParametersInterface commutationParametersInterface;
    CPositionValues positionValues;
    CPositionIndicationData positionIndicationData;
    CAuxiliaryInputs auxiliaryInputs;
    CAuxiliaryInputValues auxiliaryInputValues;
    COperationalModeUserInterface operationalModeUserInterface;
    CHomingConfigurationParameters homingConfigurationParameters;
    CCommandedUserInhibit commandedUserInhibit;
    CPVTParameters pvtParameters;
    CPVTData pvtData;
    CMotorFeedbackParameters motorFeedbackParameters;
    CPvtStatus pvtStatus;
    CApplyBrakeParameters applyBrakeParameters;
    CAccessControl accessControl;
    CCommTwoParameters commTwoParameters;
    CProgrammableStatusParameters programmableStatusParameters;
    CCanOpenParameters canOpenParameters;
    CTpdoTimerParameters tpdoTimerParameters;
    CPdoChangeParameters pdoChangeParameters;
    CCobIdControlParameters cobIdControlParameters;
    CPdoConfigurationParameters pdoConfigurationParameters;
    CCanOpenCommands canOpenCommands;
    CFunctionalityIdValues functionalityIdValues;
    CCaptureConfigurationParameters captureConfigurationParameters;
    CCaptureValues captureValues;
    CPvtQuickStatus pvtQuickStatus;
    CEventUserHistoryResetData eventUserHistoryResetData;
    CSinCosEncoder sinCosEncoder;
    CPwmAndDirectionInputParameters pwmAndDirectionInputParameters;
    CPwmAndDirectionInputValues pwmAndDirectionInputValues;
    CCamModuleInputValues camModuleInputValues;
    CCamConfiguration camConfiguration;
    CCamTableEntryCommandOne camTableEntryCommandOne;
    CCamTableEntryCommandTwo camTableEntryCommandTwo;
    CBiquadFilterParameters biquadFilterParameters;
    CBiQuadFilterOutputValues biQuadFilterOutputValues;
    CNextGearRatio nextGearRatio;
    CRealTimeTriggerConfiguration realTimeTriggerConfiguration;
    CTransmitMessage transmitMessage;
    CCanTimeStampParameters canTimeStampParameters;
    CAuxiliaryEncoderValue auxiliaryEncoderValue;
    CVoltageModeValues voltageModeValues;
    CVoltageModeParameters voltageModeParameters;
    CDriveSignatureParameters driveSignatureParameters;
    CUserMemoryStorageAddress userMemoryStorageAddress;
    CUserMemoryStorage userMemoryStorage;
    CSerialEncoderAccessWrite serialEncoderAccessWrite;
    CSerialEncoderAccessRead serialEncoderAccessRead;
    CMotionEngineConfCommand motionEngineConfCommand;
    CMotionEngineControlCommands motionEngineControlCommands;
    CMotionEngineStatus motionEngineStatus;
    CSequenceDownloadAddress sequenceDownloadAddress;
    CSequenceDownloadData sequenceDownloadData;
    CActiveModeStatus activeModeStatus;
    CActiveModeSelectionRequest activeModeSelectionRequest;
    CSummationNodeInputValues summationNodeInputValues;
    CMotionEngineDynamicProgram motionEngineDynamicProgram;
    CJoggingParameters joggingParameters;
    CNetworkAnalogInputValues networkAnalogInputValues;
    CNetworkDigitalOutputValues networkDigitalOutputValues;
    CNetworkIOConfigurationParameters networkIOConfigurationParameters;
    CNetworkDigitalInputValues networkDigitalInputValues;
    CNetworkAnalogOutputValues networkAnalogOutputValues;
    CProgrammableLimitSwitchConfig programmableLimitSwitchConfig;
    CProgrammableLimitSwitchValues programmableLimitSwitchValues;

    // ---- Project and drive state ----

    // 1 when the open project came from the fixed-width format.
    uint32_t projectFormat = 0;
    AutoCommutationData projectAutoCommutation;
    // The byte a text project keeps after the record.
    uint8_t projectAutoCommutationTail = 0;
    bool projectAutoCommutationPresent = false;
    DriveConfigurationHeader projectConfiguration;
    std::string driveDatabasePath;
    std::string defaultProjectPath;
    // CANopen type definitions of the device configuration export:
    // object index -> (type-definition number, name).
    std::map<uint32_t, std::pair<uint32_t, std::string>> typeDefinitions;
    // 0x2C000C as it stood when the project was taken from the drive or the
    // defaults were loaded.
    uint32_t projectConfigurationWord = 0;
    StoreUnitScaling unitScaling;

private:
    struct Target {
        CParameterData* block = nullptr;
        CUserInterface* view = nullptr;
    };
    template <class Ops>
    int32_t GetTyped(uint32_t id, typename Ops::Value& value);
    template <class Ops>
    int32_t SetTyped(uint32_t id, const typename Ops::Value& value);

    // The block or view of a typed access; false for OUT_OF_RANGE. Caller
    // holds the store lock.
    bool Route(uint32_t id, Target& target) const;
    CParameterData* BlockOf(uint32_t id) const { return BlockAt((id >> 16) & 0xFFF); }
    // The raw value of `id` without consuming a queued word; 0 when none.
    uint32_t PeekValue(uint32_t id);
    // The link's interface type; RS-232 without a link. Called without the
    // store lock.
    PELLIX_COMMUNICATION_INTERFACES LinkInterfaceType() const;
    // Applies to every block the layout the feature table gives `text`;
    // the caller holds the store lock.
    void ApplyLayouts(const FirmwareFeatureTable& table, const std::string& text, bool forceSerial,
                      PELLIX_COMMUNICATION_INTERFACES linkType);
    // What a recognised version sets besides the layouts; under the lock.
    void TakeVersionText(const std::string& text);
    // The drive's numeric version text from 0x2C000A, 0x2C0009, 0x2C000B and
    // 0x2C000C.
    std::string NumericVersionText();

    std::array<CParameterData*, kBlockTableSize> blockTable{};
    std::map<uint32_t, CUserInterface*> viewTable;
    mutable std::recursive_mutex storeLock;
    std::mutex scratchLock;  // guards projectScratch
    std::unique_ptr<CDriveParameterStore> projectScratch;
    // Change marks of the typed sets: a counter, the mark of each block's
    // last set, and that of the last set through a user-unit view (which
    // counts for every block). Guarded by storeLock.
    uint64_t changeCounter = 0;
    std::array<uint64_t, kBlockTableSize> blockChangeMarks{};
    uint64_t viewChangeMark = 0;
    std::atomic<IStoreLink*> link_{nullptr};
    std::atomic<uint32_t> driveModeFlags{1};
    std::string projectVersionText;
    std::string driveVersionText;
    std::string latestVersionText;
    std::string latestVariantVersionText;
    std::string orvaneSettings;
};

// The request descriptor of `id` in the most recently constructed store that
// still exists (the empty descriptor when none does).
ParameterEntry GetCurrentStoreRequestDescriptor(uint8_t operation, uint32_t id);

// Whether a firmware image is a boot loader image: every image may be.
bool IsBootloaderFirmware(const std::string& text);
