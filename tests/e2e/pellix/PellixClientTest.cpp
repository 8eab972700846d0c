// The drive-access server as another program meets it: _QVX_Pellix300.so is
// registered by the registration tool into a private registry folder, created
// through CoCreateInstance by its ProgIDs, aggregated, called early-bound and
// through IDispatch, and unregistered. Nothing here links the server's code.

#include "interfaces/IPellix.h"
#include "platform/com/Com.h"
#include "platform/com/DispatchTable.h"
#include "platform/registry/RegKey.h"
#include "tests/interfaces/PellixEventSink.h"
#include "tests/platform/com/AggregatingOuter.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

// The library under test: the server on the newer motion-network library unless the build
// names the one on the older library (QVX_Pellix300.so), which registers the same class.
#ifndef QVX_PELLIX_FILE_NAME
#define QVX_PELLIX_FILE_NAME "_QVX_Pellix300.so"
#endif

namespace {

// The path is relative to HKEY_CLASSES_ROOT. The GUID in it must equal the one that both ProgIDs'
// CLSID keys hold, which the registration test spells out again.
constexpr const char* kClassKey = "CLSID\\{5D3A7C21-48E6-4F0B-9A4D-2E61C8B07F35}";
// The exact byte count of the auto-commutation record. Tests derive the refused sizes from it, 215
// and 217, and the 54 four-byte elements that have the right total but the wrong type.
constexpr std::size_t kAutoCommutationSize = 216;

// Returns the tool's exit code, or -1 when the shell did not end normally. The arguments go to the
// shell unquoted, so "-u" and the library path arrive as two words. The tool's output is
// discarded, which leaves the exit code as the sole sign of success.
int runRegistrationTool(const std::string& args)
{
    const std::string command = std::string(QVX_REGSVR) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A failed lookup gives a marker text instead of an empty string, so the failed comparison shows
// whether the key or the value could not be read. A null name reads the key's default value.
std::string regValue(const std::string& key, const char* name = nullptr)
{
    CRegKey k;
    std::string value;
    if (k.Open(HKEY_CLASSES_ROOT, key.c_str()) != ERROR_SUCCESS)
        return "<no key>";
    if (k.QueryStringValue(name, value) != ERROR_SUCCESS)
        return "<no value>";
    return value;
}

// Opening the key is the whole test. The CRegKey closes the handle again when it goes out of
// scope.
bool keyExists(const std::string& key)
{
    CRegKey k;
    return k.Open(HKEY_CLASSES_ROOT, key.c_str()) == ERROR_SUCCESS;
}

// Owns one VARIANT: it starts as VT_EMPTY and its string or array is freed on destruction, also
// when an ASSERT leaves the test early. Copying is forbidden because two copies would free the
// same content twice.
struct Variant {
    VARIANT v;
    Variant() { VariantInit(&v); }
    ~Variant() { VariantClear(&v); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
};

// A VT_ARRAY|VT_UI1 variant of the given bytes.
void setByteArray(VARIANT& v, const std::vector<BYTE>& bytes)
{
    // The old content is freed first, since the type and pointer are overwritten below. The
    // ASSERTs in this helper return from the helper alone, and v then stays VT_EMPTY because its
    // type is set last.
    VariantClear(&v);
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    ASSERT_NE(array, nullptr);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
    // An empty vector may have a null data pointer, and memcpy must not be given one even for a
    // length of 0.
    if (!bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    SafeArrayUnaccessData(array);
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = array;
}

// Copies the bytes out of a byte-array variant. Any other type, a null array or an array that
// cannot be accessed gives an empty vector, so a comparison with a filled record then fails
// instead of reading foreign memory.
std::vector<BYTE> byteArrayOf(const VARIANT& v)
{
    if (v.vt != (VT_ARRAY | VT_UI1) || !v.parray)
        return {};
    void* data = nullptr;
    if (SafeArrayAccessData(v.parray, &data) != S_OK)
        return {};
    // The bound of the first dimension is the byte count here, since the type check above admits
    // one-byte elements alone. The copy is made while the array is locked, so the result stays
    // valid after the variant is cleared.
    std::vector<BYTE> bytes(static_cast<const BYTE*>(data),
                            static_cast<const BYTE*>(data) + v.parray->rgsabound[0].cElements);
    SafeArrayUnaccessData(v.parray);
    return bytes;
}

// Gives each test a registry of its own: SetUp makes a folder, points QVX_REGISTRY_DIR at it and
// registers the server there, and TearDown undoes this in reverse. Tests therefore share no
// registry entries, logs or saved projects.
class PellixClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name over the six X characters, so the template must be a
        // writable array and not a pointer to a literal.
        char dir[] = "/tmp/qvxpellixXXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        m_dir = dir;
        ::setenv("QVX_REGISTRY_DIR", m_dir.c_str(), 1);
        CoInitialize(nullptr);
        // The tool runs as a child process and inherits QVX_REGISTRY_DIR, so the variable has to
        // be set before this call. Otherwise the entries would not land in the folder this test
        // reads.
        ASSERT_EQ(runRegistrationTool(QVX_PELLIX_SERVER), 0);
        // The servers' communication logs go into the test's folder.
        CRegKey settings;
        ASSERT_EQ(settings.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quivex\\Kavelin\\7.3"), ERROR_SUCCESS);
        ASSERT_EQ(settings.SetStringValue("App Path", m_dir + "/"), ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // The test's own interface pointers are locals and are gone by now, so the server library
        // can be unloaded here, before COM is shut down and before the folder with its registry
        // and logs is removed.
        CoFreeUnusedLibraries();
        CoUninitialize();
        ::unsetenv("QVX_REGISTRY_DIR");
        fs::remove_all(m_dir);
    }

    // Uses EXPECT because an ASSERT cannot stand in a function that returns a value. When creation
    // fails the pointer comes back null, so a caller that dereferences it should assert on it
    // first.
    CComPtr<IPellix> create()
    {
        CComPtr<IPellix> pellix;
        EXPECT_EQ(pellix.CoCreateInstance(u"QVX_Pellix300.Pellix.7_3_2"), S_OK);
        return pellix;
    }

    std::string m_dir;
};

TEST_F(PellixClient, RegistrationWritesEveryEntryAndUnregistrationRemovesThem)
{
    const std::string cls = kClassKey;
    const std::string guid = "{7B2E9F40-16C3-4D8A-B5E2-93F0A4C6D718}";  // application and type library
    const std::string lib = "TypeLib\\" + guid;
    const std::string app = "AppID\\" + guid;
    const std::string itf = "Interface\\{C4816E0B-3A27-4E95-8D1F-60B2E7A9C543}";
    const std::string events = "Interface\\{A9F3025D-7E14-4B68-9C30-D5E87B61F240}";
    // The expected path is the canonical one, with symbolic links and relative parts resolved. The
    // InprocServer32 and linux64 entries must hold this form, not the spelling given to the tool.
    const std::string path = fs::canonical(QVX_PELLIX_SERVER).string();
    ASSERT_EQ(fs::path(path).filename(), QVX_PELLIX_FILE_NAME);
    // One registry value to check: a null name stands for the key's default value, as in regValue.
    struct Expect {
        std::string key;
        const char* name;
        std::string value;
    };
    const std::vector<Expect> expected = {
        {cls, nullptr, "CPellix Object"},
        {cls, "AppID", guid},
        {cls + "\\ProgID", nullptr, "QVX_Pellix300.Pellix.7_3_2"},
        {cls + "\\VersionIndependentProgID", nullptr, "QVX_Pellix300.Pellix300"},
        {cls + "\\InprocServer32", nullptr, path},
        {cls + "\\InprocServer32", "ThreadingModel", "both"},
        {"QVX_Pellix300.Pellix300", nullptr, "CPellix Object"},
        {"QVX_Pellix300.Pellix300\\CLSID", nullptr, "{5D3A7C21-48E6-4F0B-9A4D-2E61C8B07F35}"},
        {"QVX_Pellix300.Pellix300\\CurVer", nullptr, "QVX_Pellix300.Pellix.7_3_2"},
        {"QVX_Pellix300.Pellix.7_3_2", nullptr, "CPellix Object"},
        {"QVX_Pellix300.Pellix.7_3_2\\CLSID", nullptr, "{5D3A7C21-48E6-4F0B-9A4D-2E61C8B07F35}"},
        {app, nullptr, "QVX_Pellix"},
        {"AppID\\QVX_Pellix.DLL", "AppID", guid},
        {lib + "\\1.0", nullptr, "QVX_Pellix300 7.3 Type Library"},
        {lib + "\\1.0\\0\\linux64", nullptr, path},
        {itf, nullptr, "IPellix"},
        {itf + "\\TypeLib", nullptr, guid},
        {itf + "\\TypeLib", "Version", "1.0"},
        {events, nullptr, "_IPellixErrorEvents"},
        {events + "\\TypeLib", nullptr, guid},
    };
    // EXPECT lets the loop run on after a mismatch, so one run reports all wrong entries with
    // their key and value name.
    for (const auto& e : expected)
        EXPECT_EQ(regValue(e.key, e.name), e.value) << e.key << " " << (e.name ? e.name : "(default)");
    // This key is checked for presence alone, because no value under it is compared.
    EXPECT_TRUE(keyExists(cls + "\\Programmable"));

    // The option and the path macro are joined as adjacent literals, so the space after -u is what
    // separates them.
    ASSERT_EQ(runRegistrationTool("-u " QVX_PELLIX_SERVER), 0);
    for (const std::string& gone :
         {cls, std::string("QVX_Pellix300.Pellix300"), std::string("QVX_Pellix300.Pellix.7_3_2"), app,
          std::string("AppID\\QVX_Pellix.DLL"), lib, itf, events})
        EXPECT_FALSE(keyExists(gone)) << gone;
    // The two creations fail at different steps. By ProgID the text can no longer be turned into a
    // class id, which gives CO_E_CLASSSTRING; by class id that step is skipped and the class
    // itself is not found, which gives REGDB_E_CLASSNOTREG.
    CComPtr<IPellix> none;
    EXPECT_EQ(none.CoCreateInstance(u"QVX_Pellix300.Pellix.7_3_2"), CO_E_CLASSSTRING);
    EXPECT_EQ(none.CoCreateInstance(CLSID_Pellix300), REGDB_E_CLASSNOTREG);
}

TEST_F(PellixClient, CreationByEitherProgIdAndTheInterfacesAnObjectAnswers)
{
    // Both names are resolved without creating an object first, so a wrong CLSID entry shows up
    // separately from a failure to load the server.
    CLSID versioned{}, independent{};
    ASSERT_EQ(CLSIDFromProgID(u"QVX_Pellix300.Pellix.7_3_2", &versioned), S_OK);
    ASSERT_EQ(CLSIDFromProgID(u"QVX_Pellix300.Pellix300", &independent), S_OK);
    EXPECT_EQ(versioned, CLSID_Pellix300);
    EXPECT_EQ(independent, CLSID_Pellix300);

    CComPtr<IPellix> first = create();
    CComPtr<IPellix> second;
    ASSERT_EQ(second.CoCreateInstance(u"QVX_Pellix300.Pellix300"), S_OK);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first.IsEqualObject(second)) << "every creation is a server object of its own";

    CComPtr<IUnknown> identity, identityAgain;
    CComPtr<IDispatch> dispatch;
    CComPtr<IConnectionPointContainer> container;
    CComPtr<IProvideClassInfo2> info;
    ASSERT_EQ(first.QueryInterface(&identity), S_OK);
    ASSERT_EQ(first.QueryInterface(&dispatch), S_OK);
    ASSERT_EQ(first.QueryInterface(&container), S_OK);
    // The queries run in a chain, from IPellix to the container, to the class information and back
    // to IUnknown. COM requires the same IUnknown pointer whichever interface is asked, and
    // clients compare it to tell objects apart.
    ASSERT_EQ(container.QueryInterface(&info), S_OK);
    ASSERT_EQ(info.QueryInterface(&identityAgain), S_OK);
    EXPECT_EQ(identity.p, identityAgain.p) << "one IUnknown per object";
    // The smart pointer queries for IPellix in its constructor, so this checks the way back from
    // IDispatch to the pointer the test started with.
    CComQIPtr<IPellix> fromDispatch(dispatch);
    EXPECT_EQ(fromDispatch.p, first.p);
    // The pointer starts as a non-null dummy, so the null check after the call proves that a
    // refused QueryInterface clears its output as COM demands.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(first->QueryInterface(IID_ISupportErrorInfo, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(first->QueryInterface(DIID__IPellixErrorEvents, &none), E_NOINTERFACE) << "a source, not a sink";

    GUID source{};
    // A client that knows no event interface in advance can ask for the default source here and
    // use the answer with FindConnectionPoint, as the next lines do with the same id.
    EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
    EXPECT_EQ(source, DIID__IPellixErrorEvents);

    CComPtr<IConnectionPoint> events, notify, other;
    ASSERT_EQ(container->FindConnectionPoint(DIID__IPellixErrorEvents, &events), S_OK);
    ASSERT_EQ(container->FindConnectionPoint(IID_IPropertyNotifySink, &notify), S_OK);
    // IPellix is an interface the object implements, not one it calls out on, so there is no
    // connection point for it.
    EXPECT_EQ(container->FindConnectionPoint(IID_IPellix, &other), CONNECT_E_NOCONNECTION);
    IID iid{};
    EXPECT_EQ(events->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, DIID__IPellixErrorEvents);
    // A sink must offer the event interface to connect.
    DWORD cookie = 0;
    // The object passed as sink is the server's own IUnknown. It has just refused the event
    // interface with E_NOINTERFACE, so Advise cannot obtain the interface it has to call.
    EXPECT_EQ(events->Advise(identity, &cookie), CONNECT_E_CANNOTCONNECT);
}

TEST_F(PellixClient, AggregatedCreation)
{
    // The outer object plays the controlling side of COM aggregation: it creates the server as its
    // inner object and hands out the inner IPellix through its own QueryInterface.
    AggregatingOuter outer(CLSID_Pellix300, {IID_IPellix});
    ASSERT_EQ(outer.init(), S_OK);
    ASSERT_NE(outer.m_inner, nullptr);
    IPellix* pellix = nullptr;
    ASSERT_EQ(outer.QueryInterface(IID_IPellix, reinterpret_cast<void**>(&pellix)), S_OK);
    // The outer object starts with one reference and the IPellix pointer adds the second. Were the
    // inner object to count for itself, this would still be 1 and the outer object could go while
    // a client holds the pointer.
    EXPECT_EQ(outer.m_refs, 2u) << "the inner object's interfaces count on the outer one";
    PELLIX_INTERFACE_ERRORS result = INTERFACE_OK;
    EXPECT_EQ(pellix->AbortFirmwareBurn(&result), S_OK);
    EXPECT_EQ(result, FUNCTION_NOT_AVAILABLE);
    IUnknown* identity = nullptr;
    // Asked for IUnknown through its IPellix, an aggregated object must answer with the outer
    // object's. The caller then sees one object with one identity.
    ASSERT_EQ(pellix->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
    identity->Release();
    pellix->Release();
    // Both pointers were given back, so the count returns to the outer object's own reference. A
    // higher number would mean that a release went to the inner object instead.
    EXPECT_EQ(outer.m_refs, 1u);

    void* p = nullptr;
    // COM lets a creator that aggregates ask for IUnknown alone, since that is the one interface
    // the inner object does not delegate. Asking for IPellix directly has to fail.
    EXPECT_EQ(CoCreateInstance(CLSID_Pellix300, &outer, CLSCTX_INPROC_SERVER, IID_IPellix, &p), CLASS_E_NOAGGREGATION)
        << "an aggregated object is asked for IUnknown";
}

// The vtable slot of a virtual member function (Itanium C++ ABI).
template <class M>
std::ptrdiff_t vtableSlot(M member)
{
    // The ABI stores a pointer to member function as two machine words, an address or vtable
    // offset and a this-adjustment. The assertion stops the build on a platform where the copy
    // below would read something else.
    static_assert(sizeof(M) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t raw[2];
    std::memcpy(raw, &member, sizeof raw);
#if defined(__aarch64__) || defined(__arm__)
    // On ARM the low bit of a code address can carry meaning, so the flag for a virtual function
    // sits in the adjustment word. The first word is then the plain byte offset: 56 / 8 = slot 7
    // with eight-byte pointers.
    if (!(raw[1] & 1))
        return -1;
    return raw[0] / static_cast<std::ptrdiff_t>(sizeof(void*));
#else
    // Elsewhere the first word is the byte offset plus 1 for a virtual function, and code
    // addresses are even. For example 57 gives (57 - 1) / 8 = slot 7. A function that is not
    // virtual yields -1, which matches no expected slot.
    if (!(raw[0] & 1))
        return -1;
    return (raw[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
#endif
}

// One expected method. The dispid is written by hand in the table, while the slot is taken from
// the compiled interface header, so the two can be checked against each other and against the
// running server.
struct Method {
    const char* name;
    DISPID dispid;
    std::ptrdiff_t slot;
};

// The name is written once and used both as text and as the member pointer, so a row cannot name
// one method and measure another. A method unknown to the header stops the build.
#define METHOD(name, dispid)                                                                                           \
    Method                                                                                                             \
    {                                                                                                                  \
#name, dispid, vtableSlot(&IPellix::name)                                                                      \
    }

const std::vector<Method>& methods()
{
    // The rows must stay in vtable order, because tests take the row index as the position. Index
    // and dispid drift apart, since 9, 25 and 28 are skipped: dispid 29 is at index 25. The table
    // is built on the first call and then shared.
    static const std::vector<Method> table = {
        METHOD(GetParameterValueInt, 1),
        METHOD(GetParameterValueDouble, 2),
        METHOD(SetParameterValueInt, 3),
        METHOD(GetParameterString, 4),
        METHOD(SetParameterString, 5),
        METHOD(WriteParameterToDrive, 6),
        METHOD(InitComPort, 7),
        METHOD(AttemptToConnect, 8),
        METHOD(GetNumberOfDigitalInputs, 10),
        METHOD(GetNumberOfDigitalOutputs, 11),
        METHOD(GetNumberOfAnalogInputs, 12),
        METHOD(GetNumberOfAnalogOutputs, 13),
        METHOD(OpenProject, 14),
        METHOD(Disconnect, 15),
        METHOD(SaveProject, 16),
        METHOD(GetConnectionStatus, 17),
        METHOD(GetDriveMode, 18),
        METHOD(GetDriveModeState, 19),
        METHOD(SetParameterValueDouble, 20),
        METHOD(SetAutoCommutationData, 21),
        METHOD(GetAutoCommutationData, 22),
        METHOD(ClearTraceData, 23),
        METHOD(SetRollModeBlockSize, 24),
        METHOD(GetTraceData, 26),
        METHOD(GetTraceDataSize, 27),
        METHOD(SetParameterValueByteArray, 29),
        METHOD(ExtendTimeOut, 30),
        METHOD(GetFirmwareBurnProgress, 31),
        METHOD(SetNormalTimeOut, 32),
        METHOD(WriteProjectToDrive, 33),
        METHOD(StoreDriveParameter, 34),
        METHOD(RestoreDriveParameter, 35),
        METHOD(ReadProjectFromDrive, 36),
        METHOD(ClearFirmwareBurnData, 37),
        METHOD(IsAvailable, 38),
        METHOD(GetParameterValueFloat, 39),
        METHOD(SetParameterValueFloat, 40),
        METHOD(GetComPort, 41),
        METHOD(SetComPort, 42),
        METHOD(GetBaudRate, 43),
        METHOD(SetBaudRate, 44),
        METHOD(SetDriveAddress, 45),
        METHOD(SetDriveDatabasePath, 46),
        METHOD(SetDefaultProjectPath, 47),
        METHOD(GetDriveValues, 48),
        METHOD(SetDisableBridgeOption, 49),
        METHOD(CommandDisableBridge, 50),
        METHOD(CommandEnableBridge, 51),
        METHOD(PurgeRxQueue, 52),
        METHOD(SetDriveCommunicationInterface, 53),
        METHOD(ReadByteArray, 54),
        METHOD(WriteByteArray, 55),
        METHOD(BurnFirmwareFile, 56),
        METHOD(AbortFirmwareBurn, 57),
        METHOD(GetDriveCommunicationInterface, 58),
        METHOD(GetDriveAddress, 59),
        METHOD(GetVersion, 60),
        METHOD(ReadParameterFromDrive, 61),
        METHOD(GetFaultActionsAvailable, 62),
        METHOD(SetDriveControlLoopMode, 63),
        METHOD(GetStatusOfPvtPointsSent, 64),
        METHOD(SendPvtPointsToDrive, 65),
        METHOD(ClearPvtBuffer, 66),
        METHOD(InitializePvt, 67),
        METHOD(GetNumberOfPvtPointsInDrive, 68),
        METHOD(StartPvtMotion, 69),
        METHOD(EnableQuickStop, 70),
        METHOD(ActivateHomingMethod, 71),
        METHOD(LoadEpromParametersDefaults, 72),
        METHOD(GetParameterValueLongLong, 73),
        METHOD(SetParameterValueLongLong, 74),
        METHOD(SetBridgeState, 75),
        METHOD(GetNumberOfPointsInPvtSpooler, 76),
        METHOD(GetLastPvtPointSentToDrive, 77),
        METHOD(GetPvtQuickStatus, 78),
        METHOD(EnablePvtSpooler, 79),
        METHOD(GetOrvaneSettings, 80),
        METHOD(SetOrvaneSettings, 81),
        METHOD(Connect, 82),
        METHOD(ArmPvtGenerator, 83),
        METHOD(SendWriteMessage, 84),
        METHOD(SendReadMessage, 85),
        METHOD(MessageVerifiedSentStatus, 86),
        METHOD(WriteParameterVerifiedToDrive, 87),
        METHOD(ReadParameterVerifiedFromDrive, 88),
        METHOD(CompareCurrentProjectAndDriveProjectSignature, 89),
        METHOD(GetExtendPosition, 90),
        METHOD(CompareTheProjectVersionAndTheDriveVersion, 91),
        METHOD(GetLastPvtPointConsumedByTheDrive, 92),
        METHOD(GetNetworkDevices, 93),
        METHOD(InitComPortByID, 94),
        METHOD(ReadUserMemoryStorage, 95),
        METHOD(WriteUserMemoryStorage, 96),
        METHOD(SendMessageToDrive, 97),
        METHOD(SerialEncoderAccess, 98),
        METHOD(GetPdoConfiguration, 99),
        METHOD(SetPdoConfiguration, 100),
        METHOD(GetCanObjects, 101),
        METHOD(GetParameterValueByteArray, 102),
        METHOD(GetCaptureStates, 103),
        METHOD(SetCaptureStates, 104),
        METHOD(GetAuxiliaryEncoderIndexState, 105),
        METHOD(SetAuxiliaryEncoderIndexState, 106),
        METHOD(GetPwmInputState, 107),
        METHOD(SetPwmInputState, 108),
        METHOD(GetPwmDirectionState, 109),
        METHOD(SetPwmDirectionState, 110),
        METHOD(GetDriveModeConfiguration, 111),
        METHOD(SetDriveModeConfiguration, 112),
        METHOD(GetActiveDriveMode, 113),
        METHOD(SetActiveDriveMode, 114),
        METHOD(IsProjectVersionEarlierThan, 115),
        METHOD(ConvertProjectVersionTo, 116),
        METHOD(PutStorage, 117),
        METHOD(GetStorage, 118),
        METHOD(GetStorageLength, 119),
        METHOD(ActivateJogging, 120),
        METHOD(EnterMode, 121),
        METHOD(IsDriveProjectVersionEarlierThan, 122),
    };
    return table;
}

// Calls one method by dispid with positional arguments. The vector is a copy because DISPPARAMS
// wants a writable pointer, but the copy is shallow: arrays inside the variants still belong to
// the caller, who has to clear them.
HRESULT invoke(IDispatch* dispatch, DISPID dispid, std::vector<VARIANT> argsLastFirst, VARIANT* result)
{
    DISPPARAMS params{argsLastFirst.data(), nullptr, static_cast<UINT>(argsLastFirst.size()), 0};
    return dispatch->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result, nullptr, nullptr);
}

// Invokes with more arguments than any method takes: an existing member
// answers DISP_E_BADPARAMCOUNT without running, a missing one
// DISP_E_MEMBERNOTFOUND.
HRESULT probe(IDispatch* dispatch, DISPID dispid)
{
    VARIANT empty;
    VariantInit(&empty);
    return invoke(dispatch, dispid, std::vector<VARIANT>(12, empty), nullptr);
}

// A VT_I4 variant owns no memory, so callers may pass it as a temporary and need not clear it.
VARIANT i4(LONG value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

TEST_F(PellixClient, TheDualInterfaceInDispidOrderByVtableByNameAndById)
{
    CComPtr<IPellix> pellix = create();
    CComQIPtr<IDispatch> dispatch(pellix.p);
    ASSERT_TRUE(dispatch);
    // The dispids run up to 122 with three left out: 122 - 3 = 119. The same number has to come
    // from the type information in a later test.
    ASSERT_EQ(methods().size(), 119u);
    for (std::size_t i = 0; i < methods().size(); ++i) {
        const Method& m = methods()[i];
        SCOPED_TRACE(m.name);
        // Three IUnknown and four IDispatch entries come first.
        EXPECT_EQ(m.slot, static_cast<std::ptrdiff_t>(7 + i)) << "vtable position";
        // The names are plain ASCII, so widening each char gives the right UTF-16. The string is a
        // named local because GetIDsOfNames takes a pointer to writable text.
        std::u16string name(m.name, m.name + std::strlen(m.name));
        LPOLESTR names[] = {name.data()};
        DISPID dispid = 0;
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid), S_OK);
        EXPECT_EQ(dispid, m.dispid);
        // The probe proves that the dispid is known without running the method, so methods that
        // open ports or move a drive can be included in the loop.
        EXPECT_EQ(probe(dispatch, m.dispid), DISP_E_BADPARAMCOUNT);
    }
    // The values are 0, which lies before the first method, the three gaps in the numbering, and
    // 123, the first value behind the last method.
    for (DISPID unused : {0, 9, 25, 28, 123})
        EXPECT_EQ(probe(dispatch, unused), DISP_E_MEMBERNOTFOUND) << unused;
    std::u16string lower = u"abortfirmwareburn", unknown = u"AbortEverything";
    LPOLESTR names[] = {lower.data()};
    DISPID dispid = 0;
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid), S_OK);
    EXPECT_EQ(dispid, 57) << "names compare without regard to case";
    names[0] = unknown.data();
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid), DISP_E_UNKNOWNNAME);

    // Methods reached by dispid with automation arguments.
    Variant result;
    // No argument is passed, yet the method has an output: the dispatch layer supplies it and
    // returns it as the result. The enumeration value arrives as VT_I4.
    EXPECT_EQ(invoke(dispatch, 57, {}, &result.v), S_OK);
    EXPECT_EQ(result.v.vt, VT_I4);
    EXPECT_EQ(result.v.lVal, FUNCTION_NOT_AVAILABLE);

    VARIANT noPdos;
    VariantInit(&noPdos);  // no record: a null one
    VariantClear(&result.v);
    // Arguments go in reverse, so this is SetPdoConfiguration with Receive first and the empty
    // variant as the configuration. The call succeeds, and the refusal is reported as the -1 in
    // the result.
    EXPECT_EQ(invoke(dispatch, 100, {noPdos, i4(Receive)}, &result.v), S_OK);
    EXPECT_EQ(result.v.lVal, -1);

    // The bytes count down from 0xFF to 0x28 at index 215. No value occurs twice in the 216 bytes,
    // so a shifted, shortened or repeated copy would differ from the original.
    std::vector<BYTE> record(kAutoCommutationSize);
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<BYTE>(0xFF - i);
    Variant in;
    setByteArray(in.v, record);
    // The vector holds a shallow copy of the variant. The array still belongs to the Variant
    // object, which frees it at the end of the test.
    EXPECT_EQ(invoke(dispatch, 21, {in.v}, nullptr), S_OK);
    VariantClear(&result.v);
    EXPECT_EQ(invoke(dispatch, 22, {}, &result.v), S_OK);
    EXPECT_EQ(byteArrayOf(result.v), record);

    VariantClear(&result.v);
    // A failure code returned by the method itself comes back from Invoke unchanged.
    EXPECT_EQ(invoke(dispatch, 48, {}, &result.v), E_NOTIMPL);
}

// Every argument check of the method table: with the named pointer null (or
// the named length 0) the call is refused with the given result; with it
// valid the call is not refused that way. No drive is attached.
TEST_F(PellixClient, NullPointersAndEmptyLengthsAreRefused)
{
    CComPtr<IPellix> pellix = create();
    ASSERT_TRUE(pellix);
    // One set of variables serves every row, since the lambdas capture it by reference. Some types
    // appear twice so that a call with two outputs of the same type gets two different addresses.
    struct Scratch {
        LONG l = 0, l2 = 0;
        ULONG ul = 0, ul2 = 0;
        UINT ui = 0;
        USHORT us = 0;
        DOUBLE d = 0;
        FLOAT f = 0;
        LONGLONG ll = 0;
        CHAR c = 0;
        PARAMETER_ERRORS pe{};
        PELLIX_INTERFACE_ERRORS ie{};
        PELLIX_COMMUNICATION_INTERFACES ci{};
        DRIVE_CONTROL_LOOP_MODES mode{};
        BURN_FIRMWARE_CODES burn{};
        PVT_STATUS pvt{};
        PVT_SPOOLER_ERRORS spool{};
        PVT_ARM_WARNINGS arm{};
        PvtDataStruct point{};
        BYTE bytes[64]{};
        USHORT words[32]{};
        CaptureStates capture{};
        AuxiliaryEncoderIndexStates aux{};
        PwmInputStates pwm{};
        PwmDirectionStates direction{};
        DriveModeConfiguration configuration{};
        ActiveDriveMode active{};
        PdoConfiguration pdos{};
        CComBSTR text, text2;
        Variant variant;
    } s;
// Expands to null in the refused call and to the valid address in the second one. It reads the
// lambda parameter named null, so it works inside the rows alone and is undefined right behind the
// table.
#define N(x) (null ? nullptr : (x))
    using Call = std::function<HRESULT(IPellix*, bool null)>;
    // One argument check. The call runs twice, with null true and then false, and the refusal code
    // must appear the first time and must not appear the second time.
    struct Row {
        const char* what;
        HRESULT refusal;
        Call call;
    };
    // E_POINTER is the usual answer. Two rows expect E_INVALIDARG instead: GetConnectionStatus and
    // the MessageStatus argument of MessageVerifiedSentStatus.
    const HRESULT P = E_POINTER, A = E_INVALIDARG;
    const std::vector<Row> rows = {
        {"GetParameterValueInt Value", P, [&](IPellix* p, bool null) { return p->GetParameterValueInt(1, N(&s.l), &s.pe); }},
        {"GetParameterValueInt Error", P, [&](IPellix* p, bool null) { return p->GetParameterValueInt(1, &s.l, N(&s.pe)); }},
        {"GetParameterValueDouble Value", P, [&](IPellix* p, bool null) { return p->GetParameterValueDouble(1, N(&s.d), &s.pe); }},
        {"GetParameterValueDouble Error", P, [&](IPellix* p, bool null) { return p->GetParameterValueDouble(1, &s.d, N(&s.pe)); }},
        {"SetParameterValueInt Error", P, [&](IPellix* p, bool null) { return p->SetParameterValueInt(1, 0, N(&s.pe)); }},
        {"GetParameterString String", P, [&](IPellix* p, bool null) { return p->GetParameterString(1, N(&s.text), &s.pe); }},
        {"GetParameterString Error", P, [&](IPellix* p, bool null) { return p->GetParameterString(1, &s.text, N(&s.pe)); }},
        {"SetParameterString Error", P, [&](IPellix* p, bool null) { return p->SetParameterString(1, nullptr, N(&s.pe)); }},
        {"InitComPort", P, [&](IPellix* p, bool null) { return p->InitComPort(N(&s.ie)); }},
        {"GetNumberOfDigitalInputs", P, [&](IPellix* p, bool null) { return p->GetNumberOfDigitalInputs(N(&s.l)); }},
        {"GetNumberOfDigitalOutputs", P, [&](IPellix* p, bool null) { return p->GetNumberOfDigitalOutputs(N(&s.l)); }},
        {"GetNumberOfAnalogInputs", P, [&](IPellix* p, bool null) { return p->GetNumberOfAnalogInputs(N(&s.l)); }},
        {"GetNumberOfAnalogOutputs", P, [&](IPellix* p, bool null) { return p->GetNumberOfAnalogOutputs(N(&s.l)); }},
        {"OpenProject Status", P, [&](IPellix* p, bool null) { return p->OpenProject(nullptr, N(&s.l)); }},
        {"Disconnect", P, [&](IPellix* p, bool null) { return p->Disconnect(N(&s.l)); }},
        {"GetConnectionStatus", A, [&](IPellix* p, bool null) { return p->GetConnectionStatus(N(&s.l)); }},
        {"GetDriveMode", P, [&](IPellix* p, bool null) { return p->GetDriveMode(N(&s.mode)); }},
        {"GetDriveModeState", P, [&](IPellix* p, bool null) { return p->GetDriveModeState(N(&s.mode)); }},
        {"SetParameterValueDouble Error", P, [&](IPellix* p, bool null) { return p->SetParameterValueDouble(1, 0, N(&s.pe)); }},
        {"SetAutoCommutationData", P, [&](IPellix* p, bool null) { return p->SetAutoCommutationData(N(&s.variant.v)); }},
        {"GetAutoCommutationData", P, [&](IPellix* p, bool null) {
             // The variant is shared between rows and between the two calls, so whatever it holds
             // is freed before the method writes a new array over it.
             VariantClear(&s.variant.v);
             return p->GetAutoCommutationData(N(&s.variant.v));
         }},
        {"GetTraceDataSize", P, [&](IPellix* p, bool null) { return p->GetTraceDataSize(N(&s.l)); }},
        {"GetFirmwareBurnProgress ErrorCode", P, [&](IPellix* p, bool null) { return p->GetFirmwareBurnProgress(N(&s.l), &s.text, &s.l2); }},
        {"GetFirmwareBurnProgress ErrorString", P, [&](IPellix* p, bool null) { return p->GetFirmwareBurnProgress(&s.l, N(&s.text), &s.l2); }},
        {"GetFirmwareBurnProgress Progress", P, [&](IPellix* p, bool null) { return p->GetFirmwareBurnProgress(&s.l, &s.text, N(&s.l2)); }},
        {"WriteProjectToDrive", P, [&](IPellix* p, bool null) { return p->WriteProjectToDrive(N(&s.l)); }},
        {"ReadProjectFromDrive", P, [&](IPellix* p, bool null) { return p->ReadProjectFromDrive(N(&s.l)); }},
        {"IsAvailable", P, [&](IPellix* p, bool null) { return p->IsAvailable(1, N(&s.l)); }},
        {"GetParameterValueFloat Value", P, [&](IPellix* p, bool null) { return p->GetParameterValueFloat(1, N(&s.f), &s.pe); }},
        {"GetParameterValueFloat Error", P, [&](IPellix* p, bool null) { return p->GetParameterValueFloat(1, &s.f, N(&s.pe)); }},
        {"SetParameterValueFloat Error", P, [&](IPellix* p, bool null) { return p->SetParameterValueFloat(1, 0, N(&s.pe)); }},
        {"GetComPort", P, [&](IPellix* p, bool null) { return p->GetComPort(N(&s.text)); }},
        {"SetComPort Result", P, [&](IPellix* p, bool null) { return p->SetComPort(nullptr, N(&s.ie)); }},
        {"GetBaudRate", P, [&](IPellix* p, bool null) { return p->GetBaudRate(N(&s.text)); }},
        {"SetBaudRate Result", P, [&](IPellix* p, bool null) { return p->SetBaudRate(nullptr, N(&s.ie)); }},
        {"SetDriveCommunicationInterface Error", P, [&](IPellix* p, bool null) { return p->SetDriveCommunicationInterface(RS_232, N(&s.ie)); }},
        {"ReadByteArray BytesRead", P, [&](IPellix* p, bool null) { return p->ReadByteArray(0, N(&s.l), s.bytes, &s.ie); }},
        {"ReadByteArray Error", P, [&](IPellix* p, bool null) { return p->ReadByteArray(0, &s.l, s.bytes, N(&s.ie)); }},
        {"WriteByteArray Error", P, [&](IPellix* p, bool null) { return p->WriteByteArray(0, s.bytes, N(&s.ie)); }},
        {"BurnFirmwareFile BurnError", P, [&](IPellix* p, bool null) { return p->BurnFirmwareFile(nullptr, nullptr, 0, N(&s.burn), &s.ie); }},
        {"BurnFirmwareFile Result", P, [&](IPellix* p, bool null) { return p->BurnFirmwareFile(nullptr, nullptr, 0, &s.burn, N(&s.ie)); }},
        {"AbortFirmwareBurn", P, [&](IPellix* p, bool null) { return p->AbortFirmwareBurn(N(&s.ie)); }},
        {"GetDriveCommunicationInterface Interface", P, [&](IPellix* p, bool null) { return p->GetDriveCommunicationInterface(N(&s.ci), &s.ie); }},
        {"GetDriveCommunicationInterface Error", P, [&](IPellix* p, bool null) { return p->GetDriveCommunicationInterface(&s.ci, N(&s.ie)); }},
        {"GetDriveAddress", P, [&](IPellix* p, bool null) { return p->GetDriveAddress(N(&s.l)); }},
        {"GetVersion", P, [&](IPellix* p, bool null) { return p->GetVersion(N(&s.text)); }},
        {"ReadParameterFromDrive", P, [&](IPellix* p, bool null) { return p->ReadParameterFromDrive(1, N(&s.l)); }},
        {"GetFaultActionsAvailable", P, [&](IPellix* p, bool null) { return p->GetFaultActionsAvailable(1, N(&s.ui)); }},
        {"SetDriveControlLoopMode", P, [&](IPellix* p, bool null) { return p->SetDriveControlLoopMode(4, N(&s.pe)); }},
        {"GetStatusOfPvtPointsSent", P, [&](IPellix* p, bool null) { return p->GetStatusOfPvtPointsSent(N(&s.pvt)); }},
        {"SendPvtPointsToDrive PvtDataArray", P, [&](IPellix* p, bool null) { return p->SendPvtPointsToDrive(N(&s.point), 0, &s.spool); }},
        {"SendPvtPointsToDrive SpoolerError", P, [&](IPellix* p, bool null) { return p->SendPvtPointsToDrive(&s.point, 0, N(&s.spool)); }},
        {"GetNumberOfPvtPointsInDrive NumberOfPoints", P, [&](IPellix* p, bool null) { return p->GetNumberOfPvtPointsInDrive(N(&s.l), &s.pvt); }},
        {"GetNumberOfPvtPointsInDrive PvtStatus", P, [&](IPellix* p, bool null) { return p->GetNumberOfPvtPointsInDrive(&s.l, N(&s.pvt)); }},
        {"GetParameterValueLongLong Value", P, [&](IPellix* p, bool null) { return p->GetParameterValueLongLong(1, N(&s.ll), &s.pe); }},
        {"GetParameterValueLongLong Error", P, [&](IPellix* p, bool null) { return p->GetParameterValueLongLong(1, &s.ll, N(&s.pe)); }},
        {"SetParameterValueLongLong Error", P, [&](IPellix* p, bool null) { return p->SetParameterValueLongLong(1, 0, N(&s.pe)); }},
        {"GetNumberOfPointsInPvtSpooler", P, [&](IPellix* p, bool null) { return p->GetNumberOfPointsInPvtSpooler(N(&s.ul)); }},
        {"GetLastPvtPointSentToDrive", P, [&](IPellix* p, bool null) { return p->GetLastPvtPointSentToDrive(N(&s.point)); }},
        {"GetPvtQuickStatus PvtQuickStatus", P, [&](IPellix* p, bool null) { return p->GetPvtQuickStatus(N(&s.us), &s.ul); }},
        {"GetPvtQuickStatus Result", P, [&](IPellix* p, bool null) { return p->GetPvtQuickStatus(&s.us, N(&s.ul)); }},
        {"GetOrvaneSettings", P, [&](IPellix* p, bool null) { return p->GetOrvaneSettings(N(&s.text)); }},
        {"Connect Status", P, [&](IPellix* p, bool null) { return p->Connect(0, nullptr, N(&s.l)); }},
        {"ArmPvtGenerator", P, [&](IPellix* p, bool null) { return p->ArmPvtGenerator(N(&s.arm)); }},
        {"SendWriteMessage Status", P, [&](IPellix* p, bool null) { return p->SendWriteMessage(0x601, s.bytes, 8, N(&s.ul)); }},
        {"SendReadMessage ReceivedByteCount", P, [&](IPellix* p, bool null) { return p->SendReadMessage(0x601, s.bytes, 8, N(&s.l), &s.ul); }},
        {"SendReadMessage Status", P, [&](IPellix* p, bool null) { return p->SendReadMessage(0x601, s.bytes, 8, &s.l, N(&s.ul)); }},
        {"MessageVerifiedSentStatus MessageStatus", A, [&](IPellix* p, bool null) { return p->MessageVerifiedSentStatus(0, N(&s.ul), 0, &s.ul2); }},
        {"MessageVerifiedSentStatus Sent", P, [&](IPellix* p, bool null) { return p->MessageVerifiedSentStatus(0, &s.ul, 0, N(&s.ul2)); }},
        {"WriteParameterVerifiedToDrive Handle", P, [&](IPellix* p, bool null) { return p->WriteParameterVerifiedToDrive(1, N(&s.ul), &s.l); }},
        {"WriteParameterVerifiedToDrive Result", P, [&](IPellix* p, bool null) { return p->WriteParameterVerifiedToDrive(1, &s.ul, N(&s.l)); }},
        {"ReadParameterVerifiedFromDrive Handle", P, [&](IPellix* p, bool null) { return p->ReadParameterVerifiedFromDrive(1, N(&s.ul), &s.l); }},
        {"ReadParameterVerifiedFromDrive Result", P, [&](IPellix* p, bool null) { return p->ReadParameterVerifiedFromDrive(1, &s.ul, N(&s.l)); }},
        {"CompareCurrentProjectAndDriveProjectSignature", P, [&](IPellix* p, bool null) { return p->CompareCurrentProjectAndDriveProjectSignature(N(&s.l)); }},
        {"GetExtendPosition ExtendPosition", P, [&](IPellix* p, bool null) { return p->GetExtendPosition(N(&s.d), &s.l); }},
        {"GetExtendPosition Result", P, [&](IPellix* p, bool null) { return p->GetExtendPosition(&s.d, N(&s.l)); }},
        {"CompareTheProjectVersionAndTheDriveVersion", P, [&](IPellix* p, bool null) { return p->CompareTheProjectVersionAndTheDriveVersion(N(&s.l)); }},
        {"GetLastPvtPointConsumedByTheDrive", P, [&](IPellix* p, bool null) { return p->GetLastPvtPointConsumedByTheDrive(N(&s.point)); }},
        {"GetNetworkDevices NumDevices", P, [&](IPellix* p, bool null) { return p->GetNetworkDevices(0, N(&s.l), nullptr, &s.ie); }},
        {"GetNetworkDevices Error", P, [&](IPellix* p, bool null) { return p->GetNetworkDevices(0, &s.l, nullptr, N(&s.ie)); }},
        {"InitComPortByID", P, [&](IPellix* p, bool null) { return p->InitComPortByID(0, N(&s.ie)); }},
        {"ReadUserMemoryStorage ReadBuffer", P, [&](IPellix* p, bool null) { return p->ReadUserMemoryStorage(0, 1, N(s.bytes), &s.ui); }},
        {"ReadUserMemoryStorage Result", P, [&](IPellix* p, bool null) { return p->ReadUserMemoryStorage(0, 1, s.bytes, N(&s.ui)); }},
        {"WriteUserMemoryStorage WriteBuffer", P, [&](IPellix* p, bool null) { return p->WriteUserMemoryStorage(0, 1, N(s.bytes), &s.ui); }},
        {"WriteUserMemoryStorage Result", P, [&](IPellix* p, bool null) { return p->WriteUserMemoryStorage(0, 1, s.bytes, N(&s.ui)); }},
        {"SendMessageToDrive DataBuffer", P, [&](IPellix* p, bool null) { return p->SendMessageToDrive(1, N(s.bytes), 4, 4, &s.l); }},
        {"SendMessageToDrive Result", P, [&](IPellix* p, bool null) { return p->SendMessageToDrive(1, s.bytes, 4, 4, N(&s.l)); }},
        {"SendMessageToDrive DataLength 0", P, [&](IPellix* p, bool null) { return p->SendMessageToDrive(1, s.bytes, null ? 0 : 4, 4, &s.l); }},
        {"SerialEncoderAccess Buffer", P, [&](IPellix* p, bool null) { s.ui = 4; return p->SerialEncoderAccess(SerialEncoderCommandReadModel, 0, N(s.words), &s.ui, &s.ul); }},
        {"SerialEncoderAccess BufferSize", P, [&](IPellix* p, bool null) { s.ui = 4; return p->SerialEncoderAccess(SerialEncoderCommandReadModel, 0, s.words, N(&s.ui), &s.ul); }},
        {"SerialEncoderAccess Result", P, [&](IPellix* p, bool null) { s.ui = 4; return p->SerialEncoderAccess(SerialEncoderCommandReadModel, 0, s.words, &s.ui, N(&s.ul)); }},
        {"GetPdoConfiguration Result", P, [&](IPellix* p, bool null) { return p->GetPdoConfiguration(Transmit, &s.pdos, N(&s.l)); }},
        {"SetPdoConfiguration Result", P, [&](IPellix* p, bool null) { return p->SetPdoConfiguration(Transmit, nullptr, N(&s.l)); }},
        {"GetCanObjects NumberOfCanObjects", P, [&](IPellix* p, bool null) { return p->GetCanObjects(TransmitMappable, N(&s.ui), nullptr, &s.l); }},
        {"GetCanObjects Result", P, [&](IPellix* p, bool null) { return p->GetCanObjects(TransmitMappable, &s.ui, nullptr, N(&s.l)); }},
        {"GetCaptureStates States", P, [&](IPellix* p, bool null) { return p->GetCaptureStates(N(&s.capture), UseCurrentValues, &s.l); }},
        {"GetCaptureStates Result", P, [&](IPellix* p, bool null) { return p->GetCaptureStates(&s.capture, UseCurrentValues, N(&s.l)); }},
        {"SetCaptureStates Result", P, [&](IPellix* p, bool null) { return p->SetCaptureStates(s.capture, UseCurrentValues, N(&s.l)); }},
        {"GetAuxiliaryEncoderIndexState State", P, [&](IPellix* p, bool null) { return p->GetAuxiliaryEncoderIndexState(N(&s.aux), UseCurrentValues, &s.l); }},
        {"GetAuxiliaryEncoderIndexState Result", P, [&](IPellix* p, bool null) { return p->GetAuxiliaryEncoderIndexState(&s.aux, UseCurrentValues, N(&s.l)); }},
        {"SetAuxiliaryEncoderIndexState Result", P, [&](IPellix* p, bool null) { return p->SetAuxiliaryEncoderIndexState(s.aux, UseCurrentValues, N(&s.l)); }},
        {"GetPwmInputState State", P, [&](IPellix* p, bool null) { return p->GetPwmInputState(N(&s.pwm), UseCurrentValues, &s.l); }},
        {"GetPwmInputState Result", P, [&](IPellix* p, bool null) { return p->GetPwmInputState(&s.pwm, UseCurrentValues, N(&s.l)); }},
        {"SetPwmInputState Result", P, [&](IPellix* p, bool null) { return p->SetPwmInputState(s.pwm, UseCurrentValues, N(&s.l)); }},
        {"GetPwmDirectionState State", P, [&](IPellix* p, bool null) { return p->GetPwmDirectionState(N(&s.direction), UseCurrentValues, &s.l); }},
        {"GetPwmDirectionState Result", P, [&](IPellix* p, bool null) { return p->GetPwmDirectionState(&s.direction, UseCurrentValues, N(&s.l)); }},
        {"SetPwmDirectionState Result", P, [&](IPellix* p, bool null) { return p->SetPwmDirectionState(s.direction, UseCurrentValues, N(&s.l)); }},
        {"GetDriveModeConfiguration Configuration", P, [&](IPellix* p, bool null) { return p->GetDriveModeConfiguration(Configuration0, N(&s.configuration), UseCurrentValues, &s.l); }},
        {"GetDriveModeConfiguration Result", P, [&](IPellix* p, bool null) { return p->GetDriveModeConfiguration(Configuration0, &s.configuration, UseCurrentValues, N(&s.l)); }},
        {"SetDriveModeConfiguration Result", P, [&](IPellix* p, bool null) { return p->SetDriveModeConfiguration(Configuration0, s.configuration, UseCurrentValues, N(&s.l)); }},
        {"GetActiveDriveMode DriveMode", P, [&](IPellix* p, bool null) { return p->GetActiveDriveMode(N(&s.active), UseCurrentValues, &s.l); }},
        {"GetActiveDriveMode Result", P, [&](IPellix* p, bool null) { return p->GetActiveDriveMode(&s.active, UseCurrentValues, N(&s.l)); }},
        {"SetActiveDriveMode Result", P, [&](IPellix* p, bool null) { return p->SetActiveDriveMode(s.active, UseCurrentValues, N(&s.l)); }},
        {"IsProjectVersionEarlierThan", P, [&](IPellix* p, bool null) { return p->IsProjectVersionEarlierThan(ProjectVersion_7_0, N(&s.c)); }},
        {"ConvertProjectVersionTo", P, [&](IPellix* p, bool null) { return p->ConvertProjectVersionTo(ProjectVersionLatest, N(&s.c)); }},
        {"PutStorage DataArray", P, [&](IPellix* p, bool null) { return p->PutStorage(UserStorage, 4, N(s.bytes), &s.ul); }},
        {"PutStorage Result", P, [&](IPellix* p, bool null) { return p->PutStorage(UserStorage, 4, s.bytes, N(&s.ul)); }},
        {"GetStorage DataArray", P, [&](IPellix* p, bool null) { return p->GetStorage(UserStorage, 4, N(s.bytes), &s.ul); }},
        {"GetStorage Result", P, [&](IPellix* p, bool null) { return p->GetStorage(UserStorage, 4, s.bytes, N(&s.ul)); }},
        {"GetStorage Length 0", P, [&](IPellix* p, bool null) { return p->GetStorage(UserStorage, null ? 0 : 4, s.bytes, &s.ul); }},
        {"GetStorageLength Length", P, [&](IPellix* p, bool null) { return p->GetStorageLength(UserStorage, N(&s.ul), &s.ul2); }},
        {"GetStorageLength Result", P, [&](IPellix* p, bool null) { return p->GetStorageLength(UserStorage, &s.ul, N(&s.ul2)); }},
        {"ActivateJogging", P, [&](IPellix* p, bool null) { return p->ActivateJogging(JogStop, 0, N(&s.l)); }},
        {"EnterMode", P, [&](IPellix* p, bool null) { return p->EnterMode(EnterJoggingMode, Configuration0, 0, N(&s.l)); }},
        {"IsDriveProjectVersionEarlierThan", P, [&](IPellix* p, bool null) { return p->IsDriveProjectVersionEarlierThan(ProjectVersion_7_0, N(&s.c)); }},
    };
#undef N
    for (const Row& row : rows) {
        EXPECT_EQ(row.call(pellix, true), row.refusal) << row.what;
        // The second call may still fail in another way and pass. SetAutoCommutationData, for
        // instance, gets an empty variant here and answers E_INVALIDARG, which is not the
        // E_POINTER of the null check.
        EXPECT_NE(row.call(pellix, false), row.refusal) << row.what << " refused with a valid argument";
        s.text.Empty();  // out texts are the caller's to free
    }
}

TEST_F(PellixClient, OptionalAndSettledResults)
{
    CComPtr<IPellix> pellix = create();
    ASSERT_TRUE(pellix);

    // A burn cannot be aborted, and the answer says so.
    PELLIX_INTERFACE_ERRORS result = INTERFACE_OK;
    EXPECT_EQ(pellix->AbortFirmwareBurn(&result), S_OK);
    EXPECT_EQ(result, FUNCTION_NOT_AVAILABLE);

    // Drive values are not offered; the caller's VARIANT stays as it was.
    VARIANT values;
    // The variant is filled with a recognisable long, so a method that cleared or overwrote it
    // before giving up would be noticed.
    VariantInit(&values);
    values.vt = VT_I4;
    values.lVal = 42;
    EXPECT_EQ(pellix->GetDriveValues(&values), E_NOTIMPL);
    EXPECT_EQ(values.vt, VT_I4);
    EXPECT_EQ(values.lVal, 42);

    // Without a configuration SetPdoConfiguration answers -1, not a failure.
    LONG pdoResult = 0;
    // The result starts at 0, so the -1 must have been written by the call. A caller that looks at
    // the HRESULT alone would take this for success.
    EXPECT_EQ(pellix->SetPdoConfiguration(Receive, nullptr, &pdoResult), S_OK);
    EXPECT_EQ(pdoResult, -1);
}

// A VT_ARRAY of n zeroed elements of type vt (bytes, words, longs, doubles).
VARIANT arrayOf(VARTYPE vt, ULONG n)
{
    // The variant is returned by value with its array, and the receiver has to clear it.
    // SafeArrayCreateVector zeroes the elements, and n may be 0, which gives an array that exists
    // but holds nothing.
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | vt;
    v.parray = SafeArrayCreateVector(vt, 0, n);
    return v;
}

// Passed where a method expects an array or a record, this variant stands for an argument that was
// left out.
VARIANT empty()
{
    VARIANT v;
    VariantInit(&v);
    return v;
}

template <class T>
VARIANT byRef(VARTYPE vt, T* p)
{
    // The variant holds the address alone, so the variable must live until the call is over.
    // Nothing is allocated, and the clean-up in the case loop skips such arguments because they
    // carry no VT_ARRAY flag.
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | vt;
    v.byref = p;
    return v;
}

// Every method that takes a buffer, a count or a record, through Invoke:
// the boundary checks each array's element type and length against the
// count the method is given, and takes a record only as a byte array of
// exactly its size. Refused calls never reach the method.
TEST_F(PellixClient, BuffersCountsAndRecordsAreCheckedAtTheDispatchBoundary)
{
    CComPtr<IPellix> pellix = create();
    CComQIPtr<IDispatch> dispatch(pellix.p);
    ASSERT_TRUE(dispatch);
    // These variables back the arguments passed by reference. They are declared outside the cases
    // because the lambdas keep their addresses, and the calls happen much later in the loop.
    BYTE oneByte = 0;
    LONG longOut = 0;
    UINT uintCount = 0;
    // The record sizes come from the interface's own structures, so the PVT and CAN object cases
    // follow a change in their layout.
    constexpr ULONG kPvt = sizeof(PvtDataStruct), kCan = sizeof(CanObject);
    // The arguments are a function and not a ready vector: arrays are then created when the case
    // runs and freed right after it, and a case can set the shared count just before its call.
    struct Case {
        const char* what;
        DISPID dispid;
        std::function<std::vector<VARIANT>()> args;  // last first, as DISPPARAMS holds them
        HRESULT expected;                            // S_OK: not refused at the boundary
    };
    // Short stands for a wrong length, Type for a wrong element type. Pass does not promise
    // success, just that the boundary let the call through.
    const HRESULT Short = E_INVALIDARG, Type = DISP_E_TYPEMISMATCH, Pass = S_OK;
    const std::vector<Case> cases = {
        // SetParameterValueByteArray (Parameter, Size, ByteArray)
        {"29 short", 29,
         [&] {
             // Read from the back: parameter, Size 4096, then an array of 4 bytes. The method
             // would be told of 4096 bytes where 4 exist, so the call has to stop before it.
             return std::vector{arrayOf(VT_UI1, 4), i4(4096), i4(0x100000)};
         },
         Short},
        {"29 exact", 29,
         [&] {
             return std::vector{arrayOf(VT_UI1, 4), i4(4), i4(0x100000)};
         },
         Pass},
        {"29 long", 29,
         [&] {
             // A counted buffer may be longer than Size: 64 bytes for a Size of 4 pass. Records
             // further down are stricter and must have exactly their size.
             return std::vector{arrayOf(VT_UI1, 64), i4(4), i4(0x100000)};
         },
         Pass},
        {"29 wrong type", 29,
         [&] {
             return std::vector{arrayOf(VT_R8, 4096), i4(4096), i4(0x100000)};
         },
         Type},
        {"29 one byte by reference", 29,
         [&] {
             // A reference to one byte says nothing about how many bytes follow it. It cannot be
             // checked against Size and is refused by its type.
             return std::vector{byRef(VT_UI1, &oneByte), i4(4), i4(0x100000)};
         },
         Type},
        {"29 empty array", 29,
         [&] {
             return std::vector{arrayOf(VT_UI1, 0), i4(1), i4(0x100000)};
         },
         Short},
        {"29 empty array, no bytes", 29,
         [&] {
             // An empty array is enough when no bytes are asked for: 0 is not less than 0. With
             // Size 1 the same array is refused in the case above.
             return std::vector{arrayOf(VT_UI1, 0), i4(0), i4(0x100000)};
         },
         Pass},
        {"29 no array", 29,
         [&] {
             // An empty variant counts as no array at all, so there is no length to compare with
             // the Size of 16 and the boundary lets the call through.
             return std::vector{empty(), i4(16), i4(0x100000)};
         },
         Pass},
        // GetParameterValueByteArray (Parameter, Size, ByteArray)
        {"102 short", 102,
         [&] {
             return std::vector{arrayOf(VT_UI1, 4), i4(4096), i4(0x40083)};
         },
         Short},
        {"102 long", 102,
         [&] {
             return std::vector{arrayOf(VT_UI1, 128), i4(64), i4(0x40083)};
         },
         Pass},
        {"102 wrong type", 102,
         [&] {
             return std::vector{arrayOf(VT_I4, 64), i4(64), i4(0x40083)};
         },
         Type},
        {"102 empty", 102,
         [&] {
             return std::vector{arrayOf(VT_UI1, 0), i4(8), i4(0x40083)};
         },
         Short},
        // GetTraceData (TraceDepth, TraceData)
        // GetTraceData writes up to eight channels a row: a caller's array holds them.
        {"26 short", 26,
         [&] {
             return std::vector{arrayOf(VT_R8, 2), i4(3)};
         },
         Short},
        {"26 one channel a row", 26,
         [&] {
             // Three rows need 3 * 8 = 24 doubles, even if the caller expects a single channel. An
             // array with one value a row has 3 and is refused.
             return std::vector{arrayOf(VT_R8, 3), i4(3)};
         },
         Short},
        {"26 exact", 26,
         [&] {
             return std::vector{arrayOf(VT_R8, 24), i4(3)};
         },
         Pass},
        {"26 bytes for doubles", 26,
         [&] {
             // The element count of 24 would be enough, but the elements are bytes. The type must
             // match as well, since the method writes eight bytes for each value.
             return std::vector{arrayOf(VT_UI1, 24), i4(3)};
         },
         Type},
        // ReadByteArray (BytesToRead, BytesRead, Array) and WriteByteArray (BytesToWrite, Array)
        {"54 short", 54,
         [&] {
             return std::vector{arrayOf(VT_UI1, 8), byRef(VT_I4, &longOut), i4(9)};
         },
         Short},
        {"54 exact", 54,
         [&] {
             return std::vector{arrayOf(VT_UI1, 9), byRef(VT_I4, &longOut), i4(9)};
         },
         Pass},
        {"54 count by value", 54,
         [&] {
             // BytesRead is an output, so it has to come by reference. A plain value leaves the
             // method nowhere to write its count.
             return std::vector{arrayOf(VT_UI1, 9), i4(0), i4(9)};
         },
         Type},
        {"55 short", 55,
         [&] {
             return std::vector{arrayOf(VT_UI1, 2), i4(3)};
         },
         Short},
        {"55 exact", 55,
         [&] {
             return std::vector{arrayOf(VT_UI1, 3), i4(3)};
         },
         Pass},
        // SendPvtPointsToDrive (PvtDataArray, NumberOfPvtPoints): whole records
        {"65 short", 65,
         [&] {
             // The count is 3 but the array has room for 2 records, so the third would be read
             // from beyond its end.
             return std::vector{i4(3), arrayOf(VT_UI1, 2 * kPvt)};
         },
         Short},
        {"65 exact", 65,
         [&] {
             return std::vector{i4(2), arrayOf(VT_UI1, 2 * kPvt)};
         },
         Pass},
        {"65 part of a record", 65,
         [&] {
             // The array has one byte more than the single record asked for and is still refused:
             // the length must be a whole number of records, otherwise the caller's layout does
             // not fit the structure.
             return std::vector{i4(1), arrayOf(VT_UI1, kPvt + 1)};
         },
         Short},
        // One record out: GetLastPvtPointSentToDrive, GetLastPvtPointConsumedByTheDrive
        {"77 short", 77, [&] { return std::vector{arrayOf(VT_UI1, kPvt - 1)}; }, Short},
        {"77 long", 77, [&] { return std::vector{arrayOf(VT_UI1, kPvt + 1)}; }, Short},
        {"77 exact", 77, [&] { return std::vector{arrayOf(VT_UI1, kPvt)}; }, Pass},
        {"92 one byte by reference", 92, [&] { return std::vector{byRef(VT_UI1, &oneByte)}; }, Type},
        // SendWriteMessage / SendReadMessage: the frame takes LengthOfData data bytes
        {"84 three bytes", 84,
         [&] {
             // The data length is 4 while the array has 3 bytes; the next case adds the fourth
             // byte and passes.
             return std::vector{i4(4), arrayOf(VT_UI1, 3), i4(0x601)};
         },
         Short},
        {"84 four bytes", 84,
         [&] {
             return std::vector{i4(4), arrayOf(VT_UI1, 4), i4(0x601)};
         },
         Pass},
        {"85 three bytes", 85,
         [&] {
             return std::vector{byRef(VT_I4, &longOut), i4(4), arrayOf(VT_UI1, 3), i4(0x601)};
         },
         Short},
        // GetNetworkDevices (MaxNumDevices, NumDevices, DeviceList)
        {"93 short", 93,
         [&] {
             return std::vector{arrayOf(VT_UI4, 2), byRef(VT_I4, &longOut), i4(8)};
         },
         Short},
        {"93 exact", 93,
         [&] {
             return std::vector{arrayOf(VT_UI4, 8), byRef(VT_I4, &longOut), i4(8)};
         },
         Pass},
        {"93 words for longs", 93,
         [&] {
             // The 16 two-byte elements take 32 bytes, the same as 8 longs. The total would fit,
             // so this case shows that the element type is compared and not just the size in
             // bytes.
             return std::vector{arrayOf(VT_UI2, 16), byRef(VT_I4, &longOut), i4(8)};
         },
         Type},
        // User memory: two bytes per word
        {"95 short", 95,
         [&] {
             // The count is in words: 4 words need 8 bytes, and 7 are one too few.
             return std::vector{arrayOf(VT_UI1, 7), i4(4), i4(0)};
         },
         Short},
        {"95 exact", 95,
         [&] {
             return std::vector{arrayOf(VT_UI1, 8), i4(4), i4(0)};
         },
         Pass},
        {"96 short", 96,
         [&] {
             // Writing 2 words needs 4 bytes, so an array of 3 is refused before the method could
             // read behind it.
             return std::vector{arrayOf(VT_UI1, 3), i4(2), i4(0)};
         },
         Short},
        // SendMessageToDrive (Read, DataBuffer, DataLength, ResponseLength): both lengths fit
        {"97 reply longer", 97,
         [&] {
             // The buffer carries the request and then the reply. The 4 bytes to send fit into 8,
             // but a reply of 16 does not, so the larger of the two lengths decides.
             return std::vector{i4(16), i4(4), arrayOf(VT_UI1, 8), i4(1)};
         },
         Short},
        {"97 fits", 97,
         [&] {
             return std::vector{i4(8), i4(4), arrayOf(VT_UI1, 8), i4(1)};
         },
         Pass},
        // SerialEncoderAccess (CommandEnum, MemoryAddress, Buffer, BufferSize)
        {"98 short", 98,
         [&] {
             // BufferSize travels by reference, so the variable is set when the arguments are
             // built, directly before the call. The call claims 9 words and the array has 4.
             uintCount = 9;
             return std::vector{byRef(VT_UI4, &uintCount), arrayOf(VT_UI2, 4), i4(0), i4(1)};
         },
         Short},
        {"98 exact", 98,
         [&] {
             uintCount = 4;
             return std::vector{byRef(VT_UI4, &uintCount), arrayOf(VT_UI2, 4), i4(0), i4(1)};
         },
         Pass},
        {"98 empty", 98,
         [&] {
             // A size of 0 with an empty array is refused here, unlike the byte-array method
             // above, which accepts an empty array for Size 0.
             uintCount = 0;
             return std::vector{byRef(VT_UI4, &uintCount), arrayOf(VT_UI2, 0), i4(0), i4(1)};
         },
         Short},
        // GetCanObjects (ObjectType, NumberOfCanObjects, CanObjects)
        {"101 short", 101,
         [&] {
             // NumberOfCanObjects is read on the way in as the caller's capacity: 2 objects are
             // announced and the array has room for one.
             uintCount = 2;
             return std::vector{arrayOf(VT_UI1, kCan), byRef(VT_UI4, &uintCount), i4(TransmitMappable)};
         },
         Short},
        {"101 exact", 101,
         [&] {
             uintCount = 2;
             return std::vector{arrayOf(VT_UI1, 2 * kCan), byRef(VT_UI4, &uintCount), i4(TransmitMappable)};
         },
         Pass},
        // Storage areas: two bytes per word
        {"117 short", 117,
         [&] {
             // Storage lengths are counted in words too: 4 words need 8 bytes, so 6 are refused
             // and 8 pass in the next case.
             return std::vector{arrayOf(VT_UI1, 6), i4(4), i4(UserStorage)};
         },
         Short},
        {"117 exact", 117,
         [&] {
             return std::vector{arrayOf(VT_UI1, 8), i4(4), i4(UserStorage)};
         },
         Pass},
        {"118 short", 118,
         [&] {
             return std::vector{arrayOf(VT_UI1, 6), i4(4), i4(UserStorage)};
         },
         Short},
        {"118 wrong type", 118,
         [&] {
             return std::vector{arrayOf(VT_R8, 8), i4(4), i4(UserStorage)};
         },
         Type},
        // Records by reference: exactly their size, as bytes
        {"103 short", 103,
         [&] {
             // The capture record takes 12 bytes. Eleven are refused here and thirteen below,
             // because a record of another size means that the caller uses another layout.
             return std::vector{i4(UseCurrentValues), arrayOf(VT_UI1, 11)};
         },
         Short},
        {"103 exact", 103,
         [&] {
             return std::vector{i4(UseCurrentValues), arrayOf(VT_UI1, 12)};
         },
         Pass},
        {"104 long", 104,
         [&] {
             return std::vector{i4(UseCurrentValues), arrayOf(VT_UI1, 13)};
         },
         Short},
        {"104 exact", 104,
         [&] {
             return std::vector{i4(UseCurrentValues), arrayOf(VT_UI1, 12)};
         },
         Pass},
        {"111 short", 111,
         [&] {
             // The configuration record has 204 bytes, so 200 are refused for the getter, and the
             // exact size passes for the setter in the next case.
             return std::vector{i4(UseCurrentValues), arrayOf(VT_UI1, 200), i4(Configuration0)};
         },
         Short},
        {"112 exact", 112,
         [&] {
             return std::vector{i4(UseCurrentValues), arrayOf(VT_UI1, 204), i4(Configuration0)};
         },
         Pass},
        {"112 by reference", 112,
         [&] {
             return std::vector{i4(UseCurrentValues), byRef(VT_UI1, &oneByte), i4(Configuration0)};
         },
         Type},
        {"113 short", 113,
         [&] {
             return std::vector{i4(UseCurrentValues), arrayOf(VT_UI1, 39)};
         },
         Short},
        {"114 one byte by reference", 114,
         [&] {
             return std::vector{i4(UseCurrentValues), byRef(VT_UI1, &oneByte)};
         },
         Type},
        {"114 short", 114,
         [&] {
             return std::vector{i4(UseCurrentValues), arrayOf(VT_UI1, 39)};
         },
         Short},
        {"114 words", 114,
         [&] {
             // Twenty two-byte elements make up the 40 bytes of the record, yet the call is
             // refused, because a record has to be passed as bytes.
             return std::vector{i4(UseCurrentValues), arrayOf(VT_UI2, 20)};
         },
         Type},
        {"114 exact", 114,
         [&] {
             return std::vector{i4(UseCurrentValues), arrayOf(VT_UI1, 40)};
         },
         Pass},
        {"99 short", 99,
         [&] {
             // One byte less than the structure is enough to be refused, since the method would
             // fill in the whole record.
             return std::vector{arrayOf(VT_UI1, sizeof(PdoConfiguration) - 1), i4(Transmit)};
         },
         Short},
        {"100 no record", 100,
         [&] {
             return std::vector{empty(), i4(Receive)};
         },
         Pass},
        {"100 a number", 100,
         [&] {
             // An empty variant means no record and passes, but a number is neither that nor a
             // byte array, so it is a type mismatch and is not taken for a null pointer.
             return std::vector{i4(0), i4(Receive)};
         },
         Type},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The arguments stay in this local vector because invoke copies the variants without their
        // arrays. The arrays must live through the call and are freed once at the end of the
        // iteration.
        std::vector<VARIANT> args = c.args();
        Variant result;
        const HRESULT hr = invoke(dispatch, c.dispid, args, &result.v);
        // With no drive attached a method may well fail for its own reasons. The check therefore
        // excludes the three codes the boundary uses and accepts whatever else comes back.
        if (c.expected == Pass) {
            EXPECT_NE(hr, E_INVALIDARG);
            EXPECT_NE(hr, DISP_E_TYPEMISMATCH);
            EXPECT_NE(hr, DISP_E_BADPARAMCOUNT);
        } else {
            EXPECT_EQ(hr, c.expected);
        }
        for (VARIANT& a : args)
            if (a.vt & VT_ARRAY)
                VariantClear(&a);
    }

    // What passes is handled as the method says: the byte-array get writes no
    // more than Size, SetPdoConfiguration without a record answers -1.
    Variant result;
    EXPECT_EQ(invoke(dispatch, 100, {empty(), i4(Receive)}, &result.v), S_OK);
    EXPECT_EQ(result.v.lVal, -1);
    VARIANT longArray = arrayOf(VT_UI1, 16);
    // The whole array is filled with a known byte and the call asks for 8 of its 16 bytes. If the
    // last byte still holds 0x5A, the getter did not run on to the end of the array.
    std::memset(longArray.parray->pvData, 0x5A, 16);
    EXPECT_EQ(invoke(dispatch, 102, {longArray, i4(8), i4(0x40083)}, nullptr), S_OK);
    EXPECT_EQ(static_cast<const BYTE*>(longArray.parray->pvData)[15], 0x5A);
    VariantClear(&longArray);
    // A PDO configuration with a mapping array cannot cross IDispatch.
    VARIANT pdos = arrayOf(VT_UI1, sizeof(PdoConfiguration));
    // The record has exactly the right size, so the length check is not what stops it. It holds
    // the address of a separate mapping array, and a byte array carries nothing of what lies
    // behind that address.
    PdoMappingParameters mappings[1]{};
    PdoConfiguration withMappings{};
    withMappings.NumberOfPdoMappings = 1;
    withMappings.PdoMappings = mappings;
    std::memcpy(pdos.parray->pvData, &withMappings, sizeof withMappings);
    VariantClear(&result.v);
    EXPECT_EQ(invoke(dispatch, 100, {pdos, i4(Receive)}, &result.v), E_INVALIDARG);
    VariantClear(&pdos);
}

// The description of the thread's error information ("" when there is none).
std::u16string errorDescription()
{
    // GetErrorInfo hands over the thread's error object and clears it, so each error can be read
    // once. Call this directly after the failed method, before another call replaces the
    // information.
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK)
        return {};
    CComBSTR text;
    info->GetDescription(&text);
    return text ? std::u16string(text.m_str, text.Length()) : std::u16string();
}

