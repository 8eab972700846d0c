/*
 * Puts a grid-control interface on top of a QTableWidget and keeps the state of each cell in its
 * item, under custom data roles. Setters reach the item through Cell, which creates it on first
 * use; getters such as GetItemText leave an absent item absent and return an empty or default
 * value. StyleCell turns the fixed counts, the editable setting, the state bits and the default
 * colour into item flags and roles, so a change to one of these must be followed by StyleCell or
 * StyleAllCells. In-place editing is left to GridDelegate, which sends its own notifications.
 */
#include "platform/ui/GridCtrl.h"

#include <QHeaderView>
#include <QTableWidget>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GridDelegate.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ItemViewMouse.h"

namespace {

// These roles share one number range with those of GridDelegate, which takes Qt::UserRole + 4, + 5
// and + 8. A new role needs a number that neither class uses, or two values would overwrite each
// other in the item.
constexpr int kDataRole = Qt::UserRole;
constexpr int kStateRole = Qt::UserRole + 1;
// True while the cell has a colour of its own from SetItemBkColour; StyleCell then leaves its
// background alone.
constexpr int kOwnBackRole = Qt::UserRole + 2;
constexpr int kImageRole = Qt::UserRole + 6;
constexpr int kKnownCheckRole = Qt::UserRole + 7;  // the check state last reported

// The parent's answer is dropped here, so a negative result has no effect on these notifications.
// Those that can be refused go through NotifyGrid in the delegate, which returns the result.
void NotifyCell(QTableWidget* table, UINT code, int row, int column)
{
    NM_GRIDVIEW nm;
    nm.hdr.code = code;
    nm.iRow = row;
    nm.iColumn = column;
    RouteToWnd(table, "grid notification", [&](CWnd& w) { w.NotifyParent(nm.hdr); });
}

}  // namespace

QWidget* CGridCtrl::CreateWidget(DWORD, QWidget* parent)
{
    auto* table = new QTableWidget(parent);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    // setItemDelegate does not take ownership; the delegate is freed with the table because its
    // constructor makes the table its QObject parent.
    table->setItemDelegate(new GridDelegate(table));
    // A user's click on a check cell is a finished edit of that cell.
    QObject::connect(table, &QTableWidget::itemChanged, table, [table](QTableWidgetItem* item) {
        if (CSilentScope::IsSilent(table) || !(item->flags() & Qt::ItemIsUserCheckable))
            return;
        // itemChanged also fires for a new text, colour or flag, so the state is compared with the
        // last one reported. A user's tick turns 0 into 2 (Qt::Checked) and is reported; a later
        // text change finds 2 on both sides and is not.
        const int now = item->data(Qt::CheckStateRole).toInt();
        if (item->data(kKnownCheckRole).toInt() == now)
            return;
        {
            // Writing the role raises itemChanged again, and the silent scope makes that nested
            // call return at once. The state is recorded before the parent is told, so a handler
            // that changes this cell's text does not cause a second report.
            CSilentScope silent(table);
            item->setData(kKnownCheckRole, now);
        }
        NotifyCell(table, GVN_ENDLABELEDIT, item->row(), item->column());
    });
    // Row and column are -1 when the table is left without a current cell.
    QObject::connect(table, &QTableWidget::currentCellChanged, table,
                     [table](int row, int column, int, int) { NotifyCell(table, GVN_SELCHANGED, row, column); });
    ItemViewMouse::Watch(table, [table](ItemViewMouse::Action action, QPoint pos) {
        // A click beside the cells gives an invalid index, so the parent receives it with row and
        // column -1. An action without a code of its own stays 0 and is not sent.
        const QModelIndex index = table->indexAt(pos);
        const UINT code = action == ItemViewMouse::Action::Click         ? NM_CLICK
                          : action == ItemViewMouse::Action::DoubleClick ? NM_DBLCLK
                          : action == ItemViewMouse::Action::RightClick  ? NM_RCLICK
                                                                         : 0;
        if (code)
            NotifyCell(table, code, index.row(), index.column());
    });
    return table;
}

BOOL CGridCtrl::Create(const CRect& rect, CWnd* pParent, UINT nID, DWORD style)
{
    if (!pParent || !pParent->GetWidget())
        return FALSE;
    return CreateControlWindow(CreateWidget(style, pParent->GetWidget()), style, rect, nID);
}

