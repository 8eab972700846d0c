// Project open and save of the program on the recording fake of the server:
// the open and save flows as a table of cases and outcomes, the decisions
// without windows, the save question of a closing form view, and Save As
// through the real server to a simulated drive, read back by Python's
// configparser.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

#include "ServicesFixture.h"
#include "app/events/ErrorNotificationSink.h"
#include "app/framework/controls/QVXSaveDlg.h"
#include "app/framework/editing/QVXFormView.h"
#include "app/framework/userunits/UserUnitsView.h"
#include "app/resources/ControlResources.h"
#include "app/shell/Kavelin300Doc.h"
#include "app/shell/MDIChildFrame.h"
#include "app/shell/MotorDataPageDoc.h"
#include "app/shell/ProjectFiles.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComError.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/RecentFileList.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/ScriptedFileDialog.h"
#include "platform/ui/VirtualKeys.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {

// A user-units page that counts the applies it is asked for.
class ApplyCountingView : public CUserUnitsView {
    // Together with IMPLEMENT_DYNCREATE this gives the class the runtime information with which a
    // document template makes the view by itself; OpenFormView passes it as RUNTIME_CLASS.
    DECLARE_DYNCREATE(ApplyCountingView)

public:
    void ApplyChanges() override
    {
        // Counted before the base class acts, so the number tells how often an apply was asked
        // for, whatever the base then does with it.
        ++applies;
        CUserUnitsView::ApplyChanges();
    }
    // The table over all windows sets this back to 0 for each row and compares the sum of two
    // views.
    int applies = 0;
};
IMPLEMENT_DYNCREATE(ApplyCountingView)

namespace {

using namespace kv_shell::projects;

// The signs are single bytes, not UTF-8. The space after the first and the closing quote after the
// second end the hex escapes.
const std::string kBareCaption = "Quivex\xAE Kavelin\x99";
// Expected window title for a project name; with no project open the title is the bare caption
// without the dash.
std::string Caption(const std::string& name)
{
    return name + " - " + kBareCaption;
}

// Shown when a save names the default project; the save dialog then comes up again.
constexpr const char* kDefaultRefused = "You can not save to the default project.";
// A file and a folder the kernel keeps from every writer, the superuser too.
constexpr const char* kKernelReadOnlyFile = "/sys/kernel/notes";
// Permission bits do not stop the superuser, so a folder made read-only with chmod would prove
// nothing in a run as root.
constexpr const char* kKernelReadOnlyFolder = "/proc/sys/kernel";

// Whether opening `path` for writing succeeds, judged without the code under test.
bool KernelLetsWrite(const char* path)
{
    // Opened without O_CREAT or O_TRUNC, so the probe changes nothing, and with O_NONBLOCK so that
    // a special file cannot hold the test up.
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

TEST(ProjectFileNamesTest, TheExportIsDecidedByTheLastComponentOnly)
{
    // A closing ".kdf" is taken off only when the rest of the file name then ends in ".dcf":
    // "x.dcf.kdf" is exported as "x.dcf", while "x.dcfa.kdf" keeps its name. The comparison
    // ignores case but the case is kept, as in "X.DCF". A folder with such a name decides nothing.
    const struct {
        const char* chosen;
        const char* target;
        bool exported;
    } cases[] = {
        {"/p/x.dcf", "/p/x.dcf", true},
        {"/p/x.dcf.kdf", "/p/x.dcf", true},
        {"/p/X.DCF", "/p/X.DCF", true},
        {"/p/a.dcf/x.kdf", "/p/a.dcf/x.kdf", false},
        {"/p/x.kdf.old/y.dcf.kdf", "/p/x.kdf.old/y.dcf", true},
        {"/p/x.dcfa.kdf", "/p/x.dcfa.kdf", false},
    };
    for (const auto& c : cases) {
        const SaveTarget target = ClassifySaveTarget(c.chosen);
        EXPECT_EQ(target.path, c.target) << c.chosen;
        EXPECT_EQ(target.configurationExport, c.exported) << c.chosen;
    }
    // Only the file name is returned, without its folder, and the dot in "/a.b" must not be taken
    // for the start of an extension when the name itself has none.
    EXPECT_EQ(ConvertedProjectName("/a.b/old.kdf"), "old_7_3.kdf");
    EXPECT_EQ(ConvertedProjectName("/a.b/old"), "old_7_3.kdf");
    // Longer than a file system would take for one name; this is work on strings alone and must
    // not cut them.
    const std::string longName(300, 'n');
    EXPECT_EQ(ConvertedProjectName("/" + std::string(600, 'f') + "/" + longName + ".kdf"), longName + "_7_3.kdf");
}

TEST(ProjectFileNamesTest, WritabilityIsTestedWithoutCreatingOrChangingAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    // For a file that is not there the folder decides, and the next check makes sure that the test
    // itself left no file behind.
    EXPECT_EQ(TestWritability(folder + "/new.kdf"), Writability::Writable);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + "/new.kdf")));
    {
        // The scope closes the file, so its eight bytes are on disk before the size is compared
        // below.
        QFile existing(QString::fromStdString(folder + "/old.kdf"));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("[A]\nb=1\n");
    }
    EXPECT_EQ(TestWritability(folder + "/old.kdf"), Writability::Writable);
    EXPECT_EQ(QFile(QString::fromStdString(folder + "/old.kdf")).size(), 8);
    // A file the kernel refuses to open for writing, also to the superuser.
    EXPECT_EQ(TestWritability(kKernelReadOnlyFile), Writability::AccessDenied);
    // The same answer for a new file when the folder takes none.
    EXPECT_EQ(TestWritability(std::string(kKernelReadOnlyFolder) + "/n.kdf"), Writability::AccessDenied);
    // Root passes over permission bits, so these two checks hold only for an ordinary user: first
    // a read-only file, then a new file in a folder without write permission.
    if (::geteuid() != 0) {
        ::chmod((folder + "/old.kdf").c_str(), 0444);
        EXPECT_EQ(TestWritability(folder + "/old.kdf"), Writability::AccessDenied);
        ::mkdir((folder + "/locked").c_str(), 0555);
        EXPECT_EQ(TestWritability(folder + "/locked/new.kdf"), Writability::AccessDenied);
    }
}

