// The firmware download dialog against the real server object and a
// simulated drive: the identity it reads, and a drive that stops answering
// just before the hardware id is asked for.

#include "AdapterRig.h"
#include "FirmwareFixtures.h"

#include "app/connection/BurnFirmware.h"
#include "app/resources/DriveInfoResources.h"
#include "app/resources/FirmwareResources.h"
#include "platform/ui/AppName.h"
#include "platform/ui/ManualTimerService.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ScriptedFileDialog.h"
#include "platform/ui/ScriptedMessageBox.h"
#include "platform/ui/TreeListCtrl.h"
#include "server/blocks/StoredUserParameters.h"
#include "tests/e2e/firmware/BurnStationSupport.h"
#include "tools/drivesim/BootLoader.h"
#include "tools/drivesim/SimulatedDrive.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <QApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

// The release the builder's drives keep as their firmware's name.
const std::string kFirmwareName = drivesim::DriveSetup().firmwareName;

void EnsureApplication()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "test_e2e_firmware_dialog";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    kv_resources::RegisterFirmwareResources();
}

// Real pauses; after the given one, the action runs.
class PausingClock : public qvx_drive::IDriveClock {
public:
    PausingClock(int after, std::function<void()> action) : after_(after), action_(std::move(action)) {}
    int64_t NowMilliseconds() override { return qvx_drive::GetSteadyDriveClock().NowMilliseconds(); }
    void SleepMilliseconds(int milliseconds) override
    {
        qvx_drive::GetSteadyDriveClock().SleepMilliseconds(milliseconds);
        if (++pauses_ == after_ && action_)
            action_();
    }

private:
    int after_;
    int pauses_ = 0;
    std::function<void()> action_;
};

class BurnFirmwareEndToEnd : public ::testing::Test {
protected:
    // The rig's drive with its storage, unless a test asks for more.
    BurnFirmwareEndToEnd() : BurnFirmwareEndToEnd(storagerig::WithStorage()) {}
    explicit BurnFirmwareEndToEnd(drivesim::DriveBehaviours behaviours) : rig(512, 54, behaviours) {}
    void SetUp() override
    {
        EnsureApplication();
        AfxSetAppName("Kavelin");
        boxes = std::make_shared<ScriptedMessageBox>();
        SetMessageBoxService(boxes);
        CBurnFirmware::LastFirmwareFolder().clear();
        CBurnFirmware::DefaultFirmwareFolder().clear();
        ASSERT_TRUE(rig.Connect());
        // The drive runs its application (the rig's profile leaves it in its
        // boot loader), through its boot loader when it has one.
        drivesim::DriveProfile profile = rig.Profile();
        profile.operationalMode = drivesim::DriveSetup::kApplicationMode;
        if (drivesim::BootLoader* boot = rig.Drive().Boot())
            boot->SetOperationalMode(profile.operationalMode);
        else
            rig.Sim().SetBlockImage(drivesim::DriveProfile::kOperationalModeIndex, profile.OperationalModeImage());
        // The rig's drive holds the session's reference images: it takes the
        // builder's name and firmware release.
        rig.Sim().SetBlockImage(rig.SerialIndexOf(CStoredUserParameters::kBlockId),
                                drivesim::SimulatedDrive::UserParametersImage("Axis 1", kFirmwareName));
    }
    void TearDown() override
    {
        CDialog::SetModalDriver({});
        SetMessageBoxService(nullptr);
        EXPECT_EQ(boxes->Unexpected(), 0);
    }

    BurnFirmwareServices Services(qvx_drive::IDriveClock* clock)
    {
        BurnFirmwareServices services;
        services.pellix = [this] { return rig.pellix; };
        services.clock = clock;
        services.startDirectory = "/nonexistent-start";
        return services;
    }

    // The clock of a burn's waits, the server's and the dialog's, with the
    // test's thread taking part; it and the link's reply clock outlive the
    // server object (declared before the rig). Only the burns use them.
    CVirtualBurnClock burnClock;
    CVirtualBurnClock::Participant self{burnClock};
    burnstation::LinkReplyClock replyClock{burnClock};
    drivesim::SimulatorStats sent;
    adapterrig::AdapterRig rig;
    std::shared_ptr<ScriptedMessageBox> boxes;
};

}  // namespace

TEST_F(BurnFirmwareEndToEnd, TheDialogReadsTheDrivesIdentity)
{
    PausingClock clock(0, {});
    CBurnFirmware dialog(Services(&clock));
    ASSERT_FALSE(dialog.ConstructionFailed());
    EXPECT_EQ(dialog.OperationalMode(), 5);
    EXPECT_EQ(dialog.DriveFirmwareName(), kFirmwareName);
    EXPECT_EQ(dialog.SerialNumber(), rig.Profile().serialNumber);
    // The hardware id is what the drive's control board holds.
    ASSERT_TRUE(rig.Settle(0x230000));
    LONG hardwareId = -1;
    PARAMETER_ERRORS error{};
    ASSERT_EQ(rig.pellix->GetParameterValueInt(0x230000, &hardwareId, &error), S_OK);
    EXPECT_EQ(dialog.HardwareId(), hardwareId);
}

