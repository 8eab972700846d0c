// The Motor page's universal encoder and EnDat 2.2 panes, opened by the
// program on the fake server (offscreen): layouts by option code, the
// has-encoder refusals, the absolute-range and bit-count checks, the
// messages to the commutation pane and the apply.

#include <QLineEdit>
#include <QtTest/QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "app/motor/BissFeedbackLinearPane.h"
#include "app/motor/BissFeedbackPane.h"
#include "app/motor/CommutationCache.h"
#include "app/motor/CommutationPane.h"
#include "app/motor/MotorConfResolverPane.h"
#include "app/motor/MotorDataDocument.h"
#include "app/motor/MotorDataView.h"
#include "app/motor/MotorFeedbackDigitalObject.h"
#include "app/motor/UniversalEncoderEnDat_2_2_Pane.h"
#include "app/motor/UniversalEncoderPane.h"
#include "app/resources/MotorResources.h"
#include "platform/ui/Button.h"

namespace shell_test {
namespace {

using namespace kv_resources;

// Fixture for the pane tests. StartOn launches the program and loads the fake server's answers,
// Open then brings up the Motor page, and Type and Click drive the controls of its panes. The
// order matters: an answer the page reads while opening has to be set between StartOn and Open.
class FeedbackPanesTest : public ServicesTest {
protected:
    // Feedback devices are bit values in these tests: 1 is the encoder, 2 the halls and 4 the
    // resolver, so 3 means encoder plus halls. Motor type 8 is a linear motor and 3 a brush motor.
    std::unique_ptr<TestApp> StartOn(int optionCode, int feedbackDevice, int motorType = 0)
    {
        // The cache is reached through static calls and so outlives one application. Without the
        // reset, an encoder dropped in an earlier run would still count as dropped here.
        CommutationCache::Reset();
        auto app = StartWithServer();
        fake = Fake();
        EXPECT_NE(fake, nullptr);
        // An ASSERT cannot be used in a function that returns a value, so the missing fake is
        // reported by the EXPECT above and the function leaves before dereferencing it.
        if (fake == nullptr)
            return app;
        fake->SetAnswer("GetParameterValueInt", 0x30010, ValueAnswer(motorType));
        fake->SetAnswer("GetParameterValueInt", 0x2D0003, ValueAnswer(feedbackDevice));
        fake->SetAnswer("GetParameterValueInt", 0x2C000C, ValueAnswer(optionCode));
        fake->SetAnswer("GetParameterValueFloat", 0x1E000F, RealAnswer(4));
        fake->SetAnswer("GetParameterString", 0x1E000D, TextAnswer(u"120"));
        app->SetProjectActive(1);
        app->SetAccessLevel(0);
        return app;
    }
    CMotorDataView* Open(TestApp& app)
    {
        // The cast gives null both when no view opens and when it is of another class, so callers
        // assert the result before using the view.
        view = dynamic_cast<CMotorDataView*>(app.OpenView(612));
        return view;
    }
    // Selecting the whole text first makes the keys replace the old value instead of adding to it.
    // The ASSERT leaves this helper alone; the calling test runs on after a failure.
    static void Type(CQVXMaskedEdit& edit, const char* keys)
    {
        auto* line = qobject_cast<QLineEdit*>(edit.GetWidget());
        ASSERT_NE(line, nullptr);
        line->selectAll();
        QTest::keyClicks(line, keys);
    }
    // The box is set before the notification is sent, so the pane's handler finds the state a real
    // click would have left. A refusal shows as the handler turning that state back.
    static void Click(CDialog& pane, int id, bool checked)
    {
        pane.CheckDlgButton(id, checked ? BST_CHECKED : BST_UNCHECKED);
        pane.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(pane.GetDlgItem(id)));
    }
    static bool Visible(CWnd& pane, int id) { return pane.GetDlgItem(id)->IsWindowVisible() != FALSE; }
    // GetWindowRect gives screen coordinates, so a single result depends on where the window
    // stands. Use differences between two rows of the same pane.
    static int Top(CWnd& pane, int id)
    {
        CRect rect;
        pane.GetDlgItem(id)->GetWindowRect(&rect);
        return rect.top;
    }
    // Gives the position of the first call with exactly this text, or the size of the log when
    // there is none. In EXPECT_LT(At(a), At(b)) a missing a therefore fails, but a missing b
    // passes, so b needs its own comparison with the log size.
    std::size_t At(const std::string& call) const
    {
        const auto calls = fake->CallTexts();
        return static_cast<std::size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
    }