// The save dialog opens where projects go: "My Projects" of the data folder,
// made when missing; a data folder that cannot take it gives the documents
// folder, never the folder the program was started from.
TEST(ProjectDecisions, TheSaveDialogFolderIsMadeOrAnExistingFolderOfTheUser)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    // The environment belongs to the whole process, so the value is kept and put back at the end
    // for the tests that run later.
    const QByteArray savedDocuments = qgetenv("XDG_DOCUMENTS_DIR");
    const std::string documents = folder + "/docs";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(documents)));
    qputenv("XDG_DOCUMENTS_DIR", QByteArray::fromStdString(documents));
    {
        // An ordinary file, used below as if it were a folder: making a directory under it fails
        // for every user, root included.
        QFile file(QString::fromStdString(folder + "/a-file"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The first two rows are equal on purpose and depend on their order: the first finds nothing
    // and makes the folders, the second finds them there.
    const struct {
        std::string data, shown;
    } cases[] = {
        {folder + "/data", folder + "/data/My Projects"},  // both made
        {folder + "/data", folder + "/data/My Projects"},  // there now
        {folder + "/a-file/data", documents},              // nothing can be made under a file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(SaveDialogFolder(c.data), c.shown);
        // Whatever is returned has to exist, in the fallback row too.
        EXPECT_TRUE(QFileInfo(QString::fromStdString(c.shown)).isDir());
    }
    // qgetenv gives an empty array for an unset variable, so in that case it is removed again
    // instead of being set to an empty text.
    if (savedDocuments.isEmpty())
        qunsetenv("XDG_DOCUMENTS_DIR");
    else
        qputenv("XDG_DOCUMENTS_DIR", savedDocuments);
}

// Drives the program's open and save flows without windows to click: the recording fake stands for
// the server, scripted services answer file dialogs and message boxes in the order in which
// answers were queued, and a temporary folder holds the projects. Tests call StartProgram first,
// since the helpers use `app` and `fake`, which are null until then.
class ProjectsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(data.isValid());
        files = std::make_shared<ScriptedFileDialog>();
        // Installed before any program starts, so that no real file dialog can open.
        SetFileDialogService(files);
    }
    // The program leaves first, then is destroyed, and only then are the dialog service and the
    // base fixture taken down, because closing may still use them. `app` is null when a test
    // stopped before its start.
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        app.reset();
        SetFileDialogService(nullptr);
        ShellTest::TearDown();
    }

    // The program on the fake server, no drive connected, the data folder the
    // test's own.
    void StartProgram(const std::vector<std::string>& arguments = {})
    {
        RegisterTestServer();
        // No slash at the end, so "common" is cut off as a file name: the data folder is Folder()
        // itself and the save dialogs open in "My Projects" below it.
        SetSettingsValue("CommonPath", Folder() + "/common");
        app = Start(arguments);
        app->realProjects = true;
        fake = Fake();
        // Fatal only for this helper; a caller that does not check for it goes on.
        ASSERT_NE(fake, nullptr);
        // The wait windows of a store pause on this clock, not the test's time.
        driveClock.fake = fake;
        // The program gets a plain pointer. `driveClock` is declared before `app` and therefore
        // outlives it.
        app->SetDriveClock(&driveClock);
        // The ground state of most cases: no drive connected, opening succeeds, and 1 from the
        // version comparison means that a save asks no question. Tests that call RestoreDefaults
        // have to set these three again.
        fake->SetResult("GetConnectionStatus", 0);
        fake->SetResult("OpenProject", 1);
        fake->SetResult("CompareTheProjectVersionAndTheDriveVersion", 1);
        // Calls made during start-up must not count in the tests' comparisons.
        fake->ClearCalls();
    }

    std::string Folder() const { return data.path().toStdString(); }
    // Makes the file anew or empties an existing one, so it needs write permission on a file that
    // is already there. The text is ten bytes long, which the saving table checks at its end.
    std::string MakeFile(const std::string& name)
    {
        const std::string path = Folder() + "/" + name;
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Project]\n");
        return path;
    }
    std::string CaptionNow() const { return app->Frame()->GetWindowText(); }
    // Pass the number of boxes shown before a step to get only those the step added.
    std::vector<std::string> BoxTexts(std::size_t from = 0) const
    {
        std::vector<std::string> texts;
        for (std::size_t i = from; i < boxes->ShownBoxes().size(); ++i)
            texts.push_back(boxes->ShownBoxes()[i].text);
        return texts;
    }
    // Newest entry of the recent list, or an empty string when there is no list or it is empty.
    std::string RecentTop() const
    {
        CRecentFileList* list = app->GetRecentFileList();
        return list && list->GetSize() > 0 ? (*list)[0] : std::string();
    }
    std::vector<std::string> Saves() const { return fake->CallTexts({"SaveProject"}); }
    // Read from the registry anew each time, so it shows what was stored and not what the program
    // remembers. A missing key or value gives an empty string.
    std::string LastProjectPathSetting() const
    {
        CRegKey key;
        std::string value;
        if (key.Open(HKEY_LOCAL_MACHINE, CKavelin300App::BuildSettingsKey().c_str(), KEY_READ) == ERROR_SUCCESS)
            key.QueryStringValue("LastProjectPath", value);
        return value;
    }
    // A project opened from a file of the test's folder.
    void OpenProject(const std::string& name)
    {
        const std::string path = MakeFile(name);
        // Opening has to have made the project active, since a file the server refuses also gives
        // TRUE; hence the second check.
        ASSERT_TRUE(app->OpenProjectFile(path, true));
        ASSERT_TRUE(app->IsProjectActive());
        // The calls of the opening itself are dropped, so a test counts only what it does next.
        fake->ClearCalls();
    }

    // A form view of a plain project document, or of the motor data document
    // (which stores when it saves), each in a template of its own.
    ApplyCountingView* OpenFormView(bool saveAndStore)
    {
        constexpr UINT kPlainTemplate = 64998;
        constexpr UINT kStoringTemplate = 64999;
        // The two documents differ in class only; the view class is the same, so a different
        // outcome comes from the document.
        const UINT id = saveAndStore ? kStoringTemplate : kPlainTemplate;
        // A template is added once for each program and found by its id on later calls.
        if (!app->FindDocTemplate(id)) {
            // The part before the newline is the window title of the template string, left empty
            // here; the document name follows. Static storage keeps the entries alive after this
            // call returns.
            static const StringEntry names[] = {{kPlainTemplate, "\nPlain Test"}, {kStoringTemplate, "\nStore Test"}};
            CResourceTable::Instance().AddStrings(names);
            app->AddDocTemplate(new CMultiDocTemplate(
                id, saveAndStore ? RUNTIME_CLASS(CMotorDataPageDoc) : RUNTIME_CLASS(CKavelin300Doc),
                RUNTIME_CLASS(CMDIChildFrame), RUNTIME_CLASS(ApplyCountingView)));
        }
        // A null path makes a new, empty document with its frame and view.
        CDocument* document = app->FindDocTemplate(id)->OpenDocumentFile(nullptr);
        auto* projectDocument = dynamic_cast<CKavelin300Doc*>(document);
        EXPECT_NE(projectDocument, nullptr);
        // Confirms that the document really has the flag the caller asked for, since the
        // expectations of the tests rest on it.
        EXPECT_EQ(projectDocument && projectDocument->IsSaveAndStore() != 0, saveAndStore);
        // Null when no document was made or its view is of another class; callers check for it.
        return document ? dynamic_cast<ApplyCountingView*>(document->GetFirstView()) : nullptr;
    }

    QTemporaryDir data;
    SequenceClock driveClock;
    std::shared_ptr<ScriptedFileDialog> files;
    std::unique_ptr<TestApp> app;
    // Borrowed from the started server, not owned.
    FakePellix* fake = nullptr;
};

