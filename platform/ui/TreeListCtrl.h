#pragma once
// A tree whose items carry texts in further columns under a header (a file
// list with a size column, say). Items are the tree's: everything of CTreeCtrl
// applies to the first column.

#include <string>

#include "platform/ui/TreeCtrl.h"

class CTreeListCtrl : public CTreeCtrl {
public:
    static QWidget* CreateWidget(DWORD style, QWidget* parent);
    BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID);

    // Columns after the first one; the first column's heading is set with
    // nCol 0. Returns the column's index, -1 on failure.
    int InsertColumn(int nCol, const std::string& heading, int nFormat = 0, int nWidth = -1);
    int GetColumnCount() const;
    BOOL SetColumnWidth(int nCol, int cx);
    int GetColumnWidth(int nCol) const;
    BOOL SetItemText(HTREEITEM hItem, int nCol, const std::string& text);
    std::string GetItemText(HTREEITEM hItem, int nCol) const;
    using CTreeCtrl::GetItemText;
    using CTreeCtrl::SetItemText;

protected:
    void OnAttached() override;
};
