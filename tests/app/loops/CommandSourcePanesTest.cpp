// The source set-up panes offscreen in a set-up view of the test frame, on
// the real drive models and transfer manager over the recording fake server:
// the signal names, the source each target clears, the message and conflict
// panes, the analog input pane's list, ticks, embedded pane and timer, and
// the interface input pane's list, source codes, units and live values.

#include <map>

#include "LoopViewFixture.h"
#include "SourceHostView.h"
#include "app/editors/AICommandConfigPane.h"
#include "app/editors/AIConfigPane.h"
#include "app/editors/AIFeedbackConfigPane.h"
#include "app/editors/AISensorConfigPane.h"
#include "app/editors/AISigCnvEditor.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/framework/editing/QVXSetupView.h"
#include "app/loops/CSAnalogInputDialog.h"
#include "app/loops/CSConfigPane.h"
#include "app/loops/CSInterfaceInputDialog.h"
#include "app/loops/CSMessageDialog.h"
#include "app/loops/CSResourceConflictDialog.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSignal.h"
#include "app/model/ControlSource.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/LinearCalibration.h"
#include "app/model/PowerStageSection.h"
#include "app/model/Sensor.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/CommandSourceResources.h"

namespace loops_test {

namespace {

using namespace kv_resources;
using qvx_drive::ControlSource;

// SetUp registers the host view under this number and Host() opens it by the same one, so both
// must go on using this constant.
constexpr UINT kViewId = 9463;
// The edit is the host's own control, whose enabling the refresh test watches. The static has no
// text and is created hidden; it ends at 4 + 246 = 250 across and 20 + 186 = 206 down, inside the
// 260 by 220 template below.
constexpr DlgControl kHostControls[] = {
    dlg::EDITTEXT(SourceHostView::kListedEdit, 4, 4, 40, 12),
    dlg::LTEXT("", SourceHostView::kPlace, 4, 20, 246, 186, NOT_WS_VISIBLE),
};
constexpr DlgTemplate kHostTemplate{
    SourceHostView::kTemplate, "", 0, 0, 260, 220, WS_CHILD, "MS Shell Dlg", 8, kHostControls};

constexpr LONG kRatedPeakCurrent = 0x19000B;
// The server's IsAvailable answer for this code decides the length of the interface list: 0 gives
// four inputs, 1 gives eight.
constexpr LONG kEighthInput = 0x340007;

// The application of these tests: the loops' services with the switching
// frequency's update rate.
class SourceServices : public LoopServices {
public:
    // Returns the public member below, so a test can choose the factor between a commanded value
    // and the velocity shown for it.
    double GetCurrentScaling() override { return scaling; }
    // Starts at 0.0, so a test that compares scaled values has to set it before the pane first
    // shows one.
    double scaling = 0.0;
};

// A board signal of any kind and index.
class Signal : public qvx_drive::ControlSignal {
public:
    // Passes kind and index through unchanged, which lets the name test try pairs that stand for
    // no signal, such as kind -1.
    Signal(int kind, int index) : ControlSignal(kind, index) {}
};

// Model(0) stands for the drive's values and Model(1) for the edited model. Settings(),
// Configuration() and Command() change the edited one; a test that needs the drive's side goes
// through Model(0) itself. The panes of one test share the single host view that Host() opens.
class CommandSourcePanesTest : public LoopViewRig {
protected:
    void SetUp() override
    {
        // The rig goes first: pellix, adapter, fake and the models used below are the rig's, and
        // the services are filled from them.
        LoopViewRig::SetUp();
        services.pellix = pellix;
        services.adapter = adapter.get();
        // The services are installed globally but live in this fixture, so the pointer they
        // replace is kept and TearDown puts it back before the fixture is destroyed.
        m_previous = SetEditingServices(&services);
        SourceHostView::AddTemplate();
        AddView(kViewId, "Sources", RUNTIME_CLASS(SourceHostView));
        // This count and the board's count set next have to stay equal. The list tests also rely
        // on four: they expect exactly items 0 to 3.
        fake->SetResult("GetNumberOfAnalogInputs", 4);
        // The board the models read counts as many analog inputs as the
        // server answers: the analog transfer walks the board's inputs.
        SetInt(0x230008, 4);
        // The board's signals: the analog inputs' devices bind to them.
        qvx_drive::test::GiveEverySignal(Model(0).GetControlBoard().GetBoard());
        qvx_drive::test::GiveEverySignal(Model(1).GetControlBoard().GetBoard());
        // The configuration transfer exists before the tests set sources:
        // it reverts the edited model when it is made.
        services.GetTransferManager()->EnsureTransfer(13);
    }
    void TearDown() override
    {
        // The frame is torn down while this fixture's services are still installed, so a view that
        // asks for the editing services as it closes still gets them. Only then is the former
        // pointer restored and the rest of the rig taken down.
        FrameTest::TearDown();
        SetEditingServices(m_previous);
        LoopViewRig::TearDown();
    }

