/*
 * Shows and edits the sequences of a motion program: a combo picks the sequence, a list shows its
 * steps, a palette tree offers step types and a second tree shows the use of the digital inputs
 * and outputs. Choosing a page sets m_area and fills the combo; choosing a sequence replaces
 * m_list, from which the step list is rebuilt. m_selected names the step whose editor is open, and
 * m_selecting keeps the view's own list changes from being taken for the user's. OnInitialUpdate
 * must run before a sequence is selected, and OnCloseView undoes the timer and the subscription.
 */
#include "app/motion/SeqConfigView.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/ControlSignal.h"
#include "app/model/CreateDevice.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveModel.h"
#include "app/model/MotionEngineSettings.h"
#include "app/model/PDIO.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/motion/ActionStep.h"
#include "app/model/motion/Index.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/MotionCreation.h"
#include "app/model/motion/MoveSource.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/Sequence.h"
#include "app/model/motion/SequenceArea.h"
#include "app/model/transfer/MotionProgramSource.h"
#include "app/model/transfer/TransferManager.h"
#include "app/motion/IndexEditDlg.h"
#include "app/motion/MotionPanelServices.h"
#include "app/motion/MotionViewServices.h"
#include "app/motion/MoveEditorContext.h"
#include "app/motion/MoveEditors.h"
#include "app/motion/SeqConfigViewSupport.h"
#include "app/motion/StepEditPanes.h"
#include "app/motion/StepTypeNames.h"
#include "app/resources/PdoMappingResources.h"
#include "app/resources/SeqConfigResources.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/TreeCtrl.h"
#include "platform/ui/VirtualKeys.h"

using namespace kv_resources;

IMPLEMENT_DYNCREATE(CSeqConfigView)

BEGIN_MESSAGE_MAP(CSeqConfigView, CQVXSetupView)
ON_CBN_SELCHANGE(IDC_SEQ_ID, &CSeqConfigView::OnSequenceSelected)
ON_CBN_SELCHANGE(IDC_SEQ_PAGE, &CSeqConfigView::OnPageSelected)
ON_EN_KILLFOCUS(IDC_SEQ_NAME, &CSeqConfigView::OnNameKillFocus)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_SEQ_STEPS, &CSeqConfigView::OnStepSelectionChanged)
ON_NOTIFY(NM_CLICK, IDC_SEQ_STEPS, &CSeqConfigView::OnStepClick)
ON_BN_CLICKED(IDC_SEQ_UP, &CSeqConfigView::MoveSelectedStepUp)
ON_BN_CLICKED(IDC_SEQ_DOWN, &CSeqConfigView::MoveSelectedStepDown)
ON_BN_CLICKED(IDC_SEQ_DELETE, &CSeqConfigView::DeleteSelectedStep)
ON_BN_CLICKED(IDC_SEQ_NEXT_INVALID, &CSeqConfigView::GoToNextInvalidSequence)
ON_BN_CLICKED(IDC_SEQ_RUN, &CSeqConfigView::OnRun)
ON_BN_CLICKED(IDC_SEQ_STOP, &CSeqConfigView::OnStop)
ON_BN_CLICKED(IDC_SEQ_SINGLE_STEP, &CSeqConfigView::OnSingleStep)
ON_NOTIFY(TVN_BEGINDRAG, IDC_SEQ_PALETTE, &CSeqConfigView::OnBeginDragFunction)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
END_MESSAGE_MAP()

CSeqConfigView::CSeqConfigView() : CQVXSetupView(seq_config_view::EnsureTemplate(), 0) {}

// Works with or without an earlier OnCloseView: m_registered is false after it, so the view is not
// unregistered twice. A drag in progress is ended first.
CSeqConfigView::~CSeqConfigView()
{
    if (m_dragging)
        EndDrag();
    if (m_registered)
        kv_ii::UnregisterMoveSubscriber(this);
    DestroyIndexDialog();
    CloseStepEditor();
}

