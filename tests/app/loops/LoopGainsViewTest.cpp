// The Gain Set views with their velocity and position loop panes, and the
// Velocity Feedback Filters view, offscreen in a main frame on the real
// drive models and transfer manager over the fake server.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "LoopViewFixture.h"
#include "app/editors/LogScaleTable.h"
#include "app/loops/LoopFilterSettingsView.h"
#include "app/loops/LoopGains0View.h"
#include "app/loops/LoopGains1View.h"
#include "app/loops/LoopGainsView.h"
#include "app/loops/PositionLoop.h"
#include "app/loops/VelocityLoop.h"
#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/LoopGainSet.h"
#include "app/model/VelocityLoopSettings.h"
#include "app/resources/LoopResources.h"
#include "platform/ui/SliderCtrl.h"

namespace loops_test {
namespace {

using namespace kv_resources;

// Opens the gain set and filter views on the rig and drives them the way a user would, with typed
// text, slider scrolls, keys and button commands. Each test first puts values into the fake
// server, opens a view through its template, acts on it, and then compares the shown texts, the
// models and the recorded server calls. Access rules, connection state and missing features are
// set before the view opens, or are followed by a refresh or a reopening. Call records build up
// until ClearCalls, so a check on written codes covers everything since the last clear.
constexpr UINT kGainSet0Id = 347;
constexpr UINT kGainSet1Id = 348;
constexpr UINT kFiltersId = 349;

// The set-up order matters: the base rig creates the server, models and services that the later
// steps use, and the templates come last so that a view opened by a test finds complete models.
class GainsViewTest : public LoopViewRig {
protected:
    void SetUp() override
    {
        LoopViewRig::SetUp();
        // Classes 47 and 31 are the ones the tests read again after changing the fake's answers.
        for (int cls : {9, 13, 18, 30, 31, 32, 47})
            loops.GetTransferManager()->EnsureTransfer(cls);
        RevAndRpm();
        // The gains scale with the loop rate and the peak current; the drive
        // has both loops.
        for (int index : {0, 1}) {
            // Both models get the same figures, so a gain converts alike whichever of the two a
            // test looks at.
            Model(index).GetPowerStage().GetPowerBoard().SetSwitchingFrequency(16000);
            Model(index).GetPowerStage().GetPowerBoard().SetRatedPeakCurrent(10);
        }
        MissingFeatures(0);
        AddView(kGainSet0Id, "Configure Gain Set 0", RUNTIME_CLASS(CLoopGains0View));
        AddView(kGainSet1Id, "Configure Gain Set 1", RUNTIME_CLASS(CLoopGains1View));
        AddView(kFiltersId, "Loop Filter Configuration", RUNTIME_CLASS(CLoopFilterSettingsView));
        // Drops the traffic of the set-up itself. Tests that check Written() right after opening a
        // view rely on this, and so also prove that opening writes nothing.
        fake->ClearCalls();
    }
    void Connected(bool connected)
    {
        // This changes only the server's answer. A view that is already open takes it up at its
        // next Refresh, as the timer test shows.
        FakePellix::Answer status;
        status.result = connected ? 1 : 0;
        fake->SetAnswer("GetConnectionStatus", status);
    }
    void MissingFeatures(uint32_t bits)
    {
        // Zero means nothing is missing; 0b11 takes away the gains of both the velocity and the
        // position loop. Both models are changed so that they agree.
        for (int index : {0, 1})
            Model(index).GetControlBoard().GetFirmware().SetMissingFeatures(bits);
    }
    // The positions in the order the fake was asked to read them.
    std::vector<int> ReadCodes() const
    {
        std::vector<int> codes;
        for (const FakePellix::Call& call : fake->Calls()) {
            // The prefix test takes in the Int and Double reads alike. The code is the number
            // after the opening bracket, and std::stoi stops at the first character that is not a
            // digit.
            if (call.method.rfind("GetParameterValue", 0) == 0)
                codes.push_back(std::stoi(call.text.substr(call.text.find('(') + 1)));
        }
        return codes;
    }
    static std::size_t IndexOf(const std::vector<int>& codes, int code)
    {
        // A code that was never read gives codes.size(), which is larger than any real index. An
        // order check with this value therefore needs a second check that the later code was
        // found.
        return static_cast<std::size_t>(std::find(codes.begin(), codes.end(), code) - codes.begin());
    }
    qvx_drive::VelocityLoopSettings& Velocity(int model, int set)
    {
        // Model 1 is where the tests look for an edit just made in a view. The gain set pointer is
        // used unchecked, so the set must be 0 or 1.
        return Model(model).GetControl().GetGainSet(set)->GetVelocityLoop();
    }
};

TEST_F(GainsViewTest, EachGainSetViewUsesItsOwnCodesAndTitle)
{
    for (auto [id, set] : {std::pair{kGainSet0Id, 0}, std::pair{kGainSet1Id, 1}}) {
        SCOPED_TRACE(set);
        // Only the view's own gain set holds gains.
        SetDouble(0x1F0002, set == 0 ? 0.5 : 0.0);
        // The other set's gain is zero, so a view that read the wrong code would show "0" and fail
        // the checks below.
        SetDouble(0x1F0007, set == 1 ? 0.5 : 0.0);
        SetDouble(0x10000, set == 0 ? 0.5 : 0.0);
        SetDouble(0x10007, set == 1 ? 0.5 : 0.0);
        // A new answer in the fake does not reach the models by itself. The read followed by the
        // revert brings it in, and this has to happen before the view opens and fills its panes.
        loops.GetTransferManager()->ReadTransfer(47, 0);
        loops.GetTransferManager()->RevertTransfer(47);
        loops.GetTransferManager()->ReadTransfer(31, 0);
        loops.GetTransferManager()->RevertTransfer(31);
        auto* view = OpenView<CLoopGainsView>(id);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetGainSet(), set);
        // The frame title is the view's own: the template was registered under the longer name
        // "Configure Gain Set 0" or "Configure Gain Set 1".
        EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Gain Set " + std::to_string(set));
        VelocityLoop* velocity = view->GetVelocityPane();
        PositionLoop* position = view->GetPositionPane();
        ASSERT_NE(velocity, nullptr);
        ASSERT_NE(position, nullptr);
        EXPECT_TRUE(velocity->IsWindowVisible());
        // The shown number depends on the unit and current scaling, so the test only asks that it
        // is not zero.
        EXPECT_NE(velocity->GetDlgItemText(IDC_VL_KP), "0");
        EXPECT_NE(position->GetDlgItemText(IDC_PL_KP), "0");
        EXPECT_GT(velocity->GetDlgItemAs<CSliderCtrl>(IDC_VL_KP_SLIDER)->GetPos(), 0);
        EXPECT_EQ(velocity->GetDlgItemText(IDC_VL_KP_LABEL), "Kp:");
        EXPECT_EQ(velocity->GetDlgItemText(IDC_VL_AFF_LABEL), "Aff:");
        // The user's position unit beside the preset and the positions.
        for (int unit : {IDC_PL_PRESET_UNIT, IDC_PL_MEASURED_UNIT, IDC_PL_TARGET_UNIT})
            EXPECT_EQ(position->GetDlgItemText(unit), "rev") << unit;

        // Entries go to the gain set's codes at once.
        fake->ClearCalls();
        // Type sets the text and then moves the focus to the control named last; leaving the edit
        // is what commits the entry.
        Type(velocity, IDC_VL_KI, "0.5", IDC_VL_KP);
        Type(position, IDC_PL_KD, "0.0005", IDC_PL_KP);
        // The velocity codes of the two sets lie 5 apart and the position codes 7 apart. For set
        // 1, Ki goes to 0x1F0003 + 5 = 0x1F0008 and Kd to 0x10002 + 7 = 0x10009, in the order
        // typed.
        EXPECT_EQ(Written(), (std::vector<int>{0x1F0003 + 5 * set, 0x10002 + 7 * set}));
        // The preset is shared, so the second pass types 3 where the first typed 2, and the entry
        // is a real change both times.
        Type(position, IDC_PL_PRESET, std::to_string(2 + set), IDC_PL_KP);
        EXPECT_EQ(Written().back(), 0x3C0000) << "the preset is the same field for both sets";
        Close(view);
    }
    EXPECT_TRUE(boxes->ShownBoxes().empty());
}

TEST_F(GainsViewTest, VelocitySlidersEndKeyRangesAndBalloon)
{
    auto* view = OpenView<CLoopGainsView>(kGainSet1Id);
    ASSERT_NE(view, nullptr);
    VelocityLoop* pane = view->GetVelocityPane();
    ASSERT_NE(pane, nullptr);
    auto* slider = pane->GetDlgItemAs<CSliderCtrl>(IDC_VL_KP_SLIDER);
    // The table below is built with 500 positions, so it matches the slider only if the slider has
    // the same range.
    ASSERT_EQ(slider->GetRangeMax(), 500);

    // Position 500: the field's maximum, as the table of gain set 1's code.
    double resolution = 0;
    double minimum = 0;
    double maximum = 0;
    loops.GetTransferManager()->GetRange(47, 0x1F0007, &resolution, &minimum, &maximum);
    LogScaleTable table;
    table.Build(resolution, maximum, 500);
    slider->SetPos(500);
    // The test sends the scroll message itself after placing the slider, as at the end of a thumb
    // drag; the pane gets the slider's handle to tell which gain moved.
    pane->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 500), reinterpret_cast<LPARAM>(slider->m_hWnd));
    EXPECT_EQ(Written(), (std::vector<int>{0x1F0007}));
    // One resolution step is allowed for the rounding between the table value and the stored gain.
    EXPECT_NEAR(Velocity(1, 1).GetProportionalGain(), table.ValueAt(500), resolution);
    EXPECT_TRUE(view->IsModified());
    // Position 0: 0.
    slider->SetPos(0);
    pane->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 0), reinterpret_cast<LPARAM>(slider->m_hWnd));
    EXPECT_EQ(Velocity(1, 1).GetProportionalGain(), 0.0);
    EXPECT_EQ(pane->GetDlgItemText(IDC_VL_KP), "0");

    // The End key: nothing written, the slider back where the value is.
    fake->ClearCalls();
    // The value is 0 here, at the opposite end from where End sends a slider, so a slider that was
    // not put back would stand at 500.
    Key(pane, IDC_VL_KP_SLIDER, Qt::Key_End);
    Pump();
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(slider->GetPos(), 0);

    // Out of range: the editor's text in the balloon, the value kept.
    Type(pane, IDC_VL_KI, "1e9", IDC_VL_KP);
    // The balloon may appear only after further messages, so the test pumps until it is visible;
    // Until gives up after 200 rounds and the assertion then fails.
    ASSERT_TRUE(Until([&] { return pane->GetDlgItem(IDC_VL_KI)->GetBalloonTip().visible; }));
    EXPECT_EQ(pane->GetDlgItem(IDC_VL_KI)->GetBalloonTip().title, "Input Error");
    // Only the start of the text is compared, because the limits after it depend on the drive's
    // scaling.
    EXPECT_EQ(pane->GetDlgItem(IDC_VL_KI)->GetBalloonTip().text.rfind("Allowed range is ", 0), 0u);
    EXPECT_EQ(pane->GetDlgItemText(IDC_VL_KI), "0");
    EXPECT_TRUE(Written().empty());
}

