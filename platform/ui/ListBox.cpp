/*
 * Offers list-box calls on top of a QListWidget, which holds the items' text, data and selection.
 * List() gives null when no such widget is attached, so methods test it before use. Strings are
 * converted between Cp1252 and QString on the way in and out. Code that changes items or selection
 * opens a CSilentScope, which the selection handler checks, so that only the user's changes reach
 * the parent. In owner-drawn lists the delegate calls back into DrawItem and MeasureItem of the
 * wrapping CListBox.
 */
#include "platform/ui/ListBox.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Cp1252.h"

namespace {

// Item data is stored in the item under this role, so it moves with the item when others are
// inserted or deleted.
constexpr int kDataRole = Qt::UserRole;

// Paints and sizes owner-drawn items through the window that wraps the list now.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        auto* list = qobject_cast<QListWidget*>(parent());
        CListBox* box = list ? dynamic_cast<CListBox*>(CWnd::FromWidget(list)) : nullptr;
        // With no CListBox around the widget there is no DrawItem to call, so the standard
        // painting is used.
        if (!box) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        DRAWITEMSTRUCT dis;
        dis.CtlID = static_cast<UINT>(box->GetDlgCtrlID());
        dis.itemID = static_cast<UINT>(index.row());
        if (option.state & QStyle::State_Selected)
            dis.itemState |= ODS_SELECTED;
        if (option.state & QStyle::State_HasFocus)
            dis.itemState |= ODS_FOCUS;
        if (!(option.state & QStyle::State_Enabled))
            dis.itemState |= ODS_DISABLED;
        dis.hwndItem = box->m_hWnd;
        dis.painter = painter;
        const QRect r = option.rect;
        // CRect's right and bottom lie one past the last pixel, while QRect::right() is the last
        // pixel itself. Adding the width avoids losing one: left 10 and width 50 give 60, not 59.
        dis.rcItem = CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
        dis.itemData = static_cast<DWORD_PTR>(index.data(kDataRole).toULongLong());
        // An override may change pen, font or clipping; save and restore keep that from reaching
        // the next item.
        painter->save();
        SafeCall("DrawItem", [&] { box->DrawItem(&dis); });
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize base = QStyledItemDelegate::sizeHint(option, index);
        auto* list = qobject_cast<QListWidget*>(parent());
        CListBox* box = list ? dynamic_cast<CListBox*>(CWnd::FromWidget(list)) : nullptr;
        if (!box)
            return base;
        MEASUREITEMSTRUCT mis;
        mis.CtlID = static_cast<UINT>(box->GetDlgCtrlID());
        mis.itemID = static_cast<UINT>(index.row());
        // Filled with the standard size first, so a MeasureItem that sets only the height keeps
        // the standard width.
        mis.itemHeight = static_cast<UINT>(base.height());
        mis.itemWidth = static_cast<UINT>(base.width());
        mis.itemData = static_cast<DWORD_PTR>(index.data(kDataRole).toULongLong());
        SafeCall("MeasureItem", [&] { box->MeasureItem(&mis); });
        return QSize(static_cast<int>(mis.itemWidth), static_cast<int>(mis.itemHeight));
    }
};

}  // namespace

QWidget* CListBox::CreateWidget(DWORD style, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    // Tested first, so extended selection wins when both styles are set.
    if (style & LBS_EXTENDEDSEL)
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (style & LBS_MULTIPLESEL)
        list->setSelectionMode(QAbstractItemView::MultiSelection);
    else
        list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Kept on the widget because this static function has no CListBox; AddString reads it. Qt's
    // own sorting stays off, which leaves InsertString free to place an item anywhere.
    list->setProperty("qvxSorted", (style & LBS_SORT) != 0);
    if (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))
        list->setItemDelegate(new OwnerDrawDelegate(list));
    // The style is read once, at creation. A later change of m_dwStyle doesn't affect these two
    // notifications, but does affect the focus ones in DefWindowProc.
    const bool notify = (style & LBS_NOTIFY) != 0;
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [list, notify] {
        if (!notify || CSilentScope::IsSilent(list))
            return;
        RouteToWnd(list, "list selection", [](CWnd& w) { w.NotifyParent(LBN_SELCHANGE); });
    });
    // No check for silence here, unlike the selection handler: a double click comes from the user
    // and not from a call such as SetCurSel.
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [list, notify](QListWidgetItem*) {
        if (!notify)
            return;
        RouteToWnd(list, "list double click", [](CWnd& w) { w.NotifyParent(LBN_DBLCLK); });
    });
    return list;
}