TEST_F(ProjectsTest, OpeningAProjectTableOfCasesAndOutcomes)
{
    // One row of the table: `arrange` sets up what is special and queues the answers, the other
    // fields are the state expected after the open.
    struct Case {
        const char* name;
        std::function<std::string()> arrange;  // gives the path to open
        // FALSE stands only for the open refused because a drive is connected. A missing file, a
        // server refusal, a failing call and a cancelled conversion all give TRUE, so success has
        // to be read from `active`.
        BOOL result;
        std::string caption;  // empty: the bare caption
        bool active;
        std::vector<std::string> texts;
        std::string fileName;  // the project file name afterwards
    };
    // The full stop right after the path belongs to the message text.
    const std::string missingText =
        Folder() + "/gone.kdf.\nCannot find this file.\nPlease verify that the correct path and file name are given.";
    const std::string convertText =
        "This project version must be changed to the latest version to work with this version of Kavelin.\n Press OK "
        "to continue and you will be given the option to save the new file.";
    const Case cases[] = {
        {"connected",
         [this] {
             this->fake->SetResult("GetConnectionStatus", 1);
             return this->MakeFile("a.kdf");
         },
         FALSE,
         "",
         false,
         {"You must disconnect from the drive to open a project file."},
         ""},
        {"missing", [this] { return this->Folder() + "/gone.kdf"; }, TRUE, "", false, {missingText}, ""},
        {"server refuses",
         [this] {
             // The server's plain 0 shows no box, unlike the failing call two rows further down,
             // whose error code is put into a message.
             this->fake->SetResult("OpenProject", 0);
             return this->MakeFile("bad.kdf");
         },
         TRUE,
         "",
         false,
         {},
         ""},
        {"opened", [this] { return this->MakeFile("name.kdf"); }, TRUE, "name.kdf", true, {}, "name.kdf"},
        {"server call fails",
         [this] {
             this->fake->Fail("OpenProject", E_FAIL);
             return this->MakeFile("fails.kdf");
         },
         TRUE,
         "",
         false,
         {"The drive-access server failed: " + qvx::com::HResultMessage(E_FAIL)},
         ""},
        {"old version refused",
         [this] {
             this->fake->SetResult("IsProjectVersionEarlierThan", 1);
             // Cancel at the conversion question gives the project up: nothing is converted and
             // none is active afterwards.
             this->boxes->Answer(IDCANCEL);
             return this->MakeFile("old.kdf");
         },
         TRUE,
         "",
         false,
         {convertText},
         ""},
        {"converted, save cancelled",
         [this] {
             this->fake->SetResult("IsProjectVersionEarlierThan", 1);
             // The answer 2 brings a second box, about the user units, so two OK answers are
             // queued. The null file answer then cancels the save dialog, and the project stays
             // open under its converted name, x_7_3.kdf.
             this->fake->SetResult("ConvertProjectVersionTo", 2);
             this->boxes->Answer(IDOK);
             this->boxes->Answer(IDOK);
             this->files->Answer(std::nullopt);
             return this->MakeFile("x.kdf");
         },
         TRUE,
         "x_7_3.kdf",
         true,
         {convertText, "User units could not be converted. User units have been assigned default values"},
         "x_7_3.kdf"},
        {"converted and saved",
         [this] {
             this->fake->SetResult("IsProjectVersionEarlierThan", 1);
             this->boxes->Answer(IDOK);
             // The name chosen in the dialog replaces the converted one, y_7_3.kdf, as project
             // name and caption.
             this->files->Answer(this->Folder() + "/new.kdf");
             return this->MakeFile("y.kdf");
         },
         TRUE,
         "new.kdf",
         true,
         {convertText},
         "new.kdf"},
    };
    // One program runs all rows, so whatever a row changes must be set back at the top of the
    // loop.
    StartProgram();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the answers and failures set by the row before, and with them those of
        // StartProgram, which are therefore repeated.
        fake->RestoreDefaults();
        fake->SetResult("GetConnectionStatus", 0);
        fake->SetResult("OpenProject", 1);
        fake->SetResult("CompareTheProjectVersionAndTheDriveVersion", 1);
        // The user mode reads as 3 in each row; the check further down expects it to be set to 2
        // after a successful open.
        fake->SetAnswer("GetParameterValueInt", 0x1A0003, FakePellix::Answer{S_OK, 0, 3});
        // Inactive but modified: without an active project the save question is not asked, and the
        // flag shows whether the open touched it.
        app->SetProjectActive(0);
        app->SetProjectModified(1);
        // Boxes and unit initialisations add up over the rows, so both are compared as differences
        // from here.
        const std::size_t shown = boxes->ShownBoxes().size();
        const int initialized = app->GetUserUnitsTranslation().InitializeCalls();
        // Runs after the ground state is set, so it can replace parts of it, and before the calls
        // are cleared.
        const std::string path = c.arrange();
        fake->ClearCalls();
        EXPECT_EQ(app->OpenProjectFile(path, true), c.result);
        EXPECT_EQ(BoxTexts(shown), c.texts);
        // A queued answer that nobody took would be given to the first box of the next row, so
        // none may be left.
        EXPECT_EQ(boxes->PendingAnswers(), 0u);
        // A refused open stops before it reaches the server, and the remaining checks do not apply
        // to it.
        if (!c.result) {
            EXPECT_EQ(fake->CountCalls("OpenProject"), 0u);
            EXPECT_TRUE(app->IsProjectModified()) << "a refused open changes nothing";
            continue;
        }
        EXPECT_EQ(CaptionNow(), c.caption.empty() ? kBareCaption : Caption(c.caption));
        EXPECT_EQ(app->IsProjectActive() != 0, c.active);
        EXPECT_EQ(app->Frame()->IsProjectReady(), c.active);
        // The flag is cleared even when the open came to nothing, because the former project is no
        // longer there to be saved.
        EXPECT_FALSE(app->IsProjectModified());
        // The user units are set up once for an opened project and not at all for a failed one.
        EXPECT_EQ(app->GetUserUnitsTranslation().InitializeCalls() - initialized, c.active ? 1 : 0);
        if (!c.active)
            continue;
        EXPECT_EQ(app->GetProjectFileName(), c.fileName);
        // The folder of the opened project is remembered both in the program and in the settings
        // key.
        EXPECT_EQ(app->GetLastProjectFolder(), Folder());
        EXPECT_EQ(LastProjectPathSetting(), Folder());
        // The user mode 3 becomes 2 in the server's cache only.
        EXPECT_EQ(fake->CallTexts({"SetParameterValueInt"}),
                  std::vector<std::string>{PellixCall("SetParameterValueInt", 0x1A0003, 2)});
        // Nothing may reach the drive: the changed mode is not written on.
        EXPECT_EQ(fake->CountCalls("WriteParameterToDrive"), 0u);
        const bool written = QFile::exists(QString::fromStdString(Folder() + "/" + c.fileName));
        // Holds both ways: a project whose file exists is at the top of the recent list, and one
        // whose file was never written, as after the cancelled save, is not.
        EXPECT_EQ(RecentTop() == Folder() + "/" + c.fileName, written);
    }

    // After the cancelled conversion's save, the next Save writes the new name.
    fake->RestoreDefaults();
    fake->SetResult("GetConnectionStatus", 0);
    fake->SetResult("IsProjectVersionEarlierThan", 1);
    fake->SetResult("OpenProject", 1);
    fake->SetResult("CompareTheProjectVersionAndTheDriveVersion", 1);
    // One OK is enough here, since the conversion answers with the fake's default and the
    // user-units box does not come.
    boxes->Answer(IDOK);
    files->Answer(std::nullopt);
    ASSERT_TRUE(app->OpenProjectFile(MakeFile("z.kdf"), true));
    fake->ClearCalls();
    // The number stays the same below: the converted name already is the project's file, so a
    // plain Save asks for none.
    const std::size_t dialogs = files->FileRequests().size();
    EXPECT_TRUE(app->SaveProjectFile(false));
    EXPECT_EQ(files->FileRequests().size(), dialogs);
    // The last argument is the version update, 0 when the question about the drive's version was
    // not answered with Yes.
    EXPECT_EQ(Saves(), std::vector<std::string>{PellixCall("SaveProject", Folder() + "/z_7_3.kdf", 0)});
}

