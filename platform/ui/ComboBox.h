#pragma once
// Combo box with item data. CBN_SELCHANGE reaches the parent only when the
// user picks an item (also the one already selected); SetCurSel and the other
// calls of the program send nothing. CBS_SORT keeps the list sorted without
// regard to case; editable combo boxes (CBS_DROPDOWN) send CBN_EDITCHANGE for
// typing.

#include "platform/ui/Wnd.h"

class QComboBox;

constexpr int CB_ERR = -1;

class CComboBox : public CWnd {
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
    int GetLBText(int nIndex, std::string& text) const;
    std::string GetLBText(int nIndex) const;
    int GetLBTextLen(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR data);
    DWORD_PTR GetItemData(int nIndex) const;
    int SetItemDataPtr(int nIndex, void* data) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(data)); }
    void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
    // First item after nStartAfter (-1: from the top) whose text begins with / equals
    // the text, without regard to case; CB_ERR when none.
    int FindString(int nStartAfter, const std::string& text) const;
    int FindStringExact(int nStartAfter, const std::string& text) const;
    // Selects the item FindString finds; returns its index or CB_ERR.
    int SelectString(int nStartAfter, const std::string& text);
    void ShowDropDown(BOOL bShowIt = TRUE);
    BOOL GetDroppedState() const;
    BOOL LimitText(int nMaxChars);

    QComboBox* Combo() const;

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
