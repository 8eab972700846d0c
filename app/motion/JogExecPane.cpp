/*
 * Runs a jog at one of the drive's stored speeds for as long as a toolbar button is held. Reload
 * loads the jogging record into a private jog, fills the combo with the usable speeds and binds
 * the display pane; transfer notifications repeat it. StartJog sends the selected speed number to
 * the commander and records the operation, which StopJog and Halt go by. OnUpdateJog checks the
 * conditions again at each command update and ends a running jog when they no longer hold. The
 * operation is cleared only after a stop went through, so a refused stop can be repeated.
 */
#include "app/motion/JogExecPane.h"

#include <exception>

#include "app/framework/editing/EditingServices.h"
#include "app/model/DriveModel.h"
#include "app/model/JoggingSettings.h"
#include "app/model/MotionSection.h"
#include "app/model/commander/JogCommander.h"
#include "app/model/motion/Jog.h"
#include "app/model/transfer/TransferManager.h"
#include "app/motion/DynMoveEditPane.h"
#include "app/motion/EndSubscription.h"
#include "app/motion/JogToolBar.h"
#include "app/motion/MotionPanelServices.h"
#include "app/motion/MoveEditors.h"
#include "app/motion/PaneMoveSource.h"
#include "app/resources/MotionPanelResources.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

namespace {
namespace jog_exec_pane {

constexpr int kJoggingClass = 23;
constexpr int kPowerBoardClass = 33;
constexpr UINT kButtons[] = {ID_MOTION_HOME, ID_MOTION_HALT, ID_SEPARATOR, ID_MOTION_REVERSE, ID_MOTION_FORWARD};

qvx_drive::TransferManager* Manager()
{
    IEditingServices* services = GetEditingServices();
    return services != nullptr ? services->GetTransferManager() : nullptr;
}

}  // namespace jog_exec_pane
}  // namespace

BEGIN_MESSAGE_MAP(CJogExecPane, CExecutionPane)
ON_CBN_SELCHANGE(IDC_JX_JOG, &CJogExecPane::OnJogSelect)
ON_UPDATE_COMMAND_UI(ID_MOTION_HALT, &CJogExecPane::OnUpdateHalt)
ON_UPDATE_COMMAND_UI_RANGE(ID_MOTION_REVERSE, ID_MOTION_FORWARD, &CJogExecPane::OnUpdateJog)
ON_NOTIFY(TBN_HOTITEMCHANGE, IDR_JOG_EXEC_BAR, &CJogExecPane::OnHotItemChange)
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CJogExecPane::JogUpdateSubscriber::~JogUpdateSubscriber()
{
    // Clearing the pointer lets the next Reload subscribe anew.
    if (m_pane != nullptr)
        m_pane->m_subscriber = nullptr;
}

bool CJogExecPane::JogUpdateSubscriber::TransferWritten(int)
{
    if (m_pane != nullptr)
        m_pane->Reload();
    return true;
}

bool CJogExecPane::JogUpdateSubscriber::TransferRead(int)
{
    if (m_pane != nullptr)
        m_pane->Reload();
    return true;
}

CJogExecPane::CJogExecPane(CWnd* parent, kv_ii::IMoveEditorContext* context)
    : CExecutionPane(IDD_JOG_EXEC, parent, kTimerId, kPeriod, std::make_unique<CJogToolBar>()),
      m_jog(std::make_unique<qvx_drive::Jog>(0)),
      m_context(context)
{
    GetJogToolBar().SetPane(this);
}

CJogExecPane::~CJogExecPane()
{
    // The subscription, the toolbar and the display pane all hold a way back to this pane or its
    // editor, so these ties are cut before the members are destroyed.
    Unsubscribe();
    GetJogToolBar().SetPane(nullptr);
    if (m_display)
        m_display->BindEditor(nullptr);
}

int CJogExecPane::GetTemplateId()
{
    return IDD_JOG_EXEC;
}

qvx_drive::JogCommander* CJogExecPane::Commander()
{
    // Asked each time: the application makes its commanders anew after a
    // release of its drive objects.
    IMotionPanelServices* services = GetMotionPanelServices();
    return services != nullptr ? services->GetJogCommander() : nullptr;
}

CJogToolBar& CJogExecPane::GetJogToolBar()
{
    return static_cast<CJogToolBar&>(GetToolBar());
}

CComboBox* CJogExecPane::Combo() const
{
    return GetDlgItemAs<CComboBox>(IDC_JX_JOG);
}

