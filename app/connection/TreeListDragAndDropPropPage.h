#pragma once

// A form view with a tree of available items and a list: an item dragged
// from the tree with the mouse is shown under the cursor, the tree item or
// list row under it is drop-highlighted, and a release over a list hands
// the drop to OnDrop. Derived pages bind the tree's begin-drag notification
// to OnBeginDrag for their tree's control id.

#include <memory>

#include "app/framework/controls/TreeCtrlEx.h"
#include "app/framework/editing/QVXFormView.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListCtrl.h"

class CTreeListDragAndDropPropPage : public CQVXFormView {
    DECLARE_MESSAGE_MAP()

public:
    explicit CTreeListDragAndDropPropPage(UINT templateId);
    ~CTreeListDragAndDropPropPage() override;

    virtual void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    virtual void OnDragButtonUp(UINT nFlags, CPoint point);
    virtual void OnDragMouseMove(UINT nFlags, CPoint point);
    virtual void OnDrop(CListCtrl* target) = 0;

    bool IsDragging() const { return m_dragging; }
    HTREEITEM GetDragItem() const { return m_dragItem; }
    int GetDropListIndex() const { return m_dropListIndex; }
    HTREEITEM GetDropTreeItem() const { return m_dropTreeItem; }
    CTreeCtrlEx& Tree() { return m_tree; }
    CListCtrl& List() { return m_list; }

    // ---- message map ----
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);

protected:
    // Whether the application lets the user change the drive now.
    static bool HasExclusiveAccess();
    void EndDrag();

    std::unique_ptr<CImageList> m_dragImage;
    bool m_dragging = false;
    HTREEITEM m_dragItem = nullptr;
    HTREEITEM m_dropTreeItem = nullptr;
    int m_dropListIndex = -1;
    CWnd* m_windowUnderCursor = nullptr;
    CTreeCtrlEx m_tree;
    CListCtrl m_list;
};
