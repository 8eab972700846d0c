/*
 * Offers a QTreeWidget through tree handles, images and parent notifications. A handle is the
 * item's own pointer in another type, so no table links the two, and a handle dies with its item.
 * Data, image numbers and the drop mark are stored in roles of the item's column 0, where the
 * getters and the notifications read them back. Qt signals and mouse actions are turned into
 * notifications by the lambdas set up in CreateWidget, while CSilentScope marks changes made by
 * code.
 */
#include "platform/ui/TreeCtrl.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ItemViewMouse.h"

namespace {

// The role numbers must stay distinct, since each value shares column 0 of the same item.
constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kSelectedImageRole = Qt::UserRole + 2;
constexpr int kDropRole = Qt::UserRole + 7;  // TVIS_DROPHILITED

// A null item gives the default TVITEM with a null handle, as for itemOld when nothing was current
// before. The mask and state fields are left at 0 for real items too.
TVITEM ItemInfo(QTreeWidgetItem* item)
{
    TVITEM info;
    info.hItem = CTreeCtrl::HandleOf(item);
    if (item) {
        info.lParam = static_cast<LPARAM>(item->data(0, kDataRole).toLongLong());
        info.iImage = item->data(0, kImageRole).toInt();
        info.iSelectedImage = item->data(0, kSelectedImageRole).toInt();
    }
    return info;
}

// The handler receives only the header; hdr must stay the first member of NMTREEVIEW so that it
// can be cast back to the whole structure.
void NotifyTree(QTreeWidget* tree, NMTREEVIEW& nm)
{
    RouteToWnd(tree, "tree notification", [&](CWnd& w) { w.NotifyParent(nm.hdr); });
}

// These codes carry no item, so a handler has to find it itself, for example with HitTest.
void NotifyCode(QTreeWidget* tree, UINT code)
{
    NMHDR hdr;
    hdr.code = code;
    RouteToWnd(tree, "tree notification", [&](CWnd& w) { w.NotifyParent(hdr); });
}

}  // namespace

// The TVI_ constants are markers, not addresses, and must be filtered out before the cast. Callers
// therefore see null both for "no item" and for "top level". A handle whose item was deleted is
// not detected and must not be passed in.
QTreeWidgetItem* CTreeCtrl::ItemOf(HTREEITEM hItem)
{
    if (!hItem || hItem == TVI_ROOT || hItem == TVI_FIRST || hItem == TVI_LAST || hItem == TVI_SORT)
        return nullptr;
    return reinterpret_cast<QTreeWidgetItem*>(hItem);
}

// Null stays null, so results from Qt can be passed straight through.
HTREEITEM CTreeCtrl::HandleOf(const QTreeWidgetItem* item)
{
    return reinterpret_cast<HTREEITEM>(const_cast<QTreeWidgetItem*>(item));
}

