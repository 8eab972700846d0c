// The indexes, jog and motion-engine start-up views offscreen in a main
// frame: the real commanders and transfers over a recording fake of the
// drive adapter, a motion cache the test fills, the test clock driving
// timer 115, scripted message boxes; controls found by id.

#include <gtest/gtest.h>

#include <QTest>
#include <string>

#include "FrameFixture.h"
#include "MotionPanelFixture.h"
#include "app/model/DriveModel.h"
#include "app/model/JoggingSettings.h"
#include "app/model/MotionEngineStartupSettings.h"
#include "app/model/MotionSection.h"
#include "app/model/motion/Index.h"
#include "app/model/motion/MotionCreation.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/Sequence.h"
#include "app/motion/AbsIdxCondForm.h"
#include "app/motion/DynMoveEditPane.h"
#include "app/motion/IndexEditDlg.h"
#include "app/motion/IndexOnlyConfigView.h"
#include "app/motion/JogCondForm.h"
#include "app/motion/JogEditPane.h"
#include "app/motion/JogOnlyConfigView.h"
#include "app/motion/MotionEngineStartUpView.h"
#include "app/motion/MotionViewServices.h"
#include "app/motion/MoveCalcsDlg.h"
#include "app/motion/MoveConfigView.h"
#include "app/motion/PaneMoveSource.h"
#include "app/motion/RegCondForm.h"
#include "app/resources/MotionResources.h"
#include "app/resources/MotionViewResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DocTemplate.h"

namespace motion_test {
namespace {

using namespace kv_resources;

constexpr UINT kIndexesId = 669;
constexpr UINT kJogId = 667;
constexpr UINT kStartupId = 670;
// The text after the leading line break is the one that reaches the caption: "\nJog" makes the
// frame's title "Jog", which the jog view test checks.
constexpr StringEntry kStrings[] = {
    {kIndexesId, "\nIndexing"}, {kJogId, "\nJog"}, {kStartupId, "\nMotion Engine Settings"}};
// Failing this code for writing makes the apply of the start-up view fail; the single values are
// defined under 0x6D0001 to 0x6D0004.
constexpr int kStartupBlock = 0x406D0000;

// The frame fixture's set-up, run inside the motion fixture.
class FrameRig : public frame_test::FrameTest {
public:
    // The base test class leaves this pure virtual. The empty body lets the rig be created as an
    // ordinary object; the framework never runs it as a test.
    void TestBody() override {}
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    using FrameTest::Open;
    using FrameTest::Pump;
    frame_test::TestApp& App() { return *app; }
    ScriptedMessageBox& Boxes() { return *boxes; }
};

// Stands in for the program around the views. The tests choose whether a store succeeds and which
// index is requested, and the counters tell how often the views asked for a store.
class ViewServices : public IMotionViewServices {
public:
    kv_drive::MotionProgramSource* GetMotionProgramSource() override { return nullptr; }
    bool StoreMotionProgram() override
    {
        // Counted before the result is chosen, so refused stores count too.
        ++programStores;
        return programStores_ok;
    }
    bool StoreStorageArea() override
    {
        ++storageStores;
        return storageStores_ok;
    }
    int GetRequestedIndex() override { return requested; }
    kv_ii::IMoveEditorContext* GetMoveEditorContext() override { return &context; }

