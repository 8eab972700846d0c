// The command source view offscreen in the test frame, on the real drive
// models and transfer manager over the recording fake server: the lists, the
// set-up pane or message each source shows, the resource conflict pane, the
// Orvane question, applying and closing; and its command limiter page.

#include <algorithm>
#include <map>

#include "LoopViewFixture.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/loops/CSConfigPane.h"
#include "app/loops/CSMessageDialog.h"
#include "app/loops/CSResourceConflictDialog.h"
#include "app/loops/CommandLimiterEditor.h"
#include "app/loops/CommandProfilerPropPage.h"
#include "app/loops/CommandSource0View.h"
#include "app/loops/CommandSourceServices.h"
#include "app/loops/CommandSourceView.h"
#include "app/loops/DriveConfigEditor.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/CommandLimiter.h"
#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSignal.h"
#include "app/model/ControlSource.h"
#include "app/model/CreateDevice.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/PowerStageSection.h"
#include "app/model/Thermistor.h"
#include "app/model/transfer/ITransferSubscriber.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/CommandSourceResources.h"
#include "app/resources/ControlResources.h"
#include "platform/ui/Dialog.h"

namespace loops_test {

namespace {

using namespace kv_resources;
using qvx_drive::ControlSource;

// The id under which SetUp registers the view and by which the tests open it. Several tests open
// it more than once, so the same id serves a series of views in one frame.
constexpr UINT kViewId = 9471;

// The application's answers the view asks for, and what it was told.
class SourceViewServices : public ICommandSourceServices {
public:
    bool IsHardwareType2() override { return hardwareType2; }
    bool IsPrivateLabel() override { return privateLabel; }
    bool IsOrvaneEnabled() override { return orvane; }
    // Both switches the flag and records a step, so after the view turns the option off
    // IsOrvaneEnabled answers false at once, as a test of the "Yes" answer relies on.
    void SetOrvaneEnabled(bool enabled) override
    {
        orvane = enabled;
        steps.push_back(enabled ? "Orvane on" : "Orvane off");
    }
    // The step is recorded only while scopeOpen is set, but the return value depends on
    // generatorOff alone. The call leaves scopeOpen as it is, so a second call would record a
    // second step; the tests that compare the whole list therefore also prove that there was just
    // one call.
    bool TurnOffOpenScope() override
    {
        if (scopeOpen)
            steps.push_back("TurnOffScope");
        return generatorOff;
    }
    void UpdateCaptionBar() override { steps.push_back("UpdateCaptionBar"); }

    bool hardwareType2 = false;
    bool privateLabel = false;
    bool orvane = false;
    bool scopeOpen = false;
    // The scope's generator could be turned off (or there was none).
    bool generatorOff = true;
    // One list for all the calls, so their order relative to each other can be checked. Opening a
    // view may add entries, so a test clears it just before the action it looks at.
    std::vector<std::string> steps;
};

// Vetoes every change of the watched classes.
class Veto : public qvx_drive::ITransferSubscriber {
public:
    // This is the only refusal. The two answers after a transfer stay true, so a test that sees an
    // apply stopped knows it was the approval that stopped it.
    bool ApproveChange(int) override { return false; }
    bool TransferWritten(int) override { return true; }
    bool TransferRead(int) override { return true; }
};

// Holds two drive models: model 0 stands for the values in the drive and model 1 for the ones
// being edited. Choices in the view show up in Configuration(1); Configuration(0) follows only
// after a successful apply. Tests set both alike before opening, so that a difference afterwards
// comes from the view.
class CommandSourceViewTest : public LoopViewRig {
protected:
    // Everything the view asks on creation has to be in place before a test opens it: the
    // services, the fake server's answers, the board's signals and the firmware's features. A test
    // that needs other conditions changes them after this and before it opens the view.
    void SetUp() override
    {
        LoopViewRig::SetUp();
        m_previous = SetCommandSourceServices(&services);
        AddView(kViewId, "Configuration", RUNTIME_CLASS(CCommandSource0View));
        fake->SetResult("GetNumberOfAnalogInputs", 4);
        fake->SetResult("IsAvailable", 1);
        // Read during set-up only, so a derived fixture has to clear the flag before it calls this
        // method; clearing it in a test body is too late.
        if (m_giveSignals) {
            qvx_drive::test::GiveEverySignal(Model(0).GetControlBoard().GetBoard());
            qvx_drive::test::GiveEverySignal(Model(1).GetControlBoard().GetBoard());
        }
        // Class 13 carries the command source configuration: the write tests expect its block to
        // go to the drive, and the veto test subscribes to it.
        Manager().EnsureTransfer(13);
        Manager().EnsureTransfer(7);
        for (int model : {0, 1}) {
            // With the second gain set on and no feature bit missing, nothing restricts the view
            // by default. Each restriction is then switched on by the one test that checks it.
            Settings(model).SetSecondGainSetEnabled(true);
            Model(model).GetControlBoard().GetFirmware().SetMissingFeatures(0);
        }
    }
    // The frame is torn down while the fake services are still installed, so whatever that step
    // still calls reaches a live object. The previous services go back before the fixture, and
    // `services` with it, is destroyed.
    void TearDown() override
    {
        FrameTest::TearDown();
        SetCommandSourceServices(m_previous);
        LoopViewRig::TearDown();
    }

