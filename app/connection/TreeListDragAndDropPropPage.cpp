/*
 * Carries one mouse drag from the tree to a list. OnBeginDrag starts it and captures the mouse,
 * OnDragMouseMove tracks the control under the cursor and moves the drop highlight, and
 * OnDragButtonUp ends it and calls OnDrop when that control is a list. The message handlers
 * forward to the virtual drag methods and then call Default. m_dragging gates the move and release
 * steps, while the drag item and drop row outlive EndDrag so that OnDrop can still read them.
 */
#include "app/connection/TreeListDragAndDropPropPage.h"

#include "app/framework/editing/EditingServices.h"

BEGIN_MESSAGE_MAP(CTreeListDragAndDropPropPage, CQVXFormView)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CTreeListDragAndDropPropPage::CTreeListDragAndDropPropPage(UINT templateId) : CQVXFormView(templateId, 0) {}

CTreeListDragAndDropPropPage::~CTreeListDragAndDropPropPage()
{
    if (m_dragging)
        EndDrag();
}

bool CTreeListDragAndDropPropPage::HasExclusiveAccess()
{
    IEditingServices* services = GetEditingServices();
    return services == nullptr || services->HasExclusiveAccess();
}

void CTreeListDragAndDropPropPage::OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    if (nm == nullptr || nm->itemNew.hItem == nullptr)
        return;
    // Item data of -1 marks an entry that cannot be dragged.
    if (m_tree.GetItemData(nm->itemNew.hItem) == static_cast<DWORD_PTR>(-1) || !HasExclusiveAccess())
        return;
    m_dragItem = nm->itemNew.hItem;
    m_dragImage.reset(m_tree.CreateDragImageEx(m_dragItem));
    if (m_dragImage) {
        m_dragImage->BeginDrag(0, CPoint(8, 8));
        CPoint point = nm->ptDrag;
        m_tree.ClientToScreen(&point);
        CImageList::DragEnter(nullptr, point);
    }
    m_dragging = true;
    m_dropTreeItem = nullptr;
    m_dropListIndex = -1;
    // Starting with the tree means a first move inside it is not taken for a change of window.
    m_windowUnderCursor = &m_tree;
    // With the capture, moves and the release reach this page even when the cursor is over another
    // control.
    SetCapture();
}

void CTreeListDragAndDropPropPage::OnMouseMove(UINT nFlags, CPoint point)
{
    OnDragMouseMove(nFlags, point);
    Default();
}

void CTreeListDragAndDropPropPage::OnLButtonUp(UINT nFlags, CPoint point)
{
    OnDragButtonUp(nFlags, point);
    Default();
}

void CTreeListDragAndDropPropPage::OnDragMouseMove(UINT, CPoint point)
{
    if (!m_dragging)
        return;
    CPoint screen = point;
    ClientToScreen(&screen);
    CImageList::DragMove(screen);
    // The image is hidden while highlights repaint beneath it and shown again at the end.
    CImageList::DragShowNolock(FALSE);

    CWnd* under = CWnd::WindowFromPoint(screen);
    // A point over a control's inner parts counts for the control itself.
    for (CWnd* w = under; w != nullptr && w != this; w = w->GetParent()) {
        if (w == &m_tree || w == &m_list || dynamic_cast<CTreeCtrl*>(w) || dynamic_cast<CListCtrl*>(w)) {
            under = w;
            break;
        }
    }
    // The old highlight must be cleared through the old window before the member is overwritten,
    // since its item or row index means nothing in the new control.
    if (under != m_windowUnderCursor) {
        if (m_dropTreeItem != nullptr) {
            if (auto* tree = dynamic_cast<CTreeCtrl*>(m_windowUnderCursor))
                tree->SelectDropTarget(nullptr);
            m_dropTreeItem = nullptr;
        }
        if (m_dropListIndex >= 0) {
            if (auto* list = dynamic_cast<CListCtrl*>(m_windowUnderCursor))
                list->SetItemState(m_dropListIndex, 0, LVIS_DROPHILITED);
            m_dropListIndex = -1;
        }
    }
    m_windowUnderCursor = under;
    if (auto* tree = dynamic_cast<CTreeCtrl*>(under)) {
        CPoint inTree = screen;
        tree->ScreenToClient(&inTree);
        // HitTest gives null away from the items, and selecting null clears the highlight.
        m_dropTreeItem = tree->HitTest(inTree);
        tree->SelectDropTarget(m_dropTreeItem);
    } else if (auto* list = dynamic_cast<CListCtrl*>(under)) {
        if (m_dropListIndex >= 0)
            list->SetItemState(m_dropListIndex, 0, LVIS_DROPHILITED);
        CPoint inList = screen;
        list->ScreenToClient(&inList);
        m_dropListIndex = list->HitTest(inList);
        if (m_dropListIndex >= 0)
            list->SetItemState(m_dropListIndex, LVIS_DROPHILITED, LVIS_DROPHILITED);
    }
    CImageList::DragShowNolock(TRUE);
}

void CTreeListDragAndDropPropPage::EndDrag()
{
    CImageList::DragLeave(nullptr);
    CImageList::EndDrag();
    ReleaseCapture();
    m_dragging = false;
    if (m_dropTreeItem != nullptr) {
        if (auto* tree = dynamic_cast<CTreeCtrl*>(m_windowUnderCursor))
            tree->SelectDropTarget(nullptr);
        m_dropTreeItem = nullptr;
    }
}

void CTreeListDragAndDropPropPage::OnDragButtonUp(UINT, CPoint)
{
    if (!m_dragging)
        return;
    EndDrag();
    if (auto* list = dynamic_cast<CListCtrl*>(m_windowUnderCursor))
        OnDrop(list);
}
