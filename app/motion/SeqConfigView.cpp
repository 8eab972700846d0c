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

namespace {
namespace seq_config_view {

constexpr const char* kProgramFailed = "Could not save sequences.";
constexpr const char* kStorageFailed = "Could not save display-only data.\nNote: Sequences will execute!";
constexpr const char* kClearRefused = "Cannot clear this sequence, which is referenced\nby a Start, Wait or Test.";
constexpr const char* kDeleteRefused = "Cannot delete this step, which is referenced\nby a Jump, Start, Wait or Test.";

// The list's images: an ordinary step, an invalid one, one carrying a
// breakpoint.
constexpr int kImageStep = 0;
constexpr int kImageInvalid = 1;
constexpr int kImageBreakpoint = 2;
constexpr int kImageExecuting = 3;

constexpr const char* kBothBreakpoints = "Both breakpoints are in use.";
constexpr const char* kRunFailed = "Could not run sequence.";
constexpr const char* kStartFailed = "Could not start sequence.";
constexpr const char* kApplyWhileExecuting = "Cannot apply changes while the Motion Engine is executing.";
constexpr const char* kApplyWhileFaulted = "Cannot apply changes while the Motion Engine is faulted.";

qvx_drive::MotionEngineCommander* Engine()
{
    IMotionPanelServices* services = GetMotionPanelServices();
    return services != nullptr ? services->GetMotionEngineCommander() : nullptr;
}

// The engine's current step: the step word's second byte.
int CurrentStep(const qvx_drive::MotionEngineSettings& settings)
{
    return settings.GetEngineValue1() >> 8 & 0xFF;
}

constexpr int kGroupCategory[] = {0, 1, 2, 1, 1};

// The transfers the I/O tree reads: the control board, its firmware and the
// digital inputs' and outputs' functions; their devices are in the shared list.
constexpr int kControlBoardClass = 8;
constexpr int kControlBoardFirmwareClass = 9;
constexpr int kPDIOClass = 28;
constexpr int kSharedList = 2;
// A drive event a probe device takes so that it claims its point's signal.
constexpr int32_t kClaimingEvent = 39;

struct PaletteGroup {
    const char* text;
    int index;
};
struct PaletteLeaf {
    int group;
    int kind;
    int selector;  // -1: the step-type name; 0 bit sources, 1 Set/Clear targets
    int entry;
};

constexpr PaletteGroup kGroups[] = {{"Motion", 0}, {"Sequence", 1}, {"If/Then", 3}, {"Wait For", 4}, {"Set/Clear", 2}};
constexpr PaletteLeaf kLeaves[] = {
    {0, 1, -1, 0},  {0, 2, -1, 0},  {1, 6, -1, 0}, {1, 7, -1, 0}, {1, 9, -1, 0}, {1, 10, -1, 0},
    {3, 16, 0, 3},  {3, 16, 0, 0},  {3, 16, 1, 1}, {4, 12, 0, 3}, {4, 12, 0, 0}, {4, 12, 0, 2},
    {4, 14, -1, 0}, {4, 13, -1, 0}, {2, 24, 1, 0}, {2, 24, 1, 1},
};

UINT EnsureTemplate()
{
    EnsureSeqConfigResources();
    return IDD_SEQ_CONFIG;
}

kv_ii::IMoveEditorContext* MoveContext()
{
    IMotionViewServices* services = GetMotionViewServices();
    kv_ii::IMoveEditorContext* context = services != nullptr ? services->GetMoveEditorContext() : nullptr;
    return context != nullptr ? context : &kv_ii::GetApplicationMoveEditorContext();
}

bool IsMoveStep(const qvx_drive::Step* step)
{
    return step != nullptr && step->GetCategory() == qvx_drive::kMotionCategory &&
           step->GetMotionKind() == qvx_drive::kMoveKind;
}

qvx_drive::Action* ActionOf(qvx_drive::Step* step)
{
    auto* action = dynamic_cast<qvx_drive::ActionStep*>(step);
    return action != nullptr ? action->GetAction() : nullptr;
}

CRect PlaceOf(CWnd& view, int id)
{
    CRect place;
    if (CWnd* placeholder = view.GetDlgItem(id)) {
        placeholder->GetWindowRect(&place);
        view.ScreenToClient(&place);
    }
    return place;
}

}  // namespace seq_config_view
}  // namespace

// ---- SequenceStepList ----

SequenceStepList::SequenceStepList(qvx_drive::MotionCache* cache, int area, int number, CWnd* owner)
    : m_cache(cache),
      m_area(area),
      m_number(number),
      m_owner(owner)
{
}