// Packs a palette leaf into one number: group in bits 0 to 4, kind in bits 5 to 10, and, for a
// selector of zero or more, a flag in bit 11, the selector in bits 12 and 13 and the entry in bits
// 14 to 19. Group 2, kind 3, selector 1, entry 4 gives 2 + 96 + 2048 + 4096 + 65536 = 71778. The
// flag is needed to tell selector 0 with entry 0 from no selector.
uint32_t CSeqConfigView::EntryCode(int group, int kind, int selector, int entry)
{
    uint32_t code = static_cast<uint32_t>(group & 0x1F) | static_cast<uint32_t>(kind & 0x3F) << 5;
    if (selector >= 0)
        code |= 1u << 11 | static_cast<uint32_t>(selector & 3) << 12 | static_cast<uint32_t>(entry & 0x3F) << 14;
    return code;
}

CListCtrl& CSeqConfigView::List()
{
    return *GetDlgItemAs<CListCtrl>(IDC_SEQ_STEPS);
}

void CSeqConfigView::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText("Sequences");
    m_cache = seq_config_view::MoveContext()->GetMotionCache();
    SetUpButtons();
    CQVXSetupView::OnInitialUpdate();
    m_palette.SubclassDlgItem(IDC_SEQ_PALETTE, this);
    BuildPalette();
    BuildIoTree();
    if (auto* page = GetDlgItemAs<CComboBox>(IDC_SEQ_PAGE)) {
        const int item = page->AddString("Page 1");
        // The item data is the area number that OnPageSelected puts into m_area.
        page->SetItemData(item, 1);
    }
    SetUpList();
    // Subscribed last, when the trees and the list have been set up, so that an announcement does
    // not meet a half-built view.
    kv_ii::RegisterMoveSubscriber(this);
    m_registered = true;
}

void CSeqConfigView::SetUpButtons()
{
    struct Bitmaps {
        COwnerDrawButton& button;
        int id;
        UINT enabled;
        UINT disabled;
    };
    const Bitmaps buttons[] = {
        {m_up, IDC_SEQ_UP, IDB_MOVE_UP, IDB_MOVE_UP_DISABLED},
        {m_down, IDC_SEQ_DOWN, IDB_MOVE_DOWN, IDB_MOVE_DOWN_DISABLED},
        {m_delete, IDC_SEQ_DELETE, IDB_REMOVE, IDB_REMOVE_DISABLED},
        {m_nextInvalid, IDC_SEQ_NEXT_INVALID, IDB_SEQ_NEXT_INVALID, IDB_SEQ_NEXT_INVALID_DISABLED},
    };
    for (const Bitmaps& b : buttons) {
        // A button that cannot be attached is passed over; the others are still set up.
        if (!b.button.SubclassDlgItem(b.id, this))
            continue;
        // The current enabled state is handed over so that the button starts with the matching
        // bitmap.
        b.button.SetBitmaps(b.button.IsWindowEnabled() != FALSE, b.enabled, b.disabled);
        b.button.SetHoverCursor(IDC_HAND_CURSOR);
    }
}

void CSeqConfigView::SetUpList()
{
    CListCtrl& list = List();
    // These indexes stay valid after the header section is moved below: that changes the display
    // order only, so text is still written to column 0, the number to column 1 and the comment to
    // column 2.
    list.InsertColumn(0, "Step", LVCFMT_LEFT, 175);
    list.InsertColumn(1, "#", LVCFMT_RIGHT, 25);
    list.InsertColumn(2, "Comments", LVCFMT_LEFT, 266);
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    // The position first, then the step and its comment.
    if (QTreeWidget* tree = list.Tree())
        tree->header()->moveSection(1, 0);
    // The image lists are held in members because the list and the header receive plain pointers
    // to them.
    m_stepImages = std::make_unique<CImageList>();
    if (m_stepImages->Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 0) &&
        m_stepImages->Add(CResourceTable::Instance().FindImage(IDB_SEQ_STEP_IMAGES), kSeqImageMask) >= 0)
        list.SetImageList(m_stepImages.get(), LVSIL_SMALL);
    m_headerImages = std::make_unique<CImageList>();
    if (CHeaderCtrl* header = list.GetHeaderCtrl();
        header && m_headerImages->Create(12, 12, ILC_COLOR24 | ILC_MASK, 2, 0) &&
        m_headerImages->Add(CResourceTable::Instance().FindImage(IDB_SEQ_HEADER_IMAGES), kSeqImageMask) >= 0)
        header->SetImageList(m_headerImages.get());
}

