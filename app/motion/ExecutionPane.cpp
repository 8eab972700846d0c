/*
 * Starts homing from a motion pane, watches it on a timer and ends it through the virtual Halt.
 * OnHome records the command in m_operation and starts the timer; OnTimer then passes ticks to
 * TickHoming, or to TickOperation for another running operation. HaltHoming is the homing part of
 * a halt: on success it clears the operation and the timer, on a refusal it keeps both so that a
 * later tick can retry. Guarded wraps these handlers, turns an exception into one message and
 * falls back to Halt.
 */
#include "app/motion/ExecutionPane.h"

#include <exception>
#include <stdexcept>

#include "app/framework/editing/EditingServices.h"
#include "app/model/commander/HomeCommander.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/motion/DynMoveEditPane.h"
#include "app/motion/MotionPanelServices.h"
#include "app/resources/MotionPanelResources.h"
#include "app/resources/MotionResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;

BEGIN_MESSAGE_MAP(CExecutionPane, CQVXSetupPane)
ON_COMMAND(ID_MOTION_HOME, &CExecutionPane::OnHome)
ON_UPDATE_COMMAND_UI(ID_MOTION_HOME, &CExecutionPane::OnUpdateHome)
ON_COMMAND(ID_MOTION_HALT, &CExecutionPane::OnHaltCommand)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CExecutionPane::CExecutionPane(UINT templateId, CWnd* parent, UINT timerId, UINT period,
                               std::unique_ptr<CPaneToolBar> toolBar)
    : CQVXSetupPane(templateId, parent),
      m_toolBar(toolBar ? std::move(toolBar) : std::make_unique<CPaneToolBar>()),
      m_timerId(timerId),
      m_period(period)
{
    RegisterMotionPanelResources();
}

CExecutionPane::~CExecutionPane() = default;

bool CExecutionPane::SetUpToolBar(UINT resource, UINT cold, UINT hot, UINT disabled, const UINT* ids, int count)
{
    // Creation comes first because the owner and the room below the bar need its window. A failure
    // returns before the pane's other controls are moved.
    if (!m_toolBar->CreateInPane(this, resource, cold, hot, disabled, ids, count))
        return false;
    m_toolBar->SetOwner(this);
    m_toolBar->MakeRoomInParent();
    return true;
}