QTableWidget* CGridCtrl::Table() const
{
    return qobject_cast<QTableWidget*>(GetWidget());
}

// Uses dynamic_cast because GridDelegate declares no Q_OBJECT, which qobject_cast would need.
GridDelegate* CGridCtrl::Delegate() const
{
    QTableWidget* t = Table();
    return t ? dynamic_cast<GridDelegate*>(t->itemDelegate()) : nullptr;
}

LRESULT CGridCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (ReportFocusChange(message))
        return 0;
    return CWnd::DefWindowProc(message, wParam, lParam);
}

// Gives the item of a cell, or null when there is no table, the position is out of range, or the
// cell has no item and create is false. The table owns the item, so the pointer is good only until
// the cell is removed or cleared.
QTableWidgetItem* CGridCtrl::Cell(int nRow, int nCol, bool create) const
{
    QTableWidget* t = Table();
    if (!t || nRow < 0 || nCol < 0 || nRow >= t->rowCount() || nCol >= t->columnCount())
        return nullptr;
    QTableWidgetItem* item = t->item(nRow, nCol);
    if (!item && create) {
        item = new QTableWidgetItem();
        t->setItem(nRow, nCol, item);
        // Has to follow setItem, because StyleCell looks the item up in the table. It replaces the
        // default flags of a new item, which would allow editing even in a fixed cell.
        StyleCell(nRow, nCol);
    }
    return item;
}

// Compares indexes without a range check: with no fixed rows, row -1 still counts as fixed because
// -1 < 0. IsCellEditable relies on this to turn down negative positions.
BOOL CGridCtrl::IsCellFixed(int nRow, int nCol) const
{
    return nRow < m_fixedRows || nCol < m_fixedCols;
}

// Derives flags and background afresh from the stored state, so it can be repeated at will. A
// fixed cell stays enabled but can be neither selected nor edited.
void CGridCtrl::StyleCell(int nRow, int nCol) const
{
    QTableWidget* t = Table();
    QTableWidgetItem* item = t ? t->item(nRow, nCol) : nullptr;
    if (!item)
        return;
    const UINT state = item->data(kStateRole).toUInt();
    const bool fixed = IsCellFixed(nRow, nCol);
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (!fixed)
        flags |= Qt::ItemIsSelectable;
    // A valid check state is what marks a check cell. Such a cell gets the user-checkable flag in
    // place of the editable one, so its box can be clicked but EditCell refuses it.
    const bool check = item->data(Qt::CheckStateRole).isValid();
    if (!fixed && m_editable && !(state & GVIS_READONLY))
        flags |= check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    item->setFlags(flags);
    item->setData(GridDelegate::kFixedCellRole, fixed);
    // The grid's default colour goes into the same role as a cell's own colour, and kOwnBackRole
    // tells them apart. An empty variant removes the colour, so that the delegate can paint a
    // fixed cell as a button and other cells show the palette's base.
    if (!item->data(kOwnBackRole).toBool()) {
        if (!fixed && m_cellBack != CLR_DEFAULT)
            item->setBackground(ColorFromColorRef(m_cellBack));
        else
            item->setData(Qt::BackgroundRole, QVariant());
    }
}

void CGridCtrl::StyleAllCells() const
{
    QTableWidget* t = Table();
    if (!t)
        return;
    for (int r = 0; r < t->rowCount(); ++r) {
        for (int c = 0; c < t->columnCount(); ++c)
            StyleCell(r, c);
    }
}

BOOL CGridCtrl::SetRowCount(int nRows)
{
    QTableWidget* t = Table();
    if (!t || nRows < 0)
        return FALSE;
    t->setRowCount(nRows);
    return TRUE;
}

BOOL CGridCtrl::SetColumnCount(int nCols)
{
    QTableWidget* t = Table();
    if (!t || nCols < 0)
        return FALSE;
    t->setColumnCount(nCols);
    return TRUE;
}

int CGridCtrl::GetRowCount() const
{
    return Table() ? Table()->rowCount() : 0;
}
int CGridCtrl::GetColumnCount() const
{
    return Table() ? Table()->columnCount() : 0;
}

BOOL CGridCtrl::SetFixedRowCount(int nFixedRows)
{
    QTableWidget* t = Table();
    if (!t || nFixedRows < 0)
        return FALSE;
    // The table grows to hold the fixed rows: an empty grid given 1 fixed row ends up with 1 row.
    // A larger count is kept.
    if (t->rowCount() < nFixedRows)
        t->setRowCount(nFixedRows);
    // Must be set before StyleAllCells, which reads it through IsCellFixed. Cells that are no
    // longer fixed become selectable again in the same pass.
    m_fixedRows = nFixedRows;
    StyleAllCells();
    return TRUE;
}