// File names cross as UTF-16 outside and UTF-8 inside; drive texts as
// Windows-1252. What the inside form cannot hold is refused, never turned
// into '?'.
TEST_F(PellixClient, FileNamesTravelAsUtf8AndUnrepresentableTextsAreRefused)
{
    CComPtr<IPellix> pellix = create();
    ASSERT_TRUE(pellix);
    // The folder name comes from the ASCII template in SetUp, so copying it byte by byte gives
    // correct UTF-16.
    const std::u16string folder(m_dir.begin(), m_dir.end());
    // The length is passed along, so the string crosses exactly as given, including the unpaired
    // surrogate used further down.
    auto bstr = [](const std::u16string& text) { return CComBSTR(static_cast<int>(text.size()), text.data()); };

    // Two Cyrillic names are two files, each under its own UTF-8 name.
    const std::u16string first = folder + u"/\u041F\u0440\u043E\u0435\u043A\u0442.kdf";  // Проект
    const std::u16string second = folder + u"/\u0422\u0435\u0441\u0442.kdf";             // Тест
    ASSERT_EQ(pellix->SaveProject(bstr(first), 0), S_OK);
    ASSERT_EQ(pellix->SaveProject(bstr(second), 0), S_OK);
    // The expected names are spelled as UTF-8 bytes: the first letter, U+041F, becomes D0 9F. This
    // keeps the check independent of the encoding in which the source is read.
    EXPECT_TRUE(fs::exists(fs::path(m_dir) / "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82.kdf"));
    EXPECT_TRUE(fs::exists(fs::path(m_dir) / "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82.kdf"));
    // The first name has six letters. If each were replaced by a question mark this would be the
    // file on disk, and other names of six letters would end up in the same file.
    EXPECT_FALSE(fs::exists(fs::path(m_dir) / "??????.kdf"));

    // A project whose name is UTF-8 on disk opens by that name.
    const std::string onDisk = m_dir + "/\xC3\x9C"
                                       "bung \xE2\x82\xAC.kdf";  // Übung €.kdf
    // A copy of the project just saved gives the test a valid file under a new name. The name's
    // literal is split behind the escape because the b that follows is a hexadecimal digit and
    // would be read into it.
    fs::copy_file(fs::path(m_dir) / "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82.kdf", onDisk);
    LONG status = 0;
    ASSERT_EQ(pellix->OpenProject(bstr(folder + u"/\u00DCbung \u20AC.kdf"), &status), S_OK);
    EXPECT_EQ(status, 1);

    // A lone surrogate is no file name: refused, nothing written, status 0.
    const std::u16string broken = folder + u"/a\xD800"
                                           u"b.kdf";
    EXPECT_EQ(pellix->SaveProject(bstr(broken), 0), E_INVALIDARG);
    EXPECT_NE(errorDescription(), u"");
    // The value 7 makes sure that the 0 checked below was written by the refused call.
    status = 7;
    EXPECT_EQ(pellix->OpenProject(bstr(broken), &status), E_INVALIDARG);
    EXPECT_EQ(status, 0);
    // The exact spelling of a wrongly converted name is not known, but its tail would be
    // unchanged. So the folder is searched for names that end in "b.kdf"; the size test keeps the
    // subtraction from going below 0.
    for (const fs::directory_entry& entry : fs::directory_iterator(m_dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.size() >= 5 && name.compare(name.size() - 5, 5, "b.kdf") == 0) << name;
    }

    // A device path is a file name too.
    const std::u16string device = u"/dev/\u0442\u0442\u0443";
    PELLIX_INTERFACE_ERRORS portResult{};
    ASSERT_EQ(pellix->SetComPort(bstr(device), &portResult), S_OK);
    CComBSTR port;
    ASSERT_EQ(pellix->GetComPort(&port), S_OK);
    EXPECT_EQ(std::u16string(port.m_str, port.Length()), device);

    // A drive text outside the code page is refused and changes nothing.
    PARAMETER_ERRORS error = OUT_OF_RANGE;
    // The accented letter U+00E9 exists in Windows-1252 as a single byte, while U+4E2D has no
    // place there. The first text is therefore stored, and it has to be still there after the
    // second is refused.
    ASSERT_EQ(pellix->SetParameterString(0x250000, bstr(u"Axis \u00E9"), &error), S_OK);
    EXPECT_EQ(pellix->SetParameterString(0x250000, bstr(u"Axis \u4E2D"), &error), E_INVALIDARG);
    EXPECT_NE(errorDescription(), u"");
    CComBSTR kept;
    ASSERT_EQ(pellix->GetParameterString(0x250000, &kept, &error), S_OK);
    EXPECT_EQ(std::u16string(kept.m_str, kept.Length()), u"Axis \u00E9");
    // The result starts as an error value, so finding INTERFACE_OK afterwards shows that the
    // refused call cleared it. The HRESULT is what tells the caller of the failure.
    PELLIX_INTERFACE_ERRORS rateResult = COULD_NOT_CONNECT_TO_DRIVE;
    EXPECT_EQ(pellix->SetBaudRate(bstr(u"57600\u2603"), &rateResult), E_INVALIDARG);
    EXPECT_EQ(rateResult, INTERFACE_OK) << "a failed call leaves its result 0";
}

