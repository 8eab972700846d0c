// The Digital Outputs view in the program on the real drive-access server,
// connected over a pty to the simulated drive: an output's active level
// changed in the view and applied is the drive's, read back from the drive,
// and the other outputs' levels stay as they were.

#include <cstdint>
#include <memory>
#include <string>

#include "ShellFixture.h"
#include "app/config/IO_DigitalOutputsView.h"
#include "app/resources/DigitalIOResources.h"
#include "platform/ui/ListCtrl.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

constexpr UINT kDigitalOutputsView = 640;
// The outputs' active levels, a bit an output (set: active high).
constexpr LONG kOutputLevels = 0x110000;

class DigitalOutputsEndToEndTest : public ShellTest {
protected:
    void TearDown() override
    {
        sim.Stop();
        ShellTest::TearDown();
    }
    void StartProgram()
    {
        app = StartWithProjectOnPort(sim.StartPty());
        ASSERT_TRUE(app->IsServerReady());
        app->GetPellix(pellix);
    }
    // The value the drive holds now, read from it.
    LONG DriveInt(LONG code)
    {
        ULONG handle = 0, status = 0, sent = 0;
        LONG queued = 0;
        EXPECT_EQ(pellix->ReadParameterVerifiedFromDrive(code, &handle, &queued), S_OK);
        EXPECT_EQ(queued, 1);
        EXPECT_EQ(pellix->MessageVerifiedSentStatus(handle, &status, 10000, &sent), S_OK);
        EXPECT_EQ(sent, 1u);
        LONG value = -1;
        PARAMETER_ERRORS error = PARAMETER_OK;
        EXPECT_EQ(pellix->GetParameterValueInt(code, &value, &error), S_OK);
        return value;
    }

    // The whole simulated drive, as the simulator program builds it.
    drivesim::SimulatedDrive drive;
    drivesim::DriveSimulator& sim = drive.Sim();
    std::unique_ptr<TestApp> app;
    CComPtr<IPellix> pellix;
};

TEST_F(DigitalOutputsEndToEndTest, AnOutputsActiveLevelAppliedIsTheDrivesAndTheOthersStay)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const auto before = static_cast<std::uint32_t>(DriveInt(kOutputLevels));

    auto* view = dynamic_cast<CIO_DigitalOutputsView*>(app->OpenView(kDigitalOutputsView));
    ASSERT_NE(view, nullptr);
    auto* list = view->GetDlgItemAs<CListCtrl>(kv_resources::IDC_DO_ASSIGNMENTS);
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->GetItemCount(), 1) << "the drive offers no outputs";
    // The first output, to the other level.
    const bool wasHigh = (before & 1u) != 0;
    list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    view->CheckRadioButton(kv_resources::IDC_DIO_ACTIVE_LOW, kv_resources::IDC_DIO_ACTIVE_HIGH,
                           wasHigh ? kv_resources::IDC_DIO_ACTIVE_LOW : kv_resources::IDC_DIO_ACTIVE_HIGH);
    view->OnActiveLevelClicked();
    EXPECT_EQ(list->GetItemText(0, 1), wasHigh ? "Low" : "High");
    ASSERT_TRUE(view->IsModified());
    view->SendMessage(WM_COMMAND, 1, 0);
    PumpEvents();
    EXPECT_FALSE(view->IsModified());

    const auto after = static_cast<std::uint32_t>(DriveInt(kOutputLevels));
    EXPECT_EQ(after, before ^ 1u) << "before " << before << ", after " << after;
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