void CJogExecPane::OnInitPane()
{
    if (!SetUpToolBar(IDR_JOG_EXEC_BAR, IDB_JOG_EXEC, IDB_JOG_EXEC_HOT, IDB_JOG_EXEC_DISABLED, jog_exec_pane::kButtons,
                      static_cast<int>(std::size(jog_exec_pane::kButtons))))
        return;
    m_display = CreateDisplayPane();
    if (!m_display)
        return;
    m_display->SetUnitTexts(m_positionText, m_velocityText);
    EnableDisplay(*m_display, false);
    // Set only once both the toolbar and the display pane exist.
    m_ready = true;
    Guarded("Jog", [this] { Reload(); });
}

void CJogExecPane::SetUnitTexts(const std::string& position, const std::string& velocity)
{
    m_positionText = position;
    m_velocityText = velocity;
    if (!m_display)
        return;
    m_display->SetUnitTexts(position, velocity);
    m_display->BindEditor(m_editor.get());
}

void CJogExecPane::Reload()
{
    qvx_drive::TransferManager* manager = jog_exec_pane::Manager();
    // The editor is made on the first call and kept; later calls only load new values into it.
    if (!m_editor) {
        if (manager != nullptr)
            manager->EnsureTransfer(jog_exec_pane::kPowerBoardClass);
        m_editor = std::make_unique<kv_ii::JogEditor>(m_jog.get(), m_context);
        m_editor->SetDetached();
    }
    if (manager != nullptr) {
        manager->EnsureTransfer(jog_exec_pane::kJoggingClass);
        // Loading the record is not a user edit, so the editor is suspended while the jog is
        // filled.
        m_editor->SetSuspended(true);
        m_editor->LoadSettings(manager->GetEditedModel()->GetMotion().GetJogging());
        m_editor->SetSuspended(false);
    }
    FillCombo();
    if (m_display)
        m_display->BindEditor(m_editor.get());
    // Subscribes once, and only after the first load, so that the transfers ensured above cannot
    // call back into Reload through this subscriber.
    if (manager != nullptr && m_subscriber == nullptr) {
        m_subscriber = new JogUpdateSubscriber(this);
        m_subscribedTo = manager;
        manager->Subscribe(m_subscriber, {jog_exec_pane::kJoggingClass});
    }
}

void CJogExecPane::FillCombo()
{
    CComboBox* combo = Combo();
    if (combo == nullptr)
        return;
    const int selected = combo->GetCurSel();
    // The selection is remembered by speed number, because positions shift when a speed becomes
    // zero or gets a value. The value -1 matches no speed number.
    const DWORD_PTR previous = selected >= 0 ? combo->GetItemData(selected) : DWORD_PTR(-1);
    combo->ResetContent();
    for (uint32_t i = 0; i < m_jog->GetSpeedCount(); ++i) {
        // A speed of zero cannot be jogged and is left out. With the speeds 10, 0 and 5 the list
        // holds "0" and "2", so the item data, not the position, tells the speed.
        if (m_jog->GetSpeed(i) == 0.0)
            continue;
        const int item = combo->AddString(std::to_string(i));
        combo->SetItemData(item, i);
        if (i == previous)
            combo->SetCurSel(item);
    }
    // Runs also when the former speed is no longer listed: the combo then has no selection, and
    // CanJogNow refuses until the user picks one.
    OnJogSelect();
}

void CJogExecPane::OnJogSelect()
{
    CComboBox* combo = Combo();
    const int selected = combo != nullptr ? combo->GetCurSel() : -1;
    if (selected >= 0) {
        // The jog takes a positive velocity only: no selection keeps it.
        m_jog->SetVelocity(m_jog->GetSpeed(static_cast<uint32_t>(combo->GetItemData(selected))));
    }
    if (m_display)
        m_display->BindEditor(m_editor.get());
}

bool CJogExecPane::CanJogNow()
{
    CComboBox* combo = Combo();
    qvx_drive::TransferManager* manager = jog_exec_pane::Manager();
    qvx_drive::JogCommander* commander = Commander();
    if (commander == nullptr || combo == nullptr || combo->GetCount() == 0 || combo->GetCurSel() < 0 || !m_editor ||
        manager == nullptr)
        return false;
    const qvx_drive::JoggingSettings& drive = manager->GetDriveModel()->GetMotion().GetJogging();
    const qvx_drive::JoggingSettings& edited = manager->GetEditedModel()->GetMotion().GetJogging();
    // The edited record must equal the drive's, since the jog uses the speed stored in the drive
    // while the pane shows the edited one. Access, the enabled drive and the commander's own rule
    // are asked only after that.
    return drive.Equals(edited) && HasExclusiveAccess() && IsDriveEnabled() && commander->CanJog();
}

