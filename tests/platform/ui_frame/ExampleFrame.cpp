/*
 * Builds a multi-document frame from resources defined as constant tables and small painted
 * images. InitInstance first registers those resources under their numbers, because everything
 * created afterwards looks them up by number. LoadFrame then leads to the main frame's OnCreate,
 * which makes the bars and panes, and each custom pane fills itself in its own OnCreate. Last
 * comes a document from template 651, which brings its child frame and form view. Handlers signal
 * a failed creation with -1, and InitInstance returns FALSE when the frame or the document cannot
 * be made.
 */
#include "ExampleFrame.h"

#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QPainter>
#include <QTreeWidget>
#include <cmath>
#include <vector>

#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/FormView.h"
#include "platform/ui/FrameResources.h"
#include "platform/ui/MDIChildWndEx.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/VisualManager.h"

namespace frame_example {
namespace {

using namespace menu;

// These ids tie the menu, accelerator, toolbar, string and message map entries together, so a
// command must use the same number in each of them.
constexpr UINT kConnect = 32782;
constexpr UINT kDisconnect = 32783;
constexpr UINT kStore = 32787;
constexpr UINT kScope = 32775;
constexpr UINT kHelp = 57670;

// Each END() closes the popup opened before it; the list has no further terminator of its own.
constexpr MenuItemTemplate kMenuItems[] = {
    POPUP("&File"),
    ITEM("&Open Project\tCtrl+O", 57601),
    ITEM("&Save Project\tCtrl+S", 57603),
    SEPARATOR(),
    ITEM("E&xit", 57665),
    END(),
    POPUP("&Drive"),
    ITEM("Co&nnect\tCtrl+N", kConnect),
    ITEM("D&isconnect\tCtrl+D", kDisconnect),
    ITEM("&Store to Drive", kStore),
    END(),
    POPUP("&View"),
    ITEM("&System Browser", 32842),
    ITEM("St&atus Panel", 32887),
    END(),
    POPUP("&Window"),
    ITEM("New &Horizontal Tab Group", 32901),
    ITEM("New &Vertical Tab Group", 32902),
    END(),
    POPUP("&Help"),
    ITEM("&Help...", kHelp),
    END(),
};
// The number 128 is shared by the menu, the accelerators, the main toolbar and the title string.
// LoadFrame(128) names the frame's set, while OnCreate asks for the toolbar with its own 128.
constexpr MenuTemplate kMenu{128, kMenuItems};
constexpr ACCEL kKeys[] = {{FCONTROL | FVIRTKEY, 'N', kConnect}};
constexpr AcceleratorTemplate kAccel{128, kKeys};
// Nine entries, of which two are separators, leave seven buttons. Separators take no image, so the
// strips registered as 9001 and 9002 have seven cells: kConnect is entry 3 here but uses cell 2.
// Adding a button means widening both strips.
constexpr UINT kButtons[] = {57601, 57603, ID_SEPARATOR, kConnect, kDisconnect, ID_SEPARATOR, kStore, kScope, kHelp};
constexpr ToolBarTemplate kBar{128, 16, 15, kButtons};
constexpr UINT kClearLog = 32950;
// Two buttons, matching the two cells of image 9003.
constexpr UINT kLogButtons[] = {kClearLog, 57603};
constexpr ToolBarTemplate kLogBar{140, 16, 15, kLogButtons};

constexpr DlgControl kJogControls[] = {
    dlg::PUSHBUTTON("<< Jog -", 2001, 4, 4, 50, 14),
    dlg::PUSHBUTTON("Jog + >>", 2002, 60, 4, 50, 14),
    dlg::LTEXT("Speed:", IDC_STATIC, 4, 24, 30, 8),
    dlg::EDITTEXT(2003, 36, 22, 40, 12),
};
// WS_CHILD without a caption, since the dialog is embedded in a group of the tasks pane. OnCreate
// passes this template directly to CreateIndirect, so it needs no entry in the resource table.
constexpr DlgTemplate kJogTemplate{146, "", 0, 0, 120, 40, WS_CHILD, "MS Shell Dlg", 8, kJogControls};

// For commands, the text before the newline is the status bar prompt and the text after it the
// tooltip. String 651 belongs to the document template: its first field, the window title, is
// empty, and its second, "User Units", names the document and so its tab.
constexpr StringEntry kStrings[] = {
    {128, "Frame Example"},
    {651, "\nUser Units"},
    {57601, "Open a project\nOpen"},
    {57603, "Save the project\nSave"},
    {kConnect, "Connect to a drive\nConnect"},
    {kDisconnect, "Disconnect from the drive\nDisconnect"},
    {kStore, "Store the settings in the drive\nStore"},
    {kScope, "Open the scope\nScope"},
    {kHelp, "Help\nHelp"},
    {kClearLog, "Clear the fault log\nClear"},
    {184, "Motion"},
    {134, "  NOT CONNECTED  "},
    {282, "READ-ONLY      "},
};
// The position in this array is the pane index used in OnCreate: 0 is the message area and 2 is
// the connection pane 134. Reordering the entries would move the red background and the tip to
// another pane.
constexpr UINT kIndicators[] = {ID_SEPARATOR, 184, 134, 282};

constexpr DlgControl kUnitsControls[] = {
    dlg::GROUPBOX("Units", IDC_STATIC, 7, 7, 220, 80),
    dlg::LTEXT("Torque:", IDC_STATIC, 16, 24, 50, 8),
    dlg::COMBOBOX(3770, 80, 22, 120, 60),
    dlg::LTEXT("Temperature:", IDC_STATIC, 16, 44, 50, 8),
    dlg::COMBOBOX(3771, 80, 42, 120, 60),
    dlg::AUTOCHECKBOX("Linear load", 3772, 16, 64, 100, 10),
    dlg::PUSHBUTTON("Apply", 1, 170, 95, 57, 14),
};
// The number must match the one UnitsView passes to CFormView, and the template must be registered
// before the view is created.
constexpr DlgTemplate kUnitsTemplate{1045, "", 0, 0, 240, 120, WS_CHILD, "MS Shell Dlg", 8, kUnitsControls};

// Holds no data of its own; the document template needs a class it can create at run time to join
// the child frame and the view.
class ExampleDoc : public CDocument {
    DECLARE_DYNCREATE(ExampleDoc)
};
IMPLEMENT_DYNCREATE(ExampleDoc)

class UnitsView : public CFormView {
    DECLARE_DYNCREATE(UnitsView)
public:
    UnitsView() : CFormView(1045) {}
};
IMPLEMENT_DYNCREATE(UnitsView)

class ExampleChildFrame : public CMDIChildWndEx {
    DECLARE_DYNCREATE(ExampleChildFrame)
public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        // Cleared before the base call so that the base class already sees the reduced style.
        // Without FWS_ADDTOTITLE the framework does not compose the child's title from the
        // document name.
        cs.style &= ~(WS_SYSMENU | FWS_ADDTOTITLE);
        return CMDIChildWndEx::PreCreateWindow(cs);
    }
};
IMPLEMENT_DYNCREATE(ExampleChildFrame)

// Toolbar cells: a coloured glyph per button on the transparent grey.
QImage ButtonStrip(int cells, bool hot)
{
    QImage image(16 * cells, 15, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < cells; ++i) {
        // Steps of 47 degrees keep neighbouring cells apart in hue: cell 0 gets 0, cell 1 gets 47
        // and cell 6 gets 282. The modulo first matters at cell 8, where 376 wraps to 16. The hot
        // strip differs only in brightness.
        QColor c = QColor::fromHsv((i * 47) % 360, 180, hot ? 255 : 200);
        p.setBrush(c);
        p.setPen(c.darker(150));
        // Alternating shapes tell neighbours apart as well. Each shape starts 2 pixels into its
        // 16-pixel cell, so cell 3 begins at x = 50 and stays within 48 to 63.
        if (i % 2 == 0)
            p.drawEllipse(i * 16 + 2, 2, 11, 11);
        else
            p.drawRoundedRect(i * 16 + 2, 2, 12, 11, 2, 2);
    }
    return image;
}

QImage CaptionImage()
{
    QImage image(16, 16, QImage::Format_RGB32);
    // Magenta is the key colour that OnCreate passes to SetBitmap. Antialiasing stays off here, as
    // blended edge pixels would no longer equal the key exactly.
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    p.setBrush(QColor(30, 110, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(1, 1, 14, 14);
    p.setBrush(Qt::white);
    p.drawRect(7, 4, 2, 8);
    return image;
}

}  // namespace

BEGIN_MESSAGE_MAP(FaultLogPane, CDockablePane)
ON_WM_CREATE()
ON_WM_SIZE()
ON_COMMAND(kClearLog, &FaultLogPane::OnClear)
END_MESSAGE_MAP()

int FaultLogPane::OnCreate(LPCREATESTRUCT)
{
    // Returning -1 from a WM_CREATE handler makes the creation of the window fail, so the pane's
    // Create reports the error to the main frame.
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, 0, 140))
        return -1;
    CToolBarInfo images;
    images.m_uiColdResID = 9003;
    if (!m_wndToolBar.LoadToolBarEx(140, images))
        return -1;
    // The rectangle is only a placeholder; OnSize gives the list its real place.
    if (!m_wndList.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, CRect(0, 0, 10, 10), this, 301))
        return -1;
    // The list has no LBS_SORT style, so the lines keep the order in which they are added.
    for (const char* line : {"12:00:01  Under voltage", "12:00:07  Feedback loss", "12:01:30  Over current"}) {
        m_wndList.AddString(line);
    }
    return 0;
}