// Static, so it builds and wires the widget without a CTreeCtrl object; the lambdas reach the
// window through the widget with RouteToWnd.
QWidget* CTreeCtrl::CreateWidget(DWORD style, QWidget* parent)
{
    auto* tree = new QTreeWidget(parent);
    tree->setColumnCount(1);
    tree->header()->hide();
    // A tree control shows its items' labels whole and scrolls sideways when
    // they are wider than the control; it never cuts a label short.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->setTextElideMode(Qt::ElideNone);
    tree->setRootIsDecorated((style & TVS_LINESATROOT) || (style & TVS_HASBUTTONS));
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // InsertItem has no access to the style later, so the check box choice is kept on the widget
    // itself.
    tree->setProperty("qvxCheckBoxes", (style & TVS_CHECKBOXES) != 0);
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, [tree](QTreeWidgetItem* now, QTreeWidgetItem* old) {
        NMTREEVIEW nm;
        nm.hdr.code = TVN_SELCHANGED;
        // Within a CSilentScope the action keeps its default TVC_UNKNOWN. Otherwise a mouse button
        // held at this moment means the mouse, and anything else counts as the keyboard.
        if (!CSilentScope::IsSilent(tree)) {
            nm.action = QApplication::mouseButtons() != Qt::NoButton ? TVC_BYMOUSE : TVC_BYKEYBOARD;
        }
        nm.itemOld = ItemInfo(old);
        nm.itemNew = ItemInfo(now);
        NotifyTree(tree, nm);
    });
    // Both codes come from one Qt signal, TVN_ITEMEXPANDING first. Qt emits it after the change,
    // so the item is already open or closed when the parent handles either code.
    const auto expandNotify = [tree](QTreeWidgetItem* item, UINT action) {
        for (UINT code : {TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}) {
            NMTREEVIEW nm;
            nm.hdr.code = code;
            nm.action = action;
            nm.itemNew = ItemInfo(item);
            NotifyTree(tree, nm);
        }
    };
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree,
                     [expandNotify](QTreeWidgetItem* item) { expandNotify(item, TVE_EXPAND); });
    QObject::connect(tree, &QTreeWidget::itemCollapsed, tree,
                     [expandNotify](QTreeWidgetItem* item) { expandNotify(item, TVE_COLLAPSE); });
    ItemViewMouse::Watch(tree, [tree](ItemViewMouse::Action action, QPoint pos) {
        switch (action) {
        case ItemViewMouse::Action::Click:
            NotifyCode(tree, NM_CLICK);
            break;
        case ItemViewMouse::Action::DoubleClick:
            NotifyCode(tree, NM_DBLCLK);
            break;
        case ItemViewMouse::Action::RightClick:
            NotifyCode(tree, NM_RCLICK);
            break;
        case ItemViewMouse::Action::BeginDrag: {
            // The position is relative to the viewport, as itemAt expects; a drag begun on empty
            // space is not reported.
            QTreeWidgetItem* item = tree->itemAt(pos);
            if (!item)
                return;
            NMTREEVIEW nm;
            nm.hdr.code = TVN_BEGINDRAG;
            nm.itemNew = ItemInfo(item);
            // ptDrag is given relative to the whole tree widget, the same coordinates HitTest
            // takes.
            const QPoint p = tree->viewport()->mapTo(tree, pos);
            nm.ptDrag = CPoint(p.x(), p.y());
            NotifyTree(tree, nm);
            break;
        }
        }
    });
    return tree;
}

// The parent needs its widget first, because the tree is created as a child of it.
BOOL CTreeCtrl::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID)
{
    if (!pParent || !pParent->GetWidget())
        return FALSE;
    return CreateControlWindow(CreateWidget(style, pParent->GetWidget()), style, rect, nID);
}

// Null when there is no widget or it is not a QTreeWidget; the methods that need the tree test for
// this and return a failure value.
QTreeWidget* CTreeCtrl::Tree() const
{
    return qobject_cast<QTreeWidget*>(GetWidget());
}

LRESULT CTreeCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (ReportFocusChange(message))
        return 0;
    return CWnd::DefWindowProc(message, wParam, lParam);
}

HTREEITEM CTreeCtrl::InsertItem(const std::string& text, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    return InsertItem(text, 0, 0, hParent, hInsertAfter);
}

