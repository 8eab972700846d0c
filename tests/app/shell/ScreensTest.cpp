// The opening screen and the splash window.

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

#include "ShellFixture.h"
#include "app/resources/ShellResources.h"
#include "app/shell/OpeningScreen.h"
#include "app/shell/SplashWindow.h"
#include "platform/ui/Button.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/VirtualKeys.h"

namespace shell_test {
namespace {

// Runs the opening screen through its modal loop and the splash through the fixture's clock, so no
// test waits in real time. The splash is reached through static calls and its picture comes from
// the shared resource table, so both outlive a single test. SetUp therefore registers the
// resources after the base fixture is ready, and TearDown hides the splash and registers them
// again before the base fixture goes. Tests that need a missing bitmap overwrite the table entry
// and rely on that second registration.
class ScreensTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        kv_resources::RegisterShellResources();
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early, possibly with the splash still up, so it is hidden
        // here whatever the test did.
        CSplashWindow::HideSplash();
        kv_resources::RegisterShellResources();
        ShellTest::TearDown();
    }
    static int VisibleSplashWindows()
    {
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Qt's window types are values sharing bits, not separate flags, so the type is masked
            // out and compared whole; a plain bit test would also count ordinary windows.
            if (w->isVisible() && (w->windowFlags() & Qt::WindowType_Mask) == Qt::SplashScreen)
                ++count;
        }
        return count;
    }
};

TEST_F(ScreensTest, TheOpeningScreensButtonsEndItWithTheirChoiceAndEscapeWithNone)
{
    TestApp app;  // the product name comes from the application
    const struct {
        const char* what;
        int click;  // 0: Escape
        INT_PTR result;
        int choice;
    } cases[] = {
        {"Open", kv_resources::IDC_OPEN_PROJECT, IDOK, OpeningScreen::OpenProject},
        {"Connect", kv_resources::IDC_CONNECT_DRIVE, IDOK, OpeningScreen::ConnectDrive},
        {"Escape", 0, IDCANCEL, OpeningScreen::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string caption;
        std::vector<std::string> texts, tips;
        bool icons = false;
        // Set before DoModal, which returns only once the dialog ends: the callback records what
        // the dialog shows, then ends it by a click or a key. The checks on the recorded values
        // follow after the loop has returned.
        onDialog = [&](CDialog& d) {
            caption = d.GetWindowText();
            // Starts true only here, so a callback that never ran leaves icons false, and one
            // missing icon turns it false for good.
            icons = true;
            for (int id : {kv_resources::IDC_OPEN_PROJECT, kv_resources::IDC_CONNECT_DRIVE}) {
                auto* button = d.GetDlgItemAs<CMFCButton>(id);
                ASSERT_NE(button, nullptr);
                texts.push_back(button->GetWindowText());
                tips.push_back(button->GetTooltip());
                auto* widget = qobject_cast<QAbstractButton*>(button->GetWidget());
                icons = icons && widget && !widget->icon().isNull();
            }
            if (c.click) {
                d.GetDlgItemAs<CButton>(c.click)->Click();
            } else {
                d.HandleDialogKey(VK_ESCAPE);
            }
        };
        OpeningScreen screen;
        EXPECT_EQ(screen.DoModal(), c.result);
        EXPECT_EQ(screen.GetChoice(), c.choice);
        EXPECT_EQ(caption, "Kavelin");
        // The comparison is exact, trailing spaces included, and the order is that of the id loop
        // above.
        EXPECT_EQ(texts, (std::vector<std::string>{"Open    ", "Connect"}));
        EXPECT_EQ(tips,
                  (std::vector<std::string>{"Click to open an existing project file", "Click to connect to a drive"}));
        EXPECT_TRUE(icons) << "both buttons show their icon";
    }
}

TEST_F(ScreensTest, TheSplashGoesWhenItsTimeIsUpOrWhenHidden)
{
    CSplashWindow::ShowSplash(nullptr, 3000);
    ASSERT_NE(CSplashWindow::Current(), nullptr);
    EXPECT_EQ(VisibleSplashWindows(), 1);
    const QSize size = CSplashWindow::Current()->GetWidget()->size();
    EXPECT_EQ(size, CResourceTable::Instance().FindImage(kv_resources::IDB_SPLASH).size());
    // One short of the 3000 asked for, the splash must still be there; the next single step
    // reaches 3000 and ends it.
    clock->Advance(2999);
    EXPECT_NE(CSplashWindow::Current(), nullptr);
    clock->Advance(1);
    EXPECT_EQ(CSplashWindow::Current(), nullptr);
    PumpEvents();
    EXPECT_EQ(VisibleSplashWindows(), 0);
    EXPECT_EQ(clock->Count(), 0u) << "both timers end with the window";

    // Hidden before its time.
    CSplashWindow::ShowSplash(nullptr, 3000);
    ASSERT_NE(CSplashWindow::Current(), nullptr);
    CSplashWindow::HideSplash();
    EXPECT_EQ(CSplashWindow::Current(), nullptr);
    // Hiding early must end the timers too; one left running would show in this count.
    EXPECT_EQ(clock->Count(), 0u);
    // Hiding again does nothing.
    CSplashWindow::HideSplash();
    EXPECT_EQ(CSplashWindow::Current(), nullptr);
}

TEST_F(ScreensTest, ADisplayTimeOfZeroStaysUntilHiddenAndASecondShowMakesNoSecondWindow)
{
    CSplashWindow::ShowSplash(nullptr, 0);
    CSplashWindow* first = CSplashWindow::Current();
    ASSERT_NE(first, nullptr);
    // With a display time of 0 no timer is started, so advancing the clock has nothing to fire.
    EXPECT_EQ(clock->Count(), 0u);
    clock->Advance(600000);
    EXPECT_EQ(CSplashWindow::Current(), first);
    // The window stays the same, but the new time applies: 500 later it goes, although it was
    // first shown without a limit.
    CSplashWindow::ShowSplash(nullptr, 500);
    EXPECT_EQ(CSplashWindow::Current(), first);
    EXPECT_EQ(VisibleSplashWindows(), 1);
    clock->Advance(500);
    EXPECT_EQ(CSplashWindow::Current(), nullptr) << "the second show restarted the splash's own timer";
}

TEST_F(ScreensTest, AMissingBitmapGivesNoSplash)
{
    // A null image under the same id takes the place of the registered bitmap.
    CResourceTable::Instance().AddImage(kv_resources::IDB_SPLASH, QImage());
    CSplashWindow::ShowSplash(nullptr, 3000);
    EXPECT_EQ(CSplashWindow::Current(), nullptr);
    EXPECT_EQ(VisibleSplashWindows(), 0);
    EXPECT_EQ(clock->Count(), 0u);
    CSplashWindow::HideSplash();
    EXPECT_EQ(CSplashWindow::Current(), nullptr);
}

TEST_F(ScreensTest, StartUpGoesOnWithoutTheSplashBitmap)
{
    RegisterTestServer();
    CResourceTable::Instance().AddImage(kv_resources::IDB_SPLASH, QImage());
    BOOL started = FALSE;
    // The project path shows that start-up runs to its end: the frame is visible and one project
    // is opened, with no splash.
    auto app = Start({"/projects/p.kdf"}, &started);
    EXPECT_TRUE(started);
    EXPECT_EQ(CSplashWindow::Current(), nullptr);
    ASSERT_NE(app->Frame(), nullptr);
    EXPECT_TRUE(app->Frame()->IsWindowVisible());
    EXPECT_EQ(app->openedProjects.size(), 1u);
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