    qvx_drive::TransferManager& Manager() { return *loops.GetTransferManager(); }
    qvx_drive::DriveConfigurationSettings& Settings(int model)
    {
        return Model(model).GetControl().GetDriveConfiguration();
    }
    // Index 0 is the configuration the view edits in these tests; index 1 serves as the other one
    // in the conflict test. The first argument picks the model, not the configuration.
    qvx_drive::CommandConfiguration& Configuration(int model, int index = 0)
    {
        return *Settings(model).GetConfiguration(index);
    }
    // Configuration 0 as the drive holds it, in both models.
    void Drive(int loop, int source, int limiter = 1)
    {
        for (int model : {0, 1}) {
            Configuration(model).SetLoopKind(loop);
            Configuration(model).SetSource(0, ControlSource(source, 0));
            Configuration(model).SetLimiterMode(limiter);
            Configuration(model).SetGearingEnabled(false);
            Configuration(model).SetDeadbandEnabled(false);
        }
    }
    // Opens the view on the first call and hands back the same pointer later. Closing the view
    // does not reset that pointer, so a test that closes and opens again has to call OpenView
    // itself; another call here would return the closed view.
    CCommandSourceView* View()
    {
        if (m_view == nullptr)
            m_view = OpenView<CCommandSourceView>(kViewId);
        return m_view;
    }
    // The user picks the entry whose item data is `value`.
    static void Choose(CWnd* view, int comboId, int value)
    {
        auto* combo = view->GetDlgItemAs<CComboBox>(comboId);
        ASSERT_NE(combo, nullptr);
        for (int i = 0; i < combo->GetCount(); ++i) {
            if (static_cast<int>(combo->GetItemData(i)) == value) {
                // SetCurSel does not notify the parent, so the CBN_SELCHANGE that a user's pick
                // would cause is sent by hand, with the combo's id in the low word and the
                // notification in the high word.
                combo->SetCurSel(i);
                view->SendMessage(WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE),
                                  reinterpret_cast<LPARAM>(combo->m_hWnd));
                Pump();
                return;
            }
        }
        FAIL() << "no entry " << value;
    }
    static std::vector<std::string> Texts(CWnd* view, int comboId)
    {
        auto* combo = view->GetDlgItemAs<CComboBox>(comboId);
        std::vector<std::string> texts;
        for (int i = 0; i < combo->GetCount(); ++i) {
            std::string text;
            combo->GetLBText(i, text);
            texts.push_back(text);
        }
        return texts;
    }
    // What the set-up area shows: the pane's template, else the message.
    static std::string Shown(CCommandSourceView* view)
    {
        if (view->GetSetupPane() != nullptr)
            return "pane " + std::to_string(view->GetSetupPane()->GetTemplateId());
        if (auto* message = dynamic_cast<CCSMessageDialog*>(view->GetMessagePane()))
            return message->GetDlgItemText(IDC_CS_MESSAGE_TEXT);
        if (auto* conflict = dynamic_cast<CCSResourceConflictDialog*>(view->GetMessagePane())) {
            std::string text = "conflict:";
            for (const std::string& name : conflict->Conflicts())
                text += " " + name;
            return text;
        }
        return "nothing";
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& shown : boxes->ShownBoxes())
            texts.push_back(shown.text);
        return texts;
    }
    // Calls the view's apply directly instead of going through a menu or button, then pumps so
    // that messages posted by it are handled before the test looks at the result.
    void Apply(CCommandSourceView* view)
    {
        view->ValidateAndApply();
        Pump();
    }
    bool Wrote(const std::string& what)
    {
        for (const std::string& call : fake->CallTexts())
            if (call.find(what) != std::string::npos)
                return true;
        return false;
    }

    static constexpr UINT kApplyChangesCommandId = 1;
    SourceViewServices services;
    // Whether SetUp gives both boards every signal. False leaves a board without the inputs that
    // some sources need.
    bool m_giveSignals = true;

private:
    ICommandSourceServices* m_previous = nullptr;
    CCommandSourceView* m_view = nullptr;
};

// ---- the lists ----

TEST_F(CommandSourceViewTest, OpensWithTheLoopAndSourceListsAndItsTitle)
{
    Drive(qvx_drive::kLoopVelocity, 0);
    CCommandSourceView* view = View();
    ASSERT_NE(view, nullptr);
    // rfind with start 0 can match only at the beginning, so this asks whether the title starts
    // with "Configuration 0"; text after it does not matter.
    EXPECT_EQ(view->GetParentFrame()->GetWindowText().rfind("Configuration 0", 0), 0u);
    EXPECT_EQ(Texts(view, IDC_CSV_LOOP_CONFIGURATION),
              (std::vector<std::string>{"Current", "Velocity", "Position Around Velocity", "Position Around Current"}));
    EXPECT_EQ(Texts(view, IDC_CSV_COMMAND_SOURCE),
              (std::vector<std::string>{"No Command", "Analog Input", "Step & Direction", "PWM & Direction",
                                        "Encoder Following", "Interface Input", "Communication Channel"}));
    EXPECT_EQ(SelectedMethod(view, IDC_CSV_LOOP_CONFIGURATION), qvx_drive::kLoopVelocity);
    // The empty message, not "nothing": with no command chosen the area still holds a message
    // pane.
    EXPECT_EQ(Shown(view), "");
    EXPECT_TRUE(view->IsSourceValid());
    EXPECT_NE(view->GetLimiterPage(), nullptr);
    EXPECT_FALSE(view->IsModified());
}

TEST_F(CommandSourceViewTest, APrivateLabelledProgramOffersNoCommunicationChannel)
{
    services.privateLabel = true;
    const std::vector<std::string> texts = Texts(View(), IDC_CSV_COMMAND_SOURCE);
    // The full list has seven entries, so six left and none of them the channel means that just
    // this one was dropped.
    EXPECT_EQ(texts.size(), 6u);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Communication Channel"), 0);
}

