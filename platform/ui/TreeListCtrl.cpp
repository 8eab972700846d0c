/*
 * Adds columns to CTreeCtrl, whose handles, item data and notifications it keeps using. Column 0
 * is the tree itself and exists from the start; further columns are plain texts on the same items.
 * The header, hidden by the base, is shown both for a tree created here and for one attached
 * later.
 */
#include "platform/ui/TreeListCtrl.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>

#include "platform/ui/Cp1252.h"

QWidget* CTreeListCtrl::CreateWidget(DWORD style, QWidget* parent)
{
    QWidget* w = CTreeCtrl::CreateWidget(style, parent);
    if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
        tree->header()->show();
        tree->header()->setStretchLastSection(false);
    }
    return w;
}

// Repeated from the base because CreateWidget is static: the base's Create would call its own
// version and leave the header hidden.
BOOL CTreeListCtrl::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID)
{
    if (!pParent || !pParent->GetWidget())
        return FALSE;
    return CreateControlWindow(CreateWidget(style, pParent->GetWidget()), style, rect, nID);
}

void CTreeListCtrl::OnAttached()
{
    // A tree made by a template becomes a tree list when subclassed.
    if (QTreeWidget* tree = Tree()) {
        // The same set-up as in CreateWidget; a change to one belongs in the other.
        tree->header()->show();
        tree->header()->setStretchLastSection(false);
    }
}

// Returns the index really used, or -1. Column 0 is only given its heading, and a position past
// the end is cut to the next free one: with 2 columns, 7 becomes 2.
int CTreeListCtrl::InsertColumn(int nCol, const std::string& heading, int nFormat, int nWidth)
{
    QTreeWidget* tree = Tree();
    if (!tree || nCol < 0)
        return -1;
    QTreeWidgetItem* header = tree->headerItem();
    if (nCol == 0) {
        header->setText(0, Cp1252ToQString(heading));
    } else {
        const int col = std::min(nCol, tree->columnCount());
        // Later columns and their texts move one to the right.
        tree->setColumnCount(tree->columnCount() + 1);
        // Runs from right to left so that no text is overwritten before it is copied. With A, B, C
        // and a new column at 1, C moves to 3, B to 2, and 1 is free.
        for (int c = tree->columnCount() - 1; c > col; --c)
            header->setText(c, header->text(c - 1));
        header->setText(col, Cp1252ToQString(heading));
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            for (int c = tree->columnCount() - 1; c > col; --c)
                (*it)->setText(c, (*it)->text(c - 1));
            (*it)->setText(col, QString());
        }
        // The alignment, width and result below must use the cut index.
        nCol = col;
    }
    // Format 1 is right, 2 is centred, and other values are left.
    const Qt::Alignment align = nFormat == 1 ? Qt::AlignRight : nFormat == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    header->setTextAlignment(nCol, align | Qt::AlignVCenter);
    // A negative width leaves the width Qt gave the column.
    if (nWidth >= 0)
        tree->setColumnWidth(nCol, nWidth);
    return nCol;
}

int CTreeListCtrl::GetColumnCount() const
{
    return Tree() ? Tree()->columnCount() : 0;
}

BOOL CTreeListCtrl::SetColumnWidth(int nCol, int cx)
{
    QTreeWidget* tree = Tree();
    if (!tree || nCol < 0 || nCol >= tree->columnCount())
        return FALSE;
    tree->setColumnWidth(nCol, cx);
    return TRUE;
}

// An index out of range gives 0, the same as a column of zero width.
int CTreeListCtrl::GetColumnWidth(int nCol) const
{
    QTreeWidget* tree = Tree();
    return tree && nCol >= 0 && nCol < tree->columnCount() ? tree->columnWidth(nCol) : 0;
}

BOOL CTreeListCtrl::SetItemText(HTREEITEM hItem, int nCol, const std::string& text)
{
    QTreeWidget* tree = Tree();
    QTreeWidgetItem* item = ItemOf(hItem);
    if (!tree || !item || nCol < 0 || nCol >= tree->columnCount())
        return FALSE;
    // The tree column keeps its own alignment and uses the base's setter.
    if (nCol == 0)
        return CTreeCtrl::SetItemText(hItem, text);
    // The heading's alignment is copied at this moment, so insert the column before filling its
    // cells.
    item->setText(nCol, Cp1252ToQString(text));
    // Further columns take the alignment of their heading.
    item->setTextAlignment(nCol, Qt::Alignment(tree->headerItem()->textAlignment(nCol)));
    return TRUE;
}

// An invalid item or column gives an empty string, like an empty cell.
std::string CTreeListCtrl::GetItemText(HTREEITEM hItem, int nCol) const
{
    QTreeWidget* tree = Tree();
    QTreeWidgetItem* item = ItemOf(hItem);
    if (!tree || !item || nCol < 0 || nCol >= tree->columnCount())
        return {};
    return QStringToCp1252(item->text(nCol));
}