// A null or TVI_ROOT parent means the top level. The position starts as the end of the siblings
// and is changed only for TVI_FIRST, TVI_SORT or a handle with the same parent; an hInsertAfter
// from another branch therefore appends.
HTREEITEM CTreeCtrl::InsertItem(const std::string& text, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter)
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return nullptr;
    QTreeWidgetItem* parent = ItemOf(hParent);
    auto* item = new QTreeWidgetItem(QStringList(Cp1252ToQString(text)));
    item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(0));
    item->setData(0, kImageRole, nImage);
    item->setData(0, kSelectedImageRole, nSelectedImage);
    // Qt draws a check box only for items that have a check state, so setting one, even unchecked,
    // makes the box appear.
    if (tree->property("qvxCheckBoxes").toBool())
        item->setCheckState(0, Qt::Unchecked);
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    int index = count;
    if (hInsertAfter == TVI_FIRST) {
        index = 0;
    } else if (hInsertAfter == TVI_SORT) {
        // The item goes before the first sibling whose text is greater, ignoring case: "banana"
        // among "apple" and "Cherry" gets index 1. Equal texts keep their order of insertion. The
        // result is sorted only if the siblings already were.
        for (int i = 0; i < count; ++i) {
            QTreeWidgetItem* sibling = parent ? parent->child(i) : tree->topLevelItem(i);
            if (QString::compare(sibling->text(0), item->text(0), Qt::CaseInsensitive) > 0) {
                index = i;
                break;
            }
        }
    } else if (QTreeWidgetItem* after = ItemOf(hInsertAfter); after && after->parent() == parent) {
        index = (parent ? parent->indexOfChild(after) : tree->indexOfTopLevelItem(after)) + 1;
    }
    // If the insertion makes Qt change the current item, the parent is told with TVC_UNKNOWN
    // rather than with a user action.
    CSilentScope silent(tree);
    if (parent)
        parent->insertChild(index, item);
    else
        tree->insertTopLevelItem(index, item);
    // Has no effect without an image list; SetImageList later goes over the items already present.
    ApplyIcon(item);
    return HandleOf(item);
}

// TVI_ROOT empties the tree, while null and the other markers return FALSE.
BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem)
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return FALSE;
    if (hItem == TVI_ROOT)
        return DeleteAllItems();
    QTreeWidgetItem* item = ItemOf(hItem);
    if (!item)
        return FALSE;
    // The QTreeWidgetItem destructor takes the item out of the tree and deletes its children, so
    // the handles of the whole branch become invalid.
    delete item;
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return FALSE;
    // Removes the items but keeps the header; all handles given out before are invalid afterwards.
    tree->clear();
    return TRUE;
}

// An empty result can mean an empty label or no item.
std::string CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    QTreeWidgetItem* item = ItemOf(hItem);
    return item ? QStringToCp1252(item->text(0)) : std::string();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, const std::string& text)
{
    QTreeWidgetItem* item = ItemOf(hItem);
    if (!item)
        return FALSE;
    item->setText(0, Cp1252ToQString(text));
    return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    QTreeWidgetItem* item = ItemOf(hItem);
    return item ? static_cast<DWORD_PTR>(item->data(0, kDataRole).toLongLong()) : 0;
}

// The value passes through a signed 64-bit integer and back without loss: with a 64-bit DWORD_PTR,
// all bits set is stored as -1 and GetItemData returns all bits set.
BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR data)
{
    QTreeWidgetItem* item = ItemOf(hItem);
    if (!item)
        return FALSE;
    item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(static_cast<qlonglong>(data)));
    return TRUE;
}

// On FALSE both output arguments keep the values they had.
BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const
{
    QTreeWidgetItem* item = ItemOf(hItem);
    if (!item)
        return FALSE;
    nImage = item->data(0, kImageRole).toInt();
    nSelectedImage = item->data(0, kSelectedImageRole).toInt();
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage)
{
    QTreeWidgetItem* item = ItemOf(hItem);
    if (!item)
        return FALSE;
    item->setData(0, kImageRole, nImage);
    item->setData(0, kSelectedImageRole, nSelectedImage);
    ApplyIcon(item);
    return TRUE;
}

// Builds the icon from the image numbers in the item's roles, so those must be stored before the
// call. A null pixmap is left out; if both are null, the empty icon replaces the one shown before.
void CTreeCtrl::ApplyIcon(QTreeWidgetItem* item) const
{
    if (!m_pImageList || !item)
        return;
    QIcon icon;
    const QPixmap normal = m_pImageList->GetPixmap(item->data(0, kImageRole).toInt());
    const QPixmap selected = m_pImageList->GetPixmap(item->data(0, kSelectedImageRole).toInt());
    if (!normal.isNull())
        icon.addPixmap(normal, QIcon::Normal);
    if (!selected.isNull())
        icon.addPixmap(selected, QIcon::Selected);
    item->setIcon(0, icon);
}

