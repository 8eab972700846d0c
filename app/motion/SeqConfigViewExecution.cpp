/*
 * Runs, steps and stops the motion engine from the view and shows its progress in the step list.
 * The button handlers send a command and record a pending m_runState, 3 for a start or 1 for a
 * stop; OnTimer then compares this with the engine's reported status and settles it to idle,
 * executing or paused. The same tick refreshes the buttons, follows the active sequence and
 * redraws the step images, with m_lastMarked remembering the step marked before.
 */
#include "app/motion/SeqConfigView.h"
#include "app/motion/SeqConfigViewSupport.h"

using namespace kv_resources;

void CSeqConfigView::UpdateRunButtons()
{
    qvx_drive::MotionEngineCommander* engine = seq_config_view::Engine();
    IEditingServices* editing = GetEditingServices();
    qvx_drive::MotionCache::StepValidator validator;
    const bool valid = m_cache != nullptr && m_cache->VisitSteps(m_area, validator) && validator.IsValid();
    const bool canRun = editing != nullptr && editing->HasExclusiveAccess() && m_list != nullptr && engine != nullptr &&
                        engine->IsSupported() && engine->IsMotionEngineActive() && !m_cache->IsModified() && valid;
    const int status = engine != nullptr ? engine->GetMotionEngineSettings().GetStatus() : 0;
    // Statuses 1 and 4 allow a start, and 12 and 13 are pauses, which can be either resumed or
    // stopped. Without an engine the status is 0 and nothing is enabled.
    const bool idle = status == 1 || status == 4;
    const bool paused = status == 12 || status == 13;
    const bool run = canRun && (idle || paused);
    const bool stop = canRun && (status == 2 || paused);
    EnableControl(IDC_SEQ_RUN, run);
    EnableControl(IDC_SEQ_STOP, stop);
    EnableControl(IDC_SEQ_SINGLE_STEP, run || stop);
}

void CSeqConfigView::OnRun()
{
    qvx_drive::MotionEngineCommander* engine = seq_config_view::Engine();
    if (engine == nullptr)
        return;
    const int status = engine->GetMotionEngineSettings().GetStatus();
    // Run is offered for a bad program as for a ready engine: the load
    // before the start lets the drive judge the program again.
    if (status == 1 || status == 4) {
        // From idle the shown sequence is started by number, while the paused branch below resumes
        // without one. The step editor closes only once the start has succeeded, so a failed start
        // leaves it open.
        if (engine->ExecuteSecondProgram(ShownNumber())) {
            CloseStepEditor();
            m_runState = 3;
        } else {
            AfxMessageBox(seq_config_view::kRunFailed, MB_OK | MB_ICONERROR);
        }
    } else if (status == 12 || status == 13) {
        if (engine->RunSequence())
            m_runState = 3;
        else
            AfxMessageBox(seq_config_view::kRunFailed, MB_OK | MB_ICONERROR);
    }
}

void CSeqConfigView::OnSingleStep()
{
    qvx_drive::MotionEngineCommander* engine = seq_config_view::Engine();
    if (engine == nullptr)
        return;
    const int status = engine->GetMotionEngineSettings().GetStatus();
    if (status == 1 || status == 4) {
        if (engine->SingleStepProgram(ShownNumber())) {
            CloseStepEditor();
            m_runState = 3;
        } else {
            AfxMessageBox(seq_config_view::kStartFailed, MB_OK | MB_ICONERROR);
        }
    } else if (status == 12 || status == 13) {
        if (engine->SingleStep())
            m_runState = 3;
        else
            AfxMessageBox(seq_config_view::kStartFailed, MB_OK | MB_ICONERROR);
    }
}

void CSeqConfigView::OnStop()
{
    qvx_drive::MotionEngineCommander* engine = seq_config_view::Engine();
    if (engine == nullptr)
        return;
    const int status = engine->GetMotionEngineSettings().GetStatus();
    if (status == 2 || status == 12 || status == 13) {
        engine->StopSequence();
        // State 1 makes OnTimer disregard running and paused readings until the engine is seen
        // idle.
        m_runState = 1;
    }
}

