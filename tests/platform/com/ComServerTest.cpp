// The COM layer end to end: a server library registered into a private registry folder and
// created, aggregated, called and unloaded as clients do.

#include "TestWidget.h"
#include "tests/platform/com/AggregatingOuter.h"

#include "platform/com/InprocServerCache.h"
#include "platform/registry/RegKey.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A null name reads the default value. The marker strings keep a missing key apart from a key that
// lacks the value.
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

// Asks only whether the key opens, so a key without a default value still counts as present.
bool keyExists(const std::string& key)
{
    CRegKey k;
    return k.Open(HKEY_CLASSES_ROOT, key.c_str()) == ERROR_SUCCESS;
}

// Loads the server directly, not through the library cache, and answers E_FAIL when the library or
// the export cannot be found. The entry's result is kept before the handle is closed.
HRESULT callEntry(const char* entry)
{
    void* handle = ::dlopen(QVX_TEST_SERVER, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return E_FAIL;
    auto fn = reinterpret_cast<HRESULT (*)()>(::dlsym(handle, entry));
    const HRESULT hr = fn ? fn() : E_FAIL;
    ::dlclose(handle);
    return hr;
}

// Runs the registration tool through the shell with its output discarded. The shell splits the
// arguments, so "-u" and a path arrive as two and an empty string as none. The tool inherits
// QVX_REGISTRY_DIR and so works on the test's own registry.
int runTool(const std::string& args)
{
    const std::string cmd = std::string(QVX_REGSVR) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, not an exit code. A tool ended by a signal gives -1,
    // which no test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each test gets a fresh registry folder holding one registered server. TearDown offers unused
// libraries for unloading while COM is still initialised, and deletes the folder last.
class ComServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This must be an array, not a pointer to a literal, because mkdtemp fills in the name in
        // place.
        char tmpl[] = "/tmp/qvxcomXXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        ::setenv("QVX_REGISTRY_DIR", m_dir.c_str(), 1);
        CoInitialize(nullptr);
        ASSERT_EQ(callEntry("DllRegisterServer"), S_OK);
    }
    void TearDown() override
    {
        CoFreeUnusedLibraries();
        CoUninitialize();
        ::unsetenv("QVX_REGISTRY_DIR");
        fs::remove_all(m_dir);
    }

    // ASSERT cannot be used in a function that returns a value, so a failed creation is recorded
    // and a null pointer returned. Tests that go on to use the widget check it first.
    CComPtr<ITestWidget> create()
    {
        CComPtr<ITestWidget> widget;
        EXPECT_EQ(widget.CoCreateInstance(CLSID_TestWidget), S_OK);
        return widget;
    }

    std::string m_dir;
};

