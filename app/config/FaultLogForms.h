#pragma once

// The two fault log panes of the main window. "Critical Event Activity"
// reads the drive's activity log and lists its status changes with their
// drive times; "Event Counters" lists how often each counted event occurred.
// Both refresh on their toolbar's Refresh button, export their list to a
// text file, and sort by a click on a column header. The sort directions are
// program-wide, one per column of each pane, ascending at start.

#include <string>
#include <vector>

#include "app/config/FaultLog.h"
#include "app/framework/controls/DriveDataUser.h"
#include "app/framework/controls/PaneToolBar.h"
#include "platform/ui/CreateContext.h"
#include "platform/ui/DockablePane.h"
#include "platform/ui/ListCtrl.h"

class CCmdUI;

class CFaultLogActivityToolBar : public CPaneToolBar {};
class CFaultLogCounterToolBar : public CPaneToolBar {};

class CFaultLogActivityForm : public CDockablePane, public CDriveDataUser {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kHelpTopic = 707;
    // How long the refresh waits for each verified read of the log.
    static constexpr ULONG kReadDeadline = 2000;

    CFaultLogActivityForm();
    ~CFaultLogActivityForm() override;

    // Reads the log again (only while online and shown): page select, a
    // verified read of the log codes, then the decoding of its groups, for
    // each read of the plan. A read that does not end answered, or a failing
    // server call, stops the refresh with a report; the list then holds what
    // the refresh had cleared it to.
    void ReadLog();
    // Asks for a file name and writes the rows in the order shown.
    void Export();
    // What a click on a column's header does.
    void ClickColumn(int column);

    void SuspendDriveData() override;
    void ResumeDriveData(bool online) override;
    bool IsOnline() const { return m_online; }

    CListCtrl& GetList() { return m_list; }
    CFaultLogActivityToolBar& GetToolBar() { return m_toolBar; }
    const std::vector<qvx_config::ActivityRow>& GetRows() const { return m_rows; }
    int GetSortColumn() const { return m_sortColumn; }
    // The program-wide direction flags (true: descending).
    static bool IsDescending(int column);
    static void SetDescending(int column, bool descending);

protected:
    int OnCreate(LPCREATESTRUCT lpcs);
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    void OnSetFocus(CWnd* old);
    void OnHelp();
    void OnRefresh() { ReadLog(); }
    void OnExport() { Export(); }
    void OnUpdateAlways(CCmdUI* pCmdUI);
    void OnColumnClick(NMHDR* header, LRESULT* result);
    void OnListFocus(NMHDR* header, LRESULT* result);

private:
    void ReadLogFromServer();
    void SortAndShow();
    void Layout();

    CFaultLogActivityToolBar m_toolBar;
    CListCtrl m_list;
    bool m_online = true;
    bool m_registered = false;
    int m_sortColumn = 0;
    std::vector<qvx_config::ActivityLogRecord> m_records;
    std::vector<qvx_config::ActivityRow> m_rows;
};

class CFaultLogCounterForm : public CDockablePane {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kHelpTopic = 707;
    static constexpr ULONG kRunTimeDeadline = 2000;

    struct CounterRow {
        int event;
        std::string name;
        int count;
    };

    CFaultLogCounterForm();

    // Reads the counters (class 17) from the drive and lists the counted
    // events.
    void ReadCounters();
    // Asks for a file name and writes the date, the drive's run time and one
    // line per counted event in event-number order.
    void Export();
    void ClickColumn(int column);

    CListCtrl& GetList() { return m_list; }
    CFaultLogCounterToolBar& GetToolBar() { return m_toolBar; }
    const std::vector<CounterRow>& GetRows() const { return m_rows; }
    static bool IsDescending(int column);
    static void SetDescending(int column, bool descending);

protected:
    int OnCreate(LPCREATESTRUCT lpcs);
    void OnSize(UINT type, int cx, int cy);
    void OnSetFocus(CWnd* old);
    void OnHelp();
    void OnRefresh() { ReadCounters(); }
    void OnExport() { Export(); }
    void OnUpdateAlways(CCmdUI* pCmdUI);
    void OnColumnClick(NMHDR* header, LRESULT* result);
    void OnListFocus(NMHDR* header, LRESULT* result);

private:
    // The run-time text of the export header; empty when the drive does not
    // answer in time.
    std::string ReadRunTimeText();
    void SortAndShow();
    void Layout();

    CFaultLogCounterToolBar m_toolBar;
    CListCtrl m_list;
    int m_sortColumn = 0;
    std::vector<CounterRow> m_rows;
};

// The export file's name as written: ".txt" added when it has no extension.
std::string FaultLogExportPath(const std::string& chosen);