BOOL CGridCtrl::SetFixedColumnCount(int nFixedCols)
{
    QTableWidget* t = Table();
    if (!t || nFixedCols < 0)
        return FALSE;
    if (t->columnCount() < nFixedCols)
        t->setColumnCount(nFixedCols);
    m_fixedCols = nFixedCols;
    StyleAllCells();
    return TRUE;
}

int CGridCtrl::InsertRow(const std::string& heading, int nRow)
{
    QTableWidget* t = Table();
    if (!t)
        return -1;
    // A negative or too large position appends: in a grid of 5 rows, both -1 and 9 give row 5. The
    // result is the row really used, which callers need for further cell calls.
    const int row = nRow < 0 || nRow > t->rowCount() ? t->rowCount() : nRow;
    t->insertRow(row);
    if (t->columnCount() > 0)
        SetItemText(row, 0, heading);
    return row;
}

BOOL CGridCtrl::DeleteRow(int nRow)
{
    QTableWidget* t = Table();
    if (!t || nRow < 0 || nRow >= t->rowCount())
        return FALSE;
    t->removeRow(nRow);
    return TRUE;
}

BOOL CGridCtrl::DeleteNonFixedRows()
{
    QTableWidget* t = Table();
    if (!t)
        return FALSE;
    // Cuts the table after the fixed rows; their items and the columns stay as they are.
    t->setRowCount(m_fixedRows);
    return TRUE;
}

BOOL CGridCtrl::DeleteAllItems()
{
    QTableWidget* t = Table();
    if (!t)
        return FALSE;
    // clear removes the items but keeps the table's size, so the counts are set to 0 separately.
    // The editable setting, default colour and image list survive.
    t->clear();
    t->setRowCount(0);
    t->setColumnCount(0);
    m_fixedRows = m_fixedCols = 0;
    return TRUE;
}

BOOL CGridCtrl::SetItemText(int nRow, int nCol, const std::string& text)
{
    QTableWidgetItem* item = Cell(nRow, nCol, true);
    if (!item)
        return FALSE;
    item->setText(Cp1252ToQString(text));
    return TRUE;
}

std::string CGridCtrl::GetItemText(int nRow, int nCol) const
{
    QTableWidgetItem* item = Cell(nRow, nCol, false);
    return item ? QStringToCp1252(item->text()) : std::string();
}

BOOL CGridCtrl::SetItemData(int nRow, int nCol, LPARAM lParam)
{
    QTableWidgetItem* item = Cell(nRow, nCol, true);
    if (!item)
        return FALSE;
    item->setData(kDataRole, QVariant::fromValue<qlonglong>(lParam));
    return TRUE;
}

LPARAM CGridCtrl::GetItemData(int nRow, int nCol) const
{
    QTableWidgetItem* item = Cell(nRow, nCol, false);
    return item ? static_cast<LPARAM>(item->data(kDataRole).toLongLong()) : 0;
}

BOOL CGridCtrl::SetItemState(int nRow, int nCol, UINT state)
{
    QTableWidgetItem* item = Cell(nRow, nCol, true);
    if (!item)
        return FALSE;
    // Replaces all stored state bits, so a caller that wants to add one must pass the others too.
    // StyleCell then applies GVIS_READONLY to the flags.
    item->setData(kStateRole, state);
    StyleCell(nRow, nCol);
    return TRUE;
}

UINT CGridCtrl::GetItemState(int nRow, int nCol) const
{
    QTableWidgetItem* item = Cell(nRow, nCol, false);
    UINT state = item ? item->data(kStateRole).toUInt() : 0;
    // Fixed and selected are worked out at the time of the call, from the fixed counts and the
    // table's selection, and added to the stored bits.
    if (IsCellFixed(nRow, nCol))
        state |= GVIS_FIXED;
    if (item && item->isSelected())
        state |= GVIS_SELECTED;
    return state;
}