    qvx_drive::DriveConfigurationSettings& Settings() { return Model(1).GetControl().GetDriveConfiguration(); }
    // Dereferences the result without a check, so the index must name an existing configuration;
    // the tests use 0 and 1.
    qvx_drive::CommandConfiguration& Configuration(int index) { return *Settings().GetConfiguration(index); }
    // The input is zero-based, so analog input 3 is passed as 2. Without a loop argument the
    // command belongs to the torque loop, which the interface pane shows in amps; a test about
    // velocity units or a velocity editor has to pass kLoopVelocity.
    void Command(int configuration, int kind, int input, int loop = qvx_drive::kLoopTorque)
    {
        Configuration(configuration).SetLoopKind(loop);
        Configuration(configuration).SetSource(0, ControlSource(kind, input));
    }
    // Opens the view on the first call and returns the same one afterwards. Whatever the view or
    // its panes read while they are created, such as the link status or the sources, has to be set
    // up before the pane is embedded.
    SourceHostView* Host()
    {
        if (m_host == nullptr)
            m_host = OpenView<SourceHostView>(kViewId);
        return m_host;
    }
    // The user ticks or unticks an item: it is selected, its check box
    // changes and the list tells its pane.
    static void Tick(CWnd& pane, CCheckListBox& list, int item, int check)
    {
        // Changing a list from code sends no notification, so the message is sent by hand once the
        // selection and check are in place. SendMessage returns after the pane's handler has run:
        // its direct effects can be checked at once, while messages it posted need a Pump().
        list.SetCurSel(item);
        list.SetCheck(item, check);
        pane.SendMessage(WM_COMMAND, MAKEWPARAM(list.GetDlgCtrlID(), CLBN_CHKCHANGE),
                         reinterpret_cast<LPARAM>(list.m_hWnd));
    }
    // Moves the selection and sends LBN_SELCHANGE alone. No check box changes, so this is how a
    // test looks at an input without choosing it.
    static void Select(CWnd& pane, CListBox& list, int item)
    {
        list.SetCurSel(item);
        pane.SendMessage(WM_COMMAND, MAKEWPARAM(list.GetDlgCtrlID(), LBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(list.m_hWnd));
    }
    // Each item's data and check state, as "d/c".
    static std::vector<std::string> Items(CCheckListBox& list)
    {
        // In the analog list "1/1" is the chosen input, "1/0" one that can be chosen, and "0/2"
        // one that another function holds.
        std::vector<std::string> items;
        for (int i = 0; i < list.GetCount(); ++i)
            items.push_back(std::to_string(list.GetItemData(i)) + "/" + std::to_string(list.GetCheck(i)));
        return items;
    }
    // A null source gives false even when kSourceNone is asked for, so a check for an emptied slot
    // also proves that the slot still holds a source object.
    static bool SameSource(const ControlSource* source, int kind, int index)
    {
        return source != nullptr && source->GetKind() == kind && source->GetIndex() == index;
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& shown : boxes->ShownBoxes())
            texts.push_back(shown.text);
        return texts;
    }
    // The input is zero-based and added to the first input's code: input 7 gives 0x340007, the
    // code in kEighthInput.
    void SetCommandedInput(int input, double value) { SetDouble(0x340000 + input, value); }