std::unique_ptr<CDynMoveEditPane> CExecutionPane::CreateDisplayPane()
{
    auto pane = std::make_unique<CDynMoveEditPane>(this);
    if (!pane->CreatePane(this))
        return nullptr;
    if (CWnd* placeholder = GetDlgItem(IDC_MOTION_PLACEHOLDER)) {
        // The placeholder's rectangle comes in screen coordinates, but a child window is placed in
        // its parent's client coordinates. Only the corner is used: SWP_NOSIZE makes the zero
        // width and height count for nothing.
        CRect rect;
        placeholder->GetWindowRect(&rect);
        ScreenToClient(&rect);
        pane->SetWindowPos(nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    pane->ShowWindow(SW_SHOW);
    return pane;
}

void CExecutionPane::EnableDisplay(CDynMoveEditPane& pane, bool enable)
{
    pane.SetControlsEnabled(enable);
    pane.EnableControl(IDC_DM_DIRECTION, enable);
    pane.Refresh();
}

void CExecutionPane::UpdateCommands()
{
    if (m_toolBar->GetSafeHwnd())
        m_toolBar->OnUpdateCmdUI(this, TRUE);
}

bool CExecutionPane::HasExclusiveAccess()
{
    // Without editing services nobody can hold the drive against this pane, so access counts as
    // granted. IsDriveEnabled takes the opposite default and answers false without its services.
    IEditingServices* services = GetEditingServices();
    return services == nullptr || services->HasExclusiveAccess();
}

bool CExecutionPane::IsDriveEnabled()
{
    IMotionPanelServices* services = GetMotionPanelServices();
    return services != nullptr && services->IsDriveEnabled();
}

qvx_drive::HomeCommander* CExecutionPane::Home()
{
    IMotionPanelServices* services = GetMotionPanelServices();
    return services != nullptr ? services->GetHomeCommander() : nullptr;
}

qvx_drive::MotionEngineCommander* CExecutionPane::Engine()
{
    IMotionPanelServices* services = GetMotionPanelServices();
    return services != nullptr ? services->GetMotionEngineCommander() : nullptr;
}

std::unique_ptr<qvx_drive::RelativeIndex> CExecutionPane::ReversedCopy(const qvx_drive::Index* index)
{
    // The cast also yields null for a null index, so callers need not test for one first.
    const auto* relative = dynamic_cast<const qvx_drive::RelativeIndex*>(index);
    if (relative == nullptr)
        return nullptr;
    auto copy = std::make_unique<qvx_drive::RelativeIndex>(relative->GetNumber());
    // The distance is negated after Assign, which would otherwise overwrite it. A distance of 250
    // becomes -250 and the source index stays as it was.
    copy->Assign(*relative);
    copy->SetDistance(-relative->GetDistance());
    return copy;
}

bool CExecutionPane::CanStartHoming()
{
    qvx_drive::HomeCommander* home = Home();
    return home != nullptr && HasExclusiveAccess() && IsDriveEnabled() && home->CanHome();
}

void CExecutionPane::OnUpdateHome(CCmdUI* pCmdUI)
{
    bool enable = false;
    try {
        enable = m_operation == 0 && CanStartHoming();
    } catch (const std::exception&) {
        // A rule that cannot ask the drive offers nothing; the timer or the
        // next command reports the failure.
        enable = false;
    }
    pCmdUI->Enable(enable ? TRUE : FALSE);
}

void CExecutionPane::OnHome()
{
    Guarded("Home", [this] {
        qvx_drive::HomeCommander* home = Home();
        // The operation is recorded only once the commander has accepted the homing, so a refused
        // start leaves the pane idle with no timer running.
        if (m_operation != 0 || home == nullptr || !home->Home())
            return;
        m_operation = ID_MOTION_HOME;
        m_homeHalted = false;
        HaltWentThrough();
        StartTimer();
    });
}

void CExecutionPane::OnHaltCommand()
{
    // Asked anew: a refusal of this halt is told even when an earlier one was.
    m_refusalTold = false;
    Guarded("Halt", [this] { Halt(); });
}

bool CExecutionPane::HaltHoming()
{
    qvx_drive::HomeCommander* home = Home();
    if (home == nullptr)
        HaltNotSent();
    // Ending takes two steps, halt and then abort, and m_homeHalted remembers the first. If the
    // halt succeeds but the abort is refused, the next tick sees the flag, calls Halt again, and
    // this method goes straight to the abort.
    if (!m_homeHalted) {
        m_homeHalted = home->Halt();
        if (!m_homeHalted) {
            HaltRefused(kHomingNotHalted);
            return false;
        }
    }
    if (!home->Abort()) {
        HaltRefused(kHomingNotLeft);
        return false;
    }
    StopTimer();
    m_operation = 0;
    HaltWentThrough();
    return true;
}

void CExecutionPane::HaltNotSent()
{
    throw std::runtime_error(kHaltNotSent);
}

void CExecutionPane::HaltRefused(const std::string& text)
{
    if (m_refusalTold)
        return;
    // Set before the box opens, so that a timer tick arriving while it is on screen does not open
    // a second one.
    m_refusalTold = true;
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

void CExecutionPane::TickHoming()
{
    qvx_drive::HomeCommander* home = Home();
    // Halt also runs after a homing that finished by itself, because the abort in HaltHoming is
    // what clears the operation and stops the timer.
    if (home == nullptr || m_homeHalted || home->IsDone() || home->IsHomed())
        Halt();
}

void CExecutionPane::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != m_timerId) {
        CQVXSetupPane::OnTimer(nIDEvent);
        return;
    }
    Guarded("motion timer", [this] {
        if (m_operation == ID_MOTION_HOME)
            TickHoming();
        else if (m_operation != 0)
            TickOperation();
        else
            StopTimer();
    });
}

void CExecutionPane::OnDestroy()
{
    // A pane that goes while its operation runs (its panel or the program
    // closing) leaves the drive halted.
    if (m_operation != 0)
        Guarded("Halt", [this] { Halt(); });
    // A refused halt leaves the timer running for a retry, but a pane being destroyed can't wait
    // for one.
    StopTimer();
    CQVXSetupPane::OnDestroy();
}

void CExecutionPane::StartTimer()
{
    if (m_timer != 0 || GetSafeHwnd() == nullptr)
        return;
    m_timer = SetTimer(m_timerId, m_period);
    OnTimerStateChanged(true);
}

void CExecutionPane::StopTimer()
{
    if (m_timer == 0)
        return;
    if (GetSafeHwnd() != nullptr)
        KillTimer(m_timerId);
    // Cleared before the hook runs, so a derived pane that asks IsTimerRunning there gets false.
    m_timer = 0;
    OnTimerStateChanged(false);
}

void CExecutionPane::ShowMessage(const std::string& text)
{
    AfxMessageBox(text, MB_OK);
}

void CExecutionPane::Guarded(const char* where, const std::function<void()>& body)
{
    std::string failure;
    try {
        body();
        m_reported = false;
        return;
    } catch (const _com_error& error) {
        failure = error.Description();
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "Unknown error.";
    }
    if (failure.empty())
        failure = std::string(where) + " failed.";
    // Leave the drive halted or idle. When the server fails again the pane
    // gives the operation up rather than retrying on every tick.
    try {
        // This runs even when the failing body was Halt itself, which gives the drive a second
        // attempt. If that throws as well, the operation is dropped without the drive's
        // confirmation.
        Halt();
    } catch (...) {
        StopTimer();
        m_operation = 0;
    }
    if (!m_reported) {
        m_reported = true;
        AfxMessageBox(failure, MB_OK | MB_ICONERROR);
    }
}