TEST_F(ProjectsTest, AModifiedProjectIsSavedFirstOnYesAndAMissingRecentProjectKeepsItsEntry)
{
    StartProgram();
    OpenProject("first.kdf");
    app->SetProjectModified(1);
    // Answers the save question that comes before the second project replaces the first.
    boxes->Answer(IDYES);
    ASSERT_TRUE(app->OpenProjectFile(MakeFile("second.kdf"), true));
    ASSERT_GE(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes().back().text, "Do you want to save the current project before continuing?");
    // The save goes to the file of the old project, although the new path had already been chosen.
    EXPECT_EQ(Saves(), std::vector<std::string>{PellixCall("SaveProject", Folder() + "/first.kdf", 0)});
    EXPECT_EQ(app->GetProjectFileName(), "second.kdf");

    // The recent list is newest first; an entry whose file is gone stays.
    CRecentFileList* list = app->GetRecentFileList();
    ASSERT_NE(list, nullptr);
    // Position 0 is the latest project. The command sent below opens the entry at position 1,
    // whose file is deleted just before.
    EXPECT_EQ((*list)[0], Folder() + "/second.kdf");
    EXPECT_EQ((*list)[1], Folder() + "/first.kdf");
    ASSERT_TRUE(QFile::remove(QString::fromStdString(Folder() + "/first.kdf")));
    const std::size_t shown = boxes->ShownBoxes().size();
    app->Frame()->SendMessage(WM_COMMAND, 57617, 0);
    ASSERT_EQ(BoxTexts(shown).size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes().back().caption, "Invalid Project File");
    // The failed open also ended second.kdf, which had been open until then.
    EXPECT_FALSE(app->IsProjectActive());
    // The entry stays in its place, so the project can be opened again once its file is back.
    EXPECT_EQ((*list)[1], Folder() + "/first.kdf");
}

TEST_F(ProjectsTest, AProjectWithARatioAmountOfZeroOpensWithANoticeAndTheAmountNotTaken)
{
    StartProgram();
    // The amount is answered by the server as a real number; 0 would make a ratio impossible.
    FakePellix::Answer zero;
    zero.real = 0.0;
    fake->SetAnswer("GetParameterValueDouble", 0x1D0030, zero);  // position load amount
    const std::size_t shown = boxes->ShownBoxes().size();
    ASSERT_TRUE(app->OpenProjectFile(MakeFile("zero.kdf"), true));
    // The unusable amount does not keep the project from opening.
    EXPECT_TRUE(app->IsProjectActive());
    ASSERT_EQ(BoxTexts(shown).size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes().back().caption, "User Units");
    EXPECT_EQ(boxes->ShownBoxes().back().text,
              "Position load amount 0 is not taken: an amount must be greater than 0. 1 stays in use until another is "
              "entered on the User Units page.");
    // The 1 that stays in use is not written back, so the project's own value is unchanged.
    EXPECT_EQ(fake->CountCalls("SetParameterValueDouble"), 0u);

    // A project whose amounts are all usable opens without one.
    FakePellix::Answer two;
    two.real = 2.0;
    fake->SetAnswer("GetParameterValueDouble", 0x1D0030, two);
    // Counted anew, so that the notice for the first project is not found again here.
    const std::size_t after = boxes->ShownBoxes().size();
    ASSERT_TRUE(app->OpenProjectFile(MakeFile("two.kdf"), true));
    EXPECT_TRUE(BoxTexts(after).empty());
}

TEST_F(ProjectsTest, TheEngineeringModeOpensAnOldProjectWithoutTheConversion)
{
    // The mode comes from the argument given at the start and holds for the whole run.
    StartProgram({"/Vortiquam"});
    fake->SetResult("IsProjectVersionEarlierThan", 1);
    const std::size_t shown = boxes->ShownBoxes().size();
    ASSERT_TRUE(app->OpenProjectFile(MakeFile("old.kdf"), true));
    // The server calls the project old, yet no question appears, no conversion is asked for, and
    // the file name stays without the "_7_3".
    EXPECT_TRUE(BoxTexts(shown).empty());
    EXPECT_EQ(fake->CountCalls("ConvertProjectVersionTo"), 0u);
    EXPECT_TRUE(app->IsProjectActive());
    EXPECT_EQ(app->GetProjectFileName(), "old.kdf");
}

