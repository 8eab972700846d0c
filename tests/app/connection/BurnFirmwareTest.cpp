// The firmware download dialog offscreen against the fake server: the drive's
// identity, the files it finds and lists, the choice of upgrade and downgrade
// paths, the hidden key sequence and what it keeps between openings.

#include "FakePellix.h"
#include "FirmwareFixtures.h"
#include "VirtualDriveClock.h"

#include "app/connection/BurnFirmware.h"
#include "app/resources/DriveInfoResources.h"
#include "app/resources/FirmwareResources.h"
#include "platform/com/ComError.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/AppName.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ManualTimerService.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ProgressCtrl.h"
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

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace kv_resources;

namespace {

// Opens the firmware dialog against a fake server with scripted answers and checks its texts, its
// file list, the paths it chooses and the calls it makes. Answers are set before a dialog is
// constructed, because the constructor already reads the drive's identity. Run then hands the open
// dialog to a test's body and closes it. The second half plays scripted burns: Script queues the
// engine's progress answers, Burn presses "Download" and moves timer 20 by one period at a time,
// and what it collects in a BurnRecord is judged by the run's own check function. Time is virtual
// throughout, so pauses of seconds are counted, not waited for.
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

// Makes the read of a single parameter fail while the others still answer; Fail, by contrast, is
// given just a call's name.
FakePellix::Answer FailedAnswer(HRESULT hr)
{
    FakePellix::Answer answer;
    answer.hr = hr;
    return answer;
}

// These ids are the second key of SetAnswer, beside the call's name, so one call such as
// GetParameterValueInt can answer differently for each parameter.
constexpr LONG kMode = 0x200000;
constexpr LONG kSerial = 0x230003;
constexpr LONG kHardwareId = 0x230000;
constexpr LONG kFirmwareName = 0x250018;
constexpr LONG kHardwareType = 0x2C000B;
constexpr LONG kFirmwareType = 0x2C0009;
// Handed to the dialog as its settings key and opened directly by the test of the stored folder;
// both must use the same text.
constexpr char kSettingsKey[] = "SOFTWARE\\Quivex\\Kavelin\\7.3.2";
constexpr char kCurrent[] = "pvr-7.3.1.0.kff";

// The early return also keeps the firmware resources from being registered a second time, since
// every test's SetUp comes through here.
void EnsureApplication()
{
    if (QApplication::instance())
        return;
    // QApplication keeps references to argc and argv, so they must outlive this call.
    static int argc = 1;
    static char name[] = "test_app_connection_firmware_dialog";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    RegisterFirmwareResources();
}

// One entry of the list as the test reads it.
struct Entry {
    std::string name;
    // Holds "Not Found" instead of a path when the drive's own release is listed without a file.
    std::string path;
    // Lets EXPECT_EQ compare whole vectors of entries, so a test checks names, paths and order at
    // once.
    bool operator==(const Entry&) const = default;
};
// GoogleTest finds this by argument-dependent lookup and prints a failed comparison as {name,
// path} instead of raw bytes.
void PrintTo(const Entry& e, std::ostream* os)
{
    *os << "{" << e.name << ", " << e.path << "}";
}

// The headings are the root items and the files their children, with the name in column 0 and the
// path in column 1. Entries come back in the order of the list. An absent heading and a heading
// without entries both give an empty vector.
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

// Searches the children of every heading by the path column and returns the first match, or
// nullptr. It compares whole strings, so a path must be spelled exactly as the dialog listed it.
HTREEITEM Find(CTreeListCtrl& list, const std::string& path)
{
    for (HTREEITEM group = list.GetRootItem(); group; group = list.GetNextSiblingItem(group))
        for (HTREEITEM item = list.GetChildItem(group); item; item = list.GetNextSiblingItem(item))
            if (list.GetItemText(item, 1) == path)
                return item;
    return nullptr;
}

// Gives each test a registry directory, a start folder, a clock and a fake drive of its own. By
// default the drive is in mode 5, runs kCurrent and has hardware id 12.
class BurnFirmwareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("QVX_REGISTRY_DIR", registry.Path().c_str(), 1);
        // The application object must exist before any window, and the registry directory is set
        // before it and before anything that might read settings.
        EnsureApplication();
        AfxSetAppName("Kavelin");
        app = std::make_unique<CWinApp>("Kavelin");
        app->SetRegistryKey("Quivex");
        boxes = std::make_shared<ScriptedMessageBox>();
        SetMessageBoxService(boxes);
        files = std::make_shared<ScriptedFileDialog>();
        SetFileDialogService(files);
        // Both folders are static and outlive a dialog, so they are emptied here; otherwise a test
        // would start in the folder the previous one chose.
        CBurnFirmware::LastFirmwareFolder().clear();
        CBurnFirmware::DefaultFirmwareFolder().clear();
        // Created before any dialog opens, so tests can place files that the dialog's first scan
        // finds.
        std::filesystem::create_directories(DefaultFolder());

        ASSERT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&pellix)));
        // A borrowed pointer for scripting; the reference held by pellix keeps the object alive.
        fake = static_cast<FakePellix*>(pellix.p);
        // The server and the dialog share one clock, so a wait inside the server and a pause in
        // the dialog add up to one elapsed time that a test can check.
        fake->SetClock(&clock);
        SetDrive(5, kCurrent);
        // Matches the "HARDWARE ID = 12" that WriteRelease puts into a file by default, so such
        // files are compatible unless a test passes other ids.
        fake->SetAnswer("GetParameterValueInt", kHardwareId, ValueAnswer(12));
        fake->SetAnswer("GetParameterString", kSerial, TextAnswer(u"SN-0042"));
        fake->SetAnswer("GetParameterValueInt", kHardwareType, ValueAnswer(0));
        fake->SetAnswer("GetParameterValueInt", kFirmwareType, ValueAnswer(3));
    }

    // The services are taken back before the application object goes, and the registry directory
    // is unset last, after everything that may still write settings.
    void TearDown() override
    {
        CDialog::SetModalDriver({});
        SetMessageBoxService(nullptr);
        SetFileDialogService(nullptr);
        app.reset();
        // Checked for every test, so a test has to queue an answer before the step that brings up
        // a message box.
        EXPECT_EQ(boxes->Unexpected(), 0);
        ::unsetenv("QVX_REGISTRY_DIR");
    }

    void SetDrive(int mode, const std::u16string& firmwareName)
    {
        fake->SetAnswer("GetParameterValueInt", kMode, ValueAnswer(mode));
        fake->SetAnswer("GetParameterString", kFirmwareName, TextAnswer(firmwareName));
    }
    // Widens the name character by character to UTF-16, which is right for the plain ASCII names
    // used here.
    void SetDrive(int mode, const char* firmwareName)
    {
        SetDrive(mode, std::u16string(firmwareName, firmwareName + std::strlen(firmwareName)));
    }

    // The callbacks capture the fixture and the clock is passed by address, so a dialog built from
    // these services must not outlive the test. The two counters show which way the dialog left
    // the drive when it closed.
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

    // The folder the dialog is expected to scan on its own when no last folder is known, and in
    // which its file chooser starts.
    std::string DefaultFolder() const { return start.Path() + "/My Firmware Files"; }
    // The release is what the file says inside, the name is what lies on disk, and the two are set
    // apart on purpose. "older.kff" is written as "pvr-older.kff", while "pvc-1.kff" already
    // contains "pv" and keeps its name. The path returned is the one to look for in the list.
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
        // The driver is called once the dialog is open; if initialising fails it is not called,
        // and the body never runs. The cast is right as long as the body opens no second dialog.
        // Burn, which meets one, tells the two apart by their template ids.
        CDialog::SetModalDriver([&](CDialog& shown) {
            body(static_cast<CBurnFirmware&>(shown));
            shown.EndDialog(IDCANCEL);
        });
        return dialog.DoModal();
    }

    // Sends the command without a control handle, as far as the dialog's handler needs it, and
    // returns when the handler is done.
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