// Compares the registry with a table of expected values, then checks that unregistration removes
// the server's own keys and nothing beside them.
TEST_F(ComServerTest, RegistrationWritesEveryEntryAndUnregistrationRemovesThem)
{
    const std::string cls = "CLSID\\{92F082C9-5430-41DF-8A48-A4C63B535ECE}";
    const std::string lib = "TypeLib\\{3B597E20-8415-4D8C-8A20-81FE9AC9389E}";
    const std::string app = "AppID\\{FAEE10AC-34AE-4596-9FD3-6488607F746F}";
    const std::string itf = "Interface\\{02E2D3E2-9E55-41E4-B8D2-F4F973F87D07}";
    const std::string events = "Interface\\{31E8D5C2-9F6E-4F1B-B20F-A640ACE2A511}";
    // Registration stores the resolved absolute path, so a relative or linked test path has to be
    // resolved before the comparison.
    const std::string path = fs::canonical(QVX_TEST_SERVER).string();
    struct Expect {
        std::string key;
        const char* name;
        std::string value;
    };
    const std::vector<Expect> expected = {
        {cls, nullptr, "TestWidget Class"},
        {cls, "AppID", "{FAEE10AC-34AE-4596-9FD3-6488607F746F}"},
        {cls + "\\ProgID", nullptr, "QvxTest.Widget.1"},
        {cls + "\\VersionIndependentProgID", nullptr, "QvxTest.Widget"},
        {cls + "\\InprocServer32", nullptr, path},
        {cls + "\\InprocServer32", "ThreadingModel", "Both"},
        {"QvxTest.Widget.1", nullptr, "TestWidget Class"},
        {"QvxTest.Widget.1\\CLSID", nullptr, "{92F082C9-5430-41DF-8A48-A4C63B535ECE}"},
        {"QvxTest.Widget", nullptr, "TestWidget Class"},
        {"QvxTest.Widget\\CLSID", nullptr, "{92F082C9-5430-41DF-8A48-A4C63B535ECE}"},
        {"QvxTest.Widget\\CurVer", nullptr, "QvxTest.Widget.1"},
        {app, nullptr, "QvxTest"},
        {"AppID\\QvxTestServer.so", "AppID", "{FAEE10AC-34AE-4596-9FD3-6488607F746F}"},
        {lib + "\\1.0", nullptr, "QvxTest 1.0 Type Library"},
        {lib + "\\1.0\\0\\linux64", nullptr, path},
        {lib + "\\1.0\\FLAGS", nullptr, "0"},
        {lib + "\\1.0\\HELPDIR", nullptr, fs::path(path).parent_path().string()},
        {itf, nullptr, "ITestWidget"},
        {itf + "\\ProxyStubClsid32", nullptr, "{00020424-0000-0000-C000-000000000046}"},
        {itf + "\\TypeLib", nullptr, "{3B597E20-8415-4D8C-8A20-81FE9AC9389E}"},
        {itf + "\\TypeLib", "Version", "1.0"},
        {events, nullptr, "_ITestWidgetEvents"},
        {events + "\\ProxyStubClsid32", nullptr, "{00020420-0000-0000-C000-000000000046}"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(regValue(e.key, e.name), e.value) << e.key << " " << (e.name ? e.name : "(default)");
    // Only the presence of this key is checked, since it has no expected value to put in the
    // table.
    EXPECT_TRUE(keyExists(cls + "\\Programmable"));

    // A key of another server under CLSID stays when this one goes.
    CRegKey other;
    // The neighbour sits under the same CLSID parent, so an unregistration that deleted the parent
    // instead of its own subkey would be caught.
    ASSERT_EQ(other.Create(HKEY_CLASSES_ROOT, "CLSID\\{00000000-1111-2222-3333-444444444444}"), ERROR_SUCCESS);
    ASSERT_EQ(callEntry("DllUnregisterServer"), S_OK);
    // These are the tops of the server's own trees. With a top key gone its subkeys are gone too,
    // so they need no check of their own.
    for (const std::string& gone : {cls, std::string("QvxTest.Widget.1"), std::string("QvxTest.Widget"), app,
                                    std::string("AppID\\QvxTestServer.so"), lib, itf, events})
        EXPECT_FALSE(keyExists(gone)) << gone;
    EXPECT_TRUE(keyExists("CLSID\\{00000000-1111-2222-3333-444444444444}"));
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID(u"QvxTest.Widget", &clsid), CO_E_CLASSSTRING);
}

// Covers the ways from a name or class ID to an object, and then the COM rules for moving between
// an object's interfaces.
TEST_F(ComServerTest, CreationByProgIdsAndClassIdAndQueryInterface)
{
    CLSID byVersioned, byIndependent;
    ASSERT_EQ(CLSIDFromProgID(u"QvxTest.Widget.1", &byVersioned), S_OK);
    ASSERT_EQ(CLSIDFromProgID(u"qvxtest.widget", &byIndependent), S_OK) << "ProgIDs ignore case";
    EXPECT_EQ(byVersioned, CLSID_TestWidget);
    EXPECT_EQ(byIndependent, CLSID_TestWidget);
    EXPECT_EQ(CLSIDFromProgID(u"QvxTest.Nothing", &byVersioned), CO_E_CLASSSTRING);

    // The version-independent ProgID follows CurVer, not its own CLSID entry.
    const std::string moved = "{0000000A-0000-0000-0000-000000000001}";
    {
        CRegKey k;
        // After this block the lookup runs from QvxTest.Widget through CurVer to QvxTest.Widget.2
        // and takes that key's CLSID. The CLSID under QvxTest.Widget still names the test class,
        // so using it by mistake would give a different answer.
        ASSERT_EQ(k.Create(HKEY_CLASSES_ROOT, "QvxTest.Widget.2\\CLSID"), ERROR_SUCCESS);
        ASSERT_EQ(k.SetStringValue(nullptr, moved), ERROR_SUCCESS);
        CRegKey cur;
        ASSERT_EQ(cur.Open(HKEY_CLASSES_ROOT, "QvxTest.Widget\\CurVer"), ERROR_SUCCESS);
        ASSERT_EQ(cur.SetStringValue(nullptr, "QvxTest.Widget.2"), ERROR_SUCCESS);
    }
    ASSERT_EQ(CLSIDFromProgID(u"QvxTest.Widget", &byIndependent), S_OK);
    EXPECT_EQ(qvx::com::guidToString(byIndependent), moved);

    CComPtr<ITestWidget> viaProgId;
    // Uses the versioned name on purpose: the version-independent one now leads to a class ID with
    // no library behind it.
    EXPECT_EQ(viaProgId.CoCreateInstance(u"QvxTest.Widget.1"), S_OK);
    CComPtr<ITestWidget> widget = create();
    ASSERT_TRUE(widget);
    LONG diff = 0;
    EXPECT_EQ(widget->Subtract(7, 3, &diff), S_OK);
    EXPECT_EQ(diff, 4);

    // QueryInterface: identity, the interface chain of the dual interface, a missing interface.
    CComPtr<IUnknown> unk1, unk2;
    CComPtr<IDispatch> dispatch;
    CComPtr<IConnectionPointContainer> cpc;
    CComPtr<IProvideClassInfo> info;
    // The two IUnknown pointers are reached by different routes, one from the widget and one from
    // its connection point container. COM decides whether two interfaces belong to one object by
    // comparing exactly these pointers.
    ASSERT_EQ(widget.QueryInterface(&unk1), S_OK);
    ASSERT_EQ(widget.QueryInterface(&dispatch), S_OK);
    ASSERT_EQ(widget.QueryInterface(&cpc), S_OK);
    ASSERT_EQ(cpc.QueryInterface(&unk2), S_OK);
    EXPECT_EQ(unk1.p, unk2.p) << "one IUnknown per object";
    ASSERT_EQ(cpc.QueryInterface(&info), S_OK);
    // The smart pointer queries for the derived interface as it is constructed and stays null if
    // the object refuses.
    CComQIPtr<IProvideClassInfo2> info2(info);
    ASSERT_TRUE(info2);
    GUID source{};
    EXPECT_EQ(info2->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
    EXPECT_EQ(source, DIID_ITestWidgetEvents);
    // Starting from a non-null value shows that a refused QueryInterface clears the output. A
    // caller that looked only at the pointer would otherwise use garbage.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(widget->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
}

// Each way creation can fail has its own result code, and failures to load a library also leave a
// description that names it.
TEST_F(ComServerTest, CreationFailures)
{
    CComPtr<IUnknown> p;
    EXPECT_EQ(CoCreateInstance(GuidLiteral("{12345678-0000-0000-0000-000000000000}"), nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&p)),
              REGDB_E_CLASSNOTREG);
    // The class exists, but only an in-process server is registered, so asking for a local server
    // alone finds no match.
    EXPECT_EQ(
        CoCreateInstance(CLSID_TestWidget, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, reinterpret_cast<void**>(&p)),
        REGDB_E_CLASSNOTREG)
        << "registered in-process only";

    struct Case {
        const char* clsid;
        std::string library;
        HRESULT expected;
    };
    const std::string garbage = m_dir + "/garbage.so";
    {
        // The file exists but is plain text, so the loader refuses it. It is expected to give the
        // same code as a file that is missing.
        std::FILE* f = std::fopen(garbage.c_str(), "w");
        std::fputs("not a library", f);
        std::fclose(f);
    }
    // The third row expects a different code from the other two: its library is no missing file
    // but cannot serve the class.
    const std::vector<Case> cases = {
        {"{12345678-0000-0000-0000-000000000001}", m_dir + "/missing.so", CO_E_DLLNOTFOUND},
        {"{12345678-0000-0000-0000-000000000002}", garbage, CO_E_DLLNOTFOUND},
        {"{12345678-0000-0000-0000-000000000003}", QVX_NOT_A_SERVER, CO_E_ERRORINDLL},
    };
    for (const auto& c : cases) {
        CRegKey k;
        // Creating the nested key also creates the class key above it, so a path under
        // InprocServer32 is all that a row needs to register.
        ASSERT_EQ(k.Create(HKEY_CLASSES_ROOT, ("CLSID\\" + std::string(c.clsid) + "\\InprocServer32").c_str()),
                  ERROR_SUCCESS);
        ASSERT_EQ(k.SetStringValue(nullptr, c.library), ERROR_SUCCESS);
        CLSID clsid;
        ASSERT_EQ(CLSIDFromString(qvx::com::utf8ToUtf16(c.clsid).c_str(), &clsid), S_OK);
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&p)), c.expected)
            << c.library;
        // The reason travels as error information, as a client shows it.
        try {
            // Only the result code is passed in, so the library name in the description must come
            // from the error information that CoCreateInstance left on this thread. No other COM
            // call may come between the two.
            qvx::com::ThrowIfFailed(c.expected);
            // Reached only if nothing was thrown, which would otherwise let the test pass without
            // checking anything.
            ADD_FAILURE();
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), c.expected);
            EXPECT_NE(e.Description().find(c.library), std::string::npos) << e.Description();
        }
    }

    // Local servers have no transport yet; an installed activator is asked.
    CRegKey local;
    ASSERT_EQ(local.Create(HKEY_CLASSES_ROOT, "CLSID\\{12345678-0000-0000-0000-000000000004}\\LocalServer32"),
              ERROR_SUCCESS);
    ASSERT_EQ(local.SetStringValue(nullptr, "/usr/bin/portsift"), ERROR_SUCCESS);
    const CLSID localClass = GuidLiteral("{12345678-0000-0000-0000-000000000004}");
    // Without an activator the class is found but cannot be started, which is a different answer
    // from "not registered".
    EXPECT_EQ(CoCreateInstance(localClass, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&p)),
              CO_E_SERVER_EXEC_FAILURE);
    std::string askedFor;
    // The activator's own result, E_ACCESSDENIED, is expected back from CoCreateInstance
    // unchanged. That sets it apart from the failure seen without an activator.
    CoSetLocalServerActivator([&](REFCLSID, const std::string& command, REFIID, void**) {
        askedFor = command;
        return E_ACCESSDENIED;
    });
    EXPECT_EQ(CoCreateInstance(localClass, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&p)),
              E_ACCESSDENIED);
    EXPECT_EQ(askedFor, "/usr/bin/portsift");
    // The activator writes to a local string by reference, so it has to be removed before the test
    // returns.
    CoSetLocalServerActivator(nullptr);
}