    SourceServices services;

private:
    IEditingServices* m_previous = nullptr;
    SourceHostView* m_host = nullptr;
};

// ---- names and the targets' slots ----

TEST_F(CommandSourcePanesTest, SignalNamesByKindAndIndex)
{
    struct Case {
        int kind;
        int index;
        const char* text;
    };
    // Most numbered names count from one, so index 1 of the analog outputs reads "Analog Output
    // 2"; captures use letters, so index 2 is "C". Rows that expect "before" are pairs without a
    // name, for which the function must leave the caller's text as it was.
    const Case cases[] = {
        {0, 0, "Analog Input 1"},
        {1, 1, "Analog Output 2"},
        {2, 2, "Capture C"},
        {3, 0, "Commutation Sensor"},
        {4, 0, "before"},
        {5, 0, "Current Sense"},
        {6, 3, "Digital Input 4"},
        {7, 0, "Digital Output 1"},
        {8, 0, "Motor Encoder"},
        {8, 5, "Aux Encoder"},
        {9, 0, "Emulated Encoder"},
        {10, 0, "IO Board SPI Bus"},
        {10, 1, "IO Board ADC Select"},
        {10, 2, "IO Board DAC Select"},
        {10, 3, "IO Board GPIO Select"},
        {10, 4, "before"},
        {11, 0, "Motor Encoder Index"},
        {11, 1, "Aux Encoder Index"},
        {12, 0, "PWM"},
        {13, 0, "PWM and Direction"},
        {14, 0, "Step and Direction"},
        {15, 0, "Thermistor"},
        {16, 0, "before"},
        {-1, 0, "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.index));
        // Set again for each row. Otherwise a name left over from the previous row could hide that
        // the function wrote nothing.
        std::string text = "before";
        GetControlSignalName(Signal(c.kind, c.index), text);
        EXPECT_EQ(text, c.text);
    }

    struct SourceCase {
        int kind;
        int feedback;
        const char* text;
    };
    // For kind 2 the second field picks the name: 1 gives "Aux Feedback" and 0 "Encoder
    // Following". The last row has that field set and still expects no name, so the flag alone
    // does not produce one.
    const SourceCase sources[] = {{2, 1, "Aux Feedback"},
                                  {2, 0, "Encoder Following"},
                                  {9, 0, "PWM and Direction"},
                                  {11, 1, "Step and Direction"},
                                  {1, 0, "before"},
                                  {10, 1, "before"}};
    for (const SourceCase& c : sources) {
        SCOPED_TRACE(c.kind);
        std::string text = "before";
        GetCommandSourceSignalName(ControlSource(c.kind, 0), c.feedback, text);
        EXPECT_EQ(text, c.text);
    }
}

// Runs each target through both kinds of pane: fill the slots, clear through the pane, then look
// at every slot. Checking the ones that must survive matters as much as checking the one that must
// go.
TEST_F(CommandSourcePanesTest, ClearSourceEmptiesTheTargetsSlotOnly)
{
    // Indexed by target. Targets 1 and 2 give slot 0 of their own command configuration, while
    // target 7 gives slot 0 of the drive settings: the same number in a different list. Target 0
    // has no slot, hence -1.
    const std::vector<int> expectedSlots = {-1, 0, 0, 3, 4, 1, 2, 0};
    for (int target = 0; target <= 7; ++target) {
        EXPECT_EQ(SourceTarget::SlotOf(target), expectedSlots[static_cast<std::size_t>(target)]) << target;
        for (bool analog : {true, false}) {
            SCOPED_TRACE(std::to_string(target) + (analog ? " analog" : " interface"));
            const int configuration = target == SourceTarget::SecondConfigurationCommand ? 1 : 0;
            // Filled again on every pass because the previous ClearSource emptied a slot. A slot
            // found empty below was therefore emptied by this pass.
            for (int c = 0; c < 2; ++c) {
                Configuration(c).SetSource(0, ControlSource(qvx_drive::kSourceAnalogInput, c));
                Configuration(c).SetDeadbandEnabled(true);
            }
            for (int slot = 0; slot <= 4; ++slot)
                Settings().SetSource(slot, ControlSource(qvx_drive::kSourceInterfaceInput, slot));

            std::unique_ptr<CCSConfigPane> pane;
            if (analog) {
                auto made = std::make_unique<CCSAnalogInputDialog>();
                made->SetSourceTarget(target);
                pane = std::move(made);
            } else {
                auto made = std::make_unique<CCSInterfaceInputDialog>();
                made->SetSourceTarget(target);
                pane = std::move(made);
            }
            // The pane never gets a window here. ClearSource works on the target and these two
            // pointers, so all three have to be set before the call.
            pane->SetDriveConfiguration(&Settings());
            pane->SetCommandConfiguration(&Configuration(configuration));
            pane->ClearSource();

            // Targets 1 and 2 are the command targets; only for them may a configuration's own
            // source change, and then only in the configuration handed to the pane.
            const bool command = target == 1 || target == 2;
            for (int c = 0; c < 2; ++c) {
                const bool cleared = command && c == configuration;
                // Comparing with a bool tests both directions. For target 2, configuration 1 must
                // have lost its source and configuration 0 must still have one.
                EXPECT_EQ(SameSource(Configuration(c).GetSource(0), qvx_drive::kSourceNone, 0), cleared) << c;
                // Only the analog pane drops the dead band with its source.
                EXPECT_EQ(Configuration(c).IsDeadbandEnabled(), !(cleared && analog)) << c;
            }
            for (int slot = 0; slot <= 4; ++slot) {
                // The test for 3 and above keeps the command targets out: their slot number is 0
                // too, but it does not mean slot 0 of the settings. Target 4, for example, must
                // empty slot 4 and leave 0 to 3 alone.
                const bool cleared = target >= 3 && expectedSlots[static_cast<std::size_t>(target)] == slot;
                EXPECT_EQ(SameSource(Settings().GetSource(slot), qvx_drive::kSourceNone, 0), cleared) << slot;
            }
        }
    }
}

// ---- message and conflict panes ----

TEST_F(CommandSourcePanesTest, MessageAndConflictPanesShowTheirTexts)
{
    SourceHostView* host = Host();
    ASSERT_NE(host, nullptr);

    CCSMessageDialog message;
    ASSERT_TRUE(message.Create(CCSMessageDialog::kTemplateId, host));
    message.SetMessage("This drive does not support this source.");
    EXPECT_EQ(message.GetDlgItemText(IDC_CS_MESSAGE_TEXT), "This drive does not support this source.");

    // Reads the list box itself and not the dialog's stored names, so the order the user would see
    // is what gets compared.
    auto listed = [](CCSResourceConflictDialog& pane) {
        std::vector<std::string> texts;
        for (int i = 0; i < pane.ConflictList().GetCount(); ++i)
            texts.push_back(pane.ConflictList().GetText(i));
        return texts;
    };
    CCSResourceConflictDialog untouched;
    ASSERT_TRUE(untouched.Create(CCSResourceConflictDialog::kTemplateId, host));
    EXPECT_EQ(listed(untouched), (std::vector<std::string>{"Auxiliary Encoder", "High-Speed Capture"}));

    CCSResourceConflictDialog cleared;
    // Cleared before Create because a new dialog already carries the two entries that the
    // untouched one shows; an empty list has to be asked for.
    cleared.ClearConflicts();
    ASSERT_TRUE(cleared.Create(CCSResourceConflictDialog::kTemplateId, host));
    EXPECT_EQ(cleared.ConflictList().GetCount(), 0);

    CCSResourceConflictDialog ordered;
    ordered.ClearConflicts();
    // These names are deliberately not in alphabetical order, so a list box that sorted its
    // entries would fail the comparison below.
    ordered.AddConflict("Step and Direction");
    ordered.AddConflict("Capture A");
    ordered.AddConflict("Aux Encoder");
    ASSERT_TRUE(ordered.Create(CCSResourceConflictDialog::kTemplateId, host));
    EXPECT_EQ(listed(ordered), (std::vector<std::string>{"Step and Direction", "Capture A", "Aux Encoder"}));
    EXPECT_FALSE(ordered.ConflictList().IsWindowEnabled());
    // Neither is an editing pane of the host.
    EXPECT_TRUE(host->ChildPanes().empty());

    // The dialogs are locals, so their windows are destroyed here, before the objects go out of
    // scope and while the host is still their parent.
    for (CDialog* pane : std::initializer_list<CDialog*>{&message, &untouched, &cleared, &ordered})
        pane->DestroyWindow();
}

// ---- the analog input pane ----

TEST_F(CommandSourcePanesTest, AnalogListFollowsEachInputsUseByTarget)
{
    // Input 1 feeds the velocity loop, input 2 is the second configuration's
    // command, input 3 the first's; input 4 is free.
    Settings().SetSource(qvx_drive::kSlotVelocityFeedback, ControlSource(qvx_drive::kSourceAnalogInput, 0));
    Command(1, qvx_drive::kSourceAnalogInput, 1);
    Command(0, qvx_drive::kSourceAnalogInput, 2);

    struct Case {
        int target;
        std::vector<std::string> items;  // item data / check state
        int chosen;
    };
    // For the first configuration's command, input 1 is held by the velocity feedback (0/2), input
    // 2 can still be taken (1/0), input 3 is ticked (1/1) and input 4 is free (1/0). The last
    // number is the zero-based chosen input, or -1 when the target uses none.
    const Case cases[] = {
        // The other configuration's command stays selectable, not ticked.
        {SourceTarget::FirstConfigurationCommand, {"0/2", "1/0", "1/1", "1/0"}, 2},
        {SourceTarget::SecondConfigurationCommand, {"0/2", "1/1", "1/0", "1/0"}, 1},
        // Another function's input is unavailable.
        {SourceTarget::PositionFeedback, {"0/2", "0/2", "0/2", "1/0"}, -1},
        {SourceTarget::VelocityFeedback, {"1/1", "0/2", "0/2", "1/0"}, 0},
        {SourceTarget::None, {"0/2", "0/2", "0/2", "1/0"}, -1},
    };
    SourceHostView* host = Host();
    ASSERT_NE(host, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // The target and the configuration index have to agree: target 2 is the second
        // configuration's command and needs configuration 1. The other targets are run with
        // configuration 0.
        CCSAnalogInputDialog* pane = host->Embed<CCSAnalogInputDialog>(c.target, c.target == 2 ? 1 : 0);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(Items(pane->InputList()), c.items);
        EXPECT_EQ(pane->GetChosenInput(), c.chosen);
        // An analog input's source code is 20 plus its zero-based index, so a chosen 2 gives 22.
        // Code 0 means that nothing is chosen.
        EXPECT_EQ(pane->GetSourceCode(), c.chosen >= 0 ? 20 + c.chosen : 0);
        EXPECT_EQ(pane->InputList().GetText(3), " Analog Input 4 -- Unassigned");
        // The pane leaves the host before its window goes, so the host does not keep a destroyed
        // pane in its list when the next case embeds its own.
        host->RemoveChildPane(pane);
        pane->DestroyWindow();
    }
}

TEST_F(CommandSourcePanesTest, TickingAnAnalogInputMakesItTheCommandAndShowsItsPane)
{
    Command(0, qvx_drive::kSourceNone, 0, qvx_drive::kLoopVelocity);
    // Switched on only so that the tick can be seen to switch it off: choosing an analog command
    // turns gearing off and the dead band on.
    Configuration(0).SetGearingEnabled(true);
    SourceHostView* host = Host();
    ASSERT_NE(host, nullptr);
    CCSAnalogInputDialog* pane = host->Embed<CCSAnalogInputDialog>(SourceTarget::FirstConfigurationCommand, 0);
    ASSERT_NE(pane, nullptr);
    // Nothing ticked: no pane, no editor; validation refuses.
    EXPECT_EQ(pane->GetInputPane(), nullptr);
    EXPECT_EQ(pane->GetShownEditor(), nullptr);
    // Validate() both returns false and tells the user why, so exactly one box is expected from
    // this call.
    EXPECT_FALSE(pane->Validate());
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, "This configuration requires an analog input.");
    EXPECT_EQ(boxes->ShownBoxes()[0].caption, "Select Analog Input");
    EXPECT_EQ(boxes->ShownBoxes()[0].type & MB_ICONWARNING, static_cast<UINT>(MB_ICONWARNING));

    // Messages posted while the pane was being created are delivered and forgotten first;
    // otherwise they would appear among the notices of the tick.
    Pump();
    host->notices.clear();
    Tick(*pane, pane->InputList(), 2, 1);
    // The modified notice is sent at once, the refresh request posted.
    EXPECT_EQ(host->notices, (std::vector<std::pair<UINT, WPARAM>>{{WM_DATA_CHANGED, 1}}));
    Pump();
    EXPECT_EQ(host->notices, (std::vector<std::pair<UINT, WPARAM>>{{WM_DATA_CHANGED, 1}, {WM_REFRESH_ENABLES, 0}}));

    EXPECT_TRUE(SameSource(Configuration(0).GetSource(0), qvx_drive::kSourceAnalogInput, 2));
    EXPECT_TRUE(Configuration(0).IsDeadbandEnabled());
    EXPECT_FALSE(Configuration(0).IsGearingEnabled());
    EXPECT_EQ(pane->GetSourceCode(), 22);
    EXPECT_TRUE(pane->Validate());
    EXPECT_EQ(Items(pane->InputList())[2], "1/1");

    // The chosen input's command pane (a velocity-loop command), editable,
    // on the host's child panes, over the placeholder; the live values every
    // 500 ms while the drive is connected.
    auto* input = dynamic_cast<AICommandConfigPane*>(pane->GetInputPane());
    ASSERT_NE(input, nullptr);
    ASSERT_NE(pane->GetShownEditor(), nullptr);
    // The shown editor follows the selected item and the chosen editor the ticked one. They are
    // the same object here because Tick() selects the item it ticks; selecting item 3 below
    // separates them.
    EXPECT_EQ(pane->GetShownEditor(), pane->GetChosenEditor());
    EXPECT_EQ(pane->GetShownEditor()->GetInput(), 2);
    EXPECT_EQ(pane->GetShownEditor()->GetKind(), AISigCnvEditor::kVelocityCommand);
    EXPECT_EQ(input->GetParent(), pane);
    const auto& children = host->ChildPanes();
    EXPECT_NE(std::find(children.begin(), children.end(), input), children.end());
    EXPECT_TRUE(input->IsWindowVisible());
    EXPECT_TRUE(pane->IsTimerRunning());
    EXPECT_EQ(timers->Interval(pane->m_hWnd, CCSAnalogInputDialog::kTimerId), 500u);

    // Selecting a free input shows its plain voltage pane, read-only.
    Select(*pane, pane->InputList(), 3);
    ASSERT_NE(pane->GetShownEditor(), nullptr);
    EXPECT_EQ(pane->GetShownEditor()->GetKind(), AISigCnvEditor::kVoltage);
    EXPECT_NE(pane->GetShownEditor(), pane->GetChosenEditor());
    EXPECT_NE(dynamic_cast<AISensorConfigPane*>(pane->GetInputPane()), nullptr);

    // Unticking the chosen input empties the command at once.
    Tick(*pane, pane->InputList(), 2, 0);
    // The source is gone without an Apply: the pane writes the user's tick straight into the
    // edited configuration.
    EXPECT_TRUE(SameSource(Configuration(0).GetSource(0), qvx_drive::kSourceNone, 0));
    EXPECT_FALSE(Configuration(0).IsDeadbandEnabled());
    EXPECT_EQ(pane->GetSourceCode(), 0);
    EXPECT_FALSE(pane->IsInputChosen());
    // No item is ticked after the rebuild: no pane, no editor, no timer.
    EXPECT_EQ(pane->GetInputPane(), nullptr);
    EXPECT_EQ(pane->GetShownEditor(), nullptr);
    EXPECT_FALSE(pane->IsTimerRunning());
    // The one pane left is the analog pane itself; its input pane has left the host's list.
    EXPECT_EQ(host->ChildPanes().size(), 1u);
}

TEST_F(CommandSourcePanesTest, AnAnalogPaneOnAClosedLinkStartsNoTimerAndARefreshDropsAGoneSource)
{
    // Set before the pane is embedded, because the pane looks at the connection when it decides
    // whether to start its timer.
    fake->SetResult("GetConnectionStatus", 0);
    Settings().SetSource(qvx_drive::kSlotPositionFeedback, ControlSource(qvx_drive::kSourceAnalogInput, 1));
    SourceHostView* host = Host();
    ASSERT_NE(host, nullptr);
    CCSAnalogInputDialog* pane = host->Embed<CCSAnalogInputDialog>(SourceTarget::PositionFeedback, 0);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetChosenInput(), 1);
    ASSERT_NE(dynamic_cast<AIFeedbackConfigPane*>(pane->GetInputPane()), nullptr);
    EXPECT_EQ(pane->GetShownEditor()->GetKind(), AISigCnvEditor::kPositionFeedback);
    EXPECT_FALSE(pane->IsTimerRunning());
    EXPECT_FALSE(timers->IsRunning(pane->m_hWnd, CCSAnalogInputDialog::kTimerId));