// ---- choosing a source ----

TEST_F(CommandSourceViewTest, EachSourceShowsItsSetUpPaneOrWhyItCannotBeUsed)
{
    // One row for each situation: loop and source numbers, the two conditions that can rule a
    // source out, and the expected text, group title and validity. A source that cannot be used
    // keeps its own group title; only the content changes to a message. The doubled ampersand is
    // how a control's caption holds a plain one, so these texts have "&&" where the combo entries
    // have "&".
    struct Case {
        const char* what;
        int loop;
        int source;
        bool hardwareType2;
        bool noFollowingFeature;
        const char* shown;
        const char* title;
        bool valid;
    };
    const char* position = "This command source requires the position loop to be enabled.";
    const char* unsupported = "This command source is not supported by the drive.";
    const Case cases[] = {
        {"analog", 2, 1, false, false, "pane 548", "Analog Input Setup", true},
        {"analog on type 2", 2, 1, true, false, unsupported, "Analog Input Setup", false},
        {"interface", 2, 10, false, false, "pane 553", "Interface Input Setup", true},
        {"interface on type 2", 2, 10, true, false, unsupported, "Interface Input Setup", false},
        {"step", 1, 11, false, false, "pane 549", "Step && Direction Setup", true},
        {"pwm", 1, 9, false, false, "pane 550", "PWM && Direction Setup", true},
        {"following", 4, 2, false, false, "pane 551", "Encoder Following Setup", true},
        {"following without position loop", 2, 2, false, false, position, "Encoder Following Setup", false},
        {"following without firmware", 4, 2, false, true, "Firmware does not support encoder following.",
         "Encoder Following Setup", false},
        {"channel", 2, 7, false, false, "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from source 0 so that the choice below is a real change in each row. Encoder
        // following on loop 4 gets its pane, while the same source on loop 2 gets the position
        // loop message.
        Drive(c.loop, 0);
        services.hardwareType2 = c.hardwareType2;
        // Each set bit marks a feature as missing; bit 4, mask 16, is encoder following. The mask
        // is written in each round, so the row after the one without the feature starts with 0
        // again.
        for (int model : {0, 1})
            Model(model).GetControlBoard().GetFirmware().SetMissingFeatures(c.noFollowingFeature ? 1u << 4 : 0u);
        // Opened anew for each row, since hardware type and firmware are changed between rows.
        // View() would return the pointer to the view closed in the round before.
        CCommandSourceView* view = OpenView<CCommandSourceView>(kViewId);
        ASSERT_NE(view, nullptr);
        Choose(view, IDC_CSV_COMMAND_SOURCE, c.source);
        EXPECT_EQ(Shown(view), c.shown);
        EXPECT_EQ(view->GetDlgItemText(IDC_CSV_SETUP_GROUP), c.title);
        EXPECT_EQ(view->IsSourceValid(), c.valid);
        // A usable choice must leave the view with pending edits. For an unusable one either state
        // is accepted.
        EXPECT_TRUE(view->IsModified() || !c.valid);
        Close(view);
    }
}

// A board without the auxiliary encoder, PWM or step inputs.
class CommandSourceViewBareBoardTest : public CommandSourceViewTest {
protected:
    // The flag goes first because the base set-up reads it; the other way round the boards would
    // already have their signals.
    void SetUp() override
    {
        m_giveSignals = false;
        CommandSourceViewTest::SetUp();
    }
};

TEST_F(CommandSourceViewBareBoardTest, SourcesWithoutTheirInputsSayWhy)
{
    struct Case {
        int source;
        const char* shown;
        const char* title;
    };
    const Case cases[] = {
        {2, "Aux feedback is not available on this drive.", "Encoder Following Setup"},
        {9, "PWM && Direction is not supported by the drive.", "PWM && Direction Setup"},
        {11, "Step && Direction is not supported by the drive.", "Step && Direction Setup"},
    };
    // The position loop is on, so encoder following can fail only for want of the auxiliary input
    // and not with the message about the position loop.
    Drive(qvx_drive::kLoopPositionVelocity, 0);
    CCommandSourceView* view = View();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Choose(view, IDC_CSV_COMMAND_SOURCE, c.source);
        EXPECT_EQ(Shown(view), c.shown);
        EXPECT_EQ(view->GetDlgItemText(IDC_CSV_SETUP_GROUP), c.title);
        EXPECT_FALSE(view->IsSourceValid());
    }
}

TEST_F(CommandSourceViewTest, ReselectingTheShownSourceKeepsItsPane)
{
    Drive(qvx_drive::kLoopTorque, 0);
    CCommandSourceView* view = View();
    Choose(view, IDC_CSV_COMMAND_SOURCE, qvx_drive::kSourceStepAndDirection);
    CCSConfigPane* pane = view->GetSetupPane();
    ASSERT_NE(pane, nullptr);
    Choose(view, IDC_CSV_COMMAND_SOURCE, qvx_drive::kSourceStepAndDirection);
    // The same pointer shows that the pane was kept and not rebuilt, so entries the user has made
    // in it would survive picking the same source twice.
    EXPECT_EQ(view->GetSetupPane(), pane);
    // Another source replaces it; the child panes hold no stale pane.
    Choose(view, IDC_CSV_COMMAND_SOURCE, qvx_drive::kSourcePwmAndDirection);
    ASSERT_NE(view->GetSetupPane(), nullptr);
    EXPECT_EQ(view->GetSetupPane()->GetTemplateId(), 550);
    // The list can hold panes of other kinds too, so only source panes are counted. Had the step
    // and direction pane stayed in the list after its replacement, the count would be 2.
    const auto& panes = view->ChildPanes();
    EXPECT_EQ(std::count_if(panes.begin(), panes.end(),
                            [](CQVXSetupPane* p) { return dynamic_cast<CCSConfigPane*>(p) != nullptr; }),
              1);
}