BOOL CGridCtrl::SetItemBkColour(int nRow, int nCol, COLORREF cr)
{
    QTableWidgetItem* item = Cell(nRow, nCol, true);
    if (!item)
        return FALSE;
    // The mark has to be written before StyleCell runs. With CLR_DEFAULT it becomes false, and
    // StyleCell then puts the grid's default colour back or clears the background.
    item->setData(kOwnBackRole, cr != CLR_DEFAULT);
    if (cr != CLR_DEFAULT)
        item->setBackground(ColorFromColorRef(cr));
    StyleCell(nRow, nCol);
    return TRUE;
}

BOOL CGridCtrl::SetItemFgColour(int nRow, int nCol, COLORREF cr)
{
    QTableWidgetItem* item = Cell(nRow, nCol, true);
    if (!item)
        return FALSE;
    if (cr == CLR_DEFAULT)
        item->setData(Qt::ForegroundRole, QVariant());
    else
        item->setForeground(ColorFromColorRef(cr));
    return TRUE;
}

// Returns the grid's default cell colour as well as a cell's own, since both are stored in the
// background role. CLR_DEFAULT means that the role is empty, as in a fixed cell without its own
// colour.
COLORREF CGridCtrl::GetItemBkColour(int nRow, int nCol) const
{
    QTableWidgetItem* item = Cell(nRow, nCol, false);
    if (!item || !item->data(Qt::BackgroundRole).isValid())
        return CLR_DEFAULT;
    const QColor c = item->background().color();
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

void CGridCtrl::SetBkColor(COLORREF cr)
{
    if (QTableWidget* t = Table()) {
        QPalette pal = t->palette();
        // Base fills the area without cells and shows through cells without a background. The
        // delegate also compares it with the text colour to keep such cells readable.
        pal.setColor(QPalette::Base, ColorFromColorRef(cr));
        t->setPalette(pal);
    }
}

void CGridCtrl::SetDefaultCellBkColor(COLORREF cr)
{
    // CLR_DEFAULT takes the default colour away again. Fixed cells and cells with their own colour
    // are not affected.
    m_cellBack = cr;
    StyleAllCells();
}

BOOL CGridCtrl::SetColumnWidth(int nCol, int width)
{
    QTableWidget* t = Table();
    if (!t || nCol < 0 || nCol >= t->columnCount())
        return FALSE;
    t->setColumnWidth(nCol, width);
    return TRUE;
}

int CGridCtrl::GetColumnWidth(int nCol) const
{
    return Table() ? Table()->columnWidth(nCol) : 0;
}

BOOL CGridCtrl::SetRowHeight(int nRow, int height)
{
    QTableWidget* t = Table();
    if (!t || nRow < 0 || nRow >= t->rowCount())
        return FALSE;
    t->setRowHeight(nRow, height);
    return TRUE;
}

int CGridCtrl::GetRowHeight(int nRow) const
{
    return Table() ? Table()->rowHeight(nRow) : 0;
}

void CGridCtrl::AutoSizeColumns()
{
    if (QTableWidget* t = Table())
        t->resizeColumnsToContents();
}

BOOL CGridCtrl::AutoSizeColumn(int nCol)
{
    QTableWidget* t = Table();
    if (!t || nCol < 0 || nCol >= t->columnCount())
        return FALSE;
    t->resizeColumnToContents(nCol);
    return TRUE;
}

void CGridCtrl::AutoSize()
{
    if (QTableWidget* t = Table()) {
        t->resizeColumnsToContents();
        t->resizeRowsToContents();
    }
}

void CGridCtrl::SetEditable(BOOL bEditable)
{
    m_editable = bEditable != FALSE;
    StyleAllCells();
}

// An existing item answers by its flags. For a cell without one, the answer is worked out from the
// grid's settings, without creating the item.
BOOL CGridCtrl::IsCellEditable(int nRow, int nCol) const
{
    QTableWidgetItem* item = Cell(nRow, nCol, false);
    return item ? (item->flags() & Qt::ItemIsEditable) != 0
                : (m_editable && !IsCellFixed(nRow, nCol) && nRow < GetRowCount() && nCol < GetColumnCount());
}

BOOL CGridCtrl::EditCell(int nRow, int nCol)
{
    QTableWidget* t = Table();
    QTableWidgetItem* item = Cell(nRow, nCol, true);
    if (!t || !item || !(item->flags() & Qt::ItemIsEditable))
        return FALSE;
    // The earlier edit must be reported before a new one opens, because createEditor overwrites
    // the delegate's saved row, column and old text.
    EndEditing();
    t->setCurrentCell(nRow, nCol);
    t->editItem(item);
    // False when the parent refused the edit: createEditor then returned no editor and the
    // delegate holds none.
    return IsEditing();
}

void CGridCtrl::EndEditing()
{
    if (GridDelegate* d = Delegate())
        d->EndEditing();
}

BOOL CGridCtrl::IsEditing() const
{
    GridDelegate* d = Delegate();
    return d && d->IsEditing();
}

QWidget* CGridCtrl::GetInPlaceEditor() const
{
    GridDelegate* d = Delegate();
    return d ? d->Editor() : nullptr;
}

BOOL CGridCtrl::SetFocusCell(int nRow, int nCol)
{
    QTableWidget* t = Table();
    if (!t || nRow < 0 || nCol < 0 || nRow >= t->rowCount() || nCol >= t->columnCount())
        return FALSE;
    t->setCurrentCell(nRow, nCol);
    return TRUE;
}

// ---- cell kinds ----

BOOL CGridCtrl::SetCellCombo(int nRow, int nCol, const std::vector<std::string>& options, DWORD dwStyle)
{
    QTableWidgetItem* item = Cell(nRow, nCol, true);
    if (!item)
        return FALSE;
    QStringList list;
    for (const std::string& o : options)
        list << Cp1252ToQString(o);
    // The options role alone makes this a combo cell. An empty list still counts, because
    // createEditor asks whether the value is valid and not whether it has entries.
    CSilentScope silent(Table());
    item->setData(GridDelegate::kOptionsRole, list);
    item->setData(GridDelegate::kComboStyleRole, static_cast<uint>(dwStyle));
    return TRUE;
}

std::vector<std::string> CGridCtrl::GetCellOptions(int nRow, int nCol) const
{
    std::vector<std::string> out;
    if (QTableWidgetItem* item = Cell(nRow, nCol, false)) {
        for (const QString& o : item->data(GridDelegate::kOptionsRole).toStringList())
            out.push_back(QStringToCp1252(o));
    }
    return out;
}

BOOL CGridCtrl::SetCellCheck(int nRow, int nCol, BOOL bChecked)
{
    QTableWidgetItem* item = Cell(nRow, nCol, true);
    if (!item)
        return FALSE;
    // Without the silent scope, setCheckState on an already checkable cell would reach the
    // itemChanged handler while the known state is still the old one, and the program's change
    // would be reported as a user's click.
    CSilentScope silent(Table());
    const Qt::CheckState state = bChecked ? Qt::Checked : Qt::Unchecked;
    item->setCheckState(state);
    item->setData(kKnownCheckRole, static_cast<int>(state));
    // Comes after the check state is set, since StyleCell reads that state to choose between the
    // checkable and the editable flag.
    StyleCell(nRow, nCol);
    return TRUE;
}

BOOL CGridCtrl::GetCellCheck(int nRow, int nCol) const
{
    QTableWidgetItem* item = Cell(nRow, nCol, false);
    return item && item->data(Qt::CheckStateRole).isValid() && item->checkState() == Qt::Checked;
}

BOOL CGridCtrl::IsCheckCell(int nRow, int nCol) const
{
    QTableWidgetItem* item = Cell(nRow, nCol, false);
    return item && item->data(Qt::CheckStateRole).isValid();
}

// Stores the pointer without touching the cells. They keep the icons they have until SetItemImage
// is called again, so the list should be set before the images.
CImageList* CGridCtrl::SetImageList(CImageList* pList)
{
    CImageList* old = m_pImageList;
    m_pImageList = pList;
    return old;
}

BOOL CGridCtrl::SetItemImage(int nRow, int nCol, int nImage)
{
    QTableWidgetItem* item = Cell(nRow, nCol, true);
    if (!item)
        return FALSE;
    CSilentScope silent(Table());
    // The index is kept even when no image can be shown: with 3 images, index 3 gives an empty
    // icon, yet GetItemImage returns 3.
    item->setData(kImageRole, nImage);
    const bool shown = m_pImageList && nImage >= 0 && nImage < m_pImageList->GetImageCount();
    item->setIcon(shown ? m_pImageList->GetIcon(nImage) : QIcon());
    return TRUE;
}

int CGridCtrl::GetItemImage(int nRow, int nCol) const
{
    QTableWidgetItem* item = Cell(nRow, nCol, false);
    return item && item->data(kImageRole).isValid() ? item->data(kImageRole).toInt() : -1;
}
