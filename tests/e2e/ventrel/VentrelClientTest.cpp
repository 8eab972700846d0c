// The communication-only server as another program meets it: QVX_Ventrel300.so registered by
// the registration tool, created by its ProgIDs, aggregated, called early-bound, through
// IDispatch and from several threads, and unregistered. No drive takes part here.

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "platform/com/DispatchTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/registry/RegKey.h"
#include "tests/e2e/ventrel/VentrelClient.h"
#include "tests/platform/com/AggregatingOuter.h"

namespace {

using ventrelclient::RunRegistrationTool;
using ventrelclient::VentrelClient;

// The same GUID is kept in two forms: kClassKey is opened as a key path under HKEY_CLASSES_ROOT,
// while kClassId is the text expected as the value of each ProgID's CLSID subkey. Both have to
// change together.
constexpr const char* kClassKey = "CLSID\\{3E7D51A8-92C0-4F6B-A81E-4C09D2B37E66}";
constexpr const char* kClassId = "{3E7D51A8-92C0-4F6B-A81E-4C09D2B37E66}";
constexpr const char* kVersioned = "QVX_Ventrel300.Ventrel300.7_3";
constexpr const char* kIndependent = "QVX_Ventrel300.Ventrel";

// Reads one value under HKEY_CLASSES_ROOT as text; a null name reads the key's default value.
// Failures come back as marker texts instead of assertions, so a failed comparison shows whether
// the key or only the value was missing, and a test can also expect the absence itself.
std::string RegValue(const std::string& key, const char* name = nullptr)
{
    CRegKey k;
    std::string value;
    if (k.Open(HKEY_CLASSES_ROOT, key.c_str()) != ERROR_SUCCESS)
        return "<no key>";
    if (k.QueryStringValue(name, value) != ERROR_SUCCESS)
        return "<no value>";
    return value;
}

// Any failure to open the key counts as absence, whatever the error code was.
bool KeyExists(const std::string& key)
{
    CRegKey k;
    return k.Open(HKEY_CLASSES_ROOT, key.c_str()) == ERROR_SUCCESS;
}

// A BSTR the test owns for the length of one call.
class OwnedText {
public:
    // The length is passed along, so the view needs no terminating zero and characters after an
    // embedded zero are kept.
    explicit OwnedText(std::u16string_view text) : text_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())))
    {
    }
    ~OwnedText() { SysFreeString(text_); }
    // A copy would hold the same BSTR, and both destructors would free it.
    OwnedText(const OwnedText&) = delete;
    OwnedText& operator=(const OwnedText&) = delete;
    // Lends the pointer without giving up ownership. In SetComPort(OwnedText(u"-N 3 "), &status)
    // the temporary lives until the end of the full expression, so the text is valid throughout
    // the call and is freed right after it. The pointer must not be kept beyond that.
    operator BSTR() const { return text_; }

private:
    BSTR text_;
};

// Copies by the BSTR's stored length, so text behind an embedded zero would show up in a
// comparison. A null BSTR reads as the empty string, so a check against u"" accepts either. The
// argument is not freed; that stays with the caller.
std::u16string Text(BSTR text)
{
    return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}

