#pragma once

// What the two fault log panes of the main window share: a toolbar over a
// two-column list that fills the pane, the help topic, the focus that goes
// to the list, and the sort by a click on a column header. The sort
// directions are program-wide, one per column of each pane, ascending at
// start. Both panes export their list to a text file.

#include <algorithm>
#include <string>
#include <vector>

#include "app/framework/controls/PaneToolBar.h"
#include "interfaces/IPellix.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/CreateContext.h"
#include "platform/ui/DockablePane.h"
#include "platform/ui/ListCtrl.h"

class CCmdUI;

class CFaultLogPane : public CDockablePane {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kHelpTopic = 707;

    CListCtrl& GetList() { return m_list; }
    CPaneToolBar& GetToolBar() { return m_toolBar; }
    int GetSortColumn() const { return m_sortColumn; }

    // What a click on a column's header does.
    virtual void ClickColumn(int column) = 0;

protected:
    // The list read again when it takes the focus.
    virtual void Reread() = 0;

    // Creates the toolbar (refresh, a gap, export) and the list with its two
    // column captions.
    bool CreateToolBarAndList(UINT barId, const UINT* buttons, const char* first, const char* second);
    void Layout();
    // Flips the direction of a valid column and makes it the sort column;
    // false for any other column.
    bool ToggleSortColumn(int column, bool (&descending)[2]);
    // Sorts the rows on the sort column (stable) and shows them: fill(i)
    // writes row i into the list.
    template <typename Row, typename Less, typename Fill>
    void SortAndShowRows(std::vector<Row>& rows, bool descending, Less less, Fill fill)
    {
        std::stable_sort(rows.begin(), rows.end(), [&less, descending](const Row& a, const Row& b) {
            return descending ? less(b, a) : less(a, b);
        });
        if (m_list.GetSafeHwnd() == nullptr)
            return;
        m_list.DeleteAllItems();
        for (std::size_t i = 0; i < rows.size(); ++i)
            fill(i);
        FitColumns();
    }
    // Each column as wide as its header and its widest text, so that neither
    // is cut (the pane widens to its columns).
    void FitColumns();
    // The export's file name from a save dialog; false when cancelled.
    bool ChooseExportFile(std::string& path);

    static bool ValidColumn(int column) { return column == 0 || column == 1; }
    static void ReportComError(const _com_error& error);
    // The server, or a COM error when there is none.
    static CComPtr<IPellix> Server();

    void OnSize(UINT type, int cx, int cy);
    void OnSetFocus(CWnd* old);
    void OnHelp();
    void OnUpdateAlways(CCmdUI* pCmdUI);
    void OnColumnClick(NMHDR* header, LRESULT* result);
    void OnListFocus(NMHDR* header, LRESULT* result);

    CPaneToolBar m_toolBar;
    CListCtrl m_list;
    int m_sortColumn = 0;
};

// The export file's name as written: ".txt" added when it has no extension.
std::string FaultLogExportPath(const std::string& chosen);