void CSeqConfigView::InitView()
{
    SetPendingFlag(false);
    SetHelpContext(736, 784);
    static constexpr int kListed[] = {IDC_SEQ_RUN, IDC_SEQ_STOP, IDC_SEQ_SINGLE_STEP, IDC_SEQ_NEXT_INVALID,
                                      IDC_SEQ_UP,  IDC_SEQ_DOWN, IDC_SEQ_DELETE};
    // IsControlEnabled gives the general answer for these controls; UpdateStepButtons and
    // UpdateInvalidButton add their own conditions.
    AddEnableControls(kListed, static_cast<int>(std::size(kListed)));
}

void CSeqConfigView::BuildPalette()
{
    CTreeCtrl& tree = Palette();
    for (const seq_config_view::PaletteGroup& group : seq_config_view::kGroups) {
        HTREEITEM node = tree.InsertItem(group.text);
        // A group node carries its bare index, while the leaves below it carry a packed EntryCode.
        tree.SetItemData(node, static_cast<DWORD_PTR>(group.index));
        for (const seq_config_view::PaletteLeaf& leaf : seq_config_view::kLeaves) {
            if (leaf.group != group.index)
                continue;
            std::string text;
            // The selector decides where the name comes from: negative for a step type of the
            // group's category, 0 for a bit source, and anything else for a set or clear target.
            if (leaf.selector < 0)
                kv_ii::GetStepTypeName(seq_config_view::kGroupCategory[leaf.group], leaf.kind, text);
            else if (leaf.selector == 0)
                kv_ii::GetBitSourceName(leaf.entry, text);
            else
                kv_ii::GetSetClearTargetName(leaf.entry, text);
            HTREEITEM item = tree.InsertItem(text, node);
            tree.SetItemData(item, EntryCode(leaf.group, leaf.kind, leaf.selector, leaf.entry));
        }
    }
}

namespace seq_config_view {

// One line per digital input or output of the board under its branch, with
// the point's use.
static void BuildIoTreeBranch(CTreeCtrl& tree, HTREEITEM branch, qvx_drive::DriveModel& model, bool outputs)
{
    const qvx_drive::ControlBoardSettings& board = model.GetControlBoard().GetBoard();
    const int32_t kind = outputs ? qvx_drive::kSignalDigitalOutput : qvx_drive::kSignalDigitalInput;
    // Bounded: a count from the drive never makes more lines than the board
    // can have signals.
    const int count = std::clamp<int32_t>(board.GetIoCount(outputs ? qvx_drive::ControlBoardSettings::kIoDigitalOutputs
                                                                   : qvx_drive::ControlBoardSettings::kIoDigitalInputs),
                                          0, qvx_drive::ControlBoardSettings::kMaxIoSignals);
    for (int i = 0; i < count; ++i) {
        const qvx_drive::ControlSignal* signal = board.FindSignal(kind, i);
        auto* point = signal != nullptr
                          ? dynamic_cast<qvx_drive::PDIO*>(
                                model.GetPowerStage().GetDevices().FindDeviceUsingSignal(signal, kSharedList))
                          : nullptr;
        // No signal or no matching device leaves `point` null, which counts as not used so far and
        // leads to the second test.
        bool used = point != nullptr && point->HasFunctions();
        if (!used) {
            // A point no function claims is still in use when another device
            // holds its signal: a device claiming it finds the conflict.
            std::unique_ptr<qvx_drive::Device> probe =
                qvx_drive::CreateDevice(outputs ? qvx_drive::kDevicePDO : qvx_drive::kDevicePDI, 0, i, model);
            if (auto* claim = dynamic_cast<qvx_drive::PDIO*>(probe.get())) {
                // The probe is given a function so that it lays claim to the signal before the
                // conflict is looked up. It is released at the end of the round.
                claim->AddGroup0Function(kClaimingEvent);
                used = model.HasSignalConflict(*claim);
            }
        }
        char text[48];
        // Points are counted from 0 but labelled from 1, so input 0 that is free reads "DI1 -
        // Available".
        std::snprintf(text, sizeof text, "%s%d - %s", outputs ? "DO" : "DI", i + 1, used ? "In Use" : "Available");
        tree.InsertItem(text, branch);
    }
}

}  // namespace seq_config_view