BOOL CListBox::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID)
{
    if (!pParent || !pParent->GetWidget())
        return FALSE;
    return CreateControlWindow(CreateWidget(style, pParent->GetWidget()), style, rect, nID);
}

QListWidget* CListBox::List() const
{
    return qobject_cast<QListWidget*>(GetWidget());
}

void CListBox::OnAttached() {}

// InsertString calls this once the item is in the list, so an override can reach it through List()
// and the index.
void CListBox::PrepareNewItem(int) {}

LRESULT CListBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Focus notifications need LBS_NOTIFY too; without it the message goes straight to the base
    // class.
    if ((m_dwStyle & LBS_NOTIFY) && ReportFocusChange(message, LBN_SETFOCUS, LBN_KILLFOCUS))
        return 0;
    return CWnd::DefWindowProc(message, wParam, lParam);
}

int CListBox::AddString(const std::string& text)
{
    QListWidget* l = List();
    if (!l)
        return LB_ERR;
    // Order rests on the position chosen here alone. Items are not sorted again later, so mixing
    // in InsertString calls can leave a sorted list out of order.
    const int index = l->property("qvxSorted").toBool()
                          ? SortedInsertIndex(
                                l->count(), [l](int i) { return l->item(i)->text(); }, Cp1252ToQString(text))
                          : l->count();
    return InsertString(index, text);
}

int CListBox::InsertString(int nIndex, const std::string& text)
{
    QListWidget* l = List();
    // An index equal to the count is allowed and appends. With 3 items, 3 and -1 both add at index
    // 3, while 4 fails.
    if (!l || nIndex > l->count())
        return LB_ERR;
    const int index = nIndex < 0 ? l->count() : nIndex;
    // Lasts until the return, so changes made by PrepareNewItem are silent as well.
    CSilentScope silent(l);
    auto* item = new QListWidgetItem(Cp1252ToQString(text));
    item->setData(kDataRole, QVariant::fromValue<qulonglong>(0));
    l->insertItem(index, item);
    PrepareNewItem(index);
    return index;
}

int CListBox::DeleteString(UINT nIndex)
{
    QListWidget* l = List();
    if (!l || static_cast<int>(nIndex) >= l->count())
        return LB_ERR;
    CSilentScope silent(l);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete l->takeItem(static_cast<int>(nIndex));
    return l->count();
}

void CListBox::ResetContent()
{
    if (QListWidget* l = List()) {
        // Clearing drops the selection, which would otherwise be reported as a change by the user.
        CSilentScope silent(l);
        l->clear();
    }
}

int CListBox::GetCount() const
{
    QListWidget* l = List();
    return l ? l->count() : LB_ERR;
}

int CListBox::GetCurSel() const
{
    QListWidget* l = List();
    if (!l)
        return LB_ERR;
    // The current row can be unselected, for instance after the selection was cleared, so single
    // selection tests both. In the multiple modes the current row is returned whether it is
    // selected or not.
    if (l->selectionMode() == QAbstractItemView::SingleSelection) {
        const int row = l->currentRow();
        return row >= 0 && l->item(row)->isSelected() ? row : LB_ERR;
    }
    return l->currentRow() >= 0 ? l->currentRow() : LB_ERR;
}

