/*
 * Presents a list-control interface on top of a QTreeWidget whose top-level items are the rows.
 * Each row carries its own bookkeeping in item data roles: the caller's value, image indexes, the
 * state last reported and the drop mark. Qt signals and watched mouse actions are turned into
 * notification structures and routed to the parent through NotifyParent. State changes are found
 * by comparing rows with their last reported state, so user and program changes share one path.
 * Code that writes to rows for its own purposes holds a CSilentScope, which the itemChanged
 * handler checks before it reports.
 */
#include "platform/ui/ListCtrl.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <algorithm>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ItemViewMouse.h"

namespace {

// Held on column 0 as a 64-bit integer. Notifications and sorting read the caller's value from
// here.
constexpr int kDataRole = Qt::UserRole;
// Held per cell and stored even while no image list is set, so that SetImageList can build the
// icons later. A negative index means no image.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kKnownStateRole = Qt::UserRole + 2;  // LVIS_SELECTED and the check image last reported
constexpr int kDropRole = Qt::UserRole + 3;        // LVIS_DROPHILITED

// The drop target look: the row in the highlight colour.
void SetDropHilite(QTreeWidget* tree, QTreeWidgetItem* item, bool on)
{
    // An unchanged mark returns early, which spares the repaint when a drag stays over the same
    // row.
    if (item->data(0, kDropRole).toBool() == on)
        return;
    CSilentScope silent(tree);
    item->setData(0, kDropRole, on);
    // An empty brush removes the override, so the row falls back to its normal colours.
    const QBrush back = on ? tree->palette().brush(QPalette::Highlight) : QBrush();
    const QBrush fore = on ? tree->palette().brush(QPalette::HighlightedText) : QBrush();
    for (int c = 0; c < std::max(1, tree->columnCount()); ++c) {
        item->setBackground(c, back);
        item->setForeground(c, fore);
    }
}

// Builds the part of the state that is compared and notified. A selected, checked row gives 0x2 |
// 0x2000 = 0x2002, an unselected, unchecked one 0x1000, and a row without a check box has no state
// image bits. Focus and the drop mark are left out, so changing them sends no LVN_ITEMCHANGED;
// GetItemState adds them itself.
UINT CurrentState(QTreeWidgetItem* item)
{
    UINT state = item->isSelected() ? LVIS_SELECTED : 0;
    if (item->data(0, Qt::CheckStateRole).isValid()) {
        state |= INDEXTOSTATEIMAGEMASK(item->checkState(0) == Qt::Checked ? 2 : 1);
    }
    return state;
}

// Reports every item whose selection or check state differs from what was last reported.
void ReportStateChanges(QTreeWidget* tree)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        const UINT now = CurrentState(item);
        const UINT before = item->data(0, kKnownStateRole).toUInt();
        if (now == before)
            continue;
        {
            // The new state is recorded before the parent hears of it, so a handler that changes
            // the list and re-enters this function does not get the same change twice. The silent
            // scope keeps this bookkeeping write from starting another scan through itemChanged.
            CSilentScope silent(tree);
            item->setData(0, kKnownStateRole, now);
        }
        NMLISTVIEW nm;
        nm.hdr.code = LVN_ITEMCHANGED;
        nm.iItem = i;
        nm.uNewState = now;
        nm.uOldState = before;
        nm.uChanged = LVIF_STATE;
        nm.lParam = static_cast<LPARAM>(item->data(0, kDataRole).toLongLong());
        RouteToWnd(tree, "list notification", [&](CWnd& w) { w.NotifyParent(nm.hdr); });
    }
}

// Sends a mouse notification for a viewport position. A click on empty space is still sent, with
// item -1, sub-item 0 and item data 0, so handlers must test iItem before using it.
void NotifyActivate(QTreeWidget* tree, UINT code, QPoint viewportPos)
{
    NMITEMACTIVATE nm;
    nm.hdr.code = code;
    QTreeWidgetItem* item = tree->itemAt(viewportPos);
    nm.iItem = item ? tree->indexOfTopLevelItem(item) : -1;
    nm.iSubItem = item ? tree->columnAt(viewportPos.x()) : 0;
    // The viewport starts below the header, so the point is moved into the widget's own
    // coordinates, the ones HitTest and SubItemHitTest expect.
    const QPoint p = tree->viewport()->mapTo(tree, viewportPos);
    nm.ptAction = CPoint(p.x(), p.y());
    if (item)
        nm.lParam = static_cast<LPARAM>(item->data(0, kDataRole).toLongLong());
    RouteToWnd(tree, "list notification", [&](CWnd& w) { w.NotifyParent(nm.hdr); });
}