// SetUp has already registered the server, so the test first compares the entries, then runs the
// tool with -u and looks for what is left. TearDown needs no registration to be present, because
// it just deletes the folder.
TEST_F(VentrelClient, RegistrationWritesItsEntriesAndUnregistrationRemovesThem)
{
    const std::string cls = kClassKey;
    const std::string lib = "TypeLib\\{6F10B8C3-E54A-4D27-93B8-1A7C5E20F9D4}";
    const std::string itf = "Interface\\{E28A4F95-0B6D-4C13-BF74-38D9A1C652E0}";
    // The registered paths are compared with the resolved path, free of symbolic links and
    // relative parts, so the macro's path has to be resolved first. canonical throws if the server
    // file does not exist, which fails the test at this point.
    const std::string path = std::filesystem::canonical(QVX_VENTREL_SERVER).string();
    ASSERT_EQ(std::filesystem::path(path).filename(), "QVX_Ventrel300.so");
    struct Expect {
        std::string key;
        const char* name;
        std::string value;
    };
    // Each row is a key, a value name (null for the default value) and the expected text. The rows
    // cover the links in both directions: the class names its two ProgIDs, and each ProgID leads
    // back to the class id.
    const std::vector<Expect> expected = {
        {cls, nullptr, "Ventrel300 Class"},
        {cls + "\\ProgID", nullptr, kVersioned},
        {cls + "\\VersionIndependentProgID", nullptr, kIndependent},
        {cls + "\\InprocServer32", nullptr, path},
        {cls + "\\InprocServer32", "ThreadingModel", "both"},
        {kVersioned, nullptr, "Ventrel300 Class"},
        {std::string(kVersioned) + "\\CLSID", nullptr, kClassId},
        {kIndependent, nullptr, "Ventrel300 Class"},
        {std::string(kIndependent) + "\\CLSID", nullptr, kClassId},
        {lib + "\\7.3", nullptr, "QVX_Ventrel300 7.3 Type Library"},
        {lib + "\\7.3\\0\\linux64", nullptr, path},
        {itf, nullptr, "IVentrel"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(RegValue(e.key, e.name), e.value) << e.key << " " << (e.name ? e.name : "(default)");
    // Nothing beyond the class's own entries.
    for (const std::string& absent : {cls + "\\Programmable", std::string(kIndependent) + "\\CurVer"})
        EXPECT_FALSE(KeyExists(absent)) << absent;
    // The marker is "<no value>" and not "<no key>": the class key itself must open, and only the
    // AppID value be missing from it.
    EXPECT_EQ(RegValue(cls, "AppID"), "<no value>");

    // The option and the path are joined as adjacent string literals, so QVX_VENTREL_SERVER must
    // expand to a literal.
    ASSERT_EQ(RunRegistrationTool("-u " QVX_VENTREL_SERVER), 0);
    for (const std::string& gone : {cls, std::string(kVersioned), std::string(kIndependent), lib, itf})
        EXPECT_FALSE(KeyExists(gone)) << gone;
    // The other classes' keys sit under this one, so unregistering a single server must not take
    // the parent away.
    EXPECT_TRUE(KeyExists("CLSID")) << "the \"CLSID\" key itself stays";
    CComPtr<IVentrel> none;
    // The two codes show where the lookup stops. The ProgID no longer leads to a class id, hence
    // CO_E_CLASSSTRING; the class id given directly is well formed but has no registered server,
    // hence REGDB_E_CLASSNOTREG.
    EXPECT_EQ(none.CoCreateInstance(u"QVX_Ventrel300.Ventrel300.7_3"), CO_E_CLASSSTRING);
    EXPECT_EQ(none.CoCreateInstance(CLSID_Ventrel300), REGDB_E_CLASSNOTREG);
}

TEST_F(VentrelClient, CreationByEitherProgIdAndTheInterfacesAnObjectAnswers)
{
    CComPtr<IVentrel> first = Create(u"QVX_Ventrel300.Ventrel300.7_3");
    CComPtr<IVentrel> second = Create(u"QVX_Ventrel300.Ventrel");
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_FALSE(first.IsEqualObject(second)) << "every creation is an object of its own";

    CComPtr<IDispatch> dispatch;
    CComPtr<ISupportErrorInfo> errorInfo;
    ASSERT_EQ(first.QueryInterface(&dispatch), S_OK);
    ASSERT_EQ(first.QueryInterface(&errorInfo), S_OK);
    // Rich error information is claimed for IVentrel alone. S_FALSE is the answer both for
    // IDispatch, which the object does implement, and for IPellix, which it does not.
    EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IVentrel), S_OK);
    EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IPellix), S_FALSE);
    // Starts out non-null so that the check after the call proves the failed QueryInterface
    // cleared the pointer, as COM requires.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(first->QueryInterface(IID_IPellix, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);

    // The type information names every method with its help text.
    ITypeInfo* info = nullptr;
    ASSERT_EQ(dispatch->GetTypeInfo(0, 0, &info), S_OK);
    // The strings GetDocumentation hands out belong to the caller, so each pair is freed before
    // the variables are used again. MEMBERID_NIL asks for the documentation of the interface
    // itself instead of one member.
    BSTR name = nullptr, help = nullptr;
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, &help, nullptr, nullptr), S_OK);
    EXPECT_EQ(Text(name), u"IVentrel");
    EXPECT_EQ(Text(help), u"IVentrel Interface");
    SysFreeString(name);
    SysFreeString(help);
    // The order is part of the check: the entry at index i must have dispid i + 1. GetComPort, for
    // example, is at index 11 and so has dispid 12, the id that the dispatch test expects for it
    // too. A new method needs its name here at the matching place and a higher bound in the loop
    // below.
    const char16_t* methods[] = {
        u"PurgeRxQueue", u"PurgeTxQueue",          u"SendByteArray",     u"GetByteArray",
        u"SetTxTimeOut", u"GetTxTimeout",          u"SetRxTimeOut",      u"GetRxTimeOut",
        u"SetComPort",   u"InitializeComPort",     u"SetBaudRate",       u"GetComPort",
        u"GetBaudRate",  u"GetSupportedBaudRates", u"CloseComPort",      u"GetSupportedInterfaces",
        u"SetInterface", u"GetCurrentInterface",   u"SetDriveAddress",   u"GetDriveAddress",
        u"ReadMessage",  u"WriteMessage",          u"GetNetworkDevices", u"InitializeComPortByID"};
    for (DISPID dispid = 1; dispid <= 24; ++dispid) {
        ASSERT_EQ(info->GetDocumentation(dispid, &name, &help, nullptr, nullptr), S_OK) << dispid;
        EXPECT_EQ(Text(name), methods[dispid - 1]);
        EXPECT_EQ(Text(help), u"method " + std::u16string(methods[dispid - 1]));
        SysFreeString(name);
        SysFreeString(help);
    }
    // info is a raw pointer, unlike the smart pointers around it, so its reference has to be given
    // back by hand.
    info->Release();

    // The library stays loaded while an object lives.
    first.Release();
    second.Release();
    dispatch.Release();
    errorInfo.Release();
}

