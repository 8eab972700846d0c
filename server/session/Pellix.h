#pragma once

// The COM class of the drive-access server: every call another program makes
// arrives here as a method of IPellix, and every error the server reports
// leaves here as "ErrorEvent" of _IPellixErrorEvents.
//
// The class holds no drive logic. A method checks its arguments, converts
// texts (Windows-1252 inside, UTF-16 outside) and records, and hands the
// call to the object's drive session, its store or its link. A method whose
// area the session does not carry yet answers E_NOTIMPL after its argument
// checks (grep for kAwaitingSession in Pellix.cpp; the comment beside each
// names the area).
//
// Events: each object fires on its own sinks. ErrorEventCallback() is the
// callback that the object's session gets; nothing is module-wide, so with
// several objects in one process every session's events reach only the
// sinks of the object that owns it.
//
// Threading: methods run on the caller's thread, from any thread, several
// at once ("both"). Sinks are called on the firing thread, each held by a
// reference for the call, with no lock held.

#include "interfaces/IPellix.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ProvideClassInfo.h"
#include "platform/com/Registration.h"
#include "platform/com/TypeInfo.h"
#include "server/session/SessionErrorCallback.h"

#include <memory>

class CDriveSession;

class CPellix final
    : public qvx::com::ComClass<CPellix, qvx::com::IDispatchImpl<CPellix, IPellix>, IConnectionPointContainer,
                                qvx::com::IProvideClassInfo2Impl<DIID__IPellixErrorEvents, CPellix>> {
public:
    CPellix();
    ~CPellix() override;

    // What the server library registers for this class.
    static const qvx::com::ServerRecord& Registration();
    // IDispatch by dispid and by name (dispids 9, 25 and 28 are unused).
    static const qvx::com::DispatchTable& DispatchMap();
    // Type information built from the dispatch table: IPellix (GetTypeInfo)
    // and the class with IPellix and _IPellixErrorEvents (GetClassInfo).
    HRESULT CreateTypeInfo(ITypeInfo** ppTInfo);
    HRESULT CreateClassTypeInfo(ITypeInfo** ppTInfo);

    // Raises "ErrorEvent" on every sink connected when firing starts. A
    // failing sink does not stop the others; its exception record becomes
    // the thread's error information. Answers the last failure, else S_OK.
    HRESULT Fire_ErrorEvent(ERROR_EVENTS ErrorCode, LONG ErrorValue);
    // The callback for this object's session: fires on this object only and
    // drops the result (no caller could act on it).
    SessionErrorCallback ErrorEventCallback();
    // The callback for the session's project-file events: fires them on
    // this object on the calling thread, the reason (when there is one) as
    // that thread's error information while the sinks are called (a sink
    // takes it with GetErrorInfo); no error information is left afterwards.
    SessionFileErrorCallback FileErrorEventCallback();

    // IConnectionPointContainer: _IPellixErrorEvents and IPropertyNotifySink
    // (the latter is never fired), found by interface or enumerated in that
    // order.
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

    // IPellix, in dispid order.
    HRESULT GetParameterValueInt(LONG Parameter, LONG* Value, PARAMETER_ERRORS* Error) override;
    HRESULT GetParameterValueDouble(LONG Parameter, DOUBLE* Value, PARAMETER_ERRORS* Error) override;
    HRESULT SetParameterValueInt(LONG Parameter, LONG Value, PARAMETER_ERRORS* Error) override;
    HRESULT GetParameterString(LONG Parameter, BSTR* String, PARAMETER_ERRORS* Error) override;
    HRESULT SetParameterString(LONG Parameter, BSTR String, PARAMETER_ERRORS* Error) override;
    HRESULT WriteParameterToDrive(LONG Parameter, LONG* Result) override;
    HRESULT InitComPort(PELLIX_INTERFACE_ERRORS* Result) override;
    HRESULT AttemptToConnect() override;
    HRESULT GetNumberOfDigitalInputs(LONG* NumberOfDigitalInputs) override;
    HRESULT GetNumberOfDigitalOutputs(LONG* NumberOfDigitalOutputs) override;
    HRESULT GetNumberOfAnalogInputs(LONG* NumberOfAnalogInputs) override;
    HRESULT GetNumberOfAnalogOutputs(LONG* NumberOfAnalogOutputs) override;
    HRESULT OpenProject(BSTR ProjectName, LONG* Status) override;
    HRESULT Disconnect(LONG* Result) override;
    HRESULT SaveProject(BSTR ProjectName, LONG CheckForUpdate) override;
    HRESULT GetConnectionStatus(LONG* Status) override;
    HRESULT GetDriveMode(DRIVE_CONTROL_LOOP_MODES* DriveMode) override;
    HRESULT GetDriveModeState(DRIVE_CONTROL_LOOP_MODES* DriveModeState) override;
    HRESULT SetParameterValueDouble(LONG Command, DOUBLE Value, PARAMETER_ERRORS* Error) override;
    HRESULT SetAutoCommutationData(VARIANT* AutoCommData) override;
    HRESULT GetAutoCommutationData(VARIANT* AutoCommData) override;
    HRESULT ClearTraceData() override;
    HRESULT SetRollModeBlockSize(LONG Size) override;
    HRESULT GetTraceData(LONG TraceDepth, DOUBLE* TraceData) override;
    HRESULT GetTraceDataSize(LONG* TraceSize) override;
    HRESULT SetParameterValueByteArray(LONG Parameter, LONG Size, BYTE* ByteArray) override;
    HRESULT ExtendTimeOut() override;
    HRESULT GetFirmwareBurnProgress(LONG* ErrorCode, BSTR* ErrorString, LONG* Progress) override;
    HRESULT SetNormalTimeOut() override;
    HRESULT WriteProjectToDrive(LONG* Result) override;
    HRESULT StoreDriveParameter() override;
    HRESULT RestoreDriveParameter() override;
    HRESULT ReadProjectFromDrive(LONG* Result) override;
    HRESULT ClearFirmwareBurnData() override;
    HRESULT IsAvailable(LONG Parameter, LONG* Result) override;
    HRESULT GetParameterValueFloat(LONG Parameter, FLOAT* Value, PARAMETER_ERRORS* Error) override;
    HRESULT SetParameterValueFloat(LONG Parameter, FLOAT Value, PARAMETER_ERRORS* Error) override;
    HRESULT GetComPort(BSTR* ComPort) override;
    HRESULT SetComPort(BSTR ComPort, PELLIX_INTERFACE_ERRORS* Result) override;
    HRESULT GetBaudRate(BSTR* BaudRate) override;
    HRESULT SetBaudRate(BSTR BaudRate, PELLIX_INTERFACE_ERRORS* Result) override;
    HRESULT SetDriveAddress(LONG Address) override;
    HRESULT SetDriveDatabasePath(BSTR DatabasePath) override;
    HRESULT SetDefaultProjectPath(BSTR Path) override;
    HRESULT GetDriveValues(VARIANT* DriveValues) override;
    HRESULT SetDisableBridgeOption(LONG Option) override;
    HRESULT CommandDisableBridge() override;
    HRESULT CommandEnableBridge() override;
    HRESULT PurgeRxQueue() override;
    HRESULT SetDriveCommunicationInterface(PELLIX_COMMUNICATION_INTERFACES Interface,
                                           PELLIX_INTERFACE_ERRORS* Error) override;
    HRESULT ReadByteArray(LONG BytesToRead, LONG* BytesRead, BYTE* Array, PELLIX_INTERFACE_ERRORS* Error) override;
    HRESULT WriteByteArray(LONG BytesToWrite, BYTE* Array, PELLIX_INTERFACE_ERRORS* Error) override;
    HRESULT BurnFirmwareFile(BSTR UpgradeFileName, BSTR DowngradeFileName, LONG ReconfigureDrive,
                             BURN_FIRMWARE_CODES* BurnError, PELLIX_INTERFACE_ERRORS* Result) override;
    HRESULT AbortFirmwareBurn(PELLIX_INTERFACE_ERRORS* Result) override;
    HRESULT GetDriveCommunicationInterface(PELLIX_COMMUNICATION_INTERFACES* Interface,
                                           PELLIX_INTERFACE_ERRORS* Error) override;
    HRESULT GetDriveAddress(LONG* DriveAddress) override;
    HRESULT GetVersion(BSTR* Version) override;
    HRESULT ReadParameterFromDrive(ULONG Command, LONG* Result) override;
    HRESULT GetFaultActionsAvailable(LONG Parameter, UINT* available) override;
    HRESULT SetDriveControlLoopMode(ULONG ControlLoopMode, PARAMETER_ERRORS* Result) override;
    HRESULT GetStatusOfPvtPointsSent(PVT_STATUS* PvtStatus) override;
    HRESULT SendPvtPointsToDrive(PvtDataStruct* PvtDataArray, LONG NumberOfPvtPoints,
                                 PVT_SPOOLER_ERRORS* SpoolerError) override;
    HRESULT ClearPvtBuffer(USHORT InDrive, USHORT InSpooler) override;
    HRESULT InitializePvt() override;
    HRESULT GetNumberOfPvtPointsInDrive(LONG* NumberOfPoints, PVT_STATUS* PvtStatus) override;
    HRESULT StartPvtMotion(UINT CobId) override;
    HRESULT EnableQuickStop(SHORT Enable) override;
    HRESULT ActivateHomingMethod(UINT Active) override;
    HRESULT LoadEpromParametersDefaults() override;
    HRESULT GetParameterValueLongLong(LONG Parameter, LONGLONG* Value, PARAMETER_ERRORS* Error) override;
    HRESULT SetParameterValueLongLong(LONG Parameter, LONGLONG Value, PARAMETER_ERRORS* Error) override;
    HRESULT SetBridgeState(USHORT PowerOn, USHORT PositiveDirectionEnable, USHORT NegativeDirectionEnable) override;
    HRESULT GetNumberOfPointsInPvtSpooler(ULONG* NumberOfPoints) override;
    HRESULT GetLastPvtPointSentToDrive(PvtDataStruct* LastPvtPoint) override;
    HRESULT GetPvtQuickStatus(USHORT* PvtQuickStatus, ULONG* Result) override;
    HRESULT EnablePvtSpooler(USHORT Enable) override;
    HRESULT GetOrvaneSettings(BSTR* Settings) override;
    HRESULT SetOrvaneSettings(BSTR Settings) override;
    HRESULT Connect(ULONG Id, BSTR FileName, LONG* Status) override;
    HRESULT ArmPvtGenerator(PVT_ARM_WARNINGS* PvtArmStatus) override;
    HRESULT SendWriteMessage(ULONG CobId, BYTE* Data, BYTE LengthOfData, ULONG* Status) override;
    HRESULT SendReadMessage(ULONG CobId, BYTE* Data, BYTE LengthOfData, LONG* ReceivedByteCount,
                            ULONG* Status) override;
    HRESULT MessageVerifiedSentStatus(ULONG Handle, ULONG* MessageStatus, ULONG TimeOut, ULONG* Sent) override;
    HRESULT WriteParameterVerifiedToDrive(ULONG Command, ULONG* Handle, LONG* Result) override;
    HRESULT ReadParameterVerifiedFromDrive(ULONG Command, ULONG* Handle, LONG* Result) override;
    HRESULT CompareCurrentProjectAndDriveProjectSignature(LONG* CompareResult) override;
    HRESULT GetExtendPosition(DOUBLE* ExtendPosition, LONG* Result) override;
    HRESULT CompareTheProjectVersionAndTheDriveVersion(LONG* CompareResult) override;
    HRESULT GetLastPvtPointConsumedByTheDrive(PvtDataStruct* LastPvtPoint) override;
    HRESULT GetNetworkDevices(LONG MaxNumDevices, LONG* NumDevices, ULONG* DeviceList,
                              PELLIX_INTERFACE_ERRORS* Error) override;
    HRESULT InitComPortByID(ULONG Id, PELLIX_INTERFACE_ERRORS* Result) override;
    HRESULT ReadUserMemoryStorage(UINT StartAdress, UINT NumberOfWords, BYTE* ReadBuffer, UINT* Result) override;
    HRESULT WriteUserMemoryStorage(UINT StartAddress, UINT NumberOfWords, BYTE* WriteBuffer, UINT* Result) override;
    HRESULT SendMessageToDrive(LONG Read, BYTE* DataBuffer, UINT DataLength, UINT ResponseLength,
                               LONG* Result) override;
    HRESULT SerialEncoderAccess(SerialEncoderCommands CommandEnum, ULONG MemoryAddress, USHORT* Buffer,
                                UINT* BufferSize, ULONG* Result) override;
    HRESULT GetPdoConfiguration(PdoTypes PdoType, PdoConfiguration* Pdos, LONG* Result) override;
    HRESULT SetPdoConfiguration(PdoTypes PdoType, PdoConfiguration* Pdos, LONG* Result) override;
    HRESULT GetCanObjects(CanObjectTypes ObjectType, UINT* NumberOfCanObjects, CanObject* CanObjects,
                          LONG* Result) override;
    HRESULT GetParameterValueByteArray(LONG Parameter, LONG Size, BYTE* ByteArray) override;
    HRESULT GetCaptureStates(CaptureStates* States, DriveUpdateOptions Option, LONG* Result) override;
    HRESULT SetCaptureStates(CaptureStates States, DriveUpdateOptions Option, LONG* Result) override;
    HRESULT GetAuxiliaryEncoderIndexState(AuxiliaryEncoderIndexStates* State, DriveUpdateOptions Option,
                                          LONG* Result) override;
    HRESULT SetAuxiliaryEncoderIndexState(AuxiliaryEncoderIndexStates State, DriveUpdateOptions Option,
                                          LONG* Result) override;
    HRESULT GetPwmInputState(PwmInputStates* PwmInputState, DriveUpdateOptions Option, LONG* Result) override;
    HRESULT SetPwmInputState(PwmInputStates State, DriveUpdateOptions Option, LONG* Result) override;
    HRESULT GetPwmDirectionState(PwmDirectionStates* State, DriveUpdateOptions Option, LONG* Result) override;
    HRESULT SetPwmDirectionState(PwmDirectionStates State, DriveUpdateOptions Option, LONG* Result) override;
    HRESULT GetDriveModeConfiguration(LoopConfigurations LoopConfiguration, DriveModeConfiguration* Configuration,
                                      DriveUpdateOptions Option, LONG* Result) override;
    HRESULT SetDriveModeConfiguration(LoopConfigurations Configuration, DriveModeConfiguration ModeConfiguration,
                                      DriveUpdateOptions Option, LONG* Result) override;
    HRESULT GetActiveDriveMode(ActiveDriveMode* DriveMode, DriveUpdateOptions Option, LONG* Result) override;
    HRESULT SetActiveDriveMode(ActiveDriveMode DriveMode, DriveUpdateOptions Option, LONG* Result) override;
    HRESULT IsProjectVersionEarlierThan(ProjectVersions ProjectVersion, CHAR* Result) override;
    HRESULT ConvertProjectVersionTo(ProjectVersions ProjectVersion, CHAR* Result) override;
    HRESULT PutStorage(StorageTypes StorageType, ULONG Length, BYTE* DataArray, ULONG* Result) override;
    HRESULT GetStorage(StorageTypes StorageType, ULONG Length, BYTE* DataArray, ULONG* Result) override;
    HRESULT GetStorageLength(StorageTypes StorageType, ULONG* Length, ULONG* Result) override;
    HRESULT ActivateJogging(JogDirections JogDirection, USHORT JogSelection, LONG* Result) override;
    HRESULT EnterMode(EnterModes Mode, LoopConfigurations LoopConfiguration, LONG Enter, LONG* Result) override;
    HRESULT IsDriveProjectVersionEarlierThan(ProjectVersions ProjectVersion, CHAR* Result) override;

private:
    // Automation has no records by value here: IDispatch callers pass these
    // three records as byte arrays of exactly the record's size.
    HRESULT SetCaptureStatesByRef(CaptureStates* States, DriveUpdateOptions Option, LONG* Result);
    HRESULT SetDriveModeConfigurationByRef(LoopConfigurations Configuration, DriveModeConfiguration* ModeConfiguration,
                                           DriveUpdateOptions Option, LONG* Result);
    HRESULT SetActiveDriveModeByRef(ActiveDriveMode* DriveMode, DriveUpdateOptions Option, LONG* Result);
    // The PDO configuration through IDispatch: without a mapping array.
    HRESULT GetPdoConfigurationByDispatch(PdoTypes PdoType, PdoConfiguration* Pdos, LONG* Result);
    HRESULT SetPdoConfigurationByDispatch(PdoTypes PdoType, PdoConfiguration* Pdos, LONG* Result);

public:
    // The object's session, for an in-process owner that wires parts of it
    // (a test puts its own firmware engine behind it).
    CDriveSession& Session() { return *m_session; }

private:
    // Declared before anything a session would own, so that they outlive it:
    // the session's threads may fire until the session has ended.
    qvx::com::ConnectionPoint m_errorEvents{*this, DIID__IPellixErrorEvents};
    qvx::com::ConnectionPoint m_propertyNotify{*this, IID_IPropertyNotifySink};

    // The drive session behind every method: it lives as long as the object
    // and ends (with its threads) before the connection points.
    std::unique_ptr<CDriveSession> m_session;
};
