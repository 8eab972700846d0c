#pragma once
// A menu: an ordered list of command items, separators and popups, shown by Qt
// (each CMenu owns one QMenu; the frame's menu bar shows a menu's popups).
// Items are found by position (MF_BYPOSITION) or by command id (MF_BYCOMMAND,
// searched through the popups too) and can be relabelled, re-identified,
// enabled, checked, inserted and removed while the program runs. Item texts
// are Windows-1252; "\t" separates the key text.
//
// Opening a popup calls the menu's open handler first (the frame's update
// pass); choosing an item calls the command handler with its id.

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/FrameTemplates.h"
#include "platform/ui/Point.h"

class QAction;
#include <QMenu>
class CWnd;

struct HMENU__;
using HMENU = HMENU__*;

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;

constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

constexpr UINT WM_INITMENUPOPUP = 0x0117;

class CMenu {
public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    BOOL CreateMenu();
    BOOL CreatePopupMenu() { return CreateMenu(); }
    // Builds the menu from the template registered under nIDResource (or given).
    BOOL LoadMenu(UINT nIDResource);
    BOOL LoadMenu(const MenuTemplate& tpl);
    BOOL DestroyMenu();

    HMENU GetSafeHmenu() const { return m_menu ? reinterpret_cast<HMENU>(const_cast<CMenu*>(this)) : nullptr; }
    static CMenu* FromHandle(HMENU hMenu) { return reinterpret_cast<CMenu*>(hMenu); }
    QMenu* GetQMenu() const { return m_menu.data(); }
    // The menu that holds this one as a popup (null for a top menu).
    CMenu* GetParentMenu() const { return m_parent; }

    int GetMenuItemCount() const;
    // The command id at a position: 0 for a separator, UINT(-1) for a popup or
    // a position outside the menu.
    UINT GetMenuItemID(int nPos) const;
    CMenu* GetSubMenu(int nPos) const;
    // Text and state by position or command; -1 / empty when not found.
    std::string GetMenuString(UINT nIDItem, UINT nFlags) const;
    UINT GetMenuState(UINT nID, UINT nFlags) const;

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, const std::string& text = {});
    // MF_POPUP: nIDNewItem is the popup's CMenu*; the menu takes ownership of
    // popups created by CreatePopupMenu and handed over this way.
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, const std::string& text = {});
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, const std::string& text = {});
    BOOL RemoveMenu(UINT nPosition, UINT nFlags);
    BOOL DeleteMenu(UINT nPosition, UINT nFlags) { return RemoveMenu(nPosition, nFlags); }
    // The previous state (MF_ENABLED/MF_GRAYED), UINT(-1) when not found.
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    QAction* FindAction(UINT nID, UINT nFlags) const;

    // Shows the menu at a screen point through the popup menu service. With
    // TPM_RETURNCMD the chosen id is returned and nothing is sent; otherwise the
    // choice goes to the command handler (or as WM_COMMAND to pWnd).
    UINT TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd = nullptr);

    // The frame's hooks: called before a popup of this menu (or of its popups)
    // opens, and with the id of a chosen item.
    void SetOpenHandler(std::function<void(CMenu& popup)> handler);
    void SetCommandHandler(std::function<void(UINT)> handler);
    // Called after the list of top-level items changed (the menu bar rebuilds).
    void SetChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    struct Item {
        QAction* action = nullptr;
        std::unique_ptr<CMenu> popup;  // owned popup
        CMenu* popupRef = nullptr;     // the popup, owned or not
    };

    bool Locate(UINT nPosition, UINT nFlags, const CMenu*& owner, int& index) const;
    QAction* MakeAction(UINT nFlags, UINT_PTR nID, const std::string& text, Item& item);
    void Insert(int index, UINT nFlags, UINT_PTR nID, const std::string& text);
    void Build(const MenuTemplate& tpl);
    void NotifyOpen(CMenu& popup);
    void NotifyCommand(UINT id);
    void NotifyChanged();

    QPointer<QMenu> m_menu;
    std::vector<Item> m_items;
    CMenu* m_parent = nullptr;
    std::function<void(CMenu&)> m_open;
    std::function<void(UINT)> m_command;
    std::function<void()> m_changed;
};