// Whether the point (in the list's coordinates) lies on the image of the
// item's first column.
bool IsOnFirstColumnImage(QTreeWidget* tree, int nItem, CPoint pt)
{
    QTreeWidgetItem* item = tree ? tree->topLevelItem(nItem) : nullptr;
    if (!item || item->icon(0).isNull())
        return false;
    // The first column's cell, wherever the header shows that column, and
    // the image's place in it as the style lays the item out.
    const QRect row = tree->visualItemRect(item);
    // No painted geometry is kept, so the cell is described to the style again and the style is
    // asked where the image goes. The option has to match what is drawn.
    QStyleOptionViewItem option;
    option.initFrom(tree->viewport());
    option.rect =
        QRect(tree->header()->sectionViewportPosition(0), row.top(), tree->header()->sectionSize(0), row.height());
    option.features = QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay;
    // A check box takes room beside the image, so leaving this flag out would give the wrong image
    // rectangle for rows that have one.
    if (item->data(0, Qt::CheckStateRole).isValid())
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
    // Without a valid icon size on the tree, 16 by 16 pixels is assumed.
    option.decorationSize = tree->iconSize().isValid() ? tree->iconSize() : QSize(16, 16);
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.icon = item->icon(0);
    option.text = item->text(0);
    option.widget = tree;
    const QRect image = tree->style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, tree);
    return image.contains(tree->viewport()->mapFrom(tree, QPoint(pt.x, pt.y)));
}

}  // namespace

// Builds the tree and wires its signals. The lambdas capture only the tree, not a CListCtrl, so
// the widget can be created before any control object is attached; RouteToWnd finds the window
// when an event arrives.
QWidget* CListCtrl::CreateWidget(DWORD style, QWidget* parent)
{
    auto* tree = new QTreeWidget(parent);
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    // GetCountPerPage and Scroll measure the first row and use its height for all rows, which
    // relies on this setting.
    tree->setUniformRowHeights(true);
    tree->setAllColumnsShowFocus(true);
    // A new QTreeWidget has one column. Starting from zero makes the first InsertColumn create
    // column 0 rather than push a default column aside.
    tree->setColumnCount(0);
    tree->setSelectionMode(style & LVS_SINGLESEL ? QAbstractItemView::SingleSelection
                                                 : QAbstractItemView::ExtendedSelection);
    if (style & LVS_NOCOLUMNHEADER)
        tree->header()->hide();
    tree->header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
    tree->header()->setStretchLastSection(false);
    // Selection changes are reported without a silence check; the comparison with the recorded
    // state drops rows that did not change.
    QObject::connect(tree, &QTreeWidget::itemSelectionChanged, tree, [tree] { ReportStateChanges(tree); });
    QObject::connect(tree, &QTreeWidget::itemChanged, tree, [tree](QTreeWidgetItem*, int) {
        if (!CSilentScope::IsSilent(tree))
            ReportStateChanges(tree);
    });
    QObject::connect(tree->header(), &QHeaderView::sectionClicked, tree, [tree](int column) {
        NMLISTVIEW nm;
        nm.hdr.code = LVN_COLUMNCLICK;
        nm.iSubItem = column;
        RouteToWnd(tree, "list notification", [&](CWnd& w) { w.NotifyParent(nm.hdr); });
    });
    ItemViewMouse::Watch(tree, [tree](ItemViewMouse::Action action, QPoint pos) {
        switch (action) {
        case ItemViewMouse::Action::Click:
            NotifyActivate(tree, NM_CLICK, pos);
            break;
        case ItemViewMouse::Action::DoubleClick:
            NotifyActivate(tree, NM_DBLCLK, pos);
            break;
        case ItemViewMouse::Action::RightClick:
            NotifyActivate(tree, NM_RCLICK, pos);
            break;
        // A drag needs a row to carry, so unlike clicks it is not reported from empty space.
        case ItemViewMouse::Action::BeginDrag:
            if (tree->itemAt(pos))
                NotifyActivate(tree, LVN_BEGINDRAG, pos);
            break;
        }
    });
    return tree;
}