TEST_F(CommandSourceViewTest, ASourceHeldElsewhereShowsTheConflictPane)
{
    Drive(qvx_drive::kLoopPositionVelocity, 0);
    // The auxiliary encoder is the position feedback (shared slot 3).
    for (int model : {0, 1})
        Settings(model).SetSource(3, ControlSource(qvx_drive::kSourceAuxiliaryEncoder, 0));
    CCommandSourceView* view = View();
    Choose(view, IDC_CSV_COMMAND_SOURCE, qvx_drive::kSourceAuxiliaryEncoder);
    EXPECT_EQ(Shown(view), "conflict: Aux Feedback");
    EXPECT_FALSE(view->IsSourceValid());
    // The pane sits at the placeholder's top, centred in it.
    CRect place;
    view->GetDlgItem(IDC_CSV_SETUP_PLACE)->GetWindowRect(&place);
    CRect pane;
    view->GetMessagePane()->GetWindowRect(&pane);
    EXPECT_EQ(pane.top, place.top);
    // left + right is twice the centre, so a difference of 2 allows the centres to be one pixel
    // apart, which covers rounding. For example a place from 10 to 111 gives 121 and a pane from
    // 20 to 100 gives 120: a difference of 1, accepted.
    EXPECT_LE(std::abs((pane.left + pane.right) - (place.left + place.right)), 2);

    // The other configuration's command source is no conflict.
    for (int model : {0, 1}) {
        // Frees the shared slot and gives the same encoder to configuration 1 instead. Both
        // changes are made in the models behind the open view, which notices them only at the next
        // choice.
        Settings(model).SetSource(3, ControlSource(qvx_drive::kSourceNone, 0));
        Configuration(model, 1).SetSource(0, ControlSource(qvx_drive::kSourceAuxiliaryEncoder, 0));
    }
    // Going through no command first forces a new evaluation; picking the source that is already
    // shown would keep what is there.
    Choose(view, IDC_CSV_COMMAND_SOURCE, qvx_drive::kSourceNone);
    Choose(view, IDC_CSV_COMMAND_SOURCE, qvx_drive::kSourceAuxiliaryEncoder);
    EXPECT_EQ(Shown(view), "pane 551");
    EXPECT_TRUE(view->IsSourceValid());
}

TEST_F(CommandSourceViewTest, TheOrvaneSourceReadsAsNoCommandUnlessTheOptionIsOn)
{
    Drive(qvx_drive::kLoopPositionVelocity, qvx_drive::kSourceLibraryCommand);
    CCommandSourceView* view = View();
    EXPECT_EQ(SelectedMethod(view, IDC_CSV_COMMAND_SOURCE), 0);
    // The edited model itself is changed to no command, not just what the list displays.
    EXPECT_EQ(Configuration(1).GetSource(0)->GetKind(), 0);
    Close(view);

    services.orvane = true;
    // Sets the source in both models again, so that the second opening starts from it whatever the
    // first one did to the edited values.
    Drive(qvx_drive::kLoopPositionVelocity, qvx_drive::kSourceLibraryCommand);
    view = OpenView<CCommandSourceView>(kViewId);
    // With the option on the source is kept, but the list has no entry for it, so nothing is
    // selected. An apply in that state is refused with a message box instead of writing a source
    // the user cannot see.
    EXPECT_EQ(SelectedMethod(view, IDC_CSV_COMMAND_SOURCE), -1);
    EXPECT_FALSE(view->IsSourceValid());
    Apply(view);
    EXPECT_EQ(BoxTexts().back(),
              "The configured command source is invalid.  Please check the command source settings.");

    // A list that offers the source shows its pane and switches to the
    // position loop around the velocity loop.
    Choose(view, IDC_CSV_LOOP_CONFIGURATION, qvx_drive::kLoopVelocity);
    auto* combo = view->GetDlgItemAs<CComboBox>(IDC_CSV_COMMAND_SOURCE);
    const int item = combo->AddString("Orvane");
    combo->SetItemData(item, qvx_drive::kSourceLibraryCommand);
    combo->SetCurSel(item);
    // Called directly after the entry is added and selected, because SetCurSel sends no
    // notification of its own.
    view->SelectCommandSource();
    EXPECT_EQ(Shown(view), "pane 556");
    EXPECT_EQ(view->GetDlgItemText(IDC_CSV_SETUP_GROUP), "Orvane Setup");
    EXPECT_EQ(Configuration(1).GetLoopKind(), qvx_drive::kLoopPositionVelocity);
    EXPECT_TRUE(view->IsSourceValid());
}

// ---- gain set ----

TEST_F(CommandSourceViewTest, WithoutGainSetSwitchingGainSetOneIsSwitchedToZero)
{
    Drive(qvx_drive::kLoopVelocity, 0);
    // Undoes what SetUp enabled and sets gain set 1 in both models, so that the view meets the
    // forbidden combination as it opens, before any choice by the user.
    for (int model : {0, 1}) {
        Settings(model).SetSecondGainSetEnabled(false);
        Configuration(model).SetGainSet(1);
    }
    CCommandSourceView* view = View();
    EXPECT_FALSE(view->GetDlgItem(IDC_CSV_GAIN_SET_1)->IsWindowEnabled());
    EXPECT_EQ(Configuration(1).GetGainSet(), 0);
    ASSERT_FALSE(boxes->ShownBoxes().empty());
    EXPECT_EQ(boxes->ShownBoxes().front().text, "Switched to Gain Set 0");
    EXPECT_EQ(boxes->ShownBoxes().front().caption, "Invalid Setting");
    // The correction is made in the edited model only, so it counts as an edit still to be
    // applied.
    EXPECT_TRUE(view->IsModified());
}

