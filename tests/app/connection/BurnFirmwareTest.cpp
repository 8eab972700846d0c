// The firmware download dialog offscreen against the fake server: the drive's
// identity, the files it finds and lists, the choice of upgrade and downgrade
// paths, the hidden key sequence and what it keeps between openings.

#include "FakePellix.h"
#include "FirmwareFixtures.h"
#include "VirtualDriveClock.h"

#include "app/connection/BurnFirmware.h"
#include "app/resources/FirmwareResources.h"
#include "platform/com/ComError.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/AppName.h"
#include "platform/ui/Button.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ScriptedFileDialog.h"
#include "platform/ui/ScriptedMessageBox.h"
#include "platform/ui/TreeListCtrl.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinApp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace kv_resources;

namespace {

FakePellix::Answer ValueAnswer(int64_t value)
{
    FakePellix::Answer answer;
    answer.value = value;
    return answer;
}

FakePellix::Answer TextAnswer(const std::u16string& text)
{
    FakePellix::Answer answer;
    answer.text = text;
    return answer;
}

FakePellix::Answer FailedAnswer(HRESULT hr)
{
    FakePellix::Answer answer;
    answer.hr = hr;
    return answer;
}

constexpr LONG kMode = 0x200000;
constexpr LONG kSerial = 0x230003;
constexpr LONG kHardwareId = 0x230000;
constexpr LONG kFirmwareName = 0x250018;
constexpr LONG kHardwareType = 0x2C000B;
constexpr LONG kFirmwareType = 0x2C0009;
constexpr char kSettingsKey[] = "SOFTWARE\\Quivex\\Kavelin\\7.3.2";
constexpr char kCurrent[] = "pvr-7.3.1.0.kff";

void EnsureApplication()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "test_app_connection_firmware_dialog";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    RegisterFirmwareResources();
}

// One entry of the list as the test reads it.
struct Entry {
    std::string name;
    std::string path;
    bool operator==(const Entry&) const = default;
};
void PrintTo(const Entry& e, std::ostream* os)
{
    *os << "{" << e.name << ", " << e.path << "}";
}

std::vector<Entry> Group(CTreeListCtrl& list, const std::string& heading)
{
    std::vector<Entry> entries;
    for (HTREEITEM group = list.GetRootItem(); group; group = list.GetNextSiblingItem(group)) {
        if (list.GetItemText(group, 0) != heading)
            continue;
        for (HTREEITEM item = list.GetChildItem(group); item; item = list.GetNextSiblingItem(item))
            entries.push_back({list.GetItemText(item, 0), list.GetItemText(item, 1)});
    }
    return entries;
}

HTREEITEM Find(CTreeListCtrl& list, const std::string& path)
{
    for (HTREEITEM group = list.GetRootItem(); group; group = list.GetNextSiblingItem(group))
        for (HTREEITEM item = list.GetChildItem(group); item; item = list.GetNextSiblingItem(item))
            if (list.GetItemText(item, 1) == path)
                return item;
    return nullptr;
}

class BurnFirmwareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("QVX_REGISTRY_DIR", registry.Path().c_str(), 1);
        EnsureApplication();
        AfxSetAppName("Kavelin");
        app = std::make_unique<CWinApp>("Kavelin");
        app->SetRegistryKey("Quivex");
        boxes = std::make_shared<ScriptedMessageBox>();
        SetMessageBoxService(boxes);
        files = std::make_shared<ScriptedFileDialog>();
        SetFileDialogService(files);
        CBurnFirmware::LastFirmwareFolder().clear();
        CBurnFirmware::DefaultFirmwareFolder().clear();
        std::filesystem::create_directories(DefaultFolder());

        ASSERT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&pellix)));
        fake = static_cast<FakePellix*>(pellix.p);
        fake->SetClock(&clock);
        SetDrive(5, kCurrent);
        fake->SetAnswer("GetParameterValueInt", kHardwareId, ValueAnswer(12));
        fake->SetAnswer("GetParameterString", kSerial, TextAnswer(u"SN-0042"));
        fake->SetAnswer("GetParameterValueInt", kHardwareType, ValueAnswer(0));
        fake->SetAnswer("GetParameterValueInt", kFirmwareType, ValueAnswer(3));
    }

    void TearDown() override
    {
        CDialog::SetModalDriver({});
        SetMessageBoxService(nullptr);
        SetFileDialogService(nullptr);
        app.reset();
        EXPECT_EQ(boxes->Unexpected(), 0);
        ::unsetenv("QVX_REGISTRY_DIR");
    }

    void SetDrive(int mode, const std::u16string& firmwareName)
    {
        fake->SetAnswer("GetParameterValueInt", kMode, ValueAnswer(mode));
        fake->SetAnswer("GetParameterString", kFirmwareName, TextAnswer(firmwareName));
    }
    void SetDrive(int mode, const char* firmwareName)
    {
        SetDrive(mode, std::u16string(firmwareName, firmwareName + std::strlen(firmwareName)));
    }

    BurnFirmwareServices Services()
    {
        BurnFirmwareServices services;
        services.pellix = [this] { return pellix; };
        services.clock = &clock;
        services.startDirectory = start.Path();
        services.settingsKey = kSettingsKey;
        services.updateConnectionStatus = [this] { ++connectionUpdates; };
        services.resumeDriveDataUsers = [this] { ++resumes; };
        return services;
    }

    std::string DefaultFolder() const { return start.Path() + "/My Firmware Files"; }
    std::string WriteRelease(const std::string& folder, const std::string& file, const std::string& release,
                             const std::string& ids = "HARDWARE ID = 12")
    {
        // The family rules look at the file's name.
        const std::string name = file.find("pv") == std::string::npos ? "pvr-" + file : file;
        return CKffWriter::Write(folder + "/" + name, FirmwareFolder::Release(release, ids));
    }

    // Runs the dialog with `body` while it is open; answers DoModal's result.
    INT_PTR Run(CBurnFirmware& dialog, const std::function<void(CBurnFirmware&)>& body)
    {
        CDialog::SetModalDriver([&](CDialog& shown) {
            body(static_cast<CBurnFirmware&>(shown));
            shown.EndDialog(IDCANCEL);
        });
        return dialog.DoModal();
    }

    void Click(CBurnFirmware& dialog, int id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

    FirmwareFolder registry{"registry"};
    FirmwareFolder start{"start"};
    std::unique_ptr<CWinApp> app;
    std::shared_ptr<ScriptedMessageBox> boxes;
    std::shared_ptr<ScriptedFileDialog> files;
    CComPtr<IPellix> pellix;
    FakePellix* fake = nullptr;
    VirtualDriveClock clock;
    int connectionUpdates = 0;
    int resumes = 0;
};

}  // namespace

TEST_F(BurnFirmwareTest, ConstructionReadsTheIdentityWithOneBoundedWait)
{
    CBurnFirmware dialog(Services());
    EXPECT_EQ(dialog.DriveFirmwareName(), kCurrent);
    EXPECT_EQ(dialog.SerialNumber(), "SN-0042");
    EXPECT_EQ(dialog.HardwareId(), 12);
    EXPECT_EQ(dialog.StatusText(), "Firmware Burn Status:");
    EXPECT_EQ(clock.Pauses(), (std::vector<int>{200, 200, 200}));
    EXPECT_EQ(fake->CallTexts({"MessageVerifiedSentStatus"}),
              (std::vector<std::string>{PellixCall("MessageVerifiedSentStatus", 1, 2000)}));

    // A drive that never answers: one wait of the whole budget, then the
    // value the server holds.
    fake->ClearCalls();
    fake->SetResult("MessageVerifiedSentStatus", 0);
    fake->SetAnswer("GetParameterValueInt", kHardwareId, ValueAnswer(9));
    const int64_t before = clock.NowMilliseconds();
    CBurnFirmware silent(Services());
    EXPECT_EQ(fake->CountCalls("MessageVerifiedSentStatus"), 1u);
    EXPECT_EQ(clock.NowMilliseconds() - before, 3 * 200 + 2000);
    EXPECT_EQ(silent.HardwareId(), 9);

    // Nothing queued (ticket 0): no wait at all.
    fake->ClearCalls();
    fake->SetAnswer("ReadParameterVerifiedFromDrive", kHardwareId, ValueAnswer(0));
    CBurnFirmware unqueued(Services());
    EXPECT_EQ(fake->CountCalls("MessageVerifiedSentStatus"), 0u);
}

