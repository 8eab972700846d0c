// The bi-quad filter editor and pane inside the Custom Filters view,
// offscreen in a main frame on the real drive models and transfer manager
// over the fake server.

#include <algorithm>
#include <string>
#include <vector>

#include "LoopViewFixture.h"
#include "app/loops/BiquadEditor.h"
#include "app/loops/BiquadSettingsPane.h"
#include "app/loops/CustomFiltersView.h"
#include "app/model/BiquadFilter.h"
#include "app/model/BiquadFilterSettings.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/transfer/ITransferSubscriber.h"
#include "app/model/transfer/TransferClass.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/LoopResources.h"

namespace loops_test {
namespace {

using namespace kv_resources;

constexpr UINT kCustomFiltersId = 330;
// The six edits that are enabled or disabled together, depending on the stage's location;
// CoefficientsEnabled walks this list.
constexpr int kCoefficientEdits[] = {IDC_BQ_K, IDC_BQ_A1, IDC_BQ_A2, IDC_BQ_B0, IDC_BQ_B1, IDC_BQ_B2};

// Answers the drive configuration's change with `approve`.
class Approver : public qvx_drive::ITransferSubscriber {
public:
    bool ApproveChange(int classNumber) override
    {
        // Recorded before answering, so a refused question is counted too.
        asked.push_back(classNumber);
        return approve;
    }
    // Written and read notices are accepted regardless of `approve`, so only the question asked
    // beforehand can stop anything.
    bool TransferWritten(int) override { return true; }
    bool TransferRead(int) override { return true; }

    bool approve = true;
    std::vector<int> asked;
};

// Drives the view through simulated typing and combo choices, then checks three places: the pane's
// controls, the models, and the codes the fake server saw written. Model 1 is the copy the view
// edits and model 0 holds the values a close without Apply returns to, so a check on model 1 shows
// an edit was taken and a check on Written() shows whether it went to the drive.
class CustomFiltersTest : public LoopViewRig {
protected:
    void SetUp() override
    {
        LoopViewRig::SetUp();
        for (int cls : {4, 13})
            loops.GetTransferManager()->EnsureTransfer(cls);
        // The stages are set alike in both models, so a test starts with no difference between the
        // edited and the held values.
        AddView(kCustomFiltersId, "Configure Custom Filters", RUNTIME_CLASS(CCustomFiltersView));
        // Every stage passes through: gain 1, numerator 1, denominator 0.
        for (int index : {0, 1}) {
            for (int stage = 0; stage < qvx_drive::BiquadFilterSettings::kSectionCount; ++stage) {
                Filter(index, stage).SetK(1.0);
                Filter(index, stage).SetB0(1.0);
            }
        }
        // Comes last so that calls made during the setup are not counted by a test that expects
        // Written() to be empty.
        fake->ClearCalls();
    }
    void TearDown() override
    {
        // Runs after each test, though only one of them subscribes. The approver is a member of
        // the fixture, so the manager must let go of it before the fixture is destroyed.
        loops.GetTransferManager()->Unsubscribe(&approver, nullptr);
        LoopViewRig::TearDown();
    }
    // Call this before opening the view: the second pane is there only in a view opened with the
    // switch on.
    void UseSecondConfiguration(bool used)
    {
        for (int index : {0, 1})
            Model(index).GetControl().GetDriveConfiguration().SetSecondConfigurationEnabled(used);
    }
    // `model` is 0 for the held values and 1 for the edited ones; `stage` counts from 0, and the
    // second pane works on stage 3.
    qvx_drive::BiquadFilter& Filter(int model, int stage)
    {
        return *Model(model).GetControl().GetBiquadFilters().GetFilter(stage);
    }
    qvx_drive::CommandConfiguration& Configuration(int model, int index)
    {
        return *Model(model).GetControl().GetDriveConfiguration().GetConfiguration(index);
    }
    CCustomFiltersView* OpenFilters() { return OpenView<CCustomFiltersView>(kCustomFiltersId); }
    // Types into the pane's edit and leaves it for the location combo.
    void TypeInto(CBiquadSettingsPane* pane, int editId, const std::string& text)
    {
        // The text is taken when the edit loses the focus, so the focus has to move on to another
        // control.
        Type(pane, editId, text, IDC_BQ_LOCATION);
    }
    // Returns true when the six edits are enabled and false when they are disabled. A mixture is a
    // test failure in itself: with five enabled and one disabled, both `all` and `none` end up
    // false.
    static bool CoefficientsEnabled(CBiquadSettingsPane* pane)
    {
        bool all = true;
        bool none = true;
        for (int id : kCoefficientEdits) {
            const bool enabled = pane->GetDlgItem(id)->IsWindowEnabled();
            all = all && enabled;
            none = none && !enabled;
        }
        EXPECT_TRUE(all || none);
        return all;
    }
    // Looks only at the K edit, where the pane puts its errors for K and for the stage as a whole.
    // The balloon may appear late, hence the wait. A failed ASSERT leaves this helper but not the
    // calling test, and a balloon still open from an earlier step would end the wait early, so
    // callers hide it first.
    static void ExpectBalloon(CBiquadSettingsPane* pane, const std::string& title, const std::string& text)
    {
        CWnd* edit = pane->GetDlgItem(IDC_BQ_K);
        ASSERT_TRUE(Until([&] { return edit->GetBalloonTip().visible; })) << text;
        EXPECT_EQ(edit->GetBalloonTip().title, title);
        EXPECT_EQ(edit->GetBalloonTip().text, text);
    }
    // The whole-block writes and the codes written, in order.
    std::size_t PositionOf(const std::vector<int>& codes, int code) const
    {
        // A code that was not written gives codes.size(), which callers use as the sign of
        // absence: looking for a third code in a list of two returns 2.
        return static_cast<std::size_t>(std::find(codes.begin(), codes.end(), code) - codes.begin());
    }

