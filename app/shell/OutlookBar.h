#pragma once
// The System Browser's outlook-style bar. Its page's notifications (the
// tree's selection and clicks) go on to the main frame, which opens the
// node's view.

#include "platform/ui/NavigationBar.h"

class COutlookBar : public CNavigationBar {
public:
    // The pane's name (string 285, "Outlook Bar").
    static constexpr UINT kNameId = 285;

    BOOL OnCmdMsg(UINT nID, UINT nCode, CmdKind kind, MsgArgs& args) override;
};