    // Holds the motion cache the index views work on. The start-up view's tests name their
    // sequences in services.cache instead.
    FakeContext context;
    int requested = 0;
    int programStores = 0;
    int storageStores = 0;
    bool programStores_ok = true;
    bool storageStores_ok = true;
};

class MotionViewsTest : public PanelFixture {
protected:
    // The base fixture comes first, then the frame, then the texts and templates the frame needs
    // to open a view. The view services are put in place last, before any test opens a view.
    void SetUp() override
    {
        PanelFixture::SetUp();
        // The four start-up values exist from the beginning, so a view can read them in tests that
        // don't care about them. A test that does care defines its own values over these.
        for (int code : {0x6D0001, 0x6D0002, 0x6D0003, 0x6D0004})
            adapter.params.Define(code, 0);
        rig.Start();
        CResourceTable::Instance().AddStrings(kStrings);
        using frame_test::TestChildFrame;
        using frame_test::TestDoc;
        const std::pair<UINT, const CRuntimeClass*> classes[] = {
            {kIndexesId, RUNTIME_CLASS(CIndexOnlyConfigView)},
            {kJogId, RUNTIME_CLASS(CJogOnlyConfigView)},
            {kStartupId, RUNTIME_CLASS(CMotionEngineStartUpView)},
        };
        // One template for each view, under the id that OpenView later passes.
        for (const auto& [id, view] : classes)
            rig.App().AddDocTemplate(
                new CMultiDocTemplate(id, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChildFrame), view));
        // The services in use before are kept, so that TearDown can put them back and no pointer
        // to this fixture's member remains.
        m_previousViews = SetMotionViewServices(&views);
    }
    void TearDown() override
    {
        // The frame and its views go while the test's services are still in place, so a view that
        // asks for them while closing finds them.
        rig.Stop();
        SetMotionViewServices(m_previousViews);
        PanelFixture::TearDown();
    }
    // Opens a document by its template id and returns its first view. The result is null when no
    // document opened or the view is of another class, so callers assert on it before use.
    template <class View>
    View* OpenView(UINT id)
    {
        CDocument* doc = rig.Open(id);
        auto* view = doc != nullptr ? dynamic_cast<View*>(doc->GetFirstView()) : nullptr;
        // Lets the work queued by the opening finish before the test looks at the view.
        rig.Pump();
        return view;
    }
    // Puts one index with a speed and ramps into the given slot of the cache. Call it before the
    // view opens, as the view shows what it finds there.
    void StoreIndex(int slot)
    {
        auto index = qvx_drive::CreateIndexMove(1, 0, slot);
        index->SetVelocity(100.0);
        index->SetAcceleration(1000.0);
        index->SetDeceleration(1000.0);
        auto step = std::make_unique<qvx_drive::MoveStep>();
        // Ownership passes from the index to the step and then to the sequence. The speed and
        // ramps are set before this line because the index pointer is empty after the move.
        step->SetMove(std::move(index));
        views.context.cache.GetSequence(0, slot)->AppendStep(std::move(step));
    }
    // Imitates a click on one of two radio buttons. SetCheck neither notifies the view nor clears
    // the partner, so both states are set by hand and the click is sent afterwards; the handler
    // then finds the pair as a user would leave it. Pass 0 when there is no partner.
    static void Click(CWnd* view, int id, int other)
    {
        auto* button = view->GetDlgItemAs<CButton>(id);
        ASSERT_NE(button, nullptr) << id;
        button->SetCheck(BST_CHECKED);
        if (other != 0)
            view->GetDlgItemAs<CButton>(other)->SetCheck(BST_UNCHECKED);
        view->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
    }
    // The id must belong to a control of the view, since the result is used without a check.
    static bool Enabled(CWnd* view, int id) { return view->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    // The edited settings are what the view changes; the drive's settings are the record they are
    // compared with. Tests set both when the view has to start without a difference.
    qvx_drive::MotionEngineStartupSettings& EditedStartup() { return Edited().GetMotion().GetMotionEngineStartup(); }
    qvx_drive::MotionEngineStartupSettings& DriveStartup() { return Drive().GetMotion().GetMotionEngineStartup(); }

    FrameRig rig;
    ViewServices views;

private:
    IMotionViewServices* m_previousViews = nullptr;
};

TEST_F(MotionViewsTest, TheIndexesViewShowsTheRequestedIndexAndSelectsANewRequest)
{
    // Slot and request are set before the opening, so the view must pick up slot 2 by itself.
    StoreIndex(2);
    views.requested = 2;
    auto* view = OpenView<CIndexOnlyConfigView>(kIndexesId);
    ASSERT_NE(view, nullptr);
    CIndexEditDlg* dialog = view->GetIndexDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetSelectedSlot(), 2);
    ASSERT_NE(dialog->GetIndex(), nullptr);
    EXPECT_NEAR(dialog->GetIndex()->GetVelocity(), 100.0, 1e-3);
    // The calculation pane plots the index on show.
    ASSERT_NE(view->GetCalcsDialog(), nullptr);
    EXPECT_NE(view->GetCalcsDialog()->GetCalculator(), nullptr);