// ---- loop configuration ----

TEST_F(CommandSourceViewTest, ANewLoopConfigurationResetsSourceAndLimiter)
{
    // Starts with a source and a limiter that are both set, so that the reset of each can be seen.
    // Limiter 2 gives the page an editor, which has to be gone once the new loop has put the
    // limiter back to 1, off.
    Drive(qvx_drive::kLoopVelocity, qvx_drive::kSourceCommunicationChannel, 2);
    CCommandSourceView* view = View();
    ASSERT_NE(view->GetLimiterPage()->GetLimiterEditor(), nullptr);
    Choose(view, IDC_CSV_LOOP_CONFIGURATION, qvx_drive::kLoopPositionVelocity);
    EXPECT_EQ(Configuration(1).GetLoopKind(), qvx_drive::kLoopPositionVelocity);
    EXPECT_EQ(Configuration(1).GetSource(0)->GetKind(), 0);
    EXPECT_EQ(SelectedMethod(view, IDC_CSV_COMMAND_SOURCE), 0);
    EXPECT_EQ(Configuration(1).GetLimiterMode(), 1);
    EXPECT_EQ(view->GetLimiterPage()->GetMode(), CCommandProfilerPropPage::kOff);
    EXPECT_EQ(view->GetLimiterPage()->GetLimiterEditor(), nullptr);
    EXPECT_TRUE(view->IsModified());
}

// ---- applying and closing ----

TEST_F(CommandSourceViewTest, ApplyingWritesTheConfigurationInOrder)
{
    Drive(qvx_drive::kLoopTorque, 0);
    services.scopeOpen = true;
    CCommandSourceView* view = View();
    // The loop is chosen before the source because a new loop resets the source to none; in the
    // other order the channel would be lost.
    Choose(view, IDC_CSV_LOOP_CONFIGURATION, qvx_drive::kLoopVelocity);
    Choose(view, IDC_CSV_COMMAND_SOURCE, qvx_drive::kSourceCommunicationChannel);
    ASSERT_TRUE(view->IsModified());
    // Forgets what opening and choosing have caused, so the checks below see only the calls made
    // by the apply.
    fake->ClearCalls();
    services.steps.clear();
    const int marks = loops.projectMarks;
    Apply(view);
    EXPECT_FALSE(view->IsModified());
    // The limiter page's own apply runs first, then the view's.
    EXPECT_EQ(services.steps, (std::vector<std::string>{"UpdateCaptionBar", "TurnOffScope", "UpdateCaptionBar"}));
    // Only a rise is asked for, since both the limiter page and the view take part in the apply
    // and the number of marks is not part of the rule.
    EXPECT_GT(loops.projectMarks, marks);
    ASSERT_FALSE(loops.updates.empty());
    EXPECT_EQ(loops.updates.back(), view);
    // The block of class 13 went to the drive, and the drive values hold it.
    EXPECT_FALSE(fake->CallTexts({"WriteParameterToDrive", "WriteParameterVerifiedToDrive"}).empty());
    EXPECT_EQ(Configuration(0).GetLoopKind(), qvx_drive::kLoopVelocity);
    EXPECT_EQ(Configuration(0).GetSource(0)->GetKind(), qvx_drive::kSourceCommunicationChannel);
}