    Approver approver;
};

TEST_F(CustomFiltersTest, TheStagePaneEnablesRefusesValidatesAndApplies)
{
    auto* view = OpenFilters();
    ASSERT_NE(view, nullptr);
    CBiquadSettingsPane* pane = view->GetPane(0);
    ASSERT_NE(pane, nullptr);
    BiquadEditor* editor = pane->GetBiquadEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetStage(), 0);
    // A stage has six consecutive codes, starting with the gain and ending with A2, so stage 0
    // covers 0x5E0000 to 0x5E0005.
    EXPECT_EQ(editor->MapFieldToCode(BiquadEditor::kGain), 0x5E0000);
    EXPECT_EQ(editor->MapFieldToCode(BiquadEditor::kA2), 0x5E0005);

    // The five locations in their order, never 2 or 6.
    auto* combo = pane->GetDlgItemAs<CComboBox>(IDC_BQ_LOCATION);
    ASSERT_EQ(combo->GetCount(), 5);
    // The order is not numeric, so the filter point must be read from the item data and not from
    // the index: index 2 stands for point 3 and index 3 for point 5. The trailing space in
    // "Velocity Command " is part of the compared text.
    const std::vector<std::pair<int, std::string>> offered = {{0, "Disabled"},
                                                              {1, "Velocity Feedback"},
                                                              {3, "Command Source"},
                                                              {5, "Velocity Command "},
                                                              {4, "Current Command"}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(static_cast<int>(combo->GetItemData(i)), offered[i].first);
        EXPECT_EQ(combo->GetLBText(i), offered[i].second);
    }

    // "Disabled": the six coefficient edits are disabled; another location
    // enables them at once.
    EXPECT_EQ(SelectedMethod(pane, IDC_BQ_LOCATION), 0);
    EXPECT_FALSE(CoefficientsEnabled(pane));
    // SelectMethod takes the list index; index 2 is "Command Source", so the model receives point
    // 3.
    SelectMethod(pane, IDC_BQ_LOCATION, 2);
    EXPECT_EQ(Configuration(1, 0).GetFilterPoint(0), 3);
    EXPECT_TRUE(CoefficientsEnabled(pane));
    SelectMethod(pane, IDC_BQ_LOCATION, 0);
    EXPECT_FALSE(CoefficientsEnabled(pane));
    // The stage stays at "Velocity Feedback" from here on, which keeps the edits usable for the
    // typing below.
    SelectMethod(pane, IDC_BQ_LOCATION, 1);
    EXPECT_TRUE(CoefficientsEnabled(pane));

    // K = 0 is refused even though 0 lies in the range.
    double low = 0, high = 0;
    // Confirms that 0 is inside the range, so the refusal below can only come from the separate
    // rule for K.
    ASSERT_TRUE(editor->GetFieldRange(BiquadEditor::kGain, low, high));
    ASSERT_LE(low, 0.0);
    ASSERT_GE(high, 0.0);
    const double k = Filter(1, 0).GetK();
    const std::string shownK = pane->GetDlgItemText(IDC_BQ_K);
    TypeInto(pane, IDC_BQ_K, "0");
    ExpectBalloon(pane, "Input Error", "Gain K cannot be 0.");
    EXPECT_EQ(Filter(1, 0).GetK(), k);
    EXPECT_EQ(pane->GetDlgItemText(IDC_BQ_K), shownK);