// The state is read from Qt on each call rather than from a stored copy, with bold taken from the
// item's font. The mask is applied last: a selected, expanded item has 0x22, and the mask
// TVIS_EXPANDED leaves 0x20.
UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    QTreeWidgetItem* item = ItemOf(hItem);
    if (!item)
        return 0;
    UINT state = 0;
    if (item->isSelected())
        state |= TVIS_SELECTED;
    if (item->isExpanded())
        state |= TVIS_EXPANDED;
    if (item->font(0).bold())
        state |= TVIS_BOLD;
    if (item->data(0, kDropRole).toBool())
        state |= TVIS_DROPHILITED;
    return state & nStateMask;
}

// Only the bits in the mask are changed, to their value in nState. With nState 0x10 and mask 0x30
// the item becomes bold and collapses, while its selection and drop mark stay.
BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    QTreeWidgetItem* item = ItemOf(hItem);
    if (!item)
        return FALSE;
    if (nStateMask & TVIS_BOLD) {
        QFont f = item->font(0);
        f.setBold(nState & TVIS_BOLD);
        item->setFont(0, f);
    }
    if (nStateMask & TVIS_EXPANDED)
        item->setExpanded(nState & TVIS_EXPANDED);
    if (nStateMask & TVIS_DROPHILITED) {
        const bool on = (nState & TVIS_DROPHILITED) != 0;
        QTreeWidget* tree = Tree();
        // The role is what GetItemState and GetDropHilightItem read; the brushes only make it
        // visible. An empty QBrush gives the item back its normal colours.
        item->setData(0, kDropRole, on);
        item->setBackground(0, on && tree ? tree->palette().brush(QPalette::Highlight) : QBrush());
        item->setForeground(0, on && tree ? tree->palette().brush(QPalette::HighlightedText) : QBrush());
    }
    if (nStateMask & TVIS_SELECTED) {
        // Selecting goes through SelectItem so that the current item follows. Clearing leaves the
        // current item alone, and GetSelectedItem still returns it.
        if (nState & TVIS_SELECTED)
            SelectItem(hItem);
        else
            item->setSelected(false);
    }
    return TRUE;
}

// False also for an item without a check box, as Qt reports it as unchecked.
BOOL CTreeCtrl::GetCheck(HTREEITEM hItem) const
{
    QTreeWidgetItem* item = ItemOf(hItem);
    return item && item->checkState(0) == Qt::Checked;
}

BOOL CTreeCtrl::SetCheck(HTREEITEM hItem, BOOL fCheck)
{
    QTreeWidgetItem* item = ItemOf(hItem);
    if (!item)
        return FALSE;
    // On an item that had no check box this makes one appear.
    item->setCheckState(0, fCheck ? Qt::Checked : Qt::Unchecked);
    return TRUE;
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    QTreeWidget* tree = Tree();
    return tree && tree->topLevelItemCount() > 0 ? HandleOf(tree->topLevelItem(0)) : nullptr;
}

// Null and TVI_ROOT both stand for the invisible root, whose first child is the first top-level
// item.
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const
{
    if (hItem == TVI_ROOT || !hItem)
        return GetRootItem();
    QTreeWidgetItem* item = ItemOf(hItem);
    return item && item->childCount() > 0 ? HandleOf(item->child(0)) : nullptr;
}

namespace {

// Top-level items have no parent item, so their position comes from the tree instead. A step past
// either end gives null: with three siblings, index 2 plus 1 is 3, which is out of range.
QTreeWidgetItem* Sibling(QTreeWidget* tree, QTreeWidgetItem* item, int step)
{
    if (!tree || !item)
        return nullptr;
    QTreeWidgetItem* parent = item->parent();
    const int index = (parent ? parent->indexOfChild(item) : tree->indexOfTopLevelItem(item)) + step;
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    if (index < 0 || index >= count)
        return nullptr;
    return parent ? parent->child(index) : tree->topLevelItem(index);
}

}  // namespace

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const
{
    return HandleOf(Sibling(Tree(), ItemOf(hItem), 1));
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM hItem) const
{
    return HandleOf(Sibling(Tree(), ItemOf(hItem), -1));
}

