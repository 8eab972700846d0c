// The "Capture" pane offscreen over the fake server, its models real and its
// transfers recording ones: a channel without a captured signal, which input
// sets and resets the capture, the value line without a drive, the value
// poll with one, and the signal menu.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "FrameFixture.h"
#include "ModelFixture.h"
#include "UserUnitsFixture.h"
#include "fakes/TestTransfers.h"

#include "app/config/IO_ConfCapturePane.h"
#include "app/editors/CaptureEditor.h"
#include "app/framework/texts/SignalCategories.h"
#include "app/model/CreateDevice.h"
#include "app/model/DeviceLists.h"
#include "app/model/HighSpeedCapture.h"
#include "app/model/PDIO.h"
#include "app/model/SignalEntry.h"
#include "app/model/transfer/TransferFactory.h"
#include "app/resources/DigitalIOResources.h"
#include "platform/com/ComError.h"
#include "platform/com/LocalServer.h"
#include "platform/ui/ManualTimerService.h"

namespace {

using namespace kv_resources;
using namespace qvx_drive;
using qvx_test::TransferEvent;

// Each test sets the connection status and the model first and calls OpenPane after that, so the
// pane opens on a finished arrangement. Time moves only through the manual timer service, and the
// recorded transfer events show what the pane asked of the drive.
class CapturePaneTest : public frame_test::FrameTest, public userunits_test::UnitsRig {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // The previous timer service is kept so that TearDown can put it back; from here on a
        // timer fires only when a test calls Advance.
        m_previousTimers = SetTimerService(manual);
        Start();
        recording = std::make_unique<qvx_test::ScopedRecordingTransfers>();
        // Both models get the same devices, while Input and the tests look devices up in model 1.
        for (int index : {0, 1}) {
            DriveModel& model = Model(index);
            // The signals come before the devices, because Input later finds a device through the
            // signal it uses.
            test::GiveEverySignal(model.GetControlBoard().GetBoard());
            for (int i = 0; i < 4; ++i)
                model.GetPowerStage().GetDevices().AddDevice(CreateDevice(kDevicePDI, 0, i, model), 2);
            // Three captures, so a test may open channel 0, 1 or 2.
            for (int c = 0; c < 3; ++c)
                model.GetPowerStage().GetDevices().AddDevice(CreateDevice(kDeviceHighSpeedCapture, 0, c, model), 2);
        }
        m_previous = SetEditingServices(&services);
    }
    void TearDown() override
    {
        // Null when no pane was opened or when the test has already closed and reset it. The
        // connected test calls OnClosePane but keeps the pointer, so there OnClosePane runs a
        // second time here.
        if (pane != nullptr) {
            pane->OnClosePane();
            pane->DestroyWindow();
            pane.reset();
        }
        // The pane has to be gone before the frame it was created in. The services, the recorder
        // and the timers are put back only after the frame is down.
        FrameTest::TearDown();
        SetEditingServices(m_previous);
        recording.reset();
        Stop();
        SetTimerService(m_previousTimers);
    }

    // Takes a 0-based index and goes from the board's signal to the device using it. The result is
    // null if that device is not a PDIO, and callers use it unchecked.
    PDIO* Input(int i)
    {
        const ControlSignal* signal = Model(1).GetControlBoard().GetBoard().FindSignal(kSignalDigitalInput, i);
        return dynamic_cast<PDIO*>(Model(1).GetPowerStage().GetDevices().FindDeviceUsingSignal(signal, 2));
    }

    // The channel and the editor are set before CreatePane, so the window is created with both in
    // place. Assigning to the member deletes an earlier pane, so a test that opens several closes
    // and destroys each one first. The creation check is an EXPECT because an ASSERT cannot be
    // used in a function that returns a value.
    CIO_ConfCapturePane& OpenPane(int channel)
    {
        pane = std::make_unique<CIO_ConfCapturePane>(frame);
        pane->SetChannel(channel);
        auto* editor = new CaptureEditor(adapter.get(), services.GetTransferManager(), channel);
        editor->Open();
        pane->AdoptEditor(editor);
        EXPECT_TRUE(pane->CreatePane(frame));
        return *pane;
    }
    // Reads the control's own style bit, so the answer does not depend on whether the parent
    // window is showing. A control that does not exist counts as not visible.
    static bool Visible(CWnd& window, int id)
    {
        CWnd* control = window.GetDlgItem(id);
        return control != nullptr && (control->GetStyle() & WS_VISIBLE) != 0;
    }

    std::shared_ptr<ManualTimerService> manual = std::make_shared<ManualTimerService>();
    std::unique_ptr<qvx_test::ScopedRecordingTransfers> recording;
    std::unique_ptr<CIO_ConfCapturePane> pane;

private:
    IEditingServices* m_previous = nullptr;
    std::shared_ptr<ITimerService> m_previousTimers;
};