BOOL CListCtrl::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID)
{
    if (!pParent || !pParent->GetWidget())
        return FALSE;
    return CreateControlWindow(CreateWidget(style, pParent->GetWidget()), style, rect, nID);
}

QTreeWidget* CListCtrl::Tree() const
{
    return qobject_cast<QTreeWidget*>(GetWidget());
}

// Attaches the member wrapper to the tree's header on each call and returns its address, so the
// pointer is good only while this control exists. Null means there is no tree yet.
CHeaderCtrl* CListCtrl::GetHeaderCtrl()
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return nullptr;
    m_header.Attach(tree->header());
    return &m_header;
}

LRESULT CListCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A message that ReportFocusChange accepts ends here with 0; the others go on to the base
    // class.
    if (ReportFocusChange(message))
        return 0;
    return CWnd::DefWindowProc(message, wParam, lParam);
}

// Rebuilds the headers with the new one in place and shifts the cells of existing rows. Returns
// the index really used, which can be lower than nCol: with two columns, asking for 7 gives 2. The
// last parameter is ignored.
int CListCtrl::InsertColumn(int nCol, const std::string& heading, int nFormat, int nWidth, int)
{
    QTreeWidget* tree = Tree();
    if (!tree || nCol < 0)
        return -1;
    QStringList headers;
    for (int c = 0; c < tree->columnCount(); ++c)
        headers << tree->headerItem()->text(c);
    // An index past the end appends.
    const int col = nCol > tree->columnCount() ? tree->columnCount() : nCol;
    std::vector<int> aligns;
    for (int c = 0; c < tree->columnCount(); ++c)
        aligns.push_back(tree->headerItem()->textAlignment(c));
    headers.insert(col, Cp1252ToQString(heading));
    // The right-align bit is tested first, so it wins if both it and the centre bit are set.
    aligns.insert(aligns.begin() + col,
                  nFormat & LVCFMT_RIGHT
                      ? int(Qt::AlignRight | Qt::AlignVCenter)
                      : (nFormat & LVCFMT_CENTER ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter)));
    // Existing items move their texts one column to the right of the new one.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        // Runs from the right so that each cell is read before it is overwritten. Inserting at 1
        // into A, B, C copies C to 3, then B to 2, and then blanks 1.
        for (int c = tree->columnCount(); c > col; --c) {
            item->setText(c, item->text(c - 1));
            item->setIcon(c, item->icon(c - 1));
        }
        item->setText(col, QString());
        item->setIcon(col, QIcon());
    }
    tree->setColumnCount(static_cast<int>(headers.size()));
    tree->setHeaderLabels(headers);
    // Setting the labels replaces texts only, so the alignments are written back at their shifted
    // positions.
    for (int c = 0; c < static_cast<int>(aligns.size()); ++c) {
        tree->headerItem()->setTextAlignment(c, Qt::Alignment(aligns[static_cast<std::size_t>(c)]));
    }
    // A negative width, the default, leaves the width Qt gave the column.
    if (nWidth >= 0)
        tree->setColumnWidth(col, nWidth);
    return col;
}

BOOL CListCtrl::DeleteColumn(int nCol)
{
    QTreeWidget* tree = Tree();
    if (!tree || nCol < 0 || nCol >= tree->columnCount())
        return FALSE;
    QStringList headers;
    for (int c = 0; c < tree->columnCount(); ++c) {
        if (c != nCol)
            headers << tree->headerItem()->text(c);
    }
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        // Runs from the left, the reverse of InsertColumn, so that each cell is read before it is
        // overwritten. The last column is then a leftover copy that the smaller column count cuts
        // off.
        for (int c = nCol; c + 1 < tree->columnCount(); ++c) {
            item->setText(c, item->text(c + 1));
            item->setIcon(c, item->icon(c + 1));
        }
    }
    tree->setColumnCount(static_cast<int>(headers.size()));
    tree->setHeaderLabels(headers);
    return TRUE;
}