TEST_F(BurnFirmwareTest, AFailedServerCallIsShownAndTheDialogDoesNotOpen)
{
    fake->Fail("ReadParameterFromDrive", E_FAIL);
    boxes->Answer(IDOK);
    CBurnFirmware dialog(Services());
    EXPECT_TRUE(dialog.ConstructionFailed());
    bool opened = false;
    CDialog::SetModalDriver([&](CDialog& shown) {
        opened = true;
        shown.EndDialog(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(opened);
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);

    // A failure while the dialog initialises: shown, and the dialog closes.
    fake->RestoreDefaults();
    SetDrive(5, kCurrent);
    fake->SetAnswer("GetParameterValueInt", 0x2A0000, FailedAnswer(E_FAIL));
    CBurnFirmware initialising(Services());
    ASSERT_FALSE(initialising.ConstructionFailed());
    opened = false;
    boxes->Answer(IDOK);
    EXPECT_EQ(initialising.DoModal(), IDCANCEL);
    EXPECT_FALSE(opened);
    EXPECT_EQ(boxes->ShownBoxes().size(), 2u);

    // Without a server at all.
    BurnFirmwareServices none = Services();
    none.pellix = [] { return CComPtr<IPellix>(); };
    boxes->Answer(IDOK);
    CBurnFirmware orphan(none);
    EXPECT_TRUE(orphan.ConstructionFailed());
}

TEST_F(BurnFirmwareTest, ADriveNotInAnOperationalModeHasNoCurrentFirmware)
{
    SetDrive(3, kCurrent);
    WriteRelease(DefaultFolder(), "a.kff", kCurrent);
    CBurnFirmware dialog(Services());
    Run(dialog, [&](CBurnFirmware& d) {
        EXPECT_EQ(d.InformationText(), "Software Version:\t7.3.2.0\r\nDriveFirmware:\tUnavailable");
        EXPECT_NE(d.GetDlgItemText(IDC_FIRMWARE_INFORMATION).find("DriveFirmware:\tUnavailable"), std::string::npos);
        EXPECT_EQ(d.CurrentFirmwarePath(), "");
        for (const char* group : {"Recommended", "Other Compatible"})
            for (const Entry& e : Group(*d.FirmwareList(), group))
                EXPECT_NE(e.path, "Not Found");
    });
    EXPECT_EQ(fake->CountCalls("GetParameterString"), 0u);
}

TEST_F(BurnFirmwareTest, TheCurrentReleaseIsLocatedInTheFolders)
{
    CBurnFirmware missing(Services());
    Run(missing, [&](CBurnFirmware& d) {
        EXPECT_EQ(Group(*d.FirmwareList(), "Recommended"), (std::vector<Entry>{{kCurrent, "Not Found"}}));
        EXPECT_EQ(d.CurrentFirmwarePath(), "Not Found");
        // A "Not Found" entry is never a choice.
        EXPECT_EQ(d.SelectedPath(), "");
    });

    const std::string path = WriteRelease(DefaultFolder(), "current.kff", kCurrent);
    CBurnFirmware found(Services());
    Run(found, [&](CBurnFirmware& d) {
        EXPECT_EQ(Group(*d.FirmwareList(), "Recommended"), (std::vector<Entry>{{kCurrent, path}}));
        EXPECT_EQ(d.CurrentFirmwarePath(), path);
        EXPECT_EQ(d.SelectedPath(), path);
        EXPECT_TRUE(d.GetDlgItem(IDC_FIRMWARE_DOWNLOAD)->IsWindowEnabled());
    });
}

TEST_F(BurnFirmwareTest, AFileAddedTwiceIsReported)
{
    const std::string path = WriteRelease(DefaultFolder(), "older.kff", "pvr-7.2.9.0.kff");
    CBurnFirmware dialog(Services());
    Run(dialog, [&](CBurnFirmware& d) {
        EXPECT_EQ(d.AddFirmwareFile(path, false, false), 2);
        EXPECT_NE(d.StatusText().find(path + " Firmware file is already in the list."), std::string::npos);
        EXPECT_EQ(Group(*d.FirmwareList(), "Other Compatible"), (std::vector<Entry>{{"pvr-7.2.9.0.kff", path}}));
    });
}

TEST_F(BurnFirmwareTest, AddingFilesAnswersEveryOutcome)
{
    FirmwareFolder other;
    CBurnFirmware dialog(Services());
    Run(dialog, [&](CBurnFirmware& d) {
        struct Case {
            const char* what;
            std::string path;
            int result;
            const char* message;  // null: none
        };
        const Case cases[] = {
            {"missing", other.PathOf("gone.kff"), -1, "Unable to open firmware file."},
            {"no layout", other.Write("text.kff", "hello\n"), -1, "Unknown Firmware file format."},
            {"segment not asked for", other.Write("seg.dff", FirmwareFolder::SegmentFile()), 1, nullptr},
            {"no id separator", WriteRelease(other.Path(), "sep.kff", "pvr-7.2.0.0.kff", "HARDWARE ID =12"), -1,
             "Unknown Firmware file format."},
            {"other hardware id", WriteRelease(other.Path(), "hw.kff", "pvr-7.2.0.0.kff", "HARDWARE ID = 3,4"), 2,
             "This Firmware is not compatible with the Drive."},
            {"other family", WriteRelease(other.Path(), "pvc-1.kff", "pvc-7.2.0.0.kff"), 2,
             "This Firmware is not compatible with the Drive."},
            {"newer than the program", WriteRelease(other.Path(), "new.kff", "pvr-7.3.5.0.kff"), 0,
             " file is newer than Kavelin."},
            {"not evaluable", WriteRelease(other.Path(), "odd.kff", "pvr-7.kff"), -1,
             "Kavelin is unable to evaluate the Firmware."},
        };
        for (const Case& c : cases) {
            const std::size_t before = d.StatusText().size();
            EXPECT_EQ(d.AddFirmwareFile(c.path, false, false), c.result) << c.what;
            const std::string added = d.StatusText().substr(before);
            if (c.message) {
                EXPECT_NE(added.find(c.message), std::string::npos) << c.what << ": " << added;
            } else {
                EXPECT_EQ(added, "") << c.what;
            }
            // Quietly: the same answer and no message.
            const std::size_t quietBefore = d.StatusText().size();
            EXPECT_EQ(d.AddFirmwareFile(c.path, false, true), c.result) << c.what;
            EXPECT_EQ(d.StatusText().size(), quietBefore) << c.what;
        }
    });
}

TEST_F(BurnFirmwareTest, AGroupHeadingIsNoChoice)
{
    WriteRelease(DefaultFolder(), "current.kff", kCurrent);
    CBurnFirmware dialog(Services());
    Run(dialog, [&](CBurnFirmware& d) {
        CTreeListCtrl& list = *d.FirmwareList();
        list.SelectItem(list.GetRootItem());
        MSG up{list.GetSafeHwnd(), WM_LBUTTONUP, 0, 0, 0};
        d.PreTranslateMessage(&up);
        EXPECT_EQ(d.SelectedName(), "");
        boxes->Answer(IDOK);
        Click(d, IDC_FIRMWARE_DOWNLOAD);
    });
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, "Please select a file");
    EXPECT_EQ(boxes->ShownBoxes()[0].type & MB_ICONINFORMATION, static_cast<UINT>(MB_ICONINFORMATION));
}

TEST_F(BurnFirmwareTest, AnOlderReleaseBecomesTheDowngradeWithTheCurrentFileAsUpgrade)
{
    const std::string current = WriteRelease(DefaultFolder(), "current.kff", kCurrent);
    const std::string older = WriteRelease(DefaultFolder(), "older.kff", "pvr-7.2.9.0.kff");
    CBurnFirmware dialog(Services());
    Run(dialog, [&](CBurnFirmware& d) {
        CTreeListCtrl& list = *d.FirmwareList();
        list.SelectItem(Find(list, older));
        MSG up{list.GetSafeHwnd(), WM_LBUTTONUP, 0, 0, 0};
        d.PreTranslateMessage(&up);
        ASSERT_EQ(d.SelectedPath(), older);
        EXPECT_EQ(d.PrepareBurnFiles(), 1);
        EXPECT_EQ(d.DowngradePath(), older);
        EXPECT_EQ(d.UpgradePath(), current);
        EXPECT_EQ(d.DowngradeState(), 1);

        // The same file again: the current file must be chosen instead.
        boxes->Answer(IDOK);
        EXPECT_EQ(d.PrepareBurnFiles(), -1);
        ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
        EXPECT_EQ(boxes->ShownBoxes()[0].text,
                  "The current selection matches the Downgrade Firmware previously selected.\n\n\tPlease re-select "
                  "for the 'Current' firmware file.");
        EXPECT_NE(d.StatusText().find("The Downgrade file selected is " + older), std::string::npos);

        // Choosing the current file then keeps the older one as the downgrade.
        list.SelectItem(Find(list, current));
        d.PreTranslateMessage(&up);
        EXPECT_EQ(d.PrepareBurnFiles(), 1);
        EXPECT_EQ(d.DowngradePath(), older);
        EXPECT_EQ(d.UpgradePath(), current);
    });
}

TEST_F(BurnFirmwareTest, ASameOrNewerReleaseIsAPlainDownload)
{
    const std::string current = WriteRelease(DefaultFolder(), "current.kff", kCurrent);
    CBurnFirmware dialog(Services());
    Run(dialog, [&](CBurnFirmware& d) {
        ASSERT_EQ(d.SelectedPath(), current);
        EXPECT_EQ(d.PrepareBurnFiles(), 1);
        EXPECT_EQ(d.UpgradePath(), current);
        EXPECT_EQ(d.DowngradePath(), "");
        EXPECT_EQ(d.DowngradeState(), 0);
    });
}

TEST_F(BurnFirmwareTest, SegmentFilesOnlyThroughBrowseFileAndByTheirExtension)
{
    FirmwareFolder chosen("folder.dff");
    const std::string upper = chosen.Write("BOOT.DFF", FirmwareFolder::SegmentFile());
    // A segment file whose name is not a ".dff" name, in a folder whose name is.
    const std::string disguised = chosen.Write("boot.kff", FirmwareFolder::SegmentFile());
    CKffWriter::Write(DefaultFolder() + "/scan.dff", FirmwareFolder::SegmentFile());
    CBurnFirmware dialog(Services());
    Run(dialog, [&](CBurnFirmware& d) {
        CTreeListCtrl& list = *d.FirmwareList();
        EXPECT_EQ(Find(list, DefaultFolder() + "/scan.dff"), nullptr);

        files->Answer(disguised);
        Click(d, IDC_FIRMWARE_BROWSE_FILE);
        EXPECT_EQ(Find(list, disguised), nullptr);

        files->Answer(upper);
        Click(d, IDC_FIRMWARE_BROWSE_FILE);
        EXPECT_EQ(Group(list, "Other Compatible"), (std::vector<Entry>{{"Unavailable", upper}}));
        EXPECT_EQ(CBurnFirmware::LastFirmwareFolder(), chosen.Path());

        // The segment file is a plain download without closing the dialog.
        EXPECT_EQ(d.SelectedPath(), upper);
        EXPECT_EQ(d.PrepareBurnFiles(), 1);
        EXPECT_EQ(d.UpgradePath(), upper);
        EXPECT_EQ(d.DowngradePath(), "");
        EXPECT_EQ(d.GetDlgItemAs<CButton>(IDC_FIRMWARE_CLOSE_ON_COMPLETION)->GetCheck(), 0);
    });
    ASSERT_EQ(files->FileRequests().size(), 2u);
    EXPECT_EQ(files->FileRequests()[0].filter, "Release Files (*.kff)|*.kff|Firmware Files (*.dff)|*.dff||");
    EXPECT_EQ(files->FileRequests()[0].initialDir, DefaultFolder());
}

TEST_F(BurnFirmwareTest, AFolderWithoutUsableFilesKeepsTheLastFolder)
{
    FirmwareFolder empty("empty");
    empty.Write("readme.txt", "nothing here\n");
    FirmwareFolder good("good");
    const std::string older = WriteRelease(good.Path(), "older.kff", "pvr-7.2.9.0.kff");
    CBurnFirmware dialog(Services());
    Run(dialog, [&](CBurnFirmware& d) {
        boxes->Answer(IDOK);
        files->Answer(empty.Path());
        Click(d, IDC_FIRMWARE_BROWSE_FOLDER);
        ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
        EXPECT_EQ(boxes->ShownBoxes()[0].text, "No 'Compatible' files found.");
        EXPECT_EQ(CBurnFirmware::LastFirmwareFolder(), DefaultFolder());

        files->Answer(good.Path());
        Click(d, IDC_FIRMWARE_BROWSE_FOLDER);
        EXPECT_EQ(CBurnFirmware::LastFirmwareFolder(), good.Path());
        EXPECT_NE(Find(*d.FirmwareList(), older), nullptr);
        EXPECT_EQ(Group(*d.FirmwareList(), "Recommended"), (std::vector<Entry>{{kCurrent, "Not Found"}}));

        // Cancelling the chooser changes nothing.
        files->Answer(std::nullopt);
        Click(d, IDC_FIRMWARE_BROWSE_FOLDER);
        EXPECT_EQ(CBurnFirmware::LastFirmwareFolder(), good.Path());
    });
    EXPECT_EQ(boxes->ShownBoxes().size(), 1u);
}

TEST_F(BurnFirmwareTest, OnlyTheNewestReleaseStaysRecommended)
{
    SetDrive(5, "pvr-7.2.0.0.kff");
    const std::string a = WriteRelease(DefaultFolder(), "a.kff", "pvr-7.3.0.0.kff");
    const std::string b = WriteRelease(DefaultFolder(), "b.kff", "pvr-7.3.2.0.kff");
    const std::string c = WriteRelease(DefaultFolder(), "c.kff", "pvr-7.2.5.0.kff");
    const std::string current = WriteRelease(DefaultFolder(), "d.kff", "pvr-7.2.0.0.kff");
    CBurnFirmware dialog(Services());
    Run(dialog, [&](CBurnFirmware& d) {
        EXPECT_EQ(Group(*d.FirmwareList(), "Recommended"), (std::vector<Entry>{{"pvr-7.3.2.0.kff", b}}));
        // The others in descending order of their names.
        EXPECT_EQ(Group(*d.FirmwareList(), "Other Compatible"),
                  (std::vector<Entry>{{"pvr-7.3.0.0.kff", a}, {"pvr-7.2.5.0.kff", c}, {"pvr-7.2.0.0.kff", current}}));
        EXPECT_EQ(d.SelectedPath(), b);
        EXPECT_EQ(d.CurrentFirmwarePath(), current);
    });
}

TEST_F(BurnFirmwareTest, TheHiddenSequenceListsWhatTheFamilyRulesReject)
{
    const std::string foreign = WriteRelease(DefaultFolder(), "pvc-7.2.0.0.kff", "pvc-7.2.0.0.kff");
    CBurnFirmware dialog(Services());
    Run(dialog, [&](CBurnFirmware& d) {
        CTreeListCtrl& list = *d.FirmwareList();
        EXPECT_EQ(Find(list, foreign), nullptr);
        QWidget* widget = list.Tree();
        const std::string sequence = CBurnFirmware::HiddenSequence();
        ASSERT_EQ(sequence.size(), 3u);
        // Ctrl stays held (pressed once); each chord is the letter's press
        // and release with its control character.
        auto chord = [&](char letter) {
            const auto key = static_cast<Qt::Key>(Qt::Key_A + (letter - 'A'));
            const QString text(QChar(letter - '@'));
            QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier, text);
            QCoreApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier, text);
            QCoreApplication::sendEvent(widget, &release);
        };

        // A wrong letter in between breaks the sequence until Ctrl comes again.
        QTest::keyPress(widget, Qt::Key_Control, Qt::ControlModifier);
        chord(sequence[0]);
        chord(sequence[0] == 'Z' ? 'Y' : 'Z');
        chord(sequence[1]);
        chord(sequence[2]);
        QTest::keyRelease(widget, Qt::Key_Control);
        EXPECT_EQ(Find(list, foreign), nullptr);

        QTest::keyPress(widget, Qt::Key_Control, Qt::ControlModifier);
        for (char letter : sequence)
            chord(letter);
        QTest::keyRelease(widget, Qt::Key_Control);
        EXPECT_NE(Find(list, foreign), nullptr);
    });
    // The flag lasts only for the rescan.
    EXPECT_EQ(dialog.AddFirmwareFile(foreign, false, true), 2);
}