    // Not numbers: nothing changes.
    const double b1 = Filter(1, 0).GetB1();
    const std::string shownB1 = pane->GetDlgItemText(IDC_BQ_B1);
    for (const char* typed : {"nan", "1,5", "inf", "2x"}) {
        TypeInto(pane, IDC_BQ_B1, typed);
        EXPECT_EQ(Filter(1, 0).GetB1(), b1) << typed;
        EXPECT_EQ(pane->GetDlgItemText(IDC_BQ_B1), shownB1) << typed;
    }

    // The stage checks, each in the "Multi-Parameter Error" balloon on K.
    const double tolerance = Filter(1, 0).GetResolution() / 4;
    const struct {
        double a1, a2, b0, b1, b2;
        const char* error;
    } rows[] = {
        {0.6, 0.4, 1, 0, 0, "Sum of A1 and A2 cannot be 1."},
        {-0.7, -0.3, 1, 0, 0, "Sum of A1 and A2 cannot be 1."},
        {0.5 + tolerance, 0.5, 1, 0, 0, "Sum of A1 and A2 cannot be 1."},
        {0.5, 0.25, 0.5, -0.25, -0.25, "Sum of B0, B1 and B2 cannot be zero."},
        {0.5, 0.25, 0.5, -0.25, -0.25 + tolerance, "Sum of B0, B1 and B2 cannot be zero."},
        {0.5, 0.25, 0.5, -0.25, 0.25, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.error != nullptr ? row.error : "valid");
        // The values go straight into the edited model, past the edits, because the checks concern
        // the combination. The first three rows have a B sum of 1 and fail on A alone, and -0.7 -
        // 0.3 = -1 shows that the sign does not matter. The next two have an A sum of 0.75 and
        // fail on B alone. The last, with sums 0.75 and 0.5, passes.
        Filter(1, 0).SetA1(row.a1);
        Filter(1, 0).SetA2(row.a2);
        Filter(1, 0).SetB0(row.b0);
        Filter(1, 0).SetB1(row.b1);
        Filter(1, 0).SetB2(row.b2);
        // Without this the balloon of the previous row could satisfy the wait for this one.
        pane->GetDlgItem(IDC_BQ_K)->HideBalloonTip();
        const bool valid = view->Validate();
        EXPECT_EQ(valid, row.error == nullptr);
        if (row.error != nullptr)
            ExpectBalloon(pane, "Multi-Parameter Error", row.error);
    }

    // A veto of the drive configuration blocks it (the monitor that vetoes
    // explains why; the editor has no text of its own).
    loops.GetTransferManager()->Subscribe(&approver, {13});
    approver.approve = false;
    pane->GetDlgItem(IDC_BQ_K)->HideBalloonTip();
    EXPECT_FALSE(view->Validate());
    EXPECT_EQ(approver.asked, std::vector<int>{13});
    approver.approve = true;
    EXPECT_TRUE(view->Validate());

    // Apply: the configuration, then the bi-quad block as a whole.
    TypeInto(pane, IDC_BQ_K, "1.5");
    EXPECT_EQ(Filter(1, 0).GetK(), 1.5);
    // Outside the range: the base's refusal.
    TypeInto(pane, IDC_BQ_K, "2.5");
    EXPECT_EQ(Filter(1, 0).GetK(), 1.5);
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // limits in the text open.
    EXPECT_EQ(pane->GetDlgItem(IDC_BQ_K)->GetBalloonTip().text.rfind("Allowed range is ", 0), 0u);
    fake->ClearCalls();
    ASSERT_TRUE(editor->Apply());
    std::vector<int> written = Written();
    const std::size_t biquad = PositionOf(written, qvx_drive::WholeClassCode(0x5E));
    ASSERT_LT(biquad, written.size());
    EXPECT_EQ(std::count(written.begin(), written.end(), qvx_drive::WholeClassCode(0x5E)), 1);
    // Starts at the size as "none found", so the comparison after the loop also fails if no
    // configuration code was written.
    std::size_t firstConfiguration = written.size();
    for (std::size_t i = 0; i < written.size(); ++i) {
        // Bits 16 to 23 of a code hold its class: 0x2F0003 gives 0x2F, while 0x5E0005 gives 0x5E
        // and is passed over.
        if (((written[i] >> 16) & 0xFF) == 0x2F) {
            firstConfiguration = std::min(firstConfiguration, i);
            EXPECT_LT(i, biquad);
        }
    }
    EXPECT_LT(firstConfiguration, biquad);