    // The user looks at a free input: its pane comes after this one among
    // the host's panes.
    Select(*pane, pane->InputList(), 3);
    ASSERT_NE(pane->GetInputPane(), nullptr);
    // The input pane has to be last for this test to bite: the refresh below then removes an entry
    // that the host's walk over its panes has not reached yet.
    ASSERT_EQ(host->ChildPanes().back(), pane->GetInputPane());

    // Another view took the input away; the host's refresh pass rebuilds the
    // list and the input pane leaves the host's panes while it runs.
    Settings().SetSource(qvx_drive::kSlotPositionFeedback, ControlSource(qvx_drive::kSourceNone, 0));
    // Called directly, so the removal happens inside the host's walk. The list shrinks from two
    // entries to one, and the walk must cope with its end moving.
    host->RefreshEnables();
    EXPECT_EQ(pane->GetInputPane(), nullptr);
    EXPECT_EQ(pane->GetShownEditor(), nullptr);
    EXPECT_EQ(pane->GetSourceCode(), 0);
    EXPECT_EQ(host->ChildPanes().size(), 1u);
    // Apply writes no stale source back.
    EXPECT_TRUE(pane->Apply());
    EXPECT_TRUE(SameSource(Settings().GetSource(qvx_drive::kSlotPositionFeedback), qvx_drive::kSourceNone, 0));
}

TEST_F(CommandSourcePanesTest, TheHostsRefreshRequestEnablesItsListedControlsAgain)
{
    SourceHostView* host = Host();
    ASSERT_NE(host, nullptr);
    CCSAnalogInputDialog* pane = host->Embed<CCSAnalogInputDialog>(SourceTarget::FirstConfigurationCommand, 0);
    ASSERT_NE(pane, nullptr);
    // Without exclusive access both the host's own edit and the embedded pane's list must be
    // disabled, which gives the request below something to undo.
    services.exclusive = false;
    host->RefreshEnables();
    EXPECT_FALSE(host->GetDlgItem(SourceHostView::kListedEdit)->IsWindowEnabled());
    EXPECT_FALSE(pane->InputList().IsWindowEnabled());

    services.exclusive = true;
    // Posted, as a pane's own refresh request is, so nothing has to change until Pump() delivers
    // it.
    host->PostMessage(WM_REFRESH_ENABLES, 0, 0);
    Pump();
    EXPECT_TRUE(host->GetDlgItem(SourceHostView::kListedEdit)->IsWindowEnabled());
    EXPECT_TRUE(pane->InputList().IsWindowEnabled());
}

TEST_F(CommandSourcePanesTest, ClosingTheAnalogPaneStopsItsTimerAndLeavesTheHost)
{
    Settings().SetSource(qvx_drive::kSlotPositionFeedback, ControlSource(qvx_drive::kSourceAnalogInput, 1));
    SourceHostView* host = Host();
    ASSERT_NE(host, nullptr);
    CCSAnalogInputDialog* pane = host->Embed<CCSAnalogInputDialog>(SourceTarget::PositionFeedback, 0);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->IsTimerRunning());
    // The two entries are the analog pane and the input pane embedded in it; removing the first
    // must take the second along.
    ASSERT_EQ(host->ChildPanes().size(), 2u);