// Puts the widget inside an outer object and follows the outer's reference count, to show which
// calls go to the outer and which stay with the inner.
TEST_F(ComServerTest, AggregationFollowsTheIdentityRules)
{
    // The list names the inner interfaces the outer passes on. The widget also has a connection
    // point container, which is left out here and so must be refused below.
    AggregatingOuter outer(CLSID_TestWidget, {IID_ITestWidget, IID_IDispatch});
    ASSERT_EQ(outer.init(), S_OK);
    ASSERT_NE(outer.m_inner, static_cast<IUnknown*>(&outer));
    EXPECT_EQ(outer.m_refs, 1u) << "creation leaves the outer count alone";

    ITestWidget* widget = nullptr;
    // The pointer belongs to the inner object, but its AddRef is forwarded to the outer, so the
    // count goes from 1 to 2 and returns to 1 when the widget pointer is released.
    ASSERT_EQ(outer.QueryInterface(IID_ITestWidget, reinterpret_cast<void**>(&widget)), S_OK);
    EXPECT_EQ(outer.m_refs, 2u) << "the inner's interfaces count on the outer object";
    LONG diff = 0;
    EXPECT_EQ(widget->Subtract(1, 5, &diff), S_OK);
    EXPECT_EQ(diff, -4);

    IUnknown* identity = nullptr;
    ASSERT_EQ(widget->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, static_cast<IUnknown*>(&outer)) << "IUnknown of an inner interface is the outer";
    // Asking for the identity added a reference to the outer as well. It is given back here so
    // that the count after the widget's Release can be exactly 1.
    identity->Release();
    IConnectionPointContainer* cpc = nullptr;
    EXPECT_EQ(widget->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc)), E_NOINTERFACE)
        << "the outer decides what it exposes";
    widget->Release();
    EXPECT_EQ(outer.m_refs, 1u);

    // The inner unknown answers for itself.
    IUnknown* innerSelf = nullptr;
    // The inner's own IUnknown is the one interface that does not forward to the outer. The outer
    // needs it to reach the inner's interfaces and to control its lifetime.
    ASSERT_EQ(outer.m_inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&innerSelf)), S_OK);
    EXPECT_EQ(innerSelf, outer.m_inner);
    innerSelf->Release();

    // Aggregation must ask for IUnknown.
    void* p = nullptr;
    // Any other interface would forward its calls to the outer, leaving the outer without a
    // pointer that controls the inner. Both the creation function and the factory itself have to
    // refuse this.
    EXPECT_EQ(CoCreateInstance(CLSID_TestWidget, &outer, CLSCTX_ALL, IID_ITestWidget, &p), CLASS_E_NOAGGREGATION);
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(
        CoGetClassObject(CLSID_TestWidget, CLSCTX_ALL, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
        S_OK);
    EXPECT_EQ(factory->CreateInstance(&outer, IID_ITestWidget, &p), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(p, nullptr);
}

// First puts the object's count under load from several threads, then uses the same widget to see
// when its library may be unloaded.
TEST_F(ComServerTest, ReferenceCountsHoldUnderConcurrentUseAndUnusedLibrariesUnload)
{
    CComPtr<ITestWidget> widget = create();
    ASSERT_TRUE(widget);
    EXPECT_TRUE(qvx::com::InprocServerCache::instance().isLoaded(
        regValue("CLSID\\{92F082C9-5430-41DF-8A48-A4C63B535ECE}\\InprocServer32")));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The threads get the raw pointer without a reference of their own. That holds because the
        // test keeps its reference until all of them are joined.
        threads.emplace_back([p = widget.p] {
            for (int i = 0; i < 20000; ++i) {
                // Every turn is balanced: AddRef with Release, and the queried interface with the
                // smart pointer's destructor. Four threads with 20000 turns each must therefore
                // leave the count where it began.
                p->AddRef();
                CComPtr<IDispatch> d;
                p->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
                p->Release();
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // AddRef returns the new count, so 2 means that exactly the test's own reference was left. A
    // lost update in the threads would show here as another number.
    EXPECT_EQ(widget.p->AddRef(), 2u);
    EXPECT_EQ(widget.p->Release(), 1u);

    const std::string path = regValue("CLSID\\{92F082C9-5430-41DF-8A48-A4C63B535ECE}\\InprocServer32");
    // Unloading without the delay here; the delay has its own test (ComRuntimeTest).
    auto& cache = qvx::com::InprocServerCache::instance();
    // The cache is shared by the whole process, so the shortened delay is put back by the guard
    // below, even if the test stops early.
    cache.setUnloadDelay(std::chrono::milliseconds(0));
    struct RestoreDelay {
        ~RestoreDelay()
        {
            qvx::com::InprocServerCache::instance().setUnloadDelay(qvx::com::InprocServerCache::kDefaultUnloadDelay);
        }
    } restoreDelay;
    CoFreeUnusedLibraries();
    EXPECT_TRUE(qvx::com::InprocServerCache::instance().isLoaded(path)) << "an object still lives";
    // This was the last object. The lock below loads or finds the library again through
    // CoGetClassObject, so the following checks depend on the lock alone.
    widget.Release();
    // A server lock keeps the library loaded without any object or factory.
    auto lockServer = [](BOOL lock) {
        CComPtr<IClassFactory> factory;
        ASSERT_EQ(CoGetClassObject(CLSID_TestWidget, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                   reinterpret_cast<void**>(&factory)),
                  S_OK);
        EXPECT_EQ(factory->LockServer(lock), S_OK);
    };
    lockServer(TRUE);
    CoFreeUnusedLibraries();
    EXPECT_TRUE(qvx::com::InprocServerCache::instance().isLoaded(path)) << "locked";
    lockServer(FALSE);
    CoFreeUnusedLibraries();
    EXPECT_FALSE(qvx::com::InprocServerCache::instance().isLoaded(path));
    // Unloading must not leave a stale entry behind: the next creation has to load the library
    // afresh from its registered path.
    EXPECT_TRUE(create()) << "loads again on demand";
}

// An event sink: counts pings; may unadvise itself (or another sink) during a ping.
class Sink : public qvx::com::ComClass<Sink, qvx::com::IDispatchImpl<Sink, IDispatch>> {
public:
    // The table is built once, on first use, and shared by all sinks. It is what turns an event's
    // Invoke call with kPingDispid into a call of Ping.
    static const qvx::com::DispatchTable& DispatchMap()
    {
        using D = qvx::com::DispatchBuilder<Sink>;
        static const qvx::com::DispatchTable table{D::Method<&Sink::Ping>("Ping", kPingDispid)};
        return table;
    }
    HRESULT Ping(LONG code, LONG value)
    {
        ++pings;
        lastCode = code;
        lastValue = value;
        // The pointer is cleared after use, so arming the sink drops one connection only. The sink
        // writes its own member after Unadvise, which may have given up the last connection
        // reference. The event source therefore has to hold a reference to the sink for the length
        // of the call.
        if (unadviseDuringCall) {
            unadviseDuringCall->Unadvise(cookieToDrop);
            unadviseDuringCall = nullptr;
        }
        return S_OK;
    }
    // Answers the event dispinterface with its IDispatch.
    IUnknown* GetInterface(REFIID riid) override
    {
        // A dispinterface has no methods of its own beyond IDispatch, so the same pointer serves
        // for it. Without this answer Advise would refuse the sink.
        if (riid == DIID_ITestWidgetEvents)
            return static_cast<IDispatch*>(this);
        return ComClass::GetInterface(riid);
    }
    int pings = 0;
    LONG lastCode = 0, lastValue = 0;
    // A borrowed pointer without a reference: the connection point has to stay alive until the
    // ping that uses it.
    IConnectionPoint* unadviseDuringCall = nullptr;
    DWORD cookieToDrop = 0;
};

// Follows two sinks through connecting, receiving events and leaving, with one of them leaving in
// the middle of an event.
TEST_F(ComServerTest, EventsReachEverySinkAndASinkMayUnadviseItselfDuringTheCall)
{
    CComPtr<ITestWidget> widget = create();
    CComQIPtr<IConnectionPointContainer> cpc(widget);
    ASSERT_TRUE(cpc);
    CComPtr<IConnectionPoint> cp;
    ASSERT_EQ(cpc->FindConnectionPoint(DIID_ITestWidgetEvents, &cp), S_OK);
    CComPtr<IConnectionPoint> none;
    // The widget implements this interface but does not send events through it, so there is no
    // connection point for it.
    EXPECT_EQ(cpc->FindConnectionPoint(IID_ITestWidget, &none), CONNECT_E_NOCONNECTION);

    Sink* a = nullptr;
    Sink* b = nullptr;
    CComPtr<IDispatch> holdA, holdB;
    ASSERT_EQ(qvx::com::CreateComObject<Sink>(&holdA), S_OK);
    ASSERT_EQ(qvx::com::CreateComObject<Sink>(&holdB), S_OK);
    // The cast down is valid because CreateComObject<Sink> made the objects. The raw pointers give
    // access to the counters but do not keep the sinks alive.
    a = static_cast<Sink*>(holdA.p);
    b = static_cast<Sink*>(holdB.p);
    DWORD cookieA = 0, cookieB = 0;
    ASSERT_EQ(cp->Advise(holdA, &cookieA), S_OK);
    ASSERT_EQ(cp->Advise(holdB, &cookieB), S_OK);
    EXPECT_NE(cookieA, cookieB);

    CComPtr<IEnumConnections> connections;
    ASSERT_EQ(cp->EnumConnections(&connections), S_OK);
    // There is room for one more than is connected. Asking for three and getting two must answer
    // S_FALSE, and an extra connection would show up in the third place.
    CONNECTDATA data[3];
    ULONG fetched = 0;
    EXPECT_EQ(connections->Next(3, data, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(data[0].dwCookie, cookieA);
    EXPECT_EQ(data[1].dwCookie, cookieB);
    // Next hands out referenced pointers that the caller must release. One left over would keep
    // sink a alive and spoil the check below, where the connection is meant to hold its last
    // reference.
    for (ULONG i = 0; i < fetched; ++i)
        data[i].pUnk->Release();

    ASSERT_EQ(widget->Raise(3, 42), S_OK);
    EXPECT_EQ(a->pings, 1);
    EXPECT_EQ(b->pings, 1);
    EXPECT_EQ(b->lastCode, 3);
    EXPECT_EQ(b->lastValue, 42);

    // Sink a leaves during the next event; b still gets that event and later ones alone.
    a->unadviseDuringCall = cp;
    a->cookieToDrop = cookieA;
    holdA.Release();  // the connection point holds the only reference now
    // Sink a may be destroyed during this call, so the test does not touch it again and looks only
    // at b. Removing an entry while the event is being sent must not make the source skip b.
    ASSERT_EQ(widget->Raise(4, 0), S_OK);
    EXPECT_EQ(b->pings, 2);
    ASSERT_EQ(widget->Raise(5, 0), S_OK);
    EXPECT_EQ(b->pings, 3);
    // The cookie went out of use when the sink left by itself, so a second Unadvise with it finds
    // no connection.
    EXPECT_EQ(cp->Unadvise(cookieA), CONNECT_E_NOCONNECTION);

    // A sink without the event interface cannot connect.
    CComPtr<IUnknown> plain;
    ASSERT_EQ(widget.QueryInterface(&plain), S_OK);
    // Starts at a value other than zero so that the check below proves the failed Advise cleared
    // it.
    DWORD cookie = 1;
    EXPECT_EQ(cp->Advise(plain, &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(cp->Unadvise(cookieB), S_OK);
}

// Wraps the address of a caller's variable without copying it, so the variable must outlive the
// variant. The cast is needed because "|" yields an int.
VARIANT byRef(VARTYPE vt, void* p)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = static_cast<VARTYPE>(VT_BYREF | vt);
    v.byref = p;
    return v;
}

VARIANT longValue(LONG x)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = x;
    return v;
}

// Calls the widget as a script would, through Invoke with variants, and checks conversion,
// argument errors, properties, buffers and failures.
TEST_F(ComServerTest, InvokeByDispidAndName)
{
    CComPtr<ITestWidget> widget = create();
    CComQIPtr<IDispatch> disp(widget);
    ASSERT_TRUE(disp);
    // The odd starting value shows that the call really writes the zero.
    UINT count = 5;
    EXPECT_EQ(disp->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u) << "a class without type information";

    // Names, any case; unknown names.
    OLECHAR nameSub[] = u"sUbTrAcT";
    OLECHAR nameBad[] = u"Nope";
    LPOLESTR names[] = {nameSub};
    DISPID id = 0;
    EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 1);
    names[0] = nameBad;
    EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);

    // Subtract(10, 4): the arguments arrive last-first; text converts to a number.
    VARIANT args[2];
    // args[1] is the first argument, 10, and args[0] the second, the text "4". The result 6 proves
    // both the order and the conversion; swapped, it would be -6.
    args[1] = longValue(10);
    VariantInit(&args[0]);
    args[0].vt = VT_BSTR;
    args[0].bstrVal = SysAllocString(u"4");
    DISPPARAMS params{args, nullptr, 2, 0};
    VARIANT result;
    VariantInit(&result);
    UINT argErr = 99;
    ASSERT_EQ(disp->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, &argErr), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 6);

    struct Failure {
        const char* what;
        DISPID dispid;
        WORD flags;
        UINT cArgs;
        HRESULT expected;
    };
    // Replaces the text in place and frees the old string. From here on the second argument cannot
    // be converted.
    SysReAllocString(&args[0].bstrVal, u"four");
    for (const Failure& f : std::vector<Failure>{
             {"unknown dispid", 99, DISPATCH_METHOD, 2, DISP_E_MEMBERNOTFOUND},
             {"put to a method", 1, DISPATCH_PROPERTYPUT, 2, DISP_E_MEMBERNOTFOUND},
             {"too few arguments", 1, DISPATCH_METHOD, 1, DISP_E_BADPARAMCOUNT},
             {"text that is no number", 1, DISPATCH_METHOD, 2, DISP_E_TYPEMISMATCH},
         }) {
        // For the row with one argument the pointer moves to the valid number, so a wrong count is
        // the only thing that can fail there.
        params.rgvarg = f.cArgs == 1 ? &args[1] : args;
        params.cArgs = f.cArgs;
        argErr = 99;
        EXPECT_EQ(disp->Invoke(f.dispid, IID_NULL, 0, f.flags, &params, &result, nullptr, &argErr), f.expected)
            << f.what;
    }
    // This looks at the last row only, since argErr is reset for each one. The conversion failure
    // has to stay at the end of the table.
    EXPECT_EQ(argErr, 0u) << "the second argument (rgvarg[0]) did not convert";
    VariantClear(&args[0]);

    // Greet by name: BSTR in, BSTR result.
    VARIANT name;
    VariantInit(&name);
    name.vt = VT_BSTR;
    name.bstrVal = SysAllocString(u"Ada");
    DISPPARAMS one{&name, nullptr, 1, 0};
    ASSERT_EQ(disp->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &one, &result, nullptr, nullptr), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(qvx::com::bstrView(result.bstrVal), u"Hello, Ada");
    // The string in the result belongs to the caller. It is freed before the variant is used again
    // for the property below.
    VariantClear(&result);
    VariantClear(&name);

    // Property put (named DISPID_PROPERTYPUT) and get.
    VARIANT scale;
    VariantInit(&scale);
    scale.vt = VT_R8;
    scale.dblVal = 2.5;
    // A property put marks the new value as a named argument with this special ID, which is why
    // the count of named arguments is 1.
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS put{&scale, &putId, 1, 1};
    ASSERT_EQ(disp->Invoke(3, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
    DISPPARAMS noArgs{nullptr, nullptr, 0, 0};
    ASSERT_EQ(disp->Invoke(3, IID_NULL, 0, DISPATCH_PROPERTYGET, &noArgs, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_R8);
    EXPECT_EQ(result.dblVal, 2.5);
    // Without its name the same value is an ordinary argument, and the call as a method reaches
    // the getter.
    put.cNamedArgs = 0;
    EXPECT_EQ(disp->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &put, &result, nullptr, nullptr), DISP_E_BADPARAMCOUNT)
        << "a getter takes no arguments";

    // A caller-owned buffer (an array at least as long as its count) and an out-parameter by
    // reference.
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 4);
    LONG written = 0;
    VARIANT bytes;
    VariantInit(&bytes);
    bytes.vt = VT_ARRAY | VT_UI1;
    bytes.parray = array;
    // Last argument first again: fill[0] receives the number of bytes written, fill[1] is the
    // count and fill[2] the buffer.
    VARIANT fill[3] = {byRef(VT_I4, &written), longValue(4), bytes};
    DISPPARAMS fillParams{fill, nullptr, 3, 0};
    ASSERT_EQ(disp->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &fillParams, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(written, 4);
    EXPECT_EQ(static_cast<BYTE*>(array->pvData)[3], 4);
    fill[1] = longValue(5);
    EXPECT_EQ(disp->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &fillParams, nullptr, nullptr, &argErr), E_INVALIDARG)
        << "five bytes into four";
    // The index refers to the reversed array, so the first of three arguments is number 2.
    EXPECT_EQ(argErr, 0u + 2) << "the buffer is the first argument";
    fill[1] = longValue(4);
    BYTE single = 0;
    fill[2] = byRef(VT_UI1, &single);
    EXPECT_EQ(disp->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &fillParams, nullptr, nullptr, &argErr),
              DISP_E_TYPEMISMATCH)
        << "one byte by reference is no buffer";
    fill[2] = bytes;
    // The variable is a LONG but is now offered as a double. The types have to match for an output
    // by reference, since writing a double through it would overrun the variable.
    fill[0] = byRef(VT_R8, &written);
    EXPECT_EQ(disp->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &fillParams, nullptr, nullptr, &argErr),
              DISP_E_TYPEMISMATCH);
    // Destroys the array. fill[2] is a plain copy that shares the same array pointer, so it must
    // not be cleared as well.
    VariantClear(&bytes);

    // A failing member reports through EXCEPINFO; early binding leaves the error information.
    EXCEPINFO exc{};
    // Invoke reports that the member failed, not how: the member's own E_FAIL is found in scode
    // and its text in the description.
    EXPECT_EQ(disp->Invoke(6, IID_NULL, 0, DISPATCH_METHOD, &noArgs, nullptr, &exc, nullptr), DISP_E_EXCEPTION);
    EXPECT_EQ(exc.scode, E_FAIL);
    EXPECT_EQ(qvx::com::bstrView(exc.bstrDescription), u"the widget refused");
    // The strings in the structure belong to the caller and are freed here.
    ClearExcepInfo(&exc);
    try {
        HRESULT hr = widget->Fail();
        // A direct call returns the plain E_FAIL. The interface pointer and its ID are handed on
        // so that the exception can pick up the description the object left.
        if (FAILED(hr))
            _com_issue_errorex(hr, widget, IID_ITestWidget);
        ADD_FAILURE();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_FAIL);
        EXPECT_EQ(e.InterfaceId(), IID_ITestWidget);
        EXPECT_EQ(e.Description(), "the widget refused");
        EXPECT_EQ(e.ErrorMessage(), "Unspecified error");
    }
}

// Runs the tool as a separate process against the test's registry. The exit codes are 0 for
// success, 1 for a failed registration and 2 for a call without a library.
TEST_F(ComServerTest, RegsvrToolEndToEnd)
{
    const std::string cls = "CLSID\\{92F082C9-5430-41DF-8A48-A4C63B535ECE}";
    // The fixture has already registered the server, so removing comes first and the next run has
    // to create everything again.
    EXPECT_EQ(runTool(std::string("-u ") + QVX_TEST_SERVER), 0);
    EXPECT_FALSE(keyExists(cls));
    EXPECT_EQ(runTool(QVX_TEST_SERVER), 0);
    EXPECT_EQ(regValue(cls + "\\InprocServer32"), fs::canonical(QVX_TEST_SERVER).string());
    EXPECT_EQ(runTool(m_dir + "/missing.so"), 1);
    EXPECT_EQ(runTool(QVX_NOT_A_SERVER), 1) << "no DllRegisterServer export";
    EXPECT_EQ(runTool(""), 2);
    // A damaged registry makes registration fail loudly, and the file stays as it was.
    const std::string file = m_dir + "/HKEY_CLASSES_ROOT.reg";
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        std::fputs("QUIVEX REGISTRY 1\n[x\n", f);
        std::fclose(f);
    }
    EXPECT_EQ(runTool(QVX_TEST_SERVER), 1);
    // The header line has 18 bytes with its newline and "[x" with its newline has 3, which makes
    // 21. Any rewrite by the failed tool run would very likely change that size.
    EXPECT_EQ(fs::file_size(file), 21u);
}

}  // namespace
