#pragma once
// A small program built on the frame layer: a main frame with a menu bar, a
// toolbar, a caption bar, a navigation bar, docking panes (one with its own
// toolbar, a scope pane with a plot), a tasks pane with a seven-segment
// display, a status bar and one form view in a document tab. Used by the example executable and by the
// test that looks at it.

#include <memory>

#include "platform/ui/CaptionBarEx.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DockablePane.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MDIFrameWndEx.h"
#include "platform/ui/MFCTasksPane.h"
#include "platform/ui/MenuBar.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PlotCtrl.h"
#include "platform/ui/SevenSegmentDisplay.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/WinApp.h"

namespace frame_example {

// A fault log: its own toolbar at the top, the list below; the toolbar's
// "Clear" is the pane's command.
class FaultLogPane : public CDockablePane {
    DECLARE_MESSAGE_MAP()
public:
    CToolBar m_wndToolBar;
    CListBox m_wndList;
    int m_clears = 0;

protected:
    int OnCreate(LPCREATESTRUCT lpcs);
    void OnSize(UINT nType, int cx, int cy);
    void OnClear();
};

// A scope pane: a plot filling the pane.
class ScopePane : public CDockablePane {
    DECLARE_MESSAGE_MAP()
public:
    CPlotCtrl m_wndPlot;

protected:
    int OnCreate(LPCREATESTRUCT lpcs);
    void OnSize(UINT nType, int cx, int cy);
};

class ExampleMainFrame : public CMDIFrameWndEx {
    DECLARE_MESSAGE_MAP()
public:
    CMenuBar m_wndMenuBar;
    CToolBar m_wndToolBar;
    CStatusBar m_wndStatusBar;
    CCaptionBarEx m_wndCaptionBar;
    CNavigationBar m_wndNavigation;
    CDockablePane m_wndStatusPane;
    CDockablePane m_wndEventsPane;
    FaultLogPane m_wndLogPane;
    ScopePane m_wndScopePane;
    CMFCTasksPane m_wndTasksPane;
    CDialog m_wndJogTask;
    CSevenSegmentDisplay m_wndMeter;
    bool m_bConnected = false;

    int OnCreate(LPCREATESTRUCT lpcs);
    void OnConnect() { m_bConnected = !m_bConnected; }
    void OnNothing() {}
    void OnUpdateConnect(CCmdUI* p) { p->SetCheck(m_bConnected); }
    void OnUpdatePane(CCmdUI* p) { p->Enable(); }
    void OnUpdateConnection(CCmdUI* p);
};

class ExampleApp : public CWinApp {
public:
    ExampleApp() : CWinApp("Frame Example") {}
    // Registers the resources, makes and shows the main frame and opens the view.
    BOOL InitInstance() override;
    ExampleMainFrame* Frame() const { return static_cast<ExampleMainFrame*>(m_pMainWnd); }
};

}  // namespace frame_example