void CSeqConfigView::BuildIoTree()
{
    // Built once: an assignment made elsewhere shows when the view opens again.
    auto* tree = GetDlgItemAs<CTreeCtrl>(IDC_SEQ_IO_TREE);
    IEditingServices* editing = GetEditingServices();
    qvx_drive::TransferManager* manager = editing != nullptr ? editing->GetTransferManager() : nullptr;
    if (tree == nullptr || manager == nullptr)
        return;
    // The three classes are requested before the model is used, since the branches read the board
    // and its devices from it.
    for (int cls : {seq_config_view::kControlBoardClass, seq_config_view::kControlBoardFirmwareClass,
                    seq_config_view::kPDIOClass})
        manager->EnsureTransfer(cls);
    qvx_drive::DriveModel* model = manager->GetDriveModel();
    if (model == nullptr)
        return;
    seq_config_view::BuildIoTreeBranch(*tree, tree->InsertItem("Inputs"), *model, false);
    seq_config_view::BuildIoTreeBranch(*tree, tree->InsertItem("Outputs"), *model, true);
}

// The sequence number comes from the item data, not from the item's place; -1 means that nothing
// is selected or the combo is missing.
int CSeqConfigView::ShownNumber()
{
    auto* combo = GetDlgItemAs<CComboBox>(IDC_SEQ_ID);
    const int item = combo != nullptr ? combo->GetCurSel() : CB_ERR;
    return item == CB_ERR ? -1 : static_cast<int>(combo->GetItemData(item));
}

// Claims the motion program for this view, makes sure a page is chosen and then shows the
// sequence. If another editor holds the program, the number is kept in m_requested and nothing
// else happens, so the timer is not started here either.
void CSeqConfigView::SelectSequence(int sequence)
{
    IMotionViewServices* services = GetMotionViewServices();
    if (kv_drive::MotionProgramSource* source = services != nullptr ? services->GetMotionProgramSource() : nullptr) {
        // Another editor of the program holds it: the sequence waits until
        // the program is reloaded. The view's own index pane is this editor.
        void* active = source->GetCurrentMove();
        if (active != nullptr && active != static_cast<void*>(this) && active != static_cast<void*>(m_indexDlg.get())) {
            m_requested = sequence;
            return;
        }
        source->SetCurrentMove(this);
    }
    auto* page = GetDlgItemAs<CComboBox>(IDC_SEQ_PAGE);
    // Needed the first time only: the combo has no items until a page is chosen. OnPageSelected
    // fills it and shows its first item, after which the requested sequence is selected below.
    if (page != nullptr && page->GetCount() > 0 && page->GetCurSel() == CB_ERR) {
        page->SetCurSel(0);
        OnPageSelected();
    }
    auto* combo = GetDlgItemAs<CComboBox>(IDC_SEQ_ID);
    // A sequence already on display is left alone, because selecting it again would close the step
    // editor and drop the selected step.
    if (combo != nullptr && sequence >= 0 && sequence < combo->GetCount() && ShownNumber() != sequence) {
        combo->SetCurSel(sequence);
        OnSequenceSelected();
    }
    // The flag prevents a second start; OnCloseView clears it together with the timer.
    if (!m_timerRunning) {
        SetTimer(kTimerId, kPeriod);
        m_timerRunning = true;
    }
}