TEST_F(CapturePaneTest, DisconnectedWithoutASignalItShowsUnassignedAndNoValueLine)
{
    fake->SetResult("GetConnectionStatus", 0);
    CIO_ConfCapturePane& shown = OpenPane(0);
    EXPECT_EQ(shown.GetDlgItemText(IDC_CAP_SIGNAL), "Unassigned");
    EXPECT_EQ(shown.GetDlgItemText(IDC_CAP_RAW), "");
    EXPECT_EQ(shown.GetDlgItemText(IDC_CAP_SCALED), "");
    EXPECT_EQ(shown.GetDlgItemText(IDC_CAP_UNIT), "");
    EXPECT_EQ(shown.GetDlgItemText(IDC_CAP_SET_RESET), "Unassigned");
    for (int id : {IDC_CAP_VALUE_LABEL, IDC_CAP_RAW, IDC_CAP_EQUALS, IDC_CAP_SCALED, IDC_CAP_UNIT})
        EXPECT_FALSE(Visible(shown, id)) << id;
    EXPECT_FALSE(shown.IsPolling());
    // Drops whatever opening the pane recorded, so that a 'Q' found below can only come from the
    // timer.
    recording->events.clear();
    // Three steps of 500, the step after which the connected test sees one read, so a running poll
    // would show here.
    manual->Advance(1500);
    EXPECT_TRUE(recording->Of('Q').empty());
}