    // Not owned here. It refers to the server of the application started last, and StartOn
    // replaces it, so do not use it after that application is gone.
    FakePellix* fake = nullptr;
    CMotorDataView* view = nullptr;
};

TEST_F(FeedbackPanesTest, TheOptionCodeGivesTheCaptionAndTheRowsWithoutGaps)
{
    // The order is that of the rows from top to bottom. The visible rows are collected in this
    // order and compared as vectors, so the expected lists below must keep it too.
    constexpr int kRows[] = {IDC_UE_POLARITY,   IDC_UE_SERIAL,        IDC_UE_ABS_RANGE,
                             IDC_UE_RESOLUTION, IDC_UE_INTERPOLATION, IDC_UE_INDEX};
    struct Row {
        int optionCode;
        const char* caption;
        bool ticked;
        std::vector<int> shown;
    };
    // The pair kRows, kRows + 6 picks the vector's iterator constructor and copies the six ids; a
    // new row in kRows means changing the 6 as well. The last case expects an unticked box and no
    // rows.
    const Row rows[] = {
        {0, "Incremental Encoder", true, {IDC_UE_POLARITY, IDC_UE_RESOLUTION, IDC_UE_INDEX}},
        {2, "Absolute Encoder", true, {kRows, kRows + 6}},
        {3, "1Vp-p Sin/Cos Encoder", true, {IDC_UE_POLARITY, IDC_UE_RESOLUTION, IDC_UE_INTERPOLATION, IDC_UE_INDEX}},
        {9, "No Encoder", false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.optionCode);
        // A new application for each row, since the option code must be answered before the page
        // opens.
        auto app = StartOn(row.optionCode, 3);
        ASSERT_NE(Open(*app), nullptr);
        CUniversalEncoderPane* pane = view->GetUniversalEncoderPane();
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->GetDlgItemText(IDC_UE_HAS_ENCODER), row.caption);
        EXPECT_EQ(pane->IsDlgButtonChecked(IDC_UE_HAS_ENCODER) == BST_CHECKED, row.ticked);
        EXPECT_FALSE(Visible(*pane, IDC_UE_TYPE));
        std::vector<int> shown;
        for (const int id : kRows) {
            if (Visible(*pane, id))
                shown.push_back(id);
        }
        EXPECT_EQ(shown, row.shown);
        // The shown rows take the first places, one pitch apart.
        const int pitch = Top(*pane, IDC_UE_SERIAL) - Top(*pane, IDC_UE_POLARITY);
        // The pitch comes from the serial row's place even when that row is hidden. With option
        // code 0 the polarity stays at place 0, the resolution moves up to place 1, where the
        // hidden serial row sits, and the index goes to place 2.
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(Top(*pane, shown[i]), Top(*pane, IDC_UE_POLARITY) + static_cast<int>(i) * pitch) << shown[i];
        if (row.optionCode == 9) {
            // Ticking it marks the encoder used and keeps the caption.
            Click(*pane, IDC_UE_HAS_ENCODER, true);
            EXPECT_TRUE(CommutationCache::IsEncoderUsed());
            EXPECT_EQ(pane->GetDlgItemText(IDC_UE_HAS_ENCODER), "No Encoder");
            for (const int id : kRows)
                EXPECT_FALSE(Visible(*pane, id)) << id;
        }
        app->CloseAllDocuments(TRUE);
    }
}