void CJogExecPane::OnUpdateHalt(CCmdUI* pCmdUI)
{
    // A jog lasts only while its button is held, unless the drive refused
    // its stop: then Halt is how the user tries again.
    pCmdUI->Enable(GetOperation() != 0 ? TRUE : FALSE);
}

void CJogExecPane::OnUpdateJog(CCmdUI* pCmdUI)
{
    bool enable = false;
    try {
        enable = CanJogNow();
    } catch (const std::exception&) {
        // A state that cannot be read counts as not allowed, which also ends a running jog below.
        enable = false;
    }
    pCmdUI->Enable(enable ? TRUE : FALSE);
    // A jog never outlives the rule that allowed it.
    if (!enable) {
        // The held button is released first, then the jog is stopped; StopJog does nothing unless
        // a jog is the current operation, so idle updates send no stop.
        GetJogToolBar().EndHold();
        StopJog();
    }
}

void CJogExecPane::StartJog(bool forward)
{
    Guarded("Jog", [this, forward] {
        CComboBox* combo = Combo();
        const int selected = combo != nullptr ? combo->GetCurSel() : -1;
        qvx_drive::JogCommander* commander = Commander();
        // A second start is ignored while any operation is under way, homing or a jog whose stop
        // was refused included.
        if (selected < 0 || commander == nullptr || GetOperation() != 0)
            return;
        const UINT operation = forward ? ID_MOTION_FORWARD : ID_MOTION_REVERSE;
        // Marks the time between sending the start and knowing its result. While it is set, Halt
        // sends a stop even though no operation is recorded yet.
        m_starting = operation;
        HaltWentThrough();
        const bool started = commander->Jog(static_cast<int>(combo->GetItemData(selected)), forward);
        m_starting = 0;
        // A start the commander declined leaves the pane idle.
        if (started)
            SetOperation(operation);
    });
    // Reached also when an exception skipped the reset above and Guarded returned.
    m_starting = 0;
}

void CJogExecPane::StopJog()
{
    // Homing is not tied to a held button, so this leaves it running; only Halt ends it.
    if (GetOperation() != ID_MOTION_REVERSE && GetOperation() != ID_MOTION_FORWARD)
        return;
    Guarded("Halt", [this] { Halt(); });
}

void CJogExecPane::Halt()
{
    const UINT operation = GetOperation();
    if (operation == ID_MOTION_HOME) {
        HaltHoming();
        return;
    }
    // A start that failed half way stops the jog module too.
    const UINT starting = m_starting;
    // With neither a jog nor a start in progress there is nothing to stop.
    if (operation != ID_MOTION_REVERSE && operation != ID_MOTION_FORWARD && starting == 0)
        return;
    m_starting = 0;
    qvx_drive::JogCommander* commander = Commander();
    if (commander == nullptr)
        HaltNotSent();
    if (commander->StopJog()) {
        // Only a stop that went through ends the operation in the pane.
        StopTimer();
        SetOperation(0);
        HaltWentThrough();
        return;
    }
    // The drive may still jog: the pane shows the jog (also one whose start
    // failed half way) until a stop goes through.
    if (operation == 0)
        SetOperation(starting);
    HaltRefused(kJogNotStopped);
}

void CJogExecPane::OnHotItemChange(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* hot = reinterpret_cast<NMTBHOTITEM*>(pNMHDR);
    // The toolbar learns which button is now hot, as a held jog button depends on the pointer
    // staying on it.
    GetJogToolBar().OnHotChange(static_cast<UINT>(hot->idNew));
    *pResult = 0;
}

void CJogExecPane::OnShowWindow(BOOL bShow, UINT nStatus)
{
    // A hidden pane gets no button release, so the hold ends here.
    if (!bShow)
        GetJogToolBar().EndHold();
    CExecutionPane::OnShowWindow(bShow, nStatus);
}

void CJogExecPane::OnDestroy()
{
    // The hold ends while the window and its toolbar still exist, before the base class takes the
    // pane down.
    GetJogToolBar().EndHold();
    Unsubscribe();
    CExecutionPane::OnDestroy();
}

void CJogExecPane::Unsubscribe()
{
    if (m_subscriber == nullptr)
        return;
    // Uses the manager remembered at subscribing, not the one the services would give now.
    kv_ii::EndSubscription(m_subscriber, m_subscribedTo);
    m_subscribedTo = nullptr;
}
