/*
 * Lists the valid indexes of the motion program, shows the selected one in a disabled motion pane
 * and runs it on the drive once, in a loop or back and forth. A selection makes a private copy
 * with its own editor, to which the display is bound. A start command sets the current operation
 * and the timer; TickOperation then watches the engine and restarts or ends the run by that
 * operation. Announcements from the move sources refresh the copy or rebuild the list. An
 * operation of 0 means that nothing runs, and new starts depend on it.
 */
#include "app/motion/IndexExecPane.h"

#include <cstdio>
#include <exception>

#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/MotionEngineSettings.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/motion/Index.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/MotionCreation.h"
#include "app/model/motion/MoveSource.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/model/motion/Sequence.h"
#include "app/motion/DynMoveEditPane.h"
#include "app/motion/MotionPanelServices.h"
#include "app/motion/MoveEditors.h"
#include "app/motion/PaneMoveSource.h"
#include "app/resources/MotionPanelResources.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

namespace {
namespace index_exec_pane {

constexpr UINT kButtons[] = {ID_MOTION_HOME,    ID_MOTION_HALT,    ID_SEPARATOR,           ID_MOTION_LOOP_REVERSE,
                             ID_MOTION_REVERSE, ID_MOTION_FORWARD, ID_MOTION_FORWARD_LOOP, ID_MOTION_CYCLE};
constexpr const char* kStartFailed = "Index start failed.";
constexpr const char* kStoreFailed = "Failed motion store to the drive.";

qvx_drive::MotionCache* Cache()
{
    IMotionPanelServices* services = GetMotionPanelServices();
    return services != nullptr ? services->GetMotionCache() : nullptr;
}

}  // namespace index_exec_pane
}  // namespace

BEGIN_MESSAGE_MAP(CIndexExecPane, CExecutionPane)
ON_CBN_SELCHANGE(IDC_IX_MOTION, &CIndexExecPane::OnSelectIndex)
ON_COMMAND(ID_MOTION_FORWARD, &CIndexExecPane::OnForward)
ON_COMMAND(ID_MOTION_REVERSE, &CIndexExecPane::OnReverse)
ON_COMMAND(ID_MOTION_LOOP_REVERSE, &CIndexExecPane::OnLoopReverse)
ON_COMMAND(ID_MOTION_FORWARD_LOOP, &CIndexExecPane::OnForwardLoop)
ON_COMMAND(ID_MOTION_CYCLE, &CIndexExecPane::OnCycle)
ON_UPDATE_COMMAND_UI(ID_MOTION_HALT, &CIndexExecPane::OnUpdateHalt)
ON_UPDATE_COMMAND_UI(ID_MOTION_FORWARD, &CIndexExecPane::OnUpdateForward)
ON_UPDATE_COMMAND_UI(ID_MOTION_REVERSE, &CIndexExecPane::OnUpdateRelative)
ON_UPDATE_COMMAND_UI(ID_MOTION_LOOP_REVERSE, &CIndexExecPane::OnUpdateRelative)
ON_UPDATE_COMMAND_UI(ID_MOTION_FORWARD_LOOP, &CIndexExecPane::OnUpdateRelative)
ON_UPDATE_COMMAND_UI(ID_MOTION_CYCLE, &CIndexExecPane::OnUpdateRelative)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CIndexExecPane::CIndexExecPane(CWnd* parent) : CExecutionPane(IDD_INDEX_EXEC, parent, kTimerId, kPeriod) {}

CIndexExecPane::~CIndexExecPane()
{
    // OnDestroy unregisters too; doing it here covers a pane that goes without that message. The
    // display holds a plain pointer to m_editor, so it is unbound before the members are
    // destroyed.
    kv_ii::UnregisterMoveSubscriber(this);
    if (m_display)
        m_display->BindEditor(nullptr);
}

int CIndexExecPane::GetTemplateId()
{
    return IDD_INDEX_EXEC;
}

CComboBox* CIndexExecPane::Combo() const
{
    return GetDlgItemAs<CComboBox>(IDC_IX_MOTION);
}

