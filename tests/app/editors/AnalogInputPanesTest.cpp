// The analog input configuration panes offscreen over their real editors,
// the drive models and the fake server: which rows show, their texts and
// formats, edits that reach the model, refused entries, and the feedback
// editor's apply with the application's source-dependent data.

#include "EditorsFixture.h"

#include <QApplication>
#include <QWidget>

#include "app/editors/AICommandConfigPane.h"
#include "app/editors/AIConfigPane.h"
#include "app/editors/AIFeedbackConfigPane.h"
#include "app/editors/AISensorConfigPane.h"
#include "app/editors/AISigCnvEditor.h"
#include "app/editors/CreateAnalogInputEditor.h"
#include "app/model/LinearCalibration.h"
#include "app/model/LinearDeadbandCalibration.h"
#include "app/model/Sensor.h"
#include "app/resources/AnalogInputResources.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ResourceTable.h"

namespace editors_test {
namespace {

using namespace kv_resources;

// Real input panes run inside an empty host dialog, each over an opened editor, and the tests read
// the controls back as a user would see them. A typed entry goes from the edit control, when it
// loses the focus, through the editor into the calibration of the input's device. PaneServices
// stands in for the application during each test and decides whether editing is allowed and how
// the source-dependent write ends. A pane gets its editor before its window is created, and a
// change of connection or access shows after Refresh.
constexpr UINT kHostTemplate = 9410;
constexpr DlgTemplate kHost{kHostTemplate,         "Analog Input", 0, 0, 170, 100,
                            WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, {}};

// Qt allows one QApplication per process and needs it before the first widget. A global
// environment is set up once before the tests run, and an instance that already exists is reused.
class QtApp : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Static, because QApplication keeps using argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "analog_panes";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};
::testing::Environment* const kQtApp = ::testing::AddGlobalTestEnvironment(new QtApp);

// The application: the adapter's server and manager, exclusive access as
// the test sets it, and the source-dependent writes counted.
class PaneServices : public test_services::AdapterServices {
public:
    bool HasExclusiveAccess() override { return exclusive; }
    // Counts the calls and returns the answer the test chose, so a test can see both that the
    // write was asked for and what its failure leads to.
    bool WriteSourceDependentData() override
    {
        ++dependentWrites;
        return dependentAnswer;
    }
    bool exclusive = true;
    int dependentWrites = 0;
    bool dependentAnswer = true;
};

class AnalogInputPanesTest : public EditorsFixture {
protected:
    // The base runs first because it provides the server and the adapter that the services point
    // to. The services are in place before a window is created.
    void SetUp() override
    {
        EditorsFixture::SetUp();
        paneServices.pellix = pellix;
        paneServices.adapter = adapter.get();
        previous = SetEditingServices(&paneServices);
        CResourceTable::Instance().AddDialog(kHost);
        ASSERT_TRUE(host.CreateIndirect(kHost));
    }
    // Undoes SetUp in reverse: the window goes while the services still answer, and the previous
    // services return before the base releases the adapter.
    void TearDown() override
    {
        host.DestroyWindow();
        SetEditingServices(previous);
        EditorsFixture::TearDown();
    }
    // The kind must be one the factory knows, since the result is used without a null check.
    std::unique_ptr<AISigCnvEditor> MakeEditor(int input, int kind, int list)
    {
        auto editor = CreateAnalogInputEditor(adapter.get(), &Manager(), input, kind, list);
        editor->SetUserUnitsTranslation(&translation);
        EXPECT_TRUE(editor->Open());
        return editor;
    }
    // The editor must outlive the pane, which keeps a pointer to it. Host and pane are both shown,
    // because a control counts as visible only when its parents are visible too.
    template <class Pane>
    std::unique_ptr<Pane> MakePane(AISigCnvEditor& editor, bool editable)
    {
        auto pane = std::make_unique<Pane>(&host);
        pane->SetEditor(&editor, editable);
        EXPECT_TRUE(pane->CreatePane(&host));
        host.ShowWindow(SW_SHOW);
        pane->ShowWindow(SW_SHOW);
        return pane;
    }
    std::string Text(CWnd& pane, int id)
    {
        CWnd* control = pane.GetDlgItem(id);
        return control ? control->GetWindowText() : "<none>";
    }
    // A control that does not exist counts as not visible.
    bool Visible(CWnd& pane, int id)
    {
        CWnd* control = pane.GetDlgItem(id);
        return control != nullptr && control->IsWindowVisible();
    }
    // The user types into an edit and leaves it.
    void Enter(CWnd& pane, int id, const char* text)
    {
        // The entry is taken when the edit loses the focus, so the focus must really move. That
        // needs an active window and the pending events processed after each step.
        QWidget* window = host.GetWidget();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
        CWnd* edit = pane.GetDlgItem(id);
        edit->SetFocus();
        QApplication::processEvents();
        // Stops here if the focus did not arrive, because leaving the edit would then trigger
        // nothing.
        ASSERT_EQ(CWnd::GetFocus(), edit);
        pane.SetDlgItemText(id, text);
        QApplication::processEvents();
        // Leaving the edit: the focus goes to another control of the pane.
        pane.GetDlgItem(id == IDC_AI_OFFSET_EDIT ? IDC_AI_SCALE_EDIT : IDC_AI_OFFSET_EDIT)->SetFocus();
        QApplication::processEvents();
    }
    bool Enabled(CWnd& pane, int id)
    {
        CWnd* control = pane.GetDlgItem(id);
        return control != nullptr && control->IsWindowEnabled();
    }

