/*
 * Stands in for the IPellix server in tests, answering from a table the test fills instead of from
 * a drive. A method passes its name, an optional key, input bytes and arguments to Take, then
 * copies parts of the returned Answer to the caller's out parameters. Log records the call, runs
 * the action set with OnCall and looks the answer up last, so an action can still change it. A
 * keyed answer wins over the method's general one. m_lock guards answers, actions and recorded
 * calls. Setters do not feed getters: a test scripts what is read back.
 */
#include "FakePellix.h"

#include "platform/com/SafeArray.h"
#include "platform/com/TextConversion.h"

#include <algorithm>
#include <charconv>
#include <cstring>

using namespace fake_pellix;

namespace fake_pellix {

// Structures appear in the call text as a fixed word; what they held is kept apart, in the bytes
// recorded with the call.
std::string FormatArg(const Record&)
{
    return "{record}";
}

// Converted to UTF-8 and passed to the std::string overload, so wide and narrow text are quoted
// the same way in the call text.
std::string FormatArg(const Bstr& text)
{
    return FormatArg(qvx::com::utf16ToUtf8(qvx::com::bstrView(text.text)));
}

std::string FormatArg(const std::string& utf8)
{
    return '"' + utf8 + '"';
}

// A null pointer reads as empty text, since building a std::string from null is undefined.
std::string FormatArg(const char* utf8)
{
    return FormatArg(std::string(utf8 ? utf8 : ""));
}

std::string FormatArg(double value)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string FormatInteger(int64_t value)
{
    return std::to_string(value);
}

}  // namespace fake_pellix

namespace {

// Held in a function so that the mutex exists by the time the first fake is built, even one built
// during static initialization.
std::mutex& NewestLock()
{
    static std::mutex lock;
    return lock;
}
// A plain pointer that holds no COM reference; read and write it under NewestLock. The destructor
// clears it.
FakePellix*& NewestFake()
{
    static FakePellix* newest = nullptr;
    return newest;
}

// Buffers the fake copies are bounded whatever a caller's count says.
constexpr std::size_t kMaxBuffer = 1u << 20;

// Hands out an integer, enum or character result, and skips a null place so that a caller may
// leave out what it does not need. The cast narrows to the target type, so an answer has to fit
// it.
template <class T>
void Out(T* place, int64_t value)
{
    if (place)
        *place = static_cast<T>(value);
}
// Taken for a.real, so that a fraction does not pass through int64_t: 2.5 stays 2.5 on its way to
// a DOUBLE or FLOAT.
template <class T>
void Out(T* place, double value) requires std::is_floating_point_v<T>
{
    if (place)
        *place = static_cast<T>(value);
}

// Fills `size` bytes at `place` from the answer's bytes, the rest zeros;
// answers how many came from the answer.
std::size_t Fill(const FakePellix::Answer& a, void* place, std::size_t size)
{
    // Without a place nothing counts as copied, so methods that report the number of bytes read
    // report 0.
    if (!place)
        return 0;
    size = std::min(size, kMaxBuffer);
    // Cleared first, so that an answer shorter than the buffer leaves no old bytes behind it. With
    // 8 bytes asked for and 3 in the answer, 3 are copied, 5 are zero and 3 is returned.
    std::memset(place, 0, size);
    const std::size_t n = std::min(size, a.bytes.size());
    // Skipped for an empty answer, whose data pointer may be null and must not go to memcpy.
    if (n)
        std::memcpy(place, a.bytes.data(), n);
    return n;
}

// Fills a structure from raw answer bytes, so R has to be a plain, trivially copyable type. An
// answer without bytes gives a record of zeros, not an untouched one.
template <class R>
void CopyOut(const FakePellix::Answer& a, R* record)
{
    Fill(a, record, sizeof(R));
}

// Allocates a new string for each call; as usual for a COM out parameter, it is the caller's to
// free.
void TextOut(const FakePellix::Answer& a, BSTR* text)
{
    if (text)
        *text = qvx::com::allocBstr(a.text);
}

// Turns a caller's count of units into a byte size. Zero and negative counts are caught before the
// cast, which would make -1 an enormous size. Five units of 2 bytes give 10; a product above
// kMaxBuffer is cut to it.
std::size_t Bounded(int64_t count, std::size_t unit)
{
    if (count <= 0)
        return 0;
    return std::min(static_cast<std::size_t>(count) * unit, kMaxBuffer);
}

}  // namespace

FakePellix::FakePellix()
{
    // The defaults go in before the fake is published below, so whoever gets it from Newest finds
    // the answers in place.
    RestoreDefaults();
    std::lock_guard guard(NewestLock());
    NewestFake() = this;
}

FakePellix::~FakePellix()
{
    std::lock_guard guard(NewestLock());
    // A fake that is no longer the newest must not wipe out the one that followed it. When the
    // newest goes, the place becomes null; it does not fall back to an older fake that is still
    // alive.
    if (NewestFake() == this)
        NewestFake() = nullptr;
}

const qvx::com::DispatchTable& FakePellix::DispatchMap()
{
    // Early binding only: the program never calls IPellix through Invoke.
    static const qvx::com::DispatchTable table{};
    return table;
}

// Gives a test the fake that the program created for itself. No reference is added, so the pointer
// is good as long as something else keeps the object alive.
FakePellix* FakePellix::Newest()
{
    std::lock_guard guard(NewestLock());
    return NewestFake();
}

// Replaces the method's whole answer, including its HRESULT. Keys that have an answer of their own
// do not see the change.
void FakePellix::SetAnswer(const std::string& method, const Answer& answer)
{
    std::lock_guard guard(m_lock);
    m_answers[method] = answer;
}

// The key is what the method passes as second argument to Take, often a parameter code. An answer
// set here is used for that key alone.
void FakePellix::SetAnswer(const std::string& method, int64_t key, const Answer& answer)
{
    std::lock_guard guard(m_lock);
    m_keyed[{method, key}] = answer;
}

// Starts from the present answer, so value, text, bytes and HRESULT stay as they were. The two
// calls take m_lock themselves, so it is not held here.
void FakePellix::SetResult(const std::string& method, int64_t result)
{
    Answer a = AnswerFor(method, std::nullopt);
    a.result = result;
    SetAnswer(method, a);
}

// Without an answer for this key yet, the general one is copied and becomes the key's own. From
// then on the key no longer follows changes made to the general answer, apart from Fail, which
// reaches both.
void FakePellix::SetResult(const std::string& method, int64_t key, int64_t result)
{
    Answer a = AnswerFor(method, key);
    a.result = result;
    SetAnswer(method, key, a);
}

