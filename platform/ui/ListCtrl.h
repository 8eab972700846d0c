#pragma once
// Report list: columns, items with item data, sub-item texts and images, check
// boxes (LVS_EX_CHECKBOXES). Notifications to the parent (WM_NOTIFY):
// LVN_ITEMCHANGED for every change of an item's selection or check state, by
// the user or the program; NM_CLICK, NM_DBLCLK, NM_RCLICK (NMITEMACTIVATE with
// the item and sub-item under the mouse); LVN_COLUMNCLICK; LVN_BEGINDRAG;
// NM_SETFOCUS and NM_KILLFOCUS.

#include "platform/ui/HeaderCtrl.h"
#include "platform/ui/Size.h"
#include "platform/ui/Wnd.h"

class CImageList;
class QTreeWidget;

constexpr int LVCFMT_LEFT = 0x0;
constexpr int LVCFMT_RIGHT = 0x1;
constexpr int LVCFMT_CENTER = 0x2;
constexpr int LVSCW_AUTOSIZE = -1;
constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;
constexpr UINT LVIS_FOCUSED = 0x1;
constexpr UINT LVIS_SELECTED = 0x2;
constexpr UINT LVIS_DROPHILITED = 0x8;
constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT LVIF_TEXT = 0x1;
constexpr UINT LVIF_IMAGE = 0x2;
constexpr UINT LVIF_PARAM = 0x4;
constexpr UINT LVIF_STATE = 0x8;
constexpr UINT LVNI_ALL = 0x0;
constexpr UINT LVNI_FOCUSED = 0x1;
constexpr UINT LVNI_SELECTED = 0x2;
constexpr UINT LVHT_NOWHERE = 0x1;
constexpr UINT LVHT_ONITEMICON = 0x2;
constexpr UINT LVHT_ONITEMLABEL = 0x4;
constexpr UINT LVHT_ONITEM = 0xE;
constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i)
{
    return i << 12;
}

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    CPoint ptAction;
    LPARAM lParam = 0;
};
using LPNMLISTVIEW = NMLISTVIEW*;
using NMITEMACTIVATE = NMLISTVIEW;
using LPNMITEMACTIVATE = NMLISTVIEW*;

using POSITION = void*;
// Compares two items by their item data: negative, zero or positive.
using PFNLVCOMPARE = int (*)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

class CListCtrl : public CWnd {
public:
    static QWidget* CreateWidget(DWORD style, QWidget* parent);
    BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID);

    int InsertColumn(int nCol, const std::string& heading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1);
    BOOL DeleteColumn(int nCol);
    int GetColumnCount() const;
    BOOL SetColumnWidth(int nCol, int cx);
    int GetColumnWidth(int nCol) const;

    int InsertItem(int nItem, const std::string& text);
    int InsertItem(int nItem, const std::string& text, int nImage);
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL SetItemText(int nItem, int nSubItem, const std::string& text);
    std::string GetItemText(int nItem, int nSubItem) const;
    // Text and image of an item or sub-item (nMask: LVIF_TEXT, LVIF_IMAGE, LVIF_STATE, LVIF_PARAM).
    BOOL SetItem(int nItem, int nSubItem, UINT nMask, const char* text, int nImage, UINT nState, UINT nStateMask,
                 LPARAM lParam);
    int GetItemImage(int nItem, int nSubItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR data);
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    UINT GetItemState(int nItem, UINT nMask) const;
    BOOL GetCheck(int nItem) const;
    BOOL SetCheck(int nItem, BOOL fCheck = TRUE);
    UINT GetSelectedCount() const;
    int GetNextItem(int nItem, UINT nFlags) const;
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    // The first item shown, how many items fit the view, and scrolling by
    // pixels (rounded to whole items down the list).
    int GetTopIndex() const;
    int GetCountPerPage() const;
    BOOL Scroll(CSize size);
    // Orders the items by the callback on their item data (a stable sort);
    // selection, checks and texts move with the items and no change is notified.
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);
    // Point in the control's client coordinates.
    int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    int SubItemHitTest(CPoint pt, int* pSubItem) const;
    BOOL GetItemRect(int nItem, CRect* pRect) const;
    DWORD SetExtendedStyle(DWORD dwNewStyle);
    DWORD GetExtendedStyle() const { return m_exStyle; }
    // The list is not owned; it must outlive its use by the control.
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);

    // The list's header (its image list); the list owns it.
    CHeaderCtrl* GetHeaderCtrl();

    QTreeWidget* Tree() const;

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    DWORD m_exStyle = 0;
    CImageList* m_pImageList = nullptr;
    CHeaderCtrl m_header;
};