TEST_F(GainsViewTest, TheTimerFollowsTheDriveOnlyForPanesThatMayNotEdit)
{
    // The connection is taken away before the view opens, so the missing timer is the result of
    // opening without a drive. The panes must exist all the same.
    Connected(false);
    auto* view = OpenView<CLoopGainsView>(kGainSet0Id);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsTimerRunning()) << "no drive, no poll";
    EXPECT_NE(view->GetVelocityPane(), nullptr);
    Connected(true);
    view->Refresh();
    EXPECT_TRUE(view->IsTimerRunning());
    EXPECT_TRUE(timers->IsRunning(view->GetSafeHwnd(), CLoopGainsView::kTimerId));

    // Editable: the gains stay, the positions follow.
    SetDouble(0x1F0002, 2.0);
    SetInt(0x3B0000, 4000);
    // From here the record holds only what the timer and the panes do.
    fake->ClearCalls();
    timers->Advance(500);
    EXPECT_EQ(view->GetVelocityPane()->GetDlgItemText(IDC_VL_KP), "0") << "an enabled pane keeps its values";
    timers->Advance(500);
    EXPECT_NE(view->GetPositionPane()->GetDlgItemText(IDC_PL_MEASURED), "0");
    Close(view);

    // Read access only: the panes are disabled and follow the drive, the
    // velocity pane first.
    loops.exclusive = false;
    loops.level = 1;
    view = OpenView<CLoopGainsView>(kGainSet0Id);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->GetVelocityPane()->GetDlgItem(IDC_VL_KP)->IsWindowEnabled());
    EXPECT_FALSE(view->GetPositionPane()->GetDlgItem(IDC_PL_KP)->IsWindowEnabled());
    fake->ClearCalls();
    timers->Advance(500);
    EXPECT_NE(view->GetVelocityPane()->GetDlgItemText(IDC_VL_KP), "0");
    EXPECT_GT(view->GetVelocityPane()->GetDlgItemAs<CSliderCtrl>(IDC_VL_KP_SLIDER)->GetPos(), 0);
    const std::vector<int> reads = ReadCodes();
    EXPECT_LT(IndexOf(reads, 0x1F0002), IndexOf(reads, 0x10000)) << "velocity before position";
    // Without this line the order check above would also pass if the position gain had never been
    // read, since its index would then be the size of the list.
    EXPECT_LT(IndexOf(reads, 0x10000), reads.size());
    EXPECT_TRUE(Written().empty());
    Close(view);

    // Access level 2 may edit.
    loops.level = 2;
    view = OpenView<CLoopGainsView>(kGainSet0Id);
    EXPECT_TRUE(view->GetVelocityPane()->GetDlgItem(IDC_VL_KP)->IsWindowEnabled());
}

