// The Motor page in the program, connected through the real drive-access
// server to the drive simulator over a pty: the page opened by its command,
// a new peak current and pole count applied through "Apply Changes" on an
// enabled drive land in the drive's blocks after the bridge went off, and
// the parameters are stored once; then brake control switched on writes the
// brake block and the event actions.

// The server's store first: Qt's keyword macros would rename its members.
#include "server/store/DriveParameterStore.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "ShellFixture.h"
#include "app/motor/AutoCommutationData.h"
#include "app/motor/CommutationPane.h"
#include "app/motor/CommutationParametersForm.h"
#include "app/motor/MotorBrakingPane.h"
#include "app/motor/MotorDataView.h"
#include "app/motor/MotorPMPane.h"
#include "app/motor/UniversalEncoderPane.h"
#include "app/resources/MotorResources.h"
#include "app/shell/MainFrame.h"
#include "platform/ui/Button.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/NonVolatileMemory.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

using namespace kv_resources;

constexpr UINT kOpenMotorPage = 1022;
// Bits 16 to 23 of a code name its block, so the poles and the peak current share block
// 0x401E0000, while the peak limit lies in 0x40030000.
constexpr std::uint32_t kPoles = 0x1E000F;
constexpr std::uint32_t kPeakCurrent = 0x1E0007;
constexpr std::uint32_t kPeakLimit = 0x30006;
constexpr std::uint32_t kCommutationType = 0x2D0004;
constexpr std::uint32_t kMotorFeedbackDeviceCode = 0x2D0003;
constexpr std::uint32_t kVelocityCode = 0x1D004B;
constexpr std::uint32_t kAppliedDelay = 0x440000;
// Already a block code: BlockOf returns it unchanged, so it can be handed to Image like a
// parameter code.
constexpr std::uint32_t kEventActionsBlock = 0x40280000;
constexpr std::uint16_t kInhibitBit = 0x0001;

// Runs the shell against a simulated drive and checks the result on the drive's side. The page's
// changes travel through the server and the pty into the simulator's block images; the tests
// unpack those images with a parameter store of their own, so a value that stopped in the server
// would not pass. StartConnected must come before any other helper, and Settle before an image is
// compared.
class MotorPageEndToEndTest : public ShellTest {
protected:
    void TearDown() override
    {
        // The server reference goes before the application exits, and the application before the
        // simulator stops, so that the connection still has its other end while the program
        // closes. Both checks allow for a test that failed before either was made.
        if (app) {
            pellix.Release();
            app->ExitInstance();
            app.reset();
        }
        if (drive)
            drive->Sim().Stop();
        ShellTest::TearDown();
    }
    void StartConnected()
    {
        // The profile's images and the drive's non-volatile memory: the page
        // writes and stores the motor blocks.
        drivesim::DriveSetup setup = drivesim::DriveSetup::ProfileOnly(profile);
        // Has to be set before the setup is moved into the drive; the store counts the tests wait
        // for come from this memory.
        setup.behaviours.nonVolatileMemory = true;
        drive.emplace(std::move(setup));
        memory = drive->Memory();
        // The decoding store is given the same firmware version as the simulated drive, so that
        // both go by one parameter layout.
        reference.ApplyFirmwareVersion(profile.firmwareText, false);
        app = StartConnectedOnPort(sim().StartPty());
        ASSERT_TRUE(app->IsServerReady());
        app->SetAccessLevel(0);
        app->SetProjectActive(1);
        frame = app->Frame();
        ASSERT_NE(frame, nullptr);
        app->GetPellix(pellix);
        ASSERT_TRUE(pellix);
        LONG read = 0;
        // Success of the call is not enough: the separate result must also say that the project
        // was read.
        ASSERT_EQ(pellix->ReadProjectFromDrive(&read), S_OK);
        ASSERT_EQ(read, 1);
    }
    static bool WaitUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The condition is tested before the clock, so one that already holds returns without
        // sleeping, and one that comes true during the last sleep still counts.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    // Every request queued before it has reached the drive.
    bool Settle()
    {
        ULONG handle = 0, status = 0, sent = 0;
        LONG queued = 0;
        // A verified read is used as a marker: it queues behind the earlier requests, so once it
        // is reported as sent they have gone out too. A read that was not queued gives no marker
        // and fails.
        if (FAILED(pellix->ReadParameterVerifiedFromDrive(0x230003, &handle, &queued)) || queued != 1)
            return false;
        return SUCCEEDED(pellix->MessageVerifiedSentStatus(handle, &status, 10000, &sent)) && sent == 1;
    }
    // Keeps bits 16 to 23 and sets the block bit: 0x1E000F gives 0x401E0000.
    static std::uint32_t BlockOf(std::uint32_t code) { return 0x40000000u | (code & 0x00FF0000u); }
    std::vector<std::uint8_t> Image(std::uint32_t code)
    {
        // An address of 0 means that this kind of request has no descriptor for the block, and the
        // other kind is tried. The low byte of the address selects the simulator's image; a block
        // without one comes back empty.
        std::uint32_t address = reference.GetRequestDescriptor(1, BlockOf(code)).address;
        if (address == 0)
            address = reference.GetRequestDescriptor(0, BlockOf(code)).address;
        return sim().GetBlockImage(static_cast<std::uint16_t>(address & 0xFF)).value_or(std::vector<std::uint8_t>{});
    }
    bool ReadDrive(std::uint32_t code)
    {
        const std::vector<std::uint8_t> image = Image(code);
        // Unpacks the whole block into the reference store, so its getters then give the drive's
        // values. An empty image counts as a failed read.
        return !image.empty() && reference.UnpackReply(BlockOf(code), image, 0) == PARAMETER_OK;
    }
    int DriveInt(std::uint32_t code)
    {
        int value = -1;
        // A failed read marks the test as failed but does not end it.
        EXPECT_TRUE(ReadDrive(code));
        reference.GetParameterValueInt(code, value);
        return value;
    }
    float DriveFloat(std::uint32_t code)
    {
        float value = -1;
        EXPECT_TRUE(ReadDrive(code));
        reference.GetParameterValueFloat(code, value);
        return value;
    }

