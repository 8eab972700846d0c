#pragma once
// The document area of the main frame: child frame windows shown as tabs in
// one or more tab groups, side by side (vertical groups) or stacked
// (horizontal groups). New groups take the active tab; tabs move to the next or
// previous group; a group that loses its last tab goes away. The active tab
// has a close button, the tab area another one for the active tab of its
// group. Pinned tabs stand before the others of their group and have no close
// button. Tab texts are Windows-1252.
//
// The frame learns of activation, close requests and context-menu requests
// through handlers; the area itself never closes a window. A tab dragged off
// its tab bar and dropped asks for the context menu too (tabDrop set), so the
// frame can offer the group commands for it.

#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Point.h"
#include "platform/ui/UiDefs.h"

class QIcon;
class QSplitter;
class QTabWidget;
#include <QWidget>

// Which tab-group commands are possible now (GetAllowedItems).
constexpr DWORD AFX_MDI_CREATE_VERT_GROUP = 0x01;
constexpr DWORD AFX_MDI_CREATE_HORZ_GROUP = 0x02;
constexpr DWORD AFX_MDI_CAN_MOVE_PREV = 0x04;
constexpr DWORD AFX_MDI_CAN_MOVE_NEXT = 0x08;

class CMDIClientArea {
public:
    CMDIClientArea();
    ~CMDIClientArea();
    CMDIClientArea(const CMDIClientArea&) = delete;
    CMDIClientArea& operator=(const CMDIClientArea&) = delete;

    BOOL Create(QWidget* parent);
    QWidget* GetWidget() const { return m_widget.data(); }

    // Adds a window as a tab of the active group (it becomes the active tab
    // when activate is set).
    void AddTab(QWidget* window, const std::string& title, bool activate = true);
    void RemoveTab(QWidget* window);
    bool HasTab(const QWidget* window) const;
    void SetTabTitle(QWidget* window, const std::string& title);
    std::string GetTabTitle(const QWidget* window) const;
    void SetTabIcon(QWidget* window, const QIcon& icon);

    // Which close buttons the tabs have: one on the active tab, one at the
    // edge of each group's tab area (both by default).
    void SetCloseButtons(bool onActiveTab, bool onTabArea);

    void SetTabPinned(QWidget* window, bool pinned);
    bool IsTabPinned(const QWidget* window) const;

    void Activate(QWidget* window);
    QWidget* GetActiveTab() const;
    int GetActiveGroup() const { return m_activeGroup; }

    int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
    std::vector<QWidget*> GetGroupTabs(int group) const;
    // The group that shows the window, -1 when none.
    int GroupOf(const QWidget* window) const;
    std::vector<QWidget*> GetAllTabs() const;
    // Whether groups stand side by side (true) or stacked (false); meaningful
    // with two or more groups.
    bool IsVerticalGroups() const { return m_vertical; }

    // The room the groups share (the area less the handles between them) and
    // how it is shared out, group by group, in pixels.
    int GetGroupsExtent() const;
    void SetGroupSizes(const std::vector<int>& sizes);

    DWORD GetAllowedItems() const;
    // The tab-group commands on the active tab; false when not allowed now.
    bool CreateNewGroup(bool vertical);
    bool MoveToNextGroup();
    bool MoveToPreviousGroup();

    void SetActivateHandler(std::function<void(QWidget* active)> handler) { m_onActivate = std::move(handler); }
    void SetCloseHandler(std::function<void(QWidget* window)> handler) { m_onClose = std::move(handler); }
    void SetContextMenuHandler(std::function<void(QWidget* window, CPoint screenPoint, bool tabDrop)> handler)
    {
        m_onContextMenu = std::move(handler);
    }
    // A tab of the group under the mouse was dragged off its bar and dropped at
    // a screen point (called by the tab bars' mouse watcher).
    void OnTabDropped(QWidget* window, CPoint screenPoint);

private:
    QTabWidget* NewGroup(int index);
    void MoveTab(QWidget* window, int toGroup);
    void DropEmptyGroups();
    void PlaceTab(QTabWidget* group, QWidget* window, const QString& title, const QIcon& icon);
    void RefreshCloseButtons(QTabWidget* group);
    void SetActiveGroup(int group);
    void NotifyActive();
    int IndexOfGroup(const QTabWidget* group) const;

    QPointer<QWidget> m_widget;
    // The focus watch; it ends with this object, not with the widget, which a
    // destroyed frame only deletes later.
    QMetaObject::Connection m_focusWatch;
    QSplitter* m_splitter = nullptr;
    std::vector<QTabWidget*> m_groups;
    std::vector<QPointer<QWidget>> m_pinned;
    int m_activeGroup = 0;
    bool m_vertical = true;
    bool m_closeOnActiveTab = true;
    bool m_closeOnTabArea = true;
    QPointer<QWidget> m_lastActive;
    std::function<void(QWidget*)> m_onActivate;
    std::function<void(QWidget*)> m_onClose;
    std::function<void(QWidget*, CPoint, bool)> m_onContextMenu;
};
