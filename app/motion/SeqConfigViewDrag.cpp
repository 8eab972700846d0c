/*
 * Turns a palette drag into a new step of the shown sequence. OnBeginDragFunction captures the
 * mouse and freezes the palette's selection, OnMouseMove marks the list item under the cursor, and
 * OnLButtonUp ends the drag and hands the dragged entry's code to DropPaletteEntry, which builds
 * and inserts the step. The m_drag and m_drop fields carry the state between these calls, and
 * EndDrag undoes the capture, image, mark and freeze together, whether or not a drop follows.
 */
#include "app/motion/SeqConfigView.h"
#include "app/motion/SeqConfigViewSupport.h"

using namespace kv_resources;

// The returned step refers to a move held by the first step of sequence 0 in area 0, so steps
// dropped later can share that move. When no move is found there, a step holding a new index move
// is appended to that sequence first. Without the sequence, the step comes back with a null move.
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
        // The pointer is read before AppendStep takes the owner, which is empty afterwards.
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
    // A drag still open is closed first, which restores the palette's selection mode. Otherwise
    // NoSelection would be saved below as the mode to return to.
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
    // The window under the cursor may be a child of the list, so the search climbs the parents
    // until it meets the list or this view. Outside the list the item stays -1, which clears the
    // mark.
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
    // Copied now because EndDrag resets both fields, and the drop below still needs them.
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
    // Must come before the resets below: ReleasePalette uses m_dragItem to place the release and
    // to select the item again.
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
        // The mode returns only after the release was delivered, so that the release is handled
        // while the tree still selects nothing.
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
    // Bits 0-4 hold the group, 5-10 the kind, 11 the sub-list flag, 12-13 the selector and 14-19
    // the entry. For example, 0x15862 gives group 2, kind 3, flag set, selector 1 and entry 5.
    // With the flag clear, both arguments stay 0.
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
    // The row the new step will occupy, worked out before the insertion changes the count. With 5
    // steps, position 2 gives row 2, while -1 or 7 appends and gives row 5.
    const int at = position < 0 ? count : position;
    CloseStepEditor();
    m_list->InsertAt(std::move(step), position);
    FillStepList();
    SelectItem(at);
    return true;
}