    // Removal alone has to do the clean-up. The window is destroyed only after the checks, so its
    // handle is still valid when the timers are asked about it.
    host->RemoveChildPane(pane);
    EXPECT_FALSE(pane->IsTimerRunning());
    EXPECT_FALSE(timers->IsRunning(pane->m_hWnd, CCSAnalogInputDialog::kTimerId));
    EXPECT_EQ(pane->GetInputPane(), nullptr);
    EXPECT_TRUE(host->ChildPanes().empty());
    pane->DestroyWindow();
}

// The user edits the scale of the velocity feedback's analog input and
// closes the pane without applying: the edited model has the drive's device
// again, or none when the drive's configuration does not use the input.
TEST_F(CommandSourcePanesTest, ClosingTheAnalogPaneDropsAnEditedFeedbackScale)
{
    // Gives the gain of analog input 1's device in a model, or -1.0 when the device, its sensor or
    // a linear calibration is missing. Unlike NaN, -1.0 equals itself, so the final check can use
    // a plain comparison for both passes.
    const auto scaleOf = [](qvx_drive::DriveModel& model) {
        qvx_drive::Device* device =
            model.GetPowerStage().GetDevices().FindDeviceForSource(ControlSource(qvx_drive::kSourceAnalogInput, 0), 2);
        qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
        const auto* linear =
            sensor ? dynamic_cast<const qvx_drive::LinearCalibration*>(sensor->GetCalibration()) : nullptr;
        return linear ? linear->GetGain() : -1.0;
    };
    qvx_drive::TransferManager* manager = services.GetTransferManager();
    const ControlSource input1(qvx_drive::kSourceAnalogInput, 0);
    SourceHostView* host = Host();
    ASSERT_NE(host, nullptr);
    for (const bool driveUsesIt : {false, true}) {
        SCOPED_TRACE(driveUsesIt);
        Model(0).GetControl().GetDriveConfiguration().SetSource(
            qvx_drive::kSlotVelocityFeedback, driveUsesIt ? input1 : ControlSource(qvx_drive::kSourceNone, 0));
        // The order matters: the drive's source is set first, the read then brings the drive's
        // model in line with it, and the revert gives the edited model the same starting point.
        // The second pass needs this to shed what the first left behind.
        manager->ReadTransfer(1, 0);
        manager->RevertTransfer(1);
        // Set after the revert, so the edited model uses the input in both passes, even in the one
        // where the drive does not.
        Settings().SetSource(qvx_drive::kSlotVelocityFeedback, input1);
        const double driveScale = scaleOf(Model(0));
        // Guards the set-up: the drive's model must have a device exactly when its configuration
        // uses the input, or the two passes would not differ.
        ASSERT_EQ(driveScale > 0, driveUsesIt);

        CCSAnalogInputDialog* pane = host->Embed<CCSAnalogInputDialog>(SourceTarget::VelocityFeedback, 0);
        ASSERT_NE(pane, nullptr);
        ASSERT_NE(pane->GetShownEditor(), nullptr);
        // The edit reaches the edited model at once, without an apply, as the next check shows.
        // That is why closing the pane has something to take back.
        ASSERT_TRUE(pane->GetShownEditor()->ChangeDouble(AISigCnvEditor::kScale, 7.0));
        ASSERT_EQ(scaleOf(Model(1)), 7.0);
        host->RemoveChildPane(pane);
        pane->DestroyWindow();
        // When the drive uses the input, its own gain must be back; when it does not, -1.0 says
        // that the device made for the edit is gone.
        EXPECT_EQ(scaleOf(Model(1)), driveUsesIt ? driveScale : -1.0);
    }
}