void CIndexExecPane::OnInitPane()
{
    if (!SetUpToolBar(IDR_MOTION_EXEC_BAR, IDB_MOTION_EXEC, IDB_MOTION_EXEC_HOT, IDB_MOTION_EXEC_DISABLED,
                      index_exec_pane::kButtons, static_cast<int>(std::size(index_exec_pane::kButtons))))
        return;
    m_display = CreateDisplayPane();
    if (!m_display)
        return;
    m_display->SetUnitTexts(m_positionText, m_velocityText);
    EnableDisplay(*m_display, false);
    // Update ignores announcements until this is set, because it needs the display and the
    // controls. If the toolbar or the display cannot be made, the pane is left neither ready nor
    // registered.
    m_ready = true;
    Guarded("Indexes", [this] {
        BuildList();
        SelectData(-1);
        ShowSelected();
    });
    // Registered last, so the source refresh made by the first BuildList does not come back to
    // this pane while it is being filled.
    kv_ii::RegisterMoveSubscriber(this);
}

void CIndexExecPane::SetUnitTexts(const std::string& position, const std::string& velocity)
{
    // The texts are kept as well as passed on, because they may arrive before OnInitPane has made
    // the display.
    m_positionText = position;
    m_velocityText = velocity;
    if (m_display)
        m_display->SetUnitTexts(position, velocity);
}

// Looks at the first step of the slot's sequence in area 0. The result belongs to the motion cache
// and is null without a cache, for an empty sequence or when that step does not hold an index, so
// callers must test it and not keep it.
qvx_drive::Index* CIndexExecPane::FindStoredIndex(int number)
{
    qvx_drive::MotionCache* cache = index_exec_pane::Cache();
    qvx_drive::Sequence* sequence = cache != nullptr ? cache->GetSequence(0, number) : nullptr;
    if (sequence == nullptr || sequence->GetStepCount() == 0)
        return nullptr;
    auto* step = dynamic_cast<qvx_drive::MoveStep*>(sequence->GetStep(0));
    return step != nullptr ? dynamic_cast<qvx_drive::Index*>(step->GetMove()) : nullptr;
}

qvx_drive::Index* CIndexExecPane::ShownIndex() const
{
    return m_editor ? m_shown.get() : nullptr;
}

void CIndexExecPane::BuildList(bool reloadSources)
{
    CComboBox* combo = Combo();
    if (combo == nullptr)
        return;
    // The refresh lets sources commit pending edits, so that the list is read from an up-to-date
    // cache. Update passes false because it is itself answering an announcement.
    if (reloadSources)
        kv_ii::RefreshMoveSources();
    combo->ResetContent();
    std::string kind;
    int count = 0;
    kv_ii::GetMoveKindText(1, kind, count);
    for (int number = 0; number < kIndexCount; ++number) {
        qvx_drive::Index* index = FindStoredIndex(number);
        // Skipped slots make item positions differ from slot numbers. With valid indexes in slots
        // 0 and 3 alone, slot 3 is item 1, which is why the number travels in the item data.
        if (index == nullptr || !index->IsValid())
            continue;
        std::string text = index->GetName();
        // An unnamed index is listed by its kind text and a two-digit slot number: the kind text
        // "Index" and slot 3 give "Index03".
        if (text.empty()) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%s%02d", kind.c_str(), number);
            text = buffer;
        }
        const int item = combo->AddString(text);
        combo->SetItemData(item, ItemData(number));
    }
}

int64_t CIndexExecPane::SelectedData() const
{
    CComboBox* combo = Combo();
    const int selected = combo != nullptr ? combo->GetCurSel() : -1;
    return selected >= 0 ? static_cast<int64_t>(combo->GetItemData(selected)) : -1;
}

void CIndexExecPane::SelectData(int64_t data)
{
    CComboBox* combo = Combo();
    if (combo == nullptr)
        return;
    // Clearing first means that a negative value, or one no longer in the list, leaves nothing
    // selected. This changes the combo box alone; a caller that wants the new selection displayed
    // calls ShowSelected afterwards.
    combo->SetCurSel(-1);
    for (int i = 0; data >= 0 && i < combo->GetCount(); ++i) {
        if (static_cast<int64_t>(combo->GetItemData(i)) == data) {
            combo->SetCurSel(i);
            break;
        }
    }
}