void CSeqConfigView::OnPageSelected()
{
    auto* page = GetDlgItemAs<CComboBox>(IDC_SEQ_PAGE);
    const int item = page != nullptr ? page->GetCurSel() : CB_ERR;
    if (item == CB_ERR)
        return;
    // Must be set before the combo is filled, as FillSequenceCombo reads the sequences of m_area.
    m_area = static_cast<int>(page->GetItemData(item));
    FillSequenceCombo();
    if (auto* combo = GetDlgItemAs<CComboBox>(IDC_SEQ_ID); combo != nullptr && combo->GetCount() > 0)
        combo->SetCurSel(0);
    OnSequenceSelected();
}

void CSeqConfigView::FillSequenceCombo()
{
    kv_ii::RefreshMoveSources();
    auto* combo = GetDlgItemAs<CComboBox>(IDC_SEQ_ID);
    if (combo == nullptr || m_cache == nullptr)
        return;
    // This also drops the selection, so callers select an item afterwards.
    combo->ResetContent();
    for (int number = 0; number < 16; ++number) {
        qvx_drive::Sequence* sequence = m_cache->GetSequence(m_area, number);
        // A missing sequence still gets an empty line. That keeps item n equal to sequence n, on
        // which SelectSequence, OnNameKillFocus and GoToNextInvalidSequence rely when they pass a
        // number to SetCurSel.
        const int item = combo->AddString(sequence != nullptr ? kv_ii::FormatSequenceName(*sequence) : std::string());
        combo->SetItemData(item, static_cast<DWORD_PTR>(number));
    }
}

void CSeqConfigView::OnSequenceSelected()
{
    const int number = ShownNumber();
    // The editor belongs to a step of the old list, so it is closed and the selection cleared
    // before m_list is replaced.
    CloseStepEditor();
    m_selected = -1;
    // With no sequence selected the list is null, and the calls below then show no steps and an
    // empty name.
    m_list = number >= 0 ? std::make_unique<SequenceStepList>(m_cache, m_area, number, this) : nullptr;
    FillStepList();
    if (auto* name = GetDlgItemAs<CEdit>(IDC_SEQ_NAME))
        name->SetWindowText(m_list != nullptr ? m_list->GetName() : std::string());
    UpdateStepButtons();
}

void CSeqConfigView::OnNameKillFocus()
{
    if (m_list == nullptr)
        return;
    auto* name = GetDlgItemAs<CEdit>(IDC_SEQ_NAME);
    if (name == nullptr)
        return;
    // Taken before FillSequenceCombo empties the combo, after which ShownNumber could no longer
    // tell it.
    const int number = ShownNumber();
    // The view refreshes itself; its own announcement of the name is not
    // taken back in.
    m_suspended = true;
    m_list->SetName(name->GetWindowText());
    FillSequenceCombo();
    m_suspended = false;
    // Only the combo's selection is restored. OnSequenceSelected is not called, so the steps and
    // an open step editor stay as they are.
    if (auto* combo = GetDlgItemAs<CComboBox>(IDC_SEQ_ID))
        combo->SetCurSel(number);
}

void CSeqConfigView::FillStepList()
{
    CListCtrl& list = List();
    // Deleting rows can report selection changes; the flag makes OnStepSelectionChanged ignore
    // them.
    m_selecting = true;
    list.DeleteAllItems();
    m_selecting = false;
    const int count = m_list != nullptr ? m_list->GetStepCount() : 0;
    for (int i = 0; i < count; ++i) {
        std::string text;
        std::string comment;
        m_list->Describe(i, text, comment, PendingIndex());
        const int item = list.InsertItem(i, text, seq_config_view::kImageStep);
        // Shown from 1: the step at index 0 has number 1.
        list.SetItemText(item, 1, std::to_string(i + 1));
        list.SetItemText(item, 2, comment);
        UpdateStepImage(i);
    }
    UpdateInvalidButton();
    UpdateStorageUsage();
}

