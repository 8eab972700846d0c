// The encoder following, PWM and direction, and step and direction panes
// offscreen in a set-up view of the test frame, on the real drive models,
// editors and transfer manager over the recording fake server: the source each
// pane makes the command source and takes back, the following source's
// choices, the PWM input type and timer, the digital I/O conflict question in
// the validation, and what the PWM pane's apply writes.

#include "LoopViewFixture.h"
#include "SourceHostView.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/loops/CSEncoderFollowingDialog.h"
#include "app/loops/CSPWMAndDirectionDialog.h"
#include "app/loops/CSStepAndDirectionDialog.h"
#include "app/loops/PDIOConflictPrompt.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSource.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/NetworkSettings.h"
#include "app/resources/CommandSourceResources.h"

namespace loops_test {

namespace {

using namespace kv_resources;
using qvx_drive::ControlSource;

constexpr UINT kViewId = 9464;

// The conflict dialog as the tests answer it; it records what it was shown.
class ConflictDouble : public IPDIOConflictPrompt {
public:
    INT_PTR Run(CWnd* parent, qvx_drive::DriveModel& edited, qvx_drive::Device* device) override
    {
        ++runs;
        shownParent = parent;
        shownModel = &edited;
        shownDevice = device;
        return answer;
    }
    INT_PTR answer = IDOK;
    int runs = 0;
    CWnd* shownParent = nullptr;
    qvx_drive::DriveModel* shownModel = nullptr;
    qvx_drive::Device* shownDevice = nullptr;
};

class PulseSourcePanesTest : public LoopViewRig {
protected:
    void SetUp() override
    {
        LoopViewRig::SetUp();
        SourceHostView::AddTemplate();
        AddView(kViewId, "Pulse Sources", RUNTIME_CLASS(SourceHostView));
        qvx_drive::test::GiveEverySignal(Model(0).GetControlBoard().GetBoard());
        qvx_drive::test::GiveEverySignal(Model(1).GetControlBoard().GetBoard());
        // The configuration transfer exists before the tests set sources:
        // it reverts the edited model when it is made.
        loops.GetTransferManager()->EnsureTransfer(13);
        Configuration(0).SetLoopKind(qvx_drive::kLoopVelocity);
    }
    void TearDown() override
    {
        SetPDIOConflictPrompt(nullptr);
        LoopViewRig::TearDown();
    }

    qvx_drive::DriveConfigurationSettings& Settings() { return Model(1).GetControl().GetDriveConfiguration(); }
    qvx_drive::CommandConfiguration& Configuration(int index) { return *Settings().GetConfiguration(index); }
    SourceHostView* Host()
    {
        if (m_host == nullptr)
            m_host = OpenView<SourceHostView>(kViewId);
        return m_host;
    }
    static bool SourceIs(const qvx_drive::CommandConfiguration& configuration, int kind)
    {
        const ControlSource* source = configuration.GetSource(0);
        return source != nullptr && source->GetKind() == kind && source->GetIndex() == 0;
    }
    static void Click(CWnd& pane, int id)
    {
        pane.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(pane.GetDlgItem(id)->m_hWnd));
    }
    static void ChooseRadio(CWnd& pane, int first, int last, int id)
    {
        pane.CheckRadioButton(first, last, id);
        Click(pane, id);
    }
    // The codes of the class written to the drive (plain and verified)
    // since ClearCalls.
    std::vector<int> WrittenOfClass(int parameterClass)
    {
        std::vector<int> codes;
        for (const FakePellix::Call& call : fake->Calls()) {
            if (call.method != "WriteParameterToDrive" && call.method != "WriteParameterVerifiedToDrive")
                continue;
            const int code = static_cast<int>(std::stoll(call.text.substr(call.text.find('(') + 1)));
            if (((code >> 16) & 0xFF) == parameterClass)
                codes.push_back(code);
        }
        return codes;
    }

private:
    SourceHostView* m_host = nullptr;
};

// ---- the source each pane sets ----

TEST_F(PulseSourcePanesTest, ShowingAPaneMakesItsSourceTheCommandAndClearSourceTakesItBack)
{
    struct Case {
        const char* name;
        int kind;
        bool gearing;
    };
    const Case cases[] = {
        {"encoder following", qvx_drive::kSourceAuxiliaryEncoder, true},
        {"PWM and direction", qvx_drive::kSourcePwmAndDirection, false},
        {"step and direction", qvx_drive::kSourceStepAndDirection, true},
    };
    SourceHostView* host = Host();
    ASSERT_NE(host, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int configuration : {0, 1}) {
            SCOPED_TRACE(configuration);
            qvx_drive::CommandConfiguration& command = Configuration(configuration);
            command.SetSource(0, ControlSource(qvx_drive::kSourceAnalogInput, 1));
            command.SetDeadbandEnabled(true);
            command.SetGearingEnabled(!c.gearing);
            CCSPulseSourcePane* pane = nullptr;
            if (c.kind == qvx_drive::kSourceAuxiliaryEncoder)
                pane = host->EmbedCommandPane<CCSEncoderFollowingDialog>(configuration);
            else if (c.kind == qvx_drive::kSourcePwmAndDirection)
                pane = host->EmbedCommandPane<CCSPWMAndDirectionDialog>(configuration);
            else
                pane = host->EmbedCommandPane<CCSStepAndDirectionDialog>(configuration);
            ASSERT_NE(pane, nullptr);
            EXPECT_TRUE(SourceIs(command, c.kind));
            EXPECT_EQ(command.IsGearingEnabled(), c.gearing);
            EXPECT_FALSE(command.IsDeadbandEnabled());
            // The other configuration keeps its own source.
            EXPECT_FALSE(SourceIs(Configuration(1 - configuration), c.kind));
            ASSERT_NE(pane->GetSourceEditor(), nullptr);
            EXPECT_EQ(pane->GetEditor(), pane->GetSourceEditor());

            pane->ClearSource();
            EXPECT_TRUE(SourceIs(command, qvx_drive::kSourceNone));
            EXPECT_FALSE(command.IsGearingEnabled());
            EXPECT_EQ(command.GetGearing(), nullptr);
            host->RemoveChildPane(pane);
            pane->DestroyWindow();
        }
    }
}

