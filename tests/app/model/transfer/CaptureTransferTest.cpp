/*
 * Checks the high speed capture transfer in both directions, its polling of captured values, and
 * the word pair that selects a signal. Each capture input n has four codes from 0x4F0000 + 4n, for
 * option, setting, and the low and high selector words, and a captured value at 0x500000 + n.
 * Device flags decide which inputs have a capture device when the settings are read or written. A
 * poll shows the value already fetched and then asks for a new one, so results lag one poll
 * behind.
 */
#include "TransferTestRig.h"

#include "app/model/CaptureInput.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/CreateDevice.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/HighSpeedCapture.h"
#include "app/model/SignalSettings.h"
#include "app/model/transfer/CaptureTransfer.h"
#include "app/model/transfer/SignalWordPair.h"
#include "app/model/transfer/SignalsTransfer.h"
#include "app/model/transfer/TransferManager.h"
#include "app/model/transfer/TransferRegistration.h"

using namespace qvx_drive;
using namespace qvx_drive::test;

namespace {

class CaptureTransferTest : public TransferRig {
protected:
    void SetUp() override
    {
        TransferRig::SetUp();
        ControlBoardSettings& board = drive.GetControlBoard().GetBoard();
        for (int n = 0; n < 3; ++n)
            board.AddSignal(std::make_unique<CaptureInput>(n));
        edited.GetControlBoard().GetBoard().CopyFrom(board);
        // The drive's entries must exist before the edited model can adopt them.
        drive.GetMonitoring().GetSignals().CreateEntries();
        edited.GetMonitoring().GetSignals().AdoptEntries(drive.GetMonitoring().GetSignals());
        for (int n = 0; n < 3; ++n) {
            // For n = 2 this defines 0x4F0008 to 0x4F000B, and the captured value is at 0x500002.
            for (int code = 0x4F0000 + 4 * n; code < 0x4F0004 + 4 * n; ++code)
                fake.Define(code, 0);
            fake.Define(0x500000 + n, 0);
        }
        fake.Define(0x404F0000, 0);
    }

    // The function number equals the input number. Null means that the input has no capture
    // device.
    static HighSpeedCapture* Capture(DriveModel& model, int n)
    {
        return dynamic_cast<HighSpeedCapture*>(model.GetPowerStage().GetDevices().FindDeviceForFunction(n));
    }
    // Both models get the flag so that they agree on which captures exist; a test that wants a
    // difference sets it on the edited model alone.
    void SetFlag(int function, bool on)
    {
        drive.GetControl().GetDriveConfiguration().SetDeviceFlag(function, on);
        edited.GetControl().GetDriveConfiguration().SetDeviceFlag(function, on);
    }

