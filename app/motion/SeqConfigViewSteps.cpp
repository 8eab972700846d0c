#include "app/motion/SeqConfigView.h"
#include "app/motion/SeqConfigViewSupport.h"

using namespace kv_resources;

bool CSeqConfigView::ShowStepEditor(qvx_drive::Step* step)
{
    if (step == nullptr || step->GetCategory() == qvx_drive::kInvalidCategory) {
        CloseStepEditor();
        return false;
    }
    const CRect place = seq_config_view::PlaceOf(*this, IDC_SEQ_PANE_PLACE);
    if (seq_config_view::IsMoveStep(step)) {
        qvx_drive::Move* move = static_cast<qvx_drive::MoveStep*>(step)->GetMove();
        CloseActionPane();
        if (m_indexDlg == nullptr) {
            m_suspended = true;
            m_indexDlg = std::make_unique<CIndexEditDlg>(this, seq_config_view::MoveContext());
            m_indexDlg->SetKind(1);
            m_indexDlg->SetCommitEdits(true);
            m_indexDlg->CreatePane(this);
            m_indexDlg->MoveWindow(place);
            m_indexDlg->ShowWindow(SW_SHOW);
            if (CUserUnitsTranslation* units = GetUserUnitsTranslation())
                m_indexDlg->SetUnitTexts(units->GetPositionUnitLabel(), units->GetVelocityUnitLabel());
            AddChildPane(m_indexDlg.get());
            m_suspended = false;
        } else {
            // The pane may have been kept out of sight for its edit.
            m_indexDlg->ShowWindow(SW_SHOW);
        }
        m_suspended = true;
        m_indexDlg->SelectIndex(move != nullptr ? static_cast<int>(move->GetNumber()) : 0);
        m_suspended = false;
        return true;
    }
    qvx_drive::Action* action = qvx_drive::ActionOf(step);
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
        // An incomplete index edit cannot go into the cache yet: the pane
        // keeps it out of sight (and still validates it on Apply) instead
        // of dropping it with the pane.
        if (m_indexDlg->HasPendingEdit())
            m_indexDlg->ShowWindow(SW_HIDE);
        else
            DestroyIndexDialog();
    }
    CloseActionPane();
}

void CSeqConfigView::CloseActionPane()
{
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

void CSeqConfigView::DestroyIndexDialog()
{
    if (m_indexDlg == nullptr)
        return;
    RemoveChildPane(m_indexDlg.get());
    m_indexDlg->DestroyWindow();
    m_indexDlg.reset();
}

const qvx_drive::Index* CSeqConfigView::PendingIndex() const
{
    return m_indexDlg != nullptr && m_indexDlg->HasPendingEdit() ? m_indexDlg->GetIndex() : nullptr;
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

qvx_drive::Move* CSeqConfigView::StoreIndexForSlot(const qvx_drive::Move* picked)
{
    const auto* index = dynamic_cast<const qvx_drive::Index*>(picked);
    if (m_cache == nullptr || index == nullptr || index->GetNumber() < 0 ||
        index->GetNumber() >= qvx_drive::SequenceArea::kSequenceCount)
        return nullptr;
    qvx_drive::Sequence* slot = m_cache->GetSequence(0, static_cast<int>(index->GetNumber()));
    if (slot == nullptr || slot->GetStepCount() > 0)
        return nullptr;
    std::unique_ptr<qvx_drive::Index> copy = qvx_drive::CopyIndexMove(*index);
    if (copy == nullptr)
        return nullptr;
    auto owner = std::make_unique<qvx_drive::MoveStep>();
    owner->SetMove(std::move(copy));
    qvx_drive::Move* move = owner->GetMove();
    slot->AppendStep(std::move(owner));
    return move;
}

void CSeqConfigView::Update(kv_ii::MoveSource* source, qvx_drive::Move* move)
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
        // The program was read again: an edit the pane kept goes with the
        // steps it was made for.
        DestroyIndexDialog();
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
    // The user picked an empty slot for the selected step in the index pane:
    // the slot gets its index, which the step then means.
    if (stored == nullptr && source != nullptr && m_indexDlg != nullptr && source == m_indexDlg.get() &&
        selected != nullptr && !selected->OwnsMove() && selected->GetMove() != nullptr &&
        selected->GetMove()->GetNumber() != move->GetNumber())
        stored = StoreIndexForSlot(move);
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
