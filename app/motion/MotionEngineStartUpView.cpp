/*
 * Edits the motion engine's startup settings in the edited model and writes them to the drive on
 * apply. Refresh loads the controls from the edited record and then settles which of them are
 * enabled; the click handlers take the controls back into the record with UpdateData(TRUE) and
 * then update whatever depends on them. Both directions end in UpdatePending, which compares the
 * edited record with the drive's to decide whether there is something to apply. The sequence combo
 * stays outside the data exchange and carries slot numbers as item data.
 */
#include "app/motion/MotionEngineStartUpView.h"

#include "app/framework/editing/EditingServices.h"
#include "app/model/DriveModel.h"
#include "app/model/MotionEngineStartupSettings.h"
#include "app/model/MotionSection.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/MoveSource.h"
#include "app/model/motion/SequenceArea.h"
#include "app/model/transfer/TransferManager.h"
#include "app/motion/MotionPanelServices.h"
#include "app/motion/StepTypeNames.h"
#include "app/resources/MotionViewResources.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageMap.h"

using namespace kv_resources;

namespace {
namespace motion_engine_start_up_view {

constexpr const char* kTitle = "Motion Engine Settings";
constexpr int kProgramArea = 1;

// Runs as an argument of the base constructor, so the resources are ensured before the base class
// receives the template id.
UINT EnsureTemplate()
{
    EnsureMotionViewResources();
    return IDD_MOTION_ENGINE_STARTUP;
}

}  // namespace motion_engine_start_up_view
}  // namespace

IMPLEMENT_DYNCREATE(CMotionEngineStartUpView)

BEGIN_MESSAGE_MAP(CMotionEngineStartUpView, CQVXSetupView)
ON_BN_CLICKED(IDC_MES_INDEXER, &CMotionEngineStartUpView::OnMode)
ON_BN_CLICKED(IDC_MES_SEQUENCER, &CMotionEngineStartUpView::OnMode)
ON_BN_CLICKED(IDC_MES_FIRST_ENABLE, &CMotionEngineStartUpView::OnFirstEnable)
ON_BN_CLICKED(IDC_MES_ROTARY, &CMotionEngineStartUpView::OnRotary)
ON_BN_CLICKED(IDC_MES_DIGITAL_INPUTS, &CMotionEngineStartUpView::OnSource)
ON_BN_CLICKED(IDC_MES_NETWORK, &CMotionEngineStartUpView::OnSource)
ON_CBN_SELCHANGE(IDC_MES_SEQUENCE, &CMotionEngineStartUpView::OnSequence)
END_MESSAGE_MAP()

CMotionEngineStartUpView::CMotionEngineStartUpView() : CQVXSetupView(motion_engine_start_up_view::EnsureTemplate(), 0)
{
    static const int enables[] = {IDC_MES_INDEXER,        IDC_MES_SEQUENCER, IDC_MES_FIRST_ENABLE, IDC_MES_SEQUENCE,
                                  IDC_MES_DIGITAL_INPUTS, IDC_MES_NETWORK,   IDC_MES_ROTARY};
    // The count must match the array above; change both together when a control is added.
    AddEnableControls(enables, 7);
}

CMotionEngineStartUpView::~CMotionEngineStartUpView() = default;

qvx_drive::TransferManager* CMotionEngineStartUpView::Manager() const
{
    IEditingServices* services = GetEditingServices();
    return services != nullptr ? services->GetTransferManager() : nullptr;
}

// Model 0 gives the record of the drive's model, any other value that of the edited model. The
// result is null without a manager or model, so callers have to check it.
qvx_drive::MotionEngineStartupSettings* CMotionEngineStartUpView::Record(int model) const
{
    qvx_drive::TransferManager* manager = Manager();
    if (manager == nullptr)
        return nullptr;
    qvx_drive::DriveModel* drive = model == 0 ? manager->GetDriveModel() : manager->GetEditedModel();
    return drive != nullptr ? &drive->GetMotion().GetMotionEngineStartup() : nullptr;
}

void CMotionEngineStartUpView::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(motion_engine_start_up_view::kTitle);
    if (CDocument* document = GetDocument())
        document->SetTitle(motion_engine_start_up_view::kTitle);
    CQVXSetupView::OnInitialUpdate();
}