TEST_F(GainsViewTest, FirmwareWithoutALoopDisablesItsGains)
{
    MissingFeatures(0b11);
    auto* view = OpenView<CLoopGainsView>(kGainSet0Id);
    ASSERT_NE(view, nullptr);
    for (int id : {IDC_VL_KP, IDC_VL_AFF, IDC_VL_KP_SLIDER, IDC_VL_AFF_SLIDER})
        EXPECT_FALSE(view->GetVelocityPane()->GetDlgItem(id)->IsWindowEnabled()) << id;
    for (int id : {IDC_PL_KP, IDC_PL_AFF, IDC_PL_KP_SLIDER, IDC_PL_VFF_SLIDER})
        EXPECT_FALSE(view->GetPositionPane()->GetDlgItem(id)->IsWindowEnabled()) << id;
    // The preset and its button are not gains and stay usable without either loop.
    for (int id : {IDC_PL_PRESET, IDC_PL_SET})
        EXPECT_TRUE(view->GetPositionPane()->GetDlgItem(id)->IsWindowEnabled()) << id;
    Close(view);
    MissingFeatures(0);
    view = OpenView<CLoopGainsView>(kGainSet0Id);
    EXPECT_TRUE(view->GetVelocityPane()->GetDlgItem(IDC_VL_KP)->IsWindowEnabled());
    EXPECT_TRUE(view->GetPositionPane()->GetDlgItem(IDC_PL_KP)->IsWindowEnabled());
}