TEST_F(BurnFirmwareEndToEnd, ASilentDriveDelaysTheDialogByTheDeadlineOnly)
{
    // The drive stops answering after the firmware name was read, before the
    // hardware id is asked for.
    PausingClock clock(3, [this] { rig.Sim().SetSilent(true); });
    const auto start = std::chrono::steady_clock::now();
    CBurnFirmware dialog(Services(&clock));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(dialog.ConstructionFailed());
    EXPECT_EQ(dialog.DriveFirmwareName(), kFirmwareName);
    // Three pauses of 200 ms, then one wait on the hardware id's ticket that
    // ends with the ticket or at its deadline; the dialog then opens.
    EXPECT_GE(took, std::chrono::milliseconds(600));

    bool opened = false;
    CDialog::SetModalDriver([&](CDialog& shown) {
        opened = true;
        rig.Sim().SetSilent(false);
        shown.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(opened);
}

namespace {

// The dialog's pauses on the burn's clock, each kept with its length.
class BurnClockPauses : public qvx_drive::IDriveClock {
public:
    explicit BurnClockPauses(CVirtualBurnClock& clock) : clock_(clock) {}
    int64_t NowMilliseconds() override { return clock_.Elapsed(); }
    void SleepMilliseconds(int milliseconds) override
    {
        if (milliseconds <= 0)
            return;
        pauses_.push_back(milliseconds);
        clock_.WaitUntil(clock_.After(std::chrono::milliseconds(milliseconds)), [] { return false; });
    }
    const std::vector<int>& Pauses() const { return pauses_; }

private:
    CVirtualBurnClock& clock_;
    std::vector<int> pauses_;
};

// A burn through the real server object in virtual time: the engine's
// steps and sleeps, the communication thread's reply waits, the dialog's
// pauses and its timer 20 (advanced by hand by each period) all wait on one
// clock, which moves only while the link has nothing queued or in flight.
// The drive stays silent for 4 s of that clock after each reboot it
// answered, so a wait for the reboot that fell short would leave the mode
// read after it unanswered.
class BurnFirmwareEndToEndBurn : public BurnFirmwareEndToEnd {
protected:
    static constexpr std::chrono::milliseconds kRebootSilence{4000};

    // The rig's drive with its boot loader.
    static drivesim::DriveBehaviours WithBootLoader()
    {
        drivesim::DriveBehaviours behaviours = storagerig::WithStorage();
        behaviours.bootLoader = true;
        return behaviours;
    }
    BurnFirmwareEndToEndBurn() : BurnFirmwareEndToEnd(WithBootLoader()) {}

    void SetUp() override
    {
        BurnFirmwareEndToEnd::SetUp();
        previousTimers = SetTimerService(timers);
        SetFileDialogService(files);
        boot = rig.Drive().Boot();
        boot->SetRebootSilence(kRebootSilence, [this] { return burnClock.Now(); });
        burnstation::FollowDrive(replyClock, rig.Sim(), sent);
        burnstation::UseClocks(static_cast<CPellix*>(rig.pellix.p)->Session(), burnClock, replyClock);
        // A single MAIN segment in a folder whose name has capitals.
        KffSegment segment;
        segment.beginLine = "[MAIN SEGMENT BEGIN]";
        segment.image = image;
        path = CKffWriter::Write(start.Path() + "/Main Segment.DFF", CKffWriter::Segment(segment));
    }

    void TearDown() override
    {
        SetTimerService(previousTimers);
        SetFileDialogService(nullptr);
        BurnFirmwareEndToEnd::TearDown();
    }

    // Runs the dialog: chooses the file, sets the check box, presses
    // "Download" and follows the burn until the timer stops or the dialog
    // ends. Answers the reset question with `answer`.
    void Burn(int answer, bool closeOnCompletion)
    {
        BurnFirmwareServices services = Services(&pauses);
        services.startDirectory = start.Path();
        CBurnFirmware dialog(services);
        ASSERT_FALSE(dialog.ConstructionFailed());
        CDialog::SetModalDriver([&](CDialog& shown) {
            if (shown.GetTemplateID() == kv_resources::IDD_DRIVE_RESET) {
                ++questions;
                modeWritesAtQuestion = ModeWrites();
                shown.EndDialog(answer);
                return;
            }
            auto& d = static_cast<CBurnFirmware&>(shown);
            files->Answer(path);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(kv_resources::IDC_FIRMWARE_BROWSE_FILE, BN_CLICKED), 0);
            CTreeListCtrl& list = *d.FirmwareList();
            for (HTREEITEM group = list.GetRootItem(); group; group = list.GetNextSiblingItem(group))
                for (HTREEITEM item = list.GetChildItem(group); item; item = list.GetNextSiblingItem(item))
                    if (list.GetItemText(item, 1) == path)
                        list.SelectItem(item);
            MSG click{list.GetSafeHwnd(), WM_LBUTTONUP, 0, 0, 0};
            d.PreTranslateMessage(&click);
            ASSERT_EQ(d.SelectedPath(), path);
            d.CheckDlgButton(kv_resources::IDC_FIRMWARE_CLOSE_ON_COMPLETION, closeOnCompletion ? 1 : 0);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(kv_resources::IDC_FIRMWARE_DOWNLOAD, BN_CLICKED), 0);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!d.HasEnded() && std::chrono::steady_clock::now() < deadline) {
                const UINT period = timers->Interval(d.GetSafeHwnd(), 20);
                if (period == 0)
                    break;
                burnClock.WaitUntil(burnClock.After(std::chrono::milliseconds(period)), [] { return false; });
                timers->Advance(period);
            }
            ended = d.HasEnded();
            status = d.StatusText();
            if (!d.HasEnded())
                d.EndDialog(IDCANCEL);
        });
        dialog.DoModal();
        CDialog::SetModalDriver({});
        burned = dialog.HasBurned();
    }

    // The dialog's last `count` pauses, in milliseconds of the burn's clock.
    std::vector<int> LastPauses(std::size_t count) const
    {
        const std::vector<int>& all = pauses.Pauses();
        return std::vector<int>(all.end() - static_cast<std::ptrdiff_t>(std::min(count, all.size())), all.end());
    }

    // Writes of the operational-mode block the drive took.
    std::size_t ModeWrites()
    {
        std::size_t count = 0;
        for (const auto& entry : rig.Sim().Journal())
            if (entry.request.index == drivesim::DriveProfile::kOperationalModeIndex &&
                (entry.request.operation & 0xC3) == 2)
                ++count;
        return count;
    }

    BurnClockPauses pauses{burnClock};
    std::shared_ptr<ManualTimerService> timers = std::make_shared<ManualTimerService>();
    std::size_t modeWritesAtQuestion = 0;
    std::shared_ptr<ITimerService> previousTimers;
    std::shared_ptr<ScriptedFileDialog> files = std::make_shared<ScriptedFileDialog>();
    drivesim::BootLoader* boot = nullptr;
    FirmwareFolder start{"Start Folder"};
    const std::string image = burnstation::ZeroSumImage(72 * 2, 0x5A);
    std::string path;
    int questions = 0;
    bool ended = false;
    bool burned = false;
    std::string status;
};

