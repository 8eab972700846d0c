/*
 * Edits one stored index at a time, on a private copy. Picking a slot copies its index out of the
 * motion cache, or creates a new one for an empty slot, and binds an editor on that copy to the
 * embedded panes. Changes come back through Update, the type combo or the text boxes; CommitEdit
 * passes valid ones to Apply, which writes them to the cache, and SetMove tells the subscribers.
 * m_index and m_editor belong together: the editor must go before the index it works on. m_busy
 * keeps the dialog from reacting to notices it causes itself.
 */
#include "app/motion/IndexEditDlg.h"

#include <cstdio>

#include "app/framework/editing/QVXSetupView.h"
#include "app/model/motion/Index.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/MotionCreation.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/Sequence.h"
#include "app/model/transfer/MotionProgramSource.h"
#include "app/motion/DynMoveEditPane.h"
#include "app/motion/MotionViewServices.h"
#include "app/motion/MoveEditorContext.h"
#include "app/motion/MoveEditors.h"
#include "app/motion/RegWndwEditPane.h"
#include "app/resources/MotionViewResources.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/MessageMap.h"

using namespace kv_resources;

namespace {

constexpr uint32_t kIndexKind = qvx_drive::Move::kIndexMove;
constexpr int kIndexArea = 0;
constexpr int kSlotCount = 16;
constexpr uint32_t kRegistrationType = 3;
constexpr const char* kIncompleteQuestion = "This incomplete move will not be saved to drive. Continue?";

// Packs the slot into bits 24 to 31 and the kind into bits 16 to 23, with 1 in the low bits. Slot
// 3 with kind 1 gives 0x03010001. SlotOf and KindOf mask eight bits each, so neither value may
// exceed 255.
DWORD_PTR MotionItemData(int slot, uint32_t kind)
{
    return (static_cast<DWORD_PTR>(slot) << 24) | (static_cast<DWORD_PTR>(kind) << 16) | 1;
}
int SlotOf(DWORD_PTR data)
{
    return static_cast<int>((data >> 24) & 0xFF);
}
uint32_t KindOf(DWORD_PTR data)
{
    return static_cast<uint32_t>((data >> 16) & 0xFF);
}

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text made up of blanks alone has no first character to keep and becomes empty.
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Points the program's move steps that refer to `from` at `to`.
class MoveRefMover : public qvx_drive::MotionCache::StepWorker {
public:
    MoveRefMover(qvx_drive::Move* from, qvx_drive::Move* to) : m_from(from), m_to(to) {}
    bool Visit(qvx_drive::Step* step) override
    {
        auto* moveStep = dynamic_cast<qvx_drive::MoveStep*>(step);
        // A step that owns its move is left alone: only references are redirected. The old move is
        // compared by address and not read, so the mover does not depend on its contents.
        if (moveStep != nullptr && !moveStep->OwnsMove() && moveStep->GetMove() == m_from)
            moveStep->SetMoveRef(m_to);
        return true;
    }

private:
    qvx_drive::Move* m_from;
    qvx_drive::Move* m_to;
};

// Counts how deeply the dialog's own handlers are nested, for as long as the object lives. A plain
// flag would not do: OnMotionChange calls OnTypeChange, which calls ShowMoveEditors, taking the
// count to 3, and the inner ones must not clear the mark of the outer. Copying is barred because a
// copy would decrement twice.
class Busy {
public:
    explicit Busy(int& count) : m_count(count) { ++m_count; }
    ~Busy() { --m_count; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    int& m_count;
};

}  // namespace

BEGIN_MESSAGE_MAP(CIndexEditDlg, CQVXSetupPane)
ON_CBN_SELCHANGE(IDC_IE_MOTION, &CIndexEditDlg::OnMotionChange)
ON_CBN_SELCHANGE(IDC_IE_TYPE, &CIndexEditDlg::OnTypeChange)
ON_EN_KILLFOCUS(IDC_IE_NAME, &CIndexEditDlg::OnKillFocusName)
ON_EN_KILLFOCUS(IDC_IE_COMMENT, &CIndexEditDlg::OnKillFocusComment)
END_MESSAGE_MAP()

CIndexEditDlg::CIndexEditDlg(CWnd* parent, kv_ii::IMoveEditorContext* context)
    : CQVXSetupPane((kv_resources::EnsureMotionViewResources(), IDD_INDEX_EDIT), parent),
      m_context(context != nullptr ? context : &kv_ii::GetApplicationMoveEditorContext())
{
    static const int enables[] = {IDC_IE_TYPE};
    AddEnableControls(enables, 1);
}

CIndexEditDlg::~CIndexEditDlg()
{
    // A pane destroyed without being closed still has to unregister, or the move sources and the
    // program source would keep pointers to it.
    if (!m_closed)
        OnClosePane();
}

int CIndexEditDlg::GetTemplateId()
{
    return IDD_INDEX_EDIT;
}

CQVXSetupView* CIndexEditDlg::View() const
{
    return m_view;
}

qvx_drive::MotionCache* CIndexEditDlg::Cache()
{
    return m_context->GetMotionCache();
}

void CIndexEditDlg::Place(CWnd& pane, int placeholderId)
{
    CRect place;
    if (CWnd* placeholder = GetDlgItem(placeholderId)) {
        placeholder->ShowWindow(SW_HIDE);
        placeholder->GetWindowRect(&place);
        ScreenToClient(&place);
    }
    pane.MoveWindow(place);
    pane.ShowWindow(SW_SHOW);
}

void CIndexEditDlg::OnInitPane()
{
    Busy busy(m_busy);
    // Null when the parent is not a setup view. The dialog then works without one, and later uses
    // of m_view test for it.
    m_view = dynamic_cast<CQVXSetupView*>(GetParent());
    m_editor.reset();
    m_index.reset();

    m_movePane = std::make_unique<CDynMoveEditPane>(this);
    m_movePane->CreatePane(this);
    m_movePane->SetControlsEnabled(IsPaneEnabled());
    m_movePane->SetUnitTexts(m_positionText, m_velocityText);
    if (m_view != nullptr)
        m_view->AddChildPane(m_movePane.get());
    // Comes after AddChildPane so that this dialog ends up as the parent. Place relies on that,
    // because it positions the pane in this dialog's client coordinates.
    m_movePane->SetParent(this);
    Place(*m_movePane, IDC_IE_MOVE_PLACE);

    if (auto* motion = GetDlgItemAs<CComboBox>(IDC_IE_MOTION)) {
        motion->ResetContent();
        std::string kindText;
        int count = 0;
        kv_ii::GetMoveKindText(static_cast<int>(kIndexKind), kindText, count);
        for (int slot = 0; slot < kSlotCount; ++slot) {
            char text[64];
            std::snprintf(text, sizeof text, "%s%02d", kindText.c_str(), slot);
            const int item = motion->AddString(text);
            // The slot is read back from the item data, not from the item's position, so lookups
            // do not depend on the order of the list.
            motion->SetItemData(item, MotionItemData(slot, kIndexKind));
        }
    }
    if (auto* type = GetDlgItemAs<CComboBox>(IDC_IE_TYPE)) {
        type->ResetContent();
        for (int value : {0, 1}) {
            std::string text;
            kv_ii::GetIndexTypeText(value, text);
            type->SetItemData(type->AddString(text), static_cast<DWORD_PTR>(value));
        }
    }

    kv_ii::RefreshMoveSources();
    kv_ii::RegisterMoveSource(this);
    kv_ii::RegisterMoveSubscriber(this);
    m_registered = true;
    m_movePane->GetMoveSource().AddSubscriber(this);
}

void CIndexEditDlg::SetUnitTexts(const std::string& position, const std::string& velocity)
{
    // Kept as well as passed on, because the registration pane may be created later and then takes
    // its texts from here.
    m_positionText = position;
    m_velocityText = velocity;
    if (m_movePane)
        m_movePane->SetUnitTexts(position, velocity);
    if (m_regPane)
        m_regPane->SetUnitTexts(position, velocity);
}

void CIndexEditDlg::EnableMotionCombo()
{
    static const int enables[] = {IDC_IE_MOTION};
    AddEnableControls(enables, 1);
}

int CIndexEditDlg::GetSelectedSlot() const
{
    auto* motion = GetDlgItemAs<CComboBox>(IDC_IE_MOTION);
    const int item = motion != nullptr ? motion->GetCurSel() : -1;
    return item >= 0 ? SlotOf(motion->GetItemData(item)) : -1;
}

void CIndexEditDlg::SelectIndex(int slot)
{
    auto* motion = GetDlgItemAs<CComboBox>(IDC_IE_MOTION);
    // Returning when the slot is already selected leaves an edit in progress untouched; going on
    // would commit or drop it.
    if (motion == nullptr || GetSelectedSlot() == slot)
        return;
    for (int item = 0; item < motion->GetCount(); ++item) {
        if (SlotOf(motion->GetItemData(item)) == slot) {
            motion->SetCurSel(item);
            // Setting a combo box selection from code sends no change notification, so the handler
            // is called directly.
            OnMotionChange();
            return;
        }
    }
}

// Returns the cache's own object, or null when the slot has no sequence, no first step, or a first
// step that holds no index. Callers must copy it before editing, since a change to it would bypass
// Apply.
qvx_drive::Index* CIndexEditDlg::FindStoredIndex(int slot)
{
    kv_ii::RefreshMoveSources();
    qvx_drive::MotionCache* cache = Cache();
    qvx_drive::Sequence* sequence = cache != nullptr ? cache->GetSequence(kIndexArea, slot) : nullptr;
    if (sequence == nullptr || sequence->GetStepCount() == 0)
        return nullptr;
    auto* step = dynamic_cast<qvx_drive::MoveStep*>(sequence->GetStep(0));
    if (step == nullptr)
        return nullptr;
    return dynamic_cast<qvx_drive::Index*>(step->GetMove());
}

void CIndexEditDlg::MakeEditor()
{
    // The editor works on the raw pointer of m_index, so it has to be made anew whenever that
    // index is replaced.
    m_editor = m_index ? kv_ii::CreateMoveEditor(m_index.get(), m_context) : nullptr;
    if (m_editor)
        m_editor->SetWindow(m_view != nullptr ? static_cast<CWnd*>(m_view) : static_cast<CWnd*>(this));
}

void CIndexEditDlg::DropEditor()
{
    // The panes show no editor before the editor and its index go.
    if (m_movePane)
        m_movePane->BindEditor(nullptr);
    if (m_regPane)
        m_regPane->BindEditor(nullptr);
    m_editor.reset();
}

void CIndexEditDlg::OnMotionChange()
{
    Busy busy(m_busy);
    IMotionViewServices* services = GetMotionViewServices();
    if (kv_drive::MotionProgramSource* source = services != nullptr ? services->GetMotionProgramSource() : nullptr) {
        // The dialog claims the current move only when there is none, so it does not displace
        // another holder. OnClosePane gives the claim back.
        if (source->GetCurrentMove() == nullptr)
            source->SetCurrentMove(this);
    }
    if (m_editor) {
        // Remember what the user picked: committing may select again.
        auto* motion = GetDlgItemAs<CComboBox>(IDC_IE_MOTION);
        const int picked = motion != nullptr ? motion->GetCurSel() : -1;
        if (m_editor->IsModified() && Validate())
            Apply();
        // The editor goes before m_index is replaced below, because both it and the panes still
        // refer to the old index.
        DropEditor();
        if (motion != nullptr)
            motion->SetCurSel(picked);
    }
    auto* motion = GetDlgItemAs<CComboBox>(IDC_IE_MOTION);
    const int item = motion != nullptr ? motion->GetCurSel() : -1;
    if (item < 0)
        return;
    const DWORD_PTR data = motion->GetItemData(item);
    const int slot = SlotOf(data);
    qvx_drive::Index* stored = KindOf(data) == kIndexKind ? FindStoredIndex(slot) : nullptr;
    if (KindOf(data) != kIndexKind)
        return;
    if (stored != nullptr) {
        // The copy keeps unapplied changes out of the cache. m_fromCache records that the slot
        // already held an index, which makes a later type change count as an edit.
        m_index = qvx_drive::CopyIndexMove(*stored);
        m_fromCache = true;
        MakeEditor();
        ShowMoveEditors();
        ShowIdentification();
        SetMove(m_index.get());
        return;
    }
    m_index.reset();
    m_fromCache = false;
    if (CWnd* label = GetDlgItem(IDC_IE_TYPE_LABEL))
        label->ShowWindow(SW_SHOW);
    if (auto* type = GetDlgItemAs<CComboBox>(IDC_IE_TYPE)) {
        // ShowIdentification hides and disables the type combo for moves of another kind, so it
        // may have to be brought back here.
        if (!type->IsWindowVisible()) {
            type->ShowWindow(SW_SHOW);
            type->EnableWindow(IsPaneEnabled());
        }
        type->SetCurSel(0);
    }
    // Builds the new index for the empty slot from type entry 0. No editor exists at this point,
    // so OnTypeChange treats the index as unmodified and does not write it to the cache.
    OnTypeChange();
}

void CIndexEditDlg::OnTypeChange()
{
    Busy busy(m_busy);
    auto* type = GetDlgItemAs<CComboBox>(IDC_IE_TYPE);
    const int item = type != nullptr ? type->GetCurSel() : -1;
    const int slot = GetSelectedSlot();
    if (item < 0 || slot < 0)
        return;
    const auto indexType = static_cast<uint32_t>(type->GetItemData(item));
    std::unique_ptr<qvx_drive::Index> index = qvx_drive::CreateIndexMove(kIndexKind, indexType, slot);
    if (!index)
        return;
    // A type change of the index on show counts as a change of it; the new
    // index of an empty slot is not changed until a field is.
    const bool modified = m_editor != nullptr && m_index != nullptr && m_index->GetNumber() == slot &&
                          (m_fromCache || m_editor->IsModified());
    DropEditor();
    m_index = std::move(index);
    MakeEditor();
    ShowMoveEditors();
    ShowIdentification();
    if (m_editor)
        m_editor->SetModified(modified);
    // Committed before SetMove, so that subscribers who look in the cache on the notice find the
    // new index there.
    CommitEdit();
    SetMove(m_index.get());
}

void CIndexEditDlg::ShowMoveEditors()
{
    Busy busy(m_busy);
    if (!m_editor)
        return;
    if (m_movePane) {
        m_movePane->SetControlsEnabled(IsPaneEnabled());
        m_movePane->BindEditor(m_editor.get());
    }
    if (m_index && m_index->GetIndexType() == kRegistrationType) {
        // The registration pane is created the first time an index of this type is shown, then
        // rebound for later ones until another type drops it.
        if (!m_regPane) {
            m_regPane = std::make_unique<CRegWndwEditPane>(this);
            m_regPane->CreatePane(this);
            m_regPane->SetControlsEnabled(IsPaneEnabled());
            m_regPane->SetUnitTexts(m_positionText, m_velocityText);
            if (m_view != nullptr)
                m_view->AddChildPane(m_regPane.get());
            m_regPane->SetParent(this);
            Place(*m_regPane, IDC_IE_REG_PLACE);
            m_regPane->GetMoveSource().AddSubscriber(this);
        }
        m_regPane->BindEditor(m_editor.get());
        return;
    }
    DropRegistrationPane();
}

void CIndexEditDlg::DropRegistrationPane()
{
    if (!m_regPane)
        return;
    // The view and the subscription let go of the pane first and the editor is unbound, so nothing
    // refers to it when its window and object are destroyed.
    if (m_view != nullptr)
        m_view->RemoveChildPane(m_regPane.get());
    m_regPane->GetMoveSource().RemoveSubscriber(this);
    m_regPane->BindEditor(nullptr);
    m_regPane->DestroyWindow();
    m_regPane.reset();
}

void CIndexEditDlg::ShowIdentification()
{
    if (!m_editor || !m_index)
        return;
    // The editor stays suspended while the controls are filled. The early return lies before this
    // line, so SetSuspended(false) at the end is reached on each normal path; a return added in
    // between would leave the editor suspended.
    m_editor->SetSuspended(true);
    std::string text;
    SetDlgItemText(IDC_IE_NAME, m_editor->GetString(kv_ii::kFieldName, text) ? text : std::string());
    text.clear();
    SetDlgItemText(IDC_IE_COMMENT, m_editor->GetString(kv_ii::kFieldSecondName, text) ? text : std::string());
    if (auto* motion = GetDlgItemAs<CComboBox>(IDC_IE_MOTION)) {
        for (int item = 0; item < motion->GetCount(); ++item) {
            const DWORD_PTR data = motion->GetItemData(item);
            // Selects by kind and slot together, so that the combo follows the index being edited.
            if (KindOf(data) == m_index->GetMoveKind() && SlotOf(data) == m_index->GetNumber()) {
                motion->SetCurSel(item);
                break;
            }
        }
    }
    CWnd* label = GetDlgItem(IDC_IE_TYPE_LABEL);
    auto* type = GetDlgItemAs<CComboBox>(IDC_IE_TYPE);
    if (m_index->GetMoveKind() == kIndexKind) {
        if (label != nullptr)
            label->ShowWindow(SW_SHOW);
        if (type != nullptr) {
            if (!type->IsWindowVisible()) {
                type->ShowWindow(SW_SHOW);
                type->EnableWindow(IsPaneEnabled());
            }
            for (int item = 0; item < type->GetCount(); ++item) {
                if (type->GetItemData(item) == m_index->GetIndexType()) {
                    type->SetCurSel(item);
                    break;
                }
            }
        }
    } else {
        if (label != nullptr)
            label->ShowWindow(SW_HIDE);
        if (type != nullptr) {
            type->ShowWindow(SW_HIDE);
            type->EnableWindow(FALSE);
        }
    }
    m_editor->SetSuspended(false);
}

void CIndexEditDlg::ShowData()
{
    ShowIdentification();
}

void CIndexEditDlg::ApplyText(int field, int controlId)
{
    if (!m_editor)
        return;
    std::string shown;
    GetDlgItemText(controlId, shown);
    shown = Trimmed(shown);
    std::string current;
    m_editor->GetString(field, current);
    // Compares the trimmed text, so "Feed " against a stored "Feed" is no change. Leaving a box
    // untouched therefore does not mark the index as modified.
    if (shown != current && m_editor->ChangeString(field, shown)) {
        CommitEdit();
        SetMove(m_index.get());
        ShowIdentification();
    }
}

void CIndexEditDlg::OnKillFocusName()
{
    ApplyText(kv_ii::kFieldName, IDC_IE_NAME);
}

void CIndexEditDlg::OnKillFocusComment()
{
    ApplyText(kv_ii::kFieldSecondName, IDC_IE_COMMENT);
}

void CIndexEditDlg::Update(kv_ii::MoveSource* source, qvx_drive::Move* move)
{
    // A notice that arrives while one of the dialog's own handlers runs is an echo of its own
    // work. Acting on it could drop or commit the edit in the middle of that handler.
    if (m_busy > 0)
        return;
    if (move == nullptr) {
        // A global refresh: the unapplied edit goes and the slot's index
        // comes again from the motion cache.
        DropEditor();
        m_index.reset();
        OnMotionChange();
        return;
    }
    // Ignores the dialog's own notices and those about moves other than the copy being edited.
    if (source == this || !m_index || move != m_index.get())
        return;
    ShowIdentification();
    const bool fromPane =
        (m_movePane && source == &m_movePane->GetMoveSource()) || (m_regPane && source == &m_regPane->GetMoveSource());
    if (fromPane)
        CommitEdit();
    // A change from an embedded pane is passed on in this dialog's name, as this is the source
    // registered with the application; other notices keep their own source.
    ForwardMove(fromPane ? this : source, move);
}

void CIndexEditDlg::CommitEdit()
{
    // Checking validity here means that an automatic commit does not bring up the question in
    // Validate, so a half-entered index simply stays in the editor.
    if (!m_commitEdits || !m_editor || !m_index || !m_editor->IsModified() || !m_index->IsValid())
        return;
    Busy busy(m_busy);
    Apply();
}

bool CIndexEditDlg::HasPendingEdit() const
{
    return m_editor != nullptr && m_index != nullptr && m_editor->IsModified();
}

bool CIndexEditDlg::Validate()
{
    if (!m_editor || !m_index)
        return false;
    if (m_index->IsValid())
        return true;
    return AfxMessageBox(kIncompleteQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Writes the edited copy into the first step of the slot's sequence. True does not mean that
// something was stored: a disabled pane, an unmodified index and an incomplete one return it too.
// False means there is no editor or index, no sequence for the slot, or a first step of another
// sort.
bool CIndexEditDlg::Apply()
{
    if (!IsPaneEnabled())
        return true;
    if (!m_editor || !m_index)
        return false;
    if (!m_editor->IsModified())
        return true;
    // An incomplete index never reaches the cache: the slot keeps what it
    // held and the edit stays here until it is complete or dropped.
    if (!m_index->IsValid())
        return true;
    qvx_drive::MotionCache* cache = Cache();
    qvx_drive::Sequence* sequence = cache != nullptr ? cache->GetSequence(kIndexArea, m_index->GetNumber()) : nullptr;
    if (sequence == nullptr)
        return false;
    // A first step of the invalid category can't hold a move, so an empty move step takes its
    // place. An empty sequence gets one in the same way below.
    if (sequence->GetStepCount() > 0 && sequence->GetStep(0)->GetCategory() == qvx_drive::kInvalidCategory) {
        sequence->RemoveStep(0);
        sequence->InsertStep(0, std::make_unique<qvx_drive::MoveStep>());
    }
    if (sequence->GetStepCount() == 0)
        sequence->AppendStep(std::make_unique<qvx_drive::MoveStep>());
    auto* step = dynamic_cast<qvx_drive::MoveStep*>(sequence->GetStep(0));
    if (step == nullptr)
        return false;
    auto* stored = dynamic_cast<qvx_drive::Index*>(step->GetMove());
    if (stored != nullptr && stored->GetIndexType() == m_index->GetIndexType()) {
        // The same object stays in the cache, so that the program's
        // references to it hold.
        stored->Assign(*m_index);
    } else {
        // A different type needs a new object in the step, so references to the old one have to be
        // redirected. Both raw pointers are taken before SetMove, because afterwards the step no
        // longer names the old move and the local copy is empty.
        std::unique_ptr<qvx_drive::Index> copy = qvx_drive::CopyIndexMove(*m_index);
        qvx_drive::Move* old = step->GetMove();
        qvx_drive::Move* fresh = copy.get();
        step->SetMove(std::move(copy));
        if (old != nullptr) {
            MoveRefMover mover(old, fresh);
            cache->VisitSteps(1, mover);
        }
    }
    cache->SetModified();
    // Cleared once the cache holds the change, so that a following CommitEdit or slot change does
    // not write it again.
    m_editor->SetModified(false);
    // Whoever names the index (the System Browser) reads it again.
    SetMove(m_index.get());
    return true;
}

void CIndexEditDlg::OnClosePane()
{
    Busy busy(m_busy);
    // Closing may be asked for more than once, by the owner and by the destructor; the first call
    // does the work and later ones return here.
    if (m_closed)
        return;
    m_closed = true;
    if (m_registered) {
        kv_ii::UnregisterMoveSubscriber(this);
        kv_ii::UnregisterMoveSource(this);
        m_registered = false;
    }
    IMotionViewServices* services = GetMotionViewServices();
    if (kv_drive::MotionProgramSource* source = services != nullptr ? services->GetMotionProgramSource() : nullptr) {
        // The claim is released only if it is still this dialog's, so another holder's move is
        // left in place.
        if (source->GetCurrentMove() == this)
            source->SetCurrentMove(nullptr);
    }
    DropRegistrationPane();
    if (m_movePane) {
        if (m_view != nullptr)
            m_view->RemoveChildPane(m_movePane.get());
        m_movePane->GetMoveSource().RemoveSubscriber(this);
        m_movePane->BindEditor(nullptr);
        // The window may already be gone, for instance destroyed along with its parent, while the
        // pane object still exists.
        if (m_movePane->GetSafeHwnd() != nullptr)
            m_movePane->DestroyWindow();
        m_movePane.reset();
    }
    m_editor.reset();
    m_index.reset();
}
