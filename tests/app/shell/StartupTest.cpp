// Start-ups and shut-downs of the program against the test server (a
// recording fake of IPellix registered under the server's versioned ProgID),
// without a server, and against the real server.

#include <QDir>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "ShellFixture.h"
#include "app/framework/editing/EditingServices.h"
#include "app/model/transfer/TransferManagerRegistry.h"
#include "app/resources/ErrorSinkStrings.h"
#include "app/resources/ShellResources.h"
#include "app/shell/CaptionBar.h"
#include "app/shell/CommandLineInfo.h"
#include "app/shell/ProcessFlags.h"
#include "app/shell/SplashWindow.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComError.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/ResourceTable.h"

namespace shell_test {
namespace {

// Expected caption bar text after a start that offers the opening screen. It is compared both with
// and without a server, so the hint must not depend on the server being there.
constexpr const char* kOpeningHint = "Open an existing project file or connect to a drive.";

std::string CurrentFolder()
{
    return std::filesystem::current_path().string();
}

// Adds up the documents of each template the application holds, so a document left behind in a
// template is counted even when no window shows it. With no templates the result is 0.
size_t OpenDocuments(CKavelin300App& app)
{
    size_t count = 0;
    for (CDocTemplate* t : app.GetDocTemplates())
        count += t->GetDocuments().size();
    return count;
}

// A missing frame or bar gives a marker text instead of a null dereference, so a comparison fails
// with a readable message and the rest of the test still runs.
std::string CaptionBarText(TestApp& app)
{
    CCaptionBar* bar = app.Frame() ? app.Frame()->GetCaptionBar() : nullptr;
    return bar ? bar->GetText() : std::string("<no caption bar>");
}

// Clicks the button with the given id. The ASSERT inside returns from this helper alone: if the
// button is missing, the failure is recorded, nothing is clicked and the calling test goes on.
void ClickOnDialog(CDialog& dialog, int id)
{
    auto* button = dialog.GetDlgItemAs<CButton>(id);
    ASSERT_NE(button, nullptr);
    button->Click();
}

class StartupTest : public ShellTest {};

TEST_F(StartupTest, APlainStartCreatesTheServerConnectsTheSinkTellsTheFoldersAndOffersTheOpeningScreen)
{
    // Registration has to come before Start, because the server is created by its ProgID during
    // start-up.
    RegisterTestServer();
    // Begins as FALSE so that the assertion below passes only if Start reports success itself.
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);

    FakePellix* fake = Fake();
    ASSERT_NE(fake, nullptr) << "the server was not created by its versioned ProgID";
    EXPECT_EQ(FakesAlive(), 1);
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    EXPECT_TRUE(app->HasErrorSink());
    EXPECT_NE(app->GetAdviseCookie(), 0u);
    EXPECT_EQ(fake->SinkCount(), 1u);
    EXPECT_TRUE(app->IsServerReady());
    EXPECT_EQ(app->GetUserUnitsTranslation().InitializeCalls(), 1);

    const std::string data = DocumentsFolder();
    EXPECT_EQ(app->GetDataFolder(), data);
    // The unit translation reads the drive's scaling first (then the working units).
    const std::vector<std::string> calls = fake->CallTexts();
    // Guards the two index accesses that follow; a shorter list ends the test here instead of
    // reading past the end.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], PellixCall("GetParameterValueFloat", 0x1E0003));
    EXPECT_EQ(calls[1], PellixCall("GetParameterValueInt", 0x1D004B));
    // The filtered list is compared as a whole, so this checks the order and the absence of
    // repeats as well as the arguments. With a data folder of /d the expected calls carry /d and
    // then /d/My Projects.
    EXPECT_EQ(fake->CallTexts({"SetDriveDatabasePath", "SetDefaultProjectPath"}),
              (std::vector<std::string>{PellixCall("SetDriveDatabasePath", data),
                                        PellixCall("SetDefaultProjectPath", data + "/My Projects")}));