int CListBox::SetCurSel(int nSelect)
{
    QListWidget* l = List();
    if (!l)
        return LB_ERR;
    CSilentScope silent(l);
    // Both cases clear the selection, but only a negative index counts as success. With 3 items,
    // -1 returns 0 and 3 returns LB_ERR.
    if (nSelect < 0 || nSelect >= l->count()) {
        l->clearSelection();
        l->setCurrentRow(-1);
        return nSelect < 0 ? 0 : LB_ERR;
    }
    // ClearAndSelect makes this the only selected item, in the multiple selection modes too.
    l->setCurrentRow(nSelect, QItemSelectionModel::ClearAndSelect);
    return nSelect;
}

int CListBox::GetSel(int nIndex) const
{
    QListWidget* l = List();
    if (!l || nIndex < 0 || nIndex >= l->count())
        return LB_ERR;
    return l->item(nIndex)->isSelected() ? 1 : 0;
}

int CListBox::SetSel(int nIndex, BOOL bSelect)
{
    QListWidget* l = List();
    if (!l)
        return LB_ERR;
    CSilentScope silent(l);
    // A negative index applies bSelect to the whole list.
    if (nIndex < 0) {
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setSelected(bSelect);
        return 0;
    }
    if (nIndex >= l->count())
        return LB_ERR;
    l->item(nIndex)->setSelected(bSelect);
    return 0;
}

int CListBox::GetSelCount() const
{
    QListWidget* l = List();
    return l ? static_cast<int>(l->selectedItems().size()) : LB_ERR;
}

int CListBox::GetSelItems(int nMaxItems, int* rgIndex) const
{
    QListWidget* l = List();
    if (!l || !rgIndex)
        return LB_ERR;
    int n = 0;
    // Indices are written in ascending order until the buffer is full. With 5 items selected and
    // room for 3 the result is 3, so GetSelCount is the call that gives the full number.
    for (int i = 0; i < l->count() && n < nMaxItems; ++i) {
        if (l->item(i)->isSelected())
            rgIndex[n++] = i;
    }
    return n;
}

int CListBox::GetText(int nIndex, std::string& text) const
{
    QListWidget* l = List();
    if (!l || nIndex < 0 || nIndex >= l->count())
        return LB_ERR;
    text = QStringToCp1252(l->item(nIndex)->text());
    // Counts the bytes of the converted string, which is also what GetTextLen returns.
    return static_cast<int>(text.size());
}

std::string CListBox::GetText(int nIndex) const
{
    std::string text;
    // The result code is dropped: a bad index gives an empty string, just as an item without text
    // does.
    GetText(nIndex, text);
    return text;
}

int CListBox::GetTextLen(int nIndex) const
{
    std::string text;
    return GetText(nIndex, text);
}

int CListBox::SetItemData(int nIndex, DWORD_PTR data)
{
    QListWidget* l = List();
    if (!l || nIndex < 0 || nIndex >= l->count())
        return LB_ERR;
    CSilentScope silent(l);
    l->item(nIndex)->setData(kDataRole, QVariant::fromValue<qulonglong>(data));
    return 0;
}

DWORD_PTR CListBox::GetItemData(int nIndex) const
{
    QListWidget* l = List();
    // LB_ERR becomes a value with all bits set, so item data of that same value can't be told from
    // a failure.
    if (!l || nIndex < 0 || nIndex >= l->count())
        return static_cast<DWORD_PTR>(LB_ERR);
    return static_cast<DWORD_PTR>(l->item(nIndex)->data(kDataRole).toULongLong());
}

int CListBox::FindString(int nStartAfter, const std::string& text) const
{
    QListWidget* l = List();
    return l ? FindTextIndex(
                   l->count(), nStartAfter, [l](int i) { return l->item(i)->text(); }, Cp1252ToQString(text), false)
             : LB_ERR;
}