// A new source takes the old source's device out of the list. The device
// that served the old source and the device the list hands back can
// differ: a device without sensors, ahead in the list, has come to use the
// same input. Only the device handed back is freed; the serving device
// stays in the list, alive (AddressSanitizer catches a freed one).
TEST_F(CommandSourceViewTest, ANewSourceFreesOnlyTheDeviceTheListHandsBack)
{
    // Analog input 1 on a board of type 2: a message and no set-up pane, so
    // the view alone changes the lists.
    services.hardwareType2 = true;
    Drive(qvx_drive::kLoopVelocity, qvx_drive::kSourceAnalogInput);
    CCommandSourceView* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetSetupPane(), nullptr);
    qvx_drive::DriveModel& edited = *Manager().GetEditedModel();
    qvx_drive::ControlBoardSettings& board = edited.GetControlBoard().GetBoard();
    qvx_drive::ControlSignal* input1 = board.FindSignal(qvx_drive::kSignalAnalogInput, 0);
    qvx_drive::ControlSignal* input2 = board.FindSignal(qvx_drive::kSignalAnalogInput, 1);
    ASSERT_NE(input1, nullptr);
    ASSERT_NE(input2, nullptr);
    qvx_drive::DeviceLists& lists = edited.GetPowerStage().GetDevices();
    auto sensorless = std::make_unique<qvx_drive::Thermistor>();
    // Input 2 is this device's own signal and input 1 only an additional one. It can thus use the
    // input of the analog source without being the device that serves that source.
    sensorless->SetOwnSignal(input2);
    sensorless->AddSignal(input1);
    // The list takes ownership and the raw pointer is kept for comparison. Adding this device
    // before the generator puts it ahead, so that a search by signal meets it first.
    qvx_drive::Device* ahead = lists.AddDevice(std::move(sensorless), 0);
    std::unique_ptr<qvx_drive::Device> generator =
        qvx_drive::CreateDevice(qvx_drive::kDeviceAnalogGenerator, 0, 0, edited);
    ASSERT_NE(generator, nullptr);
    ASSERT_EQ(generator->GetSignal(), input1);
    qvx_drive::Device* serving = lists.AddDevice(std::move(generator), 0);
    ahead->SetSignalUsed(qvx_drive::kSignalAnalogInput, 0, true);
    // These two lookups have to disagree for the test to mean anything: by source the list answers
    // with the generator, by signal with the device ahead of it. Code that removes what one lookup
    // finds and frees what the other finds would go wrong just here.
    ASSERT_EQ(lists.FindDeviceForSource(ControlSource(qvx_drive::kSourceAnalogInput, 0), 0), serving);
    ASSERT_EQ(lists.FindDeviceUsingSignal(input1, 0), ahead);

    Choose(view, IDC_CSV_COMMAND_SOURCE, qvx_drive::kSourceNone);
    EXPECT_EQ(edited.GetControl().GetDriveConfiguration().GetConfiguration(0)->GetSource(0)->GetKind(),
              qvx_drive::kSourceNone);
    const auto& devices = lists.GetDevices(0);
    // Compares addresses only and does not look into the device passed in. That matters for
    // `ahead`, which may be freed by now, so its pointer must not be followed any more.
    auto holds = [&](const qvx_drive::Device* device) {
        return std::any_of(devices.begin(), devices.end(), [&](const auto& d) { return d.get() == device; });
    };
    EXPECT_FALSE(holds(ahead)) << "the device handed back left the list";
    // Fatal, because the lines below follow this pointer, which is sound only while the list still
    // owns the device.
    ASSERT_TRUE(holds(serving)) << "the serving device stays";
    // Every device the list holds is alive.
    for (const auto& device : devices)
        EXPECT_GE(device->GetKind(), 0);
    EXPECT_EQ(serving->GetSignal(), input1);
    EXPECT_EQ(lists.FindDeviceForSource(ControlSource(qvx_drive::kSourceAnalogInput, 0), 0), serving);
    Close(view);
}

// A write the drive refuses, or a scope generator that stays connected,
// keeps the edits pending with nothing marked; the refused write is named.
TEST_F(CommandSourceViewTest, ARefusedWriteOrAGeneratorLeftConnectedKeepsTheEditsPending)
{
    Drive(qvx_drive::kLoopTorque, 0);
    CCommandSourceView* view = View();
    Choose(view, IDC_CSV_LOOP_CONFIGURATION, qvx_drive::kLoopVelocity);
    Choose(view, IDC_CSV_COMMAND_SOURCE, qvx_drive::kSourceCommunicationChannel);
    ASSERT_TRUE(view->IsModified());
    const int marks = loops.projectMarks;
    const std::size_t updates = loops.updates.size();

    // The scope's generator stays connected: nothing is written (the scope
    // has told the user).
    services.generatorOff = false;
    fake->ClearCalls();
    std::size_t shown = boxes->ShownBoxes().size();
    Apply(view);
    EXPECT_TRUE(view->IsModified());
    EXPECT_TRUE(fake->CallTexts({"WriteParameterToDrive", "WriteParameterVerifiedToDrive"}).empty());
    EXPECT_EQ(boxes->ShownBoxes().size(), shown);
    services.generatorOff = true;

    // The drive takes none of class 13's writes.
    for (const char* method : {"WriteParameterToDrive", "WriteParameterVerifiedToDrive"})
        fake->SetResult(method, 0);
    shown = boxes->ShownBoxes().size();
    Apply(view);
    EXPECT_TRUE(view->IsModified());
    // Exactly one box for the whole apply. The count was taken anew just before, and the assertion
    // also makes sure that there is a last box to read.
    ASSERT_EQ(boxes->ShownBoxes().size(), shown + 1);
    // The sentence is searched for with the blank line before it, so it has to follow other text
    // in the same box. What that text says is left open, and it is printed if the search fails.
    EXPECT_NE(
        boxes->ShownBoxes().back().text.find("\n\nThe command source configuration could not be written to the drive."),
        std::string::npos)
        << boxes->ShownBoxes().back().text;
    EXPECT_EQ(loops.projectMarks, marks);
    EXPECT_EQ(loops.updates.size(), updates);

    // Taken again: applied.
    for (const char* method : {"WriteParameterToDrive", "WriteParameterVerifiedToDrive"})
        fake->SetResult(method, 1);
    // No choice is made again: the edits kept through both refusals are the ones that now reach
    // the drive.
    Apply(view);
    EXPECT_FALSE(view->IsModified());
    EXPECT_GT(loops.projectMarks, marks);
    EXPECT_EQ(Configuration(0).GetLoopKind(), qvx_drive::kLoopVelocity);
}