int CListCtrl::GetColumnCount() const
{
    return Tree() ? Tree()->columnCount() : 0;
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx)
{
    QTreeWidget* tree = Tree();
    if (!tree || nCol < 0 || nCol >= tree->columnCount())
        return FALSE;
    // The two automatic widths are negative constants, so they must be picked out before cx is
    // used as a pixel width.
    if (cx == LVSCW_AUTOSIZE) {
        tree->resizeColumnToContents(nCol);
    } else if (cx == LVSCW_AUTOSIZE_USEHEADER) {
        tree->resizeColumnToContents(nCol);
        // Makes sure the column ends up no narrower than the header's size hint.
        const int header = tree->header()->sectionSizeHint(nCol);
        if (tree->columnWidth(nCol) < header)
            tree->setColumnWidth(nCol, header);
    } else {
        tree->setColumnWidth(nCol, cx);
    }
    return TRUE;
}

int CListCtrl::GetColumnWidth(int nCol) const
{
    return Tree() ? Tree()->columnWidth(nCol) : 0;
}

int CListCtrl::InsertItem(int nItem, const std::string& text)
{
    return InsertItem(nItem, text, -1);
}

// Inserts a row and returns its real index, or -1 without a tree or for a negative nItem. An index
// past the end appends: with 3 rows, 10 gives 3.
int CListCtrl::InsertItem(int nItem, const std::string& text, int nImage)
{
    QTreeWidget* tree = Tree();
    if (!tree || nItem < 0)
        return -1;
    // The text goes into column 0, so a list without columns gets one.
    if (tree->columnCount() == 0)
        tree->setColumnCount(1);
    const int index = nItem > tree->topLevelItemCount() ? tree->topLevelItemCount() : nItem;
    CSilentScope silent(tree);
    auto* item = new QTreeWidgetItem();
    item->setText(0, Cp1252ToQString(text));
    item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(0));
    item->setData(0, kImageRole, nImage);
    if (m_exStyle & LVS_EX_CHECKBOXES)
        item->setCheckState(0, Qt::Unchecked);
    if (m_pImageList && nImage >= 0)
        item->setIcon(0, m_pImageList->GetIcon(nImage));
    tree->insertTopLevelItem(index, item);
    // Records the starting state as already reported. Otherwise a new row with a check box would
    // differ from the missing record (0x1000 against 0) and the next scan would announce a change
    // nobody made.
    item->setData(0, kKnownStateRole, CurrentState(item));
    return index;
}

BOOL CListCtrl::DeleteItem(int nItem)
{
    QTreeWidget* tree = Tree();
    if (!tree || nItem < 0 || nItem >= tree->topLevelItemCount())
        return FALSE;
    CSilentScope silent(tree);
    // takeTopLevelItem hands ownership to the caller, so the item has to be deleted here.
    delete tree->takeTopLevelItem(nItem);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return FALSE;
    CSilentScope silent(tree);
    tree->clear();
    return TRUE;
}

int CListCtrl::GetItemCount() const
{
    return Tree() ? Tree()->topLevelItemCount() : 0;
}

// Goes through SetItem with only the text bit in the mask, so the zero arguments after the text
// are ignored.
BOOL CListCtrl::SetItemText(int nItem, int nSubItem, const std::string& text)
{
    return SetItem(nItem, nSubItem, LVIF_TEXT, text.c_str(), 0, 0, 0, 0);
}

// A row out of range gives an empty string, the same result as a blank cell.
std::string CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    QTreeWidget* tree = Tree();
    if (!tree || nItem < 0 || nItem >= tree->topLevelItemCount())
        return {};
    return QStringToCp1252(tree->topLevelItem(nItem)->text(nSubItem));
}

// Applies only the parts named in nMask. Item data belongs to the row and goes to column 0
// whichever sub-item is named.
BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, const char* text, int nImage, UINT nState, UINT nStateMask,
                        LPARAM lParam)
{
    QTreeWidget* tree = Tree();
    if (!tree || nItem < 0 || nItem >= tree->topLevelItemCount() || nSubItem < 0 ||
        nSubItem >= (tree->columnCount() > 0 ? tree->columnCount() : 1)) {
        return FALSE;
    }
    QTreeWidgetItem* item = tree->topLevelItem(nItem);
    {
        CSilentScope silent(tree);
        if (nMask & LVIF_TEXT)
            item->setText(nSubItem, Cp1252ToQString(text ? text : ""));
        if (nMask & LVIF_IMAGE) {
            // The index is stored even when no icon can be shown yet. A negative index clears the
            // icon.
            item->setData(nSubItem, kImageRole, nImage);
            item->setIcon(nSubItem, m_pImageList && nImage >= 0 ? m_pImageList->GetIcon(nImage) : QIcon());
        }
        if (nMask & LVIF_PARAM)
            item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(lParam));
    }
    // Runs after the silent scope has ended, because a state change, unlike texts, images and
    // data, must be notified.
    if (nMask & LVIF_STATE)
        SetItemState(nItem, nState, nStateMask);
    return TRUE;
}