TEST_F(BurnFirmwareTest, PlacementAndLastFolderSurviveASecondOpening)
{
    FirmwareFolder deep("deep");
    std::string longFolder = deep.Path();
    while (longFolder.size() < 300)
        longFolder += "/level-of-a-long-path";
    std::filesystem::create_directories(longFolder);
    const std::string older = WriteRelease(longFolder, "older.kff", "pvr-7.2.9.0.kff");

    CRect moved;
    CBurnFirmware first(Services());
    Run(first, [&](CBurnFirmware& d) {
        files->Answer(longFolder);
        Click(d, IDC_FIRMWARE_BROWSE_FOLDER);
        d.SetWindowPos(nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        d.GetWindowRect(&moved);
    });
    std::vector<BYTE> record;
    ASSERT_TRUE(app->GetProfileBinary("Firmware Download", "WP", record));
    EXPECT_EQ(record.size(), 44u);
    CRegKey key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kSettingsKey, KEY_READ), ERROR_SUCCESS);
    std::string stored;
    ASSERT_EQ(key.QueryStringValue("LastFirmwarePath", stored), ERROR_SUCCESS);
    EXPECT_EQ(stored, longFolder);

    // As after a restart of the program: the folders come from the registry.
    CBurnFirmware::LastFirmwareFolder().clear();
    CBurnFirmware::DefaultFirmwareFolder().clear();
    CBurnFirmware second(Services());
    Run(second, [&](CBurnFirmware& d) {
        EXPECT_EQ(CBurnFirmware::LastFirmwareFolder(), longFolder);
        EXPECT_NE(Find(*d.FirmwareList(), older), nullptr);
        CRect rect;
        d.GetWindowRect(&rect);
        EXPECT_EQ(rect.TopLeft(), moved.TopLeft());
    });

    // A record of another size is ignored.
    const BYTE shortRecord[10] = {};
    app->WriteProfileBinary("Firmware Download", "WP", shortRecord, sizeof shortRecord);
    CBurnFirmware third(Services());
    Run(third, [&](CBurnFirmware& d) {
        CRect rect;
        d.GetWindowRect(&rect);
        EXPECT_NE(rect.TopLeft(), moved.TopLeft());
    });
}

