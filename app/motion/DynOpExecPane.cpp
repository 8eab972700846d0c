/*
 * Builds an index from the chosen type, lets the user edit it in an embedded pane, and runs it on
 * the drive's motion engine. A run command stores the index in the engine, starts it and sets the
 * current operation, which then serves as the state of the run. The timer calls TickOperation,
 * which waits for the engine to become idle and then ends a single run or stores and starts the
 * next pass of a loop or cycle. Halt and TickOperation both finish through EndRun, and
 * RefreshEnables then matches the controls to the new state.
 */
#include "app/motion/DynOpExecPane.h"

#include <exception>

#include "app/framework/editing/EditingServices.h"
#include "app/model/MotionEngineSettings.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/motion/Index.h"
#include "app/model/motion/MotionCreation.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/motion/DynMoveEditPane.h"
#include "app/motion/MoveEditors.h"
#include "app/motion/PaneMoveSource.h"
#include "app/resources/MotionPanelResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

namespace {
namespace dyn_op_exec_pane {

constexpr UINT kButtons[] = {ID_MOTION_HOME,    ID_MOTION_HALT,    ID_SEPARATOR,           ID_MOTION_LOOP_REVERSE,
                             ID_MOTION_REVERSE, ID_MOTION_FORWARD, ID_MOTION_FORWARD_LOOP, ID_MOTION_CYCLE};
constexpr const char* kStartFailed = "Index start failed.";
constexpr const char* kDownloadFailed = "Index download failed.";
constexpr const char* kStoreFailed = "Failed motion store to the drive.";

}  // namespace dyn_op_exec_pane
}  // namespace

BEGIN_MESSAGE_MAP(CDynOpExecPane, CExecutionPane)
ON_CBN_SELCHANGE(IDC_DX_TYPE, &CDynOpExecPane::OnTypeChange)
ON_COMMAND(ID_MOTION_FORWARD, &CDynOpExecPane::OnForward)
ON_COMMAND(ID_MOTION_REVERSE, &CDynOpExecPane::OnReverse)
ON_COMMAND(ID_MOTION_LOOP_REVERSE, &CDynOpExecPane::OnLoopReverse)
ON_COMMAND(ID_MOTION_FORWARD_LOOP, &CDynOpExecPane::OnForwardLoop)
ON_COMMAND(ID_MOTION_CYCLE, &CDynOpExecPane::OnCycle)
ON_UPDATE_COMMAND_UI(ID_MOTION_HALT, &CDynOpExecPane::OnUpdateHalt)
ON_UPDATE_COMMAND_UI(ID_MOTION_FORWARD, &CDynOpExecPane::OnUpdateForward)
ON_UPDATE_COMMAND_UI(ID_MOTION_REVERSE, &CDynOpExecPane::OnUpdateRelative)
ON_UPDATE_COMMAND_UI(ID_MOTION_LOOP_REVERSE, &CDynOpExecPane::OnUpdateRelative)
ON_UPDATE_COMMAND_UI(ID_MOTION_FORWARD_LOOP, &CDynOpExecPane::OnUpdateRelative)
ON_UPDATE_COMMAND_UI(ID_MOTION_CYCLE, &CDynOpExecPane::OnUpdateRelative)
END_MESSAGE_MAP()

CDynOpExecPane::CDynOpExecPane(CWnd* parent) : CExecutionPane(IDD_DYN_OP_EXEC, parent, kTimerId, kPeriod) {}

CDynOpExecPane::~CDynOpExecPane()
{
    // The display holds a plain pointer to the editor, and the editor was made for the index.
    // After the unbinding the members go in reverse order of declaration: display, editor, index.
    if (m_display)
        m_display->BindEditor(nullptr);
}

int CDynOpExecPane::GetTemplateId()
{
    return IDD_DYN_OP_EXEC;
}

CComboBox* CDynOpExecPane::Combo() const
{
    return GetDlgItemAs<CComboBox>(IDC_DX_TYPE);
}

void CDynOpExecPane::OnInitPane()
{
    if (!SetUpToolBar(IDR_MOTION_EXEC_BAR, IDB_MOTION_EXEC, IDB_MOTION_EXEC_HOT, IDB_MOTION_EXEC_DISABLED,
                      dyn_op_exec_pane::kButtons, static_cast<int>(std::size(dyn_op_exec_pane::kButtons))))
        return;
    m_display = CreateDisplayPane();
    if (!m_display)
        return;
    // SetUnitTexts may have been called before the display existed, so the stored texts are handed
    // over here.
    m_display->SetUnitTexts(m_positionText, m_velocityText);
    if (CComboBox* combo = Combo()) {
        combo->ResetContent();
        // The item data carries the index type that CreateIndex reads. Using the position
        // AddString returns keeps text and type paired even if the combo sorts its entries.
        combo->SetItemData(combo->AddString("Absolute"), qvx_drive::Index::kAbsolute);
        combo->SetItemData(combo->AddString("Relative"), qvx_drive::Index::kRelative);
        // CreateIndex makes nothing without a selection, so one has to be in place before it is
        // called below.
        combo->SetCurSel(0);
    }
    m_ready = true;
    Guarded("Dynamic Index", [this] {
        CreateIndex();
        RefreshEnables();
    });
}

