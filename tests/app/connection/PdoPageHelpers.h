#pragma once

// What the tests of the PDO pages read off a page's tree and list, how they
// select a row as a click would, and how they drag a tree item with the mouse.

#include <QApplication>
#include <QTest>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "platform/ui/ListCtrl.h"
#include "platform/ui/TreeCtrl.h"

namespace pdo_test {

// The texts of a column of the list, from row `first` on.
inline std::vector<std::string> Rows(CListCtrl& list, int column = 0, int first = 0)
{
    std::vector<std::string> rows;
    for (int i = first; i >= 0 && i < list.GetItemCount(); ++i)
        rows.push_back(list.GetItemText(i, column));
    return rows;
}

// The texts of the tree's top-level items.
inline std::vector<std::string> TreeGroups(CTreeCtrl& tree)
{
    std::vector<std::string> groups;
    for (HTREEITEM c = tree.GetRootItem(); c; c = tree.GetNextSiblingItem(c))
        groups.push_back(tree.GetItemText(c));
    return groups;
}

// A top-level item or one of its children by its text.
inline HTREEITEM FindTreeItem(CTreeCtrl& tree, const std::string& text)
{
    for (HTREEITEM c = tree.GetRootItem(); c; c = tree.GetNextSiblingItem(c)) {
        if (tree.GetItemText(c) == text)
            return c;
        for (HTREEITEM o = tree.GetChildItem(c); o; o = tree.GetNextSiblingItem(o)) {
            if (tree.GetItemText(o) == text)
                return o;
        }
    }
    return nullptr;
}

// Selects and focuses one row alone.
inline void Select(CListCtrl& list, int row)
{
    for (int i = 0; i < list.GetItemCount(); ++i)
        list.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// A point inside a row of the list (client coordinates).
inline CPoint RowPoint(CListCtrl& list, int row)
{
    CRect rect;
    list.GetItemRect(row, &rect);
    return CPoint(rect.left + 20, (rect.top + rect.bottom) / 2);
}

// Drags a tree item with the mouse and lets it go at a point of a list
// (the list's client coordinates).
inline void Drag(CTreeCtrl& tree, HTREEITEM item, CListCtrl& list, CPoint inList)
{
    QTreeWidget* widget = tree.Tree();
    QWidget* view = widget->viewport();
    const QPoint from = widget->visualItemRect(CTreeCtrl::ItemOf(item)).center();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(view, from + QPoint(QApplication::startDragDistance() + 5, 0));
    CPoint screen = inList;
    list.ClientToScreen(&screen);
    const QPoint target = view->mapFromGlobal(QPoint(screen.x, screen.y));
    QTest::mouseMove(view, target);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, target);
}

}  // namespace pdo_test