// Unticking the encoder is checked against two needs: the loops that use it for feedback, and a
// commutated motor that would be left without a sensor.
TEST_F(FeedbackPanesTest, TheEncoderStaysWhileFeedbackOrCommutationNeedsIt)
{
    struct Row {
        int motorType;
        int feedbackDevice;
        int velocity0;
        int position1;
        const char* refusal;
    };
    // Code 4 in the velocity slot and 7 in the position slot stand for the motor feedback. The
    // first row thus has both loops on the encoder and the second the position loop alone. In the
    // third no loop needs it, but device 1 has no halls to fall back on. The brush motor of the
    // last row may drop it.
    const Row rows[] = {
        {0, 3, 4, 7, "Cannot disable the encoder - it is being used for Position and Velocity Feedback."},
        {0, 3, 0, 7, "Cannot disable the encoder - it is being used for Position Feedback."},
        {0, 1, 0, 0, "Cannot disable both encoder and commutation sensor."},
        {3, 1, 0, 0, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.refusal != nullptr ? row.refusal : "brush");
        auto app = StartOn(0, row.feedbackDevice, row.motorType);
        // These answers have to come after StartOn, which creates the fake, and before Open, so
        // that the page finds the loop sources in place.
        fake->SetAnswer("GetParameterValueInt", 0x2F0049, ValueAnswer(row.velocity0));
        fake->SetAnswer("GetParameterValueInt", 0x2F004C, ValueAnswer(row.position1));
        ASSERT_NE(Open(*app), nullptr);
        CUniversalEncoderPane* pane = view->GetUniversalEncoderPane();
        ASSERT_NE(pane, nullptr);
        // Counted after opening, so that a box shown while the page came up is not mistaken for
        // the refusal.
        const std::size_t before = boxes->ShownBoxes().size();
        boxes->Answer(IDOK);
        Click(*pane, IDC_UE_HAS_ENCODER, false);
        if (row.refusal != nullptr) {
            ASSERT_EQ(boxes->ShownBoxes().size(), before + 1);
            EXPECT_EQ(boxes->ShownBoxes().back().text, row.refusal);
            EXPECT_EQ(boxes->ShownBoxes().back().type, UINT(MB_OK | MB_ICONWARNING));
            // Click had cleared the box, so a tick here proves that the pane put it back after
            // refusing.
            EXPECT_EQ(pane->IsDlgButtonChecked(IDC_UE_HAS_ENCODER), UINT(BST_CHECKED));
            EXPECT_TRUE(CommutationCache::IsEncoderUsed());
        } else {
            EXPECT_EQ(boxes->ShownBoxes().size(), before);
            // An accepted untick leaves no encoder type, shown as -1, and must reach both the
            // shared cache and the commutation pane.
            EXPECT_EQ(pane->GetEncoderType(), -1);
            EXPECT_FALSE(CommutationCache::IsEncoderUsed());
            EXPECT_FALSE(view->GetCommutationPane()->IsEncoderUsed());
        }
        app->CloseAllDocuments(TRUE);
    }
}

TEST_F(FeedbackPanesTest, TheAbsoluteRangeMustBeAWholeMultipleOfTheResolution)
{
    auto app = StartOn(2, 3);
    ASSERT_NE(Open(*app), nullptr);
    CUniversalEncoderPane* pane = view->GetUniversalEncoderPane();
    ASSERT_NE(pane, nullptr);
    Type(pane->ResolutionEdit(), "1000");
    // Leaving the resolution sets the range's maximum from it.
    pane->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_UE_RESOLUTION, EN_KILLFOCUS),
                      reinterpret_cast<LPARAM>(&pane->ResolutionEdit()));
    // 4096 is greater than 1000 but leaves a remainder of 96, so the multiple rule alone refuses
    // it. The 4000 typed later is exactly 4 times 1000 and passes.
    Type(pane->AbsRangeEdit(), "4096");
    EXPECT_TRUE(pane->AbsRangeEdit().IsErrorShown());
    EXPECT_EQ(pane->AbsRangeEdit().GetErrorTip().GetText(),
              "Abs Range must be greater than Resolution and must be an integer multiple of Resolution.");
    // The flag is static, so it can be asked without a pane. The accepted value further down has
    // to clear it again.
    EXPECT_TRUE(CUniversalEncoderPane::IsAbsRangeInvalid());
    // Neither the resolution typed before nor the refused range has marked the page as modified at
    // this point. The valid range does.
    EXPECT_FALSE(view->IsModified());
    Type(pane->AbsRangeEdit(), "4000");
    EXPECT_FALSE(pane->AbsRangeEdit().IsErrorShown());
    EXPECT_FALSE(CUniversalEncoderPane::IsAbsRangeInvalid());
    EXPECT_TRUE(view->IsModified());
}

