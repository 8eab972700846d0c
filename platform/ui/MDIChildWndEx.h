#pragma once
// A tabbed document frame: a CMDIChildWnd whose tab can be pinned (pinned
// tabs stand first in their group and have no close button).

#include "platform/ui/MDIChildWnd.h"

class CMDIChildWndEx : public CMDIChildWnd {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CMDIChildWndEx)

public:
    CMDIChildWndEx();
    ~CMDIChildWndEx() override;

    void SetPinned(BOOL bPinned);
    BOOL IsPinned() const;
};