// Constructs three dialogs: one on a drive that answers, one on a drive that stays silent, and one
// where nothing was queued to wait for.
TEST_F(BurnFirmwareTest, ConstructionReadsTheIdentityWithOneBoundedWait)
{
    CBurnFirmware dialog(Services());
    EXPECT_EQ(dialog.DriveFirmwareName(), kCurrent);
    EXPECT_EQ(dialog.SerialNumber(), "SN-0042");
    EXPECT_EQ(dialog.HardwareId(), 12);
    EXPECT_EQ(dialog.StatusText(), "Firmware Burn Status:");
    EXPECT_EQ(clock.Pauses(), (std::vector<int>{200, 200, 200}));
    // Ticket 1 is waited for once, with a budget of 2000 ms, and not polled in a loop.
    EXPECT_EQ(fake->CallTexts({"MessageVerifiedSentStatus"}),
              (std::vector<std::string>{PellixCall("MessageVerifiedSentStatus", 1, 2000)}));

    // A drive that never answers: one wait of the whole budget, then the
    // value the server holds.
    fake->ClearCalls();
    // A result of 0 means the ticket did not complete.
    fake->SetResult("MessageVerifiedSentStatus", 0);
    // Differs from the earlier 12, so the last check proves that the value was read after the wait
    // had run out.
    fake->SetAnswer("GetParameterValueInt", kHardwareId, ValueAnswer(9));
    const int64_t before = clock.NowMilliseconds();
    CBurnFirmware silent(Services());
    EXPECT_EQ(fake->CountCalls("MessageVerifiedSentStatus"), 1u);
    // Three pauses of 200 ms and the full budget: 600 + 2000 = 2600 ms of virtual time.
    EXPECT_EQ(clock.NowMilliseconds() - before, 3 * 200 + 2000);
    EXPECT_EQ(silent.HardwareId(), 9);

    // Nothing queued (ticket 0): no wait at all.
    fake->ClearCalls();
    fake->SetAnswer("ReadParameterVerifiedFromDrive", kHardwareId, ValueAnswer(0));
    CBurnFirmware unqueued(Services());
    EXPECT_EQ(fake->CountCalls("MessageVerifiedSentStatus"), 0u);
}

// Goes through three moments of failure: a read in the constructor, a read while the dialog
// initialises, and a server that cannot be had. Each shows one message box.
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
    // After a failed construction DoModal answers IDCANCEL at once, and the driver must not see a
    // dialog.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(opened);
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);

    // A failure while the dialog initialises: shown, and the dialog closes.
    fake->RestoreDefaults();
    // The identity is scripted again after RestoreDefaults, so this time the constructor succeeds
    // and the failure falls to the later read of 0x2A0000.
    SetDrive(5, kCurrent);
    fake->SetAnswer("GetParameterValueInt", 0x2A0000, FailedAnswer(E_FAIL));
    CBurnFirmware initialising(Services());
    ASSERT_FALSE(initialising.ConstructionFailed());
    opened = false;
    boxes->Answer(IDOK);
    EXPECT_EQ(initialising.DoModal(), IDCANCEL);
    EXPECT_FALSE(opened);
    // The count runs on from the first case: one box there and one here.
    EXPECT_EQ(boxes->ShownBoxes().size(), 2u);

    // Without a server at all.
    BurnFirmwareServices none = Services();
    none.pellix = [] { return CComPtr<IPellix>(); };
    boxes->Answer(IDOK);
    CBurnFirmware orphan(none);
    EXPECT_TRUE(orphan.ConstructionFailed());
}

// In mode 3 the firmware name is not read, so the dialog has no release to recommend or to mark as
// missing, even though a file of that very release lies in the folder.
TEST_F(BurnFirmwareTest, ADriveNotInAnOperationalModeHasNoCurrentFirmware)
{
    SetDrive(3, kCurrent);
    WriteRelease(DefaultFolder(), "a.kff", kCurrent);
    CBurnFirmware dialog(Services());
    Run(dialog, [&](CBurnFirmware& d) {
        EXPECT_EQ(d.InformationText(), "Software Version:\t7.3.2.0\r\nDriveFirmware:\tUnavailable");
        EXPECT_NE(d.GetDlgItemText(IDC_FIRMWARE_INFORMATION).find("DriveFirmware:\tUnavailable"), std::string::npos);
        EXPECT_EQ(d.CurrentFirmwarePath(), "");
        // No placeholder may appear under either heading, because there is no known release it
        // could stand for.
        for (const char* group : {"Recommended", "Other Compatible"})
            for (const Entry& e : Group(*d.FirmwareList(), group))
                EXPECT_NE(e.path, "Not Found");
    });
    // The zero covers the serial number as well, since it is read through the same call as the
    // firmware name.
    EXPECT_EQ(fake->CountCalls("GetParameterString"), 0u);
}

// Opens the dialog twice, before and after a file with the drive's release is put into the scanned
// folder. The first lists a placeholder, the second the real path.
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
        // The located file is selected from the start, which is why "Download" is enabled without
        // a click.
        EXPECT_EQ(d.SelectedPath(), path);
        EXPECT_TRUE(d.GetDlgItem(IDC_FIRMWARE_DOWNLOAD)->IsWindowEnabled());
    });
}

TEST_F(BurnFirmwareTest, AFileAddedTwiceIsReported)
{
    const std::string path = WriteRelease(DefaultFolder(), "older.kff", "pvr-7.2.9.0.kff");
    CBurnFirmware dialog(Services());
    Run(dialog, [&](CBurnFirmware& d) {
        // The scan at opening has already listed the file, so adding it by hand answers 2 and
        // leaves a single entry.
        EXPECT_EQ(d.AddFirmwareFile(path, false, false), 2);
        EXPECT_NE(d.StatusText().find(path + " Firmware file is already in the list."), std::string::npos);
        EXPECT_EQ(Group(*d.FirmwareList(), "Other Compatible"), (std::vector<Entry>{{"pvr-7.2.9.0.kff", path}}));
    });
}