void FakePellix::Fail(const std::string& method, HRESULT hr)
{
    // Keyed answers hide the general one, so the HRESULT has to be set on both for the method to
    // fail with whatever key it is called. Values and results stay, and keys of other methods are
    // passed over.
    std::lock_guard guard(m_lock);
    m_answers[method].hr = hr;
    for (auto& [key, answer] : m_keyed) {
        if (key.first == method)
            answer.hr = hr;
    }
}

void FakePellix::RestoreDefaults()
{
    // Drops what the test has scripted and puts the starting answers in. Actions set with OnCall
    // and the calls recorded so far are left alone.
    std::lock_guard guard(m_lock);
    m_answers.clear();
    m_keyed.clear();
    // A connected drive that has every parameter, queues every request and
    // answers every ticket (handle 1) as sent with status 1.
    for (const char* queued : {"WriteParameterToDrive", "ReadParameterFromDrive", "IsAvailable", "GetConnectionStatus",
                               "GetActiveDriveMode", "SetActiveDriveMode", "EnterMode", "ActivateJogging",
                               "GetExtendPosition", "GetStorageLength", "GetStorage", "PutStorage", "Disconnect"})
        m_answers[queued].result = 1;
    // For the first two methods value goes out as the handle and result says the request was
    // queued. For MessageVerifiedSentStatus value is the message status and result says it was
    // sent.
    for (const char* verified :
         {"WriteParameterVerifiedToDrive", "ReadParameterVerifiedFromDrive", "MessageVerifiedSentStatus"}) {
        m_answers[verified].result = 1;
        m_answers[verified].value = 1;
    }
    // The working units' ratio and custom amounts as a drive and a project
    // hold them from the factory (1): an amount of 0 is refused on reading.
    for (int code : {0x1D002C, 0x1D0030, 0x1D002D, 0x1D0031, 0x1D0023, 0x1D000C, 0x1D0024, 0x1D000D})
        m_keyed[{"GetParameterValueDouble", code}].real = 1.0;
}

FakePellix::Answer FakePellix::AnswerFor(const std::string& method, std::optional<int64_t> key) const
{
    std::lock_guard guard(m_lock);
    // The key's own answer comes first, then the method's general one, then a default Answer. With
    // a keyed answer for code 5 alone, code 6 gets the general one. The copy returned can be used
    // after the lock is released.
    if (key) {
        const auto keyed = m_keyed.find({method, *key});
        if (keyed != m_keyed.end())
            return keyed->second;
    }
    const auto found = m_answers.find(method);
    return found != m_answers.end() ? found->second : Answer{};
}

// One action per method: a new one replaces the old, and an empty function turns it off, because
// Log tests it before calling.
void FakePellix::OnCall(const std::string& method, std::function<void(const Call&)> action)
{
    std::lock_guard guard(m_lock);
    m_actions[method] = std::move(action);
}

// Returns a copy, so the test can go through it while other threads go on calling the fake.
std::vector<FakePellix::Call> FakePellix::Calls() const
{
    std::lock_guard guard(m_lock);
    return m_calls;
}

// Gives the texts in the order the calls were recorded. An empty list of methods means no filter,
// not no result.
std::vector<std::string> FakePellix::CallTexts(const std::vector<std::string>& methods) const
{
    std::lock_guard guard(m_lock);
    std::vector<std::string> texts;
    for (const Call& call : m_calls) {
        if (methods.empty() || std::find(methods.begin(), methods.end(), call.method) != methods.end())
            texts.push_back(call.text);
    }
    return texts;
}

std::size_t FakePellix::CountCalls(const std::string& method) const
{
    std::lock_guard guard(m_lock);
    return static_cast<std::size_t>(
        std::count_if(m_calls.begin(), m_calls.end(), [&](const Call& call) { return call.method == method; }));
}

// Forgets the recorded calls while answers and actions stay, so a test can look at one step
// without the calls that led up to it.
void FakePellix::ClearCalls()
{
    std::lock_guard guard(m_lock);
    m_calls.clear();
}

// Sends the event to the sinks connected through FindConnectionPoint or EnumConnectionPoints.
// m_lock is not held, so a sink may call back into the fake.
void FakePellix::Fire(LONG code, LONG value)
{
    m_events.FireDispatch(DISPID_ErrorEvent, code, value);
}

// The fake has a single connection point, m_events; the enumeration and the search below both work
// on that same one.
HRESULT FakePellix::EnumConnectionPoints(IEnumConnectionPoints** ppEnum)
{
    return qvx::com::ConnectionPoint::Enumerate({&m_events}, ppEnum);
}

HRESULT FakePellix::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP)
{
    return qvx::com::ConnectionPoint::Find({&m_events}, riid, ppCP);
}

FakePellix::Answer FakePellix::Log(const char* method, std::optional<int64_t> key, std::vector<uint8_t> bytes,
                                   std::string text)
{
    // The thread is recorded as well, so a test can check from where the program made the call.
    Call call{method, std::move(text), std::move(bytes), std::this_thread::get_id()};
    std::function<void(const Call&)> action;
    {
        // The lock covers recording the call and copying the action, and ends with this block. The
        // action is copied because another thread may replace it once the lock is gone.
        std::lock_guard guard(m_lock);
        m_calls.push_back(call);
        const auto found = m_actions.find(method);
        if (found != m_actions.end())
            action = found->second;
    }
    // Run without m_lock, because an action may itself call SetAnswer, Calls or other methods that
    // take it. It gets the local copy of the call, which stays valid if the recorded list grows or
    // is cleared.
    if (action)
        action(call);
    // Looked up after the action, so an action that sets a new answer decides the outcome of this
    // very call.
    return AnswerFor(method, key);
}

// Copies input data while the call is being made, since the caller may reuse its buffer
// afterwards. Null or zero size gives an empty vector, and the length is cut to kMaxBuffer.
std::vector<uint8_t> FakePellix::BytesOf(const void* data, std::size_t size)
{
    if (!data || size == 0)
        return {};
    const auto* p = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(p, p + std::min(size, kMaxBuffer));
}

// ---- the methods answered by rule ----

HRESULT FakePellix::GetParameterValueInt(LONG Parameter, LONG* Value, PARAMETER_ERRORS* Error)
{
    // The parameter code is passed twice: as the key that picks the answer and as an argument to
    // be recorded. A test can thus script one parameter and leave the rest on the general answer.
    const Answer a = Take("GetParameterValueInt", static_cast<int64_t>(Parameter), {}, Parameter);
    Out(Value, a.value);
    Out(Error, a.result);
    return a.hr;
}