void CMotionEngineStartUpView::InitView()
{
    SetPendingFlag(false);
    if (qvx_drive::TransferManager* manager = Manager())
        manager->EnsureTransfer(kStartupClass);
    SetHelpContext(792, 784);
}

bool CMotionEngineStartUpView::IsDataValid()
{
    qvx_drive::TransferManager* manager = Manager();
    // Without a manager there is nobody to object, and the data counts as valid.
    return manager == nullptr || manager->ApproveChange(kStartupClass);
}

void CMotionEngineStartUpView::OnApply()
{
    if (!IsModified())
        return;
    qvx_drive::TransferManager* manager = Manager();
    // A write that did not reach the drive is no apply: the view stays
    // pending.
    if (manager == nullptr || !manager->WriteTransfer(kStartupClass, false, false))
        return;
    // Reached only after a successful write; the early returns above leave the pending state and
    // the project untouched.
    SetApplyState(false, 0);
    if (IEditingServices* services = GetEditingServices())
        services->SetProjectModified();
}

void CMotionEngineStartUpView::DoDataExchange(CDataExchange* pDX)
{
    CQVXSetupView::DoDataExchange(pDX);
    qvx_drive::MotionEngineStartupSettings* record = Record(1);
    // Loading has to fill the members before the DDX calls put them into the controls, and saving
    // has to read them after those calls, hence the two blocks around the exchange. Values are
    // narrowed to what the buttons can show: a default mode of 3 appears as 0, a source of 3 as 1.
    if (!pDX->m_bSaveAndValidate && record != nullptr) {
        m_mode = record->GetDefaultMode() == 1 ? 1 : 0;
        m_firstEnable = record->GetExecuteSequenceOnFirstEnable() ? 1 : 0;
        m_source = record->GetMotionSelectSource() != 0 ? 1 : 0;
    }
    DDX_Radio(pDX, IDC_MES_INDEXER, m_mode);
    DDX_Check(pDX, IDC_MES_FIRST_ENABLE, m_firstEnable);
    DDX_Radio(pDX, IDC_MES_DIGITAL_INPUTS, m_source);
    DDX_Check(pDX, IDC_MES_ROTARY, m_rotary);
    if (pDX->m_bSaveAndValidate && record != nullptr) {
        // DDX_Radio yields -1 when no button of the group is checked; the record then keeps its
        // mode.
        if (m_mode >= 0)
            record->SetDefaultMode(m_mode);
        record->SetExecuteSequenceOnFirstEnable(m_firstEnable == 1);
        record->SetMotionSelectSource(m_source == 1 ? 1 : 0);
    }
}

void CMotionEngineStartUpView::Refresh()
{
    CQVXSetupView::Refresh();
    // Must come first, since the steps below decide from the members it loads. ModeChanged
    // precedes FirstEnableChanged because it may clear m_firstEnable.
    UpdateData(FALSE);
    ModeChanged();
    FirstEnableChanged();
    RotaryChanged();
}

void CMotionEngineStartUpView::FillSequences()
{
    auto* combo = GetDlgItemAs<CComboBox>(IDC_MES_SEQUENCE);
    if (combo == nullptr)
        return;
    kv_ii::RefreshMoveSources();
    IMotionPanelServices* services = GetMotionPanelServices();
    qvx_drive::MotionCache* cache = services != nullptr ? services->GetMotionCache() : nullptr;
    qvx_drive::MotionEngineStartupSettings* record = Record(1);
    if (cache == nullptr)
        return;
    const int count = cache->GetSequenceSlotCount(motion_engine_start_up_view::kProgramArea);
    for (int slot = 0; slot < count; ++slot) {
        qvx_drive::Sequence* sequence = cache->GetSequence(motion_engine_start_up_view::kProgramArea, slot);
        // Empty slots are skipped, so an item's position is not its slot number: with only slots 0
        // and 2 in use the list has two items, and one of them carries slot 2. Code reading the
        // selection has to go through the item data.
        if (sequence == nullptr)
            continue;
        const int item = combo->AddString(kv_ii::FormatSequenceName(*sequence));
        combo->SetItemData(item, static_cast<DWORD_PTR>(slot));
    }
    // Starts from no selection, so a startup sequence that is not in the list leaves the combo
    // blank while the record keeps its number.
    combo->SetCurSel(-1);
    for (int item = 0; record != nullptr && item < combo->GetCount(); ++item) {
        if (static_cast<int>(combo->GetItemData(item)) == record->GetStartupSequence()) {
            combo->SetCurSel(item);
            break;
        }
    }
}

