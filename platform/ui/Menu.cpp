/*
 * Keeps each menu as a list of items beside a QMenu that holds the matching actions in the same
 * order. New items go through Insert, which has MakeAction build the action; lookups by id or
 * position go through Locate, which also tells which nested menu holds the item. Command ids live
 * in the actions' data. Qt's signals reach NotifyOpen and NotifyCommand, which climb the parent
 * links to the nearest handler. CreateMenu or LoadMenu must come first, since adding and finding
 * items fail without a QMenu.
 */
#include "platform/ui/Menu.h"

#include <QAction>
#include <QMenu>

#include "platform/ui/Cp1252.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/FrameResources.h"
#include "platform/ui/PopupMenuService.h"
#include "platform/ui/ResourceTable.h"

namespace {

// While a popup is tracked for its return value, chosen items are not sent.
int g_trackingDepth = 0;

}  // namespace

CMenu::CMenu() = default;

CMenu::~CMenu()
{
    DestroyMenu();
}

BOOL CMenu::CreateMenu()
{
    if (m_menu)
        return FALSE;
    m_menu = new QMenu();
    // The lambda captures this; the connection ends with the QMenu, which the destructor deletes.
    QObject::connect(m_menu, &QMenu::aboutToShow, m_menu, [this] { NotifyOpen(*this); });
    return TRUE;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_menu)
        return FALSE;
    // Popups go first, and the item list is emptied before the QMenu deletes its actions, so no
    // item is left with a dangling pointer. The handlers and the parent link stay, so a menu
    // loaded again still reports to the same place.
    for (Item& it : m_items) {
        if (it.popup)
            it.popup->DestroyMenu();
    }
    m_items.clear();
    delete m_menu.data();
    m_menu = nullptr;
    return TRUE;
}

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    const MenuTemplate* tpl = CFrameResources::Instance().FindMenu(nIDResource);
    return tpl ? LoadMenu(*tpl) : FALSE;
}

BOOL CMenu::LoadMenu(const MenuTemplate& tpl)
{
    DestroyMenu();
    if (!CreateMenu())
        return FALSE;
    Build(tpl);
    return TRUE;
}

void CMenu::Build(const MenuTemplate& tpl)
{
    // The template is a flat list in which a popup opens a level and End closes it. Popup, item 1,
    // End, item 2 puts item 1 inside the popup and item 2 beside it. A surplus End is ignored, as
    // this menu must stay at the bottom of the stack.
    std::vector<CMenu*> stack{this};
    for (const MenuItemTemplate& t : tpl.items) {
        CMenu* cur = stack.back();
        switch (t.kind) {
        case MenuItemKind::Item:
            cur->AppendMenu(MF_STRING | t.flags, t.id, t.text);
            break;
        case MenuItemKind::Separator:
            cur->AppendMenu(MF_SEPARATOR);
            break;
        case MenuItemKind::Popup: {
            auto* sub = new CMenu();
            sub->CreatePopupMenu();
            cur->AppendMenu(MF_POPUP | t.flags, reinterpret_cast<UINT_PTR>(sub), t.text);
            stack.push_back(sub);
            break;
        }
        case MenuItemKind::End:
            if (stack.size() > 1)
                stack.pop_back();
            break;
        }
    }
}

int CMenu::GetMenuItemCount() const
{
    return m_menu ? static_cast<int>(m_items.size()) : -1;
}

UINT CMenu::GetMenuItemID(int nPos) const
{
    if (nPos < 0 || nPos >= GetMenuItemCount())
        return UINT(-1);
    const Item& it = m_items[nPos];
    if (it.popupRef)
        return UINT(-1);
    if (it.action->isSeparator())
        return 0;
    return it.action->data().toUInt();
}

CMenu* CMenu::GetSubMenu(int nPos) const
{
    if (nPos < 0 || nPos >= GetMenuItemCount())
        return nullptr;
    return m_items[nPos].popupRef;
}

bool CMenu::Locate(UINT nPosition, UINT nFlags, const CMenu*& owner, int& index) const
{
    if (nFlags & MF_BYPOSITION) {
        if (static_cast<int>(nPosition) < 0 || static_cast<int>(nPosition) >= GetMenuItemCount())
            return false;
        owner = this;
        index = static_cast<int>(nPosition);
        return true;
    }
    // The search is depth-first in item order and the first match wins. A popup entry itself does
    // not match by id, only what it contains. Separators are skipped because their action has no
    // data, which reads as 0 and would match a search for id 0.
    for (int i = 0; i < GetMenuItemCount(); ++i) {
        const Item& it = m_items[i];
        if (it.popupRef) {
            if (it.popupRef->Locate(nPosition, nFlags, owner, index))
                return true;
        } else if (!it.action->isSeparator() && it.action->data().toUInt() == nPosition) {
            owner = this;
            index = i;
            return true;
        }
    }
    return false;
}