int CListCtrl::GetItemImage(int nItem, int nSubItem) const
{
    QTreeWidget* tree = Tree();
    if (!tree || nItem < 0 || nItem >= tree->topLevelItemCount())
        return -1;
    // A cell that was never given an image has no value under this role and reads as -1.
    const QVariant v = tree->topLevelItem(nItem)->data(nSubItem, kImageRole);
    return v.isValid() ? v.toInt() : -1;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR data)
{
    QTreeWidget* tree = Tree();
    if (!tree || nItem < 0 || nItem >= tree->topLevelItemCount())
        return FALSE;
    CSilentScope silent(tree);
    // DWORD_PTR is stored as a signed 64-bit value and cast back in GetItemData, so pointers
    // survive the round trip.
    tree->topLevelItem(nItem)->setData(0, kDataRole, QVariant::fromValue<qlonglong>(static_cast<qlonglong>(data)));
    return TRUE;
}

// Returns 0 for a row out of range, which is also the value of a row whose data was never set.
DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    QTreeWidget* tree = Tree();
    if (!tree || nItem < 0 || nItem >= tree->topLevelItemCount())
        return 0;
    return static_cast<DWORD_PTR>(tree->topLevelItem(nItem)->data(0, kDataRole).toLongLong());
}

// Changes the state bits named in nMask, on one row or, with a negative nItem, on every row. For
// an empty list the negative form has last = -1, so the loop does nothing and the result is TRUE.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return FALSE;
    const int first = nItem < 0 ? 0 : nItem;
    const int last = nItem < 0 ? tree->topLevelItemCount() - 1 : nItem;
    if (nItem >= tree->topLevelItemCount())
        return FALSE;
    for (int i = first; i <= last; ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        if (nMask & LVIS_SELECTED)
            item->setSelected(nState & LVIS_SELECTED);
        if ((nMask & LVIS_FOCUSED) && (nState & LVIS_FOCUSED)) {
            // NoUpdate moves the focus without touching the selection, which has its own bit.
            tree->selectionModel()->setCurrentIndex(tree->indexFromItem(item), QItemSelectionModel::NoUpdate);
        }
        if (nMask & LVIS_DROPHILITED)
            SetDropHilite(tree, item, (nState & LVIS_DROPHILITED) != 0);
        // Rows without a check box are skipped, since setting a check state would make one appear.
        if ((nMask & LVIS_STATEIMAGEMASK) && item->data(0, Qt::CheckStateRole).isValid()) {
            item->setCheckState(0, (nState & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2) ? Qt::Checked
                                                                                              : Qt::Unchecked);
        }
    }
    // Picks up changes that the signal handlers have not reported already; rows they did report
    // now match their record and are skipped.
    ReportStateChanges(tree);
    return TRUE;
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const
{
    QTreeWidget* tree = Tree();
    if (!tree || nItem < 0 || nItem >= tree->topLevelItemCount())
        return 0;
    QTreeWidgetItem* item = tree->topLevelItem(nItem);
    UINT state = CurrentState(item);
    if (tree->currentItem() == item)
        state |= LVIS_FOCUSED;
    if (item->data(0, kDropRole).toBool())
        state |= LVIS_DROPHILITED;
    return state & nMask;
}

// True only for state image 2 (0x2000). A row without a check box, or one out of range, yields 0
// and so counts as unchecked.
BOOL CListCtrl::GetCheck(int nItem) const
{
    return GetItemState(nItem, LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
}

BOOL CListCtrl::SetCheck(int nItem, BOOL fCheck)
{
    return SetItemState(nItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), LVIS_STATEIMAGEMASK);
}

UINT CListCtrl::GetSelectedCount() const
{
    return Tree() ? static_cast<UINT>(Tree()->selectedItems().size()) : 0;
}