// ---- encoder following ----

TEST_F(PulseSourcePanesTest, FollowingOffersTheVirtualEncoderOnlyWhereTheDriveHasIt)
{
    SourceHostView* host = Host();
    ASSERT_NE(host, nullptr);
    // A network without CAN: the auxiliary encoder alone.
    Model(1).GetNetwork().GetNetwork().SetKind(0);
    auto* pane = host->EmbedCommandPane<CCSEncoderFollowingDialog>(0);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetRadio(), 0);
    EXPECT_EQ(pane->GetSourceCode(), 18);
    EXPECT_EQ(pane->IsDlgButtonChecked(IDC_CS_FOLLOW_AUXILIARY), 1u);
    EXPECT_FALSE(pane->GetDlgItem(IDC_CS_FOLLOW_VIRTUAL)->IsWindowEnabled());
    // The host's refresh of its enables keeps it disabled.
    host->RefreshEnables();
    EXPECT_FALSE(pane->GetDlgItem(IDC_CS_FOLLOW_VIRTUAL)->IsWindowEnabled());
    EXPECT_TRUE(pane->GetDlgItem(IDC_CS_FOLLOW_AUXILIARY)->IsWindowEnabled());
    host->RemoveChildPane(pane);
    pane->DestroyWindow();

    // On a CAN network the virtual encoder is a choice, and choosing it
    // makes it the command source.
    Model(1).GetNetwork().GetNetwork().SetKind(1);
    pane = host->EmbedCommandPane<CCSEncoderFollowingDialog>(0);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->GetDlgItem(IDC_CS_FOLLOW_VIRTUAL)->IsWindowEnabled());
    host->notices.clear();
    ChooseRadio(*pane, IDC_CS_FOLLOW_AUXILIARY, IDC_CS_FOLLOW_VIRTUAL, IDC_CS_FOLLOW_VIRTUAL);
    EXPECT_EQ(pane->GetRadio(), 1);
    EXPECT_TRUE(SourceIs(Configuration(0), qvx_drive::kSourceCommunicationChannel));
    EXPECT_EQ(pane->GetSourceCode(), 28);
    EXPECT_EQ(host->notices, (std::vector<std::pair<UINT, WPARAM>>{{WM_DATA_CHANGED, 1}}));
    ChooseRadio(*pane, IDC_CS_FOLLOW_AUXILIARY, IDC_CS_FOLLOW_VIRTUAL, IDC_CS_FOLLOW_AUXILIARY);
    EXPECT_TRUE(SourceIs(Configuration(0), qvx_drive::kSourceAuxiliaryEncoder));
    EXPECT_EQ(pane->GetSourceCode(), 18);
}

// ---- PWM and direction ----