    EXPECT_EQ(dialogsShown, std::vector<UINT>{kv_resources::IDD_OPENING_SCREEN});
    EXPECT_EQ(CaptionBarText(*app), kOpeningHint);
    ASSERT_NE(app->Frame(), nullptr);
    EXPECT_TRUE(app->Frame()->IsWindowVisible());
    EXPECT_EQ(app->Frame()->GetWindowText(), "Kavelin");
    EXPECT_EQ(CSplashWindow::Current(), nullptr) << "start-up hides the splash before the opening screen";
    // Escape: no project, no connection attempt.
    PumpEvents();
    // These zero counts mean something only after the events were pumped: the connect command is
    // posted, so an unwanted one would still be waiting in the queue right after Start.
    EXPECT_EQ(app->Frame()->connectCommands, 0);
    EXPECT_EQ(app->openProjectDialogs, 0);
    EXPECT_TRUE(app->openedProjects.empty());
    EXPECT_EQ(OpenDocuments(*app), 0u);
    EXPECT_EQ(fake->CountCalls("AttemptToConnect"), 0u);
    EXPECT_EQ(fake->CountCalls("OpenProject"), 0u);
    EXPECT_EQ(app->GetProfile().GetKeyPath(), "Software\\Quivex\\Kavelin");

    // ExitInstance is called while the app object still exists, so the count of fakes on the next
    // line shows that the exit releases the server, not the app's destructor.
    EXPECT_EQ(app->ExitInstance(), 0);
    EXPECT_EQ(FakesAlive(), 0) << "the server is released exactly once at exit";
}

TEST_F(StartupTest, TheOpeningScreensChoicesOpenTheProjectDialogOrPostTheConnectCommand)
{
    RegisterTestServer();
    {
        // The handler must be set before Start, as the opening screen is shown and answered inside
        // that call. The block ends the first app's life before the second one starts.
        onDialog = [](CDialog& d) { ClickOnDialog(d, kv_resources::IDC_CONNECT_DRIVE); };
        auto app = Start({});
        ASSERT_NE(app->Frame(), nullptr);
        EXPECT_EQ(app->Frame()->connectCommands, 0) << "the command waits for the message loop";
        PumpEvents();
        EXPECT_EQ(app->Frame()->connectCommands, 1);
        EXPECT_EQ(app->openProjectDialogs, 0);
    }
    {
        onDialog = [](CDialog& d) { ClickOnDialog(d, kv_resources::IDC_OPEN_PROJECT); };
        auto app = Start({});
        ASSERT_NE(app->Frame(), nullptr);
        // Unlike the connect command, the project dialog is opened within Start, so the count is
        // already 1 before any event is pumped.
        EXPECT_EQ(app->openProjectDialogs, 1);
        PumpEvents();
        EXPECT_EQ(app->Frame()->connectCommands, 0);
    }
    // Neither block calls ExitInstance, so this count relies on the shut-down that happens when
    // each app goes out of scope.
    EXPECT_EQ(FakesAlive(), 0);
}

TEST_F(StartupTest, AProjectOnTheCommandLineIsOpenedWithoutTheOpeningScreen)
{
    RegisterTestServer();
    // The space in the folder name is deliberate input: the argument must arrive as one path, not
    // split into two.
    const std::string project = "/projects/axis one/proj.kdf";
    auto app = Start({project});
    FakePellix* fake = Fake();
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(app->openedProjects, std::vector<std::string>{project});
    EXPECT_TRUE(dialogsShown.empty());
    EXPECT_EQ(fake->CountCalls("SetDriveDatabasePath"), 1u);
    // The database path is still told to the server, but with a project given on the command line
    // the default project path is not.
    EXPECT_EQ(fake->CountCalls("SetDefaultProjectPath"), 0u);
    EXPECT_EQ(OpenDocuments(*app), 0u) << "the template's view window is closed again";
    ASSERT_NE(app->Frame(), nullptr);
    EXPECT_TRUE(app->Frame()->GetMDIChildren().empty());
    EXPECT_TRUE(app->Frame()->IsWindowVisible());
    EXPECT_NE(CSplashWindow::Current(), nullptr) << "the splash stays until its time is up";
    // No opening screen has taken the splash down in this start, so only its timer can. Advancing
    // the test clock by 3000 makes that happen without waiting.
    clock->Advance(3000);
    EXPECT_EQ(CSplashWindow::Current(), nullptr);
}

TEST_F(StartupTest, TheEngineeringModeIsACaseSensitiveSubstringOfTheCommandLine)
{
    RegisterTestServer();
    // The second case finds the word in the middle of another argument, after an unrelated switch,
    // and still expects 1. The third differs from the first only in its capital letter and expects
    // 0.
    const struct {
        std::vector<std::string> arguments;
        DWORD expected;
    } cases[] = {
        {{"/Vortiquam"}, 1},
        {{"-other", "x/Vortiquamy"}, 1},
        {{"/vortiquam"}, 0},
        {{}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CCommandLineInfo::JoinArguments(c.arguments));
        auto app = Start(c.arguments);
        EXPECT_EQ(app->GetEngineeringWord(), c.expected);
        EXPECT_EQ(IsEngineeringMode(), c.expected);
        // Shut down explicitly so that the flag can be checked before the app object is destroyed,
        // and so that the next case starts from 0.
        app->ExitInstance();
        EXPECT_EQ(IsEngineeringMode(), 0) << "shut-down clears the process-wide flag";
    }
}

TEST_F(StartupTest, WithoutAServerTheProgramRunsOnWithNothingMadeAroundANullServer)
{
    const struct {
        const char* what;
        bool registerProgIdOnly;
        HRESULT expected;
    } cases[] = {
        {"nothing registered", false, CO_E_CLASSSTRING},
        {"the ProgID names a class that is not registered", true, REGDB_E_CLASSNOTREG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new message box recorder for each case keeps the expected count at exactly one box;
        // with a shared one the second case would count two.
        boxes = std::make_shared<ScriptedMessageBox>();
        SetMessageBoxService(boxes);
        // Only the step from ProgID to class id is written, with no entry for the class itself.
        // The lookup then succeeds and creation fails, which gives the second error code. The key
        // stays for the rest of the test, so the case with nothing registered has to run first.
        if (c.registerProgIdOnly) {
            CRegKey key;
            ASSERT_EQ(key.Create(HKEY_CLASSES_ROOT, "QVX_Pellix300.Pellix.7_3_2\\CLSID"), ERROR_SUCCESS);
            ASSERT_EQ(key.SetStringValue(nullptr, "{5D3A7C21-48E6-4F0B-9A4D-2E61C8B07F35}"), ERROR_SUCCESS);
        }
        BOOL started = FALSE;
        auto app = Start({}, &started);
        ASSERT_TRUE(started);
        ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
        EXPECT_EQ(boxes->ShownBoxes()[0].caption, "Initialization Error");
        const std::string& text = boxes->ShownBoxes()[0].text;
        // Compares only the first line of the text. If there is no line break, find returns npos
        // and substr yields the whole text.
        EXPECT_EQ(text.substr(0, text.find('\n')), qvx::com::HResultMessage(c.expected));
        // What is missing and how to register it.
        EXPECT_NE(text.find("QVX_Pellix300.Pellix.7_3_2) is not registered"), std::string::npos) << text;
        EXPECT_NE(text.find("qvxregsvr"), std::string::npos) << text;
        EXPECT_NE(text.find("scripts/run"), std::string::npos) << text;
        EXPECT_FALSE(app->HasErrorSink());
        EXPECT_FALSE(app->IsServerReady());
        EXPECT_EQ(app->GetUserUnitsTranslation().InitializeCalls(), 0);
        CComPtr<IPellix> pellix;
        app->GetPellix(pellix);
        EXPECT_EQ(pellix.p, nullptr);
        GetPellix(pellix);
        EXPECT_EQ(pellix.p, nullptr);
        // The cast selects the sink's interface, whose GetPellix returns the pointer directly, in
        // contrast to the out-parameter form used above. All three routes must report null.
        EXPECT_EQ(static_cast<IErrorSinkApplication&>(*app).GetPellix(), nullptr);
        // The program runs on: frame, caption bar and opening screen as usual.
        ASSERT_NE(app->Frame(), nullptr);
        EXPECT_TRUE(app->Frame()->IsWindowVisible());
        EXPECT_EQ(CaptionBarText(*app), kOpeningHint);
        EXPECT_EQ(dialogsShown.size(), 1u);
        // Emptied so that the next case again finds exactly one dialog.
        dialogsShown.clear();
        EXPECT_FALSE(app->HasDriveObjects());
        // Called with no drive objects present: it must cope with having nothing to release, and
        // ExitInstance must still succeed after it.
        app->ReleaseDriveObjects();
        EXPECT_EQ(app->ExitInstance(), 0);
        EXPECT_EQ(boxes->ShownBoxes().size(), 1u) << "nothing else complains";
    }
}

TEST_F(StartupTest, AServerThatRefusesTheSinkIsReportedAndStaysInUse)
{
    RegisterTestServer();
    // Makes the fake refuse the sink connection. It has to be set before Start, which creates the
    // server and connects to it in one go.
    qputenv("QVX_TEST_PELLIX_REFUSE_ADVISE", "1");
    auto app = Start({});
    FakePellix* fake = Fake();
    ASSERT_NE(fake, nullptr);
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].caption, "Initialization Error");
    EXPECT_EQ(boxes->ShownBoxes()[0].text, qvx::com::HResultMessage(CONNECT_E_CANNOTCONNECT));
    // A cookie of 0 stands for no connection, while the server itself stays ready and is still
    // told both folders.
    EXPECT_EQ(app->GetAdviseCookie(), 0u);
    EXPECT_TRUE(app->IsServerReady());
    EXPECT_EQ(fake->CountCalls("SetDriveDatabasePath"), 1u);
    EXPECT_EQ(fake->CountCalls("SetDefaultProjectPath"), 1u);
    CComPtr<IPellix> pellix;
    GetPellix(pellix);
    EXPECT_NE(pellix.p, nullptr);
    // The test's own reference must go before the exit; otherwise the fake would outlive
    // ExitInstance and FakesAlive would not reach 0.
    pellix.Release();
    EXPECT_EQ(app->ExitInstance(), 0);
    EXPECT_EQ(FakesAlive(), 0);
}

