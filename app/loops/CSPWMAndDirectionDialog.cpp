/*
 * Edits the PWM and direction source of a command configuration through a PWMDeviceEditor. Refresh
 * creates the editor, makes PWM the command source if it is not already, and fills the controls.
 * The click and focus handlers then pass each change to the editor at once, and Apply has the
 * editor commit them. While the timer runs, each tick reloads the editor and shows the measured
 * and commanded values. Handlers do nothing without an editor, so Refresh has to come first.
 */
#include "app/loops/CSPWMAndDirectionDialog.h"

#include "app/loops/LoopPaneSupport.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSource.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/CommandSourceResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/DataExchange.h"

using namespace kv_resources;

namespace {

constexpr int kConfigurationClass = 13;

}  // namespace

BEGIN_MESSAGE_MAP(CCSPWMAndDirectionDialog, CCSPulseSourcePane)
ON_WM_TIMER()
ON_BN_CLICKED(IDC_CS_PWM_AND_DIRECTION, &CCSPWMAndDirectionDialog::OnInputType)
ON_BN_CLICKED(IDC_CS_PWM_SINGLE_INPUT, &CCSPWMAndDirectionDialog::OnInputType)
ON_BN_CLICKED(IDC_CS_PWM_INVERT_PWM, &CCSPWMAndDirectionDialog::OnInvertPwm)
ON_BN_CLICKED(IDC_CS_PWM_INVERT_DIRECTION, &CCSPWMAndDirectionDialog::OnInvertDirection)
ON_EN_KILLFOCUS(IDC_CS_PWM_SCALING, &CCSPWMAndDirectionDialog::OnKillFocusScaling)
ON_EN_KILLFOCUS(IDC_CS_PWM_OFFSET, &CCSPWMAndDirectionDialog::OnKillFocusOffset)
END_MESSAGE_MAP()

CCSPWMAndDirectionDialog::CCSPWMAndDirectionDialog(CWnd* parent)
    : CCSPulseSourcePane((EnsureCommandSourceResources(), kTemplateId), parent, qvx_drive::kSourcePwmAndDirection)
{
    static const int numeric[] = {IDC_CS_PWM_SCALING, IDC_CS_PWM_OFFSET};
    AddNumericEdits(numeric, 2);
    static const int enables[] = {IDC_CS_PWM_AND_DIRECTION, IDC_CS_PWM_SINGLE_INPUT, IDC_CS_PWM_INVERT_PWM,
                                  IDC_CS_PWM_INVERT_DIRECTION};
    AddEnableControls(enables, 4);
}

void CCSPWMAndDirectionDialog::DoDataExchange(CDataExchange* pDX)
{
    CCSPulseSourcePane::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_CS_PWM_AND_DIRECTION, m_radio);
    DDX_Check(pDX, IDC_CS_PWM_INVERT_PWM, m_invertPwm);
    DDX_Check(pDX, IDC_CS_PWM_INVERT_DIRECTION, m_invertDirection);
}

