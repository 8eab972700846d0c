/*
 * Forwards pinning to the main frame, which holds the pinned state; without a main frame,
 * SetPinned does nothing and IsPinned returns false.
 */
#include "platform/ui/MDIChildWndEx.h"

#include "platform/ui/MDIFrameWndEx.h"

IMPLEMENT_DYNCREATE(CMDIChildWndEx)

BEGIN_MESSAGE_MAP(CMDIChildWndEx, CMDIChildWnd)
END_MESSAGE_MAP()

CMDIChildWndEx::CMDIChildWndEx() = default;
CMDIChildWndEx::~CMDIChildWndEx() = default;

void CMDIChildWndEx::SetPinned(BOOL bPinned)
{
    if (CMDIFrameWndEx* main = GetMDIFrame())
        main->SetMDITabPinned(this, bPinned);
}

BOOL CMDIChildWndEx::IsPinned() const
{
    CMDIFrameWndEx* main = GetMDIFrame();
    return main && main->IsMDITabPinned(this);
}