TEST_F(GainsViewTest, SetPulsesThePresetBitAndRevertWritesOnlyChanges)
{
    auto* view = OpenView<CLoopGainsView>(kGainSet0Id);
    ASSERT_NE(view, nullptr);
    fake->ClearCalls();
    // The clock keeps every pause since the fixture was built, so the count before the click marks
    // where the new ones start.
    const std::size_t pauses = loops.clock.Pauses().size();
    view->GetPositionPane()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PL_SET, BN_CLICKED), 0);
    // The bit is written as 0, 1, 0, so the drive sees a rising edge even if the bit was left at
    // 1. The whole call record is compared, so an extra read or write would fail too. Three writes
    // have two gaps, hence two pauses of 100.
    EXPECT_EQ(fake->CallTexts(),
              (std::vector<std::string>{
                  PellixCall("SetParameterValueInt", 0x130003, 0), PellixCall("WriteParameterToDrive", 0x130003),
                  PellixCall("SetParameterValueInt", 0x130003, 1), PellixCall("WriteParameterToDrive", 0x130003),
                  PellixCall("SetParameterValueInt", 0x130003, 0), PellixCall("WriteParameterToDrive", 0x130003)}));
    const std::vector<int> after = loops.clock.Pauses();
    EXPECT_EQ(std::vector<int>(after.begin() + static_cast<std::ptrdiff_t>(pauses), after.end()),
              (std::vector<int>{100, 100}));

    // Revert with nothing changed writes nothing and clears the pending
    // state.
    view->SetApplyState(true, 0);
    fake->ClearCalls();
    view->OnRevert();
    Pump();
    EXPECT_TRUE(Written().empty());
    EXPECT_FALSE(view->IsModified());

    // Escape closes the view.
    view->SendMessage(WM_COMMAND, IDCANCEL, 0);
    Pump();
    // The view may be gone by now, so the check goes through the template, which must have no
    // document left.
    EXPECT_EQ(app->FindDocTemplate(kGainSet0Id)->GetFirstDocument(), nullptr);
}

