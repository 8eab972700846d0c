/*
 * Keeps a flat, ordered list of nodes and builds the tree's items from it. Rebuild asks each node
 * for its state, hangs it below the latest item of the level above, and restores the open
 * branches; UpdateNode refreshes one label and falls back to Rebuild when the node has to appear
 * or vanish. Items carry pointers to nodes that m_nodes owns, so a node must outlive its item.
 * Faults met on the way are held in m_fault until drawing is unlocked or the single update is
 * done.
 */
#include "app/shell/NavigationTree.h"

#include <algorithm>
#include <exception>

#include "app/shell/Kavelin300App.h"
#include "platform/ui/FaultReporter.h"

CNavigationTree::CNavigationTree() = default;

CNavigationTree::~CNavigationTree() = default;

void CNavigationTree::AddNode(const std::string& label, int level, int image, int command)
{
    // The constructor takes the command before the image, the reverse of this method's parameters.
    // The new node gets no item until the next Rebuild.
    m_nodes.push_back(std::make_unique<CWorkspaceObj>(label, level, command, image, 0));
}

BOOL CNavigationTree::CreateTree(DWORD style, const CRect& rect, CWnd* pParent, UINT nID)
{
    // The layer sends WM_CREATE to frames only: the tree's own creation steps
    // run here, right after the control exists.
    if (!Create(style | WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | TVS_HASBUTTONS | TVS_HASLINES |
                    TVS_LINESATROOT,
                rect, pParent, nID))
        return FALSE;
    SetImageList(&m_images, TVSIL_NORMAL);
    Rebuild();
    return TRUE;
}

CWorkspaceObj* CNavigationTree::FindNode(int command) const
{
    for (const auto& node : m_nodes) {
        if (CommandOf(*node) == command)
            return node.get();
    }
    return nullptr;
}

HTREEITEM CNavigationTree::ItemOf(const CWorkspaceObj* node) const
{
    const auto found = m_items.find(node);
    return found == m_items.end() ? nullptr : found->second;
}

CWorkspaceObj* CNavigationTree::NodeOfItem(HTREEITEM item) const
{
    // The item data is the pointer stored by Rebuild; the placeholder for a missing project is
    // given none.
    return item ? reinterpret_cast<CWorkspaceObj*>(GetItemData(item)) : nullptr;
}

bool CNavigationTree::UpdateNodeState(CWorkspaceObj&)
{
    return true;
}

bool CNavigationTree::IsProjectLoaded() const
{
    CKavelin300App* app = GetApp();
    return app && app->IsProjectActive();
}

void CNavigationTree::ReportNodeFault(const std::string& what)
{
    ReportHandlerFault("System Browser", what);
}

bool CNavigationTree::SafeNodeState(CWorkspaceObj& node)
{
    // The label is kept because UpdateNodeState may change it before it throws; both handlers put
    // it back. Only the first fault's text is stored, so later ones do not overwrite it.
    const std::string label = node.m_text;
    try {
        return UpdateNodeState(node);
    } catch (const std::exception& e) {
        node.m_text = label;
        if (!m_faulted)
            m_fault = e.what();
        m_faulted = true;
    } catch (...) {
        node.m_text = label;
        if (!m_faulted)
            m_fault = "unknown exception";
        m_faulted = true;
    }
    return true;
}

void CNavigationTree::CollectExpanded(HTREEITEM item, std::vector<CWorkspaceObj*>& expanded) const
{
    for (; item; item = GetNextSiblingItem(item)) {
        // Closed branches are not entered, so an open branch below a closed one is not remembered.
        if ((GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) && ItemHasChildren(item)) {
            if (CWorkspaceObj* node = NodeOfItem(item))
                expanded.push_back(node);
            CollectExpanded(GetChildItem(item), expanded);
        }
    }
}

void CNavigationTree::Collapse(HTREEITEM item)
{
    Expand(item, TVE_COLLAPSE);
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child))
        Collapse(child);
}

void CNavigationTree::Reexpand(HTREEITEM item, const std::vector<CWorkspaceObj*>& expanded)
{
    for (; item; item = GetNextSiblingItem(item)) {
        CWorkspaceObj* node = NodeOfItem(item);
        if (node && std::find(expanded.begin(), expanded.end(), node) != expanded.end()) {
            Expand(item, TVE_EXPAND);
            Reexpand(GetChildItem(item), expanded);
        }
    }
}

void CNavigationTree::Rebuild()
{
    if (!GetSafeHwnd())
        return;
    ++m_rebuilds;
    LockWindowUpdate();
    // The destructor also runs on the early return below, so the window cannot stay locked. The
    // fault is reported last, once the tree can draw again.
    struct Unlock {
        CNavigationTree& tree;
        ~Unlock()
        {
            tree.Invalidate();
            tree.UnlockWindowUpdate();
            tree.FlushFault();
        }
    } unlock{*this};

    // The open branches are noted as node pointers, since the item handles die with DeleteAllItems
    // while the nodes live on.
    std::vector<CWorkspaceObj*> expanded;
    CollectExpanded(GetRootItem(), expanded);
    DeleteAllItems();
    m_items.clear();
    if (!IsProjectLoaded()) {
        InsertItem("Project is not loaded", 0, 0);
        // The noted branches are dropped here, so the tree comes back collapsed when a project is
        // loaded later.
        return;
    }
    // Holds the latest item of levels 0 to 2. For the levels 0, 1, 2, 1 the third node hangs below
    // the second, and the fourth goes below the first again. Items of level 3 and deeper are not
    // recorded, as they all hang below the latest level 2 item.
    HTREEITEM last[3] = {nullptr, nullptr, nullptr};
    for (const auto& owned : m_nodes) {
        CWorkspaceObj& node = *owned;
        if (!SafeNodeState(node))
            continue;
        const int level = LevelOf(node);
        HTREEITEM parent = TVI_ROOT;
        if (level == 1 && last[0])
            parent = last[0];
        else if (level == 2 && last[1])
            parent = last[1];
        else if (level >= 3 && last[2])
            parent = last[2];
        const HTREEITEM item = InsertItem(node.m_text, ImageOf(node), ImageOf(node), parent, TVI_LAST);
        SetItemData(item, reinterpret_cast<DWORD_PTR>(&node));
        if ((level == 2 || level == 3) && parent != TVI_ROOT)
            Expand(parent, TVE_EXPAND);
        if (level >= 0 && level <= 2)
            last[level] = item;
        m_items[&node] = item;
    }
    // Building opened the parents of the deeper nodes; the branch of the latest top item is closed
    // again before the user's own choice is restored.
    if (last[0])
        Collapse(last[0]);
    Reexpand(GetRootItem(), expanded);
}

void CNavigationTree::UpdateNode(int command)
{
    CWorkspaceObj* node = FindNode(command);
    if (!node)
        return;
    const bool shown = SafeNodeState(*node);
    FlushFault();
    const HTREEITEM item = ItemOf(node);
    // A label is enough when the node stays visible, and a hidden node without an item needs
    // nothing. In the mixed cases the items must change, and a rebuild keeps them in list order.
    if (shown && item) {
        SetItemText(item, node->m_text);
    } else if (!shown && !item) {
        // nothing to do
    } else {
        Rebuild();
    }
}

void CNavigationTree::FlushFault()
{
    if (!m_faulted)
        return;
    // The flag is cleared before reporting, so an update that runs during the report does not
    // repeat this fault.
    m_faulted = false;
    ReportNodeFault(m_fault);
}