qvx_drive::Sequence* SequenceStepList::GetSequence() const
{
    return m_cache != nullptr ? m_cache->GetSequence(m_area, m_number) : nullptr;
}

int SequenceStepList::GetStepCount() const
{
    qvx_drive::Sequence* sequence = GetSequence();
    return sequence != nullptr ? sequence->GetStepCount() : 0;
}

qvx_drive::Step* SequenceStepList::GetStepAt(int index) const
{
    qvx_drive::Sequence* sequence = GetSequence();
    return sequence != nullptr ? sequence->GetStep(index) : nullptr;
}

void SequenceStepList::Describe(int index, std::string& text, std::string& comment) const
{
    text.clear();
    comment.clear();
    qvx_drive::Step* step = GetStepAt(index);
    if (step == nullptr)
        return;
    if (step->GetCategory() == qvx_drive::kInvalidCategory) {
        text = "Invalid";
        return;
    }
    if (seq_config_view::IsMoveStep(step)) {
        auto* move = dynamic_cast<qvx_drive::Index*>(static_cast<qvx_drive::MoveStep*>(step)->GetMove());
        if (move == nullptr) {
            text = "Invalid";
            return;
        }
        std::string name = move->GetName();
        if (name.empty())
            kv_ii::GetIndexTypeText(static_cast<int>(move->GetIndexType()), name);
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, "%s (Index %d)", name.c_str(), static_cast<int>(move->GetNumber()));
        text = buffer;
        comment = move->GetSecondName();
        return;
    }
    qvx_drive::Action* action = seq_config_view::ActionOf(step);
    std::unique_ptr<kv_ii::ActionEditor> editor = action != nullptr ? kv_ii::CreateActionEditor(action) : nullptr;
    if (editor == nullptr) {
        text = "Unsupported";
    } else {
        editor->SetContext(m_cache, m_area, GetSequence());
        editor->GetStepText(text);
    }
    if (action != nullptr)
        comment = action->GetComment();
}

bool SequenceStepList::IsStepValid(int index) const
{
    qvx_drive::Step* step = GetStepAt(index);
    if (step == nullptr || step->GetCategory() == qvx_drive::kInvalidCategory)
        return false;
    if (seq_config_view::IsMoveStep(step)) {
        qvx_drive::Move* move = static_cast<qvx_drive::MoveStep*>(step)->GetMove();
        return move != nullptr && move->IsValid();
    }
    qvx_drive::Action* action = seq_config_view::ActionOf(step);
    return action != nullptr && action->IsValid();
}

std::unique_ptr<qvx_drive::Step> SequenceStepList::RemoveAt(int index)
{
    qvx_drive::Sequence* sequence = GetSequence();
    if (sequence == nullptr)
        return nullptr;
    std::unique_ptr<qvx_drive::Step> step = sequence->TakeStep(index);
    if (step != nullptr)
        SetModified();
    return step;
}

void SequenceStepList::InsertAt(std::unique_ptr<qvx_drive::Step> step, int position)
{
    qvx_drive::Sequence* sequence = GetSequence();
    if (sequence == nullptr || step == nullptr || position > sequence->GetStepCount())
        return;
    if (position < 0)
        sequence->AppendStep(std::move(step));
    else
        sequence->InsertStep(position, std::move(step));
    SetModified();
}

std::string SequenceStepList::GetName() const
{
    qvx_drive::Sequence* sequence = GetSequence();
    return sequence != nullptr ? sequence->GetName() : std::string();
}

void SequenceStepList::SetName(const std::string& text)
{
    qvx_drive::Sequence* sequence = GetSequence();
    if (sequence == nullptr || sequence->GetName() == text)
        return;
    sequence->SetName(text);
    SetModified();
    kv_ii::NotifyAllMoveSubscribers();
}

void SequenceStepList::SetModified()
{
    if (IEditingServices* editing = GetEditingServices())
        editing->SetProjectModified();
    if (m_cache != nullptr)
        m_cache->SetModified();
    if (m_owner != nullptr && m_owner->GetSafeHwnd() != nullptr)
        m_owner->SendMessage(WM_DATA_CHANGED, 1, 0);
}

// ---- the view ----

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

CSeqConfigView::~CSeqConfigView()
{
    if (m_dragging)
        EndDrag();
    if (m_registered)
        kv_ii::UnregisterMoveSubscriber(this);
    CloseStepEditor();
}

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
        page->SetItemData(item, 1);
    }
    SetUpList();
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
        if (!b.button.SubclassDlgItem(b.id, this))
            continue;
        b.button.SetBitmaps(b.button.IsWindowEnabled() != FALSE, b.enabled, b.disabled);
        b.button.SetHoverCursor(IDC_HAND_CURSOR);
    }
}

