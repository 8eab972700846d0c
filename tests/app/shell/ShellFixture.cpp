/*
 * Runs the program inside the test process, cut off from the user's registry, folders and screen.
 * SetUp redirects these through environment variables and installs scripted services, and TearDown
 * takes them away again. In between, a test registers a server and calls Start, since the
 * registration has to be there when InitInstance looks for the server. StartWithProjectOnPort
 * builds on StartConnectedOnPort, which registers the real server and calls Start itself. The
 * fake's accessors reach the test server through a library handle shared by the whole run.
 */
#include "ShellFixture.h"

#include <dlfcn.h>

#include <QApplication>
#include <cstdlib>

#include "app/resources/ErrorSinkStrings.h"
#include "app/resources/ShellResources.h"
#include "platform/com/ComBSTR.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/FileDialogService.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ScriptedFileDialog.h"
#include "platform/ui/TimerService.h"
#include "platform/ui/VirtualKeys.h"

namespace shell_test {

// Sends the connect command to the recording OnConnect; commands without an entry here go on to
// CMainFrame's map.
BEGIN_MESSAGE_MAP(TestMainFrame, CMainFrame)
ON_COMMAND(CMainFrame::kConnectCommand, &TestMainFrame::OnConnect)
END_MESSAGE_MAP()

namespace {

void* TestServerModule()
{
    // Kept loaded for the whole run, so its objects and counters stay reachable
    // whenever the COM layer loads or unloads it.
    static void* module = ::dlopen(QVX_TEST_PELLIX_SERVER, RTLD_NOW | RTLD_LOCAL);
    return module;
}

void RunRegistration(const char* library)
{
    // The tool runs as a child process and inherits QVX_REGISTRY_DIR, so it registers into the
    // test's registry only once SetUp has set that variable.
    const std::string command = std::string(QVX_REGSVR) + " " + library + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace

void EnsureApplication()
{
    if (QApplication::instance())
        return;
    // A platform chosen in the environment wins, for instance to watch a test on screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "test_app_shell";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives as long as the process
}

void PumpEvents()
{
    // Handling events can post new ones or schedule more deletions, hence several rounds. Deferred
    // deletions are sent explicitly because processEvents alone does not deliver them outside a
    // running event loop.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void ShellTest::SetUp()
{
    EnsureApplication();
    ASSERT_TRUE(registry.isValid());
    ASSERT_TRUE(programFolder.isValid());
    ASSERT_NE(TestServerModule(), nullptr) << ::dlerror();
    qputenv("QVX_REGISTRY_DIR", registry.path().toLocal8Bit());
    ASSERT_TRUE(userFolders.isValid());
    qputenv("XDG_DOCUMENTS_DIR", QByteArray::fromStdString(DocumentsFolder()));
    qputenv("XDG_STATE_HOME", (userFolders.path() + "/state").toLocal8Bit());
    kv_resources::RegisterShellResources();
    RegisterErrorSinkStrings();
    boxes = std::make_shared<ScriptedMessageBox>();
    // Time stands still until a test advances this clock, so timers fire only on request.
    clock = std::make_shared<ManualTimerService>();
    SetMessageBoxService(boxes);
    SetTimerService(clock);
    // A file chooser nobody scripted answers Cancel: the real one would wait
    // for a user the offscreen test does not have.
    SetFileDialogService(std::make_shared<ScriptedFileDialog>());
    SetHandlerFaultReporter(
        [this](const std::string& where, const std::string& what) { faults.push_back(where + ": " + what); });
    // Takes the place of waiting for a user. The template id is recorded before the handler runs,
    // and Escape is the default so that an unexpected dialog closes instead of blocking the run.
    CDialog::SetModalDriver([this](CDialog& dialog) {
        dialogsShown.push_back(dialog.GetTemplateID());
        if (onDialog) {
            onDialog(dialog);
        } else {
            dialog.HandleDialogKey(VK_ESCAPE);
        }
    });
}

void ShellTest::TearDown()
{
    // Pending deletions run while the scripted services and the fault recorder are still
    // installed, so their faults are still collected. The two callbacks cleared next capture this
    // fixture and must not outlive it.
    PumpEvents();
    CDialog::SetModalDriver({});
    SetHandlerFaultReporter({});
    SetMessageBoxService(nullptr);
    SetTimerService(nullptr);
    SetFileDialogService(nullptr);
    qunsetenv("QVX_REGISTRY_DIR");
    qunsetenv("XDG_DOCUMENTS_DIR");
    qunsetenv("XDG_STATE_HOME");
    // SetUp does not set this one; clearing it keeps one test's choice from reaching the next.
    qunsetenv("QVX_TEST_PELLIX_REFUSE_ADVISE");
    // The message is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(faults.empty()) << faults.front();
}

void ShellTest::RegisterTestServer()
{
    RunRegistration(QVX_TEST_PELLIX_SERVER);
}

void ShellTest::RegisterRealServer()
{
    RunRegistration(QVX_PELLIX_SERVER);
}

std::unique_ptr<TestApp> ShellTest::StartConnectedOnPort(const std::string& port)
{
    RegisterRealServer();
    auto app = Start({});
    // Nothing to connect without a server; callers check IsServerReady themselves.
    if (!app->IsServerReady())
        return app;
    CComPtr<IPellix> pellix;
    app->GetPellix(pellix);
    PELLIX_INTERFACE_ERRORS error = PELLIX_INTERFACE_ERRORS(0);
    EXPECT_EQ(pellix->SetDriveCommunicationInterface(RS_232, &error), S_OK);
    CComBSTR name{std::string_view(port)};
    EXPECT_EQ(pellix->SetComPort(name, &error), S_OK);
    EXPECT_EQ(error, INTERFACE_OK);
    // A probe has one try and a reply time of a few hundred milliseconds; on a machine
    // busy with other builds and tests the simulator's thread can miss it, so the link
    // is probed up to three times, as a user clicks Connect again.
    LONG status = 0;
    for (int probe = 0; probe < 3 && status == 0; ++probe) {
        EXPECT_EQ(pellix->AttemptToConnect(), S_OK);
        EXPECT_EQ(pellix->GetConnectionStatus(&status), S_OK);
    }
    EXPECT_NE(status, 0) << "the simulated drive did not connect";
    return app;
}

std::unique_ptr<TestApp> ShellTest::StartWithProjectOnPort(const std::string& port)
{
    auto app = StartConnectedOnPort(port);
    if (!app->IsServerReady())
        return app;
    CComPtr<IPellix> pellix;
    app->GetPellix(pellix);
    app->SetProjectActive(1);
    app->SetAccessLevel(0);
    // Dropped before the project is read, so that objects made from the earlier state are not used
    // with the new one.
    app->ReleaseDriveObjects();
    LONG result = 0;
    EXPECT_EQ(pellix->ReadProjectFromDrive(&result), S_OK);
    EXPECT_EQ(result, 1) << "the drive's project was not read";
    return app;
}

void ShellTest::SetSettingsValue(const char* name, const std::string& value)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, CKavelin300App::BuildSettingsKey("7,3,2,0").c_str()), ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue(name, value), ERROR_SUCCESS);
}

std::unique_ptr<TestApp> ShellTest::Start(const std::vector<std::string>& arguments, BOOL* started)
{
    auto app = std::make_unique<TestApp>();
    app->SetCommandLine(arguments);
    app->SetProgramFolder(programFolder.path().toStdString());
    const BOOL result = app->InitInstance();
    // The application is returned even when InitInstance fails; a caller who cares passes
    // `started`.
    if (started)
        *started = result;
    return app;
}

FakePellix* ShellTest::Fake()
{
    using Newest = FakePellix* (*)();
    // Looked up by name because the test program is not linked against the server.
    auto newest = reinterpret_cast<Newest>(::dlsym(TestServerModule(), "QvxTestPellixNewest"));
    return newest ? newest() : nullptr;
}

int ShellTest::FakesAlive()
{
    using Alive = int (*)();
    auto alive = reinterpret_cast<Alive>(::dlsym(TestServerModule(), "QvxTestPellixAlive"));
    // -1 means the counter was not found, as distinct from 0 fakes alive.
    return alive ? alive() : -1;
}

}  // namespace shell_test

// The font configuration library keeps caches for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    // The leak sanitizer finds this hook by its unmangled name and ignores leaks whose stack
    // passes through the named library.
    return "leak:libfontconfig.so\n";
}
