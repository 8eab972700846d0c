// The Analog Outputs view offscreen in a main frame over the fake server:
// which outputs it shows, a new source, a pane without a source, without a
// drive and without exclusive access.

#include <gtest/gtest.h>

#include "FrameFixture.h"
#include "UserUnitsFixture.h"
#include "app/config/IOConfAnalogOuputsView.h"
#include "app/resources/AnalogOutputResources.h"
#include "platform/ui/ResourceTable.h"

namespace {

using namespace kv_resources;
using frame_test::TestChildFrame;
using frame_test::TestDoc;

// The template, the string table entry and Open() all use this number, so the three must stay the
// same.
constexpr UINT kViewId = 638;
constexpr StringEntry kStrings[] = {{kViewId, "\nAnalog Outputs"}};

// The tests change exclusive while a view is open, and the panes ask for it again through the
// installed services.
class OutputServices : public test_services::AdapterServices {
public:
    bool HasExclusiveAccess() override { return exclusive; }
    bool exclusive = true;
};

class AnalogOutputsViewTest : public frame_test::FrameTest, public userunits_test::UnitsRig {
protected:
    // Start() runs before pellix and adapter are handed over, because adapter.get() copies a plain
    // pointer that would not follow a later change. The services and the template must be in place
    // before a test calls OpenView().
    void SetUp() override
    {
        FrameTest::SetUp();
        Start();
        outputServices.pellix = pellix;
        outputServices.adapter = adapter.get();
        m_previous = SetEditingServices(&outputServices);
        CResourceTable::Instance().AddStrings(kStrings);
        app->AddDocTemplate(new CMultiDocTemplate(kViewId, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChildFrame),
                                                  RUNTIME_CLASS(CIOConfAnalogOuputsView)));
    }
    void TearDown() override
    {
        // The frames go first, while outputServices is still installed for whatever they ask on
        // closing. The previous services return before Stop() ends the rig whose adapter
        // outputServices points to.
        FrameTest::TearDown();
        SetEditingServices(m_previous);
        Stop();
    }
    CIOConfAnalogOuputsView* OpenView(int outputs)
    {
        // Set before the view opens, since the panes it shows follow this count.
        fake->SetResult("GetNumberOfAnalogOutputs", outputs);
        CDocument* doc = Open(kViewId);
        // Null when no document opened or its first view has another class, so callers assert on
        // the result.
        return doc != nullptr ? dynamic_cast<CIOConfAnalogOuputsView*>(doc->GetFirstView()) : nullptr;
    }
    // Output one of two set to "Iq - Measured" and its scale changed, with
    // the drive connected or not; the server's writes then answer 0 (not
    // sent).
    void EditOutputScale(LONG connected, double scale, CIOConfAnalogOuputsView*& view, CConfAOPane*& pane)
    {
        // The view and pane come back through references because the ASSERT macros need a void
        // function. Callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop when one of them
        // fails here.
        fake->SetResult("GetConnectionStatus", connected);
        view = OpenView(2);
        ASSERT_NE(view, nullptr);
        pane = view->GetOutputPane(0);
        ASSERT_NE(pane, nullptr);
        pane->ChooseSignal(29);  // "Iq - Measured"
        ASSERT_NE(pane->GetOutputEditor(), nullptr);
        // The scale must follow ChooseSignal(), which resets it to 0.
        ASSERT_TRUE(pane->GetOutputEditor()->ChangeDouble(AOSigCnvEditor::kScale, scale));
        ASSERT_TRUE(view->IsModified());
        // Installed last, so that only writes after the edit get this answer.
        FakePellix::Answer notSent;
        notSent.result = 0;
        fake->SetAnswer("WriteParameterToDrive", notSent);
    }
    static bool Visible(CWnd& window, int id)
    {
        // A missing control counts as not visible. The style bit is the control's own, so a hidden
        // or offscreen parent does not change the result.
        CWnd* control = window.GetDlgItem(id);
        return control != nullptr && (control->GetStyle() & WS_VISIBLE) != 0;
    }
    static bool Enabled(CWnd& window, int id)
    {
        CWnd* control = window.GetDlgItem(id);
        return control != nullptr && control->IsWindowEnabled();
    }