// Adds a feedback source to the gain set rig. The source is set after the base set-up because the
// models exist only then, and tests that need another source overwrite slot 4 before they open the
// view.
class FiltersViewTest : public GainsViewTest {
protected:
    void SetUp() override
    {
        GainsViewTest::SetUp();
        // The velocity feedback is the motor feedback: smoothing applies.
        for (int index : {0, 1})
            Model(index).GetControl().GetDriveConfiguration().SetSource(4, qvx_drive::ControlSource(3, 0));
    }
    CLoopFilterSettingsView* OpenFilters() { return OpenView<CLoopFilterSettingsView>(kFiltersId); }
    void Slide(CWnd* view, int sliderId, int position)
    {
        auto* slider = view->GetDlgItemAs<CSliderCtrl>(sliderId);
        // The position is given twice, on the control and in the message, so both agree whichever
        // the view reads.
        slider->SetPos(position);
        view->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position), reinterpret_cast<LPARAM>(slider->m_hWnd));
    }
};

TEST_F(FiltersViewTest, TheFrequencySliderAndAllPass)
{
    auto* view = OpenFilters();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Velocity Feedback Filters");
    // The filter is off: "All Pass" at 5001.
    EXPECT_EQ(view->GetDlgItemText(IDC_LF_FREQUENCY), "All Pass");
    // The slider counts in whole frequency units from 0 to 5000, and the one extra position, 5001,
    // stands for "All Pass".
    EXPECT_EQ(view->GetDlgItemAs<CSliderCtrl>(IDC_LF_FREQUENCY_SLIDER)->GetPos(), 5001);
    EXPECT_EQ(view->GetDlgItemAs<CSliderCtrl>(IDC_LF_FREQUENCY_SLIDER)->GetRangeMax(), 5001);

    Slide(view, IDC_LF_FREQUENCY_SLIDER, 5000);
    // Moving the slider off "All Pass" also switches the filter on, so more than one code may be
    // written; only the first is fixed here.
    EXPECT_EQ(Written().front(), 0x1F0001);
    EXPECT_TRUE(Velocity(1, 0).GetFeedbackFilterEnabled());
    EXPECT_EQ(view->GetDlgItemText(IDC_LF_FREQUENCY), "5000");
    EXPECT_TRUE(view->IsChanged());
    EXPECT_TRUE(view->IsModified());

    // Typed: clamped to 0 .. 5000, the flag left as it is.
    Type(view, IDC_LF_FREQUENCY, "6000", IDC_LF_SMOOTHING);
    EXPECT_EQ(view->GetDlgItemText(IDC_LF_FREQUENCY), "5000");
    EXPECT_TRUE(Velocity(1, 0).GetFeedbackFilterEnabled());
    Type(view, IDC_LF_FREQUENCY, "1000", IDC_LF_SMOOTHING);
    EXPECT_EQ(view->GetDlgItemText(IDC_LF_FREQUENCY), "1000");
    Type(view, IDC_LF_FREQUENCY, "-3", IDC_LF_SMOOTHING);
    EXPECT_NEAR(Velocity(1, 0).GetFeedbackFilterBandwidth(), 0.0, 0.5);

    // Not numbers: shown again, nothing written.
    Type(view, IDC_LF_FREQUENCY, "1000", IDC_LF_SMOOTHING);
    fake->ClearCalls();
    // Common number parsers accept "nan" and "inf", and read 50 from "50x", so each of these needs
    // an explicit refusal.
    for (const char* typed : {"nan", "50x", "inf"}) {
        Type(view, IDC_LF_FREQUENCY, typed, IDC_LF_SMOOTHING);
        EXPECT_EQ(view->GetDlgItemText(IDC_LF_FREQUENCY), "1000") << typed;
    }
    EXPECT_TRUE(Written().empty());

    // The End key writes nothing, but counts as a change.
    Key(view, IDC_LF_FREQUENCY_SLIDER, Qt::Key_End);
    Pump();
    EXPECT_TRUE(Written().empty());

    // Slider at 5001: the frequency 5001 with the flag set, shown "All Pass".
    Slide(view, IDC_LF_FREQUENCY_SLIDER, 5001);
    // Two states show the same text: at opening the flag was off, while here it stays on with a
    // frequency one above the range.
    EXPECT_TRUE(Velocity(1, 0).GetFeedbackFilterEnabled());
    EXPECT_EQ(view->GetDlgItemText(IDC_LF_FREQUENCY), "All Pass");
    EXPECT_TRUE(boxes->ShownBoxes().empty());
}