int CListBox::FindStringExact(int nStartAfter, const std::string& text) const
{
    QListWidget* l = List();
    // Differs from FindString only in the last argument.
    return l ? FindTextIndex(
                   l->count(), nStartAfter, [l](int i) { return l->item(i)->text(); }, Cp1252ToQString(text), true)
             : LB_ERR;
}

int CListBox::SelectString(int nStartAfter, const std::string& text)
{
    const int index = FindString(nStartAfter, text);
    // Without a match the selection stays as it was. With one, SetCurSel works silently, so the
    // parent gets no LBN_SELCHANGE.
    if (index != LB_ERR)
        SetCurSel(index);
    return index;
}

int CListBox::GetTopIndex() const
{
    QListWidget* l = List();
    if (!l)
        return LB_ERR;
    // Looks up the item at the viewport's top left corner. In an empty list there is none, and the
    // result is 0, not LB_ERR.
    QListWidgetItem* item = l->itemAt(0, 0);
    return item ? l->row(item) : 0;
}

int CListBox::SetTopIndex(int nIndex)
{
    QListWidget* l = List();
    if (!l || nIndex < 0 || nIndex >= l->count())
        return LB_ERR;
    // Scrolling stops at the end of the list, so a late item may not reach the top: with 10 equal
    // rows and room for 4, asking for 9 leaves 6 on top.
    l->scrollToItem(l->item(nIndex), QAbstractItemView::PositionAtTop);
    return 0;
}

int CListBox::SetItemHeight(int nIndex, UINT cyItemHeight)
{
    QListWidget* l = List();
    if (!l)
        return LB_ERR;
    for (int i = 0; i < l->count(); ++i) {
        // Without LBS_OWNERDRAWVARIABLE the loop covers all items whatever nIndex is. With it,
        // only item nIndex is touched, or all of them for a negative index. Items added later are
        // not covered.
        if (nIndex < 0 || i == nIndex || !(m_dwStyle & LBS_OWNERDRAWVARIABLE)) {
            l->item(i)->setSizeHint(QSize(-1, static_cast<int>(cyItemHeight)));
        }
    }
    return 0;
}

int CListBox::GetItemRect(int nIndex, CRect* pRect) const
{
    QListWidget* l = List();
    if (!l || !pRect || nIndex < 0 || nIndex >= l->count())
        return LB_ERR;
    const QRect r = l->visualItemRect(l->item(nIndex));
    // visualItemRect is relative to the viewport, which lies inside the frame. Mapping makes it
    // relative to the list widget: with a frame of 1 pixel, (0, 0) becomes (1, 1).
    const QPoint tl = l->viewport()->mapTo(l, r.topLeft());
    *pRect = CRect(tl.x(), tl.y(), tl.x() + r.width(), tl.y() + r.height());
    return 0;
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT pDrawItem)
{
    QListWidget* l = List();
    if (!l || !pDrawItem || !pDrawItem->painter)
        return;
    const CRect& rc = pDrawItem->rcItem;
    const QRect r(rc.left, rc.top, rc.Width(), rc.Height());
    // Of the state flags only the selection is used; focus and disabled items look like any other
    // unless an override draws them.
    const bool selected = pDrawItem->itemState & ODS_SELECTED;
    const QPalette& pal = l->palette();
    pDrawItem->painter->fillRect(r, selected ? pal.highlight() : pal.base());
    pDrawItem->painter->setPen(selected ? pal.highlightedText().color() : pal.text().color());
    // An itemID past the end gets its background but no text, since item() would return null for
    // it.
    if (pDrawItem->itemID < static_cast<UINT>(l->count())) {
        // Leaves 2 pixels free at the left and right; the background above still fills the full
        // width.
        pDrawItem->painter->drawText(r.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                     l->item(static_cast<int>(pDrawItem->itemID))->text());
    }
}

// Changes nothing, so the standard size that sizeHint filled in stays in force.
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