    OutputServices outputServices;

private:
    IEditingServices* m_previous = nullptr;
};

TEST_F(AnalogOutputsViewTest, NoneOrMoreThanTwoOutputsShowOnlyTheNoteAndOneShowsOnlyOutputOne)
{
    // The two counts just outside the supported range of 1 to 2.
    for (int outputs : {0, 3}) {
        SCOPED_TRACE(outputs);
        CIOConfAnalogOuputsView* view = OpenView(outputs);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(Visible(*view, IDC_AO_NONE));
        EXPECT_FALSE(Visible(*view, IDC_AO_GROUP_1));
        EXPECT_FALSE(Visible(*view, IDC_AO_GROUP_2));
        EXPECT_EQ(view->GetOutputPane(0), nullptr);
        // The old frame is gone before the next round, so each count is tested on a newly opened
        // view.
        view->GetParentFrame()->DestroyWindow();
        Pump();
    }
    CIOConfAnalogOuputsView* view = OpenView(1);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(Visible(*view, IDC_AO_NONE));
    EXPECT_TRUE(Visible(*view, IDC_AO_GROUP_1));
    EXPECT_FALSE(Visible(*view, IDC_AO_GROUP_2));
    EXPECT_NE(view->GetOutputPane(0), nullptr);
    // Panes are indexed from 0: index 1 is output two, which has no pane when the drive reports
    // one output.
    EXPECT_EQ(view->GetOutputPane(1), nullptr);
}

TEST_F(AnalogOutputsViewTest, ANewSourceResetsTheValuesAndNoSourceHidesThem)
{
    fake->SetResult("GetConnectionStatus", 1);
    CIOConfAnalogOuputsView* view = OpenView(2);
    ASSERT_NE(view, nullptr);
    CConfAOPane* pane = view->GetOutputPane(1);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetDlgItem(IDC_AO_SOURCE_BUTTON)->GetWindowText(), "Unassigned");
    // The drive is connected here, so it is the absent source alone that hides these fields.
    for (int id : {IDC_AO_SCALE_EDIT, IDC_AO_OFFSET_EDIT, IDC_AO_OUTPUT_VALUE, IDC_AO_SCALED_VALUE})
        EXPECT_FALSE(Visible(*pane, id)) << id;

    pane->ChooseSignal(29);  // "Iq - Measured"
    EXPECT_EQ(pane->GetDlgItem(IDC_AO_SOURCE_BUTTON)->GetWindowText(), "Iq - Measured");
    EXPECT_EQ(pane->GetDlgItem(IDC_AO_SCALE_EDIT)->GetWindowText(), "0");
    EXPECT_EQ(pane->GetDlgItem(IDC_AO_OFFSET_EDIT)->GetWindowText(), "0");
    EXPECT_EQ(pane->GetDlgItem(IDC_AO_SCALE_UNITS)->GetWindowText(), "A / V");
    EXPECT_TRUE(Visible(*pane, IDC_AO_OUTPUT_VALUE));
    EXPECT_TRUE(Enabled(*pane, IDC_AO_SCALE_EDIT));

    // Without a drive the live lines hide; without exclusive access nothing
    // can be changed.
    fake->SetResult("GetConnectionStatus", 0);
    outputServices.exclusive = false;
    // Both answers changed after the pane was last drawn; this call makes it apply them.
    pane->ShowFields();
    EXPECT_FALSE(Visible(*pane, IDC_AO_OUTPUT_VALUE));
    EXPECT_FALSE(Visible(*pane, IDC_AO_SCALED_VALUE));
    EXPECT_FALSE(Enabled(*pane, IDC_AO_SOURCE_BUTTON));
    EXPECT_FALSE(Enabled(*pane, IDC_AO_SCALE_EDIT));
    EXPECT_FALSE(Enabled(*pane, IDC_AO_OFFSET_EDIT));

    // Called directly, the choice is taken even though the source button is disabled.
    pane->ChooseSignal(CConfAOPane::kNoSourceCommand);
    EXPECT_EQ(pane->GetDlgItem(IDC_AO_SOURCE_BUTTON)->GetWindowText(), "Unassigned");
}

