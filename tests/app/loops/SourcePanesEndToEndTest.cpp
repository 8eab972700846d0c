// The Orvane and PWM and direction source panes in the program on the real
// drive-access server, connected over a pty to the simulated drive, hosted in
// a set-up view of the program's own document and frame: what their apply
// leaves in the drive.

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "ShellFixture.h"
#include "SourceHostView.h"
#include "app/editors/FollowingEditor.h"
#include "app/editors/PWMDeviceEditor.h"
#include "app/editors/StepAndDirDeviceEditor.h"
#include "app/loops/CSPWMAndDirectionDialog.h"
#include "app/loops/ConfigForOrvane.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveModel.h"
#include "app/model/PWMDirInput.h"
#include "app/model/PWMInput.h"
#include "app/model/StartupOptionsSettings.h"
#include "app/shell/Kavelin300Doc.h"
#include "app/shell/MDIChildFrame.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/ResourceTable.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

using loops_test::SourceHostView;
using qvx_drive::ControlSource;

constexpr UINT kViewId = 9466;
constexpr StringEntry kStrings[] = {{kViewId, "\nSource Pane Writes"}};
constexpr LONG kSerialNumber = 0x230003;
// The drive's serial indices of the drive configuration and the PWM and
// direction input blocks.
constexpr std::uint16_t kDriveConfigurationIndex = 0xD0;
constexpr std::uint16_t kPwmIndex = 0x42;
// ... and of the power-up, recovery count and set-up software blocks.
constexpr std::uint16_t kPowerUpIndex = 0x08;
constexpr std::uint16_t kRecoveryIndex = 0x68;
constexpr std::uint16_t kSoftwareIndex = 0xE1;

class SourcePanesEndToEndTest : public ShellTest {
protected:
    void TearDown() override
    {
        sim.Stop();
        ShellTest::TearDown();
    }
    void StartProgram()
    {
        app = StartConnectedOnPort(sim.StartPty());
        ASSERT_TRUE(app->IsServerReady());
        app->GetPellix(pellix);
        app->SetProjectActive(1);
        app->SetAccessLevel(0);
        // The program's own Orvane monitor, made with the drive objects.
        app->realOrvaneMonitor = true;
        app->ReleaseDriveObjects();
        LONG result = 0;
        ASSERT_EQ(pellix->ReadProjectFromDrive(&result), S_OK);
        ASSERT_EQ(result, 1);
        SourceHostView::AddTemplate();
        CResourceTable::Instance().AddStrings(kStrings);
        app->AddDocTemplate(new CMultiDocTemplate(kViewId, RUNTIME_CLASS(CKavelin300Doc), RUNTIME_CLASS(CMDIChildFrame),
                                                  RUNTIME_CLASS(SourceHostView)));
        app->GetTransferManager()->EnsureTransfer(13);
    }
    qvx_drive::CommandConfiguration& Command(int index)
    {
        return *app->GetEditedModel()->GetControl().GetDriveConfiguration().GetConfiguration(index);
    }
    // Everything queued before has been answered.
    bool Settle()
    {
        ULONG handle = 0, status = 0, sent = 0;
        LONG queued = 0;
        if (FAILED(pellix->ReadParameterVerifiedFromDrive(kSerialNumber, &handle, &queued)) || queued != 1)
            return false;
        return SUCCEEDED(pellix->MessageVerifiedSentStatus(handle, &status, 10000, &sent)) && sent == 1;
    }
    LONG Cached(LONG code)
    {
        LONG value = -1;
        PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
        EXPECT_EQ(pellix->GetParameterValueInt(code, &value, &error), S_OK);
        return value;
    }
    void Cache(LONG code, LONG value)
    {
        PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
        ASSERT_EQ(pellix->SetParameterValueInt(code, value, &error), S_OK);
    }
    // The serial indices the drive was asked to write, oldest first.
    std::vector<std::uint16_t> WrittenIndices() const
    {
        std::vector<std::uint16_t> indices;
        for (const drivesim::JournalEntry& entry : sim.Journal()) {
            if (entry.request.operation == drivesim::kOperationWrite)
                indices.push_back(entry.request.index);
        }
        return indices;
    }

    // The whole simulated drive, as the simulator program builds it.
    drivesim::SimulatedDrive drive;
    drivesim::DriveSimulator& sim = drive.Sim();
    std::unique_ptr<TestApp> app;
    CComPtr<IPellix> pellix;
};

