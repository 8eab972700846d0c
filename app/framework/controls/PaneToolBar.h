#pragma once
// The base of the toolbars placed inside panes (help, jog, motion, status and
// fault-log toolbars): made as a child of the pane, it can push the pane's
// other children down to make room for itself. Command updates go to the
// toolbar's owner, or to its parent when it has none.

#include "platform/ui/ToolBar.h"

class CPaneToolBar : public CToolBar {
public:
    CPaneToolBar();

    // Stores the three image ids, creates the toolbar as a flat child of the
    // parent, loads the toolbar resource with them and sets the buttons from
    // the command ids. FALSE when creating or loading fails.
    BOOL CreateInPane(CWnd* pParent, UINT toolBarId, UINT coldId, UINT hotId, UINT disabledId, const UINT* commandIds,
                      int count);
    // Moves every other child of the parent down by the toolbar's height plus
    // 4 pixels, makes the parent that much taller and lays the toolbar out again.
    void MakeRoomInParent();
    // The window that hears the buttons' command updates: the owner, or the
    // parent when the bar has no owner. The layer's idle pass asks it.
    CWnd* GetCommandTarget() const override;

    const CToolBarInfo& GetToolBarInfo() const { return m_info; }
    bool UsesLargeIcons() const { return m_largeIcons; }

private:
    CToolBarInfo m_info;
    bool m_largeIcons = true;
};