TEST_F(BurnFirmwareTest, ClosingResumesAnOperationalDriveOrDisconnects)
{
    CBurnFirmware operational(Services());
    Run(operational, [](CBurnFirmware&) {});
    EXPECT_EQ(resumes, 1);
    EXPECT_EQ(connectionUpdates, 0);
    EXPECT_EQ(fake->CountCalls("Disconnect"), 0u);

    fake->ClearCalls();
    SetDrive(2, kCurrent);
    CBurnFirmware booting(Services());
    Run(booting, [](CBurnFirmware&) {});
    EXPECT_EQ(resumes, 1);
    EXPECT_EQ(connectionUpdates, 1);
    EXPECT_EQ(fake->CountCalls("Disconnect"), 1u);
    EXPECT_EQ(fake->CallTexts({"SetNormalTimeOut"}).size(), 1u);
}

TEST_F(BurnFirmwareTest, TheListsArrowKeysFollowTheEntryTheyReach)
{
    const std::string current = WriteRelease(DefaultFolder(), "current.kff", kCurrent);
    const std::string older = WriteRelease(DefaultFolder(), "older.kff", "pvr-7.2.9.0.kff");
    CBurnFirmware dialog(Services());
    Run(dialog, [&](CBurnFirmware& d) {
        CTreeListCtrl& list = *d.FirmwareList();
        auto key = [&](UINT vk) {
            MSG msg{list.GetSafeHwnd(), WM_KEYDOWN, vk, 1, 0};
            d.PreTranslateMessage(&msg);
        };
        const HTREEITEM recommended = list.GetRootItem();
        const HTREEITEM other = list.GetNextSiblingItem(recommended);
        // On the current file: down reaches the "Other Compatible" heading.
        list.SelectItem(Find(list, current));
        key(VK_DOWN);
        EXPECT_EQ(d.SelectedName(), "");
        // On that heading, expanded: right reaches its first entry.
        list.SelectItem(other);
        key(VK_RIGHT);
        EXPECT_EQ(d.SelectedPath(), older);
        // Up from the heading reaches the last entry of "Recommended".
        key(VK_UP);
        EXPECT_EQ(d.SelectedPath(), current);
        // Left on an entry reaches its heading.
        list.SelectItem(Find(list, older));
        key(VK_LEFT);
        EXPECT_EQ(d.SelectedPath(), "");
        EXPECT_FALSE(d.GetDlgItem(IDC_FIRMWARE_DOWNLOAD)->IsWindowEnabled());
        // Left on a heading takes the heading itself; down from an expanded
        // heading reaches its first entry.
        list.SelectItem(recommended);
        key(VK_LEFT);
        EXPECT_EQ(d.SelectedPath(), "");
        key(VK_DOWN);
        EXPECT_EQ(d.SelectedPath(), current);
        EXPECT_TRUE(d.GetDlgItem(IDC_FIRMWARE_DOWNLOAD)->IsWindowEnabled());
    });
}