TEST_F(StartupTest, StartedForEmbeddingItShowsNothingTellsTheServerNothingAndEnds)
{
    RegisterTestServer();
    // One switch is given with a dash and the other with a slash, and both must lead to the same
    // silent start.
    for (const char* argument : {"-Embedding", "/Automation"}) {
        SCOPED_TRACE(argument);
        BOOL started = FALSE;
        auto app = Start({argument}, &started);
        ASSERT_TRUE(started);
        FakePellix* fake = Fake();
        ASSERT_NE(fake, nullptr);
        EXPECT_TRUE(fake->CallTexts({"SetDriveDatabasePath", "SetDefaultProjectPath"}).empty());
        ASSERT_NE(app->Frame(), nullptr);
        EXPECT_FALSE(app->Frame()->IsWindowVisible());
        EXPECT_TRUE(dialogsShown.empty());
        EXPECT_TRUE(app->EndsAfterStartup());
        // No ExitInstance is called here, yet the fake is gone on the next line while the app is
        // still in scope, so Run has to carry out the shut-down itself.
        EXPECT_EQ(app->Run(), 0);
        EXPECT_EQ(FakesAlive(), 0);
    }
}

TEST_F(StartupTest, ShutDownReleasesWhatStartUpMade)
{
    RegisterTestServer();
    auto app = Start({});
    // A raw pointer that is valid only until ExitInstance destroys the server. The checks after
    // the exit therefore use FakesAlive and ask Fake() anew.
    FakePellix* fake = Fake();
    ASSERT_NE(fake, nullptr);
    ASSERT_EQ(fake->SinkCount(), 1u);
    // Events still arriving up to the disconnection are not shown after it.
    fake->Fire(MESSAGE_WRONG_SIZE_EVENT, 0);
    // The event was fired but not pumped, so it is still pending while the application shuts down.
    EXPECT_EQ(app->ExitInstance(), 0);
    EXPECT_EQ(FakesAlive(), 0) << "the sink is disconnected and the server released exactly once";
    EXPECT_FALSE(app->HasErrorSink());
    EXPECT_EQ(app->GetAdviseCookie(), 0u);
    EXPECT_FALSE(app->IsServerReady());
    EXPECT_FALSE(kv_drive::HasTransferManagerMap());
    EXPECT_EQ(IsPrivateLabel(), 0);
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    // Gives the pending event its chance to be delivered; without this the empty box list below
    // would prove nothing.
    PumpEvents();
    EXPECT_TRUE(boxes->ShownBoxes().empty()) << "an event queued before the exit is dropped";
    // A second start-up in the same process works as the first.
    auto again = Start({});
    // The first app object is still in scope, shut down but not destroyed, so the second start
    // must not depend on its destructor having run.
    ASSERT_NE(Fake(), nullptr);
    EXPECT_EQ(Fake()->SinkCount(), 1u);
    EXPECT_EQ(again->ExitInstance(), 0);
    EXPECT_EQ(FakesAlive(), 0);
}