void FaultLogPane::OnSize(UINT, int cx, int cy)
{
    // The toolbar takes the height it asks for and the list gets the rest: in a pane 130 high with
    // a bar of 26, the list starts at y = 26 and is 104 high.
    const int bar = m_wndToolBar.CalcFixedLayout(FALSE, TRUE).cy;
    m_wndToolBar.SetWindowPos(nullptr, 0, 0, cx, bar, SWP_NOZORDER);
    m_wndList.SetWindowPos(nullptr, 0, bar, cx, cy - bar, SWP_NOZORDER);
}

void FaultLogPane::OnClear()
{
    // Counts runs of the command, even when the list is already empty, so a caller can tell that
    // the command arrived here.
    ++m_clears;
    m_wndList.ResetContent();
}

BEGIN_MESSAGE_MAP(ScopePane, CDockablePane)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

int ScopePane::OnCreate(LPCREATESTRUCT)
{
    if (!m_wndPlot.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, 302))
        return -1;
    // AddTrace returns the index by which AppendSamples finds the trace. The current has its own
    // axis because its range of 2 would look flat beside a velocity of 1000.
    const int speed = m_wndPlot.AddTrace("Velocity", RGB(200, 0, 0));
    const int current = m_wndPlot.AddTrace("Current", RGB(0, 110, 200), CPlotCtrl::RightAxis);
    std::vector<double> t(400), v(400), c(400);
    for (int i = 0; i < 400; ++i) {
        // Samples are 5 ms apart, so 400 of them run from 0 to 1.995 s. At i = 100, t is 0.5 and
        // the velocity is 1000 * sin(1.5), about 997.5.
        t[i] = i * 0.005;
        v[i] = 1000.0 * std::sin(t[i] * 3.0);
        c[i] = 2.0 * std::cos(t[i] * 7.0);
    }
    m_wndPlot.AppendSamples(speed, t.data(), v.data(), t.size());
    m_wndPlot.AppendSamples(current, t.data(), c.data(), t.size());
    m_wndPlot.SetAxisTitle(CPlotCtrl::LeftAxis, "Velocity (rpm)");
    m_wndPlot.SetAxisTitle(CPlotCtrl::RightAxis, "Current (A)");
    m_wndPlot.ShowGrid(TRUE);
    m_wndPlot.ShowLegend(TRUE);
    // Scaling comes after both traces are filled, so that it has their samples to work from. The
    // cursors at 0.5 and 1.2 s lie inside the sampled range.
    m_wndPlot.AutoScale();
    m_wndPlot.ShowCursor(CPlotCtrl::CursorX1, TRUE, 0.5);
    m_wndPlot.ShowCursor(CPlotCtrl::CursorX2, TRUE, 1.2);
    return 0;
}