    // The test stored nothing in slot 7, yet the dialog has to show an index numbered 7.
    views.requested = 7;
    // The call goes through the interface, the way a caller that doesn't know the view's class
    // would make it.
    static_cast<IIndexSelectingView*>(view)->SelectRequestedIndex();
    EXPECT_EQ(dialog->GetSelectedSlot(), 7);
    EXPECT_EQ(dialog->GetIndex()->GetNumber(), 7);
}

TEST_F(MotionViewsTest, AFailedWriteOfTheIndexesViewShowsItsOneMessageAndStaysPending)
{
    struct Case {
        bool programOk;
        bool storageOk;
        std::string message;
    };
    // Each case gives the two store results and the message expected, empty for success. A refused
    // program store hides the storage result, because the second store is then not tried.
    const Case cases[] = {
        {false, true, "Could not save the indexing parameters."},
        {true, false, "Could not save display-only data.\nNote: indexes will execute!"},
        {true, true, ""},
    };
    // One view serves the three cases, so the last one also shows that a success clears the
    // pending state the failures left.
    auto* view = OpenView<CIndexOnlyConfigView>(kIndexesId);
    ASSERT_NE(view, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        views.programStores_ok = c.programOk;
        views.storageStores_ok = c.storageOk;
        // Boxes and counters add up over the cases, so each case compares against its own starting
        // values.
        const std::size_t shown = rig.Boxes().ShownBoxes().size();
        const int storageStores = views.storageStores;
        // Marks the view as changed; without this the successful case could not show that the
        // apply cleared the mark.
        view->SetApplyState(true, 0);
        view->OnApply();
        if (c.message.empty()) {
            EXPECT_EQ(rig.Boxes().ShownBoxes().size(), shown);
            EXPECT_FALSE(view->IsModified());
        } else {
            ASSERT_EQ(rig.Boxes().ShownBoxes().size(), shown + 1);
            EXPECT_EQ(rig.Boxes().ShownBoxes().back().text, c.message);
            EXPECT_TRUE(view->IsModified());
        }
        // The texts are stored only after the program was written.
        EXPECT_EQ(views.storageStores, storageStores + (c.programOk ? 1 : 0));
    }
}

TEST_F(MotionViewsTest, TheIndexesViewFollowsTheEngineWithinOneTickOfTimer115)
{
    auto* view = OpenView<CIndexOnlyConfigView>(kIndexesId);
    ASSERT_NE(view, nullptr);
    CIndexEditDlg* dialog = view->GetIndexDialog();
    // The view starts from a ready engine, so the first step below is a real change from editable
    // to locked.
    EngineAt(1);
    view->Refresh();
    ASSERT_TRUE(timers->IsRunning(view->GetSafeHwnd(), CIndexOnlyConfigView::kTimerId));
    EXPECT_EQ(timers->Interval(view->GetSafeHwnd(), CIndexOnlyConfigView::kTimerId), 1000u);
    EXPECT_TRUE(dialog->IsPaneEnabled());

    struct Step {
        int status;
        bool editable;
    };
    // Executing (2), ready (1), executing, bad program (4).
    for (const Step& step : {Step{2, false}, Step{1, true}, Step{2, false}, Step{4, true}}) {
        SCOPED_TRACE(step.status);
        EngineAt(step.status);
        // Exactly one interval passes, so the view has a single tick in which to notice the new
        // status.
        timers->Advance(1000);
        rig.Pump();
        EXPECT_EQ(dialog->IsPaneEnabled(), step.editable);
        // The move pane inside the dialog has to follow the dialog; locking the outer one alone
        // would not pass.
        EXPECT_EQ(dialog->GetMovePane()->IsPaneEnabled(), step.editable);
    }
}

TEST_F(MotionViewsTest, TheJogViewPlotsItsJogBesideTheJogPane)
{
    auto* view = OpenView<CJogOnlyConfigView>(kJogId);
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->GetJogPane(), nullptr);
    // The index views and the jog view share this accessor; with a jog on show there is no index
    // dialog to return.
    EXPECT_EQ(view->GetIndexDialog(), nullptr);
    ASSERT_NE(view->GetCalcsDialog(), nullptr);
    EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Jog");
}