// ---- the interface input pane ----

TEST_F(CommandSourcePanesTest, InterfaceListSourceCodesAndCounts)
{
    SourceHostView* host = Host();
    ASSERT_NE(host, nullptr);
    // The pane asks for the eighth input while it is being built, so the answer is set before each
    // Embed and a new pane is made for the second count.
    fake->SetResult("IsAvailable", kEighthInput, 0);
    CCSInterfaceInputDialog* four = host->Embed<CCSInterfaceInputDialog>(SourceTarget::FirstConfigurationCommand, 0);
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->InputList().GetCount(), 4);
    EXPECT_EQ(four->InputList().GetText(0), " Interface Input 1 -- Unassigned");
    host->RemoveChildPane(four);
    four->DestroyWindow();

    fake->SetResult("IsAvailable", kEighthInput, 1);
    CCSInterfaceInputDialog* pane = host->Embed<CCSInterfaceInputDialog>(SourceTarget::FirstConfigurationCommand, 0);
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->InputList().GetCount(), 8);
    EXPECT_EQ(pane->GetSourceCode(), 0);
    EXPECT_FALSE(pane->Validate());
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, "This configuration requires a interface input.");
    EXPECT_EQ(boxes->ShownBoxes()[0].caption, "Select Interface Input");

    // Inputs 5 and 8 (items 4 and 7); one choice at a time.
    Tick(*pane, pane->InputList(), 4, 1);
    EXPECT_EQ(pane->GetSourceCode(), 8);
    EXPECT_TRUE(SameSource(Configuration(0).GetSource(0), qvx_drive::kSourceInterfaceInput, 4));
    // Only item 7 is ticked by hand. Item 4 must be unticked by the pane, which keeps the choice
    // to one input.
    Tick(*pane, pane->InputList(), 7, 1);
    EXPECT_EQ(pane->GetSourceCode(), 11);
    EXPECT_TRUE(SameSource(Configuration(0).GetSource(0), qvx_drive::kSourceInterfaceInput, 7));
    EXPECT_EQ(pane->InputList().GetCheck(4), 0);
    EXPECT_EQ(pane->InputList().GetCheck(7), 1);
    EXPECT_TRUE(pane->Validate());

    // The codes fall into two runs: items 0 to 3 give 24 plus the item, items 4 to 7 give 4 plus
    // the item. Item 3 is therefore 27 and item 5 is 9; items 4 and 7 were checked above as 8 and
    // 11.
    const std::map<int, int> codes = {{0, 24}, {1, 25}, {2, 26}, {3, 27}, {5, 9}, {6, 10}};
    for (const auto& [item, code] : codes) {
        Tick(*pane, pane->InputList(), item, 1);
        EXPECT_EQ(pane->GetSourceCode(), code) << item;
    }
}