void CMotionEngineStartUpView::ModeChanged()
{
    auto* combo = GetDlgItemAs<CComboBox>(IDC_MES_SEQUENCE);
    // Emptied in both modes: FillSequences only appends, and in indexer mode the list stays empty.
    if (combo != nullptr)
        combo->ResetContent();
    const bool editable = IsEditable();
    const bool sequencer = m_mode == 1;
    if (sequencer) {
        FillSequences();
    } else if (qvx_drive::MotionEngineStartupSettings* record = Record(1)) {
        // Outside sequencer mode the flag is cleared in the record, the member and the check box
        // together. A box left checked would bring the flag back into the record at the next
        // UpdateData(TRUE).
        if (record->GetExecuteSequenceOnFirstEnable()) {
            record->SetExecuteSequenceOnFirstEnable(false);
            m_firstEnable = 0;
            CheckDlgButton(IDC_MES_FIRST_ENABLE, 0);
        }
    }
    EnableControl(IDC_MES_FIRST_ENABLE, sequencer && editable);
    EnableControl(IDC_MES_SEQUENCE_LABEL, sequencer);
    // The list can be used only when sequencer mode, editing and the first-enable check all hold;
    // FirstEnableChanged repeats the same condition and has to stay in step with this one.
    EnableControl(IDC_MES_SEQUENCE, sequencer && editable && m_firstEnable == 1);
    UpdatePending();
}

void CMotionEngineStartUpView::FirstEnableChanged()
{
    EnableControl(IDC_MES_SEQUENCE, m_mode == 1 && m_firstEnable == 1 && IsEditable());
    UpdatePending();
}

void CMotionEngineStartUpView::RotaryChanged()
{
    const bool rotary = m_rotary == 1;
    for (int id : {IDC_MES_ROLLOVER_LABEL, IDC_MES_ROLLOVER, IDC_MES_ROLLOVER_UNIT})
        EnableControl(id, rotary);
    UpdatePending();
}

void CMotionEngineStartUpView::UpdatePending()
{
    IEditingServices* services = GetEditingServices();
    // Without exclusive access the apply state is left as it stands.
    if (services != nullptr && !services->HasExclusiveAccess())
        return;
    qvx_drive::MotionEngineStartupSettings* edited = Record(1);
    qvx_drive::MotionEngineStartupSettings* drive = Record(0);
    // Compares contents instead of noting that something was touched, so setting a value back to
    // what the drive's record holds clears the pending state again.
    if (edited != nullptr && drive != nullptr)
        SetApplyState(!edited->Equals(*drive), 0);
}

void CMotionEngineStartUpView::OnMode()
{
    UpdateData(TRUE);
    ModeChanged();
}

void CMotionEngineStartUpView::OnFirstEnable()
{
    UpdateData(TRUE);
    FirstEnableChanged();
}

void CMotionEngineStartUpView::OnRotary()
{
    UpdateData(TRUE);
    RotaryChanged();
}

// No other control depends on the source, so this goes straight to the comparison once the
// exchange has stored it.
void CMotionEngineStartUpView::OnSource()
{
    UpdateData(TRUE);
    UpdatePending();
}

void CMotionEngineStartUpView::OnSequence()
{
    UpdateData(TRUE);
    auto* combo = GetDlgItemAs<CComboBox>(IDC_MES_SEQUENCE);
    const int item = combo != nullptr ? combo->GetCurSel() : -1;
    qvx_drive::MotionEngineStartupSettings* record = Record(1);
    // The exchange above does not cover the combo, so its choice is stored here. A missing combo
    // and an empty selection both give -1, which leaves the record's sequence alone and keeps the
    // combo pointer from being used when null.
    if (item >= 0 && record != nullptr)
        record->SetStartupSequence(static_cast<int>(combo->GetItemData(item)));
    UpdatePending();
}