TEST_F(CommandSourceViewTest, AnInvalidSourceOrAVetoOrNoToOrvaneLeavesTheEditsPending)
{
    // The encoder-following source without the position loop.
    Drive(qvx_drive::kLoopVelocity, 0);
    CCommandSourceView* view = View();
    Choose(view, IDC_CSV_COMMAND_SOURCE, qvx_drive::kSourceAuxiliaryEncoder);
    // Tells the view that its data has changed, so that there are pending edits for the refusal to
    // keep. An unusable source alone is not required to mark the view.
    view->SendMessage(WM_DATA_CHANGED, 1, 0);
    // The calls are not cleared again in this test, so the later checks for an empty list cover
    // all the refusals up to that point.
    fake->ClearCalls();
    Apply(view);
    EXPECT_EQ(boxes->ShownBoxes().back().caption, "Invalid Command Source");
    EXPECT_TRUE(fake->CallTexts({"WriteParameterToDrive"}).empty());
    EXPECT_TRUE(view->IsModified());

    // "No" to the Orvane question.
    services.orvane = true;
    Choose(view, IDC_CSV_COMMAND_SOURCE, qvx_drive::kSourceCommunicationChannel);
    std::vector<UINT> asked;
    // Captured by reference, so changing it later changes the reply of the driver already
    // installed. "No" is IDCANCEL and "Yes" is IDOK.
    int answer = IDCANCEL;
    // The driver answers modal dialogs without a user and keeps references to this test's locals,
    // so the previous one must be back before the test returns. A fatal assertion added in between
    // could skip that step.
    CDialog::ModalDriver previous = CDialog::SetModalDriver([&](CDialog& dialog) {
        asked.push_back(dialog.GetTemplateID());
        dialog.EndDialog(answer);
    });
    Apply(view);
    EXPECT_EQ(asked, std::vector<UINT>{IDD_DISABLE_ORVANE});
    EXPECT_TRUE(services.orvane);
    EXPECT_TRUE(view->IsModified());
    EXPECT_TRUE(fake->CallTexts({"WriteParameterToDrive"}).empty());

    // A veto of class 13.
    services.orvane = false;
    auto* veto = new Veto;
    Manager().Subscribe(veto, {13});
    Apply(view);
    EXPECT_TRUE(view->IsModified());
    EXPECT_TRUE(fake->CallTexts({"WriteParameterToDrive"}).empty());
    // The test owns the subscriber. It is taken out of the manager before it is deleted, so that
    // the apply below does not call a dead object.
    Manager().Unsubscribe(veto, nullptr);
    delete veto;

    // "Yes": the option goes off and the source becomes none.
    services.orvane = true;
    answer = IDOK;
    Apply(view);
    CDialog::SetModalDriver(previous);
    EXPECT_FALSE(services.orvane);
    // The drive's values show no command although the channel had been chosen: the "Yes" answer
    // replaces the source before the write, and the same apply then goes through.
    EXPECT_EQ(Configuration(0).GetSource(0)->GetKind(), 0);
    EXPECT_EQ(Shown(view), "");
    EXPECT_FALSE(view->IsModified());
}

TEST_F(CommandSourceViewTest, ClosingWithoutApplyingRestoresTheDriveValues)
{
    Drive(qvx_drive::kLoopPositionVelocity, qvx_drive::kSourceCommunicationChannel, 4);
    for (int model : {0, 1}) {
        Configuration(model).SetGearingEnabled(true);
        Configuration(model).SetDeadbandEnabled(true);
    }
    CCommandSourceView* view = View();
    // Changes as much as it can through the view: the new loop also resets source and limiter, so
    // the restored limiter mode 4 is checked too. Source and loop are chosen in this order because
    // the loop's reset would undo the source.
    Choose(view, IDC_CSV_LOOP_CONFIGURATION, qvx_drive::kLoopTorque);
    Choose(view, IDC_CSV_COMMAND_SOURCE, qvx_drive::kSourcePwmAndDirection);
    // Set directly in the edited model, to show that closing brings back the whole configuration
    // and not just the fields changed by the view's own lists.
    Configuration(1).SetGearingEnabled(false);
    Configuration(1).SetDeadbandEnabled(false);
    Close(view);
    EXPECT_EQ(Configuration(1).GetLoopKind(), qvx_drive::kLoopPositionVelocity);
    EXPECT_EQ(Configuration(1).GetSource(0)->GetKind(), qvx_drive::kSourceCommunicationChannel);
    EXPECT_TRUE(Configuration(1).IsGearingEnabled());
    EXPECT_TRUE(Configuration(1).IsDeadbandEnabled());
    EXPECT_EQ(Configuration(1).GetLimiterMode(), 4);
}

// ---- the command limiter page ----

TEST_F(CommandSourceViewTest, TheLimiterPageLaysOutTheRowsOfEachLoop)
{
    // `limiter` is the configuration's value and `mode` the page's number for it: 2 becomes 1, 4
    // becomes 2 and 1 becomes 0. `rows` has 1 for each of the four edit fields that is visible.
    // The velocity ramp uses all four rows and the group boxes, the current ramp the first two,
    // and acceleration/deceleration the first three with the third moved up.
    struct Case {
        const char* what;
        int loop;
        int limiter;
        int mode;
        bool rampEnabled;
        bool accelEnabled;
        std::vector<int> rows;
        bool groups;
        bool raised;
    };
    const Case cases[] = {
        {"current ramp", 1, 2, 1, true, false, {1, 1, 0, 0}, false, false},
        {"velocity ramp", 2, 2, 1, true, false, {1, 1, 1, 1}, true, false},
        {"position accel/decel", 4, 4, 2, false, true, {1, 1, 1, 0}, false, true},
        {"position off", 3, 1, 0, false, true, {0, 0, 0, 0}, false, false},
    };
    const int edits[] = {IDC_CL_EDIT_1, IDC_CL_EDIT_2, IDC_CL_EDIT_3, IDC_CL_EDIT_4};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drive(c.loop, 0, c.limiter);
        CCommandSourceView* view = OpenView<CCommandSourceView>(kViewId);
        ASSERT_NE(view, nullptr);
        CCommandProfilerPropPage* page = view->GetLimiterPage();
        EXPECT_EQ(page->GetMode(), c.mode);
        // IsWindowEnabled and IsWindowVisible return a BOOL, so each is compared with 0 to get a
        // bool that matches the table.
        EXPECT_EQ(page->GetDlgItem(IDC_CL_LINEAR_RAMP)->IsWindowEnabled() != 0, c.rampEnabled);
        EXPECT_EQ(page->GetDlgItem(IDC_CL_ACCEL_DECEL)->IsWindowEnabled() != 0, c.accelEnabled);
        std::vector<int> rows;
        for (int edit : edits)
            rows.push_back(page->GetDlgItem(edit)->IsWindowVisible() ? 1 : 0);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(page->GetDlgItem(IDC_CL_POSITIVE_GROUP)->IsWindowVisible() != 0, c.groups);
        EXPECT_EQ(page->IsThirdRowRaised(), c.raised);
        if (c.loop == 1 && c.limiter == 2) {
            EXPECT_EQ(page->GetDlgItemText(IDC_CL_LABEL_1), "Max. Positive Slope:");
            EXPECT_EQ(page->GetDlgItemText(IDC_CL_LABEL_2), "Max. Negative Slope:");
            EXPECT_EQ(page->GetDlgItemText(IDC_CL_UNIT_1), "A/s");
        }
        Close(view);
    }
}