// A failed getter leaves the caller's variable as it was; a failed call
// leaves its [out] values empty, never as they happened to be.
TEST_F(PellixClient, FailedCallsLeaveWhatTheCallerExpects)
{
    CComPtr<IPellix> pellix = create();
    ASSERT_TRUE(pellix);
    // Two codes drive this test: one that the object does not know, and one that names a text,
    // which the numeric getters cannot deliver as a number.
    constexpr LONG kUnknown = 0x7FFF0000, kText = 0x250000;
    PARAMETER_ERRORS error = PARAMETER_OK;
    LONG i = 11;
    // An unknown code is reported through the error output while the HRESULT stays S_OK, so a
    // caller has to look at both. The 11 in the variable must survive.
    EXPECT_EQ(pellix->GetParameterValueInt(kUnknown, &i, &error), S_OK);
    EXPECT_NE(error, PARAMETER_OK);
    EXPECT_EQ(i, 11);
    FLOAT f = 1.5f;
    EXPECT_EQ(pellix->GetParameterValueFloat(kUnknown, &f, &error), S_OK);
    EXPECT_NE(error, PARAMETER_OK);
    EXPECT_EQ(f, 1.5f);
    LONGLONG ll = 0x1122334455LL;
    // A text read as a 64-bit integer gives an error, whereas the same text read as a double
    // reports PARAMETER_OK further down. The variable keeps its value in both cases.
    EXPECT_EQ(pellix->GetParameterValueLongLong(kText, &ll, &error), S_OK);
    EXPECT_NE(error, PARAMETER_OK);
    EXPECT_EQ(ll, 0x1122334455LL);
    DOUBLE d = 2.25;
    EXPECT_EQ(pellix->GetParameterValueDouble(kUnknown, &d, &error), S_OK);
    EXPECT_NE(error, PARAMETER_OK);
    EXPECT_EQ(d, 2.25);
    // A text parameter read as a double: OK, and the value stays.
    error = OUT_OF_RANGE;
    // The error variable was set to OUT_OF_RANGE before, so PARAMETER_OK must come from this call.
    // The 2.25 is left over from the call before and shows that no number was stored.
    EXPECT_EQ(pellix->GetParameterValueDouble(kText, &d, &error), S_OK);
    EXPECT_EQ(error, PARAMETER_OK);
    EXPECT_EQ(d, 2.25);

    // A ticket whose status is not there (never given, or already taken):
    // not sent, status 0.
    ULONG status = 77, sent = 1;
    // The wait is 0, so the call answers at once. Both outputs start with values other than the
    // expected 0.
    EXPECT_EQ(pellix->MessageVerifiedSentStatus(12345, &status, 0, &sent), S_OK);
    EXPECT_EQ(sent, 0u);
    EXPECT_EQ(status, 0u);

    // No update runs: the idle progress with a new, empty text; the error
    // code stays the caller's.
    LONG code = 5, progress = 6;
    CComBSTR text(u"stale");
    // The string is taken out of its wrapper so that the call can overwrite the raw pointer. The
    // second variable keeps the old address, which would otherwise be lost and could not be freed.
    BSTR raw = text.Detach();
    BSTR held = raw;
    EXPECT_EQ(pellix->GetFirmwareBurnProgress(&code, &raw, &progress), S_OK);
    ASSERT_NE(raw, nullptr);
    // The old string is still allocated at this point, so a different address proves that the
    // callee made a new one and did not reuse the caller's.
    EXPECT_NE(raw, held);
    EXPECT_EQ(SysStringLen(raw), 0u);
    EXPECT_EQ(code, 5);
    EXPECT_EQ(progress, 0);
    SysFreeString(raw);
    SysFreeString(held);  // an [out] BSTR is the callee's to allocate, never to free
    // No stream has run: the last point sent is the zero point in the end state.
    PvtDataStruct point{};
    // A velocity other than 0 goes in, so reading 0.0 afterwards proves that the whole point was
    // replaced and not just its state.
    point.Velocity = 3.0;
    EXPECT_EQ(pellix->GetLastPvtPointSentToDrive(&point), S_OK);
    EXPECT_EQ(point.Velocity, 0.0);
    EXPECT_EQ(point.PvtState, 3);
    // The storage areas answer without a drive from the session's caches.
    ULONG length = 9, result = 9;
    EXPECT_EQ(pellix->GetStorageLength(DynamicOpCodeStorage, &length, &result), S_OK);
    EXPECT_EQ(length, 28u);
    EXPECT_EQ(result, 1u);
    BYTE data[6] = {1, 2, 3, 4, 5, 6};
    // The length is in words: 3 words are the 6 bytes of the array. GetStorageLength answers in
    // the same unit, which is why 3 is expected below and not 6.
    EXPECT_EQ(pellix->PutStorage(UserStorage, 3, data, &result), S_OK);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(pellix->GetStorageLength(UserStorage, &length, &result), S_OK);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(length, 3u);
    // The buffer has two bytes more than the 3 words asked for. They start at 0 and must still be
    // 0, which shows that the call stopped at the length it was given.
    BYTE back[8] = {};
    EXPECT_EQ(pellix->GetStorage(UserStorage, 3, back, &result), S_OK);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(std::vector<BYTE>(back, back + 8), (std::vector<BYTE>{1, 2, 3, 4, 5, 6, 0, 0}));
}

