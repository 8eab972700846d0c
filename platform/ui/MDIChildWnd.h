#pragma once
// A document frame inside the main frame: one tab of the main frame's tab
// groups, labelled with the frame's caption. Commands sent to it directly go
// through its view and itself, then on through the main frame.

#include "platform/ui/FrameWnd.h"
#include "platform/ui/RuntimeClass.h"

class CMDIFrameWndEx;

class CMDIChildWnd : public CFrameWnd {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CMDIChildWnd)

public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    // The parent is the main frame (the application's main window when null).
    BOOL LoadFrame(UINT nIDResource,
                   DWORD dwDefaultStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    CMDIFrameWndEx* GetMDIFrame() const { return m_pMDIFrame; }
    // Makes this the active tab.
    void MDIActivate();
    void MDIDestroy() { DestroyWindow(); }
    void ActivateFrame(int nCmdShow = -1) override;

    BOOL OnCmdMsg(UINT nID, UINT nCode, CmdKind kind, MsgArgs& args) override;

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy();

private:
    CMDIFrameWndEx* m_pMDIFrame = nullptr;
};
