#pragma once
// A docking pane of task pages: each page holds groups one under another,
// each group a captioned, collapsible area holding child windows (usually
// child dialogs) at given heights. One page shows at a time; a change of the
// page calls OnActivateTasksPanePage. The caption of a group collapses and
// expands it.

#include <string>
#include <vector>

#include "platform/ui/DockablePane.h"

class QStackedWidget;
class QToolButton;
class QVBoxLayout;

class CMFCTasksPane : public CDockablePane {
 public:
  CMFCTasksPane();
  ~CMFCTasksPane() override;

  // The pane starts with one page (index 0), named by the pane's title.
  BOOL Create(const std::string& title, CWnd* pParentWnd, const CRect& rect, BOOL bHasGripper, UINT nID,
              DWORD dwStyle);

  int AddPage(const std::string& label);
  int GetPagesCount() const { return static_cast<int>(m_pages.size()); }
  std::string GetPageLabel(int nPage) const;
  void SetActivePage(int nPageIdx);
  int GetActivePage() const { return m_activePage; }

  // A group at the end of a page; returns the group's index (over all pages),
  // -1 for a page that does not exist.
  int AddGroup(int nPageIdx, const std::string& name, BOOL bBottomLocation = FALSE, BOOL bSpecial = FALSE);
  int AddGroup(const std::string& name, BOOL bBottomLocation = FALSE, BOOL bSpecial = FALSE) {
    return AddGroup(0, name, bBottomLocation, bSpecial);
  }
  int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
  std::string GetGroupName(int nGroup) const;
  BOOL SetGroupName(int nGroup, const std::string& name);
  // Puts a window (its widget moves into the group) at a fixed height;
  // returns its index in the group, -1 on failure.
  int AddWindow(int nGroup, CWnd* pWnd, int nWndHeight, BOOL bAutoDestroyWindow = FALSE);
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
    std::vector<CWnd*> autoDestroy;
  };
  bool ValidGroup(int nGroup) const { return nGroup >= 0 && nGroup < GetGroupCount(); }

  QStackedWidget* m_stack = nullptr;
  std::vector<Page> m_pages;
  std::vector<Group> m_groups;
  int m_activePage = 0;
};
