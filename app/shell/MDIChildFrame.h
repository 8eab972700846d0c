#pragma once
// The frame around every view of the program: a tabbed document frame
// without a system menu whose caption the program sets (the document's name
// is not added to it). A view inside may arm a close alert: the frame then
// asks before it closes ("Close Alert", OK and Cancel).

#include <string>

#include "platform/ui/MDIChildWndEx.h"

class CMDIChildFrame : public CMDIChildWndEx {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CMDIChildFrame)

public:
    CMDIChildFrame();
    ~CMDIChildFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL LoadFrame(UINT nIDResource,
                   DWORD dwDefaultStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;

    void SetCloseAlert(bool alert) { m_closeAlert = alert; }
    void SetCloseAlertText(const std::string& text) { m_closeAlertText = text; }
    bool IsCloseAlertSet() const { return m_closeAlert; }
    const std::string& GetCloseAlertText() const { return m_closeAlertText; }

protected:
    void OnClose();

private:
    bool m_closeAlert = false;
    std::string m_closeAlertText;
};
