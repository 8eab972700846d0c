/*
 * Lets a client drive the server through one abstract table: it obtains the interface by IID and
 * calls the slots directly, or goes by dispid through the inherited IDispatch entries. Requests
 * travel in by value, as BSTRs or through buffers, and answers come back through pointers the
 * caller supplies, with the HRESULT kept apart from the domain code, so a caller has two results
 * to look at. The event struct points the other way: the client implements it and the server calls
 * its Invoke. Both structs hold no data, and lifetime goes through AddRef and Release, not through
 * delete.
 */
#pragma once

// The dual interface of the drive-access server and its event dispinterface.
//
// IPellix is the binary contract of early-bound clients: after the seven
// IUnknown and IDispatch entries its table holds the 119 methods in
// ascending dispid order (1 to 122; 9, 25 and 28 are unused), so neither the
// order nor a parameter type may change. Widths are the Windows ones (LONG,
// ULONG, UINT are 32-bit), texts are UTF-16 BSTRs, records travel through
// the caller's memory. Every method answers an HRESULT; the domain result is
// in the out-parameters, as a rule the last one (the retval of automation).

#include "interfaces/Identifiers.h"
#include "interfaces/PellixTypes.h"
#include "platform/com/Dispatch.h"

// dispid of "ErrorEvent" (ERROR_EVENTS ErrorCode, long ErrorValue) on
// _IPellixErrorEvents.
inline constexpr DISPID DISPID_ErrorEvent = 1;

// The outgoing events: a dispinterface, reached only through
// IDispatch::Invoke with DISPID_ErrorEvent.
struct _IPellixErrorEvents : IDispatch {
    // iid and BaseInterface are a static member and an alias, so they take no room in an object
    // and no slot in its table. The reference binds to the constant in Identifiers.h, which leaves
    // one place where the value is written.
    static constexpr const IID& iid = DIID__IPellixErrorEvents;
    using BaseInterface = IDispatch;

protected:
    // Protected and not virtual: a sink cannot be deleted through this type, and the table stays
    // exactly the seven inherited entries that an event source expects.
    ~_IPellixErrorEvents() = default;
};

// The numbers after the methods are dispids, not table slots, because an unused dispid leaves no
// gap in the table. Counted from zero, with slots 0 to 6 inherited, dispids 1 to 8 sit at dispid +
// 6, 10 to 24 at dispid + 5, 26 and 27 at dispid + 4, and 29 onwards at dispid + 3. So dispid 10
// is slot 15 and dispid 122 is slot 125, the last of 126.
struct IPellix : IDispatch {
    static constexpr const IID& iid = IID_IPellix;
    using BaseInterface = IDispatch;

