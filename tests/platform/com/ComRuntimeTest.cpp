// The COM runtime's own failure paths: a registry that cannot be read, server locks, the delay
// before an unused library is unloaded, and a registration that fails part-way.

#include "TestWidget.h"

#include "platform/com/InprocServerCache.h"
#include "platform/registry/RegKey.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The tests append "\\InprocServer32" to this key to read or replace the library path stored for
// the class.
constexpr const char* kClassKey = "CLSID\\{92F082C9-5430-41DF-8A48-A4C63B535ECE}";

// Calls an exported entry point of the test server through its own dlopen, apart from the library
// cache under test. A library that does not load and an entry that is not exported both answer
// E_FAIL.
HRESULT CallEntry(const char* entry)
{
    void* handle = ::dlopen(QVX_TEST_SERVER, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return E_FAIL;
    auto fn = reinterpret_cast<HRESULT (*)()>(::dlsym(handle, entry));
    // The result is taken before dlclose, because the function's code may be unmapped once the
    // handle is closed.
    const HRESULT hr = fn ? fn() : E_FAIL;
    ::dlclose(handle);
    return hr;
}

// Binary mode keeps the bytes as they are on disk, so the string's size is the file's size; the
// failed-registration test uses it as a size limit. A file that cannot be opened reads as an empty
// string.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Spill(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// A null name reads the key's default value. Failures come back as marker strings, so a failed
// comparison shows whether the key or only the value was absent.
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

// The description the last failing call left in the thread's error information.
std::string TakeErrorDescription()
{
    CComPtr<IErrorInfo> info;
    // GetErrorInfo hands the error object over and clears it for the thread, so a second call
    // cannot see the same description again.
    if (GetErrorInfo(0, &info) != S_OK)
        return "<none>";
    BSTR text = nullptr;
    info->GetDescription(&text);
    const std::string description = qvx::com::utf16ToUtf8(qvx::com::bstrView(text));
    SysFreeString(text);
    return description;
}

// Puts the unload timing of the process-wide library cache back whatever a test set.
struct RestoreUnloadTiming {
    // As a destructor this also runs when an ASSERT leaves the test early. Resetting the clock
    // matters because a test's clock reads a local variable by reference, which must not be used
    // after the test ends.
    ~RestoreUnloadTiming()
    {
        auto& cache = qvx::com::InprocServerCache::instance();
        cache.setUnloadDelay(qvx::com::InprocServerCache::kDefaultUnloadDelay);
        cache.setClock(nullptr);
    }
};

// Gives each test a registry folder of its own with the test server registered in it. The
// environment variable is set before the first COM or registry call, and it is unset only after
// CoUninitialize.
class ComRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so the template has to be a
        // writable array.
        char tmpl[] = "/tmp/qvxcomrtXXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        ::setenv("QVX_REGISTRY_DIR", m_dir.c_str(), 1);
        CoInitialize(nullptr);
        ASSERT_EQ(CallEntry("DllRegisterServer"), S_OK);
        // The path is read back as registration stored it, because that is the string Loaded()
        // asks the library cache about.
        m_serverPath = RegValue(std::string(kClassKey) + "\\InprocServer32");
    }
    void TearDown() override
    {
        CoUninitialize();
        ::unsetenv("QVX_REGISTRY_DIR");
        fs::remove_all(m_dir);
    }

    std::string ClassesFile() const { return m_dir + "/HKEY_CLASSES_ROOT.reg"; }
    bool Loaded() const { return qvx::com::InprocServerCache::instance().isLoaded(m_serverPath); }

    std::string m_dir;
    std::string m_serverPath;
};