// For a top-level item the result is null, not TVI_ROOT.
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const
{
    QTreeWidgetItem* item = ItemOf(hItem);
    return item ? HandleOf(item->parent()) : nullptr;
}

// hItem is ignored for TVGN_ROOT and TVGN_CARET; a code not listed here gives null.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const
{
    switch (nCode) {
    case TVGN_ROOT:
        return GetRootItem();
    case TVGN_NEXT:
        return GetNextSiblingItem(hItem);
    case TVGN_PREVIOUS:
        return GetPrevSiblingItem(hItem);
    case TVGN_PARENT:
        return GetParentItem(hItem);
    case TVGN_CHILD:
        return GetChildItem(hItem);
    case TVGN_CARET:
        return GetSelectedItem();
    default:
        return nullptr;
    }
}

// Reads Qt's current item, the one whose changes send TVN_SELCHANGED.
HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    QTreeWidget* tree = Tree();
    return tree ? HandleOf(tree->currentItem()) : nullptr;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM hItem)
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return FALSE;
    // Must be open before setCurrentItem, which emits the change while it runs. The parent is
    // still notified, but with TVC_UNKNOWN; choosing the item that is already current emits
    // nothing.
    CSilentScope silent(tree);
    QTreeWidgetItem* item = ItemOf(hItem);
    // Null and the TVI_ markers leave the tree without a current item, which counts as success.
    if (!item) {
        tree->setCurrentItem(nullptr);
        return TRUE;
    }
    tree->setCurrentItem(item);
    return TRUE;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    QTreeWidgetItem* item = ItemOf(hItem);
    return item && item->childCount() > 0;
}

// Walks the whole tree on each call, including items in collapsed branches.
UINT CTreeCtrl::GetCount() const
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return 0;
    UINT n = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++n;
    return n;
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
    QTreeWidgetItem* item = ItemOf(hItem);
    if (!item)
        return FALSE;
    // The low two bits hold the action and higher bits are ignored: 0x8001 gives 1, a plain
    // collapse that keeps the children. A value of 0 there is refused.
    switch (nCode & 0x3) {
    case TVE_EXPAND:
        item->setExpanded(true);
        break;
    case TVE_COLLAPSE:
        item->setExpanded(false);
        break;
    case TVE_TOGGLE:
        item->setExpanded(!item->isExpanded());
        break;
    default:
        return FALSE;
    }
    return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem)
{
    QTreeWidget* tree = Tree();
    QTreeWidgetItem* item = ItemOf(hItem);
    if (!tree || !item)
        return FALSE;
    // Qt opens collapsed parents to reach the item, which sends the expand notifications for them.
    tree->scrollToItem(item);
    return TRUE;
}

BOOL CTreeCtrl::SortChildren(HTREEITEM hItem)
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return FALSE;
    // A single sort by Qt's own item comparison, not the one InsertItem uses for TVI_SORT. Items
    // added later are not sorted in.
    if (QTreeWidgetItem* item = ItemOf(hItem))
        item->sortChildren(0, Qt::AscendingOrder);
    else
        tree->sortItems(0, Qt::AscendingOrder);
    return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    QTreeWidget* tree = Tree();
    // Set before the early returns, so a miss leaves TVHT_NOWHERE.
    if (pFlags)
        *pFlags = TVHT_NOWHERE;
    if (!tree)
        return nullptr;
    const QPoint vp = tree->viewport()->mapFrom(tree, QPoint(pt.x, pt.y));
    QTreeWidgetItem* item = tree->itemAt(vp);
    if (!item)
        return nullptr;
    if (pFlags) {
        // The zones are measured from the item's rectangle, which starts after the indentation.
        // With left 40, indentation 20, an icon of 16 and text of 50, x from 20 to 39 is the
        // button of an item with children, 40 to 59 the icon, 60 to 115 the label and beyond that
        // the right side.
        const QRect r = tree->visualItemRect(item);
        const int icon = item->icon(0).isNull() ? 0 : tree->iconSize().width() + 4;
        const int textWidth = tree->fontMetrics().horizontalAdvance(item->text(0)) + 6;
        if (vp.x() < r.left())
            *pFlags = item->childCount() > 0 && vp.x() >= r.left() - tree->indentation() ? TVHT_ONITEMBUTTON
                                                                                         : TVHT_ONITEMINDENT;
        else if (vp.x() < r.left() + icon)
            *pFlags = TVHT_ONITEMICON;
        else if (vp.x() < r.left() + icon + textWidth)
            *pFlags = TVHT_ONITEMLABEL;
        else
            *pFlags = TVHT_ONITEMRIGHT;
    }
    return HandleOf(item);
}

