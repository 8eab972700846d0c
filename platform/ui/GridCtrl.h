#pragma once
// A grid of cells with fixed (header) rows and columns, per-cell item data,
// read-only state and colours, and in-place editing. A cell is a text cell
// unless made a drop-down list or editable combo cell (its options offered by
// the in-place editor) or a check-box cell; any cell may show an image of the
// grid's image list. A user's change of a combo or check cell reaches the
// parent as GVN_ENDLABELEDIT like a text edit. Notifications to
// the parent (WM_NOTIFY with NM_GRIDVIEW): GVN_BEGINLABELEDIT before a cell
// edit (a negative result refuses it), GVN_ENDLABELEDIT after it (a negative
// result restores the old text), GVN_SELCHANGED when the focus cell changes,
// NM_CLICK, NM_DBLCLK and NM_RCLICK.

#include "platform/ui/Wnd.h"

#include <string>
#include <vector>

class CImageList;
class QTableWidget;
class QTableWidgetItem;
class GridDelegate;

constexpr UINT GVIS_FOCUSED = 0x0001;
constexpr UINT GVIS_SELECTED = 0x0002;
constexpr UINT GVIS_READONLY = 0x0008;
constexpr UINT GVIS_FIXED = 0x0010;
constexpr UINT GVIS_MODIFIED = 0x0080;

struct NM_GRIDVIEW {
    NMHDR hdr;
    int iRow = -1;
    int iColumn = -1;
};

class CGridCtrl : public CWnd {
public:
    static QWidget* CreateWidget(DWORD style, QWidget* parent);
    BOOL Create(const CRect& rect, CWnd* pParent, UINT nID, DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP);

    BOOL SetRowCount(int nRows);
    BOOL SetColumnCount(int nCols);
    int GetRowCount() const;
    int GetColumnCount() const;
    BOOL SetFixedRowCount(int nFixedRows);
    BOOL SetFixedColumnCount(int nFixedCols);
    int GetFixedRowCount() const { return m_fixedRows; }
    int GetFixedColumnCount() const { return m_fixedCols; }
    // Appends a row (nRow -1) or inserts it; its first cell gets the heading. Returns the row.
    int InsertRow(const std::string& heading, int nRow = -1);
    BOOL DeleteRow(int nRow);
    BOOL DeleteNonFixedRows();
    BOOL DeleteAllItems();

    BOOL SetItemText(int nRow, int nCol, const std::string& text);
    std::string GetItemText(int nRow, int nCol) const;
    BOOL SetItemData(int nRow, int nCol, LPARAM lParam);
    LPARAM GetItemData(int nRow, int nCol) const;
    BOOL SetItemState(int nRow, int nCol, UINT state);
    UINT GetItemState(int nRow, int nCol) const;
    BOOL SetItemBkColour(int nRow, int nCol, COLORREF cr = CLR_DEFAULT);
    BOOL SetItemFgColour(int nRow, int nCol, COLORREF cr = CLR_DEFAULT);
    COLORREF GetItemBkColour(int nRow, int nCol) const;
    // Colour of the area without cells, and of cells without their own colour.
    void SetBkColor(COLORREF cr);
    void SetDefaultCellBkColor(COLORREF cr);
    BOOL SetColumnWidth(int nCol, int width);
    int GetColumnWidth(int nCol) const;
    BOOL SetRowHeight(int nRow, int height);
    int GetRowHeight(int nRow) const;
    void AutoSizeColumns();
    BOOL AutoSizeColumn(int nCol);
    void AutoSize();
    void SetEditable(BOOL bEditable = TRUE);
    BOOL IsEditable() const { return m_editable; }
    BOOL IsCellEditable(int nRow, int nCol) const;
    BOOL IsCellFixed(int nRow, int nCol) const;

    // Opens the in-place editor on a cell (editable cells only).
    BOOL EditCell(int nRow, int nCol);
    // Commits an open edit; GVN_ENDLABELEDIT has reached the parent when this returns.
    void EndEditing();
    BOOL IsEditing() const;
    // The open in-place editor's window widget, null when none.
    QWidget* GetInPlaceEditor() const;
    BOOL SetFocusCell(int nRow, int nCol);

    // ---- cell kinds ----
    // A combo cell: CBS_DROPDOWNLIST offers only the options, CBS_DROPDOWN also
    // takes typed text. The cell's text is the chosen option.
    BOOL SetCellCombo(int nRow, int nCol, const std::vector<std::string>& options, DWORD dwStyle = CBS_DROPDOWNLIST);
    std::vector<std::string> GetCellOptions(int nRow, int nCol) const;
    // A check-box cell (its text stays beside the box).
    BOOL SetCellCheck(int nRow, int nCol, BOOL bChecked = FALSE);
    BOOL GetCellCheck(int nRow, int nCol) const;
    BOOL IsCheckCell(int nRow, int nCol) const;
    // Images of the grid's list (not owned); -1 shows none.
    CImageList* SetImageList(CImageList* pList);
    BOOL SetItemImage(int nRow, int nCol, int nImage);
    int GetItemImage(int nRow, int nCol) const;

    QTableWidget* Table() const;

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    QTableWidgetItem* Cell(int nRow, int nCol, bool create) const;
    void StyleCell(int nRow, int nCol) const;
    void StyleAllCells() const;
    GridDelegate* Delegate() const;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    bool m_editable = true;
    COLORREF m_cellBack = CLR_DEFAULT;
    CImageList* m_pImageList = nullptr;
};