TEST_F(FeedbackPanesTest, IndexAndEncoderChoicesReachTheCommutationPaneAndApplyZeroesTheCounts)
{
    auto app = StartOn(0, 3);
    // No index synchronisation yet.
    fake->SetAnswer("GetParameterValueInt", 0x2D0007, ValueAnswer(-1));
    ASSERT_NE(Open(*app), nullptr);
    CUniversalEncoderPane* pane = view->GetUniversalEncoderPane();
    CCommutationPane* commutation = view->GetCommutationPane();
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(commutation, nullptr);
    // The starting word 64 has its lowest bit clear. Ticking the index adds that bit, 64 + 1 = 65,
    // and leaves the rest as it was.
    EXPECT_EQ(commutation->SynchronizationWord(), 64);
    Click(*pane, IDC_UE_INDEX, true);
    EXPECT_EQ(commutation->SynchronizationWord(), 65);
    EXPECT_TRUE(view->GetMotorData()->GetFeedbackObject()->SyncCountsSet);

    // Without the encoder the halls commutate trapezoidally.
    Click(*pane, IDC_UE_HAS_ENCODER, false);
    EXPECT_FALSE(commutation->IsEncoderUsed());
    EXPECT_EQ(commutation->IsDlgButtonChecked(IDC_COMM_TRAPEZOIDAL), UINT(BST_CHECKED));
    EXPECT_FALSE(commutation->GetDlgItem(IDC_COMM_SINUSOIDAL)->IsWindowEnabled());
    // The counts flag set by the index tick must fall again with the encoder, since there is no
    // index left to synchronise on.
    EXPECT_FALSE(view->GetMotorData()->GetFeedbackObject()->SyncCountsSet);
    EXPECT_TRUE(view->IsModified());

    // Empties the log so that the positions compared below belong to the apply and not to the
    // opening or the clicks.
    fake->ClearCalls();
    pane->Apply();
    // The three counts must be zeroed on the server before the block is written, or the drive
    // would receive the old values.
    for (const int code : {0x30014, 0x3001C, 0x3001D})
        EXPECT_LT(At(PellixCall("SetParameterValueInt", code, 0)), At(PellixCall("WriteParameterToDrive", 0x40030000)));
    // Halls only.
    EXPECT_LT(At(PellixCall("WriteParameterToDrive", 0x40030000)), At(PellixCall("SetParameterValueInt", 0x2D0003, 2)));
    // Proves that the device code was really set, because the comparison above would also pass
    // without it. The value follows from the start: 3 is encoder plus halls, and without the
    // encoder's 1 it leaves 2.
    EXPECT_LT(At(PellixCall("SetParameterValueInt", 0x2D0003, 2)), fake->CallTexts().size());
}

