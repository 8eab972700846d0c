// The product texts: the private label from "UISetup.config" or the registry,
// the main window's caption, the caption of every message box, the about box;
// the folders and the settings key start-up reads.

#include <sys/stat.h>
#include <utime.h>

#include <QFile>
#include <QImage>
#include <QWidget>
#include <ctime>
#include <filesystem>

#include "ShellFixture.h"
#include "app/resources/ShellResources.h"
#include "app/shell/AboutDlg.h"
#include "app/shell/ProcessFlags.h"
#include "app/shell/SplashWindow.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/VirtualKeys.h"

namespace shell_test {
namespace {

// Runs the application against a label file placed beside the program and against registry values,
// then reads back the texts, icons and folders it took from them. The file and the registry keys
// outlast a single table row, so each row first puts them into the state it needs before it makes
// or starts an application.
class ProductTextsTest : public ShellTest {
protected:
    // Leaves exactly the state a row asks for: the named fixture as the label file, or no label
    // file when null. The ASSERT inside returns from this helper only, so after a failed copy the
    // test is marked failed but its caller goes on.
    void PlaceConfig(const char* fixture)
    {
        const QString target = programFolder.filePath("UISetup.config");
        // QFile::copy refuses to overwrite, so a file left by an earlier row must go first. A
        // missing file only makes remove return false, which is ignored.
        QFile::remove(target);
        if (fixture) {
            ASSERT_TRUE(QFile::copy(QString(QVX_SHELL_FIXTURES "/") + fixture, target)) << fixture;
        }
    }
};

TEST_F(ProductTextsTest, ThePrivateLabelComesFromTheFileOrTheRegistry)
{
    // The texts fall back as a group, not one by one: a label without an abbreviation gives an
    // empty one, as in the registry row, and "QVX" returns only when there is no label at all. The
    // switch is compared with its case: "False" turns the label off, "false" leaves it on.
    const struct {
        const char* what;
        const char* fixture;       // copied beside the program as UISetup.config
        const char* registryName;  // HKLM Software\Quivex\Kavelin\Settings "Name"
        BYTE label;
        const char* company;
        const char* abbreviation;
        const char* product;
        const char* icon;
    } cases[] = {
        {"False switches the label off", "label_off.config", nullptr, 0, "Quivex", "QVX", "Kavelin", ""},
        {"false in another case keeps it on", "label_false_lowercase.config", nullptr, 1, "Example", "EXW", "Widget",
         ""},
        {"no text element: empty texts", "label_without_texts.config", nullptr, 1, "", "", "",
         "/opt/example/widget.png"},
        {"two text elements: the second wins", "label_two_texts.config", nullptr, 1, "Example", "EXW", "Widget",
         "/opt/example/widget.png"},
        {"malformed XML: empty texts, label on", "label_malformed.config", nullptr, 1, "", "", "", ""},
        {"the file wins over the registry", "label_widget.config", "Registry Company", 1, "Example", "EXW", "Widget",
         ""},
        {"registry Name without Abbrev", nullptr, "Registry Company", 1, "Registry Company", "", "Registry Product",
         ""},
        {"neither file nor registry", nullptr, nullptr, 0, "Quivex", "QVX", "Kavelin", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceConfig(c.fixture);
        if (c.registryName) {
            // Both names are written although the row lists only "Name": the "Registry Product"
            // expected further down comes from here, and "Abbrev" is left out on purpose.
            CRegKey key;
            ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, "Software\\Quivex\\Kavelin\\Settings"), ERROR_SUCCESS);
            ASSERT_EQ(key.SetStringValue("Name", c.registryName), ERROR_SUCCESS);
            ASSERT_EQ(key.SetStringValue("Product Name", "Registry Product"), ERROR_SUCCESS);
        } else {
            // A row without registry names must not see those an earlier row wrote, so the whole
            // subkey goes. It is deleted through its parent; when the parent cannot be opened
            // there is nothing to remove.
            CRegKey key;
            if (key.Open(HKEY_LOCAL_MACHINE, "Software\\Quivex\\Kavelin") == ERROR_SUCCESS)
                key.RecurseDeleteKey("Settings");
        }
        // The application is made but not started, since reading the label needs only the program
        // folder. The folder has to be set before the read, which looks for the file there.
        TestApp app;
        app.SetProgramFolder(programFolder.path().toStdString());
        app.ReadPrivateLabelConfig();
        EXPECT_EQ(app.IsPrivateLabelled(), c.label);
        EXPECT_EQ(app.GetCompanyName(), c.company);
        EXPECT_EQ(app.GetAbbreviation(), c.abbreviation);
        EXPECT_EQ(app.GetProductName(), c.product);
        EXPECT_EQ(app.GetIconPath(), c.icon);
    }
}

TEST_F(ProductTextsTest, TheMainTitleAndEveryMessageBoxCarryTheProduct)
{
    RegisterTestServer();
    // The text is trimmed and joined to the product with " - "; an empty text leaves the product
    // alone, without the dash. The own product carries the registered and trademark signs as
    // single bytes, a private label carries none. Box captions use the bare product name in both
    // cases.
    const struct {
        const char* fixture;
        const char* text;
        const char* title;
        const char* boxCaption;
    } cases[] = {
        {nullptr, "  proj.kdf  ", "proj.kdf - Quivex\xAE Kavelin\x99", "Kavelin"},
        {nullptr, "", "Quivex\xAE Kavelin\x99", "Kavelin"},
        {"label_widget.config", "proj.kdf", "proj.kdf - Example Widget", "Widget"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        PlaceConfig(c.fixture);
        // A new service for each row starts with an empty list, and it is installed before the
        // start, so the count of one below also shows that start-up itself raised no box.
        boxes = std::make_shared<ScriptedMessageBox>();
        SetMessageBoxService(boxes);
        auto app = Start({});
        ASSERT_NE(app->Frame(), nullptr);
        app->SetMainTitle(c.text);
        EXPECT_EQ(app->Frame()->GetWindowText(), c.title);
        // A box from anywhere in the program goes through the application.
        AfxMessageBox("Something to say.", MB_OK | MB_ICONWARNING);
        // Fatal, because the next lines index the first box.
        ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
        EXPECT_EQ(boxes->ShownBoxes()[0].caption, c.boxCaption);
        EXPECT_EQ(boxes->ShownBoxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
        // The profile stays where it is, private label or not.
        EXPECT_EQ(app->GetProfile().GetKeyPath(), "Software\\Quivex\\Kavelin");
        // Each row ends its application before the next row starts another one in the same
        // process.
        app->ExitInstance();
    }
    PlaceConfig(nullptr);
}

TEST_F(ProductTextsTest, APrivateLabelledStartShowsNoSplashAndNamesTheFrameAfterTheProduct)
{
    RegisterTestServer();
    // Without a label the splash is up after a start with a project; with one it never appears.
    // The caption is the product name alone, since SetMainTitle has not been called with a text
    // here.
    const struct {
        const char* fixture;
        bool splash;
        const char* caption;
    } cases[] = {
        {nullptr, true, "Kavelin"},
        {"label_widget.config", false, "Widget"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        PlaceConfig(c.fixture);
        // Opened with a project, start-up leaves the splash to its timer.
        auto app = Start({"/projects/p.kdf"});
        EXPECT_EQ(CSplashWindow::Current() != nullptr, c.splash);
        // This is a free function and not a member of the application, so the second row also
        // shows that a new start replaces what the first one left: 0 becomes 1.
        EXPECT_EQ(IsPrivateLabel(), c.splash ? 0 : 1);
        app->ExitInstance();
        // Leaving the application has to take the splash down even though its timer has not done
        // so yet; otherwise it would be found by the start that follows.
        EXPECT_EQ(CSplashWindow::Current(), nullptr);
        // The caption is read from a second start without a project, because an opened project
        // changes the title.
        auto plain = Start({});
        ASSERT_NE(plain->Frame(), nullptr);
        EXPECT_EQ(plain->Frame()->GetWindowText(), c.caption);
        plain->ExitInstance();
    }
    PlaceConfig(nullptr);
}

TEST_F(ProductTextsTest, APrivateLabelIconBecomesTheMainWindowsIcon)
{
    RegisterTestServer();
    // One solid colour, so that scaling from 48 to 16 pixels leaves the colour in the middle
    // unchanged and it can be compared exactly below.
    QImage picture(48, 48, QImage::Format_ARGB32);
    picture.fill(QColor(200, 20, 20));
    const QString iconPath = programFolder.filePath("widget.png");
    ASSERT_TRUE(picture.save(iconPath));
    // The second path names no file: the application still reports the configured path but ends up
    // with no icon in either size and none on the window.
    const struct {
        QString icon;
        bool applied;
    } cases[] = {{iconPath, true}, {programFolder.filePath("missing.png"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon.toStdString());
        // Written here instead of copied from a fixture, since the icon's path lies in the program
        // folder and is known only at run time. Truncate replaces the file of the row before.
        QFile config(programFolder.filePath("UISetup.config"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write("<Setup><PrivateLabel_Text><Company_Name>Example</Company_Name><Product_Name>Widget</Product_Name>"
                     "</PrivateLabel_Text><PrivateLabel_Icon><Main_Icon>" +
                     c.icon.toUtf8() + "</Main_Icon></PrivateLabel_Icon></Setup>");
        // Closing flushes the text to disk; the application reads the file during the start on the
        // next line.
        config.close();
        auto app = Start({});
        ASSERT_NE(app->Frame(), nullptr);
        EXPECT_EQ(app->GetIconPath(), c.icon.toStdString());
        EXPECT_EQ(!app->GetSmallIcon().isNull(), c.applied);
        EXPECT_EQ(!app->GetLargeIcon().isNull(), c.applied);
        EXPECT_EQ(!app->Frame()->GetWidget()->window()->windowIcon().isNull(), c.applied);
        if (c.applied) {
            // Pixel 8,8 is the middle of the 16 by 16 picture, away from edges that scaling could
            // blend.
            EXPECT_EQ(app->GetSmallIcon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(200, 20, 20));
        }
        app->ExitInstance();
    }
    PlaceConfig(nullptr);
}

TEST_F(ProductTextsTest, TheAboutBoxShowsProductVersionBuildDateAndCompany)
{
    RegisterTestServer();
    PlaceConfig("label_widget.config");
    auto app = Start({});
    // The executable's modification time gives the build date.
    const std::string program = programFolder.filePath("Kavelin300").toStdString();
    {
        // An empty file is enough, as only its time is used. The inner scope closes it before
        // utime, so that no later write can move the time again.
        QFile f(QString::fromStdString(program));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Years count from 1900 and months from 0, so 126, 2 and 7 mean 7 March 2026. The time is
    // local noon, with daylight saving left to mktime, so an hour's shift cannot move the date.
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 2;  // March
    when.tm_mday = 7;
    when.tm_hour = 12;
    when.tm_isdst = -1;
    const time_t stamp = std::mktime(&when);
    const utimbuf times{stamp, stamp};
    ASSERT_EQ(::utime(program.c_str(), &times), 0);
    app->SetProgramFile(program);

    // Filled while the dialog is open, because its controls are gone afterwards. An id that was
    // never read gives an empty string through operator[], so the comparison fails plainly.
    std::map<int, std::string> shown;
    std::string caption;
    onDialog = [&](CDialog& d) {
        caption = d.GetWindowText();
        for (int id :
             {kv_resources::IDC_ABOUT_VERSION, kv_resources::IDC_ABOUT_BUILD_DATE, kv_resources::IDC_ABOUT_COMPANY})
            shown[id] = d.GetDlgItemText(id);
        // Return ends the modal dialog, which lets the command below come back.
        d.HandleDialogKey(VK_RETURN);
    };
    // Dialogs recorded during start-up must not count in the comparison with a single id.
    dialogsShown.clear();
    // The application's own command, as the frame routes it.
    MsgArgs args;
    args.message = WM_COMMAND;
    args.id = 57664;
    EXPECT_TRUE(app->OnCmdMsg(57664, 0, CmdKind::Command, args));
    EXPECT_EQ(dialogsShown, std::vector<UINT>{kv_resources::IDD_ABOUTBOX});
    EXPECT_EQ(caption, "Widget");
    EXPECT_EQ(shown[kv_resources::IDC_ABOUT_VERSION], "7.3.2");
    // Month and day are written without leading zeros, month first.
    EXPECT_EQ(shown[kv_resources::IDC_ABOUT_BUILD_DATE], "Build Date 3/7/2026");
    EXPECT_EQ(shown[kv_resources::IDC_ABOUT_COMPANY], "Example");
    // A program file that cannot be found gives no text, not a date at the start of the epoch.
    EXPECT_EQ(CAboutDlg::BuildDateText(programFolder.filePath("missing").toStdString()), "");
    // The trailing zero part is dropped, and a blank second argument adds nothing, not even a
    // space.
    EXPECT_EQ(CAboutDlg::VersionText("7,3,2,0", " "), "7.3.2");
    EXPECT_EQ(CAboutDlg::VersionText("7,3,2,0", "beta"), "7.3.2 beta");
    app->ExitInstance();
    PlaceConfig(nullptr);
}

TEST_F(ProductTextsTest, TheDataAndProjectFoldersComeFromTheSettingsKey)
{
    RegisterTestServer();
    // Without a data folder: the user's documents folder.
    const std::string current = DocumentsFolder();
    // A path is cut at its last slash: "/data/drives/" gives "/data/drives", but "/data/drives"
    // gives "/data". Without a slash it stays whole. CommonPath goes before PublicPath, and an
    // empty CommonPath still counts as present, so the documents folder is used and not
    // "/public/y". LastProjectPath replaces only the project folder.
    const struct {
        const char* commonPath;
        const char* publicPath;
        const char* lastProjectPath;
        std::string data;
        std::string projects;
    } cases[] = {
        {"/data/drives/", nullptr, nullptr, "/data/drives", "/data/drives/My Projects"},
        {"/data/drives", nullptr, nullptr, "/data", "/data/My Projects"},
        {nullptr, "/public/drives/", nullptr, "/public/drives", "/public/drives/My Projects"},
        {"/common/x", "/public/y", nullptr, "/common", "/common/My Projects"},
        {"", "/public/y", nullptr, current, current + "/My Projects"},
        {"drives", nullptr, nullptr, "drives", "drives/My Projects"},
        {nullptr, nullptr, nullptr, current, current + "/My Projects"},
        {"/data/drives/", nullptr, "/work/last projects", "/data/drives", "/work/last projects"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        {
            // Null in a row means that the value is absent, which differs from an empty one, so
            // everything the earlier row stored is deleted. The scope closes the key before new
            // values are set.
            CRegKey base;
            if (base.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quivex\\Kavelin") == ERROR_SUCCESS)
                base.RecurseDeleteKey("7.3.2");
        }
        if (c.commonPath)
            SetSettingsValue("CommonPath", c.commonPath);
        if (c.publicPath)
            SetSettingsValue("PublicPath", c.publicPath);
        if (c.lastProjectPath)
            SetSettingsValue("LastProjectPath", c.lastProjectPath);
        auto app = Start({"-Embedding"});
        EXPECT_EQ(app->GetDataFolder(), c.data);
        EXPECT_EQ(app->GetLastProjectFolder(), c.projects);
        app->ExitInstance();
    }
}

TEST_F(ProductTextsTest, ALongFolderReachesTheServerWhole)
{
    RegisterTestServer();
    // Longer than the usual fixed path buffers, so any cut on the way to the server shows. The
    // folder does not exist on disk.
    const std::string folder = "/" + std::string(5000, 'd');
    // The closing slash is needed: without it the cut at the last slash would drop the long name.
    SetSettingsValue("CommonPath", folder + "/");
    auto app = Start({});
    ASSERT_NE(Fake(), nullptr);
    EXPECT_EQ(Fake()->CallTexts({"SetDriveDatabasePath", "SetDefaultProjectPath"}),
              (std::vector<std::string>{PellixCall("SetDriveDatabasePath", folder),
                                        PellixCall("SetDefaultProjectPath", folder + "/My Projects")}));
    app->ExitInstance();
}

TEST_F(ProductTextsTest, TheSettingsKeyNamesTheVersion)
{
    // Zero parts at the end are dropped, so 7,3,2,0 gives 7.3.2 and 7,3,0,0 gives 7.3.
    EXPECT_EQ(CKavelin300App::BuildSettingsKey("7,3,2,0"), "SOFTWARE\\Quivex\\Kavelin\\7.3.2");
    EXPECT_EQ(CKavelin300App::BuildSettingsKey("7,3,0,0"), "SOFTWARE\\Quivex\\Kavelin\\7.3");
    // The call without an argument takes the version from the resources, which no started
    // application has registered in this test.
    kv_resources::RegisterShellResources();
    EXPECT_EQ(CKavelin300App::BuildSettingsKey(), "SOFTWARE\\Quivex\\Kavelin\\7.3.2");
}

}  // namespace
}  // namespace shell_test
