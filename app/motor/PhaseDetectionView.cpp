/*
 * Runs a page that works through two helpers: an editor that holds the drive's settings and a
 * commander that starts, follows and stops the routine. A click or a lost focus goes through
 * ApplyCheck or ApplyEdit into the editor, which applies it straight away, and m_modified then
 * makes OnCloseView revert. Refresh stops the timer, reads the fields again and restarts the timer
 * through UpdateState. UpdateControls decides from the editor's two flags and the commander which
 * controls are enabled, and it runs after a refresh, a start or stop, and a normal timer tick.
 */
#include "app/motor/PhaseDetectionView.h"

#include "app/editors/PhaseDetectEditor.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/QVXInfoPane.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/commander/PhaseDetectCommander.h"
#include "app/motor/MotorServices.h"
#include "app/motor/ServerCalls.h"
#include "app/resources/PhaseDetectResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/Button.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;
using Field = PhaseDetectEditor::Field;

namespace {

constexpr const char* kTitle = "Phase Detect";
constexpr const char* kStartText = "Phase Detect";
constexpr const char* kEndText = "End Phase Detect";
// The drive offers the limit switches' control during phase detection.
constexpr LONG kPhaseDetectControl = 0x30029;

// Called from the constructor's initializer list, so the resources are in place before the base
// class receives the template id.
UINT EnsureTemplate()
{
    EnsurePhaseDetectResources();
    return IDD_PHASE_DETECT;
}

// The handlers catch _com_error and end here, so a failed server call becomes a message box and
// does not escape into the message loop.
void Report(const _com_error& error)
{
    AfxMessageBox(error.Description(), MB_OK | MB_ICONERROR);
}

// Without editing services the answer is false, which keeps the timer from starting and a tick
// from polling the commander.
bool HasExclusiveAccess()
{
    IEditingServices* services = GetEditingServices();
    return services != nullptr && services->HasExclusiveAccess();
}

}  // namespace

IMPLEMENT_DYNCREATE(CPhaseDetectionView)

BEGIN_MESSAGE_MAP(CPhaseDetectionView, CQVXEditView)
ON_EN_SETFOCUS(IDC_PD_PULSE_CURRENT, &CQVXSetupView::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_PD_MAXIMUM_MOTION, &CQVXSetupView::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_PD_SETTLING_TIME, &CQVXSetupView::OnEditSetFocus)
ON_EN_CHANGE(IDC_PD_PULSE_CURRENT, &CQVXSetupView::OnEditChange)
ON_EN_CHANGE(IDC_PD_MAXIMUM_MOTION, &CQVXSetupView::OnEditChange)
ON_EN_CHANGE(IDC_PD_SETTLING_TIME, &CQVXSetupView::OnEditChange)
ON_EN_KILLFOCUS(IDC_PD_PULSE_CURRENT, &CPhaseDetectionView::OnKillFocusPulseCurrent)
ON_EN_KILLFOCUS(IDC_PD_MAXIMUM_MOTION, &CPhaseDetectionView::OnKillFocusMaximumMotion)
ON_EN_KILLFOCUS(IDC_PD_SETTLING_TIME, &CPhaseDetectionView::OnKillFocusSettlingTime)
ON_BN_CLICKED(IDC_PD_DISABLE_POSITIVE, &CPhaseDetectionView::OnLimitClicked)
ON_BN_CLICKED(IDC_PD_DISABLE_NEGATIVE, &CPhaseDetectionView::OnNegativeLimitClicked)
ON_BN_CLICKED(IDC_PD_RESTRICT_MOTION, &CPhaseDetectionView::OnRestrictMotionClicked)
ON_BN_CLICKED(IDC_PD_START, &CPhaseDetectionView::OnStartClicked)
ON_WM_TIMER()
END_MESSAGE_MAP()

CPhaseDetectionView::CPhaseDetectionView() : CQVXEditView(EnsureTemplate(), 1)
{
    // The count passed with each of these two arrays is written by hand and must follow any change
    // to its array.
    static const int edits[] = {IDC_PD_PULSE_CURRENT, IDC_PD_MAXIMUM_MOTION, IDC_PD_SETTLING_TIME};
    AddNumericEdits(edits, 3);
    static const int enables[] = {IDC_PD_DISABLE_POSITIVE, IDC_PD_DISABLE_NEGATIVE, IDC_PD_RESTRICT_MOTION,
                                  IDC_PD_START};
    AddEnableControls(enables, 4);
}