// Rewrites the rows in place, which keeps the selection that FillStepList would lose. The number
// column is skipped because positions do not change here. It needs one row per step; after steps
// are added or removed, FillStepList is the one to call.
void CSeqConfigView::RefreshStepTexts()
{
    CListCtrl& list = List();
    for (int i = 0; m_list != nullptr && i < list.GetItemCount(); ++i) {
        std::string text;
        std::string comment;
        m_list->Describe(i, text, comment, PendingIndex());
        list.SetItemText(i, 0, text);
        list.SetItemText(i, 2, comment);
        UpdateStepImage(i);
    }
    UpdateInvalidButton();
    UpdateStorageUsage();
}

// Picks one image per step by priority: invalid first, then executing, then breakpoint, and
// otherwise the plain step. An invalid step therefore does not show its breakpoint.
void CSeqConfigView::UpdateStepImage(int index)
{
    if (m_list == nullptr || index < 0 || index >= m_list->GetStepCount())
        return;
    int image = seq_config_view::kImageStep;
    qvx_drive::SequenceArea* area = m_cache != nullptr ? m_cache->GetArea(m_area) : nullptr;
    qvx_drive::MotionEngineCommander* engine = seq_config_view::Engine();
    if (!m_list->IsStepValid(index, PendingIndex())) {
        image = seq_config_view::kImageInvalid;
    } else if (m_runState != 2 && engine != nullptr && engine->GetMotionEngineSettings().GetEngineValue1() != 0 &&
               engine->GetMotionEngineSettings().GetEngineWordLow() == ShownNumber() &&
               seq_config_view::CurrentStep(engine->GetMotionEngineSettings()) == index) {
        image = seq_config_view::kImageExecuting;
        // Selecting the executing row must not open its editor, so the flag is raised around the
        // call. The old value is restored, not simply false, because a caller may have raised the
        // flag already.
        const bool selecting = m_selecting;
        m_selecting = true;
        List().SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_selecting = selecting;
    } else if (area != nullptr && area->FindBreakpoint(m_list->GetStepAt(index)))
        image = seq_config_view::kImageBreakpoint;
    List().SetItem(index, 0, LVIF_IMAGE, nullptr, image, 0, 0, 0);
}

void CSeqConfigView::UpdateStorageUsage()
{
    IMotionViewServices* services = GetMotionViewServices();
    const int used = services != nullptr ? services->GetAreaWords(m_area, -1) : 0;
    const int capacity = m_cache != nullptr ? m_cache->AreaCapacity() : 0;
    // A cache whose header was never read has no capacity: nothing is in
    // use of it and nothing can be added.
    const int percent = capacity > 0 ? static_cast<int>(used * 100.0 / capacity + 0.5) : 0;
    if (auto* edit = GetDlgItemAs<CEdit>(IDC_SEQ_USED))
        edit->SetWindowText(std::to_string(percent) + "%");
}

bool CSeqConfigView::CanAddStep()
{
    if (m_list == nullptr || m_cache == nullptr || !IsEditable() || !IsIdleNow())
        return false;
    IMotionViewServices* services = GetMotionViewServices();
    // Measured as the image will be written, the shown sequence's table
    // entry included: the head room is the largest record, so whatever step
    // is added still fits.
    const int used = services != nullptr ? services->GetAreaWords(m_area, ShownNumber()) : 0;
    // Strictly greater, so a step is refused when the free room just equals the head room. A
    // capacity of 0 refuses every step.
    return m_cache->AreaCapacity() > used + kHeadRoom && m_list->GetStepCount() < kMaxSteps;
}