// Damages the registry in one way per case and expects every lookup to answer REGDB_E_READREGDB
// with a description naming the place and the cause. Answering "not registered" would hide the
// damage from the user.
TEST_F(ComRuntimeTest, AnUnreadableRegistryIsNotReportedAsNotRegistered)
{
    const std::string whole = Slurp(ClassesFile());
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::string cause;       // what the error information must say besides the file name
        std::string where = {};  // the name it must hold, when not the file's
    };
    const std::vector<Case> cases = {
        {"garbled key line", [&] { Spill(ClassesFile(), "QUIVEX REGISTRY 1\n[CLSID\nEND\n"); },
         "line 2: a key line does not end with ']'"},
        {"cut short", [&] { Spill(ClassesFile(), whole.substr(0, whole.size() - 4)); }, "ends before its END line"},
        {"not a file",
         [&] {
             // The file has to go first, since a directory cannot be created where a file of that
             // name stands.
             fs::remove(ClassesFile());
             fs::create_directory(ClassesFile());
         },
         "is not a regular file of this user"},
        // Which folder, and why: the user is told more than that the
        // registry could not be read.
        {"a folder others may write", [&] { fs::permissions(m_dir, fs::perms::all, fs::perm_options::replace); },
         "other users may write the folder " + m_dir + " (mode 0777)", m_dir},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.damage();
        // The COM call is an argument, so it has finished before this body reads the error
        // information. Reading also consumes it, so each call has to leave a description of its
        // own.
        auto expectReadFailure = [&](HRESULT hr, const char* call) {
            EXPECT_EQ(hr, REGDB_E_READREGDB) << call;
            const std::string description = TakeErrorDescription();
            EXPECT_NE(description.find(c.where.empty() ? ClassesFile() : c.where), std::string::npos)
                << call << ": " << description;
            EXPECT_NE(description.find(c.cause), std::string::npos) << call << ": " << description;
        };
        // Drops whatever an earlier call left, so the first check cannot pass on an old
        // description.
        SetErrorInfo(0, nullptr);
        CComPtr<ITestWidget> byClass;
        expectReadFailure(byClass.CoCreateInstance(CLSID_TestWidget), "CoCreateInstance by CLSID");
        CComPtr<ITestWidget> byProgId;
        expectReadFailure(byProgId.CoCreateInstance(u"QvxTest.Widget"), "CoCreateInstance by ProgID");
        CLSID clsid{};
        expectReadFailure(CLSIDFromProgID(u"QvxTest.Widget.1", &clsid), "CLSIDFromProgID");
        LPOLESTR progId = nullptr;
        expectReadFailure(ProgIDFromCLSID(CLSID_TestWidget, &progId), "ProgIDFromCLSID");
        EXPECT_EQ(progId, nullptr);
        // The class has no local server, and with a readable registry this request answers
        // REGDB_E_CLASSNOTREG. Here the read failure has to win.
        CComPtr<IUnknown> local;
        expectReadFailure(CoCreateInstance(CLSID_TestWidget, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                           reinterpret_cast<void**>(&local)),
                          "CoCreateInstance of a local server");

        // Mended, the registry answers again.
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::replace);
        // remove_all takes away a directory as well as a file, so one repair serves all the cases.
        // The folder's permissions are put back before it.
        fs::remove_all(ClassesFile());
        Spill(ClassesFile(), whole);
        CComPtr<ITestWidget> again;
        EXPECT_EQ(again.CoCreateInstance(u"QvxTest.Widget"), S_OK);
    }
    // A registry that reads fine but lacks the class still answers "not registered".
    fs::remove(ClassesFile());
    CComPtr<ITestWidget> missing;
    EXPECT_EQ(missing.CoCreateInstance(CLSID_TestWidget), REGDB_E_CLASSNOTREG);
    // A ProgID must first be turned into a CLSID, so here the answer is the failed name lookup,
    // not the missing class.
    EXPECT_EQ(missing.CoCreateInstance(u"QvxTest.Widget"), CO_E_CLASSSTRING);
}

// An unlock without a matching lock must change nothing. If it were counted, it could cancel out
// the live widget and let the library be unloaded beneath it.
TEST_F(ComRuntimeTest, AnUnlockWithoutALockIsRefusedAndKeepsTheLibrary)
{
    RestoreUnloadTiming restore;
    // With no delay, CoFreeUnusedLibraries may unload as soon as nothing uses the library, so each
    // check below sees only the effect of objects and locks.
    qvx::com::InprocServerCache::instance().setUnloadDelay(0ms);
    CComPtr<ITestWidget> widget;
    ASSERT_EQ(widget.CoCreateInstance(CLSID_TestWidget), S_OK);
    // The factory is released when the lambda returns, so afterwards only the lock itself can hold
    // the library.
    auto lockServer = [](BOOL lock) {
        CComPtr<IClassFactory> factory;
        EXPECT_EQ(CoGetClassObject(CLSID_TestWidget, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                   reinterpret_cast<void**>(&factory)),
                  S_OK);
        return factory ? factory->LockServer(lock) : E_FAIL;
    };
    EXPECT_EQ(lockServer(FALSE), E_UNEXPECTED) << "no lock to release";
    CoFreeUnusedLibraries();
    if (!Loaded()) {
        widget.Detach();  // its code is gone; releasing it would crash the test
        FAIL() << "the library was unloaded under a live object";
    }
    // The locks nest: the count goes 1, 2, 1, 0, and the third unlock finds nothing to release and
    // is refused like the first one.
    EXPECT_EQ(lockServer(TRUE), S_OK);
    EXPECT_EQ(lockServer(TRUE), S_OK);
    EXPECT_EQ(lockServer(FALSE), S_OK);
    EXPECT_EQ(lockServer(FALSE), S_OK);
    EXPECT_EQ(lockServer(FALSE), E_UNEXPECTED);
    widget.Release();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(Loaded()) << "no object and no lock left";
}