CPhaseDetectionView::~CPhaseDetectionView() = default;

PhaseDetectEditor* CPhaseDetectionView::GetPhaseDetectEditor() const
{
    // The cast gives null when no editor is set yet or when it is of another type, so callers test
    // the result before using it.
    return dynamic_cast<PhaseDetectEditor*>(GetEditor());
}

// Asked for afresh at each use and not kept, so the page follows the application when the
// commander appears or goes away. Null means no services or no commander.
qvx_drive::PhaseDetectCommander* CPhaseDetectionView::Commander() const
{
    IMotorServices* motor = GetMotorServices();
    return motor != nullptr ? motor->GetPhaseDetectCommander() : nullptr;
}

void CPhaseDetectionView::DoDataExchange(CDataExchange* pDX)
{
    CQVXEditView::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_PD_DISABLE_POSITIVE, m_positive);
    DDX_Check(pDX, IDC_PD_DISABLE_NEGATIVE, m_negative);
    DDX_Check(pDX, IDC_PD_RESTRICT_MOTION, m_restrict);
}

void CPhaseDetectionView::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(kTitle);
    CreateInfoPane(this, IDC_PD_INFO_PANE);
    IEditingServices* services = GetEditingServices();
    // Without editing services the editor is built with a null adapter and a null transfer
    // manager. InitView and Refresh reach it through GetEditor, so SetEditor has to come before
    // either of them runs.
    auto* editor = new PhaseDetectEditor(services != nullptr ? services->GetDriveAdapter() : nullptr,
                                         services != nullptr ? services->GetTransferManager() : nullptr);
    editor->SetUserUnitsTranslation(GetUserUnitsTranslation());
    editor->Open();
    editor->Snapshot();
    editor->SetWindow(this);
    SetEditor(editor);
    CQVXEditView::OnInitialUpdate();
}

void CPhaseDetectionView::InitView()
{
    m_modified = false;
    PhaseDetectEditor* editor = GetPhaseDetectEditor();
    // The page asks "enabled?" where the drive keeps "disabled?": a box is
    // ticked exactly when its field reads 0.
    auto unset = [editor](int field) {
        // Starting at 1 and testing the result of GetEnum leaves the box clear when there is no
        // editor or the read fails. A field that reads 0 gives 1, a ticked box; a field that reads
        // 1 gives 0.
        int value = 1;
        return editor != nullptr && editor->GetEnum(field, value) && value == 0 ? 1 : 0;
    };
    m_positive = unset(Field::kDisablePositiveLimit);
    m_negative = unset(Field::kDisableNegativeLimit);
    m_restrict = unset(Field::kRestrictMotion);
    SetHelpContext(kHelpTopic, kHelpId);
}

void CPhaseDetectionView::Refresh()
{
    // No tick can then fall into a half-refreshed page. UpdateState starts the timer again further
    // down when its conditions hold.
    StopTimer();
    // Taken before anything is shown, so that SetApplyState below can restore the pending state as
    // it was on entry.
    const bool pending = IsModified();
    try {
        if (PhaseDetectEditor* editor = GetPhaseDetectEditor()) {
            std::string unit;
            editor->GetFieldUnits(Field::kMaximumMotion, unit);
            SetDlgItemText(IDC_PD_MOTION_UNIT, unit);
        }
        // Kept for UpdateControls, which runs on each tick and so need not ask the server again.
        // If a call in this block throws, the value of the previous refresh stays.
        m_phaseDetectControl = qvx_motor::IsAvailable(kPhaseDetectControl);
    } catch (const _com_error& error) {
        Report(error);
    }
    SetApplyState(pending, 0);
    CQVXSetupView::Refresh();
    try {
        ShowNumbers();
        UpdateState();
    } catch (const _com_error& error) {
        Report(error);
    }
    // Outside both try blocks, so the check boxes receive their members even after a failed read
    // has been reported.
    UpdateData(FALSE);
}

void CPhaseDetectionView::ShowRestricted()
{
    // Without the restriction the two limits have no meaning on the page, so their edits are
    // blanked, not filled with the stored values.
    if (m_restrict != 0) {
        ShowFieldDouble(Field::kMaximumCurrent, 2, "%7.2f", IDC_PD_PULSE_CURRENT);
        ShowFieldDouble(Field::kMaximumMotion, 4, "%7.4f", IDC_PD_MAXIMUM_MOTION);
    } else {
        SetDlgItemText(IDC_PD_PULSE_CURRENT, "");
        SetDlgItemText(IDC_PD_MAXIMUM_MOTION, "");
    }
    PhaseDetectEditor* editor = GetPhaseDetectEditor();
    // The commander is not consulted here. During a refresh UpdateControls follows and disables
    // both edits again while the routine runs, so that order matters.
    const bool enable = m_restrict != 0 && editor != nullptr && editor->GetFlagA() && editor->GetFlagB();
    EnableControl(IDC_PD_PULSE_CURRENT, enable);
    EnableControl(IDC_PD_MAXIMUM_MOTION, enable);
}