// One call on a fresh object and what it must answer.
struct EdgeCase {
    const char* name;
    // The checks are lambdas returning void, so a failed ASSERT inside one leaves only that lambda
    // and the remaining cases still run.
    std::function<void(IVentrel*)> check;
};

// Runs a table of independent cases. Each gets an object of its own from Create, so a transport or
// port text set by one case cannot reach the next, and SCOPED_TRACE puts the case's name into any
// failure message.
TEST_F(VentrelClient, EdgeCasesOfAFreshObject)
{
    const EdgeCase cases[] = {
        {"a new object is RS-232",
         [](IVentrel* v) {
             // Both outputs start with values other than the expected ones, so a call that
             // returned S_OK without writing them would fail the checks. The other cases choose
             // their starting values in the same way.
             Tag_DRIVE_COMMUNICATION_INTERFACES type = USB_INTERFACE;
             Tag_VENTREL_ERRORS status = FAILED_CREATING_INTERFACE;
             ASSERT_EQ(v->GetCurrentInterface(&type, &status), S_OK);
             EXPECT_EQ(type, RS_232_INTERFACE);
             EXPECT_EQ(status, STATUS_OK);
         }},
        {"the supported types with room for seven",
         [](IVentrel* v) {
             // Nine entries are filled with the marker 99 but only seven are offered, so the last
             // two show whether the call writes past its room. The expected list skips 6, the
             // RS-485 type, although SetInterface accepts that type in a later case.
             Tag_DRIVE_COMMUNICATION_INTERFACES types[9];
             std::fill(std::begin(types), std::end(types), static_cast<Tag_DRIVE_COMMUNICATION_INTERFACES>(99));
             INT count = 7;
             Tag_VENTREL_ERRORS status = FAILED_CREATING_INTERFACE;
             ASSERT_EQ(v->GetSupportedInterfaces(&count, types, &status), S_OK);
             EXPECT_EQ(status, STATUS_OK);
             EXPECT_EQ(count, 7);
             EXPECT_EQ(std::vector<int>(types, types + 9), (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 99, 99}));
         }},
        {"the supported types into a smaller array",
         [](IVentrel* v) {
             Tag_DRIVE_COMMUNICATION_INTERFACES types[5];
             std::fill(std::begin(types), std::end(types), static_cast<Tag_DRIVE_COMMUNICATION_INTERFACES>(99));
             Tag_VENTREL_ERRORS status = FAILED_CREATING_INTERFACE;
             // The count is the array's room on the way in and the number of entries written on
             // the way out. With room for 3, the types 0, 1, 2 are stored and the fourth entry
             // keeps its 99.
             INT count = 3;
             ASSERT_EQ(v->GetSupportedInterfaces(&count, types, &status), S_OK);
             EXPECT_EQ(count, 3);
             EXPECT_EQ(std::vector<int>(types, types + 5), (std::vector<int>{0, 1, 2, 99, 99}));
             // A negative room acts as none: the count comes back as 0, and the entry at index 3,
             // still 99 from the fill, stays untouched.
             count = -4;
             ASSERT_EQ(v->GetSupportedInterfaces(&count, types + 3, &status), S_OK);
             EXPECT_EQ(count, 0);
             EXPECT_EQ(types[3], 99);
         }},
        {"RS-485 makes an RS-232 transport current as type 6",
         [](IVentrel* v) {
             Tag_VENTREL_ERRORS status = FAILED_CREATING_INTERFACE;
             ASSERT_EQ(v->SetInterface(RS_485_INTERFACE, &status), S_OK);
             EXPECT_EQ(status, STATUS_OK);
             // The type reported must be the one asked for, RS-485, and not the RS-232 type whose
             // transport does the work.
             Tag_DRIVE_COMMUNICATION_INTERFACES type = USB_INTERFACE;
             v->GetCurrentInterface(&type, &status);
             EXPECT_EQ(type, RS_485_INTERFACE);
             // The serial transport's rates.
             LONG rates[16] = {};
             LONG count = 16;
             ASSERT_EQ(v->GetSupportedBaudRates(&count, rates, &status), S_OK);
             EXPECT_EQ(status, STATUS_OK);
             EXPECT_GT(count, 0);
         }},
        {"an unknown type answers 15 and keeps the transport",
         [](IVentrel* v) {
             Tag_VENTREL_ERRORS status = STATUS_OK;
             // The case moves away from the initial RS-232 first. Otherwise a refused type that
             // wrongly reset the object to its initial transport could not be told from one that
             // left it alone.
             ASSERT_EQ(v->SetInterface(ETHERNET_INTERFACE, &status), S_OK);
             for (const int type : {8, -1, 1000}) {
                 // Set back in each round, because the failure status left by the previous type
                 // would otherwise satisfy the check.
                 status = STATUS_OK;
                 ASSERT_EQ(v->SetInterface(static_cast<Tag_DRIVE_COMMUNICATION_INTERFACES>(type), &status), S_OK);
                 EXPECT_EQ(status, FAILED_CREATING_INTERFACE) << type;
             }
             Tag_DRIVE_COMMUNICATION_INTERFACES current = RS_232_INTERFACE;
             v->GetCurrentInterface(&current, &status);
             EXPECT_EQ(current, ETHERNET_INTERFACE);
             // Still the UDP transport: its rate and its raw reads.
             LONG rate = 0;
             ASSERT_EQ(v->GetBaudRate(&rate, &status), S_OK);
             EXPECT_EQ(rate, 1);
             BYTE bytes[4] = {};
             // The marker tells the transports apart. The Ethernet transport leaves the size alone
             // when it refuses a raw read, while RS-232 sets it to 0, as the raw message test
             // below shows; 77 surviving means that the transport was not replaced.
             LONG size = 77;
             ASSERT_EQ(v->ReadMessage(4, &size, bytes, &status), S_OK);
             EXPECT_EQ(status, STATUS_NA);
             EXPECT_EQ(size, 77);
         }},
        {"SynqNet has no port text",
         [](IVentrel* v) {
             Tag_VENTREL_ERRORS status = FAILED_CREATING_INTERFACE;
             ASSERT_EQ(v->SetInterface(SYNQ_NET_INTERFACE, &status), S_OK);
             ASSERT_EQ(status, STATUS_OK);
             // The text is accepted with STATUS_OK and yet not kept: GetComPort answers with an
             // empty string. A good status from SetComPort therefore does not prove that the text
             // can be read back.
             EXPECT_EQ(v->SetComPort(OwnedText(u"-N 3 "), &status), S_OK);
             EXPECT_EQ(status, STATUS_OK);
             BSTR port = nullptr;
             ASSERT_EQ(v->GetComPort(&port, &status), S_OK);
             EXPECT_EQ(Text(port), u"");
             EXPECT_EQ(status, STATUS_OK);
             SysFreeString(port);
             LONG rate = 0;
             // Only the return code is checked here. The rate read back is 8 and not 115200, so on
             // this transport setting a rate does not change the one reported.
             EXPECT_EQ(v->SetBaudRate(115200, &status), S_OK);
             EXPECT_EQ(v->GetBaudRate(&rate, &status), S_OK);
             EXPECT_EQ(rate, 8);
             LONG address = 0;
             EXPECT_EQ(v->GetDriveAddress(&address, &status), S_OK);
             EXPECT_EQ(address, 63);
         }},
        {"a fresh object's purge reaches the closed serial port",
         [](IVentrel* v) {
             Tag_VENTREL_ERRORS status = STATUS_OK;
             ASSERT_EQ(v->PurgeRxQueue(&status), S_OK);
             // Two levels of result are in play. The HRESULT stays S_OK because the call itself
             // was carried out, and the transport's failure is reported only through the status,
             // so callers have to look at both.
             EXPECT_EQ(status, COULD_NOT_PURGE_QUEUE);
         }},
        {"a port text passes as Windows-1252 and comes back",
         [](IVentrel* v) {
             // The serial transport keeps the text it could not open.
             Tag_VENTREL_ERRORS status = STATUS_OK;
             // The euro sign and the accented e each have a single byte in Windows-1252, 0x80 and
             // 0xE9, so the text survives the way to the transport and back. Opening the port
             // fails, but the text is stored all the same.
             ASSERT_EQ(v->SetComPort(OwnedText(u"COM3 \u20AC\u00E9"), &status), S_OK);
             EXPECT_EQ(status, UNABLE_TO_OPEN_COM_PORT);
             BSTR port = nullptr;
             ASSERT_EQ(v->GetComPort(&port, &status), S_OK);
             EXPECT_EQ(Text(port), u"COM3 \u20AC\u00E9");
             SysFreeString(port);
             // A character the code page lacks would name another device: refused, nothing set.
             for (const char16_t* refused : {u"COM\u0133", u"\u0143OM3", u"COM3\U0001F600"}) {
                 // The first two texts hold letters missing from Windows-1252, the third a
                 // character that takes two UTF-16 units. The status is the same as for a port
                 // that could not be opened, so it cannot show that a text was refused; the proof
                 // is that GetComPort still returns the earlier text.
                 status = STATUS_OK;
                 ASSERT_EQ(v->SetComPort(OwnedText(refused), &status), S_OK);
                 EXPECT_EQ(status, UNABLE_TO_OPEN_COM_PORT);
                 ASSERT_EQ(v->GetComPort(&port, &status), S_OK);
                 EXPECT_EQ(Text(port), u"COM3 \u20AC\u00E9");
                 SysFreeString(port);
             }
             // A null text is the empty one.
             ASSERT_EQ(v->SetComPort(nullptr, &status), S_OK);
             ASSERT_EQ(v->GetComPort(&port, &status), S_OK);
             EXPECT_EQ(Text(port), u"");
             SysFreeString(port);
         }},
        {"a long port text comes back cut to the 200-byte buffer",
         [](IVentrel* v) {
             Tag_VENTREL_ERRORS status = FAILED_CREATING_INTERFACE;
             std::u16string longText(300, u'x');
             // The running alphabet replaces the uniform fill so that a result taken from a wrong
             // offset would differ from the expected one.
             for (std::size_t i = 0; i < longText.size(); ++i)
                 longText[i] = static_cast<char16_t>(u'a' + i % 26);
             BSTR text = SysAllocStringLen(longText.data(), static_cast<UINT>(longText.size()));
             ASSERT_EQ(v->SetComPort(text, &status), S_OK);
             SysFreeString(text);
             BSTR port = nullptr;
             ASSERT_EQ(v->GetComPort(&port, &status), S_OK);
             // Each of these characters takes one byte, so a 200-byte buffer holds 199 of them and
             // the terminating zero. The status is not checked, as the case is only about the
             // length.
             EXPECT_EQ(Text(port), longText.substr(0, 199));
             SysFreeString(port);
         }},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<IVentrel> ventrel = Create();
        ASSERT_TRUE(ventrel);
        // The smart pointer lends its raw pointer for the call and releases the object at the end
        // of the round, so a check must not keep it.
        c.check(ventrel);
    }
}

