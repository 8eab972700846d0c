// The Loop Feedback page offscreen in a main frame, over the drive models and
// the transfers on the fake server: which sources each list offers and which
// it selects for the stored slots, the polarity rules of the source kinds,
// the auxiliary encoder's conflict list, the refusals before an apply, the
// slots put back when the page closes unapplied, and the auxiliary feedback
// written when the position loop leaves the auxiliary encoder.

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <memory>

#include "FrameFixture.h"
#include "UserUnitsFixture.h"
#include "app/loops/CSAnalogInputDialog.h"
#include "app/loops/CSInterfaceInputDialog.h"
#include "app/loops/CSResourceConflictDialog.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSection.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/LoopGainSet.h"
#include "app/motor/FeedbackView.h"
#include "app/motor/MotorAuxFeedbackPane.h"
#include "app/motor/MotorServices.h"
#include "app/resources/LoopFeedbackResources.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ResourceTable.h"

namespace {

using namespace kv_resources;
using frame_test::TestChildFrame;
using frame_test::TestDoc;
using qvx_drive::ControlSource;

constexpr UINT kViewId = 141;
// The fields of a document template string are separated by line breaks. The window title before
// the break is left empty, and the document name follows it.
constexpr StringEntry kStrings[] = {{kViewId, "\nFeedback"}};
constexpr LONG kMotorFeedbackDevice = 0x2D0003;
constexpr LONG kAuxEncoderPolarity = 0x240026;
// The block that holds the auxiliary encoder's parameters: 0x24 is also the upper part of the
// polarity code 0x240026. The last test looks for this number in the call log.
constexpr int64_t kAuxFeedbackBlock = 0x40240000;

// Stands in for the motor page's services. Most calls do nothing; a test sets the resolver
// resolution before opening the page and reads the update count after an apply.
class ResolverServices : public IMotorServices {
public:
    int GetOptionCode() override { return 0; }
    void InitMotorCommutationFields(CommutationSettings&) override {}
    bool WriteSourceDependentData() override { return true; }
    bool IsDriveEnabled() override { return false; }
    void StoreToDrive() override {}
    // Counts the calls without touching a document, so a test can tell that an apply reached the
    // point of refreshing the other pages.
    void UpdateAllDocuments(CView*) override { ++updates; }
    void SetMotorViewOpen(bool) override {}
    int GetResolverResolution() override { return resolution; }
    int resolution = 0;
    int updates = 0;
};

// Takes the place of real message boxes, which would wait for a user. It keeps the texts in the
// order shown and answers OK.
class RecordingBoxes : public IMessageBoxService {
public:
    int Show(CWnd*, const std::string& text, const std::string&, UINT) override
    {
        texts.push_back(text);
        return IDOK;
    }
    std::vector<std::string> texts;
};

// Joins the frame application with the drive models and the fake server. Tests set the motor's
// answers first, open the page through OpenWith, make choices through Choose, and read the outcome
// from model 1.
class FeedbackViewTest : public frame_test::FrameTest, public userunits_test::UnitsRig {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Start();
        // The setter hands back the services installed before, which TearDown needs in order to
        // restore them.
        m_previous = SetEditingServices(&services);
        m_previousMotor = SetMotorServices(&motor);
        SetMessageBoxService(boxes);
        CResourceTable::Instance().AddStrings(kStrings);
        app->AddDocTemplate(new CMultiDocTemplate(kViewId, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChildFrame),
                                                  RUNTIME_CLASS(CFeedbackView)));
        // The transfers first: making them reads the models again.
        for (int cls : {3, 8, 13, 31, 47})
            services.GetTransferManager()->EnsureTransfer(cls);
        // Comes after the transfers, because creating those reads the models again and could undo
        // the signals given here.
        for (int index : {0, 1})
            qvx_drive::test::GiveEverySignal(Model(index).GetControlBoard().GetBoard());
        // By default the motor names an encoder as its feedback device. A test that needs another
        // device replaces this before it opens the page.
        fake->SetAnswer("GetParameterValueInt", kMotorFeedbackDevice, {.value = 1});
    }
    void TearDown() override
    {
        // The base class goes first, while the services are still installed, so that anything it
        // closes can still call them. The services are then taken out in the reverse order of
        // SetUp, and the rig stops last.
        FrameTest::TearDown();
        SetMessageBoxService(nullptr);
        SetMotorServices(m_previousMotor);
        SetEditingServices(m_previous);
        Stop();
    }
    qvx_drive::DriveConfigurationSettings& Settings(int index)
    {
        return Model(index).GetControl().GetDriveConfiguration();
    }
    // The sources in both models, then the page.
    CFeedbackView* OpenWith(int velocityKind, int positionKind)
    {
        // Both models get the same sources, so the page starts without a difference to apply.
        // Setting just one would look like a pending change.
        for (int index : {0, 1}) {
            Settings(index).SetSource(qvx_drive::kSlotVelocityFeedback, ControlSource(velocityKind, 0));
            Settings(index).SetSource(qvx_drive::kSlotPositionFeedback, ControlSource(positionKind, 0));
        }
        CDocument* doc = Open(kViewId);
        // Lets the posted events of the opening run before the view is looked up and handed to the
        // test.
        Pump();
        return doc != nullptr ? dynamic_cast<CFeedbackView*>(doc->GetFirstView()) : nullptr;
    }
    static CComboBox& List(CFeedbackView* view, int id) { return *view->GetDlgItemAs<CComboBox>(id); }
    // Gives an empty string when nothing is selected, so a comparison with an expected name fails
    // cleanly instead of reading item -1.
    static std::string Selected(CFeedbackView* view, int id)
    {
        CComboBox& list = List(view, id);
        return list.GetCurSel() >= 0 ? list.GetLBText(list.GetCurSel()) : std::string();
    }
    static std::vector<std::string> Items(CFeedbackView* view, int id)
    {
        std::vector<std::string> items;
        for (int i = 0; i < List(view, id).GetCount(); ++i)
            items.push_back(List(view, id).GetLBText(i));
        return items;
    }
    // Searching from -1 covers the list from its first item. SetCurSel does not notify the parent,
    // so the selection change is sent by hand; without it the page would not react. Choosing the
    // item already selected sends it again, which the conflict test relies on.
    static void Choose(CFeedbackView* view, int id, const std::string& text)
    {
        CComboBox& list = List(view, id);
        const int item = list.FindStringExact(-1, text);
        ASSERT_GE(item, 0) << text;
        list.SetCurSel(item);
        view->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list.m_hWnd));
    }
    static bool Visible(CFeedbackView* view, int id) { return view->GetDlgItem(id)->IsWindowVisible(); }
    static bool Enabled(CFeedbackView* view, int id) { return view->GetDlgItem(id)->IsWindowEnabled(); }
    // Reads model 1, where the page's choices arrive before they are applied. Model 0 is left out
    // on purpose by these helpers.
    int Kind(int slot) { return Settings(1).GetSource(slot)->GetKind(); }
    int VelocityPolarity(int set)
    {
        return Model(1).GetControl().GetGainSet(set)->GetVelocityLoop().GetFeedbackPolarity();
    }
    // The position loop keeps its feedback polarity under the name gain set option. As with the
    // velocity loop, 0 is inverted and 1 is standard.
    int PositionPolarity(int set)
    {
        return Model(1).GetControl().GetGainSet(set)->GetPositionLoop().GetGainSetOption();
    }

    ResolverServices motor;
    std::shared_ptr<RecordingBoxes> boxes = std::make_shared<RecordingBoxes>();

