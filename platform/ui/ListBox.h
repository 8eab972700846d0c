#pragma once
// List box with item data, single or multiple selection (LBS_MULTIPLESEL,
// LBS_EXTENDEDSEL) and owner drawing (LBS_OWNERDRAWFIXED/VARIABLE: the
// window's DrawItem and MeasureItem paint and size the items). With LBS_NOTIFY
// the parent gets LBN_SELCHANGE when the user changes the selection (not for
// SetCurSel/SetSel) and LBN_DBLCLK.

#include "platform/ui/OwnerDraw.h"
#include "platform/ui/Wnd.h"

class QListWidget;

constexpr int LB_ERR = -1;

class CListBox : public CWnd {
public:
    static QWidget* CreateWidget(DWORD style, QWidget* parent);
    BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID);

    int AddString(const std::string& text);
    int InsertString(int nIndex, const std::string& text);
    int DeleteString(UINT nIndex);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    int GetSel(int nIndex) const;
    int SetSel(int nIndex, BOOL bSelect = TRUE);
    int GetSelCount() const;
    int GetSelItems(int nMaxItems, int* rgIndex) const;
    int GetText(int nIndex, std::string& text) const;
    std::string GetText(int nIndex) const;
    int GetTextLen(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR data);
    DWORD_PTR GetItemData(int nIndex) const;
    int FindString(int nStartAfter, const std::string& text) const;
    int FindStringExact(int nStartAfter, const std::string& text) const;
    int SelectString(int nStartAfter, const std::string& text);
    int GetTopIndex() const;
    int SetTopIndex(int nIndex);
    int SetItemHeight(int nIndex, UINT cyItemHeight);
    int GetItemRect(int nIndex, CRect* pRect) const;

    // Owner drawing: paint one item; the default fills the selection colour and
    // draws the text.
    virtual void DrawItem(LPDRAWITEMSTRUCT pDrawItem);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT pMeasureItem);

    QListWidget* List() const;

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnAttached() override;
    // Item flags for new items (check list boxes add a check box).
    virtual void PrepareNewItem(int nIndex);
};