TEST_F(FiltersViewTest, SmoothingRowAndClosingWithoutKeeping)
{
    SetDouble(0x42000A, 2.0);
    loops.GetTransferManager()->ReadTransfer(47, 0);
    loops.GetTransferManager()->RevertTransfer(47);
    auto* view = OpenFilters();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->GetDlgItem(IDC_LF_SMOOTHING)->IsWindowVisible());
    // The text is kept as the reference because it is a converted value; after each refused entry
    // the edit must show exactly this again.
    const std::string shown = view->GetDlgItemText(IDC_LF_SMOOTHING);
    EXPECT_NE(shown, "0");
    EXPECT_GT(view->GetDlgItemAs<CSliderCtrl>(IDC_LF_SMOOTHING_SLIDER)->GetPos(), 0);

    // Out of range or not a number: ignored without a message.
    fake->ClearCalls();
    // The first two are too small, the third is too large, and the last two are not plain numbers.
    for (const char* typed : {"0", "-1", "1e30", "nan", "3x"}) {
        Type(view, IDC_LF_SMOOTHING, typed, IDC_LF_FREQUENCY);
        EXPECT_EQ(view->GetDlgItemText(IDC_LF_SMOOTHING), shown) << typed;
    }
    EXPECT_TRUE(Written().empty());
    EXPECT_TRUE(boxes->ShownBoxes().empty());

    // A slider move, then closing without keeping: the opening values go
    // back.
    Slide(view, IDC_LF_SMOOTHING_SLIDER, 100);
    Slide(view, IDC_LF_FREQUENCY_SLIDER, 800);
    // The slider writes at once, so the drive has already lost its opening value before the view
    // closes.
    EXPECT_NE(Drive(0x42000A), 2.0);
    EXPECT_TRUE(Velocity(1, 0).GetFeedbackFilterEnabled());
    Close(view);
    // The fake answers with the last value set, so 2.0 here means that closing really sent the old
    // value back.
    EXPECT_NEAR(Drive(0x42000A), 2.0, 1e-9);
    EXPECT_NEAR(Velocity(0, 0).GetFeedbackFilterBandwidth(), 0.0, 1.0);
    // The list is never cleared in this test, so one entry is the total for both slider moves and
    // the close.
    EXPECT_EQ(loops.updates.size(), 1u);

    // Other velocity feedback (an auxiliary encoder, or a feedback device
    // whose type cannot be smoothed): the smoothing row is hidden.
    for (auto source : {qvx_drive::ControlSource(2, 0), qvx_drive::ControlSource(6, 0)}) {
        // The source is read when the view opens, so each one needs a new view.
        Model(1).GetControl().GetDriveConfiguration().SetSource(4, source);
        view = OpenFilters();
        ASSERT_NE(view, nullptr);
        for (int id : {IDC_LF_SMOOTHING_LABEL, IDC_LF_SMOOTHING, IDC_LF_SMOOTHING_SLIDER})
            EXPECT_FALSE(view->GetDlgItem(id)->IsWindowVisible()) << id;
        Close(view);
    }
}