TEST_F(ProjectsTest, SavingTableOfCasesAndOutcomes)
{
    // One row: how the project came to be, what is queued, and what is expected of the server, the
    // title, the boxes and the recent list.
    struct Case {
        const char* name;
        const char* opened;  // the project's file, or null for a drive's project
        bool saveAs;
        std::function<void()> arrange;
        // A "!" at the end is not part of the name: it marks a save that must also ask the server
        // for the version update.
        std::vector<std::string> saves;  // targets written, relative to the folder
        std::string fileName;            // afterwards
        std::string caption;
        std::vector<std::string> texts;
        // Also the opposite of the expected return value: the project stays modified exactly when
        // the save did not succeed.
        bool modified;
        std::string recent;  // the recent list's top afterwards
    };
    const std::string readOnly = "Can not save project to file. File is read only.";
    const std::string waveform = "Unable to save project to file with the waveform generator connected to a loop.";
    const Case cases[] = {
        {"save of a file project", "p.kdf", false, {}, {"p.kdf"}, "p.kdf", "p.kdf", {}, false, "p.kdf"},
        {"save of a drive project",
         nullptr,
         false,
         [this] { this->files->Answer(this->Folder() + "/d.kdf"); },
         {"d.kdf"},
         "d.kdf",
         "d.kdf",
         {},
         false,
         "d.kdf"},
        {"save as to the default name",
         "p.kdf",
         true,
         [this] {
             // The default project is recognised without regard to the extension. After the
             // refusal the dialog comes again, so a second answer is needed, and that one is
             // saved.
             this->files->Answer(this->Folder() + "/QVX_DefaultProject.xxx");
             this->files->Answer(this->Folder() + "/e.kdf");
         },
         {"e.kdf"},
         "e.kdf",
         "e.kdf",
         {kDefaultRefused},
         false,
         "e.kdf"},
        {"export",
         "p.kdf",
         true,
         [this] { this->files->Answer(this->Folder() + "/x.dcf.kdf"); },
         {"x.dcf"},
         "p.kdf",
         "p.kdf",
         {},
         false,
         "p.kdf"},
        {"project in a folder named a.dcf",
         "p.kdf",
         true,
         [this] {
             // The folder ends in ".dcf" but the file does not, so this is an ordinary Save As
             // that renames the project, unlike the export above it.
             QDir(QString::fromStdString(this->Folder())).mkdir("a.dcf");
             this->files->Answer(this->Folder() + "/a.dcf/q.kdf");
         },
         {"a.dcf/q.kdf"},
         "q.kdf",
         "q.kdf",
         {},
         false,
         "a.dcf/q.kdf"},
        {"cancelled",
         "p.kdf",
         true,
         [this] { this->files->Answer(std::nullopt); },
         {},
         "p.kdf",
         "p.kdf",
         {},
         true,
         "p.kdf"},
        {"read-only target",
         "p.kdf",
         false,
         [this] { ::chmod((this->Folder() + "/p.kdf").c_str(), 0444); },
         {},
         "p.kdf",
         "p.kdf",
         {readOnly},
         true,
         "p.kdf"},
        // Targets the kernel refuses to the superuser as well.
        {"read-only file",
         "p.kdf",
         true,
         [this] { this->files->Answer(kKernelReadOnlyFile); },
         {},
         "p.kdf",
         "p.kdf",
         {readOnly},
         true,
         "p.kdf"},
        {"new file in a read-only folder",
         "p.kdf",
         true,
         [this] { this->files->Answer(std::string(kKernelReadOnlyFolder) + "/n.kdf"); },
         {},
         "p.kdf",
         "p.kdf",
         {readOnly},
         true,
         "p.kdf"},
        {"waveform generator on a loop",
         "p.kdf",
         false,
         [this] {
             // The fake hands the structure over as raw bytes, so it is filled here and copied
             // whole. All fields but the command source stay zero.
             ActiveDriveMode mode{};
             mode.CommandSourceControl = static_cast<CommandSourceControls>(1);
             FakePellix::Answer answer;
             answer.result = 1;
             answer.bytes.resize(sizeof mode);
             std::memcpy(answer.bytes.data(), &mode, sizeof mode);
             this->fake->SetAnswer("GetActiveDriveMode", answer);
         },
         {},
         "p.kdf",
         "p.kdf",
         {waveform},
         true,
         "p.kdf"},
        {"drive version asked",
         "p.kdf",
         false,
         [this] {
             // 0 means that the versions differ, which brings the question; Yes turns the last
             // argument of the save into 1.
             this->fake->SetResult("CompareTheProjectVersionAndTheDriveVersion", 0);
             this->boxes->Answer(IDYES);
         },
         {"p.kdf!"},
         "p.kdf",
         "p.kdf",
         {"Select Yes to save this project file as the drive's version.\nSelect No to save this project file as the "
          "current project file version."},
         false,
         "p.kdf"},
        {"failed save",
         "p.kdf",
         true,
         [this] {
             // The call itself does not fail: the server reports the trouble by an event fired
             // while the call is running. The save has to notice it, return false and keep the old
             // project name.
             this->files->Answer(this->Folder() + "/f.kdf");
             this->fake->OnCall("SaveProject",
                                [this](const FakePellix::Call&) { this->fake->Fire(UNABLE_TO_OPEN_FILE_EVENT, 0); });
         },
         {"f.kdf"},
         "p.kdf",
         "p.kdf",
         {},
         true,
         "p.kdf"},
    };
    StartProgram();
    // The data folder is the one "CommonPath" names the file of.
    const std::string myProjects = Folder() + "/My Projects";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Permissions do not hold back the superuser.
        if (std::string(c.name) == "read-only target" && ::geteuid() == 0)
            continue;
        // Where the kernel file can be written after all, the row would prove nothing and would
        // hand a real file to the save. It is reported as a failure so that the gap is seen.
        if (std::string(c.name) == "read-only file" && KernelLetsWrite(kKernelReadOnlyFile)) {
            ADD_FAILURE() << kKernelReadOnlyFile << " takes writes here";
            continue;
        }
        // The same for the folder, tested by access since there is no file in it to open.
        if (std::string(c.name) == "new file in a read-only folder" && ::access(kKernelReadOnlyFolder, W_OK) == 0) {
            ADD_FAILURE() << kKernelReadOnlyFolder << " takes new files here";
            continue;
        }
        fake->RestoreDefaults();
        fake->SetResult("GetConnectionStatus", 0);
        fake->SetResult("OpenProject", 1);
        fake->SetResult("CompareTheProjectVersionAndTheDriveVersion", 1);
        // An empty function takes away the hook of the failed save, which would otherwise fire for
        // later rows.
        fake->OnCall("SaveProject", {});
        // An earlier row may have left the file with mode 0444, and OpenProject writes it anew, so
        // write permission is given back first. The result of chmod does not matter when the file
        // does not exist yet.
        if (c.opened) {
            ::chmod((Folder() + "/" + c.opened).c_str(), 0644);
            OpenProject(c.opened);
        } else {
            // A project read from a drive has no file, so the title is bare and a plain Save has
            // to ask for a name.
            app->BeginDriveProject();
            EXPECT_EQ(CaptionNow(), kBareCaption);
        }
        app->SetProjectModified(1);
        // Taken before the save, to show later that an export or an unsuccessful save leaves the
        // remembered folder alone.
        const std::string folderBefore = app->GetLastProjectFolder();
        const std::string folderSettingBefore = LastProjectPathSetting();
        const std::size_t shown = boxes->ShownBoxes().size();
        const std::size_t dialogs = files->FileRequests().size();
        if (c.arrange)
            c.arrange();
        fake->ClearCalls();
        const bool saved = app->SaveProjectFile(c.saveAs);
        std::vector<std::string> expectedSaves;
        for (std::string target : c.saves) {
            // Splits the mark from the name: "p.kdf!" becomes p.kdf with update 1, other targets
            // get 0.
            const bool update = !target.empty() && target.back() == '!';
            if (update)
                target.pop_back();
            expectedSaves.push_back(PellixCall("SaveProject", Folder() + "/" + target, update ? 1 : 0));
        }
        EXPECT_EQ(Saves(), expectedSaves);
        const std::vector<std::string>& texts = c.texts;
        // The error event of the failed save is handled in the message loop, so the boxes can be
        // read only after this.
        PumpEvents();
        std::vector<std::string> shownTexts = BoxTexts(shown);
        if (std::string(c.name) == "failed save") {
            // The sink shows the server's file error once its event is handled.
            ASSERT_EQ(shownTexts.size(), 1u);
            // The sink's own wording is not compared, only that there is one box; the row's list
            // of texts is empty.
            shownTexts.clear();
        }
        EXPECT_EQ(shownTexts, texts);
        if (std::string(c.name) == "drive version asked" && boxes->ShownBoxes().size() > shown)
            EXPECT_EQ(boxes->ShownBoxes()[shown].caption, "Saving Project");
        EXPECT_EQ(saved, !c.modified);
        EXPECT_EQ(app->IsProjectModified() != 0, c.modified);
        EXPECT_EQ(app->GetProjectFileName(), c.fileName);
        EXPECT_EQ(CaptionNow(), Caption(c.caption));
        EXPECT_EQ(RecentTop(), Folder() + "/" + c.recent);
        // An export is a copy and not the project, so although it succeeds it does not move the
        // folder for the next dialog.
        if (std::string(c.name) == "export" || c.modified) {
            EXPECT_EQ(app->GetLastProjectFolder(), folderBefore);
            EXPECT_EQ(LastProjectPathSetting(), folderSettingBefore);
        }
        // Every dialog of a save opens in My Projects of the data folder.
        for (std::size_t i = dialogs; i < files->FileRequests().size(); ++i) {
            EXPECT_EQ(files->FileRequests()[i].initialDir, myProjects);
            EXPECT_TRUE(QFileInfo(QString::fromStdString(myProjects)).isDir())
                << "the dialog opens in a folder that is there";
            EXPECT_FALSE(files->FileRequests()[i].open);
            EXPECT_EQ(files->FileRequests()[i].filter, "Quivex Projects (*.kdf)|*.kdf|All Files (*.*)|*.*||");
        }
    }
    // A read-only target is left untouched.
    EXPECT_EQ(QFile(QString::fromStdString(Folder() + "/p.kdf")).size(), 10);

    // The ".dcf" filter only for drives of hardware type 1.
    fake->SetAnswer("GetParameterValueInt", 0x2C000B, FakePellix::Answer{S_OK, 0, 1});
    // The dialog is cancelled, since only the filter it was given is of interest.
    files->Answer(std::nullopt);
    EXPECT_FALSE(app->SaveProjectFile(true));
    EXPECT_EQ(files->FileRequests().back().filter,
              "Quivex Projects (*.kdf)|*.kdf|Device Configuration File(*.dcf)|*.dcf|All Files (*.*)|*.*||");
}

