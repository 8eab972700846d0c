#pragma once
// A docking pane of task pages: each page holds groups one under another,
// each group a captioned, collapsible area holding child windows (usually
// child dialogs) at given heights. One page shows at a time; a change of the
// page calls OnActivateTasksPanePage. The caption of a group collapses and
// expands it. With more than one page, tabs above the pages choose the page.
//
// A group's index stays its own for the pane's life: a removed group's index
// is not used again.

#include <string>
#include <vector>

#include "platform/ui/DockablePane.h"

class QMainWindow;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

class CMFCTasksPane : public CDockablePane {
public:
    CMFCTasksPane();
    ~CMFCTasksPane() override;

    // The pane starts with one page (index 0), named by the pane's title.
    BOOL Create(const std::string& title, CWnd* pParentWnd, const CRect& rect, BOOL bHasGripper, UINT nID,
                DWORD dwStyle);
    // The same in a frame's main window.
    BOOL Create(const std::string& title, QMainWindow* frame, const CRect& rect, BOOL bHasGripper, UINT nID,
                DWORD dwStyle);

    int AddPage(const std::string& label);
    int GetPagesCount() const { return static_cast<int>(m_pages.size()); }
    std::string GetPageLabel(int nPage) const;
    BOOL SetPageCaption(int nPageIdx, const std::string& label);
    void SetActivePage(int nPageIdx);
    int GetActivePage() const { return m_activePage; }

    // A group at the end of a page; returns the group's index (over all pages),
    // -1 for a page that does not exist.
    int AddGroup(int nPageIdx, const std::string& name, BOOL bBottomLocation = FALSE, BOOL bSpecial = FALSE);
    int AddGroup(const std::string& name, BOOL bBottomLocation = FALSE, BOOL bSpecial = FALSE)
    {
        return AddGroup(0, name, bBottomLocation, bSpecial);
    }
    // The number of group indexes given so far (removed groups count).
    int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
    bool IsGroup(int nGroup) const { return ValidGroup(nGroup); }
    std::string GetGroupName(int nGroup) const;
    BOOL SetGroupName(int nGroup, const std::string& name);
    // The page of a group, -1 for no group.
    int GetGroupPage(int nGroup) const;
    // Removes the group with its caption. Its windows stay alive, hidden and
    // out of every group, unless they were added to be destroyed with the
    // pane: those are destroyed now.
    BOOL RemoveGroup(int nGroup);
    // Puts a window (its widget moves into the group) at a fixed height;
    // returns its index in the group, -1 on failure. A window already in a
    // group leaves that group first, so this also moves a window to a group
    // of another page.
    int AddWindow(int nGroup, CWnd* pWnd, int nWndHeight, BOOL bAutoDestroyWindow = FALSE);
    // The group that holds the window, -1 for none.
    int GetWindowGroup(const CWnd* pWnd) const;
    BOOL CollapseGroup(int nGroup, BOOL bCollapse = TRUE);
    BOOL IsGroupCollapsed(int nGroup) const;
    void CollapseAllGroups(BOOL bCollapse = TRUE);
    // The caption button of a group (what the user clicks).
    QToolButton* GetGroupCaption(int nGroup) const;

    // Called after the active page changed.
    virtual void OnActivateTasksPanePage() {}

private:
    struct Page {
        std::string label;
        QWidget* widget = nullptr;
        QVBoxLayout* layout = nullptr;
    };
    struct Group {
        int page = 0;
        std::string name;
        QToolButton* caption = nullptr;
        QWidget* body = nullptr;
        QVBoxLayout* bodyLayout = nullptr;
        bool collapsed = false;
        bool removed = false;
        std::vector<CWnd*> windows;
        std::vector<CWnd*> autoDestroy;
    };
    bool ValidGroup(int nGroup) const
    {
        return nGroup >= 0 && nGroup < GetGroupCount() && !m_groups[static_cast<std::size_t>(nGroup)].removed;
    }
    // Takes the window out of the group that holds it (no destruction).
    void TakeOutOfGroup(CWnd* pWnd);

    QStackedWidget* m_stack = nullptr;
    QTabBar* m_tabs = nullptr;
    std::vector<Page> m_pages;
    std::vector<Group> m_groups;
    int m_activePage = 0;
};