void CDynOpExecPane::SetUnitTexts(const std::string& position, const std::string& velocity)
{
    m_positionText = position;
    m_velocityText = velocity;
    if (m_display)
        m_display->SetUnitTexts(position, velocity);
}

void CDynOpExecPane::CreateIndex()
{
    // The display lets go of the editor before the editor is destroyed, and the editor goes before
    // the index it works on.
    if (m_display)
        m_display->BindEditor(nullptr);
    m_editor.reset();
    // The speed, ramps and dwell the user typed hold for either type: a new
    // type keeps them and only the target (position or distance) starts
    // afresh, rather than every motion field going blank.
    const std::unique_ptr<qvx_drive::Index> previous = std::move(m_index);
    CComboBox* combo = Combo();
    const int selected = combo != nullptr ? combo->GetCurSel() : -1;
    // The old index has been moved out by now, so leaving here or after a failed creation means
    // there is no index at all. CanRun is then false, and RefreshEnables tries again while no
    // operation is active.
    if (selected < 0)
        return;
    m_index =
        qvx_drive::CreateIndexMove(qvx_drive::Move::kIndexMove, static_cast<uint32_t>(combo->GetItemData(selected)), 0);
    if (!m_index)
        return;
    if (previous) {
        m_index->SetVelocity(previous->GetVelocity());
        m_index->SetAcceleration(previous->GetAcceleration());
        m_index->SetDeceleration(previous->GetDeceleration());
        m_index->SetJerk(previous->GetJerk());
        m_index->SetDwell(previous->GetDwell());
    }
    m_editor = kv_ii::CreateMoveEditor(m_index.get());
    if (m_editor)
        m_editor->SetDetached();
    if (m_display)
        m_display->BindEditor(m_editor.get());
}

void CDynOpExecPane::OnTypeChange()
{
    Guarded("Dynamic Index", [this] {
        CreateIndex();
        RefreshEnables();
    });
}

void CDynOpExecPane::RefreshEnables()
{
    const UINT operation = GetOperation();
    // Homing leaves the type and motion fields editable. Only a run of the index typed here locks
    // them.
    bool allowed = HasExclusiveAccess() && (operation == 0 || operation == ID_MOTION_HOME);
    if (allowed) {
        CComPtr<IPellix> pellix;
        if (IEditingServices* services = GetEditingServices())
            services->GetPellix(pellix);
        LONG status = 0;
        if (pellix)
            qvx::com::ThrowIfFailed(pellix->GetConnectionStatus(&status));
        // The status starts at 0, so without a connection object the fields stay disabled. A
        // failing status call throws before any control is changed.
        allowed = status == 1;
    }
    if (operation == 0 && !m_index)
        CreateIndex();
    if (CWnd* combo = GetDlgItem(IDC_DX_TYPE))
        combo->EnableWindow(allowed ? TRUE : FALSE);
    if (m_display)
        EnableDisplay(*m_display, allowed);
}

bool CDynOpExecPane::CanRun()
{
    qvx_drive::MotionEngineCommander* engine = Engine();
    // The tests run from left to right, so the engine and the index are known to exist before the
    // later ones use them.
    return GetOperation() == 0 && engine != nullptr && HasExclusiveAccess() && IsDriveEnabled() && m_index &&
           engine->IsMotionEngineActive() && engine->GetMotionEngineSettings().IsIdle() && m_index->IsValid();
}

void CDynOpExecPane::OnUpdateHalt(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetOperation() != 0 ? TRUE : FALSE);
}

void CDynOpExecPane::OnUpdateRelative(CCmdUI* pCmdUI)
{
    bool enable = false;
    try {
        // Reverse, loop and cycle commands are for relative indexes only: they move by a distance,
        // which can be repeated or turned round. An exception while testing leaves the button
        // disabled.
        enable = m_index && m_index->GetIndexType() == qvx_drive::Index::kRelative && CanRun();
    } catch (const std::exception&) {
    }
    pCmdUI->Enable(enable ? TRUE : FALSE);
}

void CDynOpExecPane::OnUpdateForward(CCmdUI* pCmdUI)
{
    bool enable = false;
    try {
        // CanRun comes first because it also establishes that Engine() is not null. An absolute
        // index must in addition pass CanMoveForward.
        enable = m_index && CanRun() &&
                 (m_index->GetIndexType() != qvx_drive::Index::kAbsolute || Engine()->CanMoveForward());
    } catch (const std::exception&) {
    }
    pCmdUI->Enable(enable ? TRUE : FALSE);
}