// The editors, panes and views reach the application through the editing
// services from start-up to shut-down, and no further.
TEST_F(StartupTest, TheEditingFrameworkAsksTheApplicationWhileItRuns)
{
    RegisterTestServer();
    ASSERT_EQ(GetEditingServices(), nullptr);
    auto app = Start({});
    IEditingServices* services = GetEditingServices();
    ASSERT_NE(services, nullptr);
    CComPtr<IPellix> fromServices;
    services->GetPellix(fromServices);
    CComPtr<IPellix> fromApp;
    app->GetPellix(fromApp);
    ASSERT_NE(fromApp.p, nullptr);
    // Compares pointers, not just non-null results: the services must hand out the application's
    // own server, and likewise its own transfer manager and adapter.
    EXPECT_EQ(fromServices.p, fromApp.p);
    EXPECT_EQ(services->GetTransferManager(), app->GetTransferManager());
    EXPECT_EQ(services->GetDriveAdapter(), app->GetDriveAdapter());
    EXPECT_EQ(app->IsProjectModified(), 0);
    // Set through the services and read back through the application, which shows that both share
    // one modified state.
    services->SetProjectModified();
    EXPECT_EQ(app->IsProjectModified(), 1);
    fromServices.Release();
    fromApp.Release();
    EXPECT_EQ(app->ExitInstance(), 0);
    EXPECT_EQ(GetEditingServices(), nullptr);
}