BOOL CCSPWMAndDirectionDialog::OnInitDialog()
{
    CCSPulseSourcePane::OnInitDialog();
    Refresh();
    try {
        // The connection is tested only here, so connecting after the pane has opened does not
        // start the live values.
        if (IsConnected() && m_timer == 0)
            m_timer = SetTimer(kTimerId, kTimerPeriod);
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
    return TRUE;
}

void CCSPWMAndDirectionDialog::MakeSourcePwm()
{
    if (m_commandConfiguration == nullptr)
        return;
    // Deadband and gearing are switched off before the source is set, as for an interface input
    // used as a command.
    m_commandConfiguration->SetDeadbandEnabled(false);
    m_commandConfiguration->SetGearingEnabled(false);
    SetCommandSource(m_sourceKind);
}

void CCSPWMAndDirectionDialog::Refresh()
{
    try {
        // This deletes the previous editor, so a pointer obtained from Editor() before a refresh
        // must not be used afterwards.
        PWMDeviceEditor* editor = SetUpEditor<PWMDeviceEditor>();
        // Showing the pane is enough to change the configuration's source; only a source that is
        // already PWM is left untouched.
        if (!CommandSourceIs(m_sourceKind))
            MakeSourcePwm();
        std::string units;
        editor->GetFieldUnits(PWMDeviceEditor::kScale, units);
        SetDlgItemText(IDC_CS_PWM_COMMANDED_UNITS, units);
        // With rpm as the unit the label reads "rpm = 100%": the scaling is the command at full
        // duty.
        SetDlgItemText(IDC_CS_PWM_SCALING_UNITS, units + " = 100%");
        int type = 0;
        editor->GetEnum(PWMDeviceEditor::kInputType, type);
        // The numbering is reversed: input type 1 is radio 0 and anything else is radio 1. If the
        // read leaves type at 0, the pane shows a single input.
        m_radio = type == 1 ? 0 : 1;
        EnableControl(IDC_CS_PWM_INVERT_DIRECTION, type == 1);
        int value = 0;
        // The box is ticked only when the read succeeds and gives 1; a failed read counts as not
        // inverted.
        m_invertPwm = editor->GetEnum(PWMDeviceEditor::kInvertPwm, value) && value == 1 ? 1 : 0;
        value = 0;
        m_invertDirection = editor->GetEnum(PWMDeviceEditor::kInvertDirection, value) && value == 1 ? 1 : 0;
        ShowFieldDouble(PWMDeviceEditor::kOffset, 3, "%f", IDC_CS_PWM_OFFSET);
        ShowFieldDouble(PWMDeviceEditor::kScale, 3, "%0.8g", IDC_CS_PWM_SCALING);
        // Moves the radio and the two inversions from the members to the controls, so it must
        // follow their assignment.
        UpdateData(FALSE);
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
}

void CCSPWMAndDirectionDialog::OnInputType()
{
    PWMDeviceEditor* editor = Editor();
    if (editor == nullptr)
        return;
    try {
        int type = 0;
        editor->GetEnum(PWMDeviceEditor::kInputType, type);
        // Brings the clicked radio button into m_radio, which still holds the earlier choice until
        // then.
        UpdateData(TRUE);
        // Comparing with the editor's type avoids an edit when the clicked button already matches.
        // Radio 0 stands for type 1 and radio 1 for type 0.
        if (m_radio == 0 && type != 1) {
            editor->ChangeEnum(PWMDeviceEditor::kInputType, 1);
            EnableControl(IDC_CS_PWM_INVERT_DIRECTION, HasExclusiveAccess());
        } else if (m_radio == 1 && type != 0) {
            editor->ChangeEnum(PWMDeviceEditor::kInputType, 0);
            // A single input has no direction signal, so its inversion is disabled and shown
            // unticked.
            EnableControl(IDC_CS_PWM_INVERT_DIRECTION, false);
            CheckDlgButton(IDC_CS_PWM_INVERT_DIRECTION, BST_UNCHECKED);
            m_invertDirection = 0;
        }
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
}

void CCSPWMAndDirectionDialog::OnInvertPwm()
{
    try {
        // The state comes from the button itself, since m_invertPwm follows only at the next data
        // exchange.
        if (Editor() != nullptr)
            Editor()->ChangeEnum(PWMDeviceEditor::kInvertPwm, IsDlgButtonChecked(IDC_CS_PWM_INVERT_PWM) ? 1 : 0);
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
}

void CCSPWMAndDirectionDialog::OnInvertDirection()
{
    try {
        if (Editor() != nullptr)
            Editor()->ChangeEnum(PWMDeviceEditor::kInvertDirection,
                                 IsDlgButtonChecked(IDC_CS_PWM_INVERT_DIRECTION) ? 1 : 0);
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
}

void CCSPWMAndDirectionDialog::OnKillFocusScaling()
{
    try {
        ApplyDoubleEdit(PWMDeviceEditor::kScale, IDC_CS_PWM_SCALING);
        // The field is shown again so that the box holds the editor's value in the standard format
        // instead of the text as typed.
        ShowFieldDouble(PWMDeviceEditor::kScale, 3, "%0.8g", IDC_CS_PWM_SCALING);
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
}

void CCSPWMAndDirectionDialog::OnKillFocusOffset()
{
    try {
        ApplyDoubleEdit(PWMDeviceEditor::kOffset, IDC_CS_PWM_OFFSET);
        ShowFieldDouble(PWMDeviceEditor::kOffset, 3, "%f", IDC_CS_PWM_OFFSET);
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
}

bool CCSPWMAndDirectionDialog::Apply()
{
    try {
        // The source can have been changed since the last refresh. It is put back and written
        // before the editor applies, and a missing manager or a failed write returns false with
        // the editor's changes still pending.
        if (!CommandSourceIs(m_sourceKind)) {
            MakeSourcePwm();
            qvx_drive::TransferManager* manager = loop_panes::Manager();
            if (manager == nullptr || !manager->WriteTransfer(kConfigurationClass, false, true))
                return false;
        }
        // Without an editor there is nothing to apply, which counts as success.
        return Editor() == nullptr || Editor()->Apply();
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
        return false;
    }
}

void CCSPWMAndDirectionDialog::ShowLiveValues()
{
    ShowFieldDouble(PWMDeviceEditor::kMeasured, 3, "%f", IDC_CS_PWM_MEASURED);
    ShowFieldDouble(PWMDeviceEditor::kCommanded, 3, "%0.8g", IDC_CS_PWM_COMMANDED);
}

void CCSPWMAndDirectionDialog::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerId) {
        CCSPulseSourcePane::OnTimer(nIDEvent);
        return;
    }
    if (Editor() == nullptr)
        return;
    try {
        // The reload comes first, because ShowLiveValues only formats what the editor holds.
        Editor()->Reload();
        ShowLiveValues();
        m_tickFailed = false;
    } catch (const _com_error& error) {
        // Reported once; the timer keeps running and reports again only
        // after a tick succeeded.
        if (!m_tickFailed)
            ReportSourcePaneError(error);
        m_tickFailed = true;
    }
}

void CCSPWMAndDirectionDialog::StopTimer()
{
    if (m_timer != 0 && GetSafeHwnd() != nullptr)
        KillTimer(m_timer);
    // Reset even without a window, so IsTimerRunning does not report a timer that went with it.
    m_timer = 0;
}

void CCSPWMAndDirectionDialog::OnClosePane()
{
    // The base class cancels the editor's pending edits before the timer is stopped.
    CCSPulseSourcePane::OnClosePane();
    StopTimer();
}

void CCSPWMAndDirectionDialog::ClearSource()
{
    // Only the source is emptied; deadband and gearing are left as they are.
    SetCommandSource(qvx_drive::kSourceNone);
}