TEST_F(PulseSourcePanesTest, SingleInputPwmClearsAndDisablesTheDirectionInversion)
{
    SourceHostView* host = Host();
    ASSERT_NE(host, nullptr);
    auto* pane = host->EmbedCommandPane<CCSPWMAndDirectionDialog>(0);
    ASSERT_NE(pane, nullptr);
    // PWM and direction: the direction inversion is a choice.
    ChooseRadio(*pane, IDC_CS_PWM_AND_DIRECTION, IDC_CS_PWM_SINGLE_INPUT, IDC_CS_PWM_AND_DIRECTION);
    int type = -1;
    ASSERT_TRUE(pane->Editor()->GetEnum(PWMDeviceEditor::kInputType, type));
    EXPECT_EQ(type, 1);
    EXPECT_TRUE(pane->GetDlgItem(IDC_CS_PWM_INVERT_DIRECTION)->IsWindowEnabled());
    pane->CheckDlgButton(IDC_CS_PWM_INVERT_DIRECTION, 1);
    Click(*pane, IDC_CS_PWM_INVERT_DIRECTION);
    int inverted = -1;
    ASSERT_TRUE(pane->Editor()->GetEnum(PWMDeviceEditor::kInvertDirection, inverted));
    EXPECT_EQ(inverted, 1);

    ChooseRadio(*pane, IDC_CS_PWM_AND_DIRECTION, IDC_CS_PWM_SINGLE_INPUT, IDC_CS_PWM_SINGLE_INPUT);
    ASSERT_TRUE(pane->Editor()->GetEnum(PWMDeviceEditor::kInputType, type));
    EXPECT_EQ(type, 0);
    EXPECT_EQ(pane->GetRadio(), 1);
    EXPECT_FALSE(pane->GetDlgItem(IDC_CS_PWM_INVERT_DIRECTION)->IsWindowEnabled());
    EXPECT_EQ(pane->IsDlgButtonChecked(IDC_CS_PWM_INVERT_DIRECTION), 0u);

    // A refresh builds a new editor and shows the same choice.
    pane->Refresh();
    EXPECT_EQ(pane->GetRadio(), 1);
    EXPECT_EQ(pane->IsDlgButtonChecked(IDC_CS_PWM_SINGLE_INPUT), 1u);
    EXPECT_FALSE(pane->GetDlgItem(IDC_CS_PWM_INVERT_DIRECTION)->IsWindowEnabled());
}

TEST_F(PulseSourcePanesTest, ThePwmTimerRunsOnlyWhenTheDriveWasConnectedAtOpening)
{
    SourceHostView* host = Host();
    ASSERT_NE(host, nullptr);
    fake->SetResult("GetConnectionStatus", 0);
    auto* closed = host->EmbedCommandPane<CCSPWMAndDirectionDialog>(0);
    ASSERT_NE(closed, nullptr);
    EXPECT_FALSE(closed->IsTimerRunning());
    EXPECT_FALSE(timers->IsRunning(closed->m_hWnd, CCSPWMAndDirectionDialog::kTimerId));
    host->RemoveChildPane(closed);
    closed->DestroyWindow();

    fake->SetResult("GetConnectionStatus", 1);
    auto* pane = host->EmbedCommandPane<CCSPWMAndDirectionDialog>(0);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->IsTimerRunning());
    EXPECT_EQ(timers->Interval(pane->m_hWnd, CCSPWMAndDirectionDialog::kTimerId), 500u);
    // Each tick reads the live values from the drive and shows them.
    fake->ClearCalls();
    timers->Advance(500);
    EXPECT_FALSE(fake->CallTexts({"ReadParameterFromDrive"}).empty());
    EXPECT_FALSE(pane->GetDlgItemText(IDC_CS_PWM_MEASURED).empty());
    EXPECT_FALSE(pane->GetDlgItemText(IDC_CS_PWM_COMMANDED).empty());

    // A tick whose server call fails is reported once; the timer keeps
    // running.
    fake->Fail("ReadParameterFromDrive", E_FAIL);
    const std::size_t before = boxes->ShownBoxes().size();
    timers->Advance(500);
    timers->Advance(500);
    EXPECT_EQ(boxes->ShownBoxes().size(), before + 1);
    EXPECT_TRUE(pane->IsTimerRunning());

    host->RemoveChildPane(pane);
    EXPECT_FALSE(pane->IsTimerRunning());
    EXPECT_FALSE(timers->IsRunning(pane->m_hWnd, CCSPWMAndDirectionDialog::kTimerId));
    pane->DestroyWindow();
}