TEST_F(CommandSourcePanesTest, InterfaceLiveValuesInHexadecimalAndInTheFunctionsUnit)
{
    // Input 1 is the first configuration's velocity-loop command; input 2
    // the current limiter; input 3 the motor temperature.
    Command(0, qvx_drive::kSourceInterfaceInput, 0, qvx_drive::kLoopVelocity);
    Settings().SetSource(qvx_drive::kSlotCurrentLimitInput, ControlSource(qvx_drive::kSourceInterfaceInput, 1));
    Settings().SetSource(qvx_drive::kSlotMotorTemperatureInput, ControlSource(qvx_drive::kSourceInterfaceInput, 2));
    // With a factor of 2.0 the commanded 1.5 becomes 3.0 before it is turned into the user's
    // velocity unit, so a pane that left the factor out would show half the expected value.
    services.scaling = 2.0;
    SetCommandedInput(0, 1.5);
    SetCommandedInput(1, -0.001);
    SetCommandedInput(2, 40.0);

    SourceHostView* host = Host();
    ASSERT_NE(host, nullptr);
    CCSInterfaceInputDialog* pane = host->Embed<CCSInterfaceInputDialog>(SourceTarget::FirstConfigurationCommand, 0);
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->GetChosenInput(), 0);
    ASSERT_EQ(pane->GetShownInput(), 0);
    // 1.5 as the drive holds it: 0x18000; in the working velocity unit.
    EXPECT_EQ(pane->GetDlgItemText(IDC_CS_INTERFACE_REGISTER), "00018000");
    const std::string velocity = translation.GetVelocityUnitLabel();
    EXPECT_EQ(pane->GetDlgItemText(IDC_CS_INTERFACE_UNITS), velocity);
    char expected[32];
    // The expected text goes through the same translation object as the pane's, so the test holds
    // whichever velocity unit is in force.
    std::snprintf(expected, sizeof expected, "%.2f", translation.ToDisplayVelocity(1.5 * 2.0));
    EXPECT_EQ(pane->GetDlgItemText(IDC_CS_INTERFACE_SCALED), expected);
    EXPECT_TRUE(timers->IsRunning(pane->m_hWnd, CCSInterfaceInputDialog::kTimerId));

    // The current limiter's input in its own unit while it is selected; a
    // small negative value never shows as "-0.00".
    Select(*pane, pane->InputList(), 1);
    EXPECT_EQ(pane->GetDlgItemText(IDC_CS_INTERFACE_UNITS), "% of Current Limit");
    // The register has 16 fraction bits: -0.001 * 65536 is -65.536, cut towards zero to -65, which
    // is FFFFFFBF in 32 bits. Rounding to the nearest step would give FFFFFFBE.
    EXPECT_EQ(pane->GetDlgItemText(IDC_CS_INTERFACE_REGISTER), "FFFFFFBF");
    EXPECT_EQ(pane->GetDlgItemText(IDC_CS_INTERFACE_SCALED), "0.00");
    Select(*pane, pane->InputList(), 2);
    EXPECT_EQ(pane->GetDlgItemText(IDC_CS_INTERFACE_UNITS), translation.GetTemperatureUnitLabel());
    // A free input shows the chosen input's unit.
    Select(*pane, pane->InputList(), 3);
    EXPECT_EQ(pane->GetDlgItemText(IDC_CS_INTERFACE_UNITS), velocity);

    // Each tick reads the block again and shows what the drive holds now.
    Select(*pane, pane->InputList(), 0);
    SetCommandedInput(0, -2.0);
    // Reads made while the pane was created and items were selected are dropped, so the list below
    // holds only what one tick asks for.
    fake->ClearCalls();
    timers->Advance(500);
    // 1077149696 is 0x40340000, the block that holds the inputs from 0x340000 on. One tick makes
    // one block read, not a read for each input.
    EXPECT_EQ(fake->CallTexts({"ReadParameterFromDrive"}),
              (std::vector<std::string>{"ReadParameterFromDrive(1077149696)"}));
    // -2.0 * 65536 is -131072, or FFFE0000 as a 32-bit two's complement number.
    EXPECT_EQ(pane->GetDlgItemText(IDC_CS_INTERFACE_REGISTER), "FFFE0000");

    // A current-loop command is shown in amps.
    Configuration(0).SetLoopKind(qvx_drive::kLoopTorque);
    Configuration(0).SetSource(0, ControlSource(qvx_drive::kSourceInterfaceInput, 0));
    // The configuration was changed behind the pane's back, so the pane is told to look again; no
    // tick is involved in this change of unit.
    pane->Refresh();
    EXPECT_EQ(pane->GetDlgItemText(IDC_CS_INTERFACE_UNITS), "Amps");
}