TEST_F(SourcePanesEndToEndTest, TheOrvaneApplyLeavesTheLibrarysSettingsInTheDrive)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // Hardware over voltage disables the drive and recovers three times.
    Cache(0x28002F, 1);
    Cache(0x2B0002, 3);
    const LONG address = Cached(0x460000);

    auto* host = dynamic_cast<SourceHostView*>(app->OpenView(kViewId));
    ASSERT_NE(host, nullptr);
    auto* pane = host->EmbedCommandPane<CConfigForOrvane>(0);
    ASSERT_NE(pane, nullptr);
    const std::vector<std::string> lines = pane->GetChangeLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Hardware Over Voltage - Latched"), lines.end());

    sim.ClearJournal();
    const std::size_t boxesBefore = boxes->ShownBoxes().size();
    EXPECT_TRUE(pane->Apply());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(boxes->ShownBoxes().size(), boxesBefore);
    EXPECT_TRUE(app->IsOrvaneEnabled());
    // Over the serial link the drive was written the start-up options, the
    // recovery counts and the flag, in that order. The CANopen blocks (COB-IDs,
    // PDO configuration, the CANopen command) have no serial index: the server
    // keeps them in its cache only.
    EXPECT_EQ(WrittenIndices(), (std::vector<std::uint16_t>{kPowerUpIndex, kRecoveryIndex, kSoftwareIndex}));
    const std::map<LONG, LONG> cached = {
        {0x490008, address + 0x530}, {0x490014, 0x500}, {0x4A0011, 0xFF}, {0x4A001D, 0xFF}, {0x4D000B, 1}};
    for (const auto& [code, value] : cached)
        EXPECT_EQ(Cached(code), value) << std::hex << code;

    // What the drive holds: the cache is changed, then read back from it.
    const std::map<LONG, LONG> expected = {{0x2B0002, 0}, {0x2A0000, 1}, {0x240029, 1}};
    for (const auto& [code, value] : expected) {
        Cache(code, value == 0 ? 2 : value - 1);
        ASSERT_NE(Cached(code), value) << std::hex << code;
    }
    LONG result = 0;
    ASSERT_EQ(pellix->ReadProjectFromDrive(&result), S_OK);
    ASSERT_EQ(result, 1);
    for (const auto& [code, value] : expected)
        EXPECT_EQ(Cached(code), value) << std::hex << code;

    // The program's Orvane monitor sees the flag: a start-up change that
    // enables the bridge at power-up is asked about, and refused.
    int asked = 0;
    const CDialog::ModalDriver previous = CDialog::SetModalDriver([&](CDialog& dialog) {
        ++asked;
        dialog.EndDialog(IDCANCEL);
    });
    app->GetEditedModel()->GetControl().GetStartupOptions().SetSoftwareEnable(true);
    EXPECT_FALSE(app->GetTransferManager()->ApproveChange(39));
    CDialog::SetModalDriver(previous);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(app->GetEditedModel()->GetControl().GetStartupOptions().GetSoftwareEnable());
}

TEST_F(SourcePanesEndToEndTest, ThePwmApplyWritesTheDriveConfigurationFirstWhenTheSourceMovedAway)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // The simulated drive's board lists no PWM input; this test's board
    // has one, so that the pane's editor has a device to edit.
    for (qvx_drive::DriveModel* model : {app->GetDriveValuesModel(), app->GetEditedModel()}) {
        model->GetControlBoard().GetBoard().AddSignal(std::make_unique<qvx_drive::PWMInput>());
        model->GetControlBoard().GetBoard().AddSignal(std::make_unique<qvx_drive::PWMDirInput>());
    }
    auto* host = dynamic_cast<SourceHostView*>(app->OpenView(kViewId));
    ASSERT_NE(host, nullptr);
    auto* pane = host->EmbedCommandPane<CCSPWMAndDirectionDialog>(0);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->Editor(), nullptr);
    ASSERT_TRUE(pane->Editor()->ChangeDouble(PWMDeviceEditor::kOffset, 12.5));

    // Still PWM and direction: the PWM parameters alone.
    sim.ClearJournal();
    EXPECT_TRUE(pane->Apply());
    ASSERT_TRUE(Settle());
    std::vector<std::uint16_t> written = WrittenIndices();
    EXPECT_EQ(std::count(written.begin(), written.end(), kPwmIndex), 1);
    EXPECT_EQ(std::count(written.begin(), written.end(), kDriveConfigurationIndex), 0);

    // Moved away before the apply: the drive configuration first.
    Command(0).SetSource(0, ControlSource(qvx_drive::kSourceAnalogInput, 0));
    ASSERT_TRUE(pane->Editor()->ChangeDouble(PWMDeviceEditor::kOffset, 25.0));
    sim.ClearJournal();
    EXPECT_TRUE(pane->Apply());
    ASSERT_TRUE(Settle());
    written = WrittenIndices();
    const auto configuration = std::find(written.begin(), written.end(), kDriveConfigurationIndex);
    const auto pwm = std::find(written.begin(), written.end(), kPwmIndex);
    ASSERT_NE(configuration, written.end());
    ASSERT_NE(pwm, written.end());
    EXPECT_LT(configuration, pwm);
}

}  // namespace
}  // namespace shell_test