    // The typed accessors report on two levels: the HRESULT for the call itself and Error for the
    // parameter, for instance OUT_OF_RANGE (1). A successful HRESULT alone does not say that Value
    // was accepted or delivered.
    virtual HRESULT GetParameterValueInt(LONG Parameter, LONG* Value, PARAMETER_ERRORS* Error) = 0;       // 1
    virtual HRESULT GetParameterValueDouble(LONG Parameter, DOUBLE* Value, PARAMETER_ERRORS* Error) = 0;  // 2
    virtual HRESULT SetParameterValueInt(LONG Parameter, LONG Value, PARAMETER_ERRORS* Error) = 0;        // 3
    // By the COM rule for out-parameters the returned BSTR belongs to the caller, who releases it
    // with SysFreeString. The same holds for the other BSTR* outputs of this table.
    virtual HRESULT GetParameterString(LONG Parameter, BSTR* String, PARAMETER_ERRORS* Error) = 0;        // 4
    virtual HRESULT SetParameterString(LONG Parameter, BSTR String, PARAMETER_ERRORS* Error) = 0;         // 5
    // Result is a plain LONG here, not a PARAMETER_ERRORS as in the accessors above, so its codes
    // should not be compared with those names.
    virtual HRESULT WriteParameterToDrive(LONG Parameter, LONG* Result) = 0;                              // 6
    virtual HRESULT InitComPort(PELLIX_INTERFACE_ERRORS* Result) = 0;                                     // 7
    // There is no out-parameter, so the HRESULT is all this call can tell; a status value has to
    // be asked for separately with GetConnectionStatus.
    virtual HRESULT AttemptToConnect() = 0;                                                               // 8
    virtual HRESULT GetNumberOfDigitalInputs(LONG* NumberOfDigitalInputs) = 0;                            // 10
    virtual HRESULT GetNumberOfDigitalOutputs(LONG* NumberOfDigitalOutputs) = 0;                          // 11
    virtual HRESULT GetNumberOfAnalogInputs(LONG* NumberOfAnalogInputs) = 0;                              // 12
    virtual HRESULT GetNumberOfAnalogOutputs(LONG* NumberOfAnalogOutputs) = 0;                            // 13
    virtual HRESULT OpenProject(BSTR ProjectName, LONG* Status) = 0;                                      // 14
    virtual HRESULT Disconnect(LONG* Result) = 0;                                                         // 15
    virtual HRESULT SaveProject(BSTR ProjectName, LONG CheckForUpdate) = 0;                               // 16
    virtual HRESULT GetConnectionStatus(LONG* Status) = 0;                                                // 17
    virtual HRESULT GetDriveMode(DRIVE_CONTROL_LOOP_MODES* DriveMode) = 0;                                // 18
    virtual HRESULT GetDriveModeState(DRIVE_CONTROL_LOOP_MODES* DriveModeState) = 0;                      // 19
    // Stands far from its getter (dispid 2) because the table follows dispid order. Moving it next
    // to its partner would shift every slot in between and break clients already compiled.
    virtual HRESULT SetParameterValueDouble(LONG Command, DOUBLE Value, PARAMETER_ERRORS* Error) = 0;     // 20
    // The VARIANT goes by pointer in both directions, so the signature alone does not show that
    // this one is the input and the next one the output.
    virtual HRESULT SetAutoCommutationData(VARIANT* AutoCommData) = 0;                                    // 21
    virtual HRESULT GetAutoCommutationData(VARIANT* AutoCommData) = 0;                                    // 22
    virtual HRESULT ClearTraceData() = 0;                                                                 // 23
    virtual HRESULT SetRollModeBlockSize(LONG Size) = 0;                                                  // 24
    // TraceDepth goes in by value, so this call cannot report how much there is; GetTraceDataSize
    // has the out-parameter for that.
    virtual HRESULT GetTraceData(LONG TraceDepth, DOUBLE* TraceData) = 0;                                 // 26
    virtual HRESULT GetTraceDataSize(LONG* TraceSize) = 0;                                                // 27
    // Without an Error parameter, a refused value can show only in the HRESULT. The matching
    // getter (dispid 102) has the same shape.
    virtual HRESULT SetParameterValueByteArray(LONG Parameter, LONG Size, BYTE* ByteArray) = 0;           // 29
    virtual HRESULT ExtendTimeOut() = 0;                                                                  // 30
    // Three outputs, of which Progress, being last, is what automation clients see as the return
    // value. The error code and its text have to be fetched through their own arguments.
    virtual HRESULT GetFirmwareBurnProgress(LONG* ErrorCode, BSTR* ErrorString, LONG* Progress) = 0;      // 31
    virtual HRESULT SetNormalTimeOut() = 0;                                                               // 32
    virtual HRESULT WriteProjectToDrive(LONG* Result) = 0;                                                // 33
    virtual HRESULT StoreDriveParameter() = 0;                                                            // 34
    virtual HRESULT RestoreDriveParameter() = 0;                                                          // 35
    virtual HRESULT ReadProjectFromDrive(LONG* Result) = 0;                                               // 36
    virtual HRESULT ClearFirmwareBurnData() = 0;                                                          // 37
    virtual HRESULT IsAvailable(LONG Parameter, LONG* Result) = 0;                                        // 38
    // FLOAT is 4 bytes and DOUBLE is 8, so the variable behind Value must match the method:
    // handing a 4-byte variable to the DOUBLE getter through a cast would let it write past the
    // variable's end.
    virtual HRESULT GetParameterValueFloat(LONG Parameter, FLOAT* Value, PARAMETER_ERRORS* Error) = 0;    // 39
    virtual HRESULT SetParameterValueFloat(LONG Parameter, FLOAT Value, PARAMETER_ERRORS* Error) = 0;     // 40
    virtual HRESULT GetComPort(BSTR* ComPort) = 0;                                                        // 41
    virtual HRESULT SetComPort(BSTR ComPort, PELLIX_INTERFACE_ERRORS* Result) = 0;                        // 42
    virtual HRESULT GetBaudRate(BSTR* BaudRate) = 0;                                                      // 43
    virtual HRESULT SetBaudRate(BSTR BaudRate, PELLIX_INTERFACE_ERRORS* Result) = 0;                      // 44
    virtual HRESULT SetDriveAddress(LONG Address) = 0;                                                    // 45
    virtual HRESULT SetDriveDatabasePath(BSTR DatabasePath) = 0;                                          // 46
    virtual HRESULT SetDefaultProjectPath(BSTR Path) = 0;                                                 // 47
    virtual HRESULT GetDriveValues(VARIANT* DriveValues) = 0;                                             // 48
    virtual HRESULT SetDisableBridgeOption(LONG Option) = 0;                                              // 49
    virtual HRESULT CommandDisableBridge() = 0;                                                           // 50
    virtual HRESULT CommandEnableBridge() = 0;                                                            // 51
    virtual HRESULT PurgeRxQueue() = 0;                                                                   // 52
    virtual HRESULT SetDriveCommunicationInterface(PELLIX_COMMUNICATION_INTERFACES Interface,
                                                   PELLIX_INTERFACE_ERRORS* Error) = 0;  // 53
    // BytesToRead states the request and BytesRead returns the count, so a caller can tell a short
    // answer from a full one and should use only the counted bytes.
    virtual HRESULT ReadByteArray(LONG BytesToRead, LONG* BytesRead, BYTE* Array,
                                  PELLIX_INTERFACE_ERRORS* Error) = 0;  // 54
    // Array is declared out but carries the bytes to send.
    virtual HRESULT WriteByteArray(LONG BytesToWrite, BYTE* Array, PELLIX_INTERFACE_ERRORS* Error) = 0;  // 55
    // Two separate code sets come back: BurnError for the burn and Result for the transport.
    // Result is the last parameter, so a client that looks just at the return value misses the
    // burn code.
    virtual HRESULT BurnFirmwareFile(BSTR UpgradeFileName, BSTR DowngradeFileName, LONG ReconfigureDrive,
                                     BURN_FIRMWARE_CODES* BurnError, PELLIX_INTERFACE_ERRORS* Result) = 0;  // 56
    virtual HRESULT AbortFirmwareBurn(PELLIX_INTERFACE_ERRORS* Result) = 0;                                 // 57
    virtual HRESULT GetDriveCommunicationInterface(PELLIX_COMMUNICATION_INTERFACES* Interface,
                                                   PELLIX_INTERFACE_ERRORS* Error) = 0;            // 58
    virtual HRESULT GetDriveAddress(LONG* DriveAddress) = 0;                                       // 59
    virtual HRESULT GetVersion(BSTR* Version) = 0;                                                 // 60
    // Command is ULONG where WriteParameterToDrive takes a LONG. Both are 32 bits wide, so the
    // same number passes unchanged, but the declared types have to stay as they are.
    virtual HRESULT ReadParameterFromDrive(ULONG Command, LONG* Result) = 0;                       // 61
    virtual HRESULT GetFaultActionsAvailable(LONG Parameter, UINT* available) = 0;                 // 62
    // Takes the mode as a plain ULONG although GetDriveMode answers the enumeration. The
    // enumerators are all positive, 1029 being the largest, so the conversion keeps the value.
    virtual HRESULT SetDriveControlLoopMode(ULONG ControlLoopMode, PARAMETER_ERRORS* Result) = 0;  // 63
    virtual HRESULT GetStatusOfPvtPointsSent(PVT_STATUS* PvtStatus) = 0;                           // 64
    // PvtDataArray is read as consecutive records with a stride of 56 bytes, tail padding
    // included: three points take 168 bytes. NumberOfPvtPoints counts records, not bytes.
    virtual HRESULT SendPvtPointsToDrive(PvtDataStruct* PvtDataArray, LONG NumberOfPvtPoints,
                                         PVT_SPOOLER_ERRORS* SpoolerError) = 0;                               // 65
    virtual HRESULT ClearPvtBuffer(USHORT InDrive, USHORT InSpooler) = 0;                                     // 66
    virtual HRESULT InitializePvt() = 0;                                                                      // 67
    virtual HRESULT GetNumberOfPvtPointsInDrive(LONG* NumberOfPoints, PVT_STATUS* PvtStatus) = 0;             // 68
    virtual HRESULT StartPvtMotion(UINT CobId) = 0;                                                           // 69
    // On/off arguments have no common type in this interface: SHORT here, UINT in
    // ActivateHomingMethod, USHORT in EnablePvtSpooler. Making them uniform would change the
    // binary contract.
    virtual HRESULT EnableQuickStop(SHORT Enable) = 0;                                                        // 70
    virtual HRESULT ActivateHomingMethod(UINT Active) = 0;                                                    // 71
    virtual HRESULT LoadEpromParametersDefaults() = 0;                                                        // 72
    virtual HRESULT GetParameterValueLongLong(LONG Parameter, LONGLONG* Value, PARAMETER_ERRORS* Error) = 0;  // 73
    virtual HRESULT SetParameterValueLongLong(LONG Parameter, LONGLONG Value, PARAMETER_ERRORS* Error) = 0;   // 74
    virtual HRESULT SetBridgeState(USHORT PowerOn, USHORT PositiveDirectionEnable,
                                   USHORT NegativeDirectionEnable) = 0;                               // 75
    virtual HRESULT GetNumberOfPointsInPvtSpooler(ULONG* NumberOfPoints) = 0;                         // 76
    // Fills one whole record, so the caller provides 56 bytes aligned for a double.
    virtual HRESULT GetLastPvtPointSentToDrive(PvtDataStruct* LastPvtPoint) = 0;                      // 77
    virtual HRESULT GetPvtQuickStatus(USHORT* PvtQuickStatus, ULONG* Result) = 0;                     // 78
    virtual HRESULT EnablePvtSpooler(USHORT Enable) = 0;                                              // 79
    virtual HRESULT GetOrvaneSettings(BSTR* Settings) = 0;                                            // 80
    virtual HRESULT SetOrvaneSettings(BSTR Settings) = 0;                                             // 81
    virtual HRESULT Connect(ULONG Id, BSTR FileName, LONG* Status) = 0;                               // 82
    virtual HRESULT ArmPvtGenerator(PVT_ARM_WARNINGS* PvtArmStatus) = 0;                              // 83
    // LengthOfData is a BYTE, so one call describes at most 255 bytes; a larger length would be
    // cut to its low 8 bits on conversion, 256 becoming 0.
    virtual HRESULT SendWriteMessage(ULONG CobId, BYTE* Data, BYTE LengthOfData, ULONG* Status) = 0;  // 84
    virtual HRESULT SendReadMessage(ULONG CobId, BYTE* Data, BYTE LengthOfData, LONG* ReceivedByteCount,
                                    ULONG* Status) = 0;  // 85
    // Handle goes in by value here and comes out of the two Verified calls that follow, so one of
    // those has to run first to obtain it.
    virtual HRESULT MessageVerifiedSentStatus(ULONG Handle, ULONG* MessageStatus, ULONG TimeOut,
                                              ULONG* Sent) = 0;                                      // 86
    virtual HRESULT WriteParameterVerifiedToDrive(ULONG Command, ULONG* Handle, LONG* Result) = 0;   // 87
    virtual HRESULT ReadParameterVerifiedFromDrive(ULONG Command, ULONG* Handle, LONG* Result) = 0;  // 88
    virtual HRESULT CompareCurrentProjectAndDriveProjectSignature(LONG* CompareResult) = 0;          // 89
    virtual HRESULT GetExtendPosition(DOUBLE* ExtendPosition, LONG* Result) = 0;                     // 90
    virtual HRESULT CompareTheProjectVersionAndTheDriveVersion(LONG* CompareResult) = 0;             // 91
    virtual HRESULT GetLastPvtPointConsumedByTheDrive(PvtDataStruct* LastPvtPoint) = 0;              // 92
    // MaxNumDevices is the room of DeviceList in ULONG entries and goes in by value; the count
    // comes back separately in NumDevices.
    virtual HRESULT GetNetworkDevices(LONG MaxNumDevices, LONG* NumDevices, ULONG* DeviceList,
                                      PELLIX_INTERFACE_ERRORS* Error) = 0;           // 93
    virtual HRESULT InitComPortByID(ULONG Id, PELLIX_INTERFACE_ERRORS* Result) = 0;  // 94
    // The count is in words while the buffer is typed in bytes, so the byte length of the buffer
    // must not be passed as NumberOfWords.
    virtual HRESULT ReadUserMemoryStorage(UINT StartAdress, UINT NumberOfWords, BYTE* ReadBuffer,
                                          UINT* Result) = 0;  // 95
    virtual HRESULT WriteUserMemoryStorage(UINT StartAddress, UINT NumberOfWords, BYTE* WriteBuffer,
                                           UINT* Result) = 0;  // 96
    // One buffer is described by two lengths. A buffer as large as the greater of DataLength and
    // ResponseLength covers both directions.
    virtual HRESULT SendMessageToDrive(LONG Read, BYTE* DataBuffer, UINT DataLength, UINT ResponseLength,
                                       LONG* Result) = 0;  // 97
    // Buffer points to 16-bit elements, unlike the BYTE buffers of the neighbouring calls, and
    // BufferSize goes by pointer, so it needs a variable and not a constant.
    virtual HRESULT SerialEncoderAccess(SerialEncoderCommands CommandEnum, ULONG MemoryAddress, USHORT* Buffer,
                                        UINT* BufferSize, ULONG* Result) = 0;                         // 98
    // Pdos is not a flat record: it holds a pointer to an array of mappings, so copying its bytes
    // alone does not carry the mappings along.
    virtual HRESULT GetPdoConfiguration(PdoTypes PdoType, PdoConfiguration* Pdos, LONG* Result) = 0;  // 99
    virtual HRESULT SetPdoConfiguration(PdoTypes PdoType, PdoConfiguration* Pdos, LONG* Result) = 0;  // 100
    virtual HRESULT GetCanObjects(CanObjectTypes ObjectType, UINT* NumberOfCanObjects, CanObject* CanObjects,
                                  LONG* Result) = 0;                                                       // 101
    virtual HRESULT GetParameterValueByteArray(LONG Parameter, LONG Size, BYTE* ByteArray) = 0;            // 102
    // The getters from here on take a DriveUpdateOptions as well as the setters, so a call states
    // explicitly which of the update choices it wants, for example ReadValuesFromTheDrive (1).
    virtual HRESULT GetCaptureStates(CaptureStates* States, DriveUpdateOptions Option, LONG* Result) = 0;  // 103
    // The record goes by value, all 12 bytes of it, while the getter takes a pointer. Its size is
    // therefore part of the calling sequence.
    virtual HRESULT SetCaptureStates(CaptureStates States, DriveUpdateOptions Option, LONG* Result) = 0;   // 104
    virtual HRESULT GetAuxiliaryEncoderIndexState(AuxiliaryEncoderIndexStates* State, DriveUpdateOptions Option,
                                                  LONG* Result) = 0;  // 105
    virtual HRESULT SetAuxiliaryEncoderIndexState(AuxiliaryEncoderIndexStates State, DriveUpdateOptions Option,
                                                  LONG* Result) = 0;  // 106
    virtual HRESULT GetPwmInputState(PwmInputStates* PwmInputState, DriveUpdateOptions Option,
                                     LONG* Result) = 0;                                                   // 107
    virtual HRESULT SetPwmInputState(PwmInputStates State, DriveUpdateOptions Option, LONG* Result) = 0;  // 108
    virtual HRESULT GetPwmDirectionState(PwmDirectionStates* State, DriveUpdateOptions Option,
                                         LONG* Result) = 0;  // 109
    virtual HRESULT SetPwmDirectionState(PwmDirectionStates State, DriveUpdateOptions Option,
                                         LONG* Result) = 0;  // 110
    virtual HRESULT GetDriveModeConfiguration(LoopConfigurations LoopConfiguration,
                                              DriveModeConfiguration* Configuration, DriveUpdateOptions Option,
                                              LONG* Result) = 0;  // 111
    // ModeConfiguration is passed by value, 204 bytes. A field added to the record would change
    // what the caller passes, even with the signature untouched. The parameter called
    // Configuration is the selector, not the record.
    virtual HRESULT SetDriveModeConfiguration(LoopConfigurations Configuration,
                                              DriveModeConfiguration ModeConfiguration, DriveUpdateOptions Option,
                                              LONG* Result) = 0;  // 112
    virtual HRESULT GetActiveDriveMode(ActiveDriveMode* DriveMode, DriveUpdateOptions Option,
                                       LONG* Result) = 0;  // 113
    virtual HRESULT SetActiveDriveMode(ActiveDriveMode DriveMode, DriveUpdateOptions Option,
                                       LONG* Result) = 0;                                                    // 114
    // Result is a single byte. A caller that passes the address of a wider variable gets just its
    // first byte written and has to clear the rest beforehand.
    virtual HRESULT IsProjectVersionEarlierThan(ProjectVersions ProjectVersion, CHAR* Result) = 0;           // 115
    virtual HRESULT ConvertProjectVersionTo(ProjectVersions ProjectVersion, CHAR* Result) = 0;               // 116
    virtual HRESULT PutStorage(StorageTypes StorageType, ULONG Length, BYTE* DataArray, ULONG* Result) = 0;  // 117
    // Length goes in by value, so a caller who does not know the size asks GetStorageLength first,
    // allocates that much and then calls this.
    virtual HRESULT GetStorage(StorageTypes StorageType, ULONG Length, BYTE* DataArray, ULONG* Result) = 0;  // 118
    virtual HRESULT GetStorageLength(StorageTypes StorageType, ULONG* Length, ULONG* Result) = 0;            // 119
    virtual HRESULT ActivateJogging(JogDirections JogDirection, USHORT JogSelection, LONG* Result) = 0;      // 120
    // Enter is a separate LONG beside Mode, so one method serves both values of the flag for each
    // of the EnterModes.
    virtual HRESULT EnterMode(EnterModes Mode, LoopConfigurations LoopConfiguration, LONG Enter,
                              LONG* Result) = 0;                                                         // 121
    virtual HRESULT IsDriveProjectVersionEarlierThan(ProjectVersions ProjectVersion, CHAR* Result) = 0;  // 122

protected:
    // Protected, so delete through an IPellix pointer does not compile and a client has to call
    // Release. Making it virtual would add destructor entries to the table, which the binary
    // contract has no place for.
    ~IPellix() = default;
};
