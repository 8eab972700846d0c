#pragma once
// A navigation bar: a docking pane whose pages are stacked under title
// buttons; choosing a button shows its page. The frame usually docks it on
// the left.

#include <QPointer>
#include <string>

#include "platform/ui/DockablePane.h"

class QToolBox;

class CNavigationBar : public CDockablePane {
public:
    CNavigationBar();
    ~CNavigationBar() override;

    BOOL Create(const std::string& title, QMainWindow* frame, const CRect& rect, UINT nID, DWORD dwStyle);
    BOOL Create(const std::string& title, CWnd* pParentWnd, const CRect& rect, UINT nID, DWORD dwStyle);

    // Adds a page; image is a resource-table image id (0 for none). Returns the
    // page's index.
    int AddTab(QWidget* page, const std::string& label, UINT imageId = 0);
    int GetTabCount() const;
    QWidget* GetTab(int index) const;
    void SetActiveTab(int index);
    int GetActiveTab() const;
    std::string GetTabLabel(int index) const;

private:
    QPointer<QToolBox> m_box;
};