// Narrows one UTF-16 unit to one char, which is right for the ASCII names and help texts it is
// used on. An unset string has length 0 and gives an empty result.
std::string narrow(const CComBSTR& text)
{
    std::string out;
    for (UINT i = 0; i < text.Length(); ++i)
        out += static_cast<char>(text.m_str[i]);
    return out;
}

// A client lists IPellix's methods, their dispids, parameters and help texts
// at run time through GetTypeInfo, and the class's interfaces through
// GetClassInfo.
TEST_F(PellixClient, TypeInformationListsTheMethodsAndTheClass)
{
    CComPtr<IPellix> pellix = create();
    CComQIPtr<IDispatch> dispatch(pellix.p);
    ASSERT_TRUE(dispatch);
    UINT count = 0;
    ASSERT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
    // A count of 1 means that the object offers type information, and index 0 is then the one
    // valid index for GetTypeInfo.
    EXPECT_EQ(count, 1u);
    CComPtr<ITypeInfo> info;
    ASSERT_EQ(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), S_OK);
    ASSERT_TRUE(info);

    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, IID_IPellix);
    // A dual interface is described as a dispatch interface with the FDUAL flag. Clients read the
    // flag to learn that the vtable can be used as well.
    EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
    // The count is copied before the attributes are given back, because the structure belongs to
    // the type information and must not be read after ReleaseTypeAttr.
    const WORD functions = attr->cFuncs;
    info->ReleaseTypeAttr(attr);
    ASSERT_EQ(functions, methods().size());

    // Every method in dispid order with its name, arguments and help text.
    for (UINT i = 0; i < functions; ++i) {
        const Method& m = methods()[i];
        SCOPED_TRACE(m.name);
        FUNCDESC* f = nullptr;
        ASSERT_EQ(info->GetFuncDesc(i, &f), S_OK);
        EXPECT_EQ(f->memid, m.dispid);
        EXPECT_EQ(f->funckind, FUNC_DISPATCH);
        // The id is saved for the calls below, since the function description is released on the
        // next line.
        const MEMBERID memid = f->memid;
        info->ReleaseFuncDesc(f);
        // GetNames returns the method's name first and then its parameters, up to the 8 that fit
        // here. Each string belongs to the caller.
        BSTR names[8] = {};
        UINT named = 0;
        ASSERT_EQ(info->GetNames(memid, names, 8, &named), S_OK);
        ASSERT_GE(named, 1u);
        CComBSTR name;
        // Attach takes the first string over without copying it, so the wrapper frees it. The
        // parameter names behind it are freed by the loop.
        name.Attach(names[0]);
        EXPECT_EQ(narrow(name), m.name);
        for (UINT k = 1; k < named; ++k)
            SysFreeString(names[k]);
        CComBSTR help;
        ASSERT_EQ(info->GetDocumentation(memid, nullptr, &help, nullptr, nullptr), S_OK);
        // Help texts are expected up to dispid 102, in the form "method GetVersion". For the later
        // methods the string must be null.
        if (m.dispid <= 102)
            EXPECT_EQ(narrow(help), std::string("method ") + m.name);
        else
            EXPECT_FALSE(help);
    }

    // One method in detail: SetParameterValueByteArray (Parameter, Size, ByteArray).
    MEMBERID id = 0;
    std::u16string method = u"SetParameterValueByteArray";
    LPOLESTR lookup[] = {method.data()};
    ASSERT_EQ(info->GetIDsOfNames(lookup, 1, &id), S_OK);
    EXPECT_EQ(id, 29);
    BSTR names[4] = {};
    UINT named = 0;
    ASSERT_EQ(info->GetNames(29, names, 4, &named), S_OK);
    // Four names are the method and its three parameters. This is asserted because the array has
    // four places and the loop relies on the count.
    ASSERT_EQ(named, 4u);
    std::vector<std::string> got;
    for (UINT k = 0; k < named; ++k) {
        CComBSTR n;
        n.Attach(names[k]);
        got.push_back(narrow(n));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"SetParameterValueByteArray", "Parameter", "Size", "ByteArray"}));
    FUNCDESC* f = nullptr;
    // The function index is not the dispid: with 9, 25 and 28 unused, three numbers fall away
    // before or at 28, so dispid 29 sits at index 25.
    ASSERT_EQ(info->GetFuncDesc(25, &f), S_OK);  // dispid 29 is the 26th method
    ASSERT_EQ(f->memid, 29);
    ASSERT_EQ(f->cParams, 3);
    EXPECT_EQ(f->lprgelemdescParam[0].tdesc.vt, VT_I4);
    // An array parameter is described in two steps: the outer type says SAFEARRAY and the nested
    // description gives the element type, here bytes.
    EXPECT_EQ(f->lprgelemdescParam[2].tdesc.vt, VT_SAFEARRAY);
    EXPECT_EQ(f->lprgelemdescParam[2].tdesc.lptdesc->vt, VT_UI1);
    info->ReleaseFuncDesc(f);
    // A retval is the last parameter, flagged as such.
    ASSERT_EQ(info->GetFuncDesc(0, &f), S_OK);  // GetParameterValueInt (Parameter, Value, Error)
    ASSERT_EQ(f->cParams, 3);
    // An output parameter is described as a pointer, and the nested description gives the type
    // behind it.
    EXPECT_EQ(f->lprgelemdescParam[1].tdesc.vt, VT_PTR);
    EXPECT_EQ(f->lprgelemdescParam[1].tdesc.lptdesc->vt, VT_I4);
    EXPECT_TRUE(f->lprgelemdescParam[2].paramdesc.wParamFlags & PARAMFLAG_FRETVAL);
    info->ReleaseFuncDesc(f);
    // Valid indexes end at the count minus 1, so the count itself is the first index that must be
    // refused.
    EXPECT_EQ(info->GetFuncDesc(functions, &f), TYPE_E_ELEMENTNOTFOUND);
    CComBSTR interfaceName, interfaceHelp;
    // MEMBERID_NIL asks for the name and help of the type as a whole instead of one of its
    // members.
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &interfaceName, &interfaceHelp, nullptr, nullptr), S_OK);
    EXPECT_EQ(narrow(interfaceName), "IPellix");
    EXPECT_EQ(narrow(interfaceHelp), "IPellix Interface");

    // The class: IPellix by default, the events as its default source.
    CComQIPtr<IProvideClassInfo> provider(pellix.p);
    ASSERT_TRUE(provider);
    CComPtr<ITypeInfo> cls;
    ASSERT_EQ(provider->GetClassInfo(&cls), S_OK);
    ASSERT_EQ(cls->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, CLSID_Pellix300);
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    ASSERT_EQ(attr->cImplTypes, 2);
    cls->ReleaseTypeAttr(attr);
    CComBSTR classHelp;
    ASSERT_EQ(cls->GetDocumentation(MEMBERID_NIL, nullptr, &classHelp, nullptr, nullptr), S_OK);
    EXPECT_EQ(narrow(classHelp), "Pellix300 Class");
    const GUID expected[2] = {IID_IPellix, DIID__IPellixErrorEvents};
    // Both entries carry the default flag, but the second is also marked as a source. That is how
    // a client tells the interface it calls from the one it has to implement for events.
    const INT flags[2] = {IMPLTYPEFLAG_FDEFAULT, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE};
    for (UINT k = 0; k < 2; ++k) {
        // An interface of the class is reached in two steps: the index gives a reference handle,
        // and the handle gives the type information of the interface itself.
        HREFTYPE ref = 0;
        INT implFlags = 0;
        ASSERT_EQ(cls->GetRefTypeOfImplType(k, &ref), S_OK);
        ASSERT_EQ(cls->GetImplTypeFlags(k, &implFlags), S_OK);
        EXPECT_EQ(implFlags, flags[k]);
        CComPtr<ITypeInfo> implemented;
        ASSERT_EQ(cls->GetRefTypeInfo(ref, &implemented), S_OK);
        ASSERT_EQ(implemented->GetTypeAttr(&attr), S_OK);
        EXPECT_EQ(attr->guid, expected[k]);
        // The attributes are released on the type information that handed them out, not on that of
        // the class, although the same variable is used for both.
        implemented->ReleaseTypeAttr(attr);
    }
    CComPtr<ITypeInfo> events;
    HREFTYPE ref = 0;
    ASSERT_EQ(cls->GetRefTypeOfImplType(1, &ref), S_OK);
    ASSERT_EQ(cls->GetRefTypeInfo(ref, &events), S_OK);
    BSTR eventNames[3] = {};
    // The event is looked up by its dispid in the source interface. Three names come back: the
    // event itself and its two arguments in the order in which a sink receives them.
    ASSERT_EQ(events->GetNames(DISPID_ErrorEvent, eventNames, 3, &named), S_OK);
    ASSERT_EQ(named, 3u);
    std::vector<std::string> eventGot;
    for (UINT k = 0; k < named; ++k) {
        CComBSTR n;
        n.Attach(eventNames[k]);
        eventGot.push_back(narrow(n));
    }
    // The strings were attached to wrappers in the loop, so they are already freed and the
    // comparison uses the narrowed copies.
    EXPECT_EQ(eventGot, (std::vector<std::string>{"ErrorEvent", "ErrorCode", "ErrorValue"}));
}