HRESULT FakePellix::GetParameterValueDouble(LONG Parameter, DOUBLE* Value, PARAMETER_ERRORS* Error)
{
    // Reads the answer's real field, not value. The defaults hold 1.0 here for eight parameter
    // codes; scripting a general answer for this method does not change those.
    const Answer a = Take("GetParameterValueDouble", static_cast<int64_t>(Parameter), {}, Parameter);
    Out(Value, a.real);
    Out(Error, a.result);
    return a.hr;
}

HRESULT FakePellix::SetParameterValueInt(LONG Parameter, LONG Value, PARAMETER_ERRORS* Error)
{
    // The new value goes into the record of the call and nowhere else. A test that expects
    // GetParameterValueInt to return it has to script that, for instance from an OnCall action.
    const Answer a = Take("SetParameterValueInt", static_cast<int64_t>(Parameter), {}, Parameter, Value);
    Out(Error, a.result);
    return a.hr;
}

HRESULT FakePellix::GetParameterString(LONG Parameter, BSTR* String, PARAMETER_ERRORS* Error)
{
    const Answer a = Take("GetParameterString", static_cast<int64_t>(Parameter), {}, Parameter);
    TextOut(a, String);
    Out(Error, a.result);
    return a.hr;
}

HRESULT FakePellix::SetParameterString(LONG Parameter, BSTR String, PARAMETER_ERRORS* Error)
{
    // The Bstr wrapper picks the FormatArg overload for wide text, so the string is recorded as
    // quoted UTF-8 and not as a bare pointer.
    const Answer a = Take("SetParameterString", static_cast<int64_t>(Parameter), {}, Parameter, Bstr{String});
    Out(Error, a.result);
    return a.hr;
}

