// A tree item dragged onto a list: the drag image follows the captured
// mouse, the list row under it shows as the drop target, the drop arrives.

#include <QTest>
#include <QTreeWidget>

#include "UiTestSupport.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/TreeCtrl.h"

namespace {

// Plays a complete drag with synthetic mouse events and checks every stage of it. The tree's
// begin-drag notification makes the dialog create a drag image and capture the mouse, so later
// moves and the release reach the dialog's handlers even though the press was on the tree. A
// non-null m_pDragImage marks a drag in progress, and m_nDropRow carries the highlighted row from
// one move to the next. The release ends the drag and copies the item's text into that row.
constexpr DlgControl kMapControls[] = {
    dlg::CONTROL("", 2001, CtlKind::Tree, TVS_HASBUTTONS | TVS_LINESATROOT, 5, 5, 100, 100),
    dlg::CONTROL("", 2002, CtlKind::ListView, LVS_REPORT, 115, 5, 150, 100),
};
constexpr DlgTemplate kMapTemplate{545, "Mapping",   0, 0, 270, 115, WS_POPUP | WS_CAPTION, "MS Shell Dlg",
                                   8,   kMapControls};

// Objects are dragged from the tree into the rows of the mapping list.
class CMappingDialog : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    CTreeCtrl m_tree;
    CListCtrl m_list;
    HTREEITEM m_hDragged = nullptr;
    // Owned by the dialog from CreateDragImage until OnLButtonUp deletes it. The mouse handlers
    // pass their messages to the base class while it is null.
    CImageList* m_pDragImage = nullptr;
    // -1 means that the mouse is over no row.
    int m_nDropRow = -1;
    std::vector<int> highlighted;  // the drop row at every move
    std::vector<std::pair<int, std::string>> drops;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // Both members must be attached to their template controls before they are filled below.
        m_tree.SubclassDlgItem(2001, this);
        m_list.SubclassDlgItem(2002, this);
        HTREEITEM objects = m_tree.InsertItem("Objects");
        m_tree.InsertItem("Position actual", objects);
        m_tree.InsertItem("Velocity actual", objects);
        // The test presses on a child item, which has a visible rectangle only while its parent is
        // expanded.
        m_tree.Expand(objects, TVE_EXPAND);
        m_list.InsertColumn(0, "Mapped", LVCFMT_LEFT, 140);
        for (int i = 0; i < 4; ++i)
            m_list.InsertItem(i, "(empty)");
        return TRUE;
    }
    void OnBeginDrag(NMHDR* pNMHDR, LRESULT*)
    {
        auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
        m_hDragged = nm->itemNew.hItem;
        m_pDragImage = m_tree.CreateDragImage(m_hDragged);
        // Without an image no drag starts: the mouse is not captured and later moves take the
        // ordinary path.
        if (!m_pDragImage)
            return;
        m_pDragImage->BeginDrag(0, CPoint(4, 4));
        // ptDrag is in the tree's client coordinates, but the drag is shown relative to the
        // dialog. With the tree at 10,12 in the dialog, a point of 30,20 becomes 40,32.
        CPoint pt = nm->ptDrag;
        m_tree.ClientToScreen(&pt);
        ScreenToClient(&pt);
        CImageList::DragEnter(this, pt);
        // Without the capture, moves over the tree or the list would go to those controls and
        // OnMouseMove would not see them.
        SetCapture();
    }
    void OnMouseMove(UINT nFlags, CPoint point)
    {
        if (!m_pDragImage) {
            CDialog::OnMouseMove(nFlags, point);
            return;
        }
        CImageList::DragMove(point);
        // The point arrives in dialog coordinates and HitTest needs the list's own, so it is
        // converted by way of the screen.
        CPoint inList = point;
        ClientToScreen(&inList);
        m_list.ScreenToClient(&inList);
        const int row = m_list.HitTest(inList);
        // The old row is cleared before the new one is marked, so one row at most is highlighted.
        // Going from -1 to 2 only marks, and going from 2 to -1 only clears.
        if (row != m_nDropRow) {
            if (m_nDropRow >= 0)
                m_list.SetItemState(m_nDropRow, 0, LVIS_DROPHILITED);
            if (row >= 0)
                m_list.SetItemState(row, LVIS_DROPHILITED, LVIS_DROPHILITED);
            m_nDropRow = row;
        }
        highlighted.push_back(m_nDropRow);
    }
    void OnLButtonUp(UINT nFlags, CPoint point)
    {
        if (!m_pDragImage) {
            CDialog::OnLButtonUp(nFlags, point);
            return;
        }
        ReleaseCapture();
        // The drag is left and ended before the image is deleted, so no drag still uses it.
        // Setting the pointer to null then returns the dialog to its idle state.
        CImageList::DragLeave(this);
        CImageList::EndDrag();
        delete m_pDragImage;
        m_pDragImage = nullptr;
        // The target is the row found by the last move; the release point is not tested again. A
        // release over no row changes nothing in the list.
        if (m_nDropRow >= 0) {
            m_list.SetItemState(m_nDropRow, 0, LVIS_DROPHILITED);
            m_list.SetItemText(m_nDropRow, 0, m_tree.GetItemText(m_hDragged));
            drops.emplace_back(m_nDropRow, m_tree.GetItemText(m_hDragged));
        }
        m_nDropRow = -1;
    }
};