TEST_F(FiltersViewTest, WithoutWriteAccessTheViewFollowsTheDrive)
{
    auto* view = OpenFilters();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsTimerRunning()) << "editable: no poll";
    Close(view);

    loops.exclusive = false;
    loops.level = 1;
    view = OpenFilters();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(timers->IsRunning(view->GetSafeHwnd(), CLoopFilterSettingsView::kTimerId));
    for (int id : {IDC_LF_FREQUENCY, IDC_LF_SMOOTHING, IDC_LF_FREQUENCY_SLIDER, IDC_LF_SMOOTHING_SLIDER})
        EXPECT_FALSE(view->GetDlgItem(id)->IsWindowEnabled()) << id;
    const std::string before = view->GetDlgItemText(IDC_LF_SMOOTHING);
    // The drive's value changes only after the view has opened, so a different text can come only
    // from the poll.
    SetDouble(0x42000A, 3.0);
    fake->ClearCalls();
    timers->Advance(500);
    EXPECT_NE(view->GetDlgItemText(IDC_LF_SMOOTHING), before) << "the drive's value shown";
    EXPECT_EQ(fake->CountCalls("ReadParameterFromDrive"), 2u) << "the next tick's values asked for";
    EXPECT_TRUE(Written().empty());
}

TEST_F(FiltersViewTest, SmoothingTableAndPositions)
{
    // The table functions are static and need no view. For 500 positions there are 501 entries,
    // because position 0 has its own entry with the value 0.
    const std::vector<double> table = CLoopFilterSettingsView::BuildSmoothingTable(0.5, 1000.0, 500);
    ASSERT_EQ(table.size(), 501u);
    EXPECT_EQ(table[0], 0.0);
    EXPECT_EQ(table[1], 0.5);
    EXPECT_EQ(table[2], 0.5) << "no lower bound of p x step: early positions repeat";
    EXPECT_DOUBLE_EQ(table[500], 1000.0);
    // Values outside the table go to the nearest end: -1 to position 0, and 2000, above the
    // maximum of 1000, to position 500.
    EXPECT_EQ(CLoopFilterSettingsView::SmoothingPositionOf(table, -1), 0);
    EXPECT_EQ(CLoopFilterSettingsView::SmoothingPositionOf(table, 2000), 500);
    const int half = CLoopFilterSettingsView::SmoothingPositionOf(table, 0.5);
    EXPECT_GE(half, 2) << "the last of the repeated positions";
    EXPECT_EQ(table[static_cast<std::size_t>(half)], 0.5);
    // The next entry must be larger, which proves that no later position repeats 0.5. The index is
    // in range because the table ends at 1000.
    EXPECT_GT(table[static_cast<std::size_t>(half) + 1], 0.5);
    // None of these spans a scale: a step of zero or below, a maximum no larger than the step, and
    // a maximum that is not a number. The result is zeros, not infinities or NaN.
    for (auto [step, maximum] : {std::pair{0.0, 10.0}, {-1.0, 10.0}, {1.0, 1.0}, {1.0, std::nan("")}}) {
        const std::vector<double> zeros = CLoopFilterSettingsView::BuildSmoothingTable(step, maximum, 500);
        EXPECT_TRUE(std::all_of(zeros.begin(), zeros.end(), [](double v) { return v == 0.0; }));
    }
}

}  // namespace
}  // namespace loops_test