    PaneServices paneServices;
    IEditingServices* previous = nullptr;
    CDialog host;
};

TEST_F(AnalogInputPanesTest, TheCommandPaneShowsItsRowsAndTheDeadbandInMillivolts)
{
    auto editor = MakeEditor(1, AISigCnvEditor::kCurrentCommand, 0);
    auto* deadband =
        dynamic_cast<qvx_drive::LinearDeadbandCalibration*>(editor->GetDevice()->GetSensor(0)->GetCalibration());
    ASSERT_NE(deadband, nullptr);
    // Set before the pane is created, so that the live rows show from the start.
    fake->SetResult("GetConnectionStatus", 1);
    auto pane = MakePane<AICommandConfigPane>(*editor, true);
    // \xB1 is the plus-minus sign as a single byte: the dead band reaches equally far to both
    // sides of zero.
    EXPECT_EQ(Text(*pane, IDC_AI_DEADBAND_LABEL), "Deadband: \xB1");
    EXPECT_EQ(Text(*pane, IDC_AI_DEADBAND_UNITS), "mV");
    EXPECT_EQ(Text(*pane, IDC_AI_SCALE_LABEL), "Scale:");
    EXPECT_EQ(Text(*pane, IDC_AI_SCALE_UNITS), "A / V");
    EXPECT_EQ(Text(*pane, IDC_AI_OFFSET_LABEL), "Offset:");
    EXPECT_TRUE(Enabled(*pane, IDC_AI_DEADBAND_EDIT));
    EXPECT_TRUE(Visible(*pane, IDC_AI_INPUT_VALUE));
    EXPECT_FALSE(Enabled(*pane, IDC_AI_INPUT_VALUE)) << "live values are never edited";

    // An entry in millivolts reaches the model in volts.
    Enter(*pane, IDC_AI_DEADBAND_EDIT, "20");
    EXPECT_NEAR(deadband->GetDeadband(), 0.02, 1e-9);

    // Without a drive the live rows hide; without exclusive access nothing
    // can be edited.
    fake->SetResult("GetConnectionStatus", 0);
    paneServices.exclusive = false;
    // The open pane looks at the connection and the access again here; the two changes above do
    // not reach it by themselves.
    pane->Refresh();
    EXPECT_FALSE(Visible(*pane, IDC_AI_INPUT_VALUE));
    EXPECT_FALSE(Visible(*pane, IDC_AI_SCALED_LABEL));
    EXPECT_FALSE(Enabled(*pane, IDC_AI_DEADBAND_EDIT));
    EXPECT_FALSE(Enabled(*pane, IDC_AI_SCALE_EDIT));
    pane->DestroyWindow();
}

// Covers the three pane types' differences: a plain voltage has nothing to scale, a limit shows
// percent, and a feedback refuses a scale of zero.
TEST_F(AnalogInputPanesTest, AVoltageInputShowsNeitherScaleNorScaledValueAndAZeroScaleIsRefused)
{
    fake->SetResult("GetConnectionStatus", 1);
    auto voltage = MakeEditor(2, AISigCnvEditor::kVoltage, 0);
    auto pane = MakePane<AISensorConfigPane>(*voltage, true);
    EXPECT_FALSE(Visible(*pane, IDC_AI_SCALE_EDIT));
    EXPECT_FALSE(Visible(*pane, IDC_AI_SCALED_VALUE));
    EXPECT_TRUE(Visible(*pane, IDC_AI_OFFSET_EDIT));
    EXPECT_TRUE(Visible(*pane, IDC_AI_INPUT_VALUE));
    pane->DestroyWindow();

    auto limit = MakeEditor(3, AISigCnvEditor::kCurrentLimit, 2);
    auto limitPane = MakePane<AISensorConfigPane>(*limit, true);
    EXPECT_EQ(Text(*limitPane, IDC_AI_SCALE_UNITS), "% / V");
    EXPECT_EQ(Text(*limitPane, IDC_AI_SCALED_UNITS), "%");
    limitPane->DestroyWindow();

    auto feedback = MakeEditor(0, AISigCnvEditor::kPositionFeedback, 0);
    auto feedbackPane = MakePane<AIFeedbackConfigPane>(*feedback, true);
    EXPECT_EQ(Text(*feedbackPane, IDC_AI_SCALE_EDIT), "1");
    Enter(*feedbackPane, IDC_AI_SCALE_EDIT, "0");
    // The refusal appears as a balloon tip on the edit itself, with the editor's own error text.
    EXPECT_EQ(feedbackPane->GetDlgItem(IDC_AI_SCALE_EDIT)->GetBalloonTip().text, "Scaling cannot be zero.");
    double scale = 0;
    ASSERT_TRUE(feedback->GetDouble(AISigCnvEditor::kScale, scale));
    // The refused 0 never reached the editor, which still holds its starting scale of 1.
    EXPECT_EQ(scale, 1.0);
    feedbackPane->DestroyWindow();
}

TEST_F(AnalogInputPanesTest, AFeedbackApplyWritesClassOneAndThenTheSourceDependentData)
{
    auto feedback = MakeEditor(0, AISigCnvEditor::kVelocityFeedback, 0);
    ASSERT_TRUE(feedback->SetDouble(AISigCnvEditor::kScale, 3.0));
    EXPECT_TRUE(feedback->Apply());
    EXPECT_EQ(paneServices.dependentWrites, 1);
    paneServices.dependentAnswer = false;
    // This apply still makes the dependent write, so the count is now 2, but the write's failure
    // turns the whole result to false.
    EXPECT_FALSE(feedback->Apply()) << "its failure is the apply's";

    auto command = MakeEditor(1, AISigCnvEditor::kVelocityCommand, 1);
    ASSERT_TRUE(command->SetDouble(AISigCnvEditor::kOffset, 0.5));
    // The result is left unchecked because only the count matters: it must stay at the 2 reached
    // by the feedback editor.
    command->Apply();
    EXPECT_EQ(paneServices.dependentWrites, 2) << "a command input has no source-dependent data";
}

}  // namespace
}  // namespace editors_test