// The server does not send the output's words to the drive: the apply says
// so once and the view stays pending; once they go, it is applied.
TEST_F(AnalogOutputsViewTest, AnApplyWhoseWriteIsRefusedIsToldAndStaysPending)
{
    CIOConfAnalogOuputsView* view = nullptr;
    CConfAOPane* pane = nullptr;
    ASSERT_NO_FATAL_FAILURE(EditOutputScale(1, 2.0, view, pane));
    // Counted after the edit, so the difference is what the apply alone shows.
    const std::size_t before = boxes->ShownBoxes().size();
    view->ValidateAndApply();
    Pump();
    EXPECT_FALSE(pane->LastApplySucceeded());
    EXPECT_TRUE(view->IsModified());
    ASSERT_EQ(boxes->ShownBoxes().size(), before + 1) << "a failed apply is told once";
    const std::string& text = boxes->ShownBoxes().back().text;
    // Searching backwards from position 0 can match only at the start, so this checks how the text
    // begins; the next check accepts its text anywhere.
    EXPECT_EQ(text.rfind("The changes of \"Analog Outputs\" could not be written to the drive.", 0), 0u) << text;
    EXPECT_NE(text.find("The analog output settings were not written"), std::string::npos) << text;

    FakePellix::Answer accepted;
    accepted.result = 1;
    fake->SetAnswer("WriteParameterToDrive", accepted);
    // Nothing is entered again: the refused values are still pending and this second apply sends
    // them.
    view->ValidateAndApply();
    Pump();
    EXPECT_TRUE(pane->LastApplySucceeded());
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(boxes->ShownBoxes().size(), before + 1);
}

// With a project open and no drive, the server sends nothing (its write
// answers 0): the apply takes the values into the project and succeeds, as
// every page applies offline; "Keep changes" is the same apply.
TEST_F(AnalogOutputsViewTest, WithoutADriveAnApplyKeepsTheValuesInTheProject)
{
    CIOConfAnalogOuputsView* view = nullptr;
    CConfAOPane* pane = nullptr;
    // The writes answer 0 as in the test before; only the connection status differs, and it turns
    // the failure into a success.
    ASSERT_NO_FATAL_FAILURE(EditOutputScale(0, 4.0, view, pane));
    // Drops the calls made while opening and editing, so the search below sees only those of the
    // apply.
    fake->ClearCalls();
    const std::size_t before = boxes->ShownBoxes().size();
    view->ValidateAndApply();
    Pump();
    EXPECT_TRUE(pane->LastApplySucceeded());
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(boxes->ShownBoxes().size(), before)
        << (boxes->ShownBoxes().empty() ? std::string() : boxes->ShownBoxes().back().text);
    // The stored gain is the inverse of the scale: 4 A / V gives 1 / 4 = 0.25. The code is
    // searched as signed decimal text, which for a 32-bit LONG is -2147418108.
    bool gainSet = false;
    for (const FakePellix::Call& call : fake->Calls())
        gainSet = gainSet || (call.method == "SetParameterValueDouble" &&
                              call.text.find(std::to_string(static_cast<LONG>(0x80010004u))) != std::string::npos &&
                              call.text.find("0.25") != std::string::npos);
    EXPECT_TRUE(gainSet) << "the gain 1 / 4 is the project's";
}

}  // namespace