    drivesim::DriveProfile profile;
    std::optional<drivesim::SimulatedDrive> drive;
    // Valid only once StartConnected has made the drive, as it dereferences the optional.
    drivesim::DriveSimulator& sim() { return drive->Sim(); }
    // Points into the drive, as frame does into the application; neither is owned here.
    drivesim::NonVolatileMemory* memory = nullptr;
    CDriveParameterStore reference;
    std::unique_ptr<TestApp> app;
    TestMainFrame* frame = nullptr;
    CComPtr<IPellix> pellix;
};

TEST_F(MotorPageEndToEndTest, AnAppliedMotorReachesTheDriveAfterTheBridgeIsOffAndIsStoredOnce)
{
    StartConnected();
    frame->SetDriveEnabledFlag(true);
    PARAMETER_ERRORS error{};
    // The limit is put at 8, above the peak current of 4 entered below, and the image taken next
    // is the base for showing that the apply rewrote the limit's block.
    ASSERT_EQ(pellix->SetParameterValueDouble(kPeakLimit, 8.0, &error), S_OK);
    const std::vector<std::uint8_t> limitBlockBefore = Image(kPeakLimit);

    frame->SendMessage(WM_COMMAND, kOpenMotorPage);
    auto* view = dynamic_cast<CMotorDataView*>(app->FindOpenView("Motor"));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetPMPane(), nullptr);
    // A freshly opened page must be unmodified, or the check after the two edits would prove
    // nothing.
    EXPECT_FALSE(view->IsModified());
    view->GetPMPane()->Edit(IDC_PM_PEAK).SetWindowText("4");
    view->GetPMPane()->Edit(IDC_PM_POLES).SetWindowText("6");
    ASSERT_TRUE(view->IsModified());

    // The count before the apply is the index of the first control word the apply causes.
    const std::size_t wordsBefore = sim().ReceivedControlWords().size();
    // Scripted beforehand, because the question is asked while ValidateAndApply runs.
    boxes->Answer(IDYES);
    view->ValidateAndApply();
    ASSERT_TRUE(WaitUntil([&] { return memory->StoresAccepted() == 1; })) << "no store reached the drive";
    ASSERT_TRUE(Settle());

    const std::vector<std::uint16_t> words = sim().ReceivedControlWords();
    ASSERT_GT(words.size(), wordsBefore);
    // Only the first new word is tested, since the order matters: the inhibit bit has to be set
    // before anything else is commanded.
    EXPECT_NE(words[wordsBefore] & kInhibitBit, 0) << "the bridge went off first";
    EXPECT_EQ(DriveFloat(kPoles), 6.0f);
    EXPECT_EQ(DriveFloat(kPeakCurrent), 4.0f);
    EXPECT_NE(Image(kPeakLimit), limitBlockBefore);
    EXPECT_EQ(DriveInt(kCommutationType), 2);
    EXPECT_EQ(DriveInt(kVelocityCode), 0x0201);
    EXPECT_FALSE(view->IsModified());
    // Asked again after the queue has drained, so that a second store following the first would
    // show.
    EXPECT_EQ(memory->StoresAccepted(), 1);

    // Brake control on: the brake block and the event actions.
    CMotorBrakingPane* braking = view->GetBrakingPane();
    ASSERT_NE(braking, nullptr);
    const std::vector<std::uint8_t> actionsBefore = Image(kEventActionsBlock);
    boxes->Answer(IDYES);
    braking->CheckDlgButton(IDC_BRAKE_CONTROL, BST_CHECKED);
    // CheckDlgButton changes the box without notifying its parent, so the click notification that
    // the pane acts on is sent by hand.
    braking->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BRAKE_CONTROL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(braking->GetDlgItem(IDC_BRAKE_CONTROL)));
    braking->AppliedDelayEdit().SetWindowText("300");
    ASSERT_TRUE(view->IsModified());
    // The second apply runs with the drive flagged as disabled, unlike the first.
    frame->SetDriveEnabledFlag(false);
    view->ApplyChanges();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(DriveInt(kAppliedDelay), 300);
    // Shows only that the block's bytes changed, not which actions were set.
    EXPECT_NE(Image(kEventActionsBlock), actionsBefore);
}