void CPhaseDetectionView::ShowNumbers()
{
    ShowRestricted();
    ShowFieldDouble(Field::kSettlingTime, 3, "%7.3f", IDC_PD_SETTLING_TIME);
}

void CPhaseDetectionView::UpdateState()
{
    PhaseDetectEditor* editor = GetPhaseDetectEditor();
    if (editor != nullptr && editor->GetFlagA())
        StartTimer();
    UpdateControls();
}

void CPhaseDetectionView::UpdateControls()
{
    PhaseDetectEditor* editor = GetPhaseDetectEditor();
    qvx_drive::PhaseDetectCommander* commander = Commander();
    const bool a = editor != nullptr && editor->GetFlagA();
    const bool b = editor != nullptr && editor->GetFlagB();
    const bool running = commander != nullptr && commander->IsRunning();
    // While the routine runs only the button stays usable, as the way to end it. The early return
    // keeps the rules below from enabling the fields again.
    if (running) {
        SetDlgItemText(IDC_PD_START, kEndText);
        EnableControl(IDC_PD_START, true);
        for (int id : {IDC_PD_DISABLE_POSITIVE, IDC_PD_DISABLE_NEGATIVE, IDC_PD_PULSE_CURRENT, IDC_PD_RESTRICT_MOTION,
                       IDC_PD_MAXIMUM_MOTION, IDC_PD_SETTLING_TIME})
            EnableControl(id, false);
        return;
    }
    SetDlgItemText(IDC_PD_START, kStartText);
    bool canStart = commander != nullptr && commander->CanStart();
    // The drive's enabled state counts only when flag B is set. With CanStart true and B set, a
    // disabled drive greys the button; with B clear, CanStart alone decides.
    if (canStart && b) {
        IMotorServices* motor = GetMotorServices();
        canStart = motor != nullptr && motor->IsDriveEnabled();
    }
    EnableControl(IDC_PD_START, canStart);
    // Unlike the other fields, the two limit boxes also need the drive to offer the control
    // parameter found by the last Refresh.
    EnableControl(IDC_PD_DISABLE_POSITIVE, a && m_phaseDetectControl && b);
    EnableControl(IDC_PD_DISABLE_NEGATIVE, a && m_phaseDetectControl && b);
    EnableControl(IDC_PD_RESTRICT_MOTION, a && b);
    EnableControl(IDC_PD_SETTLING_TIME, a && b);
    EnableControl(IDC_PD_PULSE_CURRENT, a && b && m_restrict != 0);
    EnableControl(IDC_PD_MAXIMUM_MOTION, a && b && m_restrict != 0);
}

void CPhaseDetectionView::StartTimer()
{
    // A nonzero m_timer means a timer is already running, so repeated calls do not set a second
    // one. If SetTimer fails it returns 0, and the next call tries again.
    if (m_timer == 0 && HasExclusiveAccess())
        m_timer = SetTimer(kTimerId, kTimerPeriod);
}

void CPhaseDetectionView::StopTimer()
{
    if (m_timer != 0) {
        KillTimer(m_timer);
        m_timer = 0;
    }
}

void CPhaseDetectionView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerId) {
        CQVXEditView::OnTimer(nIDEvent);
        return;
    }
    try {
        qvx_drive::PhaseDetectCommander* commander = Commander();
        // Access is checked on every tick, not just at the start: once it is lost the timer goes
        // on, but the routine is no longer polled or stopped from here.
        if (commander != nullptr && HasExclusiveAccess() && commander->IsRunning()) {
            // HasFinished reads the events again; HasError then looks at
            // what it read. Finished without an error is the fault-clear
            // case; either ends the routine.
            const bool finished = commander->HasFinished();
            // HasFinished must stay in its own statement above. As the right operand of this
            // condition it would run after HasError, which would then judge older events, and it
            // would be skipped on an error.
            if (commander->HasError() || finished)
                commander->Stop();
        }
        // Runs even when no routine is active, so a change of the drive's enabled state reaches
        // the button within about a second.
        UpdateControls();
    } catch (const _com_error& error) {
        Report(error);
    }
}

