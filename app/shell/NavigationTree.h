#pragma once
// A tree control that shows a flat list of nodes as a four-level tree. Each
// node is asked (UpdateNodeState) whether it is shown and what it is called;
// the tree remembers which item shows which node and rebuilds itself keeping
// the branches the user had expanded.
//
// A node whose decision throws counts as shown with its label unchanged; a
// rebuild always finishes and unlocks drawing.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/framework/controls/WorkspaceObj.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/TreeCtrl.h"

class CNavigationTree : public CTreeCtrl {
public:
    CNavigationTree();
    ~CNavigationTree() override;

    // The node's numbers: level, command id, image index.
    static int LevelOf(const CWorkspaceObj& node) { return node.m_first; }
    static int CommandOf(const CWorkspaceObj& node) { return node.m_second; }
    static int ImageOf(const CWorkspaceObj& node) { return node.m_third; }

    void AddNode(const std::string& label, int level, int image, int command);
    // Creates the control, sets the image list and builds the items.
    BOOL CreateTree(DWORD style, const CRect& rect, CWnd* pParent, UINT nID);
    void Rebuild();
    void UpdateNode(int command);

    const std::vector<std::unique_ptr<CWorkspaceObj>>& GetNodes() const { return m_nodes; }
    CWorkspaceObj* FindNode(int command) const;
    // The item that shows the node now, or null.
    HTREEITEM ItemOf(const CWorkspaceObj* node) const;
    CWorkspaceObj* NodeOfItem(HTREEITEM item) const;
    int GetRebuildCount() const { return m_rebuilds; }

protected:
    // Whether the node is shown; may rewrite its label.
    virtual bool UpdateNodeState(CWorkspaceObj& node);
    virtual bool IsProjectLoaded() const;
    // Reports the first decision that failed during a rebuild or a node
    // refresh, once (the nodes stay shown).
    virtual void ReportNodeFault(const std::string& what);

    CImageList m_images;

private:
    bool SafeNodeState(CWorkspaceObj& node);
    void FlushFault();
    void CollectExpanded(HTREEITEM item, std::vector<CWorkspaceObj*>& expanded) const;
    void Collapse(HTREEITEM item);
    void Reexpand(HTREEITEM item, const std::vector<CWorkspaceObj*>& expanded);

    std::vector<std::unique_ptr<CWorkspaceObj>> m_nodes;
    std::map<const CWorkspaceObj*, HTREEITEM> m_items;
    int m_rebuilds = 0;
    std::string m_fault;
    bool m_faulted = false;
};