void CSeqConfigView::SetUpList()
{
    CListCtrl& list = List();
    list.InsertColumn(0, "Step", LVCFMT_LEFT, 175);
    list.InsertColumn(1, "#", LVCFMT_RIGHT, 25);
    list.InsertColumn(2, "Comments", LVCFMT_LEFT, 266);
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    // The position first, then the step and its comment.
    if (QTreeWidget* tree = list.Tree())
        tree->header()->moveSection(1, 0);
    m_stepImages = std::make_unique<CImageList>();
    if (m_stepImages->Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 0) &&
        m_stepImages->Add(CResourceTable::Instance().FindImage(IDB_SEQ_STEP_IMAGES), kSeqImageMask) >= 0)
        list.SetImageList(m_stepImages.get(), LVSIL_SMALL);
}

void CSeqConfigView::InitView()
{
    SetPendingFlag(false);
    SetHelpContext(736, 784);
    static constexpr int kListed[] = {IDC_SEQ_RUN, IDC_SEQ_STOP, IDC_SEQ_SINGLE_STEP, IDC_SEQ_NEXT_INVALID,
                                      IDC_SEQ_UP,  IDC_SEQ_DOWN, IDC_SEQ_DELETE};
    AddEnableControls(kListed, static_cast<int>(std::size(kListed)));
}

void CSeqConfigView::BuildPalette()
{
    CTreeCtrl& tree = Palette();
    for (const seq_config_view::PaletteGroup& group : seq_config_view::kGroups) {
        HTREEITEM node = tree.InsertItem(group.text);
        tree.SetItemData(node, static_cast<DWORD_PTR>(group.index));
        for (const seq_config_view::PaletteLeaf& leaf : seq_config_view::kLeaves) {
            if (leaf.group != group.index)
                continue;
            std::string text;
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

namespace {
namespace seq_config_view {

// One line per digital input or output of the board under its branch, with
// the point's use.
void BuildIoTreeBranch(CTreeCtrl& tree, HTREEITEM branch, qvx_drive::DriveModel& model, bool outputs)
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
        bool used = point != nullptr && point->HasFunctions();
        if (!used) {
            // A point no function claims is still in use when another device
            // holds its signal: a device claiming it finds the conflict.
            std::unique_ptr<qvx_drive::Device> probe =
                qvx_drive::CreateDevice(outputs ? qvx_drive::kDevicePDO : qvx_drive::kDevicePDI, 0, i, model);
            if (auto* claim = dynamic_cast<qvx_drive::PDIO*>(probe.get())) {
                claim->AddGroup0Function(kClaimingEvent);
                used = model.HasSignalConflict(*claim);
            }
        }
        char text[48];
        std::snprintf(text, sizeof text, "%s%d - %s", outputs ? "DO" : "DI", i + 1, used ? "In Use" : "Available");
        tree.InsertItem(text, branch);
    }
}

}  // namespace seq_config_view
}  // namespace

void CSeqConfigView::BuildIoTree()
{
    // Built once: an assignment made elsewhere shows when the view opens again.
    auto* tree = GetDlgItemAs<CTreeCtrl>(IDC_SEQ_IO_TREE);
    IEditingServices* editing = GetEditingServices();
    qvx_drive::TransferManager* manager = editing != nullptr ? editing->GetTransferManager() : nullptr;
    if (tree == nullptr || manager == nullptr)
        return;
    for (int cls : {seq_config_view::kControlBoardClass, seq_config_view::kControlBoardFirmwareClass,
                    seq_config_view::kPDIOClass})
        manager->EnsureTransfer(cls);
    qvx_drive::DriveModel* model = manager->GetDriveModel();
    if (model == nullptr)
        return;
    seq_config_view::BuildIoTreeBranch(*tree, tree->InsertItem("Inputs"), *model, false);
    seq_config_view::BuildIoTreeBranch(*tree, tree->InsertItem("Outputs"), *model, true);
}

int CSeqConfigView::ShownNumber()
{
    auto* combo = GetDlgItemAs<CComboBox>(IDC_SEQ_ID);
    const int item = combo != nullptr ? combo->GetCurSel() : CB_ERR;
    return item == CB_ERR ? -1 : static_cast<int>(combo->GetItemData(item));
}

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
    if (page != nullptr && page->GetCount() > 0 && page->GetCurSel() == CB_ERR) {
        page->SetCurSel(0);
        OnPageSelected();
    }
    auto* combo = GetDlgItemAs<CComboBox>(IDC_SEQ_ID);
    if (combo != nullptr && sequence >= 0 && sequence < combo->GetCount() && ShownNumber() != sequence) {
        combo->SetCurSel(sequence);
        OnSequenceSelected();
    }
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
    combo->ResetContent();
    for (int number = 0; number < 16; ++number) {
        qvx_drive::Sequence* sequence = m_cache->GetSequence(m_area, number);
        const int item = combo->AddString(sequence != nullptr ? kv_ii::FormatSequenceName(*sequence) : std::string());
        combo->SetItemData(item, static_cast<DWORD_PTR>(number));
    }
}

