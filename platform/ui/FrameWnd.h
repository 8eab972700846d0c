#pragma once
// A frame window: holds views, knows the active one, and routes commands to
// it. Commands from menus, toolbar buttons and accelerators (WM_COMMAND
// without a control) are refused while their update rule disables them.
// Closing a frame asks its document (CanCloseFrame); the last frame of a
// document closes the document. Frames delete themselves with their window.

#include <string>

#include "platform/ui/CmdUI.h"
#include "platform/ui/CreateContext.h"
#include "platform/ui/Wnd.h"

class CDocument;
class CView;
class QWidget;

constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;

class CFrameWnd : public CWnd {
    DECLARE_MESSAGE_MAP()

public:
    CFrameWnd();
    ~CFrameWnd() override;

    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Creates the frame's window (style after PreCreateWindow), its caption
    // from the first part of string nIDResource, sends WM_CREATE (OnCreate) and
    // makes the context's view. A frame that fails to load is deleted.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    UINT GetResourceID() const { return m_nIDResource; }

    CView* GetActiveView() const { return m_pViewActive; }
    virtual void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    virtual CFrameWnd* GetActiveFrame() { return this; }
    virtual void ActivateFrame(int nCmdShow = -1);
    // With FWS_ADDTOTITLE the caption follows the active document's title.
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    // First update of the document's views in this frame; shows the frame.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    // The prompt line of the status bar (the main frame's).
    virtual void SetMessageText(const std::string& text);
    // Places a bar (a caption bar) above the frame's views.
    virtual void AddTopBar(QWidget* bar);
    // Lays out the bars and the view now (after bars were shown or hidden),
    // so that their sizes can be read at once; the view gets WM_SIZE.
    virtual void RecalcLayout(BOOL bNotify = TRUE);

    // Commands: active view (then its document), then the frame's own map, then
    // the application.
    BOOL OnCmdMsg(UINT nID, UINT nCode, CmdKind kind, MsgArgs& args) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The view and own-map part of the route (what the main frame asks of its
    // active child).
    BOOL RouteToViewAndSelf(UINT nID, UINT nCode, CmdKind kind, MsgArgs& args);

protected:
    int OnCreate(LPCREATESTRUCT lpcs);
    void OnClose();
    // The frame's widget; the base makes a plain container.
    virtual QWidget* CreateFrameWidget(QWidget* parent, const CREATESTRUCT& cs);
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    CView* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    // Where a view's widget goes.
    virtual void AddViewWidget(QWidget* viewWidget);
    void PostNcDestroy() override;

    CView* m_pViewActive = nullptr;
    UINT m_nIDResource = 0;
};

// The application's main window as a frame (null when there is none).
CFrameWnd* AfxGetMainFrame();