void CPhaseDetectionView::OnStartClicked()
{
    try {
        if (qvx_drive::PhaseDetectCommander* commander = Commander()) {
            // The choice follows the commander's state at the click, not the button's text, which
            // may be up to one tick old.
            if (commander->IsRunning())
                commander->Stop();
            else
                commander->Start();
        }
        UpdateControls();
        if (IMotorServices* motor = GetMotorServices())
            motor->UpdateAllDocuments(this);
    } catch (const _com_error& error) {
        Report(error);
    }
}

void CPhaseDetectionView::ApplyCheck(int field, int controlId)
{
    // Brings m_restrict in line with the box, which ShowRestricted relies on right after a click
    // on the restriction.
    UpdateData(TRUE);
    PhaseDetectEditor* editor = GetPhaseDetectEditor();
    if (editor == nullptr)
        return;
    try {
        // The boxes show their fields inverted (ticked when the field reads
        // 0), so a tick must read back as one: the limits take 0 when
        // ticked, "Restrict Motion" takes 1, which the editor reads back as
        // 0 (an angle limit below pi).
        const bool ticked = IsDlgButtonChecked(controlId) == BST_CHECKED;
        const int value = field == Field::kRestrictMotion ? (ticked ? 1 : 0) : (ticked ? 0 : 1);
        editor->ChangeEnum(field, value);
        editor->Apply();
        // Reached only when both editor calls have returned without an exception.
        m_modified = true;
    } catch (const _com_error& error) {
        Report(error);
    }
}

void CPhaseDetectionView::OnLimitClicked()
{
    ApplyCheck(Field::kDisablePositiveLimit, IDC_PD_DISABLE_POSITIVE);
}

void CPhaseDetectionView::OnNegativeLimitClicked()
{
    ApplyCheck(Field::kDisableNegativeLimit, IDC_PD_DISABLE_NEGATIVE);
}

void CPhaseDetectionView::OnRestrictMotionClicked()
{
    ApplyCheck(Field::kRestrictMotion, IDC_PD_RESTRICT_MOTION);
    // ApplyCheck reports its own errors and returns normally, so this step also runs after a
    // failed write and follows the box as it stands.
    try {
        ShowRestricted();
    } catch (const _com_error& error) {
        Report(error);
    }
}

void CPhaseDetectionView::ApplyEdit(int field, int controlId)
{
    PhaseDetectEditor* editor = GetPhaseDetectEditor();
    if (editor == nullptr)
        return;
    try {
        ApplyDoubleEdit(field, controlId);
        editor->Apply();
        m_modified = true;
        // The field is shown again from the editor in its own format: 1.5 becomes 1.50 for the
        // pulse current and 1.500 for the settling time. With the restriction off, the other two
        // edits stay blank, as ShowRestricted left them.
        if (controlId == IDC_PD_SETTLING_TIME)
            ShowFieldDouble(field, 3, "%7.3f", controlId);
        else if (m_restrict != 0)
            ShowFieldDouble(field, controlId == IDC_PD_PULSE_CURRENT ? 2 : 4,
                            controlId == IDC_PD_PULSE_CURRENT ? "%7.2f" : "%7.4f", controlId);
    } catch (const _com_error& error) {
        Report(error);
    }
}

void CPhaseDetectionView::OnKillFocusPulseCurrent()
{
    ApplyEdit(Field::kMaximumCurrent, IDC_PD_PULSE_CURRENT);
}

void CPhaseDetectionView::OnKillFocusMaximumMotion()
{
    ApplyEdit(Field::kMaximumMotion, IDC_PD_MAXIMUM_MOTION);
}

void CPhaseDetectionView::OnKillFocusSettlingTime()
{
    ApplyEdit(Field::kSettlingTime, IDC_PD_SETTLING_TIME);
}

void CPhaseDetectionView::OnCloseView()
{
    // The timer goes first, so no tick can poll the commander during the close.
    StopTimer();
    try {
        qvx_drive::PhaseDetectCommander* commander = Commander();
        // The routine is ended before the settings are reverted. A failure here is only reported,
        // and both the revert and the base class's close still follow.
        if (commander != nullptr && commander->IsRunning())
            commander->Stop();
    } catch (const _com_error& error) {
        Report(error);
    }
    if (m_modified)
        OnRevert();
    CQVXEditView::OnCloseView();
}