// Searches after nItem, not at it, so -1 starts at row 0. When both flags are given a row must
// meet both, and LVNI_ALL accepts the next row whatever its state.
int CListCtrl::GetNextItem(int nItem, UINT nFlags) const
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return -1;
    for (int i = nItem + 1; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        if ((nFlags & LVNI_SELECTED) && !item->isSelected())
            continue;
        if ((nFlags & LVNI_FOCUSED) && tree->currentItem() != item)
            continue;
        return i;
    }
    return -1;
}

// A position is the row index plus one, so that row 0 differs from the null that ends the walk.
POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    const int first = GetNextItem(-1, LVNI_SELECTED);
    return first < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<std::intptr_t>(first + 1));
}

// Returns the row in pos and moves pos to the next selected one. With rows 2 and 5 selected, pos
// starts as 3; the first call returns 2 and sets 6, the second returns 5 and sets null. Positions
// are plain indexes, so inserting or deleting rows during the walk shifts what they refer to.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    const int current = static_cast<int>(reinterpret_cast<std::intptr_t>(pos)) - 1;
    const int next = GetNextItem(current, LVNI_SELECTED);
    pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<std::intptr_t>(next + 1));
    return current;
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL)
{
    QTreeWidget* tree = Tree();
    if (!tree || nItem < 0 || nItem >= tree->topLevelItemCount())
        return FALSE;
    tree->scrollToItem(tree->topLevelItem(nItem));
    return TRUE;
}

// Finds the row first and then refines the flag. A hit anywhere on a row counts as the label,
// other columns included, except on the first column's image.
int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    int sub = 0;
    const int item = SubItemHitTest(pt, &sub);
    if (pFlags) {
        *pFlags = item < 0 ? LVHT_NOWHERE : LVHT_ONITEMLABEL;
        if (item >= 0 && sub == 0 && IsOnFirstColumnImage(Tree(), item, pt))
            *pFlags = LVHT_ONITEMICON;
    }
    return item;
}

int CListCtrl::SubItemHitTest(CPoint pt, int* pSubItem) const
{
    QTreeWidget* tree = Tree();
    // Set before the first early return, so every miss leaves -1 in the sub-item.
    if (pSubItem)
        *pSubItem = -1;
    if (!tree)
        return -1;
    const QPoint vp = tree->viewport()->mapFrom(tree, QPoint(pt.x, pt.y));
    QTreeWidgetItem* item = tree->itemAt(vp);
    if (!item)
        return -1;
    if (pSubItem)
        *pSubItem = tree->columnAt(vp.x());
    return tree->indexOfTopLevelItem(item);
}

// Gives the whole row in the control's coordinates, as wide as the viewport whatever the columns
// or horizontal scrolling. With a viewport starting at y = 20, a row at 40 that is 18 high runs
// from 60 to 78.
BOOL CListCtrl::GetItemRect(int nItem, CRect* pRect) const
{
    QTreeWidget* tree = Tree();
    if (!tree || !pRect || nItem < 0 || nItem >= tree->topLevelItemCount())
        return FALSE;
    const QRect r = tree->visualItemRect(tree->topLevelItem(nItem));
    const QPoint tl = tree->viewport()->mapTo(tree, QPoint(0, r.top()));
    *pRect = CRect(tl.x(), tl.y(), tl.x() + tree->viewport()->width(), tl.y() + r.height());
    return TRUE;
}

// Replaces the whole extended style and returns the old one. It is kept even without a tree, and
// InsertItem reads it to decide whether a new row gets a check box.
DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
    const DWORD old = m_exStyle;
    m_exStyle = dwNewStyle;
    if (QTreeWidget* tree = Tree()) {
        CSilentScope silent(tree);
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = tree->topLevelItem(i);
            // Rows that already have a box keep their check; an invalid value under the role
            // removes the box.
            if ((dwNewStyle & LVS_EX_CHECKBOXES) && !item->data(0, Qt::CheckStateRole).isValid()) {
                item->setCheckState(0, Qt::Unchecked);
            } else if (!(dwNewStyle & LVS_EX_CHECKBOXES)) {
                item->setData(0, Qt::CheckStateRole, QVariant());
            }
            // Adding or removing boxes changes the state bits, so the record is renewed to keep
            // this from being reported as a change by the user or program.
            item->setData(0, kKnownStateRole, CurrentState(item));
        }
    }
    return old;
}