    // A failed configuration write skips the bi-quad block.
    FakePellix::Answer failed;
    failed.result = 0;
    fake->SetAnswer("WriteParameterToDrive", failed);
    // Moves the stage from point 1 to 4, so the configuration has a change to write and its write
    // can fail.
    Configuration(1, 0).SetFilterPoint(0, 4);
    fake->ClearCalls();
    EXPECT_FALSE(editor->Apply());
    written = Written();
    EXPECT_EQ(PositionOf(written, qvx_drive::WholeClassCode(0x5E)), written.size());
}

TEST_F(CustomFiltersTest, AStageAtAnUnofferedLocationShowsNoSelection)
{
    // Only point 0 disables the edits; a point missing from the list leaves the combo empty but
    // still counts as a location in use.
    for (int point : {2, 6}) {
        SCOPED_TRACE(point);
        Configuration(0, 0).SetFilterPoint(0, point);
        Configuration(1, 0).SetFilterPoint(0, point);
        auto* view = OpenFilters();
        ASSERT_NE(view, nullptr);
        CBiquadSettingsPane* pane = view->GetPane(0);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->GetDlgItemAs<CComboBox>(IDC_BQ_LOCATION)->GetCurSel(), -1);
        EXPECT_TRUE(CoefficientsEnabled(pane));
        Close(view);
    }
}

TEST_F(CustomFiltersTest, OnePanePerConfigurationAndClosingReverts)
{
    // Without the configuration switch: only configuration 0.
    auto* view = OpenFilters();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Custom Filters");
    EXPECT_EQ(view->GetDocument()->GetTitle(), "Custom Filters");
    ASSERT_NE(view->GetPane(0), nullptr);
    // The second pane does not exist at all here, whereas its group box exists and is merely
    // hidden.
    EXPECT_EQ(view->GetPane(1), nullptr);
    EXPECT_TRUE(view->GetDlgItem(IDC_CF_GROUP0)->IsWindowVisible());
    EXPECT_FALSE(view->GetDlgItem(IDC_CF_GROUP1)->IsWindowVisible());
    EXPECT_EQ(view->GetPane(0)->GetBiquadEditor()->GetStage(), 0);
    Close(view);

    // With it: both, the second on stage 3 and configuration 1's locations.
    UseSecondConfiguration(true);
    view = OpenFilters();
    ASSERT_NE(view, nullptr);
    CBiquadSettingsPane* second = view->GetPane(1);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(view->GetDlgItem(IDC_CF_GROUP1)->IsWindowVisible());
    EXPECT_TRUE(second->IsWindowVisible());
    BiquadEditor* editor = second->GetBiquadEditor();
    EXPECT_EQ(editor->GetConfiguration(), 1);
    EXPECT_EQ(editor->GetStage(), 3);
    // Six codes per stage put stage 3 at offset 18, or 0x12, so fields 1 to 6 map to 0x5E0012 to
    // 0x5E0017.
    for (int field = 1; field <= 6; ++field)
        EXPECT_EQ(editor->MapFieldToCode(field), 0x5E0012 + field - 1);

    // Index 4 is "Current Command", whose point is also 4. The next checks show that configuration
    // 0 keeps its own points, even for the same stage.
    SelectMethod(second, IDC_BQ_LOCATION, 4);
    EXPECT_EQ(Configuration(1, 1).GetFilterPoint(3), 4);
    EXPECT_EQ(Configuration(1, 0).GetFilterPoint(3), 0);
    EXPECT_EQ(Configuration(1, 0).GetFilterPoint(0), 0);
    TypeInto(second, IDC_BQ_K, "-1.25");
    EXPECT_EQ(Filter(1, 3).GetK(), -1.25);
    EXPECT_EQ(Filter(1, 0).GetK(), 1.0);
    // Edits stay in model 1 until Apply.
    EXPECT_TRUE(Written().empty());

    // The second stage fails: the view does not validate and the balloon is
    // on that pane's K edit.
    Filter(1, 3).SetA1(0.5);
    Filter(1, 3).SetA2(0.5);
    EXPECT_FALSE(view->Validate());
    ExpectBalloon(second, "Multi-Parameter Error", "Sum of A1 and A2 cannot be 1.");
    EXPECT_FALSE(view->GetPane(0)->GetDlgItem(IDC_BQ_K)->GetBalloonTip().visible);

    // Closing without applying reverts both classes in the edited model.
    Close(view);
    // Before the close this stage held K -1.25 and A1 and A2 of 0.5; the revert happens in the
    // models alone, with no write to the drive.
    EXPECT_TRUE(Filter(1, 3).Equals(Filter(0, 3)));
    EXPECT_EQ(Configuration(1, 1).GetFilterPoint(3), Configuration(0, 1).GetFilterPoint(3));
    EXPECT_TRUE(Written().empty());
}

}  // namespace
}  // namespace loops_test