// The jog's plot time lives in the user storage area only: the jog view
// stores the area when the plot time was changed, until a store succeeds.
TEST_F(MotionViewsTest, TheJogViewStoresAChangedPlotTimeAndStaysPendingWhenTheStoreFails)
{
    // Both models get the same jog, so the speeds and ramps give no difference to write and the
    // plot time is what the cases vary.
    for (qvx_drive::DriveModel* model : {&Drive(), &Edited()}) {
        qvx_drive::JoggingSettings& jogging = model->GetMotion().GetJogging();
        jogging.SetJogSpeedCount(2);
        jogging.SetJogSpeed0(100.0);
        jogging.SetJogSpeed1(200.0);
        jogging.SetJogAcceleration(1000.0);
        jogging.SetJogDeceleration(1000.0);
    }
    auto* view = OpenView<CJogOnlyConfigView>(kJogId);
    ASSERT_NE(view, nullptr);
    auto* form = dynamic_cast<CJogCondForm*>(view->GetCalcsDialog()->GetConditionForm());
    ASSERT_NE(form, nullptr);
    struct Case {
        const char* name;
        const char* plotTime;  // typed before the apply; null: none
        bool storageOk;
        // How many stores this case adds, not the running total.
        int stores;
        std::string message;
    };
    // The order matters, as each case builds on the one before. The refused store of the second
    // case leaves 4.5 pending, the third stores it without new typing, and the fourth finds
    // nothing left to store.
    const Case cases[] = {
        {"no plot time typed: nothing stored", nullptr, true, 0, ""},
        {"a new plot time the area refuses", "4.5", false, 1, "Could not save display-only data."},
        {"the same plot time stored at the next apply", nullptr, true, 1, ""},
        {"stored: nothing more to store", nullptr, true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.plotTime != nullptr) {
            form->SetDlgItemText(IDC_CF_PLOT_TIME, c.plotTime);
            // Setting the text moves no focus, so the handler that takes over the typed value is
            // called directly.
            form->OnKillFocusPlotTime();
            ASSERT_EQ(form->GetDlgItemText(IDC_CF_PLOT_TIME), c.plotTime);
        }
        views.storageStores_ok = c.storageOk;
        const std::size_t shown = rig.Boxes().ShownBoxes().size();
        const int stores = views.storageStores;
        // The view is marked as changed in every case, so a case without a store still goes
        // through the apply and must end unmodified.
        view->SetApplyState(true, 0);
        view->ValidateAndApply();
        rig.Pump();
        EXPECT_EQ(views.storageStores, stores + c.stores);
        if (c.message.empty()) {
            EXPECT_EQ(rig.Boxes().ShownBoxes().size(), shown);
            EXPECT_FALSE(view->IsModified());
        } else {
            ASSERT_EQ(rig.Boxes().ShownBoxes().size(), shown + 1);
            EXPECT_EQ(rig.Boxes().ShownBoxes().back().text, c.message);
            EXPECT_TRUE(view->IsModified());
        }
    }
}