// Rebuilds every icon from the stored image indexes and returns the previous list. Null clears the
// icons but keeps the indexes, so a later list brings them back.
CImageList* CListCtrl::SetImageList(CImageList* pImageList, int)
{
    CImageList* old = m_pImageList;
    m_pImageList = pImageList;
    if (QTreeWidget* tree = Tree()) {
        if (pImageList)
            tree->setIconSize(QSize(pImageList->GetImageSize().cx, pImageList->GetImageSize().cy));
        CSilentScope silent(tree);
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = tree->topLevelItem(i);
            for (int c = 0; c < tree->columnCount(); ++c) {
                const QVariant image = item->data(c, kImageRole);
                item->setIcon(c, pImageList && image.isValid() && image.toInt() >= 0
                                     ? pImageList->GetIcon(image.toInt())
                                     : QIcon());
            }
        }
    }
    return old;
}

int CListCtrl::GetTopIndex() const
{
    QTreeWidget* tree = Tree();
    if (!tree || tree->topLevelItemCount() == 0)
        return 0;
    // Probes just inside the viewport's corner; a miss falls back to 0.
    QTreeWidgetItem* top = tree->itemAt(QPoint(1, 1));
    return top ? tree->indexOfTopLevelItem(top) : 0;
}

int CListCtrl::GetCountPerPage() const
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return 0;
    int row = tree->topLevelItemCount() > 0 ? tree->visualItemRect(tree->topLevelItem(0)).height() : 0;
    // With no measurable row the height is estimated from the font, which also keeps the division
    // below from dividing by zero.
    if (row <= 0)
        row = tree->fontMetrics().height() + 4;
    // Integer division counts whole rows only: 205 pixels with rows of 20 gives 10.
    return std::max(0, tree->viewport()->height() / row);
}

BOOL CListCtrl::Scroll(CSize size)
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return FALSE;
    if (size.cy != 0) {
        QScrollBar* v = tree->verticalScrollBar();
        // In per-item mode the scroll bar counts rows, so pixels must be converted. With rows of
        // 20, 45 gives 2 + 1 = 3, -45 gives -3 and 40 gives exactly 2.
        if (tree->verticalScrollMode() == QAbstractItemView::ScrollPerItem) {
            int row = tree->topLevelItemCount() > 0 ? tree->visualItemRect(tree->topLevelItem(0)).height() : 0;
            if (row <= 0)
                row = tree->fontMetrics().height() + 4;
            // Part of a row scrolls a whole one, as the list scrolls in rows.
            const int rows = size.cy / row + (size.cy % row != 0 ? (size.cy > 0 ? 1 : -1) : 0);
            v->setValue(v->value() + rows);
        } else {
            v->setValue(v->value() + size.cy);
        }
    }
    if (size.cx != 0) {
        QScrollBar* h = tree->horizontalScrollBar();
        h->setValue(h->value() + size.cx);
    }
    return TRUE;
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData)
{
    QTreeWidget* tree = Tree();
    if (!tree || !pfnCompare)
        return FALSE;
    // Selection and current item belong to the view, not to the items, so they are noted before
    // the items are taken out. The pointers stay valid because the items are moved, not deleted.
    QTreeWidgetItem* current = tree->currentItem();
    std::vector<QTreeWidgetItem*> selected;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->isSelected())
            selected.push_back(tree->topLevelItem(i));
    }
    // The items leave the view and come back in order; the selection the view
    // forgets meanwhile is put back without a notice (the states are unchanged).
    const QSignalBlocker quiet(tree);
    QList<QTreeWidgetItem*> items = tree->invisibleRootItem()->takeChildren();
    std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        const auto da = static_cast<LPARAM>(a->data(0, kDataRole).toLongLong());
        const auto db = static_cast<LPARAM>(b->data(0, kDataRole).toLongLong());
        // Only a negative result puts a before b, so rows that compare equal keep their order. The
        // callback must give a consistent ordering, as std::stable_sort requires.
        return pfnCompare(da, db, static_cast<LPARAM>(dwData)) < 0;
    });
    tree->addTopLevelItems(items);
    // NoUpdate restores the focus without selecting that row; the selection is restored separately
    // below.
    if (current)
        tree->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selected)
        item->setSelected(true);
    tree->viewport()->update();
    return TRUE;
}