TEST_F(CapturePaneTest, TheSetResetInputIsTheOneInputOrMultiple)
{
    fake->SetResult("GetConnectionStatus", 0);
    struct Case {
        std::set<int> inputs;  // carrying "Set/Reset Capture B"
        const char* text;
    };
    // The inputs are 0-based and the text 1-based: index 2 reads "Digital Input 3". With two
    // inputs the text names neither.
    const Case cases[] = {{{}, "Unassigned"}, {{2}, "Digital Input 3"}, {{0, 3}, "Multiple"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (int i = 0; i < 4; ++i) {
            // The model outlives each pane, so a function given in one case would still be there
            // in the next: input 2 must lose the 26 of the second case before the third.
            Input(i)->ClearGroup1Functions();
            if (c.inputs.count(i) != 0)
                Input(i)->AddGroup1Function(26);
        }
        // Present in each case to prove that 25 is ignored for channel 1. If it counted, the first
        // case would show "Digital Input 2" and the second "Multiple".
        Input(1)->AddGroup1Function(25);  // capture A's: not B's
        CIO_ConfCapturePane& shown = OpenPane(1);
        EXPECT_EQ(shown.GetDlgItemText(IDC_CAP_SET_RESET), c.text);
        shown.OnClosePane();
        shown.DestroyWindow();
        pane.reset();
    }
}

TEST_F(CapturePaneTest, ConnectedTheValueLineShowsAndEachTickReadsTheCaptureTransfer)
{
    fake->SetResult("GetConnectionStatus", 1);
    CIO_ConfCapturePane& shown = OpenPane(2);
    EXPECT_TRUE(Visible(shown, IDC_CAP_RAW));
    ASSERT_TRUE(shown.IsPolling());
    recording->events.clear();
    manual->Advance(500);
    // Comparing the whole list proves that one step makes exactly one read, of class 6, and that
    // no other class is read.
    EXPECT_EQ(recording->Of('Q'), (std::vector<TransferEvent>{{'Q', 6, 0}})) << "one unverified read";
    shown.OnClosePane();
    EXPECT_FALSE(shown.IsPolling());
    recording->events.clear();
    // Two more periods pass after closing, and neither may read.
    manual->Advance(1000);
    EXPECT_TRUE(recording->Of('Q').empty());
}

// A value tick whose read throws (the server went away): the user is told
// once, with the server's reason, the timer keeps running and each tick asks
// again; nothing leaves the timer handler.
class ThrowingCaptureTransfer : public qvx_test::RecordingTransfer {
public:
    using RecordingTransfer::RecordingTransfer;
    bool ReadFromDrive(bool verified) override
    {
        // The base call records the 'Q' before the throw; without it the test could not count the
        // attempts.
        RecordingTransfer::ReadFromDrive(verified);
        throw _com_error(RPC_E_DISCONNECTED);
    }
};

TEST_F(CapturePaneTest, AValueTickThatThrowsIsToldOnceAndTheTimerKeepsRunning)
{
    TransferFactory throwing;
    // The transfer writes to the fixture's own event list and answers, so its reads appear beside
    // the others. It is installed before OpenPane so that the pane's ticks reach it.
    throwing.create = [this](IParamTransfer* p, DriveModel* d, DriveModel* e) -> ClassTransfer* {
        return new ThrowingCaptureTransfer(6, &recording->events, &recording->answers[6], p, d, e);
    };
    SetTransferFactory(6, std::move(throwing));
    fake->SetResult("GetConnectionStatus", 1);
    CIO_ConfCapturePane& shown = OpenPane(0);
    ASSERT_TRUE(shown.IsPolling());
    // Only boxes shown after this point count, whatever opening the pane may have shown.
    const std::size_t before = boxes->ShownBoxes().size();
    recording->events.clear();
    for (int tick = 0; tick < 3; ++tick)
        ASSERT_NO_THROW(manual->Advance(500));
    EXPECT_EQ(recording->Of('Q').size(), 3u) << "every tick asks again";
    ASSERT_EQ(boxes->ShownBoxes().size(), before + 1) << "the failure is told once";
    EXPECT_EQ(boxes->ShownBoxes().back().text,
              "The captured value could not be read: " + qvx::com::HResultMessage(RPC_E_DISCONNECTED));
    EXPECT_TRUE(shown.IsPolling());
}

TEST_F(CapturePaneTest, ACapturedSignalShowsItsNameAndTheValueRawAndInItsUnit)
{
    fake->SetResult("GetConnectionStatus", 1);
    const SignalInfo& signal = SignalCategories::GetSignals(1)[0];
    // The capture is given the address of this local, so the signal is taken back at the end,
    // before the entry goes out of scope.
    SignalEntry entry;
    entry.signalNumber = signal.id;
    auto* capture = dynamic_cast<HighSpeedCapture*>(Model(1).GetPowerStage().GetDevices().FindDeviceForFunction(0));
    ASSERT_NE(capture, nullptr);
    capture->SetCapturedSignal(&entry);
    capture->SetCapturedRawValue(0x1234);
    capture->SetCapturedValue(2.5);
    CIO_ConfCapturePane& shown = OpenPane(0);
    EXPECT_EQ(shown.GetDlgItemText(IDC_CAP_SIGNAL), signal.name);
    // The raw value is written as an x and eight hexadecimal digits, so 0x1234 gains four leading
    // zeros.
    EXPECT_EQ(shown.GetDlgItemText(IDC_CAP_RAW), "x00001234");
    EXPECT_FALSE(shown.GetDlgItemText(IDC_CAP_SCALED).empty());
    EXPECT_EQ(shown.GetDlgItemText(IDC_CAP_UNIT), signal.unit);
    // The pane goes first, so it is no longer there when its capture loses the signal.
    shown.OnClosePane();
    shown.DestroyWindow();
    pane.reset();
    capture->SetCapturedSignal(nullptr);
}

TEST_F(CapturePaneTest, TheSignalMenuHoldsOnlyCapturableSignalsByCategory)
{
    fake->SetResult("GetConnectionStatus", 0);
    // One signal of category 1 loses its capture flag, one of category 2 its
    // availability.
    std::span<SignalInfo> first = SignalCategories::GetSignals(1);
    std::span<SignalInfo> second = SignalCategories::GetSignals(2);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // The spans refer to the shared signal table, so the writes below change it for the whole
    // process; these copies restore it at the end.
    const SignalInfo savedFirst = first[0], savedSecond = second[0];
    // Each signal fails exactly one of the two conditions, so each flag is tested alone.
    first[0].available = 1;
    first[0].capturable = 0;
    second[0].available = 0;
    second[0].capturable = 1;

    CIO_ConfCapturePane& shown = OpenPane(0);
    CMenu& menu = shown.GetSignalMenu();
    std::set<std::string> expectedTitles;
    // Starts at 1 because category 0 must not appear in the menu, which is checked separately
    // below. One usable signal is enough to list a category.
    for (int category = 1; category <= 15; ++category) {
        for (const SignalInfo& signal : SignalCategories::GetSignals(category)) {
            if (signal.available != 0 && signal.capturable != 0) {
                expectedTitles.insert(SignalCategories::GetCategory(category)->name);
                break;
            }
        }
    }
    std::set<std::string> titles;
    std::set<UINT> ids;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        titles.insert(menu.GetMenuString(static_cast<UINT>(i), MF_BYPOSITION));
        CMenu* submenu = menu.GetSubMenu(i);
        ASSERT_NE(submenu, nullptr);
        for (int k = 0; k < submenu->GetMenuItemCount(); ++k) {
            // The menu items use the signal's id as their command id, so the id leads straight
            // back to the signal.
            const UINT id = submenu->GetMenuItemID(k);
            const SignalInfo* signal = SignalCategories::GetSignal(static_cast<int32_t>(id));
            ASSERT_NE(signal, nullptr) << id;
            EXPECT_TRUE(signal->available != 0 && signal->capturable != 0) << signal->name;
            ids.insert(id);
        }
    }
    EXPECT_EQ(titles, expectedTitles);
    EXPECT_EQ(titles.count(SignalCategories::GetCategory(0)->name), 0u);
    EXPECT_EQ(ids.count(static_cast<UINT>(first[0].id)), 0u);
    EXPECT_EQ(ids.count(static_cast<UINT>(second[0].id)), 0u);
    // With an empty menu the two checks for missing ids would pass without proving anything.
    EXPECT_FALSE(ids.empty());
    first[0] = savedFirst;
    second[0] = savedSecond;
}

}  // namespace