TEST_F(MotionViewsTest, TheModeSwitchClearsTheFirstEnableAndRefillsTheSequences)
{
    services.cache.GetSequence(1, 3)->SetName("Cycle");
    // The drive's record: sequencer, sequence 3 on the first enable.
    adapter.params.Define(0x6D0001, 1);
    adapter.params.Define(0x6D0003, 3);
    adapter.params.Define(0x6D0004, 1);
    auto* view = OpenView<CMotionEngineStartUpView>(kStartupId);
    ASSERT_NE(view, nullptr);
    view->Refresh();
    ASSERT_EQ(EditedStartup().GetDefaultMode(), 1);
    auto* combo = view->GetDlgItemAs<CComboBox>(IDC_MES_SEQUENCE);
    // The list always has sixteen entries while the sequencer is chosen, named or not: an unnamed
    // sequence appears under its number.
    ASSERT_EQ(combo->GetCount(), 16);
    EXPECT_EQ(combo->GetLBText(0), "Sequence 0");
    ASSERT_GE(combo->GetCurSel(), 0);
    // Selected by the drive's sequence number 3 and shown by the name given in the cache.
    EXPECT_EQ(combo->GetLBText(combo->GetCurSel()), "Cycle");
    EXPECT_TRUE(Enabled(view, IDC_MES_SEQUENCE));
    EXPECT_FALSE(view->IsModified());

    // One click has to do three things: set the mode to 0, drop the first-enable flag and empty
    // the list, which is then disabled along with the check box.
    Click(view, IDC_MES_INDEXER, IDC_MES_SEQUENCER);
    EXPECT_FALSE(EditedStartup().GetExecuteSequenceOnFirstEnable());
    EXPECT_EQ(EditedStartup().GetDefaultMode(), 0);
    EXPECT_EQ(view->IsDlgButtonChecked(IDC_MES_FIRST_ENABLE), BST_UNCHECKED);
    EXPECT_FALSE(Enabled(view, IDC_MES_FIRST_ENABLE));
    EXPECT_FALSE(Enabled(view, IDC_MES_SEQUENCE));
    EXPECT_EQ(combo->GetCount(), 0);
    EXPECT_TRUE(view->IsModified());

    // Back to the sequencer: the list comes again from the present cache.
    services.cache.GetSequence(1, 5)->SetName("Late");
    Click(view, IDC_MES_SEQUENCER, IDC_MES_INDEXER);
    ASSERT_EQ(combo->GetCount(), 16);
    EXPECT_EQ(combo->GetLBText(5), "Late");
    EXPECT_TRUE(Enabled(view, IDC_MES_FIRST_ENABLE));
}

TEST_F(MotionViewsTest, AnUnlistedSequenceShowsNoSelectionAndAnIndexerRecordLosesItsFirstEnable)
{
    adapter.params.Define(0x6D0001, 1);
    // The list holds sequences 0 to 15, so 20 has no entry. The selection must be -1 and not the
    // nearest or the first one.
    adapter.params.Define(0x6D0003, 20);
    auto* view = OpenView<CMotionEngineStartUpView>(kStartupId);
    ASSERT_NE(view, nullptr);
    view->Refresh();
    ASSERT_EQ(EditedStartup().GetDefaultMode(), 1);
    ASSERT_EQ(view->GetDlgItemAs<CComboBox>(IDC_MES_SEQUENCE)->GetCount(), 16);
    EXPECT_EQ(view->GetDlgItemAs<CComboBox>(IDC_MES_SEQUENCE)->GetCurSel(), -1);

    // A drive record in indexer mode with the flag set.
    EditedStartup().SetDefaultMode(0);
    EditedStartup().SetExecuteSequenceOnFirstEnable(true);
    // Both records now agree on the flag, so the change reported below can come only from the
    // refresh clearing it in the edited record.
    DriveStartup().CopyFrom(EditedStartup());
    view->Refresh();
    EXPECT_FALSE(EditedStartup().GetExecuteSequenceOnFirstEnable());
    EXPECT_TRUE(view->IsModified());
}

TEST_F(MotionViewsTest, AFailedStartupWriteLeavesTheViewPending)
{
    auto* view = OpenView<CMotionEngineStartUpView>(kStartupId);
    ASSERT_NE(view, nullptr);
    view->Refresh();
    // Makes a real edit, source 1, so that there is something to write and the view is pending
    // before the failure.
    Click(view, IDC_MES_NETWORK, IDC_MES_DIGITAL_INPUTS);
    EXPECT_EQ(EditedStartup().GetMotionSelectSource(), 1);
    ASSERT_TRUE(view->IsModified());

    // The failure is set for writing, the step that the apply has to get through.
    adapter.params.Fail(kStartupBlock, qvx_test::FakeParamTransfer::kWrite);
    view->OnApply();
    EXPECT_TRUE(view->IsModified());

    // The last argument lifts the failure again. No further edit is made, so the second apply must
    // write the change kept from the first.
    adapter.params.Fail(kStartupBlock, qvx_test::FakeParamTransfer::kWrite, false);
    view->OnApply();
    EXPECT_FALSE(view->IsModified());
}

}  // namespace
}  // namespace motion_test
