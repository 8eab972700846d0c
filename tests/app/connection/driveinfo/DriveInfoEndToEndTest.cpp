// The drive information dialog against the real server object and a
// simulated drive over a pty: a drive whose feature level carries no product
// name has its part number decoded from its board names; one with a product
// name shows it.

#include "AdapterRig.h"

#include "app/connection/DriveInfoDialog.h"
#include "app/resources/DriveInfoResources.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ScriptedMessageBox.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

struct DriveInfoRun {
    const char* name;
    std::uint32_t level;
    std::string productName;
    std::string partNumber;
    std::string longPartNumber;
};

class DriveInfoEndToEnd : public ::testing::TestWithParam<DriveInfoRun> {};

TEST_P(DriveInfoEndToEnd, ThePartNumberOfTheDrive)
{
    const DriveInfoRun& run = GetParam();
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_e2e_driveinfo";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    auto boxes = std::make_shared<ScriptedMessageBox>();
    SetMessageBoxService(boxes);

    adapterrig::AdapterRig rig(512, run.level);
    ASSERT_TRUE(rig.Connect());
    drivesim::DriveProfile profile = rig.Profile();
    profile.controlBoardName = "0SW1234AB7-X1";
    profile.powerBoardName = "1VC10G2A5";
    profile.productName = run.productName;
    rig.Sim().SetBlockImage(drivesim::DriveProfile::kControlBoardIndex, profile.ControlBoardImage());
    rig.Sim().SetBlockImage(drivesim::DriveProfile::kPowerBoardIndex, profile.PowerBoardImage());
    // The server takes the boards' new images from the drive.
    ASSERT_TRUE(rig.Settle(0x230001));
    ASSERT_TRUE(rig.Settle(0x190001));
    // The product name (from level 2) is read on its own.
    if (run.level >= 2) {
        ASSERT_TRUE(rig.Settle(0x23000F));
    }

    DriveInfoServices services{[&] { return rig.pellix; }, [] { return false; }};
    CDriveInfoDialog dialog(services);
    bool opened = false;
    CDialog::SetModalDriver([&](CDialog& shown) {
        opened = true;
        auto& d = static_cast<CDriveInfoDialog&>(shown);
        EXPECT_EQ(d.GetDlgItemText(kv_resources::IDC_INFO_PART_NUMBER), run.partNumber);
        EXPECT_EQ(d.TextOf(CDriveInfoDialog::LongPartNumber), run.longPartNumber);
        EXPECT_EQ(d.GetDlgItemText(kv_resources::IDC_INFO_CONTROL_BOARD), "0SW1234AB7-X1");
        EXPECT_EQ(d.GetDlgItemText(kv_resources::IDC_INFO_POWER_BOARD), "1VC10G2A5");
        EXPECT_EQ(d.GetDlgItemText(kv_resources::IDC_INFO_MOTION_ENGINE), "None");
        shown.EndDialog(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(opened);
    for (const auto& box : boxes->ShownBoxes())
        ADD_FAILURE() << box.text;
    CDialog::SetModalDriver({});
    SetMessageBoxService(nullptr);
}

// Feature level 1: the control board block ends before the product name,
// and the part number is decoded from the board names.
INSTANTIATE_TEST_SUITE_P(
    Drives, DriveInfoEndToEnd,
    ::testing::Values(DriveInfoRun{"WithoutProductName", 1, "", "KSW1234AB10G2AVCS", "KSW1234AB10G2AVCS-X1"},
                      DriveInfoRun{"WithProductName", 54, "QVX Servo 310", "QVX Servo 310", "QVX Servo 310"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