void CSeqConfigView::OnSequenceSelected()
{
    const int number = ShownNumber();
    CloseStepEditor();
    m_selected = -1;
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
    const int number = ShownNumber();
    // The view refreshes itself; its own announcement of the name is not
    // taken back in.
    m_suspended = true;
    m_list->SetName(name->GetWindowText());
    FillSequenceCombo();
    m_suspended = false;
    if (auto* combo = GetDlgItemAs<CComboBox>(IDC_SEQ_ID))
        combo->SetCurSel(number);
}

void CSeqConfigView::FillStepList()
{
    CListCtrl& list = List();
    m_selecting = true;
    list.DeleteAllItems();
    m_selecting = false;
    const int count = m_list != nullptr ? m_list->GetStepCount() : 0;
    for (int i = 0; i < count; ++i) {
        std::string text;
        std::string comment;
        m_list->Describe(i, text, comment);
        const int item = list.InsertItem(i, text, seq_config_view::kImageStep);
        list.SetItemText(item, 1, std::to_string(i + 1));
        list.SetItemText(item, 2, comment);
        UpdateStepImage(i);
    }
    UpdateInvalidButton();
    UpdateStorageUsage();
}

void CSeqConfigView::RefreshStepTexts()
{
    CListCtrl& list = List();
    for (int i = 0; m_list != nullptr && i < list.GetItemCount(); ++i) {
        std::string text;
        std::string comment;
        m_list->Describe(i, text, comment);
        list.SetItemText(i, 0, text);
        list.SetItemText(i, 2, comment);
        UpdateStepImage(i);
    }
    UpdateInvalidButton();
    UpdateStorageUsage();
}