// Fixes the result and the message for each kind of file. The table shows -1 for a file that
// cannot be opened or understood, 1 for a segment file that was not asked for, and 2 for one that
// does not fit the drive.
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
        // The rows differ by small details. "HARDWARE ID =12" lacks the space after the equals
        // sign and counts as an unknown format, while "3,4" is well formed but does not include
        // 12. The release newer than the program answers 0 and still leaves a message, so the
        // result alone does not say whether something was reported.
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
            // Remembers the length so that just the text this call appended is examined. This
            // relies on the status text growing; substr throws if it has become shorter than the
            // remembered length.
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

// Moves the selection from a file to a heading and expects the choice to be dropped, so that
// pressing "Download" asks for a file instead of burning the earlier one.
TEST_F(BurnFirmwareTest, AGroupHeadingIsNoChoice)
{
    WriteRelease(DefaultFolder(), "current.kff", kCurrent);
    CBurnFirmware dialog(Services());
    Run(dialog, [&](CBurnFirmware& d) {
        CTreeListCtrl& list = *d.FirmwareList();
        list.SelectItem(list.GetRootItem());
        // Selecting an item from code is not enough: the dialog takes over the choice when the
        // mouse button is released over the list, so that message is passed to it by hand.
        MSG up{list.GetSafeHwnd(), WM_LBUTTONUP, 0, 0, 0};
        d.PreTranslateMessage(&up);
        EXPECT_EQ(d.SelectedName(), "");
        boxes->Answer(IDOK);
        Click(d, IDC_FIRMWARE_DOWNLOAD);
    });
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, "Please select a file");
    // The type also carries the button flags, so the icon is masked out before it is compared.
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
        // The selection has not changed, so it equals the remembered downgrade; the call answers
        // -1 and asks for the other file.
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
        // The second choice does not replace the downgrade: both paths end as they were after the
        // first call.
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

// Tries four things with segment files: found by the scan, chosen under a wrong extension, chosen
// under a capital extension, and prepared for a burn.
TEST_F(BurnFirmwareTest, SegmentFilesOnlyThroughBrowseFileAndByTheirExtension)
{
    // The folder itself ends in ".dff", so a check that searched the whole path would take the
    // disguised file below for a segment file.
    FirmwareFolder chosen("folder.dff");
    // The extension in capitals must be recognised as well.
    const std::string upper = chosen.Write("BOOT.DFF", FirmwareFolder::SegmentFile());
    // A segment file whose name is not a ".dff" name, in a folder whose name is.
    const std::string disguised = chosen.Write("boot.kff", FirmwareFolder::SegmentFile());
    CKffWriter::Write(DefaultFolder() + "/scan.dff", FirmwareFolder::SegmentFile());
    CBurnFirmware dialog(Services());
    Run(dialog, [&](CBurnFirmware& d) {
        CTreeListCtrl& list = *d.FirmwareList();
        // The scan of the folder passes over segment files, even properly named ones; they are
        // listed when the user picks them.
        EXPECT_EQ(Find(list, DefaultFolder() + "/scan.dff"), nullptr);

        files->Answer(disguised);
        Click(d, IDC_FIRMWARE_BROWSE_FILE);
        EXPECT_EQ(Find(list, disguised), nullptr);

        files->Answer(upper);
        Click(d, IDC_FIRMWARE_BROWSE_FILE);
        // A segment file has no release name to show, so its name column reads "Unavailable" and
        // it is identified by its path.
        EXPECT_EQ(Group(list, "Other Compatible"), (std::vector<Entry>{{"Unavailable", upper}}));
        EXPECT_EQ(CBurnFirmware::LastFirmwareFolder(), chosen.Path());

        // The segment file is a plain download without closing the dialog.
        EXPECT_EQ(d.SelectedPath(), upper);
        EXPECT_EQ(d.PrepareBurnFiles(), 1);
        EXPECT_EQ(d.UpgradePath(), upper);
        EXPECT_EQ(d.DowngradePath(), "");
        // Preparing a segment file leaves the "close on completion" box unchecked, so the dialog
        // stays open after the burn.
        EXPECT_EQ(d.GetDlgItemAs<CButton>(IDC_FIRMWARE_CLOSE_ON_COMPLETION)->GetCheck(), 0);
    });
    ASSERT_EQ(files->FileRequests().size(), 2u);
    // The filter is a list of label and pattern pairs separated by bars and closed by two of them.
    EXPECT_EQ(files->FileRequests()[0].filter, "Release Files (*.kff)|*.kff|Firmware Files (*.dff)|*.dff||");
    EXPECT_EQ(files->FileRequests()[0].initialDir, DefaultFolder());
}

// The last folder moves only when a chosen folder yields something. An empty one is reported and
// forgotten, a good one is kept, and a cancelled chooser leaves things as they are.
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
        // Scanning another folder does not find the current release there, so its placeholder
        // stays under the heading.
        EXPECT_EQ(Group(*d.FirmwareList(), "Recommended"), (std::vector<Entry>{{kCurrent, "Not Found"}}));

        // Cancelling the chooser changes nothing.
        files->Answer(std::nullopt);
        Click(d, IDC_FIRMWARE_BROWSE_FOLDER);
        EXPECT_EQ(CBurnFirmware::LastFirmwareFolder(), good.Path());
    });
    // Still the one box from the empty folder: neither the good folder nor the cancelled chooser
    // showed another.
    EXPECT_EQ(boxes->ShownBoxes().size(), 1u);
}

TEST_F(BurnFirmwareTest, OnlyTheNewestReleaseStaysRecommended)
{
    // An older drive than usual, so that three of the files are newer than its release and compete
    // for the recommendation.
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
        // The recommended file is the one selected at opening, while the current path still points
        // to the drive's own release.
        EXPECT_EQ(d.SelectedPath(), b);
        EXPECT_EQ(d.CurrentFirmwarePath(), current);
    });
}