TEST_F(StartupTest, TheRealServerIsCreatedAndItsProjectErrorEventReachesTheSink)
{
    RegisterRealServer();
    auto app = Start({});
    ASSERT_TRUE(boxes->ShownBoxes().empty()) << boxes->ShownBoxes().front().text;
    ASSERT_TRUE(app->IsServerReady());
    ASSERT_NE(app->GetAdviseCookie(), 0u);
    CComPtr<IPellix> pellix;
    GetPellix(pellix);
    ASSERT_NE(pellix.p, nullptr);
    // A name without the project extension: the session raises the event on this thread.
    CComBSTR name{std::string_view("drive settings.txt")};
    // Begins at 1 so that the 0 expected below must have been written by the call.
    LONG status = 1;
    // The call itself succeeds although the file is refused: the outcome is in status, and the
    // reason arrives separately as an event.
    EXPECT_EQ(pellix->OpenProject(name, &status), S_OK);
    EXPECT_EQ(status, 0);
    PumpEvents();
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, AfxLoadString(IDS_NOT_A_PROJECT_FILE));
    EXPECT_EQ(boxes->ShownBoxes()[0].caption, "Kavelin");
    pellix.Release();
    EXPECT_EQ(app->ExitInstance(), 0);
}

// Logs go to the user's state folder and projects to the documents folder,
// whatever folder the program is started from: one the user owns, the root
// folder, a folder nobody may write.
TEST_F(StartupTest, NothingIsWrittenIntoTheFolderTheProgramStartsIn)
{
    RegisterRealServer();
    QTemporaryDir home;
    QTemporaryDir readOnly;
    ASSERT_TRUE(home.isValid() && readOnly.isValid());
    // Mode 0555 removes write permission for everybody, the owner included. A process running as
    // root is not held back by it, but the comparison of folder entries still notices anything
    // new.
    ASSERT_EQ(::chmod(readOnly.path().toLocal8Bit().constData(), 0555), 0);
    const std::string previous = CurrentFolder();
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    // With these variables gone, the documents and state folders are derived from HOME, which
    // points to the temporary folder. Left set, they could lead the program to the real user's
    // folders.
    qunsetenv("XDG_DOCUMENTS_DIR");
    qunsetenv("XDG_STATE_HOME");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("HOME", home.path().toLocal8Bit());
    const std::string homePath = home.path().toStdString();
    // Lists the names directly inside a folder, without descending into subfolders.
    auto entries = [](const std::string& folder) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename());
        return names;
    };
    const struct {
        const char* what;
        std::string folder;
        std::set<std::string> made;  // what the start may add there
    } cases[] = {
        {"the home folder", homePath, {".local", ".cache"}},
        {"the root folder", "/", {}},
        {"a read-only folder", readOnly.path().toStdString(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chdir(c.folder.c_str()), 0);
        // Taken before Start, so that whatever the folder already holds, as the root folder does,
        // is not counted as added.
        const std::set<std::string> before = entries(c.folder);
        auto app = Start({});
        EXPECT_TRUE(boxes->ShownBoxes().empty()) << boxes->ShownBoxes().front().text;
        EXPECT_TRUE(app->IsServerReady());
        EXPECT_EQ(app->GetDataFolder(), homePath + "/Documents");
        EXPECT_EQ(app->GetLastProjectFolder(), homePath + "/Documents/My Projects");
        const std::string state = homePath + "/.local/state/quivex";
        struct stat info {};
        // lstat does not follow symbolic links, so a link in place of the folder or the log would
        // fail the type checks.
        ASSERT_EQ(::lstat(state.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // The mask keeps only the permission bits, as st_mode also holds the file type. 0700
        // leaves access to the owner alone, as 0600 does for the log.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        ASSERT_EQ(::lstat((state + "/CommErr.txt").c_str(), &info), 0) << "the server's log is in the state folder";
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(app->ExitInstance(), 0);
        // Destroyed before the second listing, so that files written as late as the destructor are
        // noticed too.
        app.reset();
        std::set<std::string> added;
        for (const std::string& name : entries(c.folder))
            if (!before.count(name))
                added.insert(name);
        // Takes out the permitted names. In the home case .local and .cache may be new and are
        // erased, leaving an empty set; a Documents entry would remain and fail the test.
        for (const std::string& name : c.made)
            added.erase(name);
        EXPECT_TRUE(added.empty()) << *added.begin();
    }
    // The working folder is process-wide, so it is put back for later tests before the temporary
    // folders are removed.
    [[maybe_unused]] const int back = ::chdir(previous.c_str());
    qputenv("HOME", savedHome);
    // qgetenv gives an empty value for an unset variable, so the variable then stays unset instead
    // of being set to an empty string.
    if (!savedRuntime.isEmpty())
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

TEST(CommandLineTest, SwitchesAndTheFileToOpen)
{
    // A leading slash does not make a switch by itself: the path under /home is taken as the file,
    // while /Vortiquam is not. Unknown switches are passed over, and of two files the first wins.
    // The lower-case /embedding still counts, unlike the engineering word, which is
    // case-sensitive.
    const struct {
        std::vector<std::string> arguments;
        CCommandLineInfo::ShellCommand command;
        const char* file;
        bool embedded;
        bool automated;
    } cases[] = {
        {{}, CCommandLineInfo::FileNew, "", false, false},
        {{"/home/user/axis one.kdf"}, CCommandLineInfo::FileOpen, "/home/user/axis one.kdf", false, false},
        {{"-Embedding"}, CCommandLineInfo::FileNew, "", true, false},
        {{"/embedding", "/Automation"}, CCommandLineInfo::FileNew, "", true, true},
        {{"/Vortiquam", "relative/p.kdf", "/second/q.kdf"}, CCommandLineInfo::FileOpen, "relative/p.kdf", false, false},
        {{"-unknown", "p.kdf"}, CCommandLineInfo::FileOpen, "p.kdf", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CCommandLineInfo::JoinArguments(c.arguments));
        // A new object for each case, so that no switch or file name carries over from the one
        // before.
        CCommandLineInfo info;
        info.ParseCommandLine(c.arguments);
        EXPECT_EQ(info.m_nShellCommand, c.command);
        EXPECT_EQ(info.m_strFileName, c.file);
        EXPECT_EQ(info.m_bRunEmbedded, c.embedded);
        EXPECT_EQ(info.m_bRunAutomated, c.automated);
    }
}

}  // namespace
}  // namespace shell_test