TEST_F(PulseSourcePanesTest, ThePwmApplyWritesTheDriveConfigurationFirstOnlyWhenTheSourceMovedAway)
{
    SourceHostView* host = Host();
    ASSERT_NE(host, nullptr);
    auto* pane = host->EmbedCommandPane<CCSPWMAndDirectionDialog>(0);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->Editor()->ChangeDouble(PWMDeviceEditor::kOffset, 10.0));

    // Still PWM and direction: no drive configuration at all, the PWM
    // parameters written.
    fake->ClearCalls();
    EXPECT_TRUE(pane->Apply());
    EXPECT_TRUE(WrittenOfClass(0x2F).empty());
    EXPECT_FALSE(WrittenOfClass(0x57).empty());

    // Moved away after the pane was shown, and the drive refuses the verified
    // write of the drive configuration: the apply fails, the PWM parameters
    // stay unwritten.
    Configuration(0).SetSource(0, ControlSource(qvx_drive::kSourceAnalogInput, 0));
    ASSERT_TRUE(pane->Editor()->ChangeDouble(PWMDeviceEditor::kOffset, 20.0));
    fake->SetResult("WriteParameterVerifiedToDrive", 0);
    fake->ClearCalls();
    EXPECT_FALSE(pane->Apply());
    EXPECT_FALSE(WrittenOfClass(0x2F).empty());
    EXPECT_TRUE(WrittenOfClass(0x57).empty());
    EXPECT_TRUE(SourceIs(Configuration(0), qvx_drive::kSourcePwmAndDirection));

    // Accepted: the drive configuration first, then the PWM parameters.
    fake->RestoreDefaults();
    HoldSetValues();
    Configuration(0).SetSource(0, ControlSource(qvx_drive::kSourceAnalogInput, 0));
    fake->ClearCalls();
    EXPECT_TRUE(pane->Apply());
    const std::vector<std::string> writes = fake->CallTexts({"WriteParameterToDrive", "WriteParameterVerifiedToDrive"});
    // (The drive configuration's write also carries its part of block 0x24.)
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(writes.front(), PellixCall("WriteParameterVerifiedToDrive", 0x402F0000));
    EXPECT_EQ(writes.back(), PellixCall("WriteParameterVerifiedToDrive", 0x40570000));
    EXPECT_EQ(WrittenOfClass(0x57).size(), 1u);
}

// ---- the digital I/O conflict question ----

TEST_F(PulseSourcePanesTest, ASignalConflictAsksTheConflictDialogAndOnlyOkPasses)
{
    SourceHostView* host = Host();
    ASSERT_NE(host, nullptr);
    auto* pane = host->EmbedCommandPane<CCSPWMAndDirectionDialog>(1);
    ASSERT_NE(pane, nullptr);
    ConflictDouble conflict;
    SetPDIOConflictPrompt(&conflict);
    EXPECT_TRUE(host->Validate());
    EXPECT_EQ(conflict.runs, 0);

    // No device on the PWM input any more: the editor refuses.
    Model(1).GetPowerStage().GetDevices().RemoveDevicesOfKind(1, qvx_drive::kDevicePWMSensor);
    ASSERT_FALSE(pane->Editor()->Validate());
    conflict.answer = IDCANCEL;
    fake->ClearCalls();
    EXPECT_FALSE(host->Validate());
    EXPECT_EQ(conflict.runs, 1);
    EXPECT_EQ(conflict.shownParent, pane);
    EXPECT_EQ(conflict.shownModel, &Model(1));
    EXPECT_TRUE(fake->CallTexts({"WriteParameterToDrive", "WriteParameterVerifiedToDrive"}).empty());

    conflict.answer = IDOK;
    EXPECT_TRUE(host->Validate());
    EXPECT_EQ(conflict.runs, 2);

    // Without a prompt of its own the pane asks the digital I/O conflicts
    // dialog; its Cancel refuses.
    SetPDIOConflictPrompt(nullptr);
    std::string caption;
    CDialog::SetModalDriver([&](CDialog& dialog) {
        caption = dialog.GetWindowText();
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_FALSE(pane->Validate());
    CDialog::SetModalDriver({});
    EXPECT_EQ(caption, "Digital I/O Conflicts");
}

TEST_F(PulseSourcePanesTest, ThePanesTemplatesShowTheirCaptions)
{
    SourceHostView* host = Host();
    ASSERT_NE(host, nullptr);
    auto* pwm = host->EmbedCommandPane<CCSPWMAndDirectionDialog>(0);
    ASSERT_NE(pwm, nullptr);
    // The window texts keep the doubled "&" that shows as one.
    EXPECT_EQ(pwm->GetDlgItemText(IDC_CS_PWM_AND_DIRECTION), "PWM && Direction (0-100% && Direction)");
    EXPECT_EQ(pwm->GetDlgItemText(IDC_CS_PWM_SINGLE_INPUT), "Single Input PWM (0-50% && 50-100%)");
    // The command unit of a velocity loop, with the 100 % of the scaling.
    const std::string units = pwm->GetDlgItemText(IDC_CS_PWM_COMMANDED_UNITS);
    EXPECT_FALSE(units.empty());
    EXPECT_EQ(pwm->GetDlgItemText(IDC_CS_PWM_SCALING_UNITS), units + " = 100%");
    auto* step = host->EmbedCommandPane<CCSStepAndDirectionDialog>(1);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->GetDlgItemText(IDC_CS_RATIO_BAR), "______________");
    EXPECT_FALSE(step->GetDlgItemText(IDC_CS_STEP_INPUT).empty());
}

}  // namespace

}  // namespace loops_test