// The container offers both of its connection points, in a fixed order.
TEST_F(PellixClient, ConnectionPointsAreEnumerated)
{
    CComPtr<IPellix> pellix = create();
    CComQIPtr<IConnectionPointContainer> container(pellix.p);
    ASSERT_TRUE(container);
    CComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(container->EnumConnectionPoints(&points), S_OK);
    IConnectionPoint* found[3] = {};
    ULONG fetched = 0;
    // Three are asked for where two are expected. S_FALSE with a count of 2 proves that the list
    // ends there, which a request for exactly 2 could not show.
    EXPECT_EQ(points->Next(3, found, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    IID first{}, second{};
    EXPECT_EQ(found[0]->GetConnectionInterface(&first), S_OK);
    EXPECT_EQ(found[1]->GetConnectionInterface(&second), S_OK);
    EXPECT_EQ(first, DIID__IPellixErrorEvents);
    EXPECT_EQ(second, IID_IPropertyNotifySink);
    CComPtr<IConnectionPointContainer> back;
    EXPECT_EQ(found[0]->GetConnectionPointContainer(&back), S_OK);
    // A connection point has to lead back to the object it belongs to. Identity is compared here,
    // not the raw interface pointers.
    EXPECT_TRUE(back.IsEqualObject(container));
    found[0]->Release();
    found[1]->Release();
    CComPtr<IEnumConnectionPoints> clone;
    // Reset goes back to the start and Skip passes the first entry. A clone has to take over this
    // position, so its next element is the second connection point.
    ASSERT_EQ(points->Reset(), S_OK);
    ASSERT_EQ(points->Skip(1), S_OK);
    ASSERT_EQ(points->Clone(&clone), S_OK);
    IConnectionPoint* last = nullptr;
    // The fetched count may be null because a single element is requested; the return code alone
    // then tells whether it was delivered.
    ASSERT_EQ(clone->Next(1, &last, nullptr), S_OK);
    EXPECT_EQ(last->GetConnectionInterface(&first), S_OK);
    EXPECT_EQ(first, IID_IPropertyNotifySink);
    last->Release();
}

TEST_F(PellixClient, AutoCommutationRecordTravelsAsACheckedByteArrayCopy)
{
    CComPtr<IPellix> pellix = create();
    ASSERT_TRUE(pellix);

    // A new object holds the defaults: four 10.0 at 136, 5.0 at 184, 1 at 200.
    Variant out;
    ASSERT_EQ(pellix->GetAutoCommutationData(&out.v), S_OK);
    const std::vector<BYTE> defaults = byteArrayOf(out.v);
    ASSERT_EQ(defaults.size(), kAutoCommutationSize);
    // The record is a plain byte sequence, and a double at a given offset need not be aligned for
    // direct access. Copying the bytes avoids that and the aliasing rules.
    auto doubleAt = [](const std::vector<BYTE>& b, std::size_t offset) {
        double d;
        std::memcpy(&d, b.data() + offset, sizeof d);
        return d;
    };
    auto intAt = [](const std::vector<BYTE>& b, std::size_t offset) {
        int32_t i;
        std::memcpy(&i, b.data() + offset, sizeof i);
        return i;
    };
    // The four doubles lie next to each other, eight bytes apart. The later check at offset 0
    // shows that a field outside the listed defaults is zero.
    for (std::size_t offset : {136, 144, 152, 160})
        EXPECT_EQ(doubleAt(defaults, offset), 10.0) << offset;
    EXPECT_EQ(doubleAt(defaults, 184), 5.0);
    EXPECT_EQ(intAt(defaults, 200), 1);
    EXPECT_EQ(doubleAt(defaults, 0), 0.0);

    // The caller's copy is its own: changing it changes nothing in the server.
    void* data = nullptr;
    // The caller's copy is overwritten while it is locked. If the server had handed out its own
    // array, the second read below would return 0xAB bytes instead of the defaults.
    ASSERT_EQ(SafeArrayAccessData(out.v.parray, &data), S_OK);
    std::memset(data, 0xAB, kAutoCommutationSize);
    SafeArrayUnaccessData(out.v.parray);
    Variant again;
    ASSERT_EQ(pellix->GetAutoCommutationData(&again.v), S_OK);
    EXPECT_EQ(byteArrayOf(again.v), defaults);

    // The pattern starts 1, 8, 15 and wraps at 256. Since 7 and 256 share no factor, the 216 bytes
    // are all different, so a misplaced byte is noticed.
    std::vector<BYTE> record(kAutoCommutationSize);
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<BYTE>(i * 7 + 1);
    Variant in;
    setByteArray(in.v, record);
    ASSERT_EQ(pellix->SetAutoCommutationData(&in.v), S_OK);

    // Anything but a byte array of exactly 216 bytes is refused and changes nothing.
    Variant empty, number, shortArray, longArray, wordArray, byReference, nullArray;
    // The number equals the record's size, which makes sure that it is not mistaken for a length.
    number.v.vt = VT_I4;
    number.v.lVal = 216;
    // The wrong arrays are filled with 0xEE, a run that the accepted record does not have. A
    // partial copy made before the refusal would show in the comparison below.
    setByteArray(shortArray.v, std::vector<BYTE>(kAutoCommutationSize - 1, 0xEE));
    setByteArray(longArray.v, std::vector<BYTE>(kAutoCommutationSize + 1, 0xEE));
    wordArray.v.vt = VT_ARRAY | VT_I4;  // 54 four-byte elements: 216 bytes, but not bytes
    wordArray.v.parray = SafeArrayCreateVector(VT_I4, 0, kAutoCommutationSize / 4);
    std::vector<BYTE> foreign(kAutoCommutationSize, 0xEE);
    byReference.v.vt = VT_BYREF;  // a reference into the caller's memory, as the older form took
    byReference.v.byref = foreign.data();
    nullArray.v.vt = VT_ARRAY | VT_UI1;
    nullArray.v.parray = nullptr;
    for (Variant* bad : {&empty, &number, &shortArray, &longArray, &wordArray, &byReference, &nullArray})
        EXPECT_EQ(pellix->SetAutoCommutationData(&bad->v), E_INVALIDARG) << "vt " << bad->v.vt;
    byReference.v.vt = VT_EMPTY;  // the bytes are the test's, not the variant's

    // The record is read again after seven refusals. It must still be the one from the single
    // accepted call, byte for byte.
    Variant back;
    ASSERT_EQ(pellix->GetAutoCommutationData(&back.v), S_OK);
    EXPECT_EQ(back.v.vt, VT_ARRAY | VT_UI1);
    EXPECT_EQ(byteArrayOf(back.v), record);

    // Each server object keeps its own record.
    CComPtr<IPellix> other = create();
    // The second object is created after the first one was changed, so finding the defaults in it
    // rules out a record shared through the library.
    Variant otherRecord;
    ASSERT_EQ(other->GetAutoCommutationData(&otherRecord.v), S_OK);
    EXPECT_EQ(byteArrayOf(otherRecord.v), defaults);
}

// Every typed accessor stores in the object's own store and reads back what
// it stored; texts cross as Windows-1252 bytes; no drive is needed.
TEST_F(PellixClient, TypedAccessorsKeepValuesPerObject)
{
    CComPtr<IPellix> pellix = create(), other = create();
    ASSERT_TRUE(pellix && other);
    PARAMETER_ERRORS error = OUT_OF_RANGE;

    // The value 0.375 is 3/8 and has an exact binary form, so it can be compared with plain
    // equality after the round trip.
    ASSERT_EQ(pellix->SetParameterValueFloat(0x180017, 0.375f, &error), S_OK);
    EXPECT_EQ(error, PARAMETER_OK);
    FLOAT f = 0;
    ASSERT_EQ(pellix->GetParameterValueFloat(0x180017, &f, &error), S_OK);
    EXPECT_EQ(f, 0.375f);

    ASSERT_EQ(pellix->SetParameterValueDouble(0x440002, 1250.0, &error), S_OK);
    EXPECT_EQ(error, PARAMETER_OK);
    DOUBLE d = 0;
    ASSERT_EQ(pellix->GetParameterValueDouble(0x440002, &d, &error), S_OK);
    EXPECT_EQ(d, 1250.0);

    // The value needs more than 32 bits. A store that kept a long would give back 0x3456789A,
    // without the leading 12.
    ASSERT_EQ(pellix->SetParameterValueLongLong(0x660000, 0x123456789ALL, &error), S_OK);
    EXPECT_EQ(error, PARAMETER_OK);
    LONGLONG ll = 0;
    ASSERT_EQ(pellix->GetParameterValueLongLong(0x660000, &ll, &error), S_OK);
    EXPECT_EQ(ll, 0x123456789ALL);

    CComBSTR name(u"Ax\u00E9 1");  // e acute: byte 0xE9 inside the server
    ASSERT_EQ(pellix->SetParameterString(0x250000, name, &error), S_OK);
    EXPECT_EQ(error, PARAMETER_OK);
    CComBSTR back;
    ASSERT_EQ(pellix->GetParameterString(0x250000, &back, &error), S_OK);
    EXPECT_EQ(std::u16string(back.m_str, back.Length()), u"Ax\u00E9 1");

    // The other object's store kept its own values.
    ASSERT_EQ(other->GetParameterValueLongLong(0x660000, &ll, &error), S_OK);
    EXPECT_NE(ll, 0x123456789ALL);

    // An unknown code is an error in the result, not a failed call.
    LONG value = 0;
    ASSERT_EQ(pellix->GetParameterValueInt(0x7FFF0000, &value, &error), S_OK);
    EXPECT_NE(error, PARAMETER_OK);

    // Without a drive nothing is queued and no ticket is given.
    ULONG handle = 7, status = 0, sent = 1;
    // Both outputs start with other values, so the zeros come from the call. A handle of 0 means
    // that there is no ticket to wait for.
    LONG queued = 1;
    ASSERT_EQ(pellix->WriteParameterVerifiedToDrive(0x250000, &handle, &queued), S_OK);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(queued, 0);
    // Asking for ticket 0 is allowed and says that nothing was sent, so a caller need not treat
    // this handle as a special case.
    ASSERT_EQ(pellix->MessageVerifiedSentStatus(handle, &status, 0, &sent), S_OK);
    EXPECT_EQ(sent, 0u);
}

// ---------------------------------------------------------------------------
// The server on a simulated drive: RS-232 over a pty served by the drive
// simulator, reached only through IPellix and "ErrorEvent".
// ---------------------------------------------------------------------------

constexpr LONG kSerialNumberId = 0x230003;   // control board serial number (text)
// The drive profile sets this count, and GetNumberOfDigitalInputs is expected to report the same
// value once it has been read from the drive.
constexpr LONG kDigitalInputsId = 0x230006;  // control board digital input count
constexpr LONG kGearRatioId = 0x5F0000;      // a writable 16-bit count (input count of the next gear ratio)
// The final ticket status that Verified returns for a read or write the drive has accepted.
constexpr ULONG kTicketSuccess = 1;
constexpr ULONG kWait = 5000;  // ms; generous for a loaded machine

using EventSink = PellixEventSink;

// One simulated drive with its identity, and one server object connected
// to it with an advised sink.
struct DriveAndServer {
    // The order of the members matters. The simulated drive is built from the profile, so the
    // profile comes first, and the COM pointers declared later are destroyed before the simulator.
    drivesim::DriveProfile profile;
    // The profile's images alone: the tests read the identity the profile
    // lays out.
    drivesim::SimulatedDrive simulated;
    // A shortcut into the member above, valid because that member is declared first and lives as
    // long as this object.
    drivesim::DriveSimulator& sim = simulated.Sim();
    std::string port;
    CComPtr<IPellix> pellix;
    CComPtr<IConnectionPoint> point;
    CComPtr<IDispatch> sinkHolder;
    EventSink* sink = nullptr;
    DWORD cookie = 0;

    // Static because it runs in the constructor's initializer list, before the object exists. The
    // change is applied before the simulator is built, so the drive shows the altered identity
    // from its first answer.
    static drivesim::DriveProfile Profile(const std::string& serialNumber,
                                          const std::function<void(drivesim::DriveProfile&)>& change)
    {
        drivesim::DriveProfile profile;
        profile.serialNumber = serialNumber;
        if (change)
            change(profile);
        return profile;
    }
    explicit DriveAndServer(const std::string& serialNumber,
                            const std::function<void(drivesim::DriveProfile&)>& change = {})
        : profile(Profile(serialNumber, change)),
          simulated(drivesim::DriveSetup::ProfileOnly(profile))
    {
        // The simulator serves a pseudo terminal from here on, and the returned name is what
        // Connect later gives to SetComPort.
        port = sim.StartPty();
    }
    ~DriveAndServer()
    {
        // The sink is detached first, so that no event is sent to it while the object shuts down.
        // A cookie of 0 means that Connect ended before Advise, and there is nothing to detach.
        if (point && cookie)
            point->Unadvise(cookie);
        pellix.Release();  // the object's thread ends before the simulator goes
    }

    // Creates the object, advises the sink, selects RS-232 on the pty and connects.
    void Connect()
    {
        // The ASSERTs below return from Connect alone and not from the test. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE, otherwise they would go on with a
        // half-connected object.
        ASSERT_EQ(pellix.CoCreateInstance(u"QVX_Pellix300.Pellix.7_3_2"), S_OK);
        CComQIPtr<IConnectionPointContainer> container(pellix.p);
        ASSERT_TRUE(container);
        ASSERT_EQ(container->FindConnectionPoint(DIID__IPellixErrorEvents, &point), S_OK);
        ASSERT_EQ(qvx::com::CreateComObject<EventSink>(&sinkHolder), S_OK);
        // The raw pointer reaches the sink's own functions, Events and WaitFor. The reference is
        // held by sinkHolder, so the raw pointer is valid as long as that one is.
        sink = static_cast<EventSink*>(sinkHolder.p);
        ASSERT_EQ(point->Advise(sinkHolder, &cookie), S_OK);

        // The result starts as a failure and is checked after each step, because these methods
        // report a refused setting through it while the HRESULT is S_OK.
        PELLIX_INTERFACE_ERRORS result = COULD_NOT_CONNECT_TO_DRIVE;
        ASSERT_EQ(pellix->SetDriveCommunicationInterface(RS_232, &result), S_OK);
        ASSERT_EQ(result, INTERFACE_OK);
        CComBSTR name(port.c_str());
        ASSERT_EQ(pellix->SetComPort(name, &result), S_OK);
        ASSERT_EQ(result, INTERFACE_OK);
        ASSERT_EQ(pellix->InitComPort(&result), S_OK);
        ASSERT_EQ(result, INTERFACE_OK);
        // AttemptToConnect has no result output, so its S_OK does not tell whether a drive
        // answered. The connection status does.
        ASSERT_EQ(pellix->AttemptToConnect(), S_OK);
        ASSERT_EQ(Status(), 1);
    }
    // Starts at -1, which is neither of the states the tests compare with, 1 for connected and 0
    // for down. A failed call is then not mistaken for a lost link.
    LONG Status()
    {
        LONG status = -1;
        EXPECT_EQ(pellix->GetConnectionStatus(&status), S_OK);
        return status;
    }
    // A verified read or write, waited for: its final ticket status.
    ULONG Verified(bool write, LONG code)
    {
        // Queues the request, gets a ticket for it and then waits up to kWait for the final
        // status. Asking for the status uses the ticket up, so the value is returned for the
        // caller to check.
        ULONG handle = 0, status = 0, sent = 0;
        LONG queued = 0;
        const HRESULT hr = write ? pellix->WriteParameterVerifiedToDrive(code, &handle, &queued)
                                 : pellix->ReadParameterVerifiedFromDrive(code, &handle, &queued);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(queued, 1);
        EXPECT_EQ(pellix->MessageVerifiedSentStatus(handle, &status, kWait, &sent), S_OK);
        // When the time runs out the failure is recorded and the status is returned as well, which
        // keeps this helper usable inside an EXPECT.
        EXPECT_EQ(sent, 1u) << "no final status within the wait";
        return status;
    }
    std::string Text(LONG code)
    {
        // Returns what the server object holds and does not ask the drive. To see a change made on
        // the drive, a verified read of the same code has to come first.
        CComBSTR text;
        PARAMETER_ERRORS error{};
        EXPECT_EQ(pellix->GetParameterString(code, &text, &error), S_OK);
        std::string narrow;
        for (UINT i = 0; i < text.Length(); ++i)
            narrow += static_cast<char>(text.m_str[i]);
        return narrow;
    }
    // Like Text, this reads the object's own store. The error output is not checked, and the value
    // stays 0 if the object has none to give.
    LONG Int(LONG code)
    {
        LONG value = 0;
        PARAMETER_ERRORS error{};
        EXPECT_EQ(pellix->GetParameterValueInt(code, &value, &error), S_OK);
        return value;
    }
    // Sets a 16-bit value, writes it to the drive and answers whether a block
    // of the simulator now holds its bytes where it did not before.
    bool WriteAndFind(LONG code, uint16_t value)
    {
        // The images are copied before the write, because afterwards it could not be told whether
        // the bytes had been there by chance.
        const auto before = sim.BlockImages();
        PARAMETER_ERRORS error{};
        EXPECT_EQ(pellix->SetParameterValueInt(code, value, &error), S_OK);
        EXPECT_EQ(Verified(true, code), kTicketSuccess);
        // The value is stored low byte first: 0xABCD is searched for as CD AB.
        const BYTE bytes[2] = {static_cast<BYTE>(value & 0xFF), static_cast<BYTE>(value >> 8)};
        auto holds = [&](const std::vector<std::uint8_t>& image) {
            return std::search(image.begin(), image.end(), bytes, bytes + 2) != image.end();
        };
        for (const auto& [index, image] : sim.BlockImages()) {
            // A block counts if it holds the two bytes now and either did not exist or did not
            // hold them before. A test value that already occurs in the same block would not be
            // found, so the tests use unusual ones.
            auto old = before.find(index);
            if (holds(image) && (old == before.end() || !holds(old->second)))
                return true;
        }
        return false;
    }
};

TEST_F(PellixClient, ConnectsOverRs232ReadsWritesAndRaisesErrorEvents)
{
    DriveAndServer drive("48213-00771");
    ASSERT_NO_FATAL_FAILURE(drive.Connect());

    CComBSTR port;
    ASSERT_EQ(drive.pellix->GetComPort(&port), S_OK);
    // Just the length is compared, which is enough to show that the port set in Connect is still
    // selected.
    EXPECT_EQ(port.Length(), drive.port.size());
    PELLIX_COMMUNICATION_INTERFACES type{};
    PELLIX_INTERFACE_ERRORS error = COULD_NOT_CONNECT_TO_DRIVE;
    EXPECT_EQ(drive.pellix->GetDriveCommunicationInterface(&type, &error), S_OK);
    EXPECT_EQ(type, RS_232);

    // The drive's identity changes behind the server's back; reading it
    // from the drive brings the new values into the server.
    drive.profile.serialNumber = "77001-12345";
    // Changing the profile alone changes nothing on the simulated drive; Apply writes it into the
    // images that the drive serves.
    drive.profile.digitalInputs = 12;
    drive.profile.Apply(drive.sim);
    EXPECT_EQ(drive.Verified(false, kSerialNumberId), kTicketSuccess);
    EXPECT_EQ(drive.Verified(false, kDigitalInputsId), kTicketSuccess);
    EXPECT_EQ(drive.Text(kSerialNumberId), "77001-12345");
    EXPECT_EQ(drive.Int(kDigitalInputsId), 12);
    LONG inputs = 0;
    // This getter takes no part in the communication. It must show 12 because the verified read
    // above refreshed the value it is based on.
    EXPECT_EQ(drive.pellix->GetNumberOfDigitalInputs(&inputs), S_OK);
    EXPECT_EQ(inputs, 12);

    // A ticket's status is taken once: asked for again, the ticket is not
    // sent and its status is 0.
    ULONG handle = 0, status = 0, sent = 0;
    LONG verified = 0;
    ASSERT_EQ(drive.pellix->ReadParameterVerifiedFromDrive(kSerialNumberId, &handle, &verified), S_OK);
    ASSERT_EQ(drive.pellix->MessageVerifiedSentStatus(handle, &status, kWait, &sent), S_OK);
    ASSERT_EQ(sent, 1u);
    EXPECT_EQ(status, kTicketSuccess);
    // The variable still holds the success status of the first call, so it is set to 77 to prove
    // that the second call writes 0.
    status = 77;
    ASSERT_EQ(drive.pellix->MessageVerifiedSentStatus(handle, &status, 0, &sent), S_OK);
    EXPECT_EQ(sent, 0u);
    EXPECT_EQ(status, 0u);

    // A value set and written lands in the drive's image.
    EXPECT_TRUE(drive.WriteAndFind(kGearRatioId, 0xABCD));
    // The value comes back as 43981 and not as a negative number, so the 16-bit count is treated
    // as unsigned.
    EXPECT_EQ(drive.Int(kGearRatioId), 0xABCD);

    // The connected answer of a queued write is optional: without it the
    // write is still queued and reaches the drive (a verified read queued
    // after it is answered after it).
    const auto before = drive.sim.BlockImages();
    PARAMETER_ERRORS set{};
    // Setting the value changes the object's store alone; the drive's images are expected to
    // change after the write that follows.
    ASSERT_EQ(drive.pellix->SetParameterValueInt(kGearRatioId, 0x2B3C, &set), S_OK);
    ASSERT_EQ(drive.pellix->WriteParameterToDrive(kGearRatioId, nullptr), S_OK);
    EXPECT_EQ(drive.Verified(false, kGearRatioId), kTicketSuccess);
    // Low byte first again, as in WriteAndFind. The search is repeated here because that helper
    // uses the verified write and not the plain one.
    const BYTE written[2] = {0x3C, 0x2B};
    auto holds = [&](const std::vector<std::uint8_t>& image) {
        return std::search(image.begin(), image.end(), written, written + 2) != image.end();
    };
    bool landed = false;
    for (const auto& [index, image] : drive.sim.BlockImages()) {
        auto old = before.find(index);
        landed = landed || (holds(image) && (old == before.end() || !holds(old->second)));
    }
    EXPECT_TRUE(landed) << "the write without a result pointer did not reach the drive";
    // No event so far means that the events awaited below are caused by the faults and not by the
    // normal traffic above.
    EXPECT_TRUE(drive.sink->Events().empty());

    // Answers with bad checksums: "ErrorEvent" with the reply checksum code,
    // and the link is down.
    for (int i = 0; i < 3; ++i)
        drive.sim.QueueFault(drivesim::Fault{drivesim::FaultKind::BadDataCrc});
    LONG queued = 0;
    // The call puts the request into the queue and returns, so it reports 1 even though the
    // answers will be damaged. The failure arrives later as an event on the sink.
    ASSERT_EQ(drive.pellix->ReadParameterFromDrive(kSerialNumberId, &queued), S_OK);
    EXPECT_EQ(queued, 1);
    EXPECT_TRUE(drive.sink->WaitFor(RX_MESSAGE_CRC_ERROR_EVENT));
    // The status is read after the event has arrived. Before that the request might still be on
    // its way and the link still be reported as up.
    EXPECT_EQ(drive.Status(), 0);

    // A new probe brings it back; a drive that stops answering is reported too.
    ASSERT_EQ(drive.pellix->AttemptToConnect(), S_OK);
    ASSERT_EQ(drive.Status(), 1);
    // A drive that gives no answer is reported with the wrong-size event, not with the checksum
    // event, so the test waits for that one.
    drive.sim.SetSilent(true);
    ASSERT_EQ(drive.pellix->ReadParameterFromDrive(kSerialNumberId, &queued), S_OK);
    EXPECT_TRUE(drive.sink->WaitFor(MESSAGE_WRONG_SIZE_EVENT));
    EXPECT_EQ(drive.Status(), 0);
    // The drive answers again before Disconnect is called, so the last check does not depend on
    // how a silent drive is handled.
    drive.sim.SetSilent(false);

    LONG disconnected = 0;
    EXPECT_EQ(drive.pellix->Disconnect(&disconnected), S_OK);
    EXPECT_EQ(disconnected, 1);
}

// A drive that names an absurd storage area size: the server allocates
// nothing for it, and no exception reaches the caller.
TEST_F(PellixClient, AbsurdStorageAreaSizesFromTheDriveAreBounded)
{
    // The sizes are changed in the profile before the simulator is built, so the server meets them
    // in its very first exchange with the drive.
    DriveAndServer drive("33333-00003", [](drivesim::DriveProfile& profile) {
        profile.fileStorageAreaSize = 0xFFFFFFFE;
        profile.motionEngineStorageAreaSize = 0xFFFFFFFE;
    });
    ASSERT_NO_FATAL_FAILURE(drive.Connect());
    LONG result = -1;
    // The result output is not checked for the two project transfers. What counts is that the
    // calls come back with S_OK and do not crash or throw.
    EXPECT_EQ(drive.pellix->ReadProjectFromDrive(&result), S_OK);
    // As a signed long the value is -2. Checking it proves that the server did receive the huge
    // size and did not pass this test by ignoring it.
    EXPECT_EQ(drive.Int(0x230015), static_cast<LONG>(0xFFFFFFFE)) << "the drive's size was read";
    EXPECT_EQ(drive.pellix->WriteProjectToDrive(&result), S_OK);
    // Saving has to work afterwards, which shows that the object is still usable after both
    // transfers.
    const std::string project = m_dir + "/absurd.kdf";
    EXPECT_EQ(drive.pellix->SaveProject(CComBSTR(project.c_str()), 0), S_OK);
    EXPECT_TRUE(fs::exists(project));
}

TEST_F(PellixClient, TwoServerObjectsOnTwoDrivesKeepTheirValuesAndEvents)
{
    // Two simulators, each with its own pseudo terminal and serial number, and later two server
    // objects in the same process. Shared state in the library would mix up the values.
    DriveAndServer first("11111-00001"), second("22222-00002");
    ASSERT_NO_FATAL_FAILURE(first.Connect());
    ASSERT_NO_FATAL_FAILURE(second.Connect());

    EXPECT_EQ(first.Verified(false, kSerialNumberId), kTicketSuccess);
    EXPECT_EQ(second.Verified(false, kSerialNumberId), kTicketSuccess);
    EXPECT_EQ(first.Text(kSerialNumberId), "11111-00001");
    EXPECT_EQ(second.Text(kSerialNumberId), "22222-00002");
    // Different values go to the same parameter code on both drives. Each is read back after both
    // writes, so the second write must not have touched the first object.
    EXPECT_TRUE(first.WriteAndFind(kGearRatioId, 0x1357));
    EXPECT_TRUE(second.WriteAndFind(kGearRatioId, 0x2468));
    EXPECT_EQ(first.Int(kGearRatioId), 0x1357);
    EXPECT_EQ(second.Int(kGearRatioId), 0x2468);

    // A fault on the first drive reaches the first object's sink only.
    for (int i = 0; i < 3; ++i)
        first.sim.QueueFault(drivesim::Fault{drivesim::FaultKind::BadDataCrc});
    LONG queued = 0;
    ASSERT_EQ(first.pellix->ReadParameterFromDrive(kSerialNumberId, &queued), S_OK);
    EXPECT_TRUE(first.sink->WaitFor(RX_MESSAGE_CRC_ERROR_EVENT));
    EXPECT_EQ(first.Status(), 0);
    // The second link must still be up after the first has gone down, and the verified read below
    // shows that it also works and is not just reported as connected.
    EXPECT_EQ(second.Status(), 1);
    EXPECT_EQ(second.Verified(false, kSerialNumberId), kTicketSuccess);
    // This check comes after the second drive has answered once more, which gives a misdirected
    // event time to arrive before the list is looked at.
    EXPECT_TRUE(second.sink->Events().empty());
}

}  // namespace