TEST_F(ProjectsTest, TheOpenDialogUsesTheProjectFolderAndTheAbbreviation)
{
    StartProgram();
    files->Answer(std::nullopt);
    // 0 for a cancelled dialog, 1 further down once a file was chosen and opened.
    EXPECT_EQ(app->ShowOpenProjectDialog(), 0);
    ASSERT_EQ(files->FileRequests().size(), 1u);
    EXPECT_TRUE(files->FileRequests()[0].open);
    // The filter begins with the abbreviation of the company, not with its name as in the save
    // dialog.
    EXPECT_EQ(files->FileRequests()[0].filter, "QVX Drive Files (*.kdf)|*.kdf|All Files (*.*)|*.*||");
    EXPECT_EQ(files->FileRequests()[0].initialDir, app->GetLastProjectFolder());
    files->Answer(MakeFile("o.kdf"));
    EXPECT_EQ(app->ShowOpenProjectDialog(), 1);
    EXPECT_EQ(app->GetProjectFileName(), "o.kdf");
    EXPECT_EQ(CaptionNow(), Caption("o.kdf"));
}

TEST_F(ProjectsTest, ClosingAFormViewWithPendingChangesTableOfAnswers)
{
    // One row: the state of Auto Apply, the answer with its two boxes, whether the closing may go
    // on, and whether the view still has pending changes.
    struct Case {
        const char* name;
        bool autoApply;
        int dialogResult;  // 0: no dialog expected
        bool keep;
        bool saveProject;
        BOOL result;
        bool pendingAfter;
    };
    // TRUE lets the view close and does not mean that the edits were taken: after No, or Yes with
    // nothing ticked, they are still pending and are lost with the view. Only Cancel stops the
    // closing.
    const Case cases[] = {
        {"auto apply answers yes and applies", true, 0, false, false, TRUE, false},
        {"cancel", false, IDCANCEL, false, false, FALSE, true},
        {"no", false, IDNO, false, false, TRUE, true},
        {"yes without keep or save", false, IDOK, false, false, TRUE, true},
        {"yes with keep applies", false, IDOK, true, false, TRUE, false},
    };
    StartProgram();
    // The view is opened without a project file, so the project is simply marked active.
    app->SetProjectActive(1);
    auto* form = dynamic_cast<CQVXFormView*>(app->OpenView(651));
    ASSERT_NE(form, nullptr);
    auto* document = dynamic_cast<CKavelin300Doc*>(form->GetDocument());
    ASSERT_NE(document, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Auto Apply is offered while a drive is connected with exclusive access.
        app->Frame()->SetConnectedFlag(true);
        fake->SetResult("GetConnectionStatus", 1);
        app->SetAccessLevel(0);
        // The command switches the state over, so it is sent only when the state is not yet the
        // wanted one.
        if (app->Frame()->IsAutoApply() != c.autoApply)
            app->Frame()->SendMessage(WM_COMMAND, 32915, 0);
        // Disconnected again before the question; the assertion below makes sure that the Auto
        // Apply state survived this.
        app->Frame()->SetConnectedFlag(false);
        fake->SetResult("GetConnectionStatus", 0);
        ASSERT_EQ(app->Frame()->IsAutoApply(), c.autoApply);
        // Set for each row, because some rows end with the flag cleared. The document counts as
        // modified through its view.
        form->SetPendingFlag(true);
        ASSERT_TRUE(document->IsModified());
        dialogsShown.clear();
        // Holds a reference to the row, so it is replaced in each pass and removed after the loop,
        // before the row is gone.
        onDialog = [&c](CDialog& dialog) {
            if (c.dialogResult == IDOK) {
                dialog.CheckDlgButton(kv_resources::IDC_SAVE_KEEP, c.keep ? 1 : 0);
                dialog.CheckDlgButton(kv_resources::IDC_SAVE_PROJECT, c.saveProject ? 1 : 0);
                // The store box is cleared explicitly, whatever the dialog preset, so that no
                // store is started.
                dialog.CheckDlgButton(kv_resources::IDC_SAVE_STORE, 0);
                dialog.OnOK();
            } else {
                dialog.EndDialog(c.dialogResult);
            }
        };
        EXPECT_EQ(document->SaveModified(), c.result);
        EXPECT_EQ(dialogsShown.size(), c.dialogResult ? 1u : 0u);
        EXPECT_EQ(form->IsModified(), c.pendingAfter);
    }
    onDialog = {};
    // With changes still pending, closing the views would ask the question again with nobody to
    // answer it.
    form->SetPendingFlag(false);
    app->Frame()->CloseViews(false);
    PumpEvents();
}

TEST_F(ProjectsTest, OnlyADocumentWithTheSaveAndStoreFlagSavesTheProjectWhenItsViewCloses)
{
    StartProgram();
    OpenProject("m.kdf");
    // Both passes give the same answers to the same kind of view, so the type of the document is
    // the only difference.
    for (const bool storing : {false, true}) {
        SCOPED_TRACE(storing ? "save-and-store document" : "plain document");
        ApplyCountingView* form = OpenFormView(storing);
        ASSERT_NE(form, nullptr);
        auto* projectDocument = dynamic_cast<CKavelin300Doc*>(form->GetDocument());
        ASSERT_NE(projectDocument, nullptr);
        form->SetPendingFlag(true);
        app->SetProjectModified(1);
        fake->ClearCalls();
        // The project box is ticked for the plain document as well; there it has no effect, which
        // is what the test is about.
        onDialog = [](CDialog& dialog) {
            dialog.CheckDlgButton(kv_resources::IDC_SAVE_KEEP, 1);
            dialog.CheckDlgButton(kv_resources::IDC_SAVE_PROJECT, 1);
            dialog.CheckDlgButton(kv_resources::IDC_SAVE_STORE, 0);
            dialog.OnOK();
        };
        EXPECT_TRUE(projectDocument->SaveModified());
        onDialog = {};
        EXPECT_EQ(Saves(), storing ? std::vector<std::string>{PellixCall("SaveProject", Folder() + "/m.kdf", 0)}
                                   : std::vector<std::string>{});
        // The modified flag falls only together with a real save, so the plain document leaves the
        // project to be saved later.
        EXPECT_EQ(app->IsProjectModified() == 0, storing);
        form->SetPendingFlag(false);
    }
    app->Frame()->CloseViews(false);
    PumpEvents();
}

