#pragma once

// A stand-in for the drive-access server behind IPellix, for the program's
// tests: every one of the 119 methods records its call (name and in-arguments,
// in order, with the bytes of any buffer or record it was given) and answers
// from a table: per method and first argument (the parameter code, where a
// method has one), else per method, else the method's default. Any method can
// be made to fail with a chosen HRESULT. It is a connection point container
// for _IPellixErrorEvents and fires "ErrorEvent" to the advised sinks on the
// thread that calls Fire.
//
// Out-parameters are filled from an Answer: a method's last scalar
// out-parameter (its retval) from `result`; any other scalar out-parameter
// from `value` (`real` for doubles and floats); a text from `text`; a record
// or buffer from `bytes` (at most the record's or buffer's size, the rest
// zeros).

#include "app/model/commander/IDriveClock.h"
#include "interfaces/IPellix.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/DispatchTable.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace fake_pellix {

// Marks a record passed by value (its bytes are in Call::bytes).
struct Record {};
// A text argument as the fake received it (UTF-16).
struct Bstr {
    BSTR text;
};

std::string FormatArg(const Record&);
std::string FormatArg(const Bstr& text);
std::string FormatArg(const std::string& utf8);  // a text, shown quoted
std::string FormatArg(const char* utf8);
std::string FormatArg(double value);
std::string FormatInteger(int64_t value);

template <class T>
std::string FormatArg(const T& value) requires(std::is_integral_v<T> || std::is_enum_v<T>)
{
    return FormatInteger(static_cast<int64_t>(value));
}
inline std::string FormatArg(float value)
{
    return FormatArg(static_cast<double>(value));
}

}  // namespace fake_pellix

// The text of one recorded call: "Name(1, 2.5, \"text\")", integers in
// decimal. Tests build their expected calls with it.
template <class... A>
std::string PellixCall(const char* method, const A&... args)
{
    std::string text = method;
    text += '(';
    bool first = true;
    ((text += (first ? "" : ", ") + fake_pellix::FormatArg(args), first = false), ...);
    text += ')';
    return text;
}