void CSeqConfigView::UpdateStepImage(int index)
{
    if (m_list == nullptr || index < 0 || index >= m_list->GetStepCount())
        return;
    int image = seq_config_view::kImageStep;
    qvx_drive::SequenceArea* area = m_cache != nullptr ? m_cache->GetArea(m_area) : nullptr;
    qvx_drive::MotionEngineCommander* engine = seq_config_view::Engine();
    if (!m_list->IsStepValid(index)) {
        image = seq_config_view::kImageInvalid;
    } else if (m_runState != 2 && engine != nullptr && engine->GetMotionEngineSettings().GetEngineValue1() != 0 &&
               engine->GetMotionEngineSettings().GetEngineWordLow() == ShownNumber() &&
               seq_config_view::CurrentStep(engine->GetMotionEngineSettings()) == index) {
        image = seq_config_view::kImageExecuting;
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
    return m_cache->AreaCapacity() > used + kHeadRoom && m_list->GetStepCount() < kMaxSteps;
}

std::unique_ptr<qvx_drive::Step> CSeqConfigView::CreateIndexMoveStep()
{
    kv_ii::RefreshMoveSources();
    qvx_drive::Sequence* table = m_cache->GetSequence(0, 0);
    qvx_drive::Move* move = nullptr;
    if (table != nullptr && table->GetStepCount() > 0) {
        auto* first = dynamic_cast<qvx_drive::MoveStep*>(table->GetStep(0));
        move = first != nullptr ? first->GetMove() : nullptr;
    }
    if (move == nullptr && table != nullptr) {
        auto owner = std::make_unique<qvx_drive::MoveStep>();
        owner->SetMove(qvx_drive::CreateIndexMove(1, 0, 0));
        move = owner->GetMove();
        table->AppendStep(std::move(owner));
    }
    auto step = std::make_unique<qvx_drive::MoveStep>();
    step->SetMoveRef(move);
    return step;
}

void CSeqConfigView::OnBeginDragFunction(NMHDR* header, LRESULT* result)
{
    if (result != nullptr)
        *result = 0;
    const auto* notify = reinterpret_cast<const NMTREEVIEW*>(header);
    HTREEITEM item = notify != nullptr ? notify->itemNew.hItem : nullptr;
    // Groups hold the leaves and do not drag; beyond the add limit the
    // palette does not drag at all.
    if (item == nullptr || m_palette.ItemHasChildren(item) || !CanAddStep())
        return;
    if (m_dragging)
        EndDrag();
    m_dragImage.reset(m_palette.CreateDragImageEx(item));
    if (m_dragImage != nullptr) {
        m_dragImage->BeginDrag(0, CPoint(8, 8));
        CPoint point = notify->ptDrag;
        m_palette.ClientToScreen(&point);
        CImageList::DragEnter(nullptr, point);
    }
    m_dragging = true;
    m_dragFromPalette = true;
    m_dragItem = item;
    m_dropItem = -1;
    // The palette holds still during the drag: the move that started it is
    // the palette's own yet, and would select what lies under it.
    if (QTreeWidget* tree = m_palette.Tree()) {
        m_paletteSelectionMode = tree->selectionMode();
        tree->setSelectionMode(QAbstractItemView::NoSelection);
    }
    SetCapture();
}

void CSeqConfigView::OnMouseMove(UINT, CPoint point)
{
    if (!m_dragging) {
        Default();
        return;
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    CImageList::DragMove(screen);
    CImageList::DragShowNolock(FALSE);
    CListCtrl& list = List();
    int item = -1;
    for (CWnd* under = CWnd::WindowFromPoint(screen); under != nullptr && under != this; under = under->GetParent()) {
        if (under->GetSafeHwnd() == list.GetSafeHwnd()) {
            CPoint inList = screen;
            list.ScreenToClient(&inList);
            item = list.HitTest(inList);
            break;
        }
    }
    if (item != m_dropItem) {
        for (int i = 0; i < list.GetItemCount(); ++i)
            list.SetItemState(i, 0, LVIS_DROPHILITED);
        if (item >= 0)
            list.SetItemState(item, LVIS_DROPHILITED, LVIS_DROPHILITED);
        m_dropItem = item;
        list.Invalidate();
    }
    CImageList::DragShowNolock(TRUE);
}

void CSeqConfigView::OnLButtonUp(UINT, CPoint point)
{
    if (!m_dragging) {
        Default();
        return;
    }
    const bool fromPalette = m_dragFromPalette;
    HTREEITEM dragged = m_dragItem;
    EndDrag();
    CPoint screen = point;
    ClientToScreen(&screen);
    CListCtrl& list = List();
    CRect area;
    list.GetWindowRect(&area);
    if (!fromPalette || dragged == nullptr || !area.PtInRect(screen))
        return;
    CPoint inList = screen;
    list.ScreenToClient(&inList);
    DropPaletteEntry(static_cast<uint32_t>(m_palette.GetItemData(dragged)), list.HitTest(inList));
}

void CSeqConfigView::EndDrag()
{
    CImageList::DragLeave(nullptr);
    CImageList::EndDrag();
    ReleaseCapture();
    if (CListCtrl* list = GetDlgItemAs<CListCtrl>(IDC_SEQ_STEPS);
        list != nullptr && m_dropItem >= 0 && m_dropItem < list->GetItemCount())
        list->SetItemState(m_dropItem, 0, LVIS_DROPHILITED);
    if (m_dragFromPalette)
        ReleasePalette();
    m_dragging = false;
    m_dragFromPalette = false;
    m_dragItem = nullptr;
    m_dropItem = -1;
    m_dragImage.reset();
}

void CSeqConfigView::ReleasePalette()
{
    QTreeWidget* tree = m_palette.Tree();
    if (tree != nullptr && m_paletteSelectionMode >= 0) {
        // The button's release came to this view: the palette hears it too,
        // where its press was, or it keeps waiting for it and refuses the
        // next clicks.
        QWidget* viewport = tree->viewport();
        const QPoint at =
            m_dragItem != nullptr ? tree->visualItemRect(CTreeCtrl::ItemOf(m_dragItem)).center() : QPoint(0, 0);
        QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &release);
        tree->setSelectionMode(static_cast<QAbstractItemView::SelectionMode>(m_paletteSelectionMode));
    }
    m_paletteSelectionMode = -1;
    if (m_dragItem != nullptr && m_palette.GetSelectedItem() != m_dragItem)
        m_palette.SelectItem(m_dragItem);
}

bool CSeqConfigView::DropPaletteEntry(uint32_t code, int position)
{
    if (!CanAddStep())
        return false;
    const int group = static_cast<int>(code & 0x1F);
    const uint32_t kind = code >> 5 & 0x3F;
    if (group >= static_cast<int>(std::size(seq_config_view::kGroupCategory)))
        return false;
    const uint32_t category = static_cast<uint32_t>(seq_config_view::kGroupCategory[group]);
    std::unique_ptr<qvx_drive::Step> step;
    if (category == qvx_drive::kMotionCategory && kind == qvx_drive::kMoveKind) {
        step = CreateIndexMoveStep();
    } else {
        std::pair<int32_t, int32_t> arguments{};
        if ((code & 1u << 11) != 0)
            arguments = {static_cast<int32_t>(code >> 12 & 3), static_cast<int32_t>(code >> 14 & 0x3F)};
        step = qvx_drive::CreateSequenceStep(category, kind, arguments);
    }
    if (step == nullptr)
        return false;
    const int count = m_list->GetStepCount();
    if (position >= count)
        position = -1;
    const int at = position < 0 ? count : position;
    CloseStepEditor();
    m_list->InsertAt(std::move(step), position);
    FillStepList();
    SelectItem(at);
    return true;
}

void CSeqConfigView::SelectItem(int index)
{
    CListCtrl& list = List();
    if (index < 0 || index >= list.GetItemCount()) {
        m_selected = -1;
        UpdateStepButtons();
        return;
    }
    list.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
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
    if (item == m_selected)
        return;
    m_selecting = true;
    m_selected = item;
    if (item < 0)
        CloseStepEditor();
    else
        ShowStepEditor(m_list->GetStepAt(item));
    m_selecting = false;
    UpdateStepButtons();
}

bool CSeqConfigView::ShowStepEditor(qvx_drive::Step* step)
{
    if (step == nullptr || step->GetCategory() == qvx_drive::kInvalidCategory) {
        CloseStepEditor();
        return false;
    }
    const CRect place = seq_config_view::PlaceOf(*this, IDC_SEQ_PANE_PLACE);
    if (seq_config_view::IsMoveStep(step)) {
        qvx_drive::Move* move = static_cast<qvx_drive::MoveStep*>(step)->GetMove();
        if (m_indexDlg == nullptr) {
            CloseStepEditor();
            m_suspended = true;
            m_indexDlg = std::make_unique<CIndexEditDlg>(this, seq_config_view::MoveContext());
            m_indexDlg->SetKind(1);
            m_indexDlg->CreatePane(this);
            m_indexDlg->MoveWindow(place);
            m_indexDlg->ShowWindow(SW_SHOW);
            if (CUserUnitsTranslation* units = GetUserUnitsTranslation())
                m_indexDlg->SetUnitTexts(units->GetPositionUnitLabel(), units->GetVelocityUnitLabel());
            AddChildPane(m_indexDlg.get());
            m_suspended = false;
        }
        m_suspended = true;
        m_indexDlg->SelectIndex(move != nullptr ? static_cast<int>(move->GetNumber()) : 0);
        m_suspended = false;
        return true;
    }
    qvx_drive::Action* action = seq_config_view::ActionOf(step);
    std::unique_ptr<kv_ii::ActionEditor> editor = action != nullptr ? kv_ii::CreateActionEditor(action) : nullptr;
    CloseStepEditor();
    if (editor == nullptr)
        return false;
    std::unique_ptr<CActionEditPane> pane = CreateActionEditPane(editor->GetTemplateId(), this);
    if (pane == nullptr)
        return false;
    m_suspended = true;
    editor->AddSubscriber(this);
    m_suspended = false;
    editor->SetContext(m_cache, m_area, m_list != nullptr ? m_list->GetSequence() : nullptr);
    pane->SetEditor(editor.get());
    m_editor = std::move(editor);
    m_pane = std::move(pane);
    m_pane->CreatePane(this);
    m_pane->MoveWindow(place);
    m_pane->ShowWindow(SW_SHOW);
    AddChildPane(m_pane.get());
    m_pane->OnInitPane();
    return true;
}

void CSeqConfigView::CloseStepEditor()
{
    if (m_indexDlg != nullptr) {
        RemoveChildPane(m_indexDlg.get());
        m_indexDlg->DestroyWindow();
        m_indexDlg.reset();
    }
    if (m_pane != nullptr) {
        RemoveChildPane(m_pane.get());
        m_pane->SetEditor(nullptr);
        m_pane->DestroyWindow();
        m_pane.reset();
    }
    if (m_editor != nullptr) {
        m_editor->RemoveSubscriber(this);
        m_editor.reset();
    }
}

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
    qvx_drive::MotionCache::StepValidator validator;
    const bool valid = m_cache == nullptr || m_cache->VisitSteps(m_area, validator) || validator.IsValid();
    EnableControl(IDC_SEQ_NEXT_INVALID, !valid || !validator.IsValid());
    UpdateRunButtons();
}

