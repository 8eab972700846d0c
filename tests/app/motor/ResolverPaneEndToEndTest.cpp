// The resolver pane in the program on the real drive-access server,
// connected over a pty to the simulated drive, hosted in a plain parent (the
// Motor page does not embed it yet): its apply writes the resolver
// resolution and the stored motor data block with the resolver as the motor
// feedback device, and the drive holds them when they are read back.

// The server's store first: Qt's keyword macros would rename its members.
#include "server/store/DriveParameterStore.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "ShellFixture.h"
#include "app/motor/MotorConfResolverPane.h"
#include "app/motor/MotorFeedbackObject.h"
#include "app/resources/MotorFeedbackResources.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ResourceTable.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

using namespace kv_resources;

constexpr UINT kHostTemplate = 9472;
constexpr DlgTemplate kHost{kHostTemplate, "Motor", 0, 0, 180, 130, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, {}};
constexpr LONG kResolverResolution = 0x420005;
constexpr LONG kResolverBlock = 0x40420000;
constexpr LONG kMotorDataBlock = 0x402D0000;
constexpr LONG kFeedbackDevice = 0x2D0003;
constexpr LONG kCycles = 0x2D0077;
// The drive's serial indices of the two blocks.
constexpr std::uint16_t kResolverSerial = 0x32;
constexpr std::uint16_t kMotorDataSerial = 0xE4;

class ResolverPaneEndToEndTest : public ShellTest {
protected:
    void TearDown() override
    {
        sim.Stop();
        ShellTest::TearDown();
    }
    bool ReadVerified(LONG code)
    {
        ULONG handle = 0, status = 0, sent = 0;
        LONG queued = 0;
        if (FAILED(pellix->ReadParameterVerifiedFromDrive(code, &handle, &queued)) || queued != 1)
            return false;
        return SUCCEEDED(pellix->MessageVerifiedSentStatus(handle, &status, 10000, &sent)) && sent == 1;
    }
    LONG Int(LONG code)
    {
        LONG value = -1;
        PARAMETER_ERRORS error = PARAMETER_OK;
        EXPECT_EQ(pellix->GetParameterValueInt(code, &value, &error), S_OK);
        return value;
    }
    void Set(LONG code, LONG value)
    {
        PARAMETER_ERRORS error = PARAMETER_OK;
        EXPECT_EQ(pellix->SetParameterValueInt(code, value, &error), S_OK);
    }
    // A value as the simulated drive's own image of its block holds it, read
    // with a store of the drive's firmware.
    int DriveInt(std::uint16_t serialIndex, std::uint32_t block, std::uint32_t code)
    {
        const std::vector<std::uint8_t> image = sim.GetBlockImage(serialIndex).value_or(std::vector<std::uint8_t>{});
        int value = -1;
        EXPECT_FALSE(image.empty());
        EXPECT_EQ(reference.UnpackReply(block, image, 0), PARAMETER_OK);
        reference.GetParameterValueInt(code, value);
        return value;
    }

    // The whole simulated drive, as the simulator program builds it.
    drivesim::SimulatedDrive drive;
    drivesim::DriveSimulator& sim = drive.Sim();
    CComPtr<IPellix> pellix;
    CDriveParameterStore reference;
};

TEST_F(ResolverPaneEndToEndTest, ApplyWritesTheResolverResolutionAndTheMotorFeedbackDevice)
{
    reference.ApplyFirmwareVersion(drive.Profile().firmwareText, false);
    auto app = StartWithProjectOnPort(sim.StartPty());
    ASSERT_TRUE(app->IsServerReady());
    app->GetPellix(pellix);
    // The drive's values before: another device, the other resolution.
    ASSERT_TRUE(ReadVerified(kMotorDataBlock));
    ASSERT_TRUE(ReadVerified(kResolverBlock));
    ASSERT_NE(Int(kFeedbackDevice), 4);
    Set(kResolverResolution, 1);

    CResourceTable::Instance().AddDialog(kHost);
    CDialog host;
    ASSERT_TRUE(host.CreateIndirect(kHost));
    CMotorFeedbackObject feedback;
    auto pane = std::make_unique<CMotorConfResolverPane>(&host);
    pane->SetFeedbackObject(&feedback);
    ASSERT_TRUE(pane->Create(CMotorConfResolverPane::kTemplateId, &host));
    // "Low Resolution".
    auto* resolution = pane->GetDlgItemAs<CComboBox>(IDC_RES_RESOLUTION);
    ASSERT_NE(resolution, nullptr);
    EXPECT_EQ(resolution->GetCurSel(), 1);
    resolution->SetCurSel(0);
    pane->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_RES_RESOLUTION, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(resolution->m_hWnd));
    pane->Apply();
    EXPECT_EQ(feedback.NumberOfIndices, 1);

    // What the drive holds now: its own images of the two blocks.
    ASSERT_TRUE(ReadVerified(kResolverBlock));
    EXPECT_EQ(DriveInt(kResolverSerial, kResolverBlock, kResolverResolution), 0);
    EXPECT_EQ(DriveInt(kMotorDataSerial, kMotorDataBlock, kFeedbackDevice), 4);
    EXPECT_EQ(DriveInt(kMotorDataSerial, kMotorDataBlock, kCycles), 1);
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    pane->DestroyWindow();
    host.DestroyWindow();
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