private:
    IEditingServices* m_previous = nullptr;
    IMotorServices* m_previousMotor = nullptr;
};

// Opens the page once for each combination of motor device and stored sources, and checks that
// opening alone selects the right names and changes nothing.
TEST_F(FeedbackViewTest, TheListsOfferAndSelectTheStoredSources)
{
    struct Case {
        const char* name;
        int64_t device;
        int resolution;
        int velocityKind;
        int positionKind;
        const char* velocity;
        const char* position;
        bool pending;
    };
    // Source kind 6 is the motor feedback, 10 the interface input and 2 the auxiliary encoder.
    // Kind 6 is listed as Resolver for device 4 with a resolution of 12, and otherwise as Motor
    // Encoder.
    const Case cases[] = {
        // The drive's loops use a motor feedback its motor does not name:
        // shown as the drive holds it, said once, nothing changed.
        {"a motor feedback the motor does not name", 0x2, 0, 6, 6, "Motor Encoder", "Motor Encoder", false},
        {"a motor without a feedback device", 0x0, 0, 6, 6, "Motor Encoder", "Motor Encoder", false},
        {"an encoder", 0x1, 0, 6, 6, "Motor Encoder", "Motor Encoder", false},
        {"a resolver input", 0x4, 12, 6, 6, "Resolver", "Resolver", false},
        {"interface input and auxiliary encoder", 0x1, 0, 10, 2, "Interface Input", "Auxiliary Encoder", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake->SetAnswer("GetParameterValueInt", kMotorFeedbackDevice, {.value = c.device});
        motor.resolution = c.resolution;
        boxes->texts.clear();
        CFeedbackView* view = OpenWith(c.velocityKind, c.positionKind);
        ASSERT_NE(view, nullptr);
        // The mask 5 joins the encoder's 1 and the resolver's 4. Device 2, the halls, gives 2 & 5
        // = 0 and so does device 0, hence a message when a loop uses kind 6. Device 4 gives 4 and
        // stays silent.
        const bool inconsistent = (c.device & 5) == 0 && (c.velocityKind == 6 || c.positionKind == 6);
        // One message is expected even though both loops use the motor feedback in the
        // inconsistent cases.
        ASSERT_EQ(boxes->texts.size(), inconsistent ? 1u : 0u);
        if (inconsistent)
            EXPECT_EQ(boxes->texts[0],
                      c.device == 2
                          ? "The drive's loops use the motor feedback, but the motor's feedback device (Hall "
                            "Sensors) is neither an encoder nor a resolver."
                          : "The drive's loops use the motor feedback, but the motor names no feedback device "
                            "(neither an encoder nor a resolver).");
        EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Loop Feedback");
        EXPECT_EQ(Selected(view, IDC_LF_VELOCITY_SOURCE), c.velocity);
        EXPECT_EQ(Selected(view, IDC_LF_POSITION_SOURCE), c.position);
        EXPECT_EQ(view->IsModified(), c.pending);
        const auto velocityItems = Items(view, IDC_LF_VELOCITY_SOURCE);
        const bool motorItem =
            std::find(velocityItems.begin(), velocityItems.end(), "Motor Encoder") != velocityItems.end() ||
            std::find(velocityItems.begin(), velocityItems.end(), "Resolver") != velocityItems.end();
        // The motor item is offered when the motor names a usable device, and also when a loop
        // already uses it, so that the stored source can still be shown.
        EXPECT_EQ(motorItem, (c.device & 5) != 0 || c.velocityKind == 6 || c.positionKind == 6);
        const auto positionItems = Items(view, IDC_LF_POSITION_SOURCE);
        EXPECT_NE(std::find(positionItems.begin(), positionItems.end(), "Auxiliary Encoder"), positionItems.end());
        if (c.positionKind == 2) {
            EXPECT_NE(dynamic_cast<CMotorAuxFeedbackPane*>(view->GetPositionPane()), nullptr);
            EXPECT_NE(dynamic_cast<CCSInterfaceInputDialog*>(view->GetVelocityPane()), nullptr);
        } else if (!c.pending) {
            // Opening must leave the stored kinds alone, also in the two cases where the page has
            // just complained about them.
            EXPECT_EQ(Kind(qvx_drive::kSlotVelocityFeedback), 6);
            EXPECT_EQ(Kind(qvx_drive::kSlotPositionFeedback), 6);
            EXPECT_EQ(view->GetVelocityPane(), nullptr);
        }
        // Each case needs a page that reads the new answers, so the document is closed and its
        // events are run before the next one opens.
        view->GetDocument()->OnCloseDocument();
        Pump();
    }
}

TEST_F(FeedbackViewTest, AnalogForcesStandardAndBothGainSetsFollowThePolarity)
{
    CFeedbackView* view = OpenWith(6, 6);
    ASSERT_NE(view, nullptr);
    // Both loops of gain set 0 start as inverted, so that the change to standard shows. This is
    // done after opening and before the first choice.
    Model(1).GetControl().GetGainSet(0)->GetVelocityLoop().SetFeedbackPolarity(0);
    Model(1).GetControl().GetGainSet(0)->GetPositionLoop().SetGainSetOption(0);

    Choose(view, IDC_LF_VELOCITY_SOURCE, "Analog Input");
    EXPECT_NE(dynamic_cast<CCSAnalogInputDialog*>(view->GetVelocityPane()), nullptr);
    EXPECT_EQ(Selected(view, IDC_LF_VELOCITY_POLARITY), "Standard");
    EXPECT_FALSE(Enabled(view, IDC_LF_VELOCITY_POLARITY));
    // The analog input forces standard polarity and locks the list. Gain set 0 goes from 0 to 1,
    // and gain set 1 must hold the same value.
    EXPECT_EQ(VelocityPolarity(0), 1);
    EXPECT_EQ(VelocityPolarity(1), 1);
    EXPECT_TRUE(view->IsModified());

    // The interface input shows the stored polarity and lets it change.
    Choose(view, IDC_LF_POSITION_SOURCE, "Interface Input");
    EXPECT_NE(dynamic_cast<CCSInterfaceInputDialog*>(view->GetPositionPane()), nullptr);
    // This is the 0 put into gain set 0 at the start of the test. Unlike the analog input, the
    // interface input takes over what is stored.
    EXPECT_EQ(Selected(view, IDC_LF_POSITION_POLARITY), "Inverted");
    EXPECT_TRUE(Enabled(view, IDC_LF_POSITION_POLARITY));
    Choose(view, IDC_LF_POSITION_POLARITY, "Standard");
    EXPECT_EQ(PositionPolarity(0), 1);
    EXPECT_EQ(PositionPolarity(1), 1);

    // Back to the motor encoder: no pane, the drive's default polarity.
    fake->SetResult("IsAvailable", 0x30012, 1);
    fake->SetAnswer("GetParameterValueInt", 0x30012, {.value = 2});
    // The page has to read the drive again before the new answer counts. The value 2 then gives a
    // default polarity of 0, inverted.
    view->Refresh();
    EXPECT_EQ(view->GetDefaultPolarity(), 0);
    Choose(view, IDC_LF_VELOCITY_SOURCE, "Motor Encoder");
    EXPECT_EQ(view->GetVelocityPane(), nullptr);
    EXPECT_EQ(Kind(qvx_drive::kSlotVelocityFeedback), 6);
    EXPECT_EQ(Selected(view, IDC_LF_VELOCITY_POLARITY), "Inverted");
    // no
    EXPECT_EQ(VelocityPolarity(1), 0);
}

TEST_F(FeedbackViewTest, AnAuxiliaryEncoderInUseShowsTheConflictAndRefusesTheApply)
{
    CFeedbackView* view = OpenWith(6, 6);
    ASSERT_NE(view, nullptr);
    // The first configuration follows the auxiliary encoder.
    Settings(1).GetConfiguration(0)->SetSource(0, ControlSource(qvx_drive::kSourceAuxiliaryEncoder, 0));
    // The stored configuration already uses the auxiliary encoder, so this choice brings up the
    // conflict list in place of the source's pane and hides the polarity, which has no valid
    // source to apply to.
    Choose(view, IDC_LF_POSITION_SOURCE, "Auxiliary Encoder");
    CCSResourceConflictDialog* conflicts = view->GetPositionConflicts();
    ASSERT_NE(conflicts, nullptr);
    EXPECT_EQ(conflicts->Conflicts(), std::vector<std::string>{"Encoder Following"});
    EXPECT_EQ(view->GetPositionPane(), nullptr);
    EXPECT_FALSE(Visible(view, IDC_LF_POSITION_POLARITY));
    EXPECT_FALSE(Visible(view, IDC_LF_POSITION_POLARITY_LABEL));
    // The check both refuses the data and shows the message, so the text expected next is the
    // result of this call.
    EXPECT_FALSE(view->IsDataValid());
    EXPECT_EQ(boxes->texts, std::vector<std::string>{"Selected position feedback is invalid."});

    // Free again: the auxiliary encoder's pane and its polarity from the drive.
    Settings(1).GetConfiguration(0)->SetSource(0, ControlSource(qvx_drive::kSourceAnalogInput, 0));
    fake->SetAnswer("GetParameterValueInt", kAuxEncoderPolarity, {.value = 1});
    // The list still shows this entry from before. Sending the choice again makes the page repeat
    // its conflict check, which now finds the encoder free.
    Choose(view, IDC_LF_POSITION_SOURCE, "Auxiliary Encoder");
    EXPECT_EQ(view->GetPositionConflicts(), nullptr);
    EXPECT_NE(dynamic_cast<CMotorAuxFeedbackPane*>(view->GetPositionPane()), nullptr);
    EXPECT_EQ(Kind(qvx_drive::kSlotPositionFeedback), 2);
    EXPECT_TRUE(Visible(view, IDC_LF_POSITION_POLARITY));
    // The polarity comes from the auxiliary encoder's own parameter, answered with 1 above, and
    // goes into both gain sets.
    EXPECT_EQ(PositionPolarity(0), 1);
    EXPECT_EQ(PositionPolarity(1), 1);
}

TEST_F(FeedbackViewTest, OneAnalogInputForBothLoopsIsRefusedWithOneMessage)
{
    // Kind 1 is the analog input, here stored for both loops. Each loop gets its pane, and the
    // clash is reported when the data is checked.
    CFeedbackView* view = OpenWith(1, 1);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(dynamic_cast<CCSAnalogInputDialog*>(view->GetVelocityPane()), nullptr);
    ASSERT_NE(dynamic_cast<CCSAnalogInputDialog*>(view->GetPositionPane()), nullptr);
    EXPECT_FALSE(view->IsDataValid());
    // The second check must refuse again but stay silent: the list below holds a single text after
    // two calls.
    EXPECT_FALSE(view->IsDataValid());
    EXPECT_EQ(boxes->texts,
              std::vector<std::string>{"The source cannot be used for both velocity and position feedback."});
}

TEST_F(FeedbackViewTest, ClosingUnappliedPutsTheDriveSourcesBack)
{
    CFeedbackView* view = OpenWith(6, 6);
    ASSERT_NE(view, nullptr);
    Choose(view, IDC_LF_VELOCITY_SOURCE, "Interface Input");
    Choose(view, IDC_LF_POSITION_SOURCE, "Auxiliary Encoder");
    // Makes sure that the choice really reached the model; otherwise the checks after closing
    // would pass without anything having been put back.
    EXPECT_NE(Kind(qvx_drive::kSlotPositionFeedback), 6);
    // Closing without an apply has to restore both slots to kind 6 and remove the panes that the
    // two choices created.
    view->OnCloseView();
    EXPECT_EQ(Kind(qvx_drive::kSlotVelocityFeedback), 6);
    EXPECT_EQ(Kind(qvx_drive::kSlotPositionFeedback), 6);
    EXPECT_EQ(view->GetVelocityPane(), nullptr);
    EXPECT_EQ(view->GetPositionPane(), nullptr);
}

TEST_F(FeedbackViewTest, LeavingTheAuxiliaryEncoderAlsoWritesTheAuxiliaryFeedback)
{
    CFeedbackView* view = OpenWith(6, 2);
    ASSERT_NE(view, nullptr);
    // Counts the calls that send the auxiliary block to the drive. The text starts at ToDrive, so
    // it fits any call name with that ending, followed by the block number in decimal, 1076101120.
    const auto auxWrites = [&] {
        const auto calls = fake->CallTexts();
        return std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
            return call.find("ToDrive(" + std::to_string(kAuxFeedbackBlock)) != std::string::npos;
        });
    };
    // Applying with the auxiliary encoder kept leaves class 3 to its pane.
    Choose(view, IDC_LF_VELOCITY_POLARITY, "Standard");
    // The log is emptied right before each apply, so each count covers one apply and leaves out
    // what opening and choosing sent.
    fake->ClearCalls();
    view->OnApply();
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(auxWrites(), 0);
    EXPECT_EQ(motor.updates, 1);

    // Puts the auxiliary encoder into model 0 before the new choice goes into model 1, so that the
    // second apply has a source to leave.
    Settings(0).SetSource(qvx_drive::kSlotPositionFeedback, ControlSource(qvx_drive::kSourceAuxiliaryEncoder, 0));
    Choose(view, IDC_LF_POSITION_SOURCE, "Motor Encoder");
    fake->ClearCalls();
    view->OnApply();
    // The dropped auxiliary feedback, then the old source's device blocks
    // because the kind changed.
    EXPECT_EQ(auxWrites(), 2);
    // The counter is not reset between the two applies, so 2 means one update for each of them.
    EXPECT_EQ(motor.updates, 2);
}

}  // namespace