void CSeqConfigView::OnTimer(UINT_PTR id)
{
    if (id != kTimerId)
        return;
    qvx_drive::MotionEngineCommander* engine = seq_config_view::Engine();
    if (engine == nullptr || !engine->IsConnected())
        return;
    engine->Execute();
    const qvx_drive::MotionEngineSettings& settings = engine->GetMotionEngineSettings();
    const int status = settings.GetStatus();
    // Status 2 counts as executing, 12 and 13 as paused, and everything else as idle, including
    // values the Run button does not accept.
    const int observed = status == 2 ? 4 : (status == 12 || status == 13) ? 5 : 2;
    // Catches a state set by a button handler since the last tick. After Run the pair is 3 against
    // 2, so the controls are refreshed even if the switch below leaves 3 in place.
    bool changed = m_runState != m_previousRunState;
    const int before = m_runState;
    switch (m_runState) {
    case 0:
        m_runState = observed;
        break;
    case 1:
        if (observed == 2)
            m_runState = 2;
        break;
    case 3:
        // An idle reading just after a start may mean the engine has not begun yet, so it is
        // accepted only with IsIndexDone. Status 1 without it stays at 3, status 2 moves to 4, and
        // a sequence that ended between two ticks goes straight to 2.
        if (observed != 2 || engine->IsIndexDone())
            m_runState = observed;
        break;
    case 4:
    case 5:
        m_runState = observed;
        break;
    default:
        break;
    }
    changed = changed || m_runState != before;
    if (changed) {
        // Stored before the controls are refreshed, because IsIdleNow needs both states to be 2
        // and would otherwise lag behind by a tick.
        m_previousRunState = m_runState;
        EnableListedControls();
        RefreshEnables();
    }
    UpdateStepButtons();
    UpdateRunButtons();
    UpdateStorageUsage();
    const int current = seq_config_view::CurrentStep(settings);
    if (observed == 2) {
        // With no step active the current step reads as 0, like step 0
        // itself: a mark on step 0 is cleared then too.
        if (m_lastMarked != current || settings.GetEngineValue1() == 0) {
            UpdateStepImage(m_lastMarked);
            m_lastMarked = current;
        }
    } else if (settings.GetEngineWordHigh() != 0) {
        // While executing, the view switches to the engine's sequence on each tick. In a pause it
        // does so only on the tick where the state changed, so the user can then look at another
        // sequence without being pulled back.
        if ((m_runState != 5 || changed) && settings.GetEngineWordLow() != ShownNumber()) {
            if (auto* combo = GetDlgItemAs<CComboBox>(IDC_SEQ_ID); combo != nullptr) {
                combo->SetCurSel(settings.GetEngineWordLow());
                // SetCurSel sends no selection notification, so the handler is called directly to
                // load the sequence's steps.
                OnSequenceSelected();
            }
        }
        if (current != m_lastMarked || changed) {
            // Both the new and the old step are redrawn: moving from step 3 to 4 updates 4, then
            // 3. With no step active, only the old one is.
            if (settings.GetEngineValue1() != 0)
                UpdateStepImage(current);
            UpdateStepImage(m_lastMarked);
            m_lastMarked = current;
        }
    }
    // After Stop a look may still find the pause, with the step already
    // gone: a step then would start the engine the user just stopped.
    if (observed == 5 && settings.GetEngineValue1() == 0 && m_runState != 1) {
        engine->SingleStep();
        // Waits for idle as after Stop, and keeps this branch from stepping again on the next
        // tick.
        m_runState = 1;
    }
}

void CSeqConfigView::OnStepClick(NMHDR* header, LRESULT* result)
{
    if (result != nullptr)
        *result = 0;
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
    if (click != nullptr && click->iItem >= 0) {
        UINT flags = 0;
        // The notification names the item but not the part that was hit, so the point is tested
        // again to tell the icon from the text.
        const int item = List().HitTest(click->ptAction, &flags);
        if (item == click->iItem && (flags & LVHT_ONITEMICON) != 0)
            ToggleBreakpoint(item);
    }
    UpdateStepButtons();
}

bool CSeqConfigView::ToggleBreakpoint(int index)
{
    qvx_drive::Step* step = m_list != nullptr ? m_list->GetStepAt(index) : nullptr;
    qvx_drive::SequenceArea* area = m_cache != nullptr ? m_cache->GetArea(m_area) : nullptr;
    if (step == nullptr || area == nullptr ||
        (step->GetCategory() == qvx_drive::kSequenceControlCategory &&
         step->GetControlKind() == qvx_drive::kStepLabelKind))
        return false;
    if (area->FindBreakpoint(step)) {
        area->ClearBreakpointAt(step);
    } else if (!area->SetBreakpoint(ShownNumber(), step, 1)) {
        AfxMessageBox(seq_config_view::kBothBreakpoints, MB_OK);
        return false;
    }
    // With a run pending, executing or paused, the engine is told of the change at once. In the
    // other states only the area and the step's image change here.
    if (m_runState >= 3 && m_runState <= 5) {
        if (qvx_drive::MotionEngineCommander* engine = seq_config_view::Engine())
            engine->RefreshBreakpoints();
    }
    UpdateStepImage(index);
    return true;
}