void ScopePane::OnSize(UINT, int cx, int cy)
{
    m_wndPlot.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER);
}

// The framework greys a command that has no handler, so the empty OnNothing keeps its commands
// enabled. The update entries for 184, 134 and 282 address status bar panes, not menu items.
BEGIN_MESSAGE_MAP(ExampleMainFrame, CMDIFrameWndEx)
ON_WM_CREATE()
ON_COMMAND(kConnect, &ExampleMainFrame::OnConnect)
ON_COMMAND(57601, &ExampleMainFrame::OnNothing)
ON_COMMAND(kScope, &ExampleMainFrame::OnNothing)
ON_COMMAND(kHelp, &ExampleMainFrame::OnNothing)
ON_UPDATE_COMMAND_UI(kConnect, &ExampleMainFrame::OnUpdateConnect)
ON_UPDATE_COMMAND_UI(184, &ExampleMainFrame::OnUpdatePane)
ON_UPDATE_COMMAND_UI(134, &ExampleMainFrame::OnUpdateConnection)
ON_UPDATE_COMMAND_UI(282, &ExampleMainFrame::OnUpdatePane)
END_MESSAGE_MAP()

void ExampleMainFrame::OnUpdateConnection(CCmdUI* p)
{
    p->Enable();
    // Both texts are padded to 17 characters, so the change of state does not call for a pane of
    // another width.
    p->SetText(m_bConnected ? "    CONNECTED    " : "  NOT CONNECTED  ");
}

int ExampleMainFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    // The base class sets up the client area that tabs and docking panes rely on, so it must
    // succeed before anything else is made.
    if (CMDIFrameWndEx::OnCreate(lpcs) == -1)
        return -1;
    CMDITabInfo tabs;
    tabs.m_bActiveTabCloseButton = true;
    EnableMDITabbedGroups(TRUE, tabs);

    if (!m_wndMenuBar.Create(this))
        return -1;
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, 0, 128))
        return -1;
    CToolBarInfo images;
    images.m_uiColdResID = 9001;
    images.m_uiHotResID = 9002;
    if (!m_wndToolBar.LoadToolBarEx(128, images))
        return -1;
    m_wndToolBar.SetWindowText("Standard");
    // Buttons are found by command rather than by position, which works only once LoadToolBarEx
    // has filled the bar.
    m_wndToolBar.SetToolBarBtnText(m_wndToolBar.CommandToIndex(kConnect));
    m_wndToolBar.SetToolBarBtnText(m_wndToolBar.CommandToIndex(kDisconnect));
    m_wndToolBar.EnableCustomizeButton(TRUE, 32913, "Customize...");

    if (!m_wndStatusBar.Create(this))
        return -1;
    // The count must equal the number of entries in kIndicators. The pane settings below work by
    // index and need these panes to exist.
    m_wndStatusBar.SetIndicators(kIndicators, 4);
    m_wndStatusBar.SetPaneInfo(0, ID_SEPARATOR, SBPS_NOBORDERS | SBPS_STRETCH, 25);
    m_wndStatusBar.SetPaneText(0, "Disable Key: F4");
    m_wndStatusBar.SetPaneBackgroundColor(2, RGB(0xFF, 0x60, 0x60));
    m_wndStatusBar.SetTipText(2, "Not Connected");

    if (!m_wndCaptionBar.Create(WS_CHILD | WS_VISIBLE, this, 32880))
        return -1;
    m_wndCaptionBar.SetBitmap(597, RGB(255, 0, 255));
    m_wndCaptionBar.SetText("  Command : \bNo Command\b     |     Gains : \bGain 0\b     |     Loops : \bVelocity\b");

    if (!m_wndNavigation.Create("", this, CRect(0, 0, 180, 400), 32842, CBRS_LEFT))
        return -1;
    auto* tree = new QTreeWidget();
    tree->setHeaderHidden(true);
    // The tree owns its root item and the root owns its children, so none of them is deleted by
    // hand.
    auto* root = new QTreeWidgetItem(tree, {QStringLiteral("Drive")});
    for (const char* node : {"Motor", "Feedback", "Current Loop", "Velocity Loop", "User Units"}) {
        new QTreeWidgetItem(root, {QString::fromLatin1(node)});
    }
    tree->expandAll();
    m_wndNavigation.AddTab(tree, "System Browser");

    const CRect paneRect(0, 0, 220, 200);
    if (!m_wndStatusPane.Create("Drive Status", this, paneRect, TRUE, 32887, CBRS_RIGHT))
        return -1;
    if (!m_wndEventsPane.Create("Event Counters", this, paneRect, TRUE, 32889, CBRS_RIGHT))
        return -1;
    auto* statusText = new QLabel(QStringLiteral("Bridge: disabled\nMode: velocity\nBus voltage: 320 V"));
    statusText->setMargin(8);
    statusText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Adding a widget to an installed layout makes it a child of the widget that has the layout,
    // which then owns the label.
    m_wndStatusPane.GetContent()->layout()->addWidget(statusText);
    m_wndEventsPane.GetContent()->layout()->addWidget(new QLabel(QStringLiteral("No events")));
    // Both panes must exist before they can share a tab window. ShowPane follows so that the
    // status pane, not the one just attached, is the tab in front.
    m_wndEventsPane.AttachToTabWnd(&m_wndStatusPane);
    m_wndStatusPane.ShowPane(TRUE, FALSE, TRUE);

    if (!m_wndLogPane.Create("Fault Log", this, CRect(0, 0, 300, 130), TRUE, 32890, CBRS_BOTTOM))
        return -1;
    if (!m_wndScopePane.Create("Scope", this, CRect(0, 0, 500, 130), TRUE, 32891, CBRS_BOTTOM))
        return -1;
    // The log pane is the reference for this docking and therefore has to be created first.
    m_wndScopePane.DockToWindow(&m_wndLogPane, CBRS_ALIGN_RIGHT);

    if (!m_wndTasksPane.Create("Motion Panel", this, CRect(0, 0, 180, 300), TRUE, 32892, CBRS_LEFT))
        return -1;
    const int jog = m_wndTasksPane.AddGroup("Jog");
    const int meter = m_wndTasksPane.AddGroup("Velocity");
    // The index of this third group is not kept; CollapseGroup(2) below relies on it being added
    // third.
    m_wndTasksPane.AddGroup("Moves");
    // The tasks pane is the parent of the dialog and of the meter, so it is created before them.
    if (!m_wndJogTask.CreateIndirect(kJogTemplate, &m_wndTasksPane))
        return -1;
    m_wndTasksPane.AddWindow(jog, &m_wndJogTask, 70);
    if (!m_wndMeter.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 160, 50), &m_wndTasksPane, 2768))
        return -1;
    // Six digits with three after the point show 123.45 as 123.450.
    m_wndMeter.SetDigits(6, 3);
    m_wndMeter.SetDisplayValue(123.45);
    m_wndTasksPane.AddWindow(meter, &m_wndMeter, 50);
    m_wndTasksPane.CollapseGroup(2);
    return 0;
}