void CIndexExecPane::ShowSelected()
{
    // The order matters: the display points to the editor and the editor to the copy, so they are
    // released from the outside in. The texts are cleared as well, so each early return below
    // leaves an empty pane.
    if (m_display)
        m_display->BindEditor(nullptr);
    m_editor.reset();
    m_shown.reset();
    SetDlgItemText(IDC_IX_NAME, "");
    SetDlgItemText(IDC_IX_TYPE, "");
    const int64_t data = SelectedData();
    if (data < 0)
        return;
    // The slot number sits in bits 24 to 31 of the item data: 0x05000000 >> 24 gives slot 5.
    qvx_drive::Index* index = FindStoredIndex(static_cast<int>((data >> 24) & 0xFF));
    if (index == nullptr)
        return;
    // The pane shows (and runs by its number) a copy: the program's moves go
    // when the application reloads the drive's program, the pane's stays.
    m_shown = qvx_drive::CopyIndexMove(*index);
    m_editor = m_shown ? kv_ii::CreateMoveEditor(m_shown.get()) : nullptr;
    // A copy without an editor is dropped, so that Update does not take it for an index on show.
    if (!m_editor) {
        m_shown.reset();
        return;
    }
    ShowIndex();
    if (m_display)
        m_display->BindEditor(m_editor.get());
}

void CIndexExecPane::ShowIndex()
{
    qvx_drive::Index* index = ShownIndex();
    if (index == nullptr)
        return;
    // The editor is suspended while its values are put into the controls and resumed at the end,
    // so a new early return between the two calls would leave it suspended.
    m_editor->SetSuspended(true);
    std::string name;
    m_editor->GetString(kv_ii::kFieldName, name);
    SetDlgItemText(IDC_IX_NAME, name);
    SelectData(ItemData(index->GetNumber()));
    std::string type;
    kv_ii::GetIndexTypeText(static_cast<int>(index->GetIndexType()), type);
    SetDlgItemText(IDC_IX_TYPE, type);
    m_editor->SetSuspended(false);
}

void CIndexExecPane::OnSelectIndex()
{
    Guarded("Indexes", [this] { ShowSelected(); });
}

void CIndexExecPane::Refresh()
{
    Guarded("Indexes", [this] {
        kv_ii::RefreshMoveSources();
        int64_t data = SelectedData();
        // The selection survives a refresh by its slot, not by its list position. If the slot no
        // longer holds an index, the pane ends up with no selection.
        if (data >= 0 && FindStoredIndex(static_cast<int>((data >> 24) & 0xFF)) == nullptr)
            data = -1;
        BuildList();
        SelectData(data);
        ShowSelected();
    });
}

void CIndexExecPane::Update(kv_ii::MoveSource* source, qvx_drive::Move* move)
{
    // Rebuilding the list and the editor can cause further announcements; the flag stops them from
    // re-entering while the copy is being replaced.
    if (m_updating || !m_ready)
        return;
    m_updating = true;
    Guarded("Indexes", [this, move] {
        // The index on show changed: show it as the program has it now.
        auto* changed = dynamic_cast<qvx_drive::Index*>(move);
        // Copying in place works just for the same slot, kind and type, since the existing editor
        // was made for that type. If relative index 3 becomes absolute, the types differ and
        // everything is rebuilt below. The last test keeps the copy from being assigned to itself.
        if (changed != nullptr && m_shown && changed->GetMoveKind() == m_shown->GetMoveKind() &&
            changed->GetNumber() == m_shown->GetNumber() && changed->GetIndexType() == m_shown->GetIndexType() &&
            changed != m_shown.get()) {
            m_shown->Assign(*changed);
            ShowIndex();
            if (m_display)
                m_display->ShowData();
            // Leaves the lambda, not the method: m_updating is still reset and the display still
            // gets the announcement.
            return;
        }
        const int64_t data = SelectedData();
        BuildList(false);
        SelectData(data);
        ShowSelected();
        // An announcement without a move may also mean changed user units, so the unit labels are
        // read again.
        if (move == nullptr) {
            if (CUserUnitsTranslation* units = GetUserUnitsTranslation())
                SetUnitTexts(units->GetPositionUnitLabel(), units->GetVelocityUnitLabel());
        }
    });
    m_updating = false;
    if (m_display)
        m_display->Update(source, move);
}

