// The firmware download dialog against the real server object and a
// simulated drive: the identity it reads, and a drive that stops answering
// just before the hardware id is asked for.

#include "AdapterRig.h"

#include "app/connection/BurnFirmware.h"
#include "app/resources/FirmwareResources.h"
#include "platform/ui/AppName.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ScriptedMessageBox.h"
#include "server/blocks/StoredUserParameters.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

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

// The stored user parameters: drive name, firmware name, five texts of 32
// bytes and sixteen words (the simulator seals the last one).
std::vector<std::uint8_t> UserImage(const std::string& firmwareName)
{
    std::vector<std::uint8_t> image;
    auto text = [&](const std::string& value) {
        for (std::size_t i = 0; i < 32; ++i)
            image.push_back(i < value.size() ? static_cast<std::uint8_t>(value[i]) : 0);
    };
    text("Axis 1");
    text(firmwareName);
    for (int i = 0; i < 5; ++i)
        text("");
    image.resize(image.size() + 32, 0);
    return image;
}

class BurnFirmwareEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        AfxSetAppName("Kavelin");
        boxes = std::make_shared<ScriptedMessageBox>();
        SetMessageBoxService(boxes);
        CBurnFirmware::LastFirmwareFolder().clear();
        CBurnFirmware::DefaultFirmwareFolder().clear();
        ASSERT_TRUE(rig.Connect());
        drivesim::DriveProfile profile = rig.Profile();
        profile.operationalMode = 5;
        rig.Sim().SetBlockImage(drivesim::DriveProfile::kOperationalModeIndex, profile.OperationalModeImage());
        rig.Sim().SetBlockImage(rig.SerialIndexOf(CStoredUserParameters::kBlockId), UserImage("pvr-7.3.1.0.kff"));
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
    EXPECT_EQ(dialog.DriveFirmwareName(), "pvr-7.3.1.0.kff");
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
    EXPECT_EQ(dialog.DriveFirmwareName(), "pvr-7.3.1.0.kff");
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