QAction* CMenu::FindAction(UINT nID, UINT nFlags) const
{
    const CMenu* owner = nullptr;
    int index = -1;
    if (!Locate(nID, nFlags, owner, index))
        return nullptr;
    return owner->m_items[index].action;
}

std::string CMenu::GetMenuString(UINT nIDItem, UINT nFlags) const
{
    QAction* a = FindAction(nIDItem, nFlags);
    return a ? QStringToCp1252(a->text()) : std::string();
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    const CMenu* owner = nullptr;
    int index = -1;
    if (!Locate(nID, nFlags, owner, index))
        return UINT(-1);
    const Item& it = owner->m_items[index];
    UINT state = 0;
    // Disabled items are reported as grayed, whichever flag disabled them; a grayed and checked
    // command gives 0x0001 | 0x0008 = 0x0009.
    if (!it.action->isEnabled())
        state |= MF_GRAYED;
    if (it.action->isChecked())
        state |= MF_CHECKED;
    if (it.action->isSeparator())
        state |= MF_SEPARATOR;
    if (it.popupRef)
        state |= MF_POPUP;
    return state;
}

QAction* CMenu::MakeAction(UINT nFlags, UINT_PTR nID, const std::string& text, Item& item)
{
    QAction* a = nullptr;
    if (nFlags & MF_POPUP) {
        auto* sub = reinterpret_cast<CMenu*>(nID);
        if (!sub || !sub->m_menu)
            return nullptr;
        // Ownership passes only after the check above, so a refused popup still belongs to the
        // caller. The action is the popup QMenu's own and is destroyed with it, not by the item.
        item.popup.reset(sub);
        item.popupRef = sub;
        sub->m_parent = this;
        a = sub->m_menu->menuAction();
        sub->m_menu->setTitle(Cp1252ToQString(text));
        a->setData(QVariant());
    } else {
        a = new QAction(m_menu);
        if (nFlags & MF_SEPARATOR) {
            a->setSeparator(true);
        } else {
            a->setText(Cp1252ToQString(text));
            a->setData(static_cast<UINT>(nID));
            // The prompt (before "\n") of the string with the command's id.
            const std::string prompt = AfxLoadString(static_cast<UINT>(nID));
            a->setStatusTip(Cp1252ToQString(prompt.substr(0, prompt.find('\n'))));
            // The id is read when the item is chosen, so an id changed by ModifyMenu takes effect
            // without a new connection.
            QObject::connect(a, &QAction::triggered, m_menu, [this, a] { NotifyCommand(a->data().toUInt()); });
        }
    }
    a->setEnabled(!(nFlags & (MF_GRAYED | MF_DISABLED)));
    if (nFlags & MF_CHECKED) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    item.action = a;
    return a;
}

void CMenu::Insert(int index, UINT nFlags, UINT_PTR nID, const std::string& text)
{
    Item item;
    if (!MakeAction(nFlags, nID, text, item))
        return;
    // Qt appends when given a null action, which is the case for an index at the end.
    QAction* before = index < GetMenuItemCount() ? m_items[index].action : nullptr;
    m_menu->insertAction(before, item.action);
    m_items.insert(m_items.begin() + index, std::move(item));
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const std::string& text)
{
    if (!m_menu)
        return FALSE;
    const int before = GetMenuItemCount();
    Insert(before, nFlags, nIDNewItem, text);
    if (GetMenuItemCount() == before)
        return FALSE;
    NotifyChanged();
    return TRUE;
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const std::string& text)
{
    if (!m_menu)
        return FALSE;
    const CMenu* owner = this;
    int index = GetMenuItemCount();
    // A position at or past the end appends. UINT(-1) becomes -1, passes this test, fails in
    // Locate and is then set to the end too: in a menu of 3 items, index is 3. By id, the new item
    // goes before the one found, in whichever popup holds it, and an unknown id fails.
    if (!(nFlags & MF_BYPOSITION) || static_cast<int>(nPosition) < GetMenuItemCount()) {
        if (!Locate(nPosition, nFlags, owner, index)) {
            if (nFlags & MF_BYPOSITION)
                index = GetMenuItemCount();
            else
                return FALSE;
        }
    }
    auto* target = const_cast<CMenu*>(owner);
    const int before = target->GetMenuItemCount();
    target->Insert(index, nFlags & ~MF_BYPOSITION, nIDNewItem, text);
    if (target->GetMenuItemCount() == before)
        return FALSE;
    target->NotifyChanged();
    return TRUE;
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const std::string& text)
{
    const CMenu* owner = nullptr;
    int index = -1;
    if (!Locate(nPosition, nFlags, owner, index))
        return FALSE;
    auto* target = const_cast<CMenu*>(owner);
    Item& it = target->m_items[index];
    const bool wantPopup = nFlags & MF_POPUP;
    const bool wantSeparator = nFlags & MF_SEPARATOR;
    if (!wantPopup && !wantSeparator && !it.popupRef && !it.action->isSeparator()) {
        // A command item keeps its action: new text, id and state in place.
        it.action->setText(Cp1252ToQString(text));
        it.action->setData(static_cast<UINT>(nIDNewItem));
        it.action->setEnabled(!(nFlags & (MF_GRAYED | MF_DISABLED)));
        it.action->setCheckable((nFlags & MF_CHECKED) || it.action->isCheckable());
        it.action->setChecked(nFlags & MF_CHECKED);
        target->NotifyChanged();
        return TRUE;
    }
    // A popup or separator on either side needs a different kind of action, so the item is
    // replaced at its position.
    target->RemoveMenu(index, MF_BYPOSITION);
    target->Insert(index, nFlags & ~MF_BYPOSITION, nIDNewItem, text);
    target->NotifyChanged();
    return TRUE;
}

BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags)
{
    const CMenu* owner = nullptr;
    int index = -1;
    if (!Locate(nPosition, nFlags, owner, index))
        return FALSE;
    auto* target = const_cast<CMenu*>(owner);
    // The item leaves the list first, so the change handler already sees the shorter list. An
    // owned popup is held by this local until the function returns and is then destroyed, so
    // pointers to it must not be used afterwards.
    Item it = std::move(target->m_items[index]);
    target->m_items.erase(target->m_items.begin() + index);
    target->m_menu->removeAction(it.action);
    if (it.popupRef) {
        it.popupRef->m_parent = nullptr;
        if (!it.popup)
            it.popupRef = nullptr;  // not ours: the caller keeps it
    } else {
        delete it.action;
    }
    target->NotifyChanged();
    return TRUE;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    QAction* a = FindAction(nIDEnableItem, nEnable);
    if (!a)
        return UINT(-1);
    const UINT previous = a->isEnabled() ? MF_ENABLED : MF_GRAYED;
    a->setEnabled(!(nEnable & (MF_GRAYED | MF_DISABLED)));
    return previous;
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    QAction* a = FindAction(nIDCheckItem, nCheck);
    if (!a)
        return UINT(-1);
    const UINT previous = a->isChecked() ? MF_CHECKED : MF_UNCHECKED;
    if (nCheck & MF_CHECKED)
        a->setCheckable(true);
    a->setChecked(nCheck & MF_CHECKED);
    return previous;
}

UINT CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* /*pWnd*/)
{
    if (!m_menu)
        return 0;
    ++g_trackingDepth;
    UINT chosen = 0;
    // While the depth is raised NotifyCommand returns at once, so an action triggered during Track
    // sends nothing and the choice is sent at most once, below. A counter, unlike a flag, lets one
    // popup be tracked within another.
    SafeCall("popup menu", [&] { chosen = GetPopupMenuService().Track(*this, CPoint(x, y)); });
    --g_trackingDepth;
    if (nFlags & TPM_RETURNCMD)
        return chosen;
    if (chosen != 0)
        NotifyCommand(chosen);
    return chosen != 0 ? TRUE : FALSE;
}

void CMenu::SetOpenHandler(std::function<void(CMenu&)> handler)
{
    m_open = std::move(handler);
}

void CMenu::SetCommandHandler(std::function<void(UINT)> handler)
{
    m_command = std::move(handler);
}

void CMenu::NotifyOpen(CMenu& popup)
{
    // The handler receives the popup that is opening, not the menu it was set on, and the climb
    // stops at the first handler found.
    for (CMenu* m = this; m; m = m->m_parent) {
        if (m->m_open) {
            SafeCall("menu open", [&] { m->m_open(popup); });
            return;
        }
    }
}

void CMenu::NotifyCommand(UINT id)
{
    if (g_trackingDepth > 0)
        return;
    for (CMenu* m = this; m; m = m->m_parent) {
        if (m->m_command) {
            SafeCall("menu command", [&] { m->m_command(id); });
            return;
        }
    }
}

void CMenu::NotifyChanged()
{
    // Unlike the other two notifications this does not climb: a change inside a popup calls that
    // popup's own handler and leaves the one on the menu above alone.
    if (m_changed)
        SafeCall("menu change", [&] { m_changed(); });
}