void CSeqConfigView::UpdateRunButtons()
{
    qvx_drive::MotionEngineCommander* engine = seq_config_view::Engine();
    IEditingServices* editing = GetEditingServices();
    qvx_drive::MotionCache::StepValidator validator;
    const bool valid = m_cache != nullptr && m_cache->VisitSteps(m_area, validator) && validator.IsValid();
    const bool canRun = editing != nullptr && editing->HasExclusiveAccess() && m_list != nullptr && engine != nullptr &&
                        engine->IsSupported() && engine->IsMotionEngineActive() && !m_cache->IsModified() && valid;
    const int status = engine != nullptr ? engine->GetMotionEngineSettings().GetStatus() : 0;
    const bool idle = status == 1 || status == 4;
    const bool paused = status == 12 || status == 13;
    const bool run = canRun && (idle || paused);
    const bool stop = canRun && (status == 2 || paused);
    EnableControl(IDC_SEQ_RUN, run);
    EnableControl(IDC_SEQ_STOP, stop);
    EnableControl(IDC_SEQ_SINGLE_STEP, run || stop);
}

bool CSeqConfigView::IsControlEnabled(int controlId)
{
    if (controlId == IDC_SEQ_RUN || controlId == IDC_SEQ_STOP || controlId == IDC_SEQ_SINGLE_STEP)
        return true;
    return IsIdleNow();
}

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