HRESULT FakePellix::WriteParameterToDrive(LONG Parameter, LONG* Result)
{
    // The default result is 1, a queued request; a keyed result of 0 changes that for a single
    // parameter.
    const Answer a = Take("WriteParameterToDrive", static_cast<int64_t>(Parameter), {}, Parameter);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::InitComPort(PELLIX_INTERFACE_ERRORS* Result)
{
    // No key: calls without a distinguishing argument share the method's general answer.
    const Answer a = Take("InitComPort", std::nullopt, {});
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::AttemptToConnect()
{
    // There is no out parameter, so the HRESULT is the one thing a test can vary here.
    const Answer a = Take("AttemptToConnect", std::nullopt, {});
    return a.hr;
}

HRESULT FakePellix::GetNumberOfDigitalInputs(LONG* NumberOfDigitalInputs)
{
    // A method with a single integer output takes it from result, so SetResult is enough to script
    // the count. The three methods that follow work the same way.
    const Answer a = Take("GetNumberOfDigitalInputs", std::nullopt, {});
    Out(NumberOfDigitalInputs, a.result);
    return a.hr;
}

HRESULT FakePellix::GetNumberOfDigitalOutputs(LONG* NumberOfDigitalOutputs)
{
    const Answer a = Take("GetNumberOfDigitalOutputs", std::nullopt, {});
    Out(NumberOfDigitalOutputs, a.result);
    return a.hr;
}

HRESULT FakePellix::GetNumberOfAnalogInputs(LONG* NumberOfAnalogInputs)
{
    const Answer a = Take("GetNumberOfAnalogInputs", std::nullopt, {});
    Out(NumberOfAnalogInputs, a.result);
    return a.hr;
}

HRESULT FakePellix::GetNumberOfAnalogOutputs(LONG* NumberOfAnalogOutputs)
{
    const Answer a = Take("GetNumberOfAnalogOutputs", std::nullopt, {});
    Out(NumberOfAnalogOutputs, a.result);
    return a.hr;
}

HRESULT FakePellix::OpenProject(BSTR ProjectName, LONG* Status)
{
    const Answer a = Take("OpenProject", std::nullopt, {}, Bstr{ProjectName});
    Out(Status, a.result);
    return a.hr;
}

HRESULT FakePellix::Disconnect(LONG* Result)
{
    const Answer a = Take("Disconnect", std::nullopt, {});
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::SaveProject(BSTR ProjectName, LONG CheckForUpdate)
{
    const Answer a = Take("SaveProject", std::nullopt, {}, Bstr{ProjectName}, CheckForUpdate);
    return a.hr;
}

HRESULT FakePellix::GetConnectionStatus(LONG* Status)
{
    // Answers 1, connected, by default. To play a lost connection, a test sets the result to 0 or
    // does so from an action in the middle of a sequence.
    const Answer a = Take("GetConnectionStatus", std::nullopt, {});
    Out(Status, a.result);
    return a.hr;
}

HRESULT FakePellix::GetDriveMode(DRIVE_CONTROL_LOOP_MODES* DriveMode)
{
    // Scripted separately from GetDriveModeState below; setting one does not move the other.
    const Answer a = Take("GetDriveMode", std::nullopt, {});
    Out(DriveMode, a.result);
    return a.hr;
}

HRESULT FakePellix::GetDriveModeState(DRIVE_CONTROL_LOOP_MODES* DriveModeState)
{
    const Answer a = Take("GetDriveModeState", std::nullopt, {});
    Out(DriveModeState, a.result);
    return a.hr;
}

HRESULT FakePellix::SetParameterValueDouble(LONG Command, DOUBLE Value, PARAMETER_ERRORS* Error)
{
    const Answer a = Take("SetParameterValueDouble", static_cast<int64_t>(Command), {}, Command, Value);
    Out(Error, a.result);
    return a.hr;
}

HRESULT FakePellix::ClearTraceData()
{
    const Answer a = Take("ClearTraceData", std::nullopt, {});
    return a.hr;
}

HRESULT FakePellix::SetRollModeBlockSize(LONG Size)
{
    const Answer a = Take("SetRollModeBlockSize", static_cast<int64_t>(Size), {}, Size);
    return a.hr;
}

HRESULT FakePellix::GetTraceDataSize(LONG* TraceSize)
{
    const Answer a = Take("GetTraceDataSize", std::nullopt, {});
    Out(TraceSize, a.result);
    return a.hr;
}

HRESULT FakePellix::ExtendTimeOut()
{
    const Answer a = Take("ExtendTimeOut", std::nullopt, {});
    return a.hr;
}

HRESULT FakePellix::GetFirmwareBurnProgress(LONG* ErrorCode, BSTR* ErrorString, LONG* Progress)
{
    // Three outputs from one answer: value is the error code, text the message and result the
    // progress. An answer with value 0 and result 40 thus reads as no error code at a progress of
    // 40.
    const Answer a = Take("GetFirmwareBurnProgress", std::nullopt, {});
    Out(ErrorCode, a.value);
    TextOut(a, ErrorString);
    Out(Progress, a.result);
    return a.hr;
}

HRESULT FakePellix::SetNormalTimeOut()
{
    const Answer a = Take("SetNormalTimeOut", std::nullopt, {});
    return a.hr;
}

HRESULT FakePellix::WriteProjectToDrive(LONG* Result)
{
    const Answer a = Take("WriteProjectToDrive", std::nullopt, {});
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::StoreDriveParameter()
{
    const Answer a = Take("StoreDriveParameter", std::nullopt, {});
    return a.hr;
}

HRESULT FakePellix::RestoreDriveParameter()
{
    const Answer a = Take("RestoreDriveParameter", std::nullopt, {});
    return a.hr;
}

HRESULT FakePellix::ReadProjectFromDrive(LONG* Result)
{
    const Answer a = Take("ReadProjectFromDrive", std::nullopt, {});
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::ClearFirmwareBurnData()
{
    const Answer a = Take("ClearFirmwareBurnData", std::nullopt, {});
    return a.hr;
}

HRESULT FakePellix::IsAvailable(LONG Parameter, LONG* Result)
{
    // With the default of 1 the drive has whatever parameter is asked for. A keyed result of 0
    // takes away one parameter and leaves the others available.
    const Answer a = Take("IsAvailable", static_cast<int64_t>(Parameter), {}, Parameter);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::GetParameterValueFloat(LONG Parameter, FLOAT* Value, PARAMETER_ERRORS* Error)
{
    // The double is narrowed to FLOAT on the way out, so 0.1 arrives as the nearest float. Answers
    // belong to a method name: one scripted for GetParameterValueDouble has no effect here.
    const Answer a = Take("GetParameterValueFloat", static_cast<int64_t>(Parameter), {}, Parameter);
    Out(Value, a.real);
    Out(Error, a.result);
    return a.hr;
}

HRESULT FakePellix::SetParameterValueFloat(LONG Parameter, FLOAT Value, PARAMETER_ERRORS* Error)
{
    const Answer a = Take("SetParameterValueFloat", static_cast<int64_t>(Parameter), {}, Parameter, Value);
    Out(Error, a.result);
    return a.hr;
}

HRESULT FakePellix::GetComPort(BSTR* ComPort)
{
    const Answer a = Take("GetComPort", std::nullopt, {});
    TextOut(a, ComPort);
    return a.hr;
}

HRESULT FakePellix::SetComPort(BSTR ComPort, PELLIX_INTERFACE_ERRORS* Result)
{
    const Answer a = Take("SetComPort", std::nullopt, {}, Bstr{ComPort});
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::GetBaudRate(BSTR* BaudRate)
{
    const Answer a = Take("GetBaudRate", std::nullopt, {});
    TextOut(a, BaudRate);
    return a.hr;
}

HRESULT FakePellix::SetBaudRate(BSTR BaudRate, PELLIX_INTERFACE_ERRORS* Result)
{
    const Answer a = Take("SetBaudRate", std::nullopt, {}, Bstr{BaudRate});
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::SetDriveAddress(LONG Address)
{
    const Answer a = Take("SetDriveAddress", static_cast<int64_t>(Address), {}, Address);
    return a.hr;
}

HRESULT FakePellix::SetDriveDatabasePath(BSTR DatabasePath)
{
    const Answer a = Take("SetDriveDatabasePath", std::nullopt, {}, Bstr{DatabasePath});
    return a.hr;
}

HRESULT FakePellix::SetDefaultProjectPath(BSTR Path)
{
    const Answer a = Take("SetDefaultProjectPath", std::nullopt, {}, Bstr{Path});
    return a.hr;
}

HRESULT FakePellix::SetDisableBridgeOption(LONG Option)
{
    const Answer a = Take("SetDisableBridgeOption", static_cast<int64_t>(Option), {}, Option);
    return a.hr;
}

HRESULT FakePellix::CommandDisableBridge()
{
    const Answer a = Take("CommandDisableBridge", std::nullopt, {});
    return a.hr;
}

HRESULT FakePellix::CommandEnableBridge()
{
    const Answer a = Take("CommandEnableBridge", std::nullopt, {});
    return a.hr;
}

HRESULT FakePellix::PurgeRxQueue()
{
    const Answer a = Take("PurgeRxQueue", std::nullopt, {});
    return a.hr;
}

HRESULT FakePellix::SetDriveCommunicationInterface(PELLIX_COMMUNICATION_INTERFACES Interface,
                                                   PELLIX_INTERFACE_ERRORS* Error)
{
    // The enum is cast to the key's integer type, so a test can refuse one interface and accept
    // another.
    const Answer a = Take("SetDriveCommunicationInterface", static_cast<int64_t>(Interface), {}, Interface);
    Out(Error, a.result);
    return a.hr;
}

HRESULT FakePellix::BurnFirmwareFile(BSTR UpgradeFileName, BSTR DowngradeFileName, LONG ReconfigureDrive,
                                     BURN_FIRMWARE_CODES* BurnError, PELLIX_INTERFACE_ERRORS* Result)
{
    // Neither file name is opened; they are recorded as text. The burn error comes from value and
    // the interface result from result, so the two can be scripted to disagree.
    const Answer a =
        Take("BurnFirmwareFile", std::nullopt, {}, Bstr{UpgradeFileName}, Bstr{DowngradeFileName}, ReconfigureDrive);
    Out(BurnError, a.value);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::AbortFirmwareBurn(PELLIX_INTERFACE_ERRORS* Result)
{
    const Answer a = Take("AbortFirmwareBurn", std::nullopt, {});
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::GetDriveCommunicationInterface(PELLIX_COMMUNICATION_INTERFACES* Interface,
                                                   PELLIX_INTERFACE_ERRORS* Error)
{
    // With two integer outputs the data comes from value and the status from result. Note the
    // contrast with GetDriveAddress below, where the address is the single output and comes from
    // result.
    const Answer a = Take("GetDriveCommunicationInterface", std::nullopt, {});
    Out(Interface, a.value);
    Out(Error, a.result);
    return a.hr;
}

HRESULT FakePellix::GetDriveAddress(LONG* DriveAddress)
{
    const Answer a = Take("GetDriveAddress", std::nullopt, {});
    Out(DriveAddress, a.result);
    return a.hr;
}

HRESULT FakePellix::GetVersion(BSTR* Version)
{
    const Answer a = Take("GetVersion", std::nullopt, {});
    TextOut(a, Version);
    return a.hr;
}

HRESULT FakePellix::ReadParameterFromDrive(ULONG Command, LONG* Result)
{
    const Answer a = Take("ReadParameterFromDrive", static_cast<int64_t>(Command), {}, Command);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::GetFaultActionsAvailable(LONG Parameter, UINT* available)
{
    const Answer a = Take("GetFaultActionsAvailable", static_cast<int64_t>(Parameter), {}, Parameter);
    Out(available, a.result);
    return a.hr;
}

HRESULT FakePellix::SetDriveControlLoopMode(ULONG ControlLoopMode, PARAMETER_ERRORS* Result)
{
    const Answer a = Take("SetDriveControlLoopMode", static_cast<int64_t>(ControlLoopMode), {}, ControlLoopMode);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::GetStatusOfPvtPointsSent(PVT_STATUS* PvtStatus)
{
    const Answer a = Take("GetStatusOfPvtPointsSent", std::nullopt, {});
    Out(PvtStatus, a.result);
    return a.hr;
}

HRESULT FakePellix::ClearPvtBuffer(USHORT InDrive, USHORT InSpooler)
{
    // The key is InDrive alone; InSpooler can be told apart in the record of the call but does not
    // select an answer.
    const Answer a = Take("ClearPvtBuffer", static_cast<int64_t>(InDrive), {}, InDrive, InSpooler);
    return a.hr;
}

HRESULT FakePellix::InitializePvt()
{
    const Answer a = Take("InitializePvt", std::nullopt, {});
    return a.hr;
}

HRESULT FakePellix::GetNumberOfPvtPointsInDrive(LONG* NumberOfPoints, PVT_STATUS* PvtStatus)
{
    const Answer a = Take("GetNumberOfPvtPointsInDrive", std::nullopt, {});
    Out(NumberOfPoints, a.value);
    Out(PvtStatus, a.result);
    return a.hr;
}

HRESULT FakePellix::StartPvtMotion(UINT CobId)
{
    const Answer a = Take("StartPvtMotion", static_cast<int64_t>(CobId), {}, CobId);
    return a.hr;
}

HRESULT FakePellix::EnableQuickStop(SHORT Enable)
{
    const Answer a = Take("EnableQuickStop", static_cast<int64_t>(Enable), {}, Enable);
    return a.hr;
}

HRESULT FakePellix::ActivateHomingMethod(UINT Active)
{
    const Answer a = Take("ActivateHomingMethod", static_cast<int64_t>(Active), {}, Active);
    return a.hr;
}

HRESULT FakePellix::LoadEpromParametersDefaults()
{
    const Answer a = Take("LoadEpromParametersDefaults", std::nullopt, {});
    return a.hr;
}

HRESULT FakePellix::GetParameterValueLongLong(LONG Parameter, LONGLONG* Value, PARAMETER_ERRORS* Error)
{
    // Hands out the full 64 bits of value. The Int method narrows the same field to a LONG, so
    // large numbers have to be scripted for this method.
    const Answer a = Take("GetParameterValueLongLong", static_cast<int64_t>(Parameter), {}, Parameter);
    Out(Value, a.value);
    Out(Error, a.result);
    return a.hr;
}

HRESULT FakePellix::SetParameterValueLongLong(LONG Parameter, LONGLONG Value, PARAMETER_ERRORS* Error)
{
    const Answer a = Take("SetParameterValueLongLong", static_cast<int64_t>(Parameter), {}, Parameter, Value);
    Out(Error, a.result);
    return a.hr;
}

HRESULT FakePellix::SetBridgeState(USHORT PowerOn, USHORT PositiveDirectionEnable, USHORT NegativeDirectionEnable)
{
    const Answer a = Take("SetBridgeState", static_cast<int64_t>(PowerOn), {}, PowerOn, PositiveDirectionEnable,
                          NegativeDirectionEnable);
    return a.hr;
}

HRESULT FakePellix::GetNumberOfPointsInPvtSpooler(ULONG* NumberOfPoints)
{
    const Answer a = Take("GetNumberOfPointsInPvtSpooler", std::nullopt, {});
    Out(NumberOfPoints, a.result);
    return a.hr;
}

HRESULT FakePellix::GetLastPvtPointSentToDrive(PvtDataStruct* LastPvtPoint)
{
    // The point is built from the answer's bytes; with none scripted the caller gets a point of
    // zeros.
    const Answer a = Take("GetLastPvtPointSentToDrive", std::nullopt, {});
    CopyOut(a, LastPvtPoint);
    return a.hr;
}

HRESULT FakePellix::GetPvtQuickStatus(USHORT* PvtQuickStatus, ULONG* Result)
{
    const Answer a = Take("GetPvtQuickStatus", std::nullopt, {});
    Out(PvtQuickStatus, a.value);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::EnablePvtSpooler(USHORT Enable)
{
    const Answer a = Take("EnablePvtSpooler", static_cast<int64_t>(Enable), {}, Enable);
    return a.hr;
}

HRESULT FakePellix::GetOrvaneSettings(BSTR* Settings)
{
    const Answer a = Take("GetOrvaneSettings", std::nullopt, {});
    TextOut(a, Settings);
    return a.hr;
}

HRESULT FakePellix::SetOrvaneSettings(BSTR Settings)
{
    const Answer a = Take("SetOrvaneSettings", std::nullopt, {}, Bstr{Settings});
    return a.hr;
}

HRESULT FakePellix::Connect(ULONG Id, BSTR FileName, LONG* Status)
{
    const Answer a = Take("Connect", static_cast<int64_t>(Id), {}, Id, Bstr{FileName});
    Out(Status, a.result);
    return a.hr;
}

HRESULT FakePellix::ArmPvtGenerator(PVT_ARM_WARNINGS* PvtArmStatus)
{
    const Answer a = Take("ArmPvtGenerator", std::nullopt, {});
    Out(PvtArmStatus, a.result);
    return a.hr;
}

HRESULT FakePellix::WriteParameterVerifiedToDrive(ULONG Command, ULONG* Handle, LONG* Result)
{
    // Value goes out as the handle, 1 by default. The caller passes it to
    // MessageVerifiedSentStatus, whose own default reports it as sent, so a verified write
    // succeeds without any scripting.
    const Answer a = Take("WriteParameterVerifiedToDrive", static_cast<int64_t>(Command), {}, Command);
    Out(Handle, a.value);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::ReadParameterVerifiedFromDrive(ULONG Command, ULONG* Handle, LONG* Result)
{
    const Answer a = Take("ReadParameterVerifiedFromDrive", static_cast<int64_t>(Command), {}, Command);
    Out(Handle, a.value);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::CompareCurrentProjectAndDriveProjectSignature(LONG* CompareResult)
{
    const Answer a = Take("CompareCurrentProjectAndDriveProjectSignature", std::nullopt, {});
    Out(CompareResult, a.result);
    return a.hr;
}

HRESULT FakePellix::GetExtendPosition(DOUBLE* ExtendPosition, LONG* Result)
{
    // The position comes from real and the status from result, which is 1 by default. To make the
    // reading fail, change the result; the position can stay.
    const Answer a = Take("GetExtendPosition", std::nullopt, {});
    Out(ExtendPosition, a.real);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::CompareTheProjectVersionAndTheDriveVersion(LONG* CompareResult)
{
    const Answer a = Take("CompareTheProjectVersionAndTheDriveVersion", std::nullopt, {});
    Out(CompareResult, a.result);
    return a.hr;
}

HRESULT FakePellix::GetLastPvtPointConsumedByTheDrive(PvtDataStruct* LastPvtPoint)
{
    const Answer a = Take("GetLastPvtPointConsumedByTheDrive", std::nullopt, {});
    CopyOut(a, LastPvtPoint);
    return a.hr;
}

HRESULT FakePellix::InitComPortByID(ULONG Id, PELLIX_INTERFACE_ERRORS* Result)
{
    const Answer a = Take("InitComPortByID", static_cast<int64_t>(Id), {}, Id);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::GetCaptureStates(CaptureStates* States, DriveUpdateOptions Option, LONG* Result)
{
    // The update option is recorded but is not a key, so the answer is the same for each option.
    const Answer a = Take("GetCaptureStates", std::nullopt, {}, Option);
    CopyOut(a, States);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::SetCaptureStates(CaptureStates States, DriveUpdateOptions Option, LONG* Result)
{
    // The structure arrives by value, and its bytes are kept with the call while the text shows
    // {record}. To check what was sent, a test copies the bytes back into a CaptureStates.
    const Answer a = Take("SetCaptureStates", std::nullopt, BytesOf(&States, sizeof States), Record{}, Option);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::GetAuxiliaryEncoderIndexState(AuxiliaryEncoderIndexStates* State, DriveUpdateOptions Option,
                                                  LONG* Result)
{
    const Answer a = Take("GetAuxiliaryEncoderIndexState", std::nullopt, {}, Option);
    Out(State, a.value);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::SetAuxiliaryEncoderIndexState(AuxiliaryEncoderIndexStates State, DriveUpdateOptions Option,
                                                  LONG* Result)
{
    // The state being set is the key, so one state can be refused. The matching getter has no key
    // and reads its state from value.
    const Answer a = Take("SetAuxiliaryEncoderIndexState", static_cast<int64_t>(State), {}, State, Option);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::GetPwmInputState(PwmInputStates* PwmInputState, DriveUpdateOptions Option, LONG* Result)
{
    const Answer a = Take("GetPwmInputState", std::nullopt, {}, Option);
    Out(PwmInputState, a.value);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::SetPwmInputState(PwmInputStates State, DriveUpdateOptions Option, LONG* Result)
{
    const Answer a = Take("SetPwmInputState", static_cast<int64_t>(State), {}, State, Option);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::GetPwmDirectionState(PwmDirectionStates* State, DriveUpdateOptions Option, LONG* Result)
{
    const Answer a = Take("GetPwmDirectionState", std::nullopt, {}, Option);
    Out(State, a.value);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::SetPwmDirectionState(PwmDirectionStates State, DriveUpdateOptions Option, LONG* Result)
{
    const Answer a = Take("SetPwmDirectionState", static_cast<int64_t>(State), {}, State, Option);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::GetDriveModeConfiguration(LoopConfigurations LoopConfiguration,
                                              DriveModeConfiguration* Configuration, DriveUpdateOptions Option,
                                              LONG* Result)
{
    // Keyed by loop configuration, so each loop can have its own record in the table; the option
    // does not take part in the choice.
    const Answer a =
        Take("GetDriveModeConfiguration", static_cast<int64_t>(LoopConfiguration), {}, LoopConfiguration, Option);
    CopyOut(a, Configuration);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::SetDriveModeConfiguration(LoopConfigurations Configuration,
                                              DriveModeConfiguration ModeConfiguration, DriveUpdateOptions Option,
                                              LONG* Result)
{
    // The position of Record{} keeps the call text in the order of the parameters, with the
    // structure between the loop configuration and the option.
    const Answer a = Take("SetDriveModeConfiguration", static_cast<int64_t>(Configuration),
                          BytesOf(&ModeConfiguration, sizeof ModeConfiguration), Configuration, Record{}, Option);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::GetActiveDriveMode(ActiveDriveMode* DriveMode, DriveUpdateOptions Option, LONG* Result)
{
    // The default result is 1 without any bytes, so the call succeeds and the record is zeros
    // until a test gives it contents.
    const Answer a = Take("GetActiveDriveMode", std::nullopt, {}, Option);
    CopyOut(a, DriveMode);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::SetActiveDriveMode(ActiveDriveMode DriveMode, DriveUpdateOptions Option, LONG* Result)
{
    const Answer a = Take("SetActiveDriveMode", std::nullopt, BytesOf(&DriveMode, sizeof DriveMode), Record{}, Option);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::IsProjectVersionEarlierThan(ProjectVersions ProjectVersion, CHAR* Result)
{
    // The answer is cast to a CHAR, so a result of 1 arrives as the character code 1, not as '1'.
    // The key allows a different answer for each project version asked about.
    const Answer a = Take("IsProjectVersionEarlierThan", static_cast<int64_t>(ProjectVersion), {}, ProjectVersion);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::ConvertProjectVersionTo(ProjectVersions ProjectVersion, CHAR* Result)
{
    const Answer a = Take("ConvertProjectVersionTo", static_cast<int64_t>(ProjectVersion), {}, ProjectVersion);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::GetStorageLength(StorageTypes StorageType, ULONG* Length, ULONG* Result)
{
    // Length comes from value and is a count of words if it is to fit GetStorage, which fills two
    // bytes for each unit of its Length. The result is 1 by default.
    const Answer a = Take("GetStorageLength", static_cast<int64_t>(StorageType), {}, StorageType);
    Out(Length, a.value);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::ActivateJogging(JogDirections JogDirection, USHORT JogSelection, LONG* Result)
{
    const Answer a = Take("ActivateJogging", static_cast<int64_t>(JogDirection), {}, JogDirection, JogSelection);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::EnterMode(EnterModes Mode, LoopConfigurations LoopConfiguration, LONG Enter, LONG* Result)
{
    // Keyed by mode alone, so entering and leaving a mode get the same answer; the recorded text
    // tells them apart by Enter.
    const Answer a = Take("EnterMode", static_cast<int64_t>(Mode), {}, Mode, LoopConfiguration, Enter);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::IsDriveProjectVersionEarlierThan(ProjectVersions ProjectVersion, CHAR* Result)
{
    const Answer a = Take("IsDriveProjectVersionEarlierThan", static_cast<int64_t>(ProjectVersion), {}, ProjectVersion);
    Out(Result, a.result);
    return a.hr;
}
// ---- the methods with buffers, variants or waits ----

// The bytes of a one-dimensional byte array are recorded with the call.
HRESULT FakePellix::SetAutoCommutationData(VARIANT* record)
{
    // Stays empty for a variant that is null or not a one-dimensional byte array; the call is
    // recorded all the same, so a test can tell an unsuitable argument from a call that never
    // came.
    std::vector<uint8_t> bytes;
    if (record != nullptr && record->vt == (VT_ARRAY | VT_UI1) && record->parray != nullptr &&
        SafeArrayGetDim(record->parray) == 1) {
        void* data = nullptr;
        // The array's data may be touched only between SafeArrayAccessData and
        // SafeArrayUnaccessData, so the bytes are copied before it is unlocked. The element count
        // is also the byte count, as the elements are bytes.
        if (SUCCEEDED(SafeArrayAccessData(record->parray, &data))) {
            const auto* first = static_cast<const uint8_t*>(data);
            bytes.assign(first, first + record->parray->rgsabound[0].cElements);
            SafeArrayUnaccessData(record->parray);
        }
    }
    return Take("SetAutoCommutationData", std::nullopt, std::move(bytes)).hr;
}

// An answer with bytes hands them back as a byte array.
HRESULT FakePellix::GetAutoCommutationData(VARIANT* record)
{
    const Answer a = Take("GetAutoCommutationData", std::nullopt, {});
    // With no bytes scripted the variant is left exactly as the caller passed it.
    if (record != nullptr && !a.bytes.empty()) {
        SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(a.bytes.size()));
        void* data = nullptr;
        // The variant is filled in last, once the bytes are in the array. From then on the array
        // belongs to the caller, who frees it with the variant.
        if (array != nullptr && SUCCEEDED(SafeArrayAccessData(array, &data))) {
            std::memcpy(data, a.bytes.data(), a.bytes.size());
            SafeArrayUnaccessData(array);
            record->vt = VT_ARRAY | VT_UI1;
            record->parray = array;
        }
    }
    return a.hr;
}

HRESULT FakePellix::GetDriveValues(VARIANT*)
{
    // Recorded and answered with the HRESULT alone; the variant is not touched.
    return Take("GetDriveValues", std::nullopt, {}).hr;
}

HRESULT FakePellix::GetTraceData(LONG TraceDepth, DOUBLE* TraceData)
{
    const Answer a = Take("GetTraceData", TraceDepth, {}, TraceDepth);
    // The buffer must hold one DOUBLE per channel for each step of depth: a depth of 100 with 2
    // channels makes 200 values, or 1600 bytes. Values the answer does not cover are 0.0.
    Fill(a, TraceData, Bounded(static_cast<int64_t>(TraceDepth) * m_traceChannels, sizeof(DOUBLE)));
    return a.hr;
}

HRESULT FakePellix::SetParameterValueByteArray(LONG Parameter, LONG Size, BYTE* ByteArray)
{
    // A size of zero or less records no bytes, while the text still shows the size that was
    // passed.
    return Take("SetParameterValueByteArray", Parameter, BytesOf(ByteArray, Bounded(Size, 1)), Parameter, Size).hr;
}

HRESULT FakePellix::GetParameterValueByteArray(LONG Parameter, LONG Size, BYTE* ByteArray)
{
    const Answer a = Take("GetParameterValueByteArray", Parameter, {}, Parameter, Size);
    Fill(a, ByteArray, Bounded(Size, 1));
    return a.hr;
}

HRESULT FakePellix::ReadByteArray(LONG BytesToRead, LONG* BytesRead, BYTE* Array, PELLIX_INTERFACE_ERRORS* Error)
{
    const Answer a = Take("ReadByteArray", BytesToRead, {}, BytesToRead);
    // BytesRead counts what the answer supplied, not what was asked for: with 10 requested and 4
    // scripted it becomes 4, and the other 6 bytes of the buffer are zero.
    const std::size_t n = Fill(a, Array, Bounded(BytesToRead, 1));
    Out(BytesRead, static_cast<int64_t>(n));
    Out(Error, a.result);
    return a.hr;
}

HRESULT FakePellix::WriteByteArray(LONG BytesToWrite, BYTE* Array, PELLIX_INTERFACE_ERRORS* Error)
{
    const Answer a = Take("WriteByteArray", BytesToWrite, BytesOf(Array, Bounded(BytesToWrite, 1)), BytesToWrite);
    Out(Error, a.result);
    return a.hr;
}

HRESULT FakePellix::SendPvtPointsToDrive(PvtDataStruct* PvtDataArray, LONG NumberOfPvtPoints,
                                         PVT_SPOOLER_ERRORS* SpoolerError)
{
    // The count is in points and is turned into bytes by the size of one record, so the recorded
    // bytes hold the points one after another.
    const Answer a = Take("SendPvtPointsToDrive", std::nullopt,
                          BytesOf(PvtDataArray, Bounded(NumberOfPvtPoints, sizeof(PvtDataStruct))), NumberOfPvtPoints);
    Out(SpoolerError, a.result);
    return a.hr;
}

HRESULT FakePellix::PutStorage(StorageTypes StorageType, ULONG Length, BYTE* DataArray, ULONG* Result)
{
    // Length counts 16-bit words, hence the unit of 2: a length of 5 records 10 bytes. The stored
    // data does not come back from GetStorage unless the test scripts it.
    const Answer a = Take("PutStorage", StorageType, BytesOf(DataArray, Bounded(Length, 2)), StorageType, Length);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::GetStorage(StorageTypes StorageType, ULONG Length, BYTE* DataArray, ULONG* Result)
{
    // As the server does: two bytes per word asked for.
    const Answer a = Take("GetStorage", StorageType, {}, StorageType, Length);
    // A caller that passes a length of 5 must provide 10 bytes; sizing the buffer by Length alone
    // would be too small.
    Fill(a, DataArray, Bounded(Length, 2));
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::WriteUserMemoryStorage(UINT StartAddress, UINT NumberOfWords, BYTE* WriteBuffer, UINT* Result)
{
    // Both user memory methods use the start address as key and count in words of 2 bytes, so
    // blocks at different addresses can be answered separately.
    const Answer a = Take("WriteUserMemoryStorage", StartAddress, BytesOf(WriteBuffer, Bounded(NumberOfWords, 2)),
                          StartAddress, NumberOfWords);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::ReadUserMemoryStorage(UINT StartAdress, UINT NumberOfWords, BYTE* ReadBuffer, UINT* Result)
{
    const Answer a = Take("ReadUserMemoryStorage", StartAdress, {}, StartAdress, NumberOfWords);
    Fill(a, ReadBuffer, Bounded(NumberOfWords, 2));
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::SendWriteMessage(ULONG CobId, BYTE* Data, BYTE LengthOfData, ULONG* Status)
{
    // The length is a BYTE and so at most 255, which needs no Bounded.
    const Answer a = Take("SendWriteMessage", CobId, BytesOf(Data, LengthOfData), CobId, LengthOfData);
    Out(Status, a.result);
    return a.hr;
}

HRESULT FakePellix::SendReadMessage(ULONG CobId, BYTE* Data, BYTE LengthOfData, LONG* ReceivedByteCount, ULONG* Status)
{
    // Data is both input and output. Take has to come before Fill, or the record would hold the
    // reply in place of what the caller sent.
    const Answer a = Take("SendReadMessage", CobId, BytesOf(Data, LengthOfData), CobId, LengthOfData);
    const std::size_t n = Fill(a, Data, LengthOfData);
    Out(ReceivedByteCount, static_cast<int64_t>(n));
    Out(Status, a.result);
    return a.hr;
}

HRESULT FakePellix::SendMessageToDrive(LONG Read, BYTE* DataBuffer, UINT DataLength, UINT ResponseLength, LONG* Result)
{
    const Answer a =
        Take("SendMessageToDrive", Read, BytesOf(DataBuffer, Bounded(DataLength, 1)), Read, DataLength, ResponseLength);
    // The reply overwrites the request in the same buffer, which must be large enough for the
    // longer of the two. A response length of 0 leaves the sent bytes in place.
    if (ResponseLength > 0)
        Fill(a, DataBuffer, Bounded(ResponseLength, 1));
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::SerialEncoderAccess(SerialEncoderCommands CommandEnum, ULONG MemoryAddress, USHORT* Buffer,
                                        UINT* BufferSize, ULONG* Result)
{
    // BufferSize counts 16-bit words and may be null, which reads as 0. It is not written back.
    const UINT words = BufferSize ? *BufferSize : 0;
    const Answer a =
        Take("SerialEncoderAccess", CommandEnum, BytesOf(Buffer, Bounded(words, 2)), CommandEnum, MemoryAddress, words);
    // Runs whatever the command was, after the sent words have been recorded: with no bytes
    // scripted the caller's buffer comes back as zeros.
    Fill(a, Buffer, Bounded(words, 2));
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::GetPdoConfiguration(PdoTypes PdoType, PdoConfiguration* Pdos, LONG* Result)
{
    // The record holds the caller's pointer: it is left as it is.
    const Answer a = Take("GetPdoConfiguration", PdoType, {}, PdoType);
    // The hook fills in the PDOs through the caller's pointers. It is left out when the scripted
    // HRESULT is a failure, but a result of 0 does not stop it.
    if (m_getPdoHook && Pdos && SUCCEEDED(a.hr))
        m_getPdoHook(PdoType, Pdos);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::SetPdoConfiguration(PdoTypes PdoType, PdoConfiguration* Pdos, LONG* Result)
{
    // The mappings lie behind a pointer, so they are copied here as raw records. Above 64 PDOs
    // none are copied, though the count still appears in the recorded text.
    std::vector<uint8_t> mappings;
    if (Pdos && Pdos->PdoMappings && Pdos->NumberOfPdoMappings <= 64)
        mappings = BytesOf(Pdos->PdoMappings, Pdos->NumberOfPdoMappings * sizeof(PdoMappingParameters));
    const Answer a =
        Take("SetPdoConfiguration", PdoType, std::move(mappings), PdoType, Pdos ? Pdos->NumberOfPdoMappings : 0u);
    // Depends on the HRESULT, not on the result: a write refused with result 0 and a successful
    // HRESULT still reaches the hook.
    if (m_setPdoHook && Pdos && SUCCEEDED(a.hr))
        m_setPdoHook(PdoType, Pdos);
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::GetCanObjects(CanObjectTypes ObjectType, UINT* NumberOfCanObjects, CanObject* CanObjects,
                                  LONG* Result)
{
    // The count goes both ways: on entry the room in the caller's array, on return the number of
    // objects handed over.
    const UINT capacity = NumberOfCanObjects ? *NumberOfCanObjects : 0;
    const Answer a = Take("GetCanObjects", ObjectType, {}, ObjectType, capacity);
    // With a hook installed, the hook sets both the count and the objects, and the scripted bytes
    // are not used.
    if (m_canObjectsHook && NumberOfCanObjects && SUCCEEDED(a.hr)) {
        m_canObjectsHook(ObjectType, NumberOfCanObjects, CanObjects);
    } else {
        // Whole objects are counted, and a last incomplete one is dropped by the division. A null
        // array gives a count of 0.
        const std::size_t n = Fill(a, CanObjects, Bounded(capacity, sizeof(CanObject)));
        Out(NumberOfCanObjects, static_cast<int64_t>(n / sizeof(CanObject)));
    }
    Out(Result, a.result);
    return a.hr;
}

HRESULT FakePellix::GetNetworkDevices(LONG MaxNumDevices, LONG* NumDevices, ULONG* DeviceList,
                                      PELLIX_INTERFACE_ERRORS* Error)
{
    const Answer a = Take("GetNetworkDevices", MaxNumDevices, {}, MaxNumDevices);
    // ULONG is 4 bytes on Windows, so 10 scripted bytes give 2 devices. MaxNumDevices limits how
    // many can be written into the list.
    const std::size_t n = Fill(a, DeviceList, Bounded(MaxNumDevices, sizeof(ULONG)));
    Out(NumDevices, static_cast<int64_t>(n / sizeof(ULONG)));
    Out(Error, a.result);
    return a.hr;
}

HRESULT FakePellix::MessageVerifiedSentStatus(ULONG Handle, ULONG* MessageStatus, ULONG TimeOut, ULONG* Sent)
{
    // A result of 0 means the message is still unsent, and the wait runs on m_clock if one is set.
    // The time-out is capped at 2^30 before the cast to int, because a value such as 0xFFFFFFFF
    // would turn negative.
    const Answer a = Take("MessageVerifiedSentStatus", Handle, {}, Handle, TimeOut);
    // Not answered: the server waits out the time-out before it says so.
    if (a.result == 0 && TimeOut > 0 && m_clock)
        m_clock->SleepMilliseconds(static_cast<int>(std::min<ULONG>(TimeOut, 1u << 30)));
    // Written after the wait, from the answer taken before it; an answer changed during the wait
    // counts from the next call on.
    Out(MessageStatus, a.value);
    Out(Sent, a.result);
    return a.hr;
}