TEST_F(ProjectsTest, PendingChangesOfAllWindowsAndTheProjectTableOfAnswers)
{
    // One row: which views and whether the project have changes, the answer given, what the
    // question showed, and what then reached the views and the server.
    struct Case {
        const char* name;
        bool plainPending, storingPending, projectModified;
        int answer;  // IDOK with the three boxes below, or the dialog's end
        bool keep, saveProject, store;
        // What the question showed: the open form views listed (the project's
        // question hides its list), the store box ticked and locked.
        bool listShown, storeLocked;
        // Sum over both views.
        int applies;
        bool pendingAfter;
        std::vector<std::string> saves;
        // Number of stores in the drive. A store leaves the project modified; only a save clears
        // that flag.
        std::size_t stores;
        bool result;
    };
    // Unlike the closing of a single document, a question over all windows clears the pending
    // flags also after No or with nothing ticked; Cancel alone keeps them and gives false. When
    // only the project is modified the page list is hidden, and saving and storing can each be
    // chosen alone.
    const Case cases[] = {
        {"all windows: OK applies every pending view",
         true,
         true,
         false,
         IDOK,
         true,
         false,
         false,
         true,
         false,
         2,
         false,
         {},
         0,
         true},
        // Its edits modified the project too: the store asked for is made.
        {"all windows: a storing document locks the store box",
         false,
         true,
         true,
         IDOK,
         true,
         false,
         true,
         true,
         true,
         1,
         false,
         {},
         1,
         true},
        {"all windows: nothing ticked is answer 7 and clears the pending flags",
         true,
         true,
         false,
         IDOK,
         false,
         false,
         false,
         true,
         false,
         0,
         false,
         {},
         0,
         true},
        {"all windows: No clears the pending flags",
         true,
         false,
         false,
         IDNO,
         false,
         false,
         false,
         true,
         false,
         0,
         false,
         {},
         0,
         true},
        {"all windows: Cancel keeps everything",
         true,
         true,
         true,
         IDCANCEL,
         false,
         false,
         false,
         true,
         false,
         0,
         true,
         {},
         0,
         false},
        {"all windows and the project: one question applies and saves",
         true,
         false,
         true,
         IDOK,
         true,
         true,
         false,
         true,
         false,
         1,
         false,
         {"s.kdf"},
         0,
         true},
        {"just project: saved",
         false,
         false,
         true,
         IDOK,
         false,
         true,
         false,
         false,
         false,
         0,
         false,
         {"s.kdf"},
         0,
         true},
        {"just project: saved and stored",
         false,
         false,
         true,
         IDOK,
         false,
         true,
         true,
         false,
         false,
         0,
         false,
         {"s.kdf"},
         1,
         true},
        {"just project: stored only",
         false,
         false,
         true,
         IDOK,
         false,
         false,
         true,
         false,
         false,
         0,
         false,
         {},
         1,
         true},
        {"just project: nothing ticked",
         false,
         false,
         true,
         IDOK,
         false,
         false,
         false,
         false,
         false,
         0,
         false,
         {},
         0,
         true},
    };
    StartProgram();
    OpenProject("s.kdf");
    // A connected drive with exclusive access: the store is offered and made.
    fake->SetResult("GetConnectionStatus", 1);
    app->SetAccessLevel(0);
    // Both views stay open through the table, so each row has to set their flags anew.
    ApplyCountingView* plain = OpenFormView(false);
    ApplyCountingView* storing = OpenFormView(true);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(storing, nullptr);
    // The question lists the open form views in the order of their opening, whether or not they
    // have changes.
    const std::vector<std::string> titles = {plain->GetDocument()->GetTitle(), storing->GetDocument()->GetTitle()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plain->applies = storing->applies = 0;
        plain->SetPendingFlag(c.plainPending);
        storing->SetPendingFlag(c.storingPending);
        app->SetProjectModified(c.projectModified ? 1 : 0);
        fake->ClearCalls();
        std::vector<std::string> listed;
        bool listShown = false;
        bool storeLocked = false;
        onDialog = [&](CDialog& dialog) {
            // A cast to a reference throws when another dialog comes up, so a wrong dialog cannot
            // pass unnoticed.
            auto& question = dynamic_cast<CQVXSaveDlg&>(dialog);
            // What the dialog shows is read before the boxes are changed, since the changes below
            // would hide its presets.
            listed = question.ChangedItems();
            listShown = question.GetDlgItem(kv_resources::IDC_SAVE_PAGES)->IsWindowVisible();
            // Locked means ticked and disabled at once: the user sees that the store will be made
            // and cannot take it back.
            storeLocked = question.IsDlgButtonChecked(kv_resources::IDC_SAVE_STORE) &&
                          !question.GetDlgItem(kv_resources::IDC_SAVE_STORE)->IsWindowEnabled();
            // For No and Cancel the boxes do not matter, so the dialog is ended with that result
            // directly.
            if (c.answer != IDOK) {
                question.EndDialog(c.answer);
                return;
            }
            question.CheckDlgButton(kv_resources::IDC_SAVE_KEEP, c.keep ? 1 : 0);
            question.CheckDlgButton(kv_resources::IDC_SAVE_PROJECT, c.saveProject ? 1 : 0);
            question.CheckDlgButton(kv_resources::IDC_SAVE_STORE, c.store ? 1 : 0);
            question.OnOK();
        };
        // The dialog's own question before a store.
        if (c.answer == IDOK && c.store)
            boxes->Answer(IDYES);
        dialogsShown.clear();
        EXPECT_EQ(app->Frame()->SavePendingChanges(true, false), c.result);
        onDialog = {};
        EXPECT_EQ(dialogsShown.size(), 1u);
        // Compared in the rows of the project's question too: the list is filled even when it is
        // hidden.
        EXPECT_EQ(listed, titles);
        EXPECT_EQ(listShown, c.listShown);
        EXPECT_EQ(storeLocked, c.storeLocked);
        EXPECT_EQ(plain->applies + storing->applies, c.applies);
        EXPECT_EQ(plain->IsModified() || storing->IsModified(), c.pendingAfter);
        std::vector<std::string> saves;
        for (const std::string& target : c.saves)
            saves.push_back(PellixCall("SaveProject", Folder() + "/" + target, 0));
        EXPECT_EQ(Saves(), saves);
        EXPECT_EQ(fake->CountCalls("StoreDriveParameter"), c.stores);
        // Still modified unless the project was saved; applying, storing, No and Cancel do not
        // clear it.
        EXPECT_EQ(app->IsProjectModified() != 0, c.projectModified && c.saves.empty());
        EXPECT_EQ(boxes->PendingAnswers(), 0u);
    }
    // Cleared so that closing the views below asks nothing.
    plain->SetPendingFlag(false);
    storing->SetPendingFlag(false);
    app->Frame()->CloseViews(false);
    PumpEvents();
}