TEST_F(CommandSourceViewTest, TheThirdRowGoesBackWhenTheLayoutChanges)
{
    Drive(qvx_drive::kLoopPositionVelocity, 0, 4);
    CCommandSourceView* view = View();
    CCommandProfilerPropPage* page = view->GetLimiterPage();
    CRect raised;
    // The position is taken while the row is raised, before the loop changes. Changing the loop
    // switches the limiter off, but a hidden control still has its rectangle, so the second
    // reading is valid too.
    page->GetDlgItem(IDC_CL_EDIT_3)->GetWindowRect(&raised);
    ASSERT_TRUE(page->IsThirdRowRaised());
    Choose(view, IDC_CSV_LOOP_CONFIGURATION, qvx_drive::kLoopVelocity);
    CRect lowered;
    page->GetDlgItem(IDC_CL_EDIT_3)->GetWindowRect(&lowered);
    EXPECT_FALSE(page->IsThirdRowRaised());
    // Screen coordinates grow downwards, so the difference is positive: a raised top of 200 would
    // become 200 + kRaise. Comparing with the exact distance also catches a row moved back twice
    // or not at all.
    EXPECT_EQ(lowered.top - raised.top, CCommandProfilerPropPage::kRaise);
}

TEST_F(CommandSourceViewTest, WithoutPositionLimitsOrTheProfilerTheChoicesAreRestricted)
{
    // Answers 0 for this one code only; the general answer of 1 from SetUp stands for the others.
    // It has to be set before the view opens and its page asks.
    fake->SetResult("IsAvailable", CCommandProfilerPropPage::kPositionLimitsCode, 0);
    Drive(qvx_drive::kLoopPositionVelocity, 0, 4);
    CCommandSourceView* view = View();
    EXPECT_FALSE(view->GetLimiterPage()->GetDlgItem(IDC_CL_ACCEL_DECEL)->IsWindowEnabled());
    Close(view);

    for (int model : {0, 1})
        Model(model).GetControlBoard().GetFirmware().SetFeatureMissing(8);
    Drive(qvx_drive::kLoopVelocity, 0, 2);
    view = OpenView<CCommandSourceView>(kViewId);
    CCommandProfilerPropPage* page = view->GetLimiterPage();
    EXPECT_EQ(page->GetMode(), CCommandProfilerPropPage::kOff);
    EXPECT_EQ(Configuration(1).GetLimiterMode(), 1);
    for (int id : {IDC_CL_OFF, IDC_CL_LINEAR_RAMP, IDC_CL_ACCEL_DECEL})
        EXPECT_FALSE(page->GetDlgItem(id)->IsWindowEnabled()) << id;
}

TEST_F(CommandSourceViewTest, SwitchingTheLimiterTurnsTheScopeOffAndMarksTheViewPending)
{
    Drive(qvx_drive::kLoopVelocity, 0, 1);
    services.scopeOpen = true;
    CCommandSourceView* view = View();
    CCommandProfilerPropPage* page = view->GetLimiterPage();
    services.steps.clear();
    // CheckRadioButton only moves the mark and sends no click, so the BN_CLICKED that makes the
    // page act follows by hand.
    page->CheckRadioButton(IDC_CL_OFF, IDC_CL_ACCEL_DECEL, IDC_CL_LINEAR_RAMP);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CL_LINEAR_RAMP, BN_CLICKED), 0);
    Pump();
    EXPECT_EQ(Configuration(1).GetLimiterMode(), 2);
    // The scope goes off before the caption is updated. Unlike the source and loop lists, which
    // wait for the apply, a switch of the limiter turns the scope off at once.
    EXPECT_EQ(services.steps, (std::vector<std::string>{"TurnOffScope", "UpdateCaptionBar"}));
    EXPECT_TRUE(view->IsModified());
    ASSERT_NE(page->GetLimiterEditor(), nullptr);

    // A typed rate that is no number is refused and the limiter keeps its
    // value.
    double before = 0.0;
    ASSERT_TRUE(page->GetLimiterEditor()->GetDouble(0, before));
    Type(page, IDC_CL_EDIT_1, "fast", IDC_CL_EDIT_2);
    // Starts from a value other than that of `before`, so two variables that were never filled in
    // could not pass as equal.
    double after = -1.0;
    ASSERT_TRUE(page->GetLimiterEditor()->GetDouble(0, after));
    EXPECT_EQ(after, before);

    // Closing without applying puts the drive's limiter back.
    Close(view);
    EXPECT_EQ(Configuration(1).GetLimiterMode(), 1);
}

}  // namespace

}  // namespace loops_test