// Types the sequence into the list with real Qt key events, first with a mistake and then
// correctly. A file of another family is absent until the correct one triggers a rescan.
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
            // Qt numbers its letter keys in alphabetical order, so the offset from 'A' gives the
            // key.
            const auto key = static_cast<Qt::Key>(Qt::Key_A + (letter - 'A'));
            // With Ctrl held a letter yields its control character, 64 below the letter itself:
            // 'A' gives 1.
            const QString text(QChar(letter - '@'));
            QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier, text);
            QCoreApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier, text);
            QCoreApplication::sendEvent(widget, &release);
        };

        // A wrong letter in between breaks the sequence until Ctrl comes again.
        QTest::keyPress(widget, Qt::Key_Control, Qt::ControlModifier);
        chord(sequence[0]);
        // Picks a letter other than the first one of the sequence, so the mistake is not merely a
        // repeated start.
        chord(sequence[0] == 'Z' ? 'Y' : 'Z');
        chord(sequence[1]);
        chord(sequence[2]);
        QTest::keyRelease(widget, Qt::Key_Control);
        EXPECT_EQ(Find(list, foreign), nullptr);

        // Pressing Ctrl anew starts the sequence from its beginning; without it, the letters after
        // the earlier mistake would still not count.
        QTest::keyPress(widget, Qt::Key_Control, Qt::ControlModifier);
        for (char letter : sequence)
            chord(letter);
        QTest::keyRelease(widget, Qt::Key_Control);
        EXPECT_NE(Find(list, foreign), nullptr);
    });
    // The flag lasts only for the rescan.
    EXPECT_EQ(dialog.AddFirmwareFile(foreign, false, true), 2);
}