void CSeqConfigView::SelectItem(int index)
{
    CListCtrl& list = List();
    // An index outside the list, such as -1, clears m_selected and disables the step buttons, but
    // leaves the rows and an open editor alone.
    if (index < 0 || index >= list.GetItemCount()) {
        m_selected = -1;
        UpdateStepButtons();
        return;
    }
    list.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The call above may already have run OnStepSelectionChanged, which sets m_selected and opens
    // the editor. The comparison keeps the editor from being opened twice, yet still opens it when
    // m_selecting held the handler back.
    if (m_selected != index) {
        m_selected = index;
        ShowStepEditor(m_list->GetStepAt(index));
    }
    UpdateStepButtons();
}

void CSeqConfigView::OnStepSelectionChanged(NMHDR*, LRESULT* result)
{
    if (result != nullptr)
        *result = 0;
    if (m_selecting || m_list == nullptr)
        return;
    const int item = List().GetNextItem(-1, LVNI_SELECTED);
    // One selection change can be reported several times, for the row that loses it and the row
    // that gains it; a repeat without a new result ends here.
    if (item == m_selected)
        return;
    // Raised while the editor is swapped, so that list changes made meanwhile do not enter this
    // handler again.
    m_selecting = true;
    m_selected = item;
    if (item < 0)
        CloseStepEditor();
    else
        ShowStepEditor(m_list->GetStepAt(item));
    m_selecting = false;
    UpdateStepButtons();
}

// The first step cannot move up and the last cannot move down: of three steps, index 0 has only
// Down and index 2 only Up. Nothing is enabled without a selected row or when the view is not
// editable.
void CSeqConfigView::UpdateStepButtons()
{
    const int count = List().GetItemCount();
    const bool selected = m_selected >= 0 && m_selected < count;
    const bool editable = IsEditable();
    EnableControl(IDC_SEQ_UP, editable && selected && m_selected > 0);
    EnableControl(IDC_SEQ_DOWN, editable && selected && m_selected < count - 1);
    EnableControl(IDC_SEQ_DELETE, editable && selected);
}

void CSeqConfigView::UpdateInvalidButton()
{
    // With a cache, the button follows the validator's verdict once the steps of m_area have been
    // visited, whatever VisitSteps itself returns. The whole area counts, not just the shown
    // sequence.
    qvx_drive::MotionCache::StepValidator validator;
    const bool valid = m_cache == nullptr || m_cache->VisitSteps(m_area, validator) || validator.IsValid();
    EnableControl(IDC_SEQ_NEXT_INVALID, !valid || !validator.IsValid());
    UpdateRunButtons();
}

bool CSeqConfigView::IsControlEnabled(int controlId)
{
    // Run, Stop and Single Step stay enabled while the engine is busy, when they are needed; the
    // other controls wait until it is idle.
    if (controlId == IDC_SEQ_RUN || controlId == IDC_SEQ_STOP || controlId == IDC_SEQ_SINGLE_STEP)
        return true;
    return IsIdleNow();
}

// Refuses to apply while the engine is not idle or has one of the listed statuses, with a message
// for each case, and leaves the rest to the base. Statuses 7, 12 and 13 pass. Without an engine
// the status is taken as 0, which passes too.
bool CSeqConfigView::IsDataValid()
{
    if (!IsIdleNow()) {
        AfxMessageBox(seq_config_view::kApplyWhileExecuting, MB_OK);
        return false;
    }
    qvx_drive::MotionEngineCommander* engine = seq_config_view::Engine();
    const int status = engine != nullptr ? engine->GetMotionEngineSettings().GetStatus() : 0;
    if ((status >= 4 && status <= 6) || (status >= 8 && status <= 11) || status == 14) {
        AfxMessageBox(seq_config_view::kApplyWhileFaulted, MB_OK);
        return false;
    }
    return CQVXSetupView::IsDataValid();
}