TEST_F(VentrelClient, RawMessagesAreRefusedOnTheFramingTransports)
{
    struct Case {
        Tag_DRIVE_COMMUNICATION_INTERFACES type;
        // Whether a refused ReadMessage sets the size to 0 or leaves the caller's value alone. The
        // transports differ in this, and the test pins down both behaviours: starting from 77,
        // RS-232 and USB give 0 and the other three leave 77.
        bool sizeCleared;
    } cases[] = {{SYNQ_NET_INTERFACE, false},
                 {RS_232_INTERFACE, true},
                 {USB_INTERFACE, true},
                 {ETHERNET_INTERFACE, false},
                 {POWER_LINK_INTERFACE, false}};
    for (const Case& c : cases) {
        CComPtr<IVentrel> ventrel = Create();
        Tag_VENTREL_ERRORS status = FAILED_CREATING_INTERFACE;
        ASSERT_EQ(ventrel->SetInterface(c.type, &status), S_OK);
        ASSERT_EQ(status, STATUS_OK) << c.type;
        BYTE message[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        ASSERT_EQ(ventrel->WriteMessage(8, message, &status), S_OK);
        EXPECT_EQ(status, STATUS_NA) << c.type;
        LONG size = 77;
        ASSERT_EQ(ventrel->ReadMessage(8, &size, message, &status), S_OK);
        EXPECT_EQ(status, STATUS_NA) << c.type;
        EXPECT_EQ(size, c.sizeCleared ? 0 : 77) << c.type;
    }
}

// Each table row passes exactly one null pointer and valid arguments otherwise, so E_POINTER can
// only stem from the parameter its name mentions. After each call the test checks that the valid
// outputs were not written, and at the end that the object's state did not move.
TEST_F(VentrelClient, EveryNullPointerAnswersEPointerAndDoesNothing)
{
    CComPtr<IVentrel> ventrel = Create();
    ASSERT_TRUE(ventrel);
    IVentrel* v = ventrel;
    BYTE bytes[16] = {};
    LONG n = 16;
    ULONG devices[4] = {};
    BSTR text = nullptr;
    Tag_DRIVE_COMMUNICATION_INTERFACES types[8];
    Tag_DRIVE_COMMUNICATION_INTERFACES type = RS_232_INTERFACE;
    INT room = 8;
    Tag_VENTREL_ERRORS s = STATUS_OK;
    Tag_VENTREL_ERRORS* none = nullptr;
    BSTR port = SysAllocString(u"7");
    // The lambdas capture by reference and run only in the loop below, so they see s, n and room
    // as reset for that round.
    struct Case {
        const char* name;
        std::function<HRESULT()> call;
    } cases[] = {
        {"PurgeRxQueue", [&] { return v->PurgeRxQueue(none); }},
        {"PurgeTxQueue", [&] { return v->PurgeTxQueue(none); }},
        {"SendByteArray bytes", [&] { return v->SendByteArray(5, nullptr, &s); }},
        {"SendByteArray status", [&] { return v->SendByteArray(5, bytes, none); }},
        {"GetByteArray count", [&] { return v->GetByteArray(5, nullptr, bytes, &s); }},
        {"GetByteArray bytes", [&] { return v->GetByteArray(5, &n, nullptr, &s); }},
        {"GetByteArray status", [&] { return v->GetByteArray(5, &n, bytes, none); }},
        {"SetTxTimeOut", [&] { return v->SetTxTimeOut(5, none); }},
        {"GetTxTimeout value", [&] { return v->GetTxTimeout(nullptr, &s); }},
        {"GetTxTimeout status", [&] { return v->GetTxTimeout(&n, none); }},
        {"SetRxTimeOut", [&] { return v->SetRxTimeOut(5, none); }},
        {"GetRxTimeOut value", [&] { return v->GetRxTimeOut(nullptr, &s); }},
        {"GetRxTimeOut status", [&] { return v->GetRxTimeOut(&n, none); }},
        {"SetComPort", [&] { return v->SetComPort(port, none); }},
        {"InitializeComPort", [&] { return v->InitializeComPort(none); }},
        {"SetBaudRate", [&] { return v->SetBaudRate(9600, none); }},
        {"GetComPort text", [&] { return v->GetComPort(nullptr, &s); }},
        {"GetComPort status", [&] { return v->GetComPort(&text, none); }},
        {"GetBaudRate value", [&] { return v->GetBaudRate(nullptr, &s); }},
        {"GetBaudRate status", [&] { return v->GetBaudRate(&n, none); }},
        {"GetSupportedBaudRates count", [&] { return v->GetSupportedBaudRates(nullptr, &n, &s); }},
        {"GetSupportedBaudRates rates", [&] { return v->GetSupportedBaudRates(&n, nullptr, &s); }},
        {"GetSupportedBaudRates status", [&] { return v->GetSupportedBaudRates(&n, &n, none); }},
        {"CloseComPort", [&] { return v->CloseComPort(none); }},
        {"GetSupportedInterfaces count", [&] { return v->GetSupportedInterfaces(nullptr, types, &s); }},
        {"GetSupportedInterfaces types", [&] { return v->GetSupportedInterfaces(&room, nullptr, &s); }},
        {"GetSupportedInterfaces status", [&] { return v->GetSupportedInterfaces(&room, types, none); }},
        {"SetInterface", [&] { return v->SetInterface(ETHERNET_INTERFACE, none); }},
        {"GetCurrentInterface type", [&] { return v->GetCurrentInterface(nullptr, &s); }},
        {"GetCurrentInterface status", [&] { return v->GetCurrentInterface(&type, none); }},
        {"SetDriveAddress", [&] { return v->SetDriveAddress(12, none); }},
        {"GetDriveAddress value", [&] { return v->GetDriveAddress(nullptr, &s); }},
        {"GetDriveAddress status", [&] { return v->GetDriveAddress(&n, none); }},
        {"ReadMessage size", [&] { return v->ReadMessage(16, nullptr, bytes, &s); }},
        {"ReadMessage bytes", [&] { return v->ReadMessage(16, &n, nullptr, &s); }},
        {"ReadMessage status", [&] { return v->ReadMessage(16, &n, bytes, none); }},
        {"WriteMessage bytes", [&] { return v->WriteMessage(8, nullptr, &s); }},
        {"WriteMessage status", [&] { return v->WriteMessage(8, bytes, none); }},
        {"GetNetworkDevices count", [&] { return v->GetNetworkDevices(4, nullptr, devices, &s); }},
        {"GetNetworkDevices list", [&] { return v->GetNetworkDevices(4, &n, nullptr, &s); }},
        {"GetNetworkDevices status", [&] { return v->GetNetworkDevices(4, &n, devices, none); }},
        {"InitializeComPortByID", [&] { return v->InitializeComPortByID(1, none); }},
    };
    for (const Case& c : cases) {
        // 77 serves as a marker that shows any write to the status. The reset in each round keeps
        // a write by one method from being blamed on the methods after it.
        s = static_cast<Tag_VENTREL_ERRORS>(77);
        n = 16;
        room = 8;
        EXPECT_EQ(c.call(), E_POINTER) << c.name;
        EXPECT_EQ(s, 77) << c.name << ": no status written";
        EXPECT_EQ(n, 16) << c.name;
        EXPECT_EQ(room, 8) << c.name;
        EXPECT_EQ(text, nullptr) << c.name;
    }
    SysFreeString(port);
    // Nothing was done: still RS-232 at its first address, the port text empty.
    ASSERT_EQ(v->GetCurrentInterface(&type, &s), S_OK);
    // The rows with a null status passed ETHERNET_INTERFACE, the address 12 and the port text "7".
    // Each has to be rejected before it takes effect, so neither that type, nor that address, nor
    // that text may show up here. The address is checked only for not being 12, which keeps the
    // test free of the initial value.
    EXPECT_EQ(type, RS_232_INTERFACE);
    LONG address = -1;
    ASSERT_EQ(v->GetDriveAddress(&address, &s), S_OK);
    EXPECT_NE(address, 12);
    ASSERT_EQ(v->GetComPort(&text, &s), S_OK);
    EXPECT_EQ(Text(text), u"");
    SysFreeString(text);
}

// Wraps a number as a by-value argument. A VT_I4 variant owns no memory, so the callers need no
// VariantClear for it.
VARIANT I4(LONG value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

// Arguments go in reverse order, as IDispatch expects: GetSupportedInterfaces(count, types,
// status) is called with {types, count}. The status is not passed but comes back in result. The
// vector copies the variants only shallowly, so strings and arrays inside them still belong to the
// caller.
HRESULT Invoke(IDispatch* dispatch, DISPID dispid, std::vector<VARIANT> argsLastFirst, VARIANT* result)
{
    DISPPARAMS params{argsLastFirst.data(), nullptr, static_cast<UINT>(argsLastFirst.size()), 0};
    return dispatch->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result, nullptr, nullptr);
}

// Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. The id
// starts as DISPID_UNKNOWN for the case where the lookup fails. The const_cast only satisfies the
// parameter type; GetIDsOfNames takes the names as input.
DISPID IdOf(IDispatch* dispatch, const char16_t* name)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << "name";
    return id;
}

