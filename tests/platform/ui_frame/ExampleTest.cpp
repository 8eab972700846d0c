// The example program's frame: where its parts stand and that it paints.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QSet>
#include <QStatusBar>
#include <QToolBar>

#include "ExampleFrame.h"
#include "QtTestApp.h"
#include "platform/ui/MDIChildWnd.h"
#include "platform/ui/View.h"

namespace {

QRect InFrame(QWidget* w, QWidget* frame)
{
    return QRect(w->mapTo(frame, QPoint(0, 0)), w->size());
}

TEST(ExampleFrameTest, PartsStandInPlaceAndTheFramePaints)
{
    frame_example::ExampleApp app;
    ASSERT_TRUE(app.InitInstance());
    app.OnIdle(0);
    QApplication::processEvents();
    frame_example::ExampleMainFrame* frame = app.Frame();
    QMainWindow* main = frame->GetMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->size(), QSize(1000, 640));

    const QRect menu = InFrame(main->menuBar(), main);
    const QRect tools = InFrame(frame->m_wndToolBar.GetToolBar(), main);
    const QRect status = InFrame(frame->m_wndStatusBar.GetStatusBar(), main);
    const QRect caption = InFrame(frame->m_wndCaptionBar.GetWidget(), main);
    const QRect area = InFrame(frame->GetMDIClientArea().GetWidget(), main);
    const QRect nav = InFrame(frame->m_wndNavigation.GetDock(), main);
    const QRect pane = InFrame(frame->m_wndStatusPane.GetDock(), main);
    // Menu, toolbar and caption bar on top, the status bar at the bottom, the
    // navigation bar left and the docking pane right of the documents.
    EXPECT_EQ(menu.top(), 0);
    EXPECT_GE(tools.top(), menu.bottom());
    EXPECT_GE(caption.top(), tools.bottom());
    EXPECT_GE(area.top(), caption.bottom());
    EXPECT_EQ(status.bottom(), main->height() - 1);
    EXPECT_GT(status.top(), area.bottom());
    EXPECT_LE(nav.right(), area.left());
    EXPECT_GE(pane.left(), area.right());
    EXPECT_GT(area.width(), 400);
    EXPECT_GT(area.height(), 300);

    // The view is the active tab and lies inside the document area.
    CMDIChildWnd* child = frame->MDIGetActive();
    ASSERT_NE(child, nullptr);
    ASSERT_NE(child->GetActiveView(), nullptr);
    const QRect view = InFrame(child->GetActiveView()->GetViewContainer(), main);
    EXPECT_TRUE(area.contains(view)) << view.x() << "," << view.y() << " " << view.width() << "x" << view.height();
    EXPECT_EQ(frame->GetMDIClientArea().GetTabTitle(child->GetWidget()), "User Units");
    EXPECT_EQ(frame->m_wndStatusBar.GetShownText(2), "  NOT CONNECTED  ");

    // The picture is not blank: many colours, and the status pane's red.
    const QImage shot = main->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 3) {
        for (int x = 0; x < shot.width(); x += 3)
            colours.insert(shot.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 20);
    const QRect connection =
        InFrame(frame->m_wndStatusBar.GetStatusBar()->findChild<QWidget*>(QStringLiteral("Pane134")), main);
    EXPECT_EQ(shot.pixelColor(connection.center() + QPoint(connection.width() / 2 - 4, 0)), QColor(0xFF, 0x60, 0x60));

    // A fault log pane with its own toolbar and a scope pane below the
    // documents; a tasks pane with a seven-segment display on the right.
    const QRect log = InFrame(frame->m_wndLogPane.GetDock(), main);
    const QRect scope = InFrame(frame->m_wndScopePane.GetDock(), main);
    const QRect tasks = InFrame(frame->m_wndTasksPane.GetDock(), main);
    EXPECT_GE(log.top(), area.bottom());
    EXPECT_GE(scope.left(), log.right());
    EXPECT_LE(tasks.right(), area.left());
    EXPECT_GE(tasks.top(), nav.bottom());
    QToolBar* logBar = frame->m_wndLogPane.m_wndToolBar.GetToolBar();
    ASSERT_NE(logBar, nullptr);
    EXPECT_TRUE(logBar->isVisible());
    EXPECT_TRUE(InFrame(logBar, main).intersects(log));
    EXPECT_EQ(frame->m_wndLogPane.m_wndList.GetCount(), 3);
    ASSERT_NE(frame->m_wndLogPane.m_wndToolBar.GetButtonAction(0), nullptr);
    frame->m_wndLogPane.m_wndToolBar.GetButtonAction(0)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(frame->m_wndLogPane.m_clears, 1) << "the pane's toolbar command reached the pane";
    EXPECT_EQ(frame->m_wndLogPane.m_wndList.GetCount(), 0);
    EXPECT_EQ(frame->m_wndScopePane.m_wndPlot.GetSampleCount(0), 400u);
    EXPECT_TRUE(frame->m_wndScopePane.m_wndPlot.IsWindowVisible());
    EXPECT_TRUE(frame->m_wndMeter.IsWindowVisible());
    EXPECT_EQ(frame->m_wndMeter.GetDisplayText(), " 123.450");
    EXPECT_TRUE(frame->m_wndTasksPane.IsGroupCollapsed(2));
    EXPECT_FALSE(frame->m_wndTasksPane.IsGroupCollapsed(0));

    frame->SendMessage(WM_CLOSE);
    QApplication::processEvents();
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

}  // namespace