// The commutation pane and its advanced settings against the simulated
// drive: what the reset, the dialog's Apply and the page's apply leave in
// the drive's blocks.
class CommutationEndToEndTest : public MotorPageEndToEndTest {
protected:
    // The server's own record of a value, the counterpart of DriveInt, which reads the drive's
    // image.
    int ServerInt(std::uint32_t code)
    {
        LONG value = -1;
        PARAMETER_ERRORS error{};
        EXPECT_EQ(pellix->GetParameterValueInt(code, &value, &error), S_OK);
        return value;
    }
    CCommutationPane* OpenPage()
    {
        frame->SendMessage(WM_COMMAND, kOpenMotorPage);
        view = dynamic_cast<CMotorDataView*>(app->FindOpenView("Motor"));
        // Null when the page did not open; the tests assert on the pane before they use it or the
        // view.
        return view != nullptr ? view->GetCommutationPane() : nullptr;
    }
    CMotorDataView* view = nullptr;
};

TEST_F(CommutationEndToEndTest, ResetCommutationWritesTheDefaultsIntoTheDriveAndStoresOnce)
{
    StartConnected();
    CCommutationPane* pane = OpenPage();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->GetDlgItem(IDC_COMM_RESET)->IsWindowEnabled());
    // Stores are counted from here, so the test does not depend on the drive starting at zero.
    const int storesBefore = memory->StoresAccepted();
    boxes->Answer(IDYES);
    pane->GetDlgItemAs<CButton>(IDC_COMM_RESET)->Click();
    ASSERT_TRUE(WaitUntil([&] { return memory->StoresAccepted() == storesBefore + 1; })) << "no store";
    ASSERT_TRUE(Settle());
    // These codes lie in two blocks, 0x402D0000 and 0x40030000, so the reset has to have written
    // both.
    for (const std::uint32_t code : {0x2D0009u, 0x2D000Bu, 0x3001Au})
        EXPECT_EQ(DriveInt(code), 3640) << code;
    for (const std::uint32_t code : {0x2D000Au, 0x2D000Cu, 0x3001Bu})
        EXPECT_EQ(DriveInt(code), 182) << code;
    // The hall table, the angles and the synchronisation word as the reset
    // set them in the server.
    for (std::uint32_t code = 0x3001E; code <= 0x30026; ++code)
        EXPECT_EQ(DriveInt(code), ServerInt(code)) << code;
    for (const std::uint32_t code : {0x3002Cu, 0x30010u, 0x2D0005u, 0x2D0007u})
        EXPECT_EQ(DriveInt(code), ServerInt(code)) << code;
    EXPECT_EQ(memory->StoresAccepted(), storesBefore + 1);
}