void CSeqConfigView::OnRun()
{
    qvx_drive::MotionEngineCommander* engine = seq_config_view::Engine();
    if (engine == nullptr)
        return;
    const int status = engine->GetMotionEngineSettings().GetStatus();
    // Run is offered for a bad program as for a ready engine: the load
    // before the start lets the drive judge the program again.
    if (status == 1 || status == 4) {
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
    const int observed = status == 2 ? 4 : (status == 12 || status == 13) ? 5 : 2;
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
        if ((m_runState != 5 || changed) && settings.GetEngineWordLow() != ShownNumber()) {
            if (auto* combo = GetDlgItemAs<CComboBox>(IDC_SEQ_ID); combo != nullptr) {
                combo->SetCurSel(settings.GetEngineWordLow());
                OnSequenceSelected();
            }
        }
        if (current != m_lastMarked || changed) {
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
        m_runState = 1;
    }
}

void CSeqConfigView::MoveSelectedStepUp()
{
    if (m_list == nullptr || m_selected <= 0 || m_selected >= m_list->GetStepCount())
        return;
    const int to = m_selected - 1;
    CloseStepEditor();
    m_list->InsertAt(m_list->RemoveAt(m_selected), to);
    m_selected = -1;
    FillStepList();
    SelectItem(to);
}

void CSeqConfigView::MoveSelectedStepDown()
{
    if (m_list == nullptr || m_selected < 0 || m_selected >= m_list->GetStepCount() - 1)
        return;
    const int to = m_selected + 1;
    CloseStepEditor();
    std::unique_ptr<qvx_drive::Step> step = m_list->RemoveAt(m_selected);
    m_list->InsertAt(std::move(step), to >= m_list->GetStepCount() ? -1 : to);
    m_selected = -1;
    FillStepList();
    SelectItem(to);
}

void CSeqConfigView::DeleteSelectedStep()
{
    if (m_list == nullptr || m_cache == nullptr || m_selected < 0 || m_selected >= m_list->GetStepCount())
        return;
    qvx_drive::Sequence* sequence = m_list->GetSequence();
    if (m_list->GetStepCount() == 1 && m_cache->IsSequenceReferenced(m_area, sequence)) {
        AfxMessageBox(seq_config_view::kClearRefused, MB_OK | MB_ICONERROR);
        return;
    }
    qvx_drive::Step* step = m_list->GetStepAt(m_selected);
    if (m_cache->IsStepReferenced(sequence, step)) {
        AfxMessageBox(seq_config_view::kDeleteRefused, MB_OK | MB_ICONERROR);
        return;
    }
    CloseStepEditor();
    if (qvx_drive::SequenceArea* area = m_cache->GetArea(m_area); area != nullptr && area->FindBreakpoint(step)) {
        area->ClearBreakpointAt(step);
        qvx_drive::MotionEngineCommander* engine = seq_config_view::Engine();
        if (m_runState == 4 && engine != nullptr)
            engine->RefreshBreakpoints();
    }
    const int count = m_list->GetStepCount();
    const int at = m_selected;
    // The removed step goes with what it owns; a move step deletes only a
    // move of its own, never the index it refers to.
    m_list->RemoveAt(at).reset();
    m_selected = -1;
    FillStepList();
    if (count > 1)
        SelectItem(at < count - 1 ? at : at - 1);
    else
        UpdateStepButtons();
}

void CSeqConfigView::OnStepClick(NMHDR* header, LRESULT* result)
{
    if (result != nullptr)
        *result = 0;
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
    if (click != nullptr && click->iItem >= 0) {
        UINT flags = 0;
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
    if (m_runState >= 3 && m_runState <= 5) {
        if (qvx_drive::MotionEngineCommander* engine = seq_config_view::Engine())
            engine->RefreshBreakpoints();
    }
    UpdateStepImage(index);
    return true;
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
    UpdateStepButtons();
}

void CSeqConfigView::Update(qvx_drive::Action* action)
{
    if (m_suspended || action == nullptr || m_list == nullptr)
        return;
    RefreshStepTexts();
}

bool CSeqConfigView::MoveRefSub::Visit(qvx_drive::Step* step)
{
    auto* moveStep = dynamic_cast<qvx_drive::MoveStep*>(step);
    if (moveStep != nullptr && !moveStep->OwnsMove() && moveStep->GetMove() == m_from)
        moveStep->SetMoveRef(m_to);
    return true;
}

qvx_drive::Move* CSeqConfigView::StoredIndexOf(const qvx_drive::Move* move)
{
    if (m_cache == nullptr || move == nullptr || move->GetNumber() < 0 ||
        move->GetNumber() >= qvx_drive::SequenceArea::kSequenceCount)
        return nullptr;
    qvx_drive::Sequence* slot = m_cache->GetSequence(0, static_cast<int>(move->GetNumber()));
    auto* holder =
        slot != nullptr && slot->GetStepCount() > 0 ? dynamic_cast<qvx_drive::MoveStep*>(slot->GetStep(0)) : nullptr;
    return holder != nullptr ? holder->GetMove() : nullptr;
}

void CSeqConfigView::Update(kv_ii::MoveSource*, qvx_drive::Move* move)
{
    if (m_suspended)
        return;
    if (move == nullptr) {
        const int number = m_requested >= 0 ? m_requested : ShownNumber();
        m_requested = -1;
        // A reload of the program makes its steps anew: the step pane lets
        // go of the old step and the list is made again, the same position
        // selected. Names may have changed: the entries are made again.
        const int selected = m_selected;
        CloseStepEditor();
        m_selected = -1;
        m_suspended = true;
        FillSequenceCombo();
        m_suspended = false;
        if (auto* combo = GetDlgItemAs<CComboBox>(IDC_SEQ_ID); combo != nullptr && m_list != nullptr)
            combo->SetCurSel(m_list->GetNumber());
        FillStepList();
        if (number >= 0)
            SelectSequence(number);
        if (m_list != nullptr && m_list->GetNumber() == number && selected >= 0)
            SelectItem(selected);
        return;
    }
    if (m_list == nullptr)
        return;
    // Steps refer to the indexes the cache holds, never to an editor's own
    // copy, which goes with the editor.
    auto* selected = dynamic_cast<qvx_drive::MoveStep*>(m_list->GetStepAt(m_selected));
    qvx_drive::Move* stored = StoredIndexOf(move);
    if (selected != nullptr && stored != nullptr && !selected->OwnsMove() && selected->GetMove() != stored) {
        qvx_drive::Move* old = selected->GetMove();
        if (old != nullptr && old->GetNumber() == stored->GetNumber()) {
            // The same index in a new object: the program keeps meaning it.
            MoveRefSub sub(old, stored);
            m_cache->VisitSteps(m_area, sub);
        } else {
            selected->SetMoveRef(stored);
            m_list->SetModified();
        }
    }
    RefreshStepTexts();
}

void CSeqConfigView::OnUpdate(CView* sender, LPARAM hint, void* object)
{
    if (m_indexDlg != nullptr) {
        if (CUserUnitsTranslation* units = GetUserUnitsTranslation())
            m_indexDlg->SetUnitTexts(units->GetPositionUnitLabel(), units->GetVelocityUnitLabel());
    }
    CQVXSetupView::OnUpdate(sender, hint, object);
}

BOOL CSeqConfigView::PreTranslateMessage(MSG* message)
{
    if (message != nullptr && message->message == WM_KEYDOWN && m_list != nullptr &&
        message->hwnd == List().GetSafeHwnd() && IsEditableNow()) {
        const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        if (message->wParam == VK_DELETE) {
            DeleteSelectedStep();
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

void CSeqConfigView::OnCloseView()
{
    if (m_timerRunning) {
        KillTimer(kTimerId);
        m_timerRunning = false;
    }
    CloseStepEditor();
    if (m_registered) {
        kv_ii::UnregisterMoveSubscriber(this);
        m_registered = false;
    }
    IMotionViewServices* services = GetMotionViewServices();
    if (kv_drive::MotionProgramSource* source = services != nullptr ? services->GetMotionProgramSource() : nullptr)
        source->LoadIndexTables();
}
