// The drive information dialog against the real server object and a
// simulated drive over a pty: a drive whose feature level carries no product
// name has its part number decoded from its board names.

#include "AdapterRig.h"

#include "app/connection/DriveInfoDialog.h"
#include "app/resources/DriveInfoResources.h"
#include "app/resources/FirmwareResources.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ScriptedMessageBox.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

TEST(DriveInfoEndToEnd, ADriveWithoutProductNameShowsThePartNumberOfItsBoards)
{
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_e2e_driveinfo";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    kv_resources::RegisterFirmwareResources();
    auto boxes = std::make_shared<ScriptedMessageBox>();
    SetMessageBoxService(boxes);

    // Feature level 1: the control board block ends before the product name.
    adapterrig::AdapterRig rig(512, 1);
    ASSERT_TRUE(rig.Connect());
    drivesim::DriveProfile profile = rig.Profile();
    profile.controlBoardName = "0SW1234AB7-X1";
    profile.powerBoardName = "1VC10G2A5";
    rig.Sim().SetBlockImage(drivesim::DriveProfile::kControlBoardIndex, profile.ControlBoardImage());
    rig.Sim().SetBlockImage(drivesim::DriveProfile::kPowerBoardIndex, profile.PowerBoardImage());
    // The server takes the boards' new images from the drive.
    ASSERT_TRUE(rig.Settle(0x230001));
    ASSERT_TRUE(rig.Settle(0x190001));

    DriveInfoServices services{[&] { return rig.pellix; }, [] { return false; }};
    CDriveInfoDialog dialog(services);
    bool opened = false;
    CDialog::SetModalDriver([&](CDialog& shown) {
        opened = true;
        auto& d = static_cast<CDriveInfoDialog&>(shown);
        EXPECT_EQ(d.GetDlgItemText(kv_resources::IDC_INFO_PART_NUMBER), "KSW1234AB10G2AVCS");
        EXPECT_EQ(d.TextOf(CDriveInfoDialog::LongPartNumber), "KSW1234AB10G2AVCS-X1");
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

}  // namespace