TEST_F(CommutationEndToEndTest, TheAdvancedSettingsAndThePageApplyReachTheDriveAndTheServersRecord)
{
    StartConnected();
    CCommutationPane* pane = OpenPage();
    ASSERT_NE(pane, nullptr);
    // Must be in place before the click below, because the dialog is shown, filled in and closed
    // while SendMessage runs. OK comes last, as it ends the dialog.
    onDialog = [](CDialog& dialog) {
        dialog.SetDlgItemText(IDC_CP_HALL_ANGLE3, "45.0");
        dialog.SetDlgItemText(IDC_CP_MASK, "01111110");
        dialog.SetDlgItemText(IDC_CP_HALL_ERROR, "10");
        dialog.SetDlgItemText(IDC_CP_TOL_HALL, "7.5");
        dialog.SetDlgItemText(IDC_CP_SINCOS, "0.5");
        dialog.GetDlgItemAs<CButton>(IDC_CP_APPLY)->Click();
        dialog.GetDlgItemAs<CButton>(IDOK)->Click();
    };
    CRect client;
    pane->GetClientRect(&client);
    // Dialogs shown earlier are dropped, so the comparison below demands exactly this one.
    dialogsShown.clear();
    // The settings open on a right click with Control held, here 5 pixels in from the pane's top
    // right corner.
    pane->SendMessage(WM_RBUTTONDOWN, MK_CONTROL, MAKELPARAM(client.right - 5, 5));
    onDialog = {};
    ASSERT_EQ(dialogsShown, std::vector<UINT>{IDD_COMMUTATION_PARAMETERS});
    ASSERT_TRUE(Settle());
    // Angles are held as 65535 steps to 360 degrees, cut to whole numbers: 45 degrees is 8191.875
    // and becomes 8191, 10 degrees is 1820.4 and becomes 1820. The mask text is read as binary, so
    // 01111110 is 126.
    EXPECT_EQ(DriveInt(0x30022), 8191);
    EXPECT_EQ(DriveInt(0x3001E), 126);
    EXPECT_EQ(DriveInt(0x2D0009), 1820);
    double window = -1;
    ASSERT_TRUE(ReadDrive(0x42000C));
    reference.GetParameterValueDouble(0x42000C, window);
    EXPECT_DOUBLE_EQ(window, 0.5);
    // This tolerance is looked up through the server, not in a drive image.
    EXPECT_EQ(qvx_motor::FetchAutoCommutationData(pellix).hallAngleTolerance, 7.5);

    // The simulated drive names no feedback device: with the encoder ticked
    // on the feedback pane, the page's apply writes it into the second
    // motor block.
    ASSERT_EQ(ServerInt(kMotorFeedbackDeviceCode), 0);
    CUniversalEncoderPane* encoder = view->GetUniversalEncoderPane();
    ASSERT_NE(encoder, nullptr);
    encoder->CheckDlgButton(IDC_UE_HAS_ENCODER, BST_CHECKED);
    encoder->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_UE_HAS_ENCODER, BN_CLICKED),
                         reinterpret_cast<LPARAM>(encoder->GetDlgItem(IDC_UE_HAS_ENCODER)));
    ASSERT_TRUE(view->IsModified());
    // The device code was 0 in the server before the tick, so the 1 found in the drive afterwards
    // comes from this apply.
    view->ApplyChanges();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(DriveInt(kMotorFeedbackDeviceCode), 1);
}

}  // namespace
}  // namespace shell_test