// Opens three dialogs one after another on the same registry directory: the first stores a folder
// and a position, the second restores them, the third meets a record of the wrong length.
TEST_F(BurnFirmwareTest, PlacementAndLastFolderSurviveASecondOpening)
{
    FirmwareFolder deep("deep");
    std::string longFolder = deep.Path();
    // Grows the path to at least 300 characters, beyond the 260 of MAX_PATH, so a folder cut to a
    // buffer of that size would fail the comparison below.
    while (longFolder.size() < 300)
        longFolder += "/level-of-a-long-path";
    std::filesystem::create_directories(longFolder);
    const std::string older = WriteRelease(longFolder, "older.kff", "pvr-7.2.9.0.kff");

    CRect moved;
    CBurnFirmware first(Services());
    Run(first, [&](CBurnFirmware& d) {
        files->Answer(longFolder);
        Click(d, IDC_FIRMWARE_BROWSE_FOLDER);
        // SWP_NOSIZE makes the two zeros for width and height meaningless; the window just moves.
        d.SetWindowPos(nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        d.GetWindowRect(&moved);
    });
    std::vector<BYTE> record;
    // Read after Run has returned, so the record must have been written by the time the dialog
    // closed.
    ASSERT_TRUE(app->GetProfileBinary("Firmware Download", "WP", record));
    EXPECT_EQ(record.size(), 44u);
    CRegKey key;
    // The folder is kept apart from the placement: it lies under the settings key of the services,
    // the placement in the application's own profile.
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

// What happens on closing depends on the drive's mode. In mode 5 the drive-data users resume and
// the link stays; in mode 2 the dialog restores the normal timeout, disconnects and has the
// connection status updated.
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
    // ClearCalls resets the fake's record but not the fixture's counters, so 1 here means that the
    // second closing resumed nobody.
    EXPECT_EQ(resumes, 1);
    EXPECT_EQ(connectionUpdates, 1);
    EXPECT_EQ(fake->CountCalls("Disconnect"), 1u);
    EXPECT_EQ(fake->CallTexts({"SetNormalTimeOut"}).size(), 1u);
}

// Checks which entry the dialog takes as chosen after an arrow key, with one file under each
// heading.
TEST_F(BurnFirmwareTest, TheListsArrowKeysFollowTheEntryTheyReach)
{
    const std::string current = WriteRelease(DefaultFolder(), "current.kff", kCurrent);
    const std::string older = WriteRelease(DefaultFolder(), "older.kff", "pvr-7.2.9.0.kff");
    CBurnFirmware dialog(Services());
    Run(dialog, [&](CBurnFirmware& d) {
        CTreeListCtrl& list = *d.FirmwareList();
        // The key goes to PreTranslateMessage alone and not to the list, so the list's own
        // selection stays where SelectItem put it. The dialog has to work out the entry the key
        // will reach. That is why a second key without a new SelectItem starts from the same item
        // again.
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
        // A heading is no file, so the button goes grey when the choice moves there from an entry.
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

// ---- the burn: scripted runs of the engine's progress in virtual time ----

namespace {

constexpr char kNewRelease[] = "pvr-7.3.2.0.kff";
// A failed read of this parameter closes the dialog while it initialises, as the test further up
// shows, so the burn fixture scripts an answer for it.
constexpr LONG kStartUp = 0x2A0000;
// A poll whose call fails.
constexpr LONG kFailingPoll = -999;

// One answer of GetFirmwareBurnProgress.
struct Poll {
    // 0 while the engine works or has completed; any other value ends the burn as an error, apart
    // from kFailingPoll, which Script turns into a failing call.
    LONG code;
    std::string text;
    // The engine's own figure, not the bar's position: -1 and values above 100 occur in the
    // scripts.
    LONG progress;
};

// What a burn left behind, for the expectations of a run.
struct BurnRecord {
    std::vector<int> bar;            // the bar after each poll
    std::vector<std::string> burns;  // the BurnFirmwareFile calls
    std::vector<std::string> boxes;  // message box texts
    int resetQuestions = 0;
    std::string status;
    std::string information;
    // Tells whether the dialog closed itself. This is separate from pollingStopped, because a burn
    // can finish and leave the dialog open.
    bool ended = false;
    bool pollingStopped = false;
    bool filesEnabled = false;
    bool closeEnabled = false;
    std::string closeText;
    std::string currentPath;
    std::string upgradePath;
    int resumed = 0;  // drive-data users resumed before the dialog closed
    // The dialog's reconfigure flags once the polling is over: 3 after a "Yes" to the reset
    // question, 2 for a boot loader segment.
    int flags = 0;
    bool downloadEnabled = false;
};

// One scripted burn. An empty configure function leaves the fixture's default drive, and check
// holds the expectations that belong to this run alone.
struct BurnRun {
    // Becomes part of the test's name, so it must be unique and consist of letters and digits.
    const char* name;
    // The drive and the engine before "Download".
    std::function<void(class BurnFirmwareBurnTest&)> configure;
    std::vector<Poll> polls;
    int resetAnswer;  // IDOK, IDCANCEL, or 0 when no question is expected
    bool closeOnCompletion;
    std::function<void(class BurnFirmwareBurnTest&, const BurnRecord&)> check;
};

// Extends the dialog's fixture with a hand-moved timer and a release to burn. The members a run's
// functions need are made public, because those functions are plain lambdas outside the class and
// could not reach protected ones.
class BurnFirmwareBurnTest : public BurnFirmwareTest, public ::testing::WithParamInterface<BurnRun> {
public:
    // What the runs' own steps reach.
    using BurnFirmwareTest::boxes;
    using BurnFirmwareTest::clock;
    using BurnFirmwareTest::connectionUpdates;
    using BurnFirmwareTest::fake;
    using BurnFirmwareTest::resumes;
    using BurnFirmwareTest::SetDrive;

protected:
    // The timer service is replaced before any dialog starts a timer, and the new release is
    // written before the dialog scans the folder.
    void SetUp() override
    {
        BurnFirmwareTest::SetUp();
        previousTimers = SetTimerService(timers);
        release = WriteRelease(DefaultFolder(), "new.kff", kNewRelease);
        chosen = release;
        fake->SetAnswer("GetParameterValueInt", kStartUp, ValueAnswer(0));
        fake->SetAnswer("GetBaudRate", TextAnswer(u"115200"));
        // 1 stands for a project that was written; the runs replace it with 0 for a failed write
        // and 8 for one without converted user units.
        fake->SetResult("WriteProjectToDrive", 1);
        // The drive names its new firmware once the engine has burned it.
        fake->OnCall("BurnFirmwareFile", [this](const FakePellix::Call&) {
            fake->SetAnswer("GetParameterString", kFirmwareName, TextAnswer(u"pvr-7.3.2.0.kff"));
        });
    }
    void TearDown() override
    {
        SetTimerService(previousTimers);
        BurnFirmwareTest::TearDown();
    }

    // The engine answers the polls in order; the last one repeats.
    void Script(std::vector<Poll> script)
    {
        polls = std::move(script);
        // The hook installs the first queued poll as the answer to the call that triggered it,
        // then removes it unless it is the last. An empty script leaves the fake's own answer
        // alone.
        fake->OnCall("GetFirmwareBurnProgress", [this](const FakePellix::Call&) {
            if (polls.empty())
                return;
            FakePellix::Answer answer;
            answer.hr = polls.front().code == kFailingPoll ? E_FAIL : S_OK;
            answer.value = polls.front().code;
            answer.text = std::u16string(polls.front().text.begin(), polls.front().text.end());
            // The progress travels in the answer's result field, beside the code in value and the
            // message in text.
            answer.result = polls.front().progress;
            fake->SetAnswer("GetFirmwareBurnProgress", answer);
            if (polls.size() > 1)
                polls.erase(polls.begin());
        });
    }

    // Presses "Download" with the selected file and follows timer 20 until it
    // stops (or a bound of polls); `during` runs after every poll.
    BurnRecord Burn(const BurnRun& run, const std::function<void(CBurnFirmware&)>& before = {})
    {
        BurnRecord record;
        Script(run.polls);
        CBurnFirmware dialog(Services());
        CDialog::SetModalDriver([&](CDialog& shown) {
            // The reset question opens from within the burn and reaches the same driver, which
            // answers it here and returns before the code meant for the main dialog.
            if (shown.GetTemplateID() == IDD_DRIVE_RESET) {
                ++record.resetQuestions;
                // A run that expects no question has the answer 0; should one come all the same,
                // it is cancelled so that the run can end, and counted.
                shown.EndDialog(run.resetAnswer ? run.resetAnswer : IDCANCEL);
                return;
            }
            auto& d = static_cast<CBurnFirmware&>(shown);
            if (before)
                before(d);
            // Segment files are not found by the scan, so such a run has to add its file through
            // the chooser before it can be selected.
            if (!browsed.empty()) {
                files->Answer(browsed);
                Click(d, IDC_FIRMWARE_BROWSE_FILE);
                chosen = browsed;
            }
            // The file is chosen with a click in the list.
            CTreeListCtrl& list = *d.FirmwareList();
            list.SelectItem(Find(list, chosen));
            MSG click{list.GetSafeHwnd(), WM_LBUTTONUP, 0, 0, 0};
            d.PreTranslateMessage(&click);
            // Set after the file is chosen, so that the run's own value stands when the button is
            // pressed.
            d.CheckDlgButton(IDC_FIRMWARE_CLOSE_ON_COMPLETION, run.closeOnCompletion ? 1 : 0);
            Click(d, IDC_FIRMWARE_DOWNLOAD);
            auto* bar = d.GetDlgItemAs<CProgressCtrl>(IDC_FIRMWARE_PROGRESS);
            // Bounds the loop, since the last poll repeats and a dialog that never stopped its
            // timer would otherwise keep the test running.
            for (int poll = 0; poll < 40 && !d.HasEnded(); ++poll) {
                // An interval of 0 means that the timer is gone, which is how the dialog ends its
                // polling.
                const UINT period = timers->Interval(d.GetSafeHwnd(), 20);
                if (period == 0)
                    break;
                // Advancing by exactly one period fires one poll, so the bar's record has one
                // entry for each.
                timers->Advance(period);
                record.bar.push_back(bar->GetPos());
            }
            // The state is read while the dialog is still open, because its controls no longer
            // exist once DoModal has returned.
            record.ended = d.HasEnded();
            record.pollingStopped = timers->Interval(d.GetSafeHwnd(), 20) == 0;
            record.status = d.StatusText();
            record.information = d.InformationText();
            record.filesEnabled = d.GetDlgItem(IDC_FIRMWARE_BROWSE_FILE)->IsWindowEnabled() &&
                                  d.GetDlgItem(IDC_FIRMWARE_BROWSE_FOLDER)->IsWindowEnabled() &&
                                  d.GetDlgItem(IDC_FIRMWARE_LIST)->IsWindowEnabled();
            record.closeEnabled = d.GetDlgItem(IDCANCEL)->IsWindowEnabled();
            record.closeText = d.GetDlgItemText(IDCANCEL);
            record.currentPath = d.CurrentFirmwarePath();
            record.upgradePath = d.UpgradePath();
            // Taken before the dialog closes, since closing on an operational drive resumes the
            // users too and would hide whether the burn had done so.
            record.resumed = resumes;
            record.flags = d.ReconfigureFlags();
            record.downloadEnabled = d.GetDlgItem(IDC_FIRMWARE_DOWNLOAD)->IsWindowEnabled();
            if (!d.HasEnded())
                d.EndDialog(IDCANCEL);
        });
        dialog.DoModal();
        CDialog::SetModalDriver({});
        record.burns = fake->CallTexts({"BurnFirmwareFile"});
        for (const auto& box : boxes->ShownBoxes())
            record.boxes.push_back(box.text);
        return record;
    }

public:
    // A call that was not made yields the total number of calls, which is higher than any real
    // position, so it fails when it stands on the left of EXPECT_LT.
    std::size_t Index(const std::string& call) const
    {
        const auto calls = fake->CallTexts();
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    }

    std::shared_ptr<ManualTimerService> timers = std::make_shared<ManualTimerService>();
    std::shared_ptr<ITimerService> previousTimers;
    std::vector<Poll> polls;
    std::string release;
    // The file "Download" burns (the release unless a run chooses another).
    std::string chosen;
    // A file the run adds through "Browse File ..." and burns.
    std::string browsed;
    FirmwareFolder segments{"segments"};
};

// Traced on the bar: 5 shows 5; 0 moves it one step to 6; 99 shows 99; 100 fills it to 105; -1
// leaves it there, as does the completion. The last text is what tells the dialog that the engine
// is done. This vector must be defined above kBurnRuns, which copies it during static
// initialisation.
const std::vector<Poll> kBurnToCompletion = {{0, "Validating firmware file", 5},
                                             {0, "Erasing", 0},
                                             {0, "Writing", 99},
                                             {0, "Verifying", 100},
                                             {0, "Verifying", -1},
                                             {0, "Updating firmware completed.", 100}};
// The bar after each poll of kBurnToCompletion, the last one the completion.
const std::vector<int> kBurnBar = {5, 6, 99, 105, 105, 105};

// Takes the first script by value, so the shared kBurnToCompletion is not changed by appending to
// it.
std::vector<Poll> Then(std::vector<Poll> first, const std::vector<Poll>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Writes the expected call with the same formatter the other expectations use, so that it can be
// compared as text with what the fake recorded.
std::string BurnCall(const std::string& upgrade, const std::string& downgrade, int flags)
{
    return PellixCall("BurnFirmwareFile", upgrade, downgrade, flags);
}

// The drive rebooted and reconfigured by the dialog itself, after "No".
const std::string kReconfigured = "Reconfiguring drive:\r\n    Rebooting the drive.\r\n    Writing the project to the "
                                  "drive.\r\n    Storing the drive parameters.\r\n  Drive communication rate is 115200 "
                                  "bits/s.\r\n  Updating firmware completed.";

// Each entry changes one circumstance of the same burn, such as the drive's mode, the interface, a
// failing call or the answer to the reset question, and states what then differs.
const BurnRun kBurnRuns[] = {
    {"ResetAnsweredYesAndTheDialogCloses", nullptr,
     Then(kBurnToCompletion, {{0, "Rebooting", 0},
                              {0, "Writing the project", 120},
                              {0, "Drive communication rate is 115200 bits/s.", 100}}),
     IDOK, true,
     [](BurnFirmwareBurnTest& t, const BurnRecord& r) {
         // The paths go to the server as given; the server reconfigures
         // after a second call with flags 3.
         EXPECT_EQ(r.burns, (std::vector<std::string>{BurnCall(t.release, "", 0), BurnCall("", "", 3)}));
         // The sixth poll completes the burn, and the "Yes" starts the server's reconfiguration
         // with the bar at 10. "Rebooting" with 0 moves it to 11, and 120 is cut to the full 105.
         EXPECT_EQ(r.bar, (std::vector<int>{5, 6, 99, 105, 105, 10, 11, 105, 105}));
         EXPECT_EQ(r.flags, 3);
         EXPECT_TRUE(r.ended);
         EXPECT_EQ(r.status, "Rebooting\r\n  Writing the project\r\n  Drive communication rate is 115200 "
                             "bits/s.\r\n  Updating firmware completed.");
         // Full access asked for on RS-232 before the burn.
         EXPECT_LT(t.Index(PellixCall("SetParameterValueInt", 0x450000, 255)),
                   t.Index(PellixCall("WriteParameterToDrive", 0x20450000)));
         // Together with the line above, this fixes the order: the value is set in the server,
         // written to the drive, and only then does the burn begin.
         EXPECT_LT(t.Index(PellixCall("WriteParameterToDrive", 0x20450000)), t.Index(BurnCall(t.release, "", 0)));
         // After "Yes" the server does the reconfiguring, so the dialog must not write the project
         // itself.
         EXPECT_EQ(t.fake->CountCalls("WriteProjectToDrive"), 0u);
     }},
    {"ResetAnsweredNoTheDialogReconfiguresAndStaysOpen", nullptr, kBurnToCompletion, IDCANCEL, false,
     [](BurnFirmwareBurnTest& t, const BurnRecord& r) {
         // After "No" there is no second call: the dialog reconfigures the drive on its own.
         EXPECT_EQ(r.burns, (std::vector<std::string>{BurnCall(t.release, "", 0)}));
         EXPECT_FALSE(r.ended);
         EXPECT_TRUE(r.pollingStopped);
         EXPECT_EQ(r.status, kReconfigured);
         EXPECT_EQ(r.bar, kBurnBar);
         // The reboot by the verified write whose own ticket is waited for.
         const auto calls =
             t.fake->CallTexts({"SetParameterValueInt", "WriteParameterVerifiedToDrive", "MessageVerifiedSentStatus",
                                "WriteParameterToDrive", "WriteProjectToDrive", "StoreDriveParameter"});
         const std::vector<std::string> reboot = {PellixCall("SetParameterValueInt", static_cast<LONG>(0x80030000), 0),
                                                  PellixCall("WriteParameterVerifiedToDrive", 0x40200000),
                                                  PellixCall("MessageVerifiedSentStatus", 1, 5000),
                                                  PellixCall("SetParameterValueInt", 0x450000, 255),
                                                  PellixCall("WriteParameterToDrive", 0x450000),
                                                  PellixCall("SetParameterValueInt", 0x2A0000, 0),
                                                  PellixCall("WriteParameterToDrive", 0x2A0000),
                                                  PellixCall("WriteProjectToDrive"),
                                                  PellixCall("StoreDriveParameter")};
         const auto start = std::find(calls.begin(), calls.end(), reboot.front());
         // Guards the range built on the next line. If the first call of the sequence is missing,
         // the distance is 0, the assertion stops the check, and no iterator runs past the end.
         ASSERT_GE(calls.end() - start, static_cast<std::ptrdiff_t>(reboot.size()));
         EXPECT_EQ(std::vector<std::string>(start, start + reboot.size()), reboot);
         // The new firmware in the information text, the files usable again
         // and, 3 s later, the drive-data users resumed.
         EXPECT_NE(r.information.find("DriveFirmware:\tpvr-7.3.2.0.kff"), std::string::npos);
         EXPECT_TRUE(r.filesEnabled);
         EXPECT_TRUE(r.closeEnabled);
         EXPECT_EQ(r.closeText, "Close");
         // The drive now reports the burned release, so the file just used has become the current
         // one.
         EXPECT_EQ(r.currentPath, t.release);
         EXPECT_EQ(r.resumed, 1);
         const auto pauses = t.clock.Pauses();
         EXPECT_EQ(std::vector<int>(pauses.end() - 3, pauses.end()), (std::vector<int>{5000, 200, 3000}));
     }},
    {"ADriveInModeThreeIsNeverAskedAndTheServerReconfigures", [](BurnFirmwareBurnTest& t) { t.SetDrive(3, kCurrent); },
     Then(kBurnToCompletion, {{0, "Rebooting", 0}, {0, "Updating firmware completed.", 100}}), 0, false,
     [](BurnFirmwareBurnTest& t, const BurnRecord& r) {
         EXPECT_EQ(r.resetQuestions, 0);
         // Without a question the second call carries flags 1, where a "Yes" gives 3.
         EXPECT_EQ(r.burns, (std::vector<std::string>{BurnCall(t.release, "", 0), BurnCall("", "", 1)}));
         EXPECT_EQ(t.fake->CountCalls("WriteParameterToDrive"), 0u);
         EXPECT_EQ(t.fake->CountCalls("ReadParameterFromDrive"), 2u);  // the mode, at opening and at "Download"
         EXPECT_TRUE(r.pollingStopped);
         EXPECT_TRUE(r.filesEnabled);
     }},
    {"ARebootWhoseTicketNeverEnds", [](BurnFirmwareBurnTest& t) { t.fake->SetResult("MessageVerifiedSentStatus", 0); },
     kBurnToCompletion, IDCANCEL, false,
     [](BurnFirmwareBurnTest& t, const BurnRecord& r) {
         // The result 0 also meets the wait in the constructor, which carries on with the value
         // the server holds; the box therefore comes from the reboot alone.
         EXPECT_EQ(r.boxes, (std::vector<std::string>{"No response to reboot command."}));
         EXPECT_EQ(t.fake->CountCalls("PurgeRxQueue"), 1u);
         EXPECT_EQ(t.fake->CountCalls("WriteProjectToDrive"), 0u);
         EXPECT_EQ(t.fake->CountCalls("StoreDriveParameter"), 0u);
         // The remaining steps are left out, yet the text still closes with the engine's
         // completion line.
         EXPECT_EQ(r.status, "Reconfiguring drive:\r\n    Rebooting the drive.\r\n  Updating firmware completed.");
     }},
    {"AProjectWriteThatConvertedNoUserUnits",
     [](BurnFirmwareBurnTest& t) { t.fake->SetResult("WriteProjectToDrive", 8); }, kBurnToCompletion, IDCANCEL, false,
     [](BurnFirmwareBurnTest& t, const BurnRecord& r) {
         EXPECT_EQ(r.boxes, (std::vector<std::string>{
                                "User units could not be converted. User units have been assigned default values"}));
         // Unlike a result of 0, an 8 counts as written: the user is told about the units and the
         // parameters are stored all the same.
         EXPECT_EQ(t.fake->CountCalls("StoreDriveParameter"), 1u);
         EXPECT_EQ(r.status, kReconfigured);
     }},
    {"AFailedProjectWrite", [](BurnFirmwareBurnTest& t) { t.fake->SetResult("WriteProjectToDrive", 0); },
     kBurnToCompletion, IDCANCEL, false,
     [](BurnFirmwareBurnTest& t, const BurnRecord& r) {
         // A project that was not written must not be made permanent, so storing is skipped.
         EXPECT_EQ(t.fake->CountCalls("StoreDriveParameter"), 0u);
         EXPECT_EQ(r.status, "Reconfiguring drive:\r\n    Rebooting the drive.\r\n    Writing the project to the "
                             "drive.\r\nCould not write project to drive.\r\n  Updating firmware completed.");
     }},
    {"EthernetWaitsBeforeTheModeRead",
     [](BurnFirmwareBurnTest& t) { t.fake->SetAnswer("GetDriveCommunicationInterface", ValueAnswer(ETHERNET)); },
     kBurnToCompletion, IDCANCEL, false,
     [](BurnFirmwareBurnTest& t, const BurnRecord& r) {
         const auto pauses = t.clock.Pauses();
         // Over Ethernet only the middle pause differs from the default run, 2000 ms in place of
         // 200.
         EXPECT_EQ(std::vector<int>(pauses.end() - 3, pauses.end()), (std::vector<int>{5000, 2000, 3000}));
         EXPECT_EQ(r.status, kReconfigured);
         EXPECT_EQ(t.fake->CountCalls("Disconnect"), 0u);
     }},
    {"SynqNetRefusesAnotherSerialNumber",
     [](BurnFirmwareBurnTest& t) {
         t.fake->SetAnswer("GetDriveCommunicationInterface", ValueAnswer(SYNQ_NET));
         // The serial number changes from SN-0042 to SN-0099 while the dialog reconnects, as if
         // another drive had answered.
         t.fake->OnCall("AttemptToConnect", [&t](const FakePellix::Call&) {
             t.fake->SetAnswer("GetParameterString", kSerial, TextAnswer(u"SN-0099"));
         });
     },
     kBurnToCompletion, IDCANCEL, false,
     [](BurnFirmwareBurnTest& t, const BurnRecord& r) {
         EXPECT_EQ(r.boxes, (std::vector<std::string>{"Unable to reconnect to amplifier."}));
         // The first three calls make the new connection; the purge and the second Disconnect
         // follow once the other serial number has been read.
         EXPECT_EQ(t.fake->CallTexts({"Disconnect", "InitComPort", "AttemptToConnect", "PurgeRxQueue"}),
                   (std::vector<std::string>{PellixCall("Disconnect"), PellixCall("InitComPort"),
                                             PellixCall("AttemptToConnect"), PellixCall("PurgeRxQueue"),
                                             PellixCall("Disconnect")}));
         const auto pauses = t.clock.Pauses();
         EXPECT_EQ(std::vector<int>(pauses.end() - 4, pauses.end()), (std::vector<int>{3500, 3500, 200, 3000}));
         // Nothing may be written to a drive that is not the one the burn began with.
         EXPECT_EQ(t.fake->CountCalls("WriteProjectToDrive"), 0u);
     }},
    {"ABootLoaderSegmentIsBurnedWithoutReconfigurationAndALostLinkIsShown",
     [](BurnFirmwareBurnTest& t) {
         t.browsed = t.segments.Write("BOOT.DFF", FirmwareFolder::SegmentFile("[BOOTLOADER SEGMENT BEGIN]"));
         // The link goes once the burn has started.
         t.fake->OnCall("GetConnectionStatus", [&t](const FakePellix::Call&) {
             // The status is decided anew at each query: 1 until the fake has recorded a burn
             // call, 0 from then on.
             t.fake->SetResult("GetConnectionStatus", t.fake->CountCalls("BurnFirmwareFile") == 0 ? 1 : 0);
         });
     },
     kBurnToCompletion, 0, false,
     [](BurnFirmwareBurnTest& t, const BurnRecord& r) {
         EXPECT_EQ(r.burns, (std::vector<std::string>{BurnCall(t.browsed, "", 0)}));
         // The dialog keeps flags 2 for this kind of segment and neither asks the reset question
         // nor makes a second burn call.
         EXPECT_EQ(r.flags, 2);
         // Once, although every poll finds the link gone; the polls go on.
         EXPECT_EQ(r.boxes, (std::vector<std::string>{"Communication Error during burning."}));
         EXPECT_EQ(r.bar, kBurnBar);
         EXPECT_FALSE(r.downloadEnabled);
         EXPECT_FALSE(r.ended);
         EXPECT_FALSE(r.filesEnabled);
         EXPECT_TRUE(r.closeEnabled);
         // With the link gone there is no drive to resume for; the connection status is updated
         // once instead.
         EXPECT_EQ(r.resumed, 0);
         EXPECT_EQ(t.connectionUpdates, 1);
     }},
    {"MissingCurrentFirmwareFile",
     nullptr,
     {{0, "Validating firmware file", 5}, {45, "The current firmware file is missing.", 0}},
     0,
     false,
     [](BurnFirmwareBurnTest& t, const BurnRecord& r) {
         // The error poll carries a progress of 0, but the bar stays at 5 instead of taking a
         // step.
         EXPECT_EQ(r.bar, (std::vector<int>{5, 5}));
         EXPECT_TRUE(r.pollingStopped);
         EXPECT_EQ(r.currentPath, "");
         // The chosen file is kept as the downgrade, so the user only has to supply the missing
         // current one.
         EXPECT_EQ(r.status,
                   "The Downgrade file selected is " + t.release + "\r\n  The current firmware file is missing.");
         // The box names the release the drive reported, which tells the user which file to look
         // for.
         EXPECT_EQ(r.boxes, (std::vector<std::string>{"Unable to locate the current Firmware(" + std::string(kCurrent) +
                                                      ") on the drive.\n\n\tPlease locate the file."}));
         EXPECT_TRUE(r.filesEnabled);
         EXPECT_TRUE(r.closeEnabled);
     }},
    {"AnotherEngineError",
     nullptr,
     {{0, "Validating firmware file", 5}, {12, "Checksum error in segment 2", 0}},
     0,
     false,
     [](BurnFirmwareBurnTest&, const BurnRecord& r) {
         EXPECT_TRUE(r.pollingStopped);
         EXPECT_EQ(r.status, "Validating firmware file\r\n  Checksum error in segment 2");
         // Any other engine error drops the chosen path, so the next "Download" has to prepare it
         // afresh.
         EXPECT_EQ(r.upgradePath, "");
         EXPECT_TRUE(r.filesEnabled);
         EXPECT_TRUE(r.closeEnabled);
     }},
    {"AFailingPollIsReportedOnceAndPollingGoesOn",
     [](BurnFirmwareBurnTest& t) { t.fake->SetAnswer("GetDriveCommunicationInterface", ValueAnswer(CAN_KVASER)); },
     {{0, "Validating firmware file", 5},
      {kFailingPoll, "", 0},
      {kFailingPoll, "", 0},
      {0, "Writing", 50},
      {0, "Updating firmware completed.", 100}},
     IDOK,
     false,
     [](BurnFirmwareBurnTest& t, const BurnRecord& r) {
         // Two polls in a row fail, but the user sees one box.
         EXPECT_EQ(r.boxes.size(), 1u);
         // The two failing polls leave the bar at 5, and the next good one takes it to 50. The
         // completion starts the reconfiguration at 10, and the repeated last poll then fills the
         // bar to 105.
         EXPECT_EQ(r.bar, (std::vector<int>{5, 5, 5, 50, 10, 105}));
         EXPECT_EQ(r.burns.size(), 2u);
         EXPECT_TRUE(r.pollingStopped);
         EXPECT_TRUE(r.closeEnabled);
         // No access word over CAN.
         EXPECT_EQ(t.fake->CountCalls("SetParameterValueInt"), 0u);
     }},
};

// Checks how texts are joined in the status box and that the box scrolls along with them.
TEST_F(BurnFirmwareTest, TheStatusBoxTakesLinesAndShowsTheLastFive)
{
    struct Case {
        const char* box;
        bool error;
        const char* text;
        const char* expected;
    };
    // An empty status text clears the box, while an empty error adds a bare line break. A lone
    // carriage return inside a status text becomes a full line break with an indent of two spaces,
    // as "three" shows.
    const Case cases[] = {
        {"", false, "Validating firmware file", "Validating firmware file"},
        {"", true, "one\r\ntwo", "one\r\ntwo"},
        {"first", false, "", ""},
        {"first", false, "one\r\ntwo\rthree", "first\r\none\r\ntwo\r\n  three"},
        {"first", false, "Step: one\r\ntwo", "first\r\nStep: one\r\ntwo"},
        {"first", true, "one\r\ntwo", "first\r\none\r\ntwo"},
        {"first", true, "", "first\r\n"},
    };
    CBurnFirmware dialog(Services());
    Run(dialog, [&](CBurnFirmware& d) {
        for (const Case& c : cases) {
            // Empties the box, so each case starts from its own first text and not from the
            // previous result.
            d.AppendStatusLine("");
            if (*c.box)
                d.AppendStatusLine(c.box);
            c.error ? d.AppendErrorLine(c.text) : d.AppendStatusLine(c.text);
            EXPECT_EQ(d.StatusText(), c.expected) << c.box << " + " << c.text;
            // The box itself reads its line breaks back as line feeds.
            std::string shown = c.expected;
            // Removes the carriage return of each pair and leaves the line feed, until no pair
            // remains.
            for (std::size_t at; (at = shown.find("\r\n")) != std::string::npos;)
                shown.erase(at, 1);
            EXPECT_EQ(d.GetDlgItemText(IDC_FIRMWARE_STATUS), shown);
        }
        auto* box = d.GetDlgItemAs<CEdit>(IDC_FIRMWARE_STATUS);
        for (int line = 0; line < 12; ++line) {
            d.AppendStatusLine("Line " + std::to_string(line));
            EXPECT_EQ(box->GetFirstVisibleLine(), std::max(0, box->GetLineCount() - 5));
        }
        // Makes sure that the loop really passed five lines, since otherwise the check above would
        // hold without any scrolling.
        EXPECT_GT(box->GetFirstVisibleLine(), 0);
    });
}

// Runs one entry of kBurnRuns: configures the drive, queues the answers, burns, and hands the
// record to the entry's own check.
TEST_P(BurnFirmwareBurnTest, FollowsTheEngine)
{
    const BurnRun& run = GetParam();
    if (run.configure)
        run.configure(*this);
    // Every box is answered with its button; the run says which it expects.
    for (int i = 0; i < 4; ++i)
        boxes->Answer(IDOK);
    const BurnRecord record = Burn(run);
    // With an answer of 0 nothing is asserted here, so a run that must not be asked checks the
    // count itself.
    if (run.resetAnswer != 0) {
        EXPECT_EQ(record.resetQuestions, 1);
    }
    run.check(*this, record);
}

// Names each test after its run instead of its index, so a failure tells which burn it was.
INSTANTIATE_TEST_SUITE_P(Runs, BurnFirmwareBurnTest, ::testing::ValuesIn(kBurnRuns),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