TEST_F(BurnFirmwareEndToEndBurn, AnsweredYesTheServerReconfiguresAndTheDialogSeesTheEnd)
{
    Burn(IDOK, true);
    SCOPED_TRACE(status);
    EXPECT_TRUE(burned);
    EXPECT_EQ(questions, 1);
    // A segment file clears "close on completion": the dialog stays open with
    // the end of the server's reconfiguration in its status box.
    EXPECT_FALSE(ended);
    EXPECT_EQ(boot->Area(0x2222), std::vector<std::uint8_t>(image.begin(), image.end()));
    const std::string end = "Drive communication rate is 115200 bits/s.\r\n  Updating firmware completed.";
    ASSERT_GE(status.size(), end.size());
    EXPECT_EQ(status.substr(status.size() - end.size()), end);
    // After the server's end the dialog pauses 3 s before the drive-data
    // users resume.
    EXPECT_EQ(LastPauses(1), std::vector<int>{3000});
}

TEST_F(BurnFirmwareEndToEndBurn, AnsweredNoTheDialogRebootsAndWritesTheProjectBack)
{
    const int rebootsBefore = boot->Reboots();
    Burn(IDCANCEL, false);
    SCOPED_TRACE(status);
    EXPECT_TRUE(burned);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(boot->Area(0x2222), std::vector<std::uint8_t>(image.begin(), image.end()));
    EXPECT_GT(boot->Reboots(), rebootsBefore);
    // The dialog's reboot: a write of the operational-mode block, after the
    // question.
    EXPECT_GT(ModeWrites(), modeWritesAtQuestion);
    EXPECT_EQ(status,
              "Reconfiguring drive:\r\n    Rebooting the drive.\r\n    Writing the project to the drive.\r\n    "
              "Storing the drive parameters.\r\n  Drive communication rate is 115200 bits/s.\r\n  Updating "
              "firmware completed.");
    // The dialog's own reboot: 5 s for the drive to come back, 200 ms for
    // the mode read after it, then 3 s before the drive-data users resume.
    EXPECT_EQ(LastPauses(3), (std::vector<int>{5000, 200, 3000}));
}

}  // namespace