bool CIndexExecPane::CanRun()
{
    qvx_drive::MotionEngineCommander* engine = Engine();
    qvx_drive::MotionCache* cache = index_exec_pane::Cache();
    // The cache must be unmodified because a forward run names the index by its number alone: with
    // an edit not yet on the drive, the motion would differ from what the pane shows. The null
    // test of the engine has to stay ahead of the calls on it.
    return GetOperation() == 0 && engine != nullptr && HasExclusiveAccess() && IsDriveEnabled() &&
           ShownIndex() != nullptr && engine->IsSupported() && engine->IsMotionEngineActive() &&
           engine->GetMotionEngineSettings().IsIdle() && cache != nullptr && !cache->IsModified();
}

void CIndexExecPane::OnUpdateHalt(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetOperation() != 0 ? TRUE : FALSE);
}

// Shared by reverse, both loops and cycle, which need a relative index. If a query throws, the
// button stays disabled.
void CIndexExecPane::OnUpdateRelative(CCmdUI* pCmdUI)
{
    bool enable = false;
    try {
        qvx_drive::Index* index = ShownIndex();
        enable = index != nullptr && index->GetIndexType() == qvx_drive::Index::kRelative && CanRun();
    } catch (const std::exception&) {
    }
    pCmdUI->Enable(enable ? TRUE : FALSE);
}

void CIndexExecPane::OnUpdateForward(CCmdUI* pCmdUI)
{
    bool enable = false;
    try {
        qvx_drive::Index* index = ShownIndex();
        // CanRun comes first because it proves that there is an engine before Engine() is
        // dereferenced. An absolute index must also pass CanMoveForward.
        enable = index != nullptr && CanRun() &&
                 (index->GetIndexType() != qvx_drive::Index::kAbsolute || Engine()->CanMoveForward());
    } catch (const std::exception&) {
    }
    pCmdUI->Enable(enable ? TRUE : FALSE);
}

// Starts the index from the drive's own program by its number. On success the operation is a
// single forward run; the loop and cycle handlers replace it afterwards, so that TickOperation
// repeats the motion.
bool CIndexExecPane::Forward()
{
    qvx_drive::MotionEngineCommander* engine = Engine();
    qvx_drive::Index* index = ShownIndex();
    if (engine != nullptr && index != nullptr && engine->ExecuteFirstProgram(index->GetNumber())) {
        SetOperation(ID_MOTION_FORWARD);
        m_forward = true;
        StartTimer();
        return true;
    }
    SetOperation(0);
    ShowMessage(index_exec_pane::kStartFailed);
    return false;
}

bool CIndexExecPane::Reverse()
{
    qvx_drive::MotionEngineCommander* engine = Engine();
    // The reversed move is not part of the motion program, so it cannot be started by number. It
    // is handed to the engine with StoreIndexMove and started with StartIndexMotion, and the copy
    // is kept because a cycle has to store it again.
    m_reversed = ReversedCopy(ShownIndex());
    bool started = false;
    if (engine != nullptr && m_reversed) {
        if (!engine->StoreIndexMove(*m_reversed))
            ShowMessage(index_exec_pane::kStoreFailed);
        else
            started = engine->StartIndexMotion();
    }
    if (started) {
        SetOperation(ID_MOTION_REVERSE);
        m_forward = false;
        StartTimer();
        return true;
    }
    SetOperation(0);
    m_reversed.reset();
    ShowMessage(index_exec_pane::kStartFailed);
    return false;
}

void CIndexExecPane::OnForward()
{
    Guarded("Forward", [this] {
        if (GetOperation() == 0)
            Forward();
    });
}

void CIndexExecPane::OnReverse()
{
    Guarded("Reverse", [this] {
        if (GetOperation() == 0)
            Reverse();
    });
}

void CIndexExecPane::OnLoopReverse()
{
    Guarded("Loop Reverse", [this] {
        // Reverse sets its own single-run operation, so the loop operation must be set after it,
        // and just when the start succeeded.
        if (GetOperation() == 0 && Reverse())
            SetOperation(ID_MOTION_LOOP_REVERSE);
    });
}