// Returns FALSE and leaves pRect alone when the item has no rectangle, as under a collapsed
// parent.
BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, CRect* pRect, BOOL bTextOnly) const
{
    QTreeWidget* tree = Tree();
    QTreeWidgetItem* item = ItemOf(hItem);
    if (!tree || !item || !pRect)
        return FALSE;
    QRect r = tree->visualItemRect(item);
    if (r.isEmpty())
        return FALSE;
    // The full row reaches back to the viewport's left edge and keeps its right edge. The text
    // form keeps the left edge and takes the text width plus 6, the same allowance as in HitTest.
    if (!bTextOnly)
        r.setLeft(0);
    else
        r.setWidth(tree->fontMetrics().horizontalAdvance(item->text(0)) + 6);
    // Converted from viewport to control coordinates. Right and bottom are exclusive: left 40 and
    // width 56 give right 96, where QRect::right() would be 95.
    const QPoint tl = tree->viewport()->mapTo(tree, r.topLeft());
    *pRect = CRect(tl.x(), tl.y(), tl.x() + r.width(), tl.y() + r.height());
    return TRUE;
}

// Returns the previous list to the caller. The new one is stored first because ApplyIcon reads the
// member. A null list removes the icons but not the image numbers, so a later list brings the
// images back.
CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int)
{
    CImageList* old = m_pImageList;
    m_pImageList = pImageList;
    if (QTreeWidget* tree = Tree()) {
        if (pImageList)
            tree->setIconSize(QSize(pImageList->GetImageSize().cx, pImageList->GetImageSize().cy));
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if (pImageList)
                ApplyIcon(*it);
            else
                (*it)->setIcon(0, QIcon());
        }
    }
    return old;
}

CImageList* CTreeCtrl::GetImageList(int) const
{
    return m_pImageList;
}

BOOL CTreeCtrl::SelectDropTarget(HTREEITEM hItem)
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return FALSE;
    // The old mark is removed first, so moving the target from item to item leaves one
    // highlighted. Naming the same item again skips the removal.
    if (HTREEITEM old = GetDropHilightItem(); old && old != hItem)
        SetItemState(old, 0, TVIS_DROPHILITED);
    if (hItem)
        SetItemState(hItem, TVIS_DROPHILITED, TVIS_DROPHILITED);
    return TRUE;
}

HTREEITEM CTreeCtrl::GetDropHilightItem() const
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return nullptr;
    // Finds the mark by searching the tree and returns the first one in tree order, so no separate
    // handle can go stale when the item is deleted.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, kDropRole).toBool())
            return HandleOf(*it);
    }
    return nullptr;
}

CImageList* CTreeCtrl::CreateDragImage(HTREEITEM hItem)
{
    QTreeWidget* tree = Tree();
    QTreeWidgetItem* item = ItemOf(hItem);
    if (!tree || !item)
        return nullptr;
    const QRect r = tree->visualItemRect(item);
    QPixmap picture;
    if (r.isValid()) {
        // Takes the item as painted on the viewport, including its current colours.
        picture = tree->viewport()->grab(r);
    } else {
        // An item out of view: its icon and text on the base colour.
        const QFontMetrics fm(tree->font());
        picture = QPixmap(fm.horizontalAdvance(item->text(0)) + 24, fm.height() + 4);
        picture.fill(tree->palette().color(QPalette::Base));
    }
    auto* list = new CImageList();
    list->Create(picture.width(), picture.height(), ILC_COLOR32, 1, 0);
    list->Add(picture.toImage());
    return list;
}