// Drives the cache with a clock that moves only when the test says so, which makes the limits
// exact to the millisecond without sleeping.
TEST_F(ComRuntimeTest, AnUnusedLibraryIsUnloadedOnlyAfterTheDelay)
{
    RestoreUnloadTiming restore;
    auto& cache = qvx::com::InprocServerCache::instance();
    // The clock lambda captures this variable by reference, so each "now +=" is what the cache
    // sees at its next look.
    std::chrono::steady_clock::time_point now{};
    cache.setClock([&] { return now; });
    cache.setUnloadDelay(1000ms);

    CComPtr<ITestWidget> widget;
    ASSERT_EQ(widget.CoCreateInstance(CLSID_TestWidget), S_OK);
    // An hour is far beyond the delay, yet time spent in use does not count towards it.
    now += 1h;
    CoFreeUnusedLibraries();
    EXPECT_TRUE(Loaded()) << "an object lives";
    widget.Release();

    CoFreeUnusedLibraries();  // the count is zero from here on
    EXPECT_TRUE(Loaded()) << "the last Release may still be returning through the library";
    now += 999ms;
    CoFreeUnusedLibraries();
    EXPECT_TRUE(Loaded()) << "before the delay";

    // Any use starts the delay afresh.
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_TestWidget, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    factory.Release();
    // This is 1499 ms after the count was first seen at zero, so without a fresh start the library
    // would go now. The new delay runs from this call, not from the use: 999 ms later, 1499 ms
    // have passed since the use and the library must still be there.
    now += 500ms;
    CoFreeUnusedLibraries();
    EXPECT_TRUE(Loaded()) << "used again";
    now += 999ms;
    CoFreeUnusedLibraries();
    EXPECT_TRUE(Loaded()) << "999 ms after the first S_OK since the use";
    // Exactly 1000 ms is enough; the delay need not be exceeded.
    now += 1ms;
    CoFreeUnusedLibraries();
    EXPECT_FALSE(Loaded()) << "the delay has passed";
}

TEST_F(ComRuntimeTest, ARegistrationThatFailsPartWayLeavesTheRegistryAsItWas)
{
    // An older registration of the class: another library path of the same length, and no type
    // library or interface keys yet. Re-registering changes the path first and adds keys after.
    const std::string olderPath = "/" + std::string(m_serverPath.size() - 1, 'o');
    {
        CRegKey server;
        ASSERT_EQ(server.Open(HKEY_CLASSES_ROOT, (std::string(kClassKey) + "\\InprocServer32").c_str()), ERROR_SUCCESS);
        ASSERT_EQ(server.SetStringValue(nullptr, olderPath), ERROR_SUCCESS);
        ASSERT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, "TypeLib"), ERROR_SUCCESS);
        ASSERT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, "Interface"), ERROR_SUCCESS);
    }
    // Serves twice: its size is the child's limit, and its bytes are what the file must equal
    // afterwards.
    const std::string before = Slurp(ClassesFile());

    // In a child whose files cannot grow past the registry's present size, registration fails
    // at the first write that needs more room.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // By default SIGXFSZ would kill the child at the limit. Ignored, the write fails with an
        // error that registration can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // The hard limit is lowered too, and an ordinary process cannot raise it again. That is
        // one reason for the child: the parent still needs room for the last registration.
        const rlimit limit{static_cast<rlim_t>(before.size()), static_cast<rlim_t>(before.size())};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(3);
        // The exit code carries the outcome: 0 for the expected write error, 1 if registration
        // succeeded, 2 for another failure, 3 if the limit could not be set. _exit skips the
        // fixture's TearDown, which would delete the folder the parent still reads.
        const HRESULT hr = CallEntry("DllRegisterServer");
        ::_exit(hr == HRESULT_FROM_WIN32(ERROR_CANTWRITE) ? 0 : SUCCEEDED(hr) ? 1 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "registration answers the failed write";
    EXPECT_EQ(Slurp(ClassesFile()), before) << "nothing of the failed registration is left";
    EXPECT_EQ(RegValue(std::string(kClassKey) + "\\InprocServer32"), olderPath);

    // With room, the same registration succeeds whole.
    ASSERT_EQ(CallEntry("DllRegisterServer"), S_OK);
    EXPECT_EQ(RegValue(std::string(kClassKey) + "\\InprocServer32"), m_serverPath);
    // The Interface tree was deleted above, so this value shows that the later part of the
    // registration was written as well.
    EXPECT_EQ(RegValue("Interface\\{02E2D3E2-9E55-41E4-B8D2-F4F973F87D07}"), "ITestWidget");
}

}  // namespace
