#pragma once
// A view: the window inside a frame that shows a document. Commands that
// reach a view go to its own map first, then to its document. A view is
// deleted with its window.

#include "platform/ui/CmdUI.h"
#include "platform/ui/CreateContext.h"
#include "platform/ui/Wnd.h"

class CDocument;
class CFrameWnd;
class QWidget;

class CView : public CWnd {
    DECLARE_MESSAGE_MAP()

public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const { return m_pFrame; }

    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Creates the view's window in the frame and attaches it to the context's document.
    virtual BOOL Create(CFrameWnd* pFrame, UINT nID, CCreateContext* pContext);
    // The outermost widget of the view, the one the frame lays out.
    virtual QWidget* GetViewContainer() const;

    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* pSender, LPARAM lHint, void* pHint);
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);

    BOOL OnCmdMsg(UINT nID, UINT nCode, CmdKind kind, MsgArgs& args) override;

protected:
    // The widget of a plain view; views with a look of their own override it.
    virtual QWidget* CreateViewWidget(QWidget* parent);
    // Joins the frame and the context's document (after the window exists).
    BOOL AttachToFrame(CFrameWnd* pFrame, CCreateContext* pContext);
    void PostNcDestroy() override;

private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
    CFrameWnd* m_pFrame = nullptr;
};