TEST_F(VentrelClient, DispatchByIdAndByName)
{
    CComPtr<IVentrel> ventrel = Create();
    CComPtr<IDispatch> dispatch;
    ASSERT_EQ(ventrel.QueryInterface(&dispatch), S_OK);
    // The lower-case "getcomport" is deliberate: names are matched without regard to case, so it
    // must give the same id 12 as GetComPort.
    const struct {
        const char16_t* name;
        DISPID id;
    } names[] = {{u"PurgeRxQueue", 1},
                 {u"GetByteArray", 4},
                 {u"SetComPort", 9},
                 {u"getcomport", 12},
                 {u"GetSupportedInterfaces", 16},
                 {u"SetInterface", 17},
                 {u"GetCurrentInterface", 18},
                 {u"InitializeComPortByID", 24}};
    for (const auto& n : names)
        EXPECT_EQ(IdOf(dispatch, n.name), n.id);

    // SetInterface by name, GetCurrentInterface by dispid: the status and the type come back as
    // the results.
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(Invoke(dispatch, IdOf(dispatch, u"SetInterface"), {I4(ETHERNET_INTERFACE)}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, STATUS_OK);
    LONG type = -1;
    VARIANT typeOut;
    VariantInit(&typeOut);
    // By reference, so the method writes straight into type and nothing has to be read back from
    // the variant.
    typeOut.vt = VT_BYREF | VT_I4;
    typeOut.plVal = &type;
    ASSERT_EQ(Invoke(dispatch, DISPID_Ventrel_GetCurrentInterface, {typeOut}, &result), S_OK);
    EXPECT_EQ(type, ETHERNET_INTERFACE);
    EXPECT_EQ(result.lVal, STATUS_OK);

    // A port text in and out (on the serial transport, which keeps what it could not open).
    ASSERT_EQ(Invoke(dispatch, DISPID_Ventrel_SetInterface, {I4(RS_232_INTERFACE)}, &result), S_OK);
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(u"/nonexistent/ttyQX0");
    ASSERT_EQ(Invoke(dispatch, DISPID_Ventrel_SetComPort, {text}, &result), S_OK);
    // Frees the string. An input BSTR stays the caller's after Invoke, so this is the only release
    // and it must not come before the call.
    VariantClear(&text);
    BSTR port = nullptr;
    VARIANT portOut;
    VariantInit(&portOut);
    portOut.vt = VT_BYREF | VT_BSTR;
    // The method stores a newly allocated BSTR through this pointer. It starts as null, and the
    // test frees the string after comparing it.
    portOut.pbstrVal = &port;
    ASSERT_EQ(Invoke(dispatch, IdOf(dispatch, u"GetComPort"), {portOut}, &result), S_OK);
    EXPECT_EQ(Text(port), u"/nonexistent/ttyQX0");
    SysFreeString(port);

    // The supported types into an array of the caller's: its room is the count.
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 7);
    ASSERT_NE(array, nullptr);
    VARIANT types;
    VariantInit(&types);
    // The array is passed by value, but the variant holds only a pointer to it, so the elements
    // the method fills in are visible through array afterwards.
    types.vt = VT_ARRAY | VT_I4;
    types.parray = array;
    INT room = 7;
    VARIANT count;
    VariantInit(&count);
    count.vt = VT_BYREF | VT_I4;
    count.plVal = &room;
    ASSERT_EQ(Invoke(dispatch, DISPID_Ventrel_GetSupportedInterfaces, {types, count}, &result), S_OK);
    EXPECT_EQ(room, 7);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
    const auto* got = static_cast<const LONG*>(data);
    EXPECT_EQ(std::vector<LONG>(got, got + 7), (std::vector<LONG>{0, 1, 2, 3, 4, 5, 7}));
    // Ends the lock taken by SafeArrayAccessData. SafeArrayDestroy refuses an array that is still
    // locked.
    SafeArrayUnaccessData(array);
    // An array shorter than the count it comes with is refused before the method runs.
    room = 8;
    EXPECT_EQ(Invoke(dispatch, DISPID_Ventrel_GetSupportedInterfaces, {types, count}, &result), E_INVALIDARG);
    EXPECT_EQ(room, 8);
    // types.parray points at this same array, so it is destroyed once here and the variant is not
    // cleared as well.
    SafeArrayDestroy(array);
    // No member 25.
    EXPECT_EQ(Invoke(dispatch, 25, {}, &result), DISP_E_MEMBERNOTFOUND);
}