    CaptureTransfer transfer{&fake, &drive, &edited};
};

TEST_F(CaptureTransferTest, ACaptureWithoutASignalNamesRowZero)
{
    SetFlag(1, true);
    transfer.ReadIntoModel(0);
    transfer.RevertEdits();
    HighSpeedCapture* capture = Capture(edited, 1);
    ASSERT_NE(capture, nullptr);
    capture->SetCaptureOption(2);
    capture->SetCaptureSetting(1);
    fake.ClearLog();
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    // Input 1 starts at 0x4F0004. Without a signal both selector words are 0x4F, and the high word
    // at offset 3 goes out before the low one at offset 2.
    ExpectCalls(fake, {SetInt(0x4F0004, 2), SetInt(0x4F0005, 1), SetInt(0x4F0007, 0x4F), SetInt(0x4F0006, 0x4F),
                       Write(0x404F0000, false)});

    // With a signal: its two selector words, the high one first.
    const ScopeSignalRow& row = SignalsTransfer::GetTableRow(24);
    capture->SetCapturedSignal(edited.GetMonitoring().GetSignals().GetEntry(24));
    fake.ClearLog();
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    ExpectCalls(fake, {SetInt(0x4F0004, 2), SetInt(0x4F0005, 1), SetInt(0x4F0007, row.word2),
                       SetInt(0x4F0006, row.word1), Write(0x404F0000, false)});
    // The drive model's capture must point to the entry in its own list, not merely carry the same
    // number.
    EXPECT_EQ(Capture(drive, 1)->GetCapturedSignal(), drive.GetMonitoring().GetSignals().GetEntry(24));

    // Switched off first: its four codes cleared.
    edited.GetControl().GetDriveConfiguration().SetDeviceFlag(1, false);
    // Only the edited model lost the flag, so the write sees the device on the drive side, clears
    // its codes and then drops it from the drive model.
    fake.ClearLog();
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    ExpectCalls(fake, {SetInt(0x4F0004, 0), SetInt(0x4F0005, 0), SetInt(0x4F0007, 0), SetInt(0x4F0006, 0),
                       Write(0x404F0000, false)});
    EXPECT_EQ(Capture(drive, 1), nullptr);
}

TEST_F(CaptureTransferTest, ASourceLowOfRowZeroReadsAsSignalZero)
{
    SetFlag(0, true);
    SetFlag(2, true);
    fake.Define(0x4F0000, 1);
    fake.Define(0x4F0001, 3);
    fake.Define(0x4F0002, 0x4F);
    fake.Define(0x4F000A, SignalsTransfer::GetTableRow(24).word1);
    // This high word does not fit row zero, whose words are both 0x4F. The signal is still found,
    // because the low word alone decides.
    fake.Define(0x4F0003, 0x77);
    EXPECT_TRUE(transfer.ReadIntoModel(0));
    ASSERT_NE(Capture(drive, 0), nullptr);
    EXPECT_EQ(Capture(drive, 0)->GetCaptureOption(), 1);
    EXPECT_EQ(Capture(drive, 0)->GetCaptureSetting(), 3);
    EXPECT_EQ(Capture(drive, 0)->GetCapturedSignal(), drive.GetMonitoring().GetSignals().GetEntry(0));
    EXPECT_EQ(Capture(drive, 1), nullptr);
    ASSERT_NE(Capture(drive, 2), nullptr);
    ASSERT_NE(Capture(drive, 2)->GetCapturedSignal(), nullptr);
    // Rows may share a low word, so the expected number is the first row that has the one of row
    // 24, which need not be 24 itself.
    EXPECT_EQ(Capture(drive, 2)->GetCapturedSignal()->signalNumber, [] {
        for (int row = 0; row < SignalsTransfer::kSignalCount; ++row) {
            if (SignalsTransfer::GetTableRow(row).word1 == SignalsTransfer::GetTableRow(24).word1)
                return row;
        }
        return -1;
    }());

    // An unknown low word and a failed get both end in no signal, replacing the one read before,
    // and the read as a whole still succeeds.
    fake.Define(0x4F0002, 0x7FFF);  // no row
    fake.Fail(0x4F000A, Fake::kGetInt);
    EXPECT_TRUE(transfer.ReadIntoModel(0));
    EXPECT_EQ(Capture(drive, 0)->GetCapturedSignal(), nullptr);
    EXPECT_EQ(Capture(drive, 2)->GetCapturedSignal(), nullptr);
}

TEST_F(CaptureTransferTest, ThePollShowsWhatThePreviousPollAskedForScaled)
{
    // The factories are registered before the manager is built. This test takes the transfer from
    // the manager, because scaling a value needs other transfers as well.
    RegisterTransferFactories();
    fake.Define(0x190023, 8.0);
    TransferManager manager(&fake, &drive, &edited);
    auto* capture = dynamic_cast<CaptureTransfer*>(manager.GetTransfer(6));
    ASSERT_NE(capture, nullptr);
    auto* signals = dynamic_cast<SignalsTransfer*>(manager.GetTransfer(38));
    ASSERT_NE(signals, nullptr);

    // Input 0 without a signal, input 1 with signal 24, input 2 without a
    // device.
    DeviceLists& devices = edited.GetPowerStage().GetDevices();
    devices.AddDevice(CreateDevice(kDeviceHighSpeedCapture, 0, 0, edited), 2);
    devices.AddDevice(CreateDevice(kDeviceHighSpeedCapture, 0, 1, edited), 2);
    Capture(edited, 1)->SetCapturedSignal(edited.GetMonitoring().GetSignals().GetEntry(24));
    fake.Define(0x500001, 100);
    fake.ClearLog();
    EXPECT_TRUE(capture->ReadFromDrive(true));
    // (The scaling asks the current status transfer for its scale.)
    ASSERT_EQ(fake.Calls(Fake::kGetInt).size(), 1u);
    EXPECT_EQ(fake.Calls(Fake::kGetInt)[0].code, 0x500001);
    ASSERT_EQ(fake.Calls(Fake::kRead).size(), 1u);
    EXPECT_EQ(fake.Calls(Fake::kRead)[0].code, 0x500001);
    EXPECT_FALSE(fake.Calls(Fake::kRead)[0].verified);
    EXPECT_EQ(fake.Log().back().operation, Fake::kRead) << "the value is asked for after it was shown";
    EXPECT_EQ(Capture(edited, 1)->GetCapturedRawValue(), 100);
    // The raw 100 is kept beside the scaled value, which must be what the signals transfer makes
    // of 100 for signal 24.
    EXPECT_DOUBLE_EQ(Capture(edited, 1)->GetCapturedValue(), signals->ScaleSignal(24, 100.0));
    EXPECT_NE(signals->ScaleSignal(24, 100.0), 100.0) << "the signal has a scaling";

    // The read brought a new value; a failed get keeps the last one.
    fake.Define(0x500001, 200);
    EXPECT_TRUE(capture->ReadFromDrive(false));
    EXPECT_EQ(Capture(edited, 1)->GetCapturedRawValue(), 200);
    fake.Fail(0x500001, Fake::kGetInt);
    fake.ClearLog();
    EXPECT_TRUE(capture->ReadFromDrive(false));
    EXPECT_EQ(Capture(edited, 1)->GetCapturedRawValue(), 200);
    // After the failed get the read is still requested, so a later poll can pick up a value again.
    ExpectCalls(fake, {Call(Fake::kGetInt, 0x500001), {Fake::kRead, 0x500001, 0.0, false, 0}});

    // Without any device with a signal: no call.
    Capture(edited, 1)->SetCapturedSignal(nullptr);
    fake.ClearLog();
    EXPECT_TRUE(capture->ReadFromDrive(false));
    EXPECT_TRUE(fake.Log().empty());
}

}  // namespace

namespace {

// The second word goes into the upper 16 bits: signal 1 gives 59 * 65536 + 58 = 3866682. Signal 0
// has a table row but counts as outside here, so it gives 0 like 99 and the negative number.
TEST(SignalWordPairTest, PairsTheSelectorWordsOfSignalsOneToNinetyEight)
{
    EXPECT_EQ(qvx_drive::GetSignalWordPair(1), (59 << 16) | 58);
    EXPECT_EQ(qvx_drive::GetSignalWordPair(5), (29 << 16) | 28);
    const qvx_drive::ScopeSignalRow& last = qvx_drive::SignalsTransfer::GetTableRow(98);
    EXPECT_EQ(qvx_drive::GetSignalWordPair(98), (last.word2 << 16) | last.word1);
    for (int outside : {0, 99, -1, 1000})
        EXPECT_EQ(qvx_drive::GetSignalWordPair(outside), 0) << outside;
}

}  // namespace