BEGIN_MESSAGE_MAP(CMappingDialog, CDialog)
ON_NOTIFY(TVN_BEGINDRAG, 2001, &CMappingDialog::OnBeginDrag)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

class DragDropTest : public UiTest {};

TEST_F(DragDropTest, TreeItemDraggedOntoListRowIsHighlightedAndDropped)
{
    CMappingDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(kMapTemplate));
    ASSERT_TRUE(ActivateWindow(dlg.GetWidget()));
    QTreeWidget* tree = dlg.m_tree.Tree();
    QTreeWidgetItem* velocity = tree->topLevelItem(0)->child(1);
    ASSERT_NE(velocity, nullptr);
    const QPoint from = tree->visualItemRect(velocity).center();
    QWidget* treeView = tree->viewport();

    QTest::mousePress(treeView, Qt::LeftButton, Qt::NoModifier, from);
    // Qt starts a drag only once the mouse has moved its start distance from the press, so the
    // move goes five pixels beyond it.
    QTest::mouseMove(treeView, from + QPoint(QApplication::startDragDistance() + 5, 0));
    ASSERT_NE(dlg.m_pDragImage, nullptr) << "TVN_BEGINDRAG started the drag";
    EXPECT_EQ(dlg.m_hDragged, CTreeCtrl::HandleOf(velocity));
    EXPECT_TRUE(CImageList::IsDragImageShown());
    EXPECT_EQ(CWnd::GetCapture(), &dlg);

    // Over the list's third row: it shows as the drop target.
    CRect row;
    ASSERT_TRUE(dlg.m_list.GetItemRect(2, &row));
    CPoint target(row.left + 10, (row.top + row.bottom) / 2);
    dlg.m_list.ClientToScreen(&target);
    // The events keep going to the tree's viewport, where the press happened, so the list position
    // is expressed in its coordinates and may lie outside it.
    const QPoint inTree = treeView->mapFromGlobal(QPoint(target.x, target.y));
    QTest::mouseMove(treeView, inTree);
    EXPECT_EQ(dlg.highlighted.back(), 2);
    EXPECT_EQ(dlg.m_list.GetItemState(2, LVIS_DROPHILITED), LVIS_DROPHILITED);
    EXPECT_EQ(dlg.m_list.GetItemState(1, LVIS_DROPHILITED), 0u);
    EXPECT_EQ(CImageList::GetDragImageScreenPosition(), target) << "the image follows the mouse";

    QTest::mouseRelease(treeView, Qt::LeftButton, Qt::NoModifier, inTree);
    EXPECT_EQ(dlg.drops, (std::vector<std::pair<int, std::string>>{{2, "Velocity actual"}}));
    EXPECT_EQ(dlg.m_list.GetItemText(2, 0), "Velocity actual");
    EXPECT_EQ(dlg.m_list.GetItemState(2, LVIS_DROPHILITED), 0u);
    EXPECT_FALSE(CImageList::IsDragImageShown());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    // The tree marks a drop target the same way.
    HTREEITEM objects = dlg.m_tree.GetRootItem();
    ASSERT_TRUE(dlg.m_tree.SelectDropTarget(objects));
    EXPECT_EQ(dlg.m_tree.GetDropHilightItem(), objects);
    EXPECT_EQ(dlg.m_tree.GetItemState(objects, TVIS_DROPHILITED), TVIS_DROPHILITED);
    ASSERT_TRUE(dlg.m_tree.SelectDropTarget(nullptr));
    EXPECT_EQ(dlg.m_tree.GetDropHilightItem(), nullptr);
    dlg.DestroyWindow();
}

}  // namespace