TEST_F(VentrelClient, AggregatedTheInnerObjectAnswersForTheOuter)
{
    AggregatingOuter outer(CLSID_Ventrel300, {IID_IVentrel, IID_IDispatch});
    ASSERT_EQ(outer.init(), S_OK);
    // Declared after outer and therefore destroyed before it, which matters because releasing this
    // pointer is counted on the outer object.
    CComPtr<IVentrel> ventrel;
    ASSERT_EQ(outer.QueryInterface(IID_IVentrel, reinterpret_cast<void**>(&ventrel)), S_OK);
    Tag_VENTREL_ERRORS status = FAILED_CREATING_INTERFACE;
    ASSERT_EQ(ventrel->SetInterface(USB_INTERFACE, &status), S_OK);
    EXPECT_EQ(status, STATUS_OK);
    // The interfaces' IUnknown is the outer object's.
    IUnknown* identity = nullptr;
    ASSERT_EQ(ventrel->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
    identity->Release();
    // Only the change is compared, since other references, such as the one in ventrel, are already
    // part of the count.
    const ULONG before = outer.m_refs;
    ventrel->AddRef();
    EXPECT_EQ(outer.m_refs, before + 1) << "counted on the outer object";
    ventrel->Release();
    // Asked for anything but IUnknown, an aggregated creation is refused.
    IVentrel* refused = nullptr;
    // An aggregated creation may hand out only the inner object's own IUnknown, the one interface
    // that does not delegate to the outer object. The outer needs it to control the inner's
    // lifetime, so a direct request for IVentrel has to fail.
    EXPECT_EQ(CoCreateInstance(CLSID_Ventrel300, &outer, CLSCTX_INPROC_SERVER, IID_IVentrel,
                               reinterpret_cast<void**>(&refused)),
              CLASS_E_NOAGGREGATION);
}

TEST_F(VentrelClient, TheLibraryMayBeUnloadedOnlyWhenNoObjectOrLockRemains)
{
    // Loads the server directly and calls its exports without CoCreateInstance, so that the test
    // itself holds every factory, object and lock it counts on. DllCanUnloadNow has to start at
    // S_OK for the later answers to mean anything.
    void* library = ::dlopen(QVX_VENTREL_SERVER, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    using CanUnload = HRESULT (*)();
    using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
    const auto canUnload = reinterpret_cast<CanUnload>(::dlsym(library, "DllCanUnloadNow"));
    const auto getClassObject = reinterpret_cast<GetClassObject>(::dlsym(library, "DllGetClassObject"));
    ASSERT_NE(canUnload, nullptr);
    ASSERT_NE(getClassObject, nullptr);
    EXPECT_EQ(canUnload(), S_OK);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(CLSID_Ventrel300, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    IVentrel* ventrel = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IVentrel, reinterpret_cast<void**>(&ventrel)), S_OK);
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    // The factory goes first, so the S_FALSE that follows is due to the object and the lock and
    // not to a factory still being held.
    factory->Release();
    EXPECT_EQ(canUnload(), S_FALSE) << "an object and a lock";
    ventrel->Release();
    EXPECT_EQ(canUnload(), S_FALSE) << "a lock";
    // The lock outlives the factory pointer it was set through, so a factory fetched anew can undo
    // it. Each LockServer(TRUE) needs its LockServer(FALSE), or the library never reports that it
    // can be unloaded.
    ASSERT_EQ(getClassObject(CLSID_Ventrel300, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    factory->LockServer(FALSE);
    factory->Release();
    EXPECT_EQ(canUnload(), S_OK);
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(getClassObject(CLSID_Pellix300, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);
    ::dlclose(library);
}

// Threaded: also run under ThreadSanitizer.
TEST_F(VentrelClient, AddRefAndReleaseFromSeveralThreadsKeepTheCount)
{
    CComPtr<IVentrel> ventrel = Create();
    ASSERT_TRUE(ventrel);
    IVentrel* v = ventrel;
    constexpr int kThreads = 4;
    // Four threads with 20000 rounds of two pairs make 160000 AddRef calls and as many Release
    // calls. A count that is not changed atomically would very likely lose some of them.
    constexpr int kRounds = 20000;
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            // A simple start barrier: each thread reports in and spins until all four have done
            // so. Without it the first thread could finish its rounds before the last one starts,
            // and the calls would hardly overlap.
            ++ready;
            while (ready.load() < kThreads) {
            }
            for (int i = 0; i < kRounds; ++i) {
                // The calls are balanced within each round, and the test's own reference keeps the
                // count at 1 or more, so no Release here can destroy the object. At most the count
                // reaches 1 + 4 * 2 = 9.
                v->AddRef();
                v->AddRef();
                v->Release();
                v->Release();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    // Exactly the test's own reference is left.
    EXPECT_EQ(v->AddRef(), 2u);
    // The pair must give 2 and then 1, which fits only if the count was exactly 1 after the
    // threads ended. The call to GetCurrentInterface below then shows that the object is still
    // alive and unchanged.
    EXPECT_EQ(v->Release(), 1u);
    Tag_VENTREL_ERRORS status = FAILED_CREATING_INTERFACE;
    Tag_DRIVE_COMMUNICATION_INTERFACES type = USB_INTERFACE;
    EXPECT_EQ(v->GetCurrentInterface(&type, &status), S_OK);
    EXPECT_EQ(type, RS_232_INTERFACE);
}

}  // namespace