bool CDynOpExecPane::Store(bool forward)
{
    qvx_drive::MotionEngineCommander* engine = Engine();
    if (engine == nullptr || !m_index)
        return false;
    if (forward)
        return engine->StoreIndexMove(*m_index);
    // The reversed index is a separate copy, so the values the user typed and the display stay
    // untouched. If no copy can be made, the store counts as failed.
    m_reversed = ReversedCopy(m_index.get());
    return m_reversed && engine->StoreIndexMove(*m_reversed);
}

bool CDynOpExecPane::Run(bool forward)
{
    SetOperation(0);
    bool started = false;
    // The index has to be stored before the start, which names no index of its own.
    if (!Store(forward)) {
        ShowMessage(dyn_op_exec_pane::kDownloadFailed);
    } else if (Engine()->StartIndexMotion()) {
        // This marks a single run. The loop and cycle handlers replace it with their own operation
        // once Run has returned true.
        SetOperation(forward ? ID_MOTION_FORWARD : ID_MOTION_REVERSE);
        m_forward = forward;
        StartTimer();
        started = true;
    } else {
        ShowMessage(dyn_op_exec_pane::kStartFailed);
    }
    if (!started && !forward)
        m_reversed.reset();
    // Locks the fields after a start and frees them again after a failure.
    RefreshEnables();
    return started;
}

void CDynOpExecPane::OnForward()
{
    Guarded("Forward", [this] {
        if (GetOperation() == 0)
            Run(true);
    });
}

void CDynOpExecPane::OnReverse()
{
    Guarded("Reverse", [this] {
        if (GetOperation() == 0)
            Run(false);
    });
}

void CDynOpExecPane::OnLoopReverse()
{
    Guarded("Loop Reverse", [this] {
        // Run has set ID_MOTION_REVERSE, with which TickOperation would end the run after one
        // pass. The new operation is what makes it repeat.
        if (GetOperation() == 0 && Run(false))
            SetOperation(ID_MOTION_LOOP_REVERSE);
    });
}

void CDynOpExecPane::OnForwardLoop()
{
    Guarded("Forward Loop", [this] {
        if (GetOperation() == 0 && Run(true))
            SetOperation(ID_MOTION_FORWARD_LOOP);
    });
}

void CDynOpExecPane::OnCycle()
{
    Guarded("Cycle Motion", [this] {
        // The first pass goes forward, and TickOperation turns the direction round from then on.
        if (GetOperation() == 0 && Run(true))
            SetOperation(ID_MOTION_CYCLE);
    });
}

void CDynOpExecPane::Halt()
{
    const UINT operation = GetOperation();
    if (operation == ID_MOTION_HOME) {
        // Homing is halted by its own routine and does not pass through EndRun.
        HaltHoming();
    } else if (operation != 0) {
        // The pane's side of the run ends first, so the timer is stopped even when the halt cannot
        // be sent.
        EndRun();
        // The status the pane last read may be older than a restart the
        // drive already took: the halt goes whatever it says.
        qvx_drive::MotionEngineCommander* engine = Engine();
        if (engine == nullptr || !engine->Halt())
            HaltNotSent();
    }
    RefreshEnables();
}

void CDynOpExecPane::EndRun()
{
    StopTimer();
    m_reversed.reset();
    SetOperation(0);
}

void CDynOpExecPane::TickOperation()
{
    qvx_drive::MotionEngineCommander* engine = Engine();
    if (engine == nullptr) {
        // Without an engine the run cannot be followed any further. Halt ends it in the pane and
        // reports through HaltNotSent if there is still no engine.
        Halt();
        return;
    }
    engine->Execute();
    const qvx_drive::MotionEngineSettings& settings = engine->GetMotionEngineSettings();
    // The engine stopped by itself, or a single run ended: nothing to halt.
    if (!engine->IsMotionEngineActive() || settings.IsStopped()) {
        EndRun();
        RefreshEnables();
        return;
    }
    // The current pass is still moving, so the next tick looks again.
    if (!settings.IsIdle())
        return;
    const UINT operation = GetOperation();
    if (operation == ID_MOTION_REVERSE || operation == ID_MOTION_FORWARD) {
        EndRun();
        RefreshEnables();
        return;
    }
    // A cycle starts with m_forward true. The first idle tick makes it false and sends the
    // reversed copy, the second makes it true and sends the index itself. The loops leave the flag
    // alone and repeat one direction.
    if (operation == ID_MOTION_CYCLE)
        m_forward = !m_forward;
    if (!Store(m_forward) || !engine->StartIndexMotion()) {
        // Halting before the message stops the timer, so no further tick tries to start a pass
        // while the message is up. A failed start is reported with the same text as a failed
        // store.
        Halt();
        ShowMessage(dyn_op_exec_pane::kStoreFailed);
    }
}
