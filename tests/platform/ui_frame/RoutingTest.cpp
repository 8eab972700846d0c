// Commands routed through view, document, document frame, main frame and
// application; update rules on menu items, toolbar buttons and status panes;
// accelerators.

#include <QAction>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "FrameFixture.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/MDIChildWnd.h"

namespace frame_test {
namespace {

TEST_F(FrameTest, CommandsFollowTheRouteAndStopAtTheFirstHandler)
{
    CDocument* doc = Open(700);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(frame->MDIGetActive(), FrameOf(doc));

    struct Case {
        const char* stopAt;
        std::vector<std::string> visits;
    };
    const Case cases[] = {
        {"view", {"view"}},
        {"document", {"view", "document"}},
        {"child frame", {"view", "document", "child frame"}},
        {"main frame", {"view", "document", "child frame", "main frame"}},
        {"app", {"view", "document", "child frame", "main frame", "app"}},
        {"nobody", {"view", "document", "child frame", "main frame", "app"}},
    };
    for (const Case& c : cases) {
        Log().visits.clear();
        Log().stopAt = c.stopAt;
        const LRESULT r = frame->SendMessage(WM_COMMAND, 5000, 0);
        (void)r;
        EXPECT_EQ(Log().visits, c.visits) << c.stopAt;
    }

    // Without an open document the route starts at the main frame.
    doc->OnCloseDocument();
    Pump();
    EXPECT_EQ(frame->MDIGetActive(), nullptr);
    Log().visits.clear();
    Log().stopAt = "nobody";
    frame->SendMessage(WM_COMMAND, 5000, 0);
    EXPECT_EQ(Log().visits, (std::vector<std::string>{"main frame", "app"}));

    // A command sent to a document frame directly takes the same road.
    CDocument* other = Open(701);
    Log().visits.clear();
    FrameOf(other)->SendMessage(WM_COMMAND, 5000, 0);
    EXPECT_EQ(Log().visits, (std::vector<std::string>{"view", "document", "child frame", "main frame", "app"}));
}

TEST_F(FrameTest, RulesEnableCheckAndRelabelMenuItemsAndButtons)
{
    CMenu* test = frame->GetMenu()->GetSubMenu(1);
    ASSERT_NE(test, nullptr);
    auto action = [&](UINT id) { return frame->GetMenu()->FindAction(id, MF_BYCOMMAND); };

    frame->m_bEnable6001 = false;
    frame->m_bCheck6002 = true;
    frame->m_text6003 = "Relabelled";
    emit test->GetQMenu()->aboutToShow();
    EXPECT_FALSE(action(6001)->isEnabled());
    EXPECT_TRUE(action(6002)->isChecked());
    EXPECT_EQ(action(6003)->text(), QStringLiteral("Relabelled"));
    EXPECT_TRUE(action(6004)->isEnabled());   // no rule, but a handler
    EXPECT_FALSE(action(6005)->isEnabled());  // neither rule nor handler
    // Opening a popup of the menu bar tells the frame first (WM_INITMENU).
    EXPECT_EQ(frame->m_initMenus, 1);

    frame->m_bEnable6001 = true;
    frame->m_bCheck6002 = false;
    frame->m_text6003 = "Again";
    emit test->GetQMenu()->aboutToShow();
    EXPECT_TRUE(action(6001)->isEnabled());
    EXPECT_FALSE(action(6002)->isChecked());
    EXPECT_EQ(action(6003)->text(), QStringLiteral("Again"));

    // The frame relabels a menu item in WM_INITMENU.
    frame->m_bConnected = true;
    CMenu* drive = frame->GetMenu()->GetSubMenu(2);
    emit drive->GetQMenu()->aboutToShow();
    EXPECT_EQ(frame->GetMenu()->GetMenuString(32782, MF_BYCOMMAND), "&Connection Settings");

    // Toolbar buttons follow the same rules on idle; a button keeps its text.
    CToolBar& bar = frame->m_wndToolBar;
    frame->m_bEnable6001 = false;
    frame->m_bCheck6002 = true;
    app->OnIdle(0);
    EXPECT_FALSE(bar.IsButtonEnabled(bar.CommandToIndex(6001)));
    EXPECT_TRUE(bar.IsButtonChecked(bar.CommandToIndex(6002)));
    EXPECT_TRUE(bar.IsButtonEnabled(bar.CommandToIndex(6004)));
    EXPECT_FALSE(bar.IsButtonEnabled(bar.CommandToIndex(6005)));
    frame->m_bEnable6001 = true;
    app->OnIdle(0);
    EXPECT_TRUE(bar.IsButtonEnabled(bar.CommandToIndex(6001)));

    // The active view's rule comes first on the route.
    Open(700);
    TestView::s_overrule6001 = true;
    app->OnIdle(0);
    EXPECT_FALSE(bar.IsButtonEnabled(bar.CommandToIndex(6001)));
    TestView::s_overrule6001 = false;
    app->OnIdle(0);
    EXPECT_TRUE(bar.IsButtonEnabled(bar.CommandToIndex(6001)));
}

// Runs a real event loop (one that waits, as the program's does) until pred
// holds or the generous deadline passes.
bool RunLoopUntil(const std::function<bool()>& pred, int timeoutMs = 10000)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (pred())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(20);
    loop.exec();
    return pred();
}

TEST_F(FrameTest, RulesRunWhenTheEventLoopWaits)
{
    CToolBar& bar = frame->m_wndToolBar;
    const int index = bar.CommandToIndex(6001);
    frame->m_bEnable6001 = false;
    EXPECT_TRUE(RunLoopUntil([&] { return !bar.IsButtonEnabled(index); }));
    frame->m_bEnable6001 = true;
    EXPECT_TRUE(RunLoopUntil([&] { return bar.IsButtonEnabled(index); }));
}

TEST_F(FrameTest, DisabledCommandsDoNotRunFromMenusButtonsOrKeys)
{
    frame->m_bEnable6001 = false;
    frame->SendMessage(WM_COMMAND, 6001, 0);
    auto* button = qobject_cast<QToolButton*>(
        frame->m_wndToolBar.GetToolBar()->widgetForAction(frame->m_wndToolBar.GetButtonAction(0)));
    ASSERT_NE(button, nullptr);
    frame->m_wndToolBar.EnableButton(0, true);  // stale button state: the rule still refuses
    button->click();
    Pump();
    EXPECT_TRUE(Log().handled.empty());

    frame->m_bEnable6001 = true;
    button->click();
    Pump();
    frame->GetMenu()->FindAction(6004, MF_BYCOMMAND)->trigger();
    Pump();
    EXPECT_EQ(Log().handled, (std::vector<UINT>{6001, 6004}));
}

TEST_F(FrameTest, FailingHandlersAreReportedAndTheFrameCarriesOn)
{
    std::vector<std::string> faults;
    SetHandlerFaultReporter(
        [&](const std::string& where, const std::string& what) { faults.push_back(where + ": " + what); });
    frame->SendMessage(WM_COMMAND, 6006, 0);
    // A rule that throws leaves its button as the handler test decides (6007
    // has no command handler) and the other buttons are still updated.
    frame->m_bEnable6001 = false;
    frame->m_bRuleThrows = true;
    app->OnIdle(0);
    SetHandlerFaultReporter({});
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_NE(faults[0].find("drive gone"), std::string::npos);
    EXPECT_NE(faults[1].find("rule failed"), std::string::npos);
    CToolBar& bar = frame->m_wndToolBar;
    EXPECT_FALSE(bar.IsButtonEnabled(bar.CommandToIndex(6007)));
    EXPECT_FALSE(bar.IsButtonEnabled(bar.CommandToIndex(6001)));
    frame->SendMessage(WM_COMMAND, 6004, 0);
    EXPECT_EQ(Log().handled, std::vector<UINT>{6004});
}

TEST_F(FrameTest, AcceleratorsBecomeCommandsAfterTheFocusWindow)
{
    CDocument* doc = Open(700);
    QWidget* viewWidget = doc->GetFirstView()->GetWidget();
    viewWidget->setFocusPolicy(Qt::StrongFocus);
    viewWidget->setFocus();
    QTest::keyClick(viewWidget, Qt::Key_O, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(Log().handled, std::vector<UINT>{57601});
    // A disabled command leaves the key alone.
    frame->m_bEnable6001 = false;
    QTest::keyClick(viewWidget, Qt::Key_E, Qt::AltModifier);
    frame->m_bEnable6001 = true;
    QTest::keyClick(viewWidget, Qt::Key_E, Qt::AltModifier);
    QTest::keyClick(viewWidget, Qt::Key_O);  // no modifier: no command
    Pump();
    EXPECT_EQ(Log().handled, (std::vector<UINT>{57601, 6001}));
    // Reset brings back the table after a change.
    frame->GetAccelerators().SetEntries({});
    QTest::keyClick(viewWidget, Qt::Key_O, Qt::ControlModifier);
    frame->GetAccelerators().Reset();
    QTest::keyClick(viewWidget, Qt::Key_O, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(Log().handled, (std::vector<UINT>{57601, 6001, 57601}));
}

TEST_F(FrameTest, StatusPanesFollowTheirRulesAndKeepTheirTexts)
{
    CStatusBar& bar = frame->m_wndStatusBar;
    app->OnIdle(0);
    // 7001 and 7002 have rules that enable them; 7003 has none and hides its text.
    EXPECT_EQ(bar.GetShownText(bar.CommandToIndex(7001)), "Motion");
    EXPECT_EQ(bar.GetShownText(bar.CommandToIndex(7002)), "  NOT CONNECTED  ");
    EXPECT_EQ(bar.GetShownText(bar.CommandToIndex(7003)), "");
    EXPECT_EQ(bar.GetPaneText(bar.CommandToIndex(7003)), "READ-ONLY");
    frame->m_bConnected = true;
    app->OnIdle(0);
    EXPECT_EQ(bar.GetPaneText(bar.CommandToIndex(7002)), "    CONNECTED    ");

    bar.SetTipText(2, "Interface: USB | Drive Address: 3 | Device: FT1");
    bar.SetPaneBackgroundColor(1, RGB(0xFF, 0, 0));
    EXPECT_EQ(bar.GetTipText(2), "Interface: USB | Drive Address: 3 | Device: FT1");
    EXPECT_EQ(bar.GetPaneBackgroundColor(1), RGB(0xFF, 0, 0));

    // Prompts of menu items and buttons go to the message pane.
    frame->SetMessageText("Disable Key: F4");
    EXPECT_EQ(bar.GetPaneText(0), "Disable Key: F4");
    frame->m_wndToolBar.GetButtonAction(0)->showStatusText(frame->m_wndToolBar.GetToolBar());
    Pump();
    EXPECT_EQ(bar.GetPaneText(0), "Enabled by its rule");
    EXPECT_TRUE(bar.GetStatusBar()->currentMessage().isEmpty());
}

}  // namespace
}  // namespace frame_test