TEST_F(CommandSourcePanesTest, UntickingTheInterfaceInputClearsTheSlotAndItsUnit)
{
    Settings().SetSource(qvx_drive::kSlotVelocityFeedback, ControlSource(qvx_drive::kSourceInterfaceInput, 1));
    SourceHostView* host = Host();
    ASSERT_NE(host, nullptr);
    CCSInterfaceInputDialog* pane = host->Embed<CCSInterfaceInputDialog>(SourceTarget::VelocityFeedback, 0);
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->GetChosenInput(), 1);
    ASSERT_EQ(pane->GetShownInput(), 1);
    EXPECT_EQ(pane->GetDlgItemText(IDC_CS_INTERFACE_UNITS), translation.GetVelocityUnitLabel());
    // Makes the comparison above mean something: two empty labels would also be equal, and the
    // empty text expected after the untick would prove nothing.
    EXPECT_FALSE(translation.GetVelocityUnitLabel().empty());

    Tick(*pane, pane->InputList(), 1, 0);
    EXPECT_TRUE(SameSource(Settings().GetSource(qvx_drive::kSlotVelocityFeedback), qvx_drive::kSourceNone, 0));
    EXPECT_EQ(pane->GetSourceCode(), 0);
    // A free input borrows the chosen input's unit. With nothing chosen there is none to borrow,
    // so both the unit and the scaled value go blank.
    EXPECT_EQ(pane->GetUnitText(), "");
    EXPECT_EQ(pane->GetDlgItemText(IDC_CS_INTERFACE_UNITS), "");
    EXPECT_EQ(pane->GetDlgItemText(IDC_CS_INTERFACE_SCALED), "");
}

TEST_F(CommandSourcePanesTest, AFailingInterfaceTimerReportsOnceAndKeepsRunning)
{
    Command(0, qvx_drive::kSourceInterfaceInput, 0);
    SourceHostView* host = Host();
    ASSERT_NE(host, nullptr);
    CCSInterfaceInputDialog* pane = host->Embed<CCSInterfaceInputDialog>(SourceTarget::FirstConfigurationCommand, 0);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(timers->IsRunning(pane->m_hWnd, CCSInterfaceInputDialog::kTimerId));
    ASSERT_TRUE(boxes->ShownBoxes().empty());

    // All five calls fail together, so the tick fails whichever of them it makes first.
    const char* methods[] = {"ReadParameterFromDrive", "GetParameterValueDouble", "GetParameterValueInt", "IsAvailable",
                             "GetConnectionStatus"};
    for (const char* method : methods)
        fake->Fail(method, E_FAIL);
    // 1500 ms is three ticks of 500 ms. All three fail, but only the first may put up a box, and
    // the timer must survive.
    timers->Advance(1500);
    EXPECT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_TRUE(timers->IsRunning(pane->m_hWnd, CCSInterfaceInputDialog::kTimerId));

    for (const char* method : methods)
        fake->Fail(method, S_OK);
    // One good tick adds no box but ends the run of failures, so the next failure counts as new.
    timers->Advance(500);
    EXPECT_EQ(boxes->ShownBoxes().size(), 1u);
    for (const char* method : methods)
        fake->Fail(method, E_FAIL);
    // Two more failing ticks add one box, which makes two in all: one for each run of failures,
    // not one for each tick.
    timers->Advance(1000);
    EXPECT_EQ(boxes->ShownBoxes().size(), 2u);
    EXPECT_TRUE(timers->IsRunning(pane->m_hWnd, CCSInterfaceInputDialog::kTimerId));
    // The calls work again before the test ends, so closing the view and tearing down the fixture
    // do not run into the failures set here.
    for (const char* method : methods)
        fake->Fail(method, S_OK);
}

}  // namespace
}  // namespace loops_test