// Save As through the real server writes the project of a simulated drive,
// and Python's configparser reads the file.
class ProjectsEndToEndTest : public ProjectsTest {
protected:
    // The program is shut down first, while the drive still answers on its port; the simulator
    // stops only after that.
    void TearDown() override
    {
        ProjectsTest::TearDown();
        sim.Stop();
    }
    // The program connected to the simulated drive on the real server, with
    // real project files and the drive's project read and begun.
    void StartOnTheDrivesProject()
    {
        SetSettingsValue("CommonPath", Folder() + "/common");
        // The simulator opens a pseudo terminal, and the program connects to it as to a serial
        // port.
        app = StartConnectedOnPort(sim.StartPty());
        ASSERT_TRUE(app->IsServerReady());
        app->realProjects = true;
        CComPtr<IPellix> pellix;
        app->GetPellix(pellix);
        LONG read = 0;
        // The server has to hold the drive's project before one is begun, since the save writes
        // what was read here.
        ASSERT_EQ(pellix->ReadProjectFromDrive(&read), S_OK);
        app->BeginDriveProject();
        app->Frame()->SetProjectReady(true);
    }
    // The profile's images alone: the project is what the profile lays out.
    drivesim::SimulatedDrive drive{drivesim::DriveSetup::ProfileOnly({})};
    // Refers into `drive` and must stay declared after it.
    drivesim::DriveSimulator& sim = drive.Sim();
};

TEST_F(ProjectsEndToEndTest, SaveAsWritesAFileThatConfigparserReads)
{
    // An ASSERT in the helper leaves only the helper; this wrapper ends the test too, before `app`
    // is used unconnected.
    ASSERT_NO_FATAL_FAILURE(StartOnTheDrivesProject());
    const std::string target = Folder() + "/drive.kdf";
    files->Answer(target);
    // Queued in advance and harmless when the question does not come, so the answers left over are
    // not checked here.
    boxes->Answer(IDNO);  // the version question, when the server asks it
    app->Frame()->SendMessage(WM_COMMAND, 57604, 0);
    EXPECT_EQ(app->GetProjectFileName(), "drive.kdf");
    EXPECT_FALSE(app->IsProjectModified());
    EXPECT_EQ(CaptionNow(), Caption("drive.kdf"));
    ASSERT_TRUE(QFile::exists(QString::fromStdString(target)));

    // Asked only after the program's own checks, so those count even where there is no Python.
    if (std::system("command -v '" QVX_PYTHON3 "' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is absent";
    // The parser is made lenient where such files differ from its defaults: repeated sections and
    // keys, keys without a value, "%" as plain text, and only "=" as separator, so that ":" may
    // stand in a key. Latin-1 decodes every byte, so a failure is about the structure and not
    // about characters.
    const std::string command = "'" QVX_PYTHON3 "' -c 'import configparser,sys\n"
                                "p=configparser.ConfigParser(strict=False,interpolation=None,delimiters=(\"=\",),"
                                "allow_no_value=True)\n"
                                "p.read_file(open(sys.argv[1],encoding=\"latin-1\"))\n"
                                "print(len(p.sections()))' '" +
                                target + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    // Zeroed and read with one byte less than its size; the length read limits the string in any
    // case.
    char buffer[64] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe);
    // A parse error ends Python with a status other than 0, which pclose returns.
    EXPECT_EQ(::pclose(pipe), 0) << "configparser refused the file";
    // An empty file would parse without an error, so at least one section is asked for.
    EXPECT_GT(std::atoi(std::string(buffer, n).c_str()), 0);
}

// A Save As the server cannot write (a link another user planted on the
// way, a disk that takes no more) tells the user that the file was not
// written, why, and that the old file was kept; the project stays modified.
TEST_F(ProjectsEndToEndTest, ASaveThatCannotBeWrittenSaysWhyAndKeepsTheOldFile)
{
    ASSERT_NO_FATAL_FAILURE(StartOnTheDrivesProject());

    const std::string old = "[old]\nkept=1\n";
    // Writes the known old text that must still be there after the failed save.
    auto writeOld = [&](const std::string& path) {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old.data(), static_cast<qint64>(old.size()));
    };
    // A folder everybody may write (not sticky) in which another user's link
    // leads to a project of the user's own.
    const std::string shared = Folder() + "/shared";
    const std::string own = Folder() + "/own.kdf";
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
    // The mode given to mkdir is reduced by the umask, with 022 to 0755, so it is set again
    // explicitly.
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    writeOld(own);
    const std::string link = shared + "/motor.kdf";
    ASSERT_EQ(::symlink(own.c_str(), link.c_str()), 0);
    // lchown changes the owner of the link itself and not of the file it leads to, and only root
    // may give it away.
    const bool otherUser = ::geteuid() == 0 && ::lchown(link.c_str(), 65534, 65534) == 0;
    const std::string full = Folder() + "/full.kdf";
    writeOld(full);

    // `kept` is the file whose old text must survive: for the link this is the project it leads
    // to, not the link. The message has to name the link's path in the first case and the system's
    // text for a file that is too large in the second.
    const struct {
        const char* name;
        std::string target, kept;
        std::function<std::string()> reason;  // what the message must name
        bool needsOtherUser;
    } cases[] = {
        {"another user's link", link, own, [&] { return link; }, true},
        {"a disk that takes no more", full, full, [] { return std::string(std::strerror(EFBIG)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reported as a failure and not passed over, so that a run without root does not look
        // complete.
        if (c.needsOtherUser && !otherUser) {
            ADD_FAILURE() << "a link of another user needs root";
            continue;
        }
        app->SetProjectModified(1);
        const std::size_t shown = boxes->ShownBoxes().size();
        files->Answer(c.target);
        boxes->Answer(IDNO);  // the version question, when the server asks it
        // A file may grow to 4 KiB only (as with "ulimit -f"): the project is
        // larger.
        rlimit limit{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        // Only the soft limit is lowered. The hard one is kept, because a process without
        // privileges could not raise it again afterwards.
        const rlimit small{4096, limit.rlim_max};
        void (*previous)(int) = SIG_DFL;
        if (c.target == full) {
            // By default this signal ends the process when a write passes the limit. When it is
            // ignored the write fails with EFBIG, and the save can report that.
            previous = std::signal(SIGXFSZ, SIG_IGN);
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        const bool saved = app->SaveProjectFile(true);
        // The limit and the signal hold for the whole process, so both are put back straight after
        // the save, before anything else is written or a check can leave the loop.
        if (c.target == full) {
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, previous);
        }
        // The message comes from an event and is shown only when the loop handles it.
        PumpEvents();
        EXPECT_FALSE(saved);
        EXPECT_TRUE(app->IsProjectModified());
        std::vector<std::string> texts = BoxTexts(shown);
        // The version question may come first.
        std::erase_if(texts, [](const std::string& t) { return t.rfind("Select Yes", 0) == 0; });
        ASSERT_EQ(texts.size(), 1u);
        const std::string& text = texts.front();
        // rfind with position 0 finds the text only at the very beginning, so this checks how the
        // message starts.
        EXPECT_EQ(text.rfind(CErrorNotificationSink::kNotWritten, 0), 0u) << text;
        EXPECT_NE(text.find(c.reason()), std::string::npos) << text;
        // The failed write must not be explained as a fault in the project's contents.
        EXPECT_EQ(text.find("erroneous parameters"), std::string::npos) << text;
        QFile kept(QString::fromStdString(c.kept));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // Compared byte for byte: the old file may be neither cut short at the limit nor
        // overwritten through the link.
        EXPECT_EQ(kept.readAll().toStdString(), old);
    }
}

}  // namespace
}  // namespace shell_test