void CIndexExecPane::OnForwardLoop()
{
    Guarded("Forward Loop", [this] {
        if (GetOperation() == 0 && Forward())
            SetOperation(ID_MOTION_FORWARD_LOOP);
    });
}

void CIndexExecPane::OnCycle()
{
    Guarded("Cycle Motion", [this] {
        if (GetOperation() != 0)
            return;
        // Built before the start, so that the first turn-around in TickOperation has a move to
        // store. A failed start drops it again.
        m_reversed = ReversedCopy(ShownIndex());
        if (Forward())
            SetOperation(ID_MOTION_CYCLE);
        else
            m_reversed.reset();
    });
}

void CIndexExecPane::Halt()
{
    // Read before EndRun, which sets the operation to 0. Homing has its own way to stop, and
    // without an operation no halt is sent.
    const UINT operation = GetOperation();
    if (operation == ID_MOTION_HOME) {
        HaltHoming();
        return;
    }
    if (operation == 0)
        return;
    // Whatever the drive answers, the pane ends the run.
    EndRun();
    // The status the pane last read may be older than a restart the
    // drive already took: the halt goes whatever it says.
    qvx_drive::MotionEngineCommander* engine = Engine();
    if (engine == nullptr || !engine->Halt())
        HaltNotSent();
}

void CIndexExecPane::TickOperation()
{
    qvx_drive::MotionEngineCommander* engine = Engine();
    if (engine == nullptr) {
        Halt();
        return;
    }
    // Execute goes first, so the decisions below rest on the engine's state after this call.
    engine->Execute();
    const qvx_drive::MotionEngineSettings& settings = engine->GetMotionEngineSettings();
    // The engine stopped by itself, or a single run ended: nothing to halt.
    if (!engine->IsMotionEngineActive() || settings.IsStopped()) {
        EndRun();
        return;
    }
    // The motion is still under way; the next tick looks again. Past this point a pass has
    // finished, and the operation decides whether another follows.
    if (!settings.IsIdle())
        return;
    bool restarted = false;
    switch (GetOperation()) {
    case ID_MOTION_LOOP_REVERSE:
        // Reverse has already stored the reversed move and nothing replaces it during this loop,
        // so starting it again is enough.
        restarted = engine->StartIndexMotion();
        break;
    case ID_MOTION_FORWARD_LOOP:
        restarted = ShownIndex() != nullptr && engine->ExecuteFirstProgram(ShownIndex()->GetNumber());
        break;
    case ID_MOTION_CYCLE:
        // Forward left m_forward true, so the first finished pass turns it false and runs the
        // reversed move, the second turns it true and runs the program's index, and so on. The
        // reversed move is stored anew before each pass back.
        m_forward = !m_forward;
        if (m_forward)
            restarted = ShownIndex() != nullptr && engine->ExecuteFirstProgram(ShownIndex()->GetNumber());
        else
            restarted = m_reversed && engine->StoreIndexMove(*m_reversed) && engine->StartIndexMotion();
        break;
    default:
        // Operations without a repeat, such as a single forward or reverse run, are complete once
        // the engine is idle.
        EndRun();
        return;
    }
    // A restart that failed or could not be tried ends through Halt, so the drive is told to stop
    // as well as the pane's run being closed.
    if (!restarted)
        Halt();
}

// The common end of a run, whether it finished, stopped or was halted. Setting the operation to 0
// lets CanRun enable the start buttons again.
void CIndexExecPane::EndRun()
{
    StopTimer();
    m_reversed.reset();
    SetOperation(0);
}

void CIndexExecPane::OnTimerStateChanged(bool running)
{
    // The selection is locked during a run because the forward loop and the cycle take the number
    // from the index on show at every forward restart; another choice would send the drive to a
    // different index.
    if (CWnd* combo = GetDlgItem(IDC_IX_MOTION))
        combo->EnableWindow(running ? FALSE : TRUE);
}

void CIndexExecPane::OnDestroy()
{
    // Unregistered before the base class tears the window down, so that no announcement reaches
    // controls that are gone.
    kv_ii::UnregisterMoveSubscriber(this);
    CExecutionPane::OnDestroy();
}