void CSeqConfigView::GoToNextInvalidSequence()
{
    if (m_cache == nullptr)
        return;
    qvx_drive::MotionCache::StepValidator validator;
    m_cache->VisitSteps(m_area, validator);
    const std::vector<qvx_drive::Sequence*>& invalid = validator.GetInvalidSequences();
    if (invalid.empty())
        return;
    const int current = ShownNumber();
    // Starts with the first invalid sequence, so the search wraps round: with 2, 5 and 9 invalid,
    // 5 leads to 9 and 9 leads back to 2. The first larger number wins, which is the nearest one
    // when the list is in ascending order.
    int target = invalid.front()->GetNumber();
    for (qvx_drive::Sequence* sequence : invalid) {
        if (sequence->GetNumber() > current) {
            target = sequence->GetNumber();
            break;
        }
    }
    if (auto* combo = GetDlgItemAs<CComboBox>(IDC_SEQ_ID))
        combo->SetCurSel(target);
    OnSequenceSelected();
}

void CSeqConfigView::Refresh()
{
    CQVXSetupView::Refresh();
    // Must follow the base call: IsControlEnabled answers for Up, Down and Delete from the idle
    // state alone, so the rules about the selected row are applied again here.
    UpdateStepButtons();
}

void CSeqConfigView::OnUpdate(CView* sender, LPARAM hint, void* object)
{
    // An open index pane is given the current unit labels before the view handles the update
    // itself.
    if (m_indexDlg != nullptr) {
        if (CUserUnitsTranslation* units = GetUserUnitsTranslation())
            m_indexDlg->SetUnitTexts(units->GetPositionUnitLabel(), units->GetVelocityUnitLabel());
    }
    CQVXSetupView::OnUpdate(sender, hint, object);
}

BOOL CSeqConfigView::PreTranslateMessage(MSG* message)
{
    // Keys are taken over only when the step list is the target and editing is possible now.
    // Delete pressed in the name edit thus still reaches that edit.
    if (message != nullptr && message->message == WM_KEYDOWN && m_list != nullptr &&
        message->hwnd == List().GetSafeHwnd() && IsEditableNow()) {
        const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        if (message->wParam == VK_DELETE) {
            DeleteSelectedStep();
            // TRUE marks the key as handled, so the list does not act on it as well; a plain Up or
            // Down falls through to the base and moves the selection as usual.
            return TRUE;
        }
        if (control && message->wParam == VK_UP) {
            MoveSelectedStepUp();
            return TRUE;
        }
        if (control && message->wParam == VK_DOWN) {
            MoveSelectedStepDown();
            return TRUE;
        }
    }
    return CQVXSetupView::PreTranslateMessage(message);
}

// Stores the motion program first and the storage area only if that succeeded, so at most one
// message appears. The project is marked as modified in either case, and the result goes to
// SetApplyState.
void CSeqConfigView::OnApply()
{
    IMotionViewServices* services = GetMotionViewServices();
    bool failed = false;
    if (services == nullptr || !services->StoreMotionProgram()) {
        AfxMessageBox(seq_config_view::kProgramFailed, MB_OK | MB_ICONERROR);
        failed = true;
    } else if (!services->StoreStorageArea()) {
        AfxMessageBox(seq_config_view::kStorageFailed, MB_OK | MB_ICONERROR);
        failed = true;
    }
    if (IEditingServices* editing = GetEditingServices())
        editing->SetProjectModified();
    SetApplyState(failed, 0);
}

// The flags are cleared with what they stand for, so a second call or the destructor does not
// repeat the work, and a later SelectSequence can start the timer again. The index dialog and the
// step editor are closed before the index tables are loaded again.
void CSeqConfigView::OnCloseView()
{
    if (m_timerRunning) {
        KillTimer(kTimerId);
        m_timerRunning = false;
    }
    DestroyIndexDialog();
    CloseStepEditor();
    if (m_registered) {
        kv_ii::UnregisterMoveSubscriber(this);
        m_registered = false;
    }
    IMotionViewServices* services = GetMotionViewServices();
    if (kv_drive::MotionProgramSource* source = services != nullptr ? services->GetMotionProgramSource() : nullptr)
        source->LoadIndexTables();
}
