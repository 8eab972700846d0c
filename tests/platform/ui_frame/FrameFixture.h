#pragma once
// A main frame with a menu, accelerators, a toolbar and a status bar under a
// test application whose profile lives in a temporary registry folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "QtTestApp.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CreateContext.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/MDIChildWndEx.h"
#include "platform/ui/MDIFrameWndEx.h"
#include "platform/ui/ScriptedMessageBox.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"

namespace frame_test {

// Who saw a routed command, in order.
struct RouteLog {
    std::vector<std::string> visits;
    std::string stopAt;  // the stage that handles the command
    std::vector<UINT> handled;
};
RouteLog& Log();
// Records a stage of the route; TRUE when the command stops there.
BOOL Visit(const char* stage);

class TestApp : public CWinApp {
    DECLARE_MESSAGE_MAP()
public:
    TestApp() : CWinApp("Frame Test") {}
    BOOL OnRouted(UINT id);
    void OnOpen() { Log().handled.push_back(57601); }
};

class TestMainFrame : public CMDIFrameWndEx {
    DECLARE_MESSAGE_MAP()
public:
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    bool m_bEnable6001 = true;
    bool m_bCheck6002 = false;
    std::string m_text6003 = "First";
    bool m_bConnected = false;
    int m_initMenus = 0;
    std::vector<DWORD> m_tabMenus;
    std::vector<bool> m_tabDrops;

    int OnCreate(LPCREATESTRUCT lpcs);
    BOOL OnRouted(UINT id);
    void OnCommand6001() { Log().handled.push_back(6001); }
    void OnCommand6004() { Log().handled.push_back(6004); }
    void OnNewVerticalGroup() { MDITabNewGroup(TRUE); }
    void OnThrow() { throw std::runtime_error("drive gone"); }
    bool m_bRuleThrows = false;
    void OnUpdateThrow(CCmdUI* p)
    {
        if (m_bRuleThrows)
            throw std::runtime_error("rule failed");
        p->ContinueRouting();
    }
    void OnUpdate6001(CCmdUI* p) { p->Enable(m_bEnable6001); }
    void OnUpdate6002(CCmdUI* p) { p->SetCheck(m_bCheck6002); }
    void OnUpdate6003(CCmdUI* p) { p->SetText(m_text6003); }
    void OnUpdatePane(CCmdUI* p) { p->Enable(); }
    void OnUpdatePane7002(CCmdUI* p)
    {
        p->SetText(m_bConnected ? "    CONNECTED    " : "  NOT CONNECTED  ");
        p->Enable();
    }
    void OnInitMenu(CMenu* pMenu);
    BOOL OnShowMDITabContextMenu(CPoint point, DWORD dwAllowedItems, BOOL bTabDrop) override;
};

class TestDoc : public CDocument {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(TestDoc)
public:
    BOOL OnRouted(UINT id);
    BOOL SaveModified() override { return m_bMayClose; }
    bool m_bMayClose = true;
};

class TestView : public CView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(TestView)
public:
    BOOL OnRouted(UINT id);
    void OnUpdate6001(CCmdUI* p);
    int m_activations = 0;
    void OnActivateView(BOOL bActivate, CView* pActivate, CView* pDeactive) override;
    static bool s_overrule6001;  // the view disables 6001 while set
};

// A document frame that may ask before it closes.
class TestChildFrame : public CMDIChildWndEx {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(TestChildFrame)
public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnRouted(UINT id);
    void OnClose();
    bool m_bCloseAlert = false;
    std::string m_closeAlertText;
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs posted messages (commands from menus and buttons) and deletions.
    static void Pump();
    // Opens the view of a template (700 Alpha, 701 Beta, 703 Gamma, 702 Form).
    CDocument* Open(UINT templateId);
    static CMDIChildWnd* FrameOf(CDocument* doc);

    QTemporaryDir m_registry;
    std::unique_ptr<TestApp> app;
    TestMainFrame* frame = nullptr;
    std::shared_ptr<ScriptedMessageBox> boxes;
};

}  // namespace frame_test