BOOL ExampleApp::InitInstance()
{
    CFrameResources::Instance().AddMenu(kMenu);
    CFrameResources::Instance().AddAccelerators(kAccel);
    CFrameResources::Instance().AddToolBar(kBar);
    CResourceTable::Instance().AddStrings(kStrings);
    CResourceTable::Instance().AddDialog(kUnitsTemplate);
    CResourceTable::Instance().AddImage(9001, ButtonStrip(7, false));
    CResourceTable::Instance().AddImage(9002, ButtonStrip(7, true));
    CFrameResources::Instance().AddToolBar(kLogBar);
    CResourceTable::Instance().AddImage(9003, ButtonStrip(2, false));
    CResourceTable::Instance().AddImage(597, CaptionImage());
    CVisualManager::Instance().SetLook(VisualLook::Standard);

    // The template finds its names through string 651, and FindDocTemplate uses the same number
    // further down.
    AddDocTemplate(new CMultiDocTemplate(651, RUNTIME_CLASS(ExampleDoc), RUNTIME_CLASS(ExampleChildFrame),
                                         RUNTIME_CLASS(UnitsView)));
    auto* frame = new ExampleMainFrame;
    if (!frame->LoadFrame(128))
        return FALSE;
    // Set before the document is opened, because a new MDI child frame takes the application's
    // main window as its parent.
    m_pMainWnd = frame;
    frame->GetMainWindow()->resize(1000, 640);
    frame->GetMainWindow()->show();
    // A null path asks for a new, empty document instead of loading a file.
    CDocument* doc = FindDocTemplate(651)->OpenDocumentFile(nullptr);
    if (!doc)
        return FALSE;
    // A view may have locked its drawing while it was set up; unlocking lets it paint now that it
    // is open.
    for (CView* view : doc->GetViews())
        view->UnlockWindowUpdate();
    return TRUE;
}

}  // namespace frame_example