class FakePellix
    : public qvx::com::ComClass<FakePellix, qvx::com::IDispatchImpl<FakePellix, IPellix>, IConnectionPointContainer> {
public:
    struct Answer {
        HRESULT hr = S_OK;
        int64_t result = 0;
        int64_t value = 0;
        double real = 0.0;
        std::u16string text{};
        std::vector<uint8_t> bytes{};
    };
    struct Call {
        std::string method;
        std::string text;  // PellixCall form
        std::vector<uint8_t> bytes;
        std::thread::id thread;
    };

    FakePellix();
    ~FakePellix() override;

    static const qvx::com::DispatchTable& DispatchMap();

    // The newest fake alive in this process (for tests that create it by
    // ProgID through a test server library), or null.
    static FakePellix* Newest();

    // Answers of a method: for every call, or for calls whose first argument
    // is `key`. Failing a method: its answer with hr set.
    void SetAnswer(const std::string& method, const Answer& answer);
    void SetAnswer(const std::string& method, int64_t key, const Answer& answer);
    void SetResult(const std::string& method, int64_t result);
    void SetResult(const std::string& method, int64_t key, int64_t result);
    void Fail(const std::string& method, HRESULT hr);
    // Back to the defaults (every other method answers S_OK and zeros): a
    // connected drive that has every parameter, queues every request (result
    // 1: IsAvailable, the writes and reads, the mode, jogging, extended
    // position and storage methods, Disconnect) and answers every ticket
    // (handle 1) as sent with status 1.
    void RestoreDefaults();
    // What the method answers for that first argument now.
    Answer AnswerFor(const std::string& method, std::optional<int64_t> key) const;

    // Runs `action` (on the calling thread, outside the fake's lock) after a
    // call of `method` was recorded and before it answers.
    void OnCall(const std::string& method, std::function<void(const Call&)> action);

    // When set, a MessageVerifiedSentStatus whose message is not answered as
    // sent sleeps its time-out on this clock, as the server waits it out.
    void SetClock(qvx_drive::IDriveClock* clock) { m_clock = clock; }

    // The values GetTraceData fills per sample (the scope's channels), 1 unless set.
    void SetTraceChannels(int channels) { m_traceChannels = channels > 0 ? channels : 1; }

    // The PDO methods hand their records to these when set (after the call
    // was recorded and its answer taken, before the result goes out): the
    // CAN-object hook fills the buffer and sets the count in place of the
    // answer's bytes; the PDO hooks read or fill the record.
    using CanObjectsHook = std::function<void(CanObjectTypes, UINT* count, CanObject* buffer)>;
    using PdoConfigurationHook = std::function<void(PdoTypes, PdoConfiguration* record)>;
    void SetCanObjectsHook(CanObjectsHook hook) { m_canObjectsHook = std::move(hook); }
    void SetGetPdoConfigurationHook(PdoConfigurationHook hook) { m_getPdoHook = std::move(hook); }
    void SetSetPdoConfigurationHook(PdoConfigurationHook hook) { m_setPdoHook = std::move(hook); }

    std::vector<Call> Calls() const;
    // The recorded calls as text, optionally only those of the methods named.
    std::vector<std::string> CallTexts(const std::vector<std::string>& methods = {}) const;
    std::size_t CountCalls(const std::string& method) const;
    void ClearCalls();

    // Fires "ErrorEvent" (code, value) at every advised sink on this thread.
    void Fire(LONG code, LONG value);
    std::size_t SinkCount() const { return m_events.ConnectionCount(); }

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

    // IPellix
    HRESULT GetParameterValueInt(LONG Parameter, LONG* Value, PARAMETER_ERRORS* Error) override;       // 1
    HRESULT GetParameterValueDouble(LONG Parameter, DOUBLE* Value, PARAMETER_ERRORS* Error) override;  // 2
    HRESULT SetParameterValueInt(LONG Parameter, LONG Value, PARAMETER_ERRORS* Error) override;        // 3
    HRESULT GetParameterString(LONG Parameter, BSTR* String, PARAMETER_ERRORS* Error) override;        // 4
    HRESULT SetParameterString(LONG Parameter, BSTR String, PARAMETER_ERRORS* Error) override;         // 5
    HRESULT WriteParameterToDrive(LONG Parameter, LONG* Result) override;                              // 6
    HRESULT InitComPort(PELLIX_INTERFACE_ERRORS* Result) override;                                     // 7
    HRESULT AttemptToConnect() override;                                                               // 8
    HRESULT GetNumberOfDigitalInputs(LONG* NumberOfDigitalInputs) override;                            // 10
    HRESULT GetNumberOfDigitalOutputs(LONG* NumberOfDigitalOutputs) override;                          // 11
    HRESULT GetNumberOfAnalogInputs(LONG* NumberOfAnalogInputs) override;                              // 12
    HRESULT GetNumberOfAnalogOutputs(LONG* NumberOfAnalogOutputs) override;                            // 13
    HRESULT OpenProject(BSTR ProjectName, LONG* Status) override;                                      // 14
    HRESULT Disconnect(LONG* Result) override;                                                         // 15
    HRESULT SaveProject(BSTR ProjectName, LONG CheckForUpdate) override;                               // 16
    HRESULT GetConnectionStatus(LONG* Status) override;                                                // 17
    HRESULT GetDriveMode(DRIVE_CONTROL_LOOP_MODES* DriveMode) override;                                // 18
    HRESULT GetDriveModeState(DRIVE_CONTROL_LOOP_MODES* DriveModeState) override;                      // 19
    HRESULT SetParameterValueDouble(LONG Command, DOUBLE Value, PARAMETER_ERRORS* Error) override;     // 20
    HRESULT SetAutoCommutationData(VARIANT* AutoCommData) override;                                    // 21
    HRESULT GetAutoCommutationData(VARIANT* AutoCommData) override;                                    // 22
    HRESULT ClearTraceData() override;                                                                 // 23
    HRESULT SetRollModeBlockSize(LONG Size) override;                                                  // 24
    HRESULT GetTraceData(LONG TraceDepth, DOUBLE* TraceData) override;                                 // 26
    HRESULT GetTraceDataSize(LONG* TraceSize) override;                                                // 27
    HRESULT SetParameterValueByteArray(LONG Parameter, LONG Size, BYTE* ByteArray) override;           // 29
    HRESULT ExtendTimeOut() override;                                                                  // 30
    HRESULT GetFirmwareBurnProgress(LONG* ErrorCode, BSTR* ErrorString, LONG* Progress) override;      // 31
    HRESULT SetNormalTimeOut() override;                                                               // 32
    HRESULT WriteProjectToDrive(LONG* Result) override;                                                // 33
    HRESULT StoreDriveParameter() override;                                                            // 34
    HRESULT RestoreDriveParameter() override;                                                          // 35
    HRESULT ReadProjectFromDrive(LONG* Result) override;                                               // 36
    HRESULT ClearFirmwareBurnData() override;                                                          // 37
    HRESULT IsAvailable(LONG Parameter, LONG* Result) override;                                        // 38
    HRESULT GetParameterValueFloat(LONG Parameter, FLOAT* Value, PARAMETER_ERRORS* Error) override;    // 39
    HRESULT SetParameterValueFloat(LONG Parameter, FLOAT Value, PARAMETER_ERRORS* Error) override;     // 40
    HRESULT GetComPort(BSTR* ComPort) override;                                                        // 41
    HRESULT SetComPort(BSTR ComPort, PELLIX_INTERFACE_ERRORS* Result) override;                        // 42
    HRESULT GetBaudRate(BSTR* BaudRate) override;                                                      // 43
    HRESULT SetBaudRate(BSTR BaudRate, PELLIX_INTERFACE_ERRORS* Result) override;                      // 44
    HRESULT SetDriveAddress(LONG Address) override;                                                    // 45
    HRESULT SetDriveDatabasePath(BSTR DatabasePath) override;                                          // 46
    HRESULT SetDefaultProjectPath(BSTR Path) override;                                                 // 47
    HRESULT GetDriveValues(VARIANT* DriveValues) override;                                             // 48
    HRESULT SetDisableBridgeOption(LONG Option) override;                                              // 49
    HRESULT CommandDisableBridge() override;                                                           // 50
    HRESULT CommandEnableBridge() override;                                                            // 51
    HRESULT PurgeRxQueue() override;                                                                   // 52
    HRESULT SetDriveCommunicationInterface(PELLIX_COMMUNICATION_INTERFACES Interface,
                                           PELLIX_INTERFACE_ERRORS* Error) override;  // 53
    HRESULT ReadByteArray(LONG BytesToRead, LONG* BytesRead, BYTE* Array,
                          PELLIX_INTERFACE_ERRORS* Error) override;                                   // 54
    HRESULT WriteByteArray(LONG BytesToWrite, BYTE* Array, PELLIX_INTERFACE_ERRORS* Error) override;  // 55
    HRESULT BurnFirmwareFile(BSTR UpgradeFileName, BSTR DowngradeFileName, LONG ReconfigureDrive,
                             BURN_FIRMWARE_CODES* BurnError, PELLIX_INTERFACE_ERRORS* Result) override;  // 56
    HRESULT AbortFirmwareBurn(PELLIX_INTERFACE_ERRORS* Result) override;                                 // 57
    HRESULT GetDriveCommunicationInterface(PELLIX_COMMUNICATION_INTERFACES* Interface,
                                           PELLIX_INTERFACE_ERRORS* Error) override;            // 58
    HRESULT GetDriveAddress(LONG* DriveAddress) override;                                       // 59
    HRESULT GetVersion(BSTR* Version) override;                                                 // 60
    HRESULT ReadParameterFromDrive(ULONG Command, LONG* Result) override;                       // 61
    HRESULT GetFaultActionsAvailable(LONG Parameter, UINT* available) override;                 // 62
    HRESULT SetDriveControlLoopMode(ULONG ControlLoopMode, PARAMETER_ERRORS* Result) override;  // 63
    HRESULT GetStatusOfPvtPointsSent(PVT_STATUS* PvtStatus) override;                           // 64
    HRESULT SendPvtPointsToDrive(PvtDataStruct* PvtDataArray, LONG NumberOfPvtPoints,
                                 PVT_SPOOLER_ERRORS* SpoolerError) override;                               // 65
    HRESULT ClearPvtBuffer(USHORT InDrive, USHORT InSpooler) override;                                     // 66
    HRESULT InitializePvt() override;                                                                      // 67
    HRESULT GetNumberOfPvtPointsInDrive(LONG* NumberOfPoints, PVT_STATUS* PvtStatus) override;             // 68
    HRESULT StartPvtMotion(UINT CobId) override;                                                           // 69
    HRESULT EnableQuickStop(SHORT Enable) override;                                                        // 70
    HRESULT ActivateHomingMethod(UINT Active) override;                                                    // 71
    HRESULT LoadEpromParametersDefaults() override;                                                        // 72
    HRESULT GetParameterValueLongLong(LONG Parameter, LONGLONG* Value, PARAMETER_ERRORS* Error) override;  // 73
    HRESULT SetParameterValueLongLong(LONG Parameter, LONGLONG Value, PARAMETER_ERRORS* Error) override;   // 74
    HRESULT SetBridgeState(USHORT PowerOn, USHORT PositiveDirectionEnable,
                           USHORT NegativeDirectionEnable) override;                               // 75
    HRESULT GetNumberOfPointsInPvtSpooler(ULONG* NumberOfPoints) override;                         // 76
    HRESULT GetLastPvtPointSentToDrive(PvtDataStruct* LastPvtPoint) override;                      // 77
    HRESULT GetPvtQuickStatus(USHORT* PvtQuickStatus, ULONG* Result) override;                     // 78
    HRESULT EnablePvtSpooler(USHORT Enable) override;                                              // 79
    HRESULT GetOrvaneSettings(BSTR* Settings) override;                                            // 80
    HRESULT SetOrvaneSettings(BSTR Settings) override;                                             // 81
    HRESULT Connect(ULONG Id, BSTR FileName, LONG* Status) override;                               // 82
    HRESULT ArmPvtGenerator(PVT_ARM_WARNINGS* PvtArmStatus) override;                              // 83
    HRESULT SendWriteMessage(ULONG CobId, BYTE* Data, BYTE LengthOfData, ULONG* Status) override;  // 84
    HRESULT SendReadMessage(ULONG CobId, BYTE* Data, BYTE LengthOfData, LONG* ReceivedByteCount,
                            ULONG* Status) override;                                                             // 85
    HRESULT MessageVerifiedSentStatus(ULONG Handle, ULONG* MessageStatus, ULONG TimeOut, ULONG* Sent) override;  // 86
    HRESULT WriteParameterVerifiedToDrive(ULONG Command, ULONG* Handle, LONG* Result) override;                  // 87
    HRESULT ReadParameterVerifiedFromDrive(ULONG Command, ULONG* Handle, LONG* Result) override;                 // 88
    HRESULT CompareCurrentProjectAndDriveProjectSignature(LONG* CompareResult) override;                         // 89
    HRESULT GetExtendPosition(DOUBLE* ExtendPosition, LONG* Result) override;                                    // 90
    HRESULT CompareTheProjectVersionAndTheDriveVersion(LONG* CompareResult) override;                            // 91
    HRESULT GetLastPvtPointConsumedByTheDrive(PvtDataStruct* LastPvtPoint) override;                             // 92
    HRESULT GetNetworkDevices(LONG MaxNumDevices, LONG* NumDevices, ULONG* DeviceList,
                              PELLIX_INTERFACE_ERRORS* Error) override;                                            // 93
    HRESULT InitComPortByID(ULONG Id, PELLIX_INTERFACE_ERRORS* Result) override;                                   // 94
    HRESULT ReadUserMemoryStorage(UINT StartAdress, UINT NumberOfWords, BYTE* ReadBuffer, UINT* Result) override;  // 95
    HRESULT WriteUserMemoryStorage(UINT StartAddress, UINT NumberOfWords, BYTE* WriteBuffer,
                                   UINT* Result) override;  // 96
    HRESULT SendMessageToDrive(LONG Read, BYTE* DataBuffer, UINT DataLength, UINT ResponseLength,
                               LONG* Result) override;  // 97
    HRESULT SerialEncoderAccess(SerialEncoderCommands CommandEnum, ULONG MemoryAddress, USHORT* Buffer,
                                UINT* BufferSize, ULONG* Result) override;                         // 98
    HRESULT GetPdoConfiguration(PdoTypes PdoType, PdoConfiguration* Pdos, LONG* Result) override;  // 99
    HRESULT SetPdoConfiguration(PdoTypes PdoType, PdoConfiguration* Pdos, LONG* Result) override;  // 100
    HRESULT GetCanObjects(CanObjectTypes ObjectType, UINT* NumberOfCanObjects, CanObject* CanObjects,
                          LONG* Result) override;                                                       // 101
    HRESULT GetParameterValueByteArray(LONG Parameter, LONG Size, BYTE* ByteArray) override;            // 102
    HRESULT GetCaptureStates(CaptureStates* States, DriveUpdateOptions Option, LONG* Result) override;  // 103
    HRESULT SetCaptureStates(CaptureStates States, DriveUpdateOptions Option, LONG* Result) override;   // 104
    HRESULT GetAuxiliaryEncoderIndexState(AuxiliaryEncoderIndexStates* State, DriveUpdateOptions Option,
                                          LONG* Result) override;  // 105
    HRESULT SetAuxiliaryEncoderIndexState(AuxiliaryEncoderIndexStates State, DriveUpdateOptions Option,
                                          LONG* Result) override;                                               // 106
    HRESULT GetPwmInputState(PwmInputStates* PwmInputState, DriveUpdateOptions Option, LONG* Result) override;  // 107
    HRESULT SetPwmInputState(PwmInputStates State, DriveUpdateOptions Option, LONG* Result) override;           // 108
    HRESULT GetPwmDirectionState(PwmDirectionStates* State, DriveUpdateOptions Option, LONG* Result) override;  // 109
    HRESULT SetPwmDirectionState(PwmDirectionStates State, DriveUpdateOptions Option, LONG* Result) override;   // 110
    HRESULT GetDriveModeConfiguration(LoopConfigurations LoopConfiguration, DriveModeConfiguration* Configuration,
                                      DriveUpdateOptions Option, LONG* Result) override;  // 111
    HRESULT SetDriveModeConfiguration(LoopConfigurations Configuration, DriveModeConfiguration ModeConfiguration,
                                      DriveUpdateOptions Option, LONG* Result) override;                          // 112
    HRESULT GetActiveDriveMode(ActiveDriveMode* DriveMode, DriveUpdateOptions Option, LONG* Result) override;     // 113
    HRESULT SetActiveDriveMode(ActiveDriveMode DriveMode, DriveUpdateOptions Option, LONG* Result) override;      // 114
    HRESULT IsProjectVersionEarlierThan(ProjectVersions ProjectVersion, CHAR* Result) override;                   // 115
    HRESULT ConvertProjectVersionTo(ProjectVersions ProjectVersion, CHAR* Result) override;                       // 116
    HRESULT PutStorage(StorageTypes StorageType, ULONG Length, BYTE* DataArray, ULONG* Result) override;          // 117
    HRESULT GetStorage(StorageTypes StorageType, ULONG Length, BYTE* DataArray, ULONG* Result) override;          // 118
    HRESULT GetStorageLength(StorageTypes StorageType, ULONG* Length, ULONG* Result) override;                    // 119
    HRESULT ActivateJogging(JogDirections JogDirection, USHORT JogSelection, LONG* Result) override;              // 120
    HRESULT EnterMode(EnterModes Mode, LoopConfigurations LoopConfiguration, LONG Enter, LONG* Result) override;  // 121
    HRESULT IsDriveProjectVersionEarlierThan(ProjectVersions ProjectVersion, CHAR* Result) override;              // 122
private:
    template <class... A>
    Answer Take(const char* method, std::optional<int64_t> key, std::vector<uint8_t> bytes, const A&... args)
    {
        return Log(method, key, std::move(bytes), PellixCall(method, args...));
    }
    Answer Log(const char* method, std::optional<int64_t> key, std::vector<uint8_t> bytes, std::string text);
    static std::vector<uint8_t> BytesOf(const void* data, std::size_t size);

    mutable std::mutex m_lock;
    std::map<std::string, Answer> m_answers;
    std::map<std::pair<std::string, int64_t>, Answer> m_keyed;
    std::map<std::string, std::function<void(const Call&)>> m_actions;
    std::vector<Call> m_calls;
    qvx_drive::IDriveClock* m_clock = nullptr;
    int m_traceChannels = 1;
    CanObjectsHook m_canObjectsHook;
    PdoConfigurationHook m_getPdoHook;
    PdoConfigurationHook m_setPdoHook;
    qvx::com::ConnectionPoint m_events{*this, DIID__IPellixErrorEvents};
};