TEST_F(FeedbackPanesTest, EnDatBitCountsAreCheckedAndALinearMotorGetsItsPreset)
{
    auto app = StartOn(7, 3);
    ASSERT_NE(Open(*app), nullptr);
    CUniversalEncoderEnDat_2_2_Pane* pane = view->GetEnDatPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(view->GetUniversalEncoderPane(), nullptr);
    auto* feedback = dynamic_cast<CMotorFeedbackDigitalObject*>(view->GetMotorData()->GetFeedbackObject());
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(feedback->SerialEncoderType, 4);

    // The limit is on the sum: 14 + 25 = 39 is refused and 14 + 24 = 38 is just allowed.
    Type(pane->Edit(IDC_ED_SINGLE_TURN), "14");
    Type(pane->Edit(IDC_ED_MULTI_TURN), "25");
    EXPECT_TRUE(pane->Edit(IDC_ED_MULTI_TURN).IsErrorShown());
    EXPECT_EQ(pane->Edit(IDC_ED_MULTI_TURN).GetErrorTip().GetText(),
              "The sum of the Encoder Resolution Multiturn and Singleturn bits cannot be greater than 38");
    Type(pane->Edit(IDC_ED_MULTI_TURN), "24");
    EXPECT_FALSE(pane->Edit(IDC_ED_MULTI_TURN).IsErrorShown());
    EXPECT_EQ(pane->GetDlgItemText(IDC_ED_TOTAL), "= 31");
    // The working bits share the total of 31 shown above, so 12 single-turn bits leave 31 - 12 =
    // 19 for the multi-turn field, which the pane fills in itself.
    Type(pane->Edit(IDC_ED_WORKING_SINGLE), "12");
    EXPECT_EQ(pane->GetDlgItemText(IDC_ED_WORKING_MULTI), "19");
    // The feedback object holds the working count of 19 here, not the 24 multi-turn bits typed for
    // the encoder.
    EXPECT_EQ(feedback->MultiTurnBits, 19);
    // 15 would still fit into 31, but exceeds the encoder's own 14 single-turn bits, which is a
    // separate check.
    Type(pane->Edit(IDC_ED_WORKING_SINGLE), "15");
    EXPECT_TRUE(pane->Edit(IDC_ED_WORKING_SINGLE).IsErrorShown());
    EXPECT_EQ(pane->Edit(IDC_ED_WORKING_SINGLE).GetErrorTip().GetText(),
              "The Working Resolution Singleturn bits cannot be greater than the encoder Resolution Singleturn "
              "bits 14.");
    app->CloseAllDocuments(TRUE);
    // One application at a time, as in the program: its exit releases the
    // process-wide drive objects the next one would otherwise share.
    app.reset();

    // A linear motor: the line count with the unit of its pole pitch, and
    // always the same bit counts.
    for (const char16_t* units : {u"mm/e.c", u"in/e.c"}) {
        auto linear = StartOn(7, 3, 8);
        fake->SetAnswer("GetParameterString", 0x2D0001, TextAnswer(units));
        ASSERT_NE(Open(*linear), nullptr);
        CUniversalEncoderEnDat_2_2_Pane* endat = view->GetEnDatPane();
        ASSERT_NE(endat, nullptr);
        EXPECT_TRUE(endat->GetDlgItem(IDC_ED_LINE_COUNT)->IsWindowVisible());
        EXPECT_FALSE(endat->GetDlgItem(IDC_ED_SINGLE_TURN)->IsWindowVisible());
        EXPECT_EQ(endat->GetDlgItemText(IDC_ED_LINE_UNIT), units[0] == u'm' ? "Lines/mm" : "Lines/in");
        auto* digital = dynamic_cast<CMotorFeedbackDigitalObject*>(view->GetMotorData()->GetFeedbackObject());
        ASSERT_NE(digital, nullptr);
        // Starts from a value other than the expected 8, so the check after the apply shows that
        // the pane wrote it.
        digital->FormatField8 = 1;
        endat->Apply();
        EXPECT_EQ(digital->FormatField8, 8);
        EXPECT_EQ(digital->FormatField0, 28);
        // The preset of 28 single-turn and 3 multi-turn bits is expected without typing a bit
        // count, whichever unit the pole pitch has.
        EXPECT_EQ(digital->SingleTurnBits, 28);
        EXPECT_EQ(digital->MultiTurnBits, 3);
        linear->CloseAllDocuments(TRUE);
    }
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

TEST_F(FeedbackPanesTest, AResolverDriveShowsTheResolverPaneAndApplyWritesItsParameters)
{
    auto app = StartOn(1, 4);
    // This answer selects the resolution: 1 is shown as 14 high and 12 low bits. The apply below
    // must send the same 1 back.
    fake->SetAnswer("GetParameterValueInt", 0x420005, ValueAnswer(1));
    ASSERT_NE(Open(*app), nullptr);
    EXPECT_EQ(view->GetUniversalEncoderPane(), nullptr);
    auto* pane = dynamic_cast<CMotorConfResolverPane*>(view->GetResolverPane());
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->IsWindowVisible());
    EXPECT_EQ(pane->GetHighBits(), 14);
    EXPECT_EQ(pane->GetLowBits(), 12);

    fake->ClearCalls();
    // Nothing was edited on the page, so the apply state is set by hand before applying.
    view->SetApplyState(true, 0);
    view->OnApply();
    const auto calls = fake->CallTexts({"SetParameterValueInt", "WriteParameterToDrive"});
    // Matches the start of a call's text, so arguments after the given ones do not matter. rfind
    // with position 0 looks at the start alone and does not search the rest.
    const auto has = [&](const std::string& prefix) {
        return std::any_of(calls.begin(), calls.end(),
                           [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
    };
    // The log holds codes in decimal, hence to_string: 0x2D0003, for example, appears as 2949123.
    EXPECT_TRUE(has("SetParameterValueInt(" + std::to_string(0x420005) + ", 1"));
    EXPECT_TRUE(has("SetParameterValueInt(" + std::to_string(0x2D0003) + ", 4"));
    EXPECT_TRUE(has("WriteParameterToDrive(" + std::to_string(0x502D0000)));
    app->CloseAllDocuments(TRUE);
}

// Option code 6 leads to one of two BiSS panes depending on the motor type, and the other getter
// must then give null. Each block ends its application before the next one starts, because the
// drive objects are shared by the whole process.
TEST_F(FeedbackPanesTest, OptionCodeSixShowsTheBissPaneOfTheMotorAndFiveTheResolverPane)
{
    {
        auto app = StartOn(6, 3);
        ASSERT_NE(Open(*app), nullptr);
        auto* pane = dynamic_cast<CBissFeedbackPane*>(view->GetBissPane());
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(pane->IsWindowVisible());
        EXPECT_EQ(view->GetLinearBissPane(), nullptr);
        EXPECT_EQ(view->GetUniversalEncoderPane(), nullptr);
        app->CloseAllDocuments(TRUE);
    }
    {
        // A linear motor: its pane, whose format the page's apply stores.
        auto app = StartOn(6, 3, 8);
        ASSERT_NE(Open(*app), nullptr);
        auto* pane = dynamic_cast<CBissFeedbackLinearPane*>(view->GetLinearBissPane());
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(view->GetBissPane(), nullptr);
        auto* digital = dynamic_cast<CMotorFeedbackDigitalObject*>(view->GetMotorData()->GetFeedbackObject());
        ASSERT_NE(digital, nullptr);
        digital->SingleTurnBits = 24;
        // Set to 6 so that the 0 expected after the apply is a visible change. The single-turn
        // count of 24 is expected to be copied into FormatField0.
        digital->FormatField8 = 6;
        view->SetApplyState(true, 0);
        view->OnApply();
        EXPECT_EQ(digital->FormatField0, 24);
        EXPECT_EQ(digital->FormatField8, 0);
        app->CloseAllDocuments(TRUE);
    }
    {
        auto app = StartOn(5, 4);
        ASSERT_NE(Open(*app), nullptr);
        EXPECT_NE(dynamic_cast<CMotorConfResolverPane*>(view->GetResolverPane()), nullptr);
        EXPECT_EQ(view->GetBissPane(), nullptr);
        app->CloseAllDocuments(TRUE);
    }
}

}  // namespace
}  // namespace shell_test
