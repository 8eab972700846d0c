// Docking panes tabbed and split in the main frame, and the frame's layout
// saved to and restored from the application profile.

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>

#include "FrameFixture.h"
#include "platform/ui/CaptionBarEx.h"
#include "platform/ui/DockablePane.h"

namespace frame_test {
namespace {

// Docks four panes and a caption bar in the frame, then checks that a layout or a window placement
// stored as bytes in the profile comes back as it was. SetUp leaves status, events and counters
// tabbed together with help below them, and the tests rely on that arrangement. The layout test
// saves it, disturbs it, loads it again and finally offers bytes that must be refused. The
// placement test sends a WINDOWPLACEMENT through the same profile calls and applies the copy to
// the frame.
class PanesStateTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        const CRect r(0, 0, 200, 200);
        ASSERT_TRUE(status.Create("Drive Status", frame, r, TRUE, 32887, CBRS_RIGHT));
        ASSERT_TRUE(events.Create("Critical Event Activity", frame, r, TRUE, 32888, CBRS_RIGHT));
        ASSERT_TRUE(counters.Create("Event Counters", frame, r, TRUE, 32889, CBRS_RIGHT));
        ASSERT_TRUE(help.Create("Help Browser", frame, r, TRUE, 32886, CBRS_RIGHT));
        ASSERT_TRUE(caption.Create(WS_CHILD | WS_VISIBLE, frame, 32880));
        for (CDockablePane* p : {&status, &events, &counters, &help}) {
            p->EnableDocking(CBRS_ALIGN_ANY);
            frame->DockPane(p);
        }
        // Both panes join the group of status, so that group holds three panes. Help then splits
        // off below it and stays alone, still on the right side.
        events.AttachToTabWnd(&status);
        counters.AttachToTabWnd(&status);
        help.DockToWindow(&status, CBRS_ALIGN_BOTTOM);
        Pump();
    }
    CDockablePane status, events, counters, help;
    CCaptionBarEx caption;
};

TEST_F(PanesStateTest, LayoutIsRestoredFromTheProfile)
{
    EXPECT_EQ(status.GetTabbedPanes().size(), 3u);
    // A pane without tab partners counts itself, so the answer is 1 and not 0.
    EXPECT_EQ(help.GetTabbedPanes().size(), 1u);
    EXPECT_TRUE(caption.IsVisible());
    // The caption bar stands above the documents.
    EXPECT_LT(caption.GetWidget()->mapTo(frame->GetMainWindow(), QPoint()).y(),
              frame->GetMDIClientArea().GetWidget()->mapTo(frame->GetMainWindow(), QPoint()).y());
    // The save must come before the rearranging below, because LoadState reads back what is stored
    // here.
    ASSERT_TRUE(app->SaveState(frame));
    std::vector<BYTE> stored;
    ASSERT_TRUE(app->GetProfileBinary("Workspace", "FrameState", stored));
    EXPECT_FALSE(stored.empty());

    // The user rearranges: a pane floats, another is closed, bars are hidden.
    counters.FloatPane(CRect(40, 40, 300, 300));
    help.ShowPane(FALSE);
    frame->m_wndToolBar.ShowPane(FALSE);
    caption.ShowPane(FALSE);
    Pump();
    ASSERT_TRUE(counters.IsFloating());
    EXPECT_EQ(status.GetTabbedPanes().size(), 2u);

    // "Reset Window Layout": the stored layout comes back.
    ASSERT_TRUE(app->LoadState(frame));
    Pump();
    EXPECT_FALSE(counters.IsFloating());
    EXPECT_EQ(status.GetTabbedPanes().size(), 3u);
    EXPECT_TRUE(help.IsVisible());
    EXPECT_EQ(help.GetCurrentAlignment(), CBRS_ALIGN_RIGHT);
    EXPECT_TRUE(frame->m_wndToolBar.IsVisible());
    EXPECT_TRUE(caption.IsVisible());

    // Damaged or foreign bytes change nothing.
    help.ShowPane(FALSE);
    EXPECT_FALSE(frame->LoadFrameState({1, 2, 3}));
    const BYTE junk[] = {0, 0, 0, 0, 9, 9};
    app->WriteProfileBinary("Workspace", "FrameState", junk, sizeof junk);
    // Help was hidden after the last good load, so it would reappear if the refused bytes still
    // led to a restored layout.
    EXPECT_FALSE(app->LoadState(frame));
    EXPECT_FALSE(help.IsVisible());
}

TEST_F(PanesStateTest, WindowPlacementRoundTrips)
{
    frame->GetMainWindow()->showNormal();
    WINDOWPLACEMENT wp;
    ASSERT_TRUE(frame->GetWindowPlacement(&wp));
    // Three 4-byte fields, two points of 8 bytes and a rectangle of 16 make 12 + 16 + 16 = 44.
    EXPECT_EQ(wp.length, 44u);
    wp.rcNormalPosition = CRect(30, 40, 830, 640);
    wp.showCmd = SW_SHOWNORMAL;
    ASSERT_TRUE(app->WriteProfileBinary("MainFrame", "WP", reinterpret_cast<const BYTE*>(&wp), sizeof wp));
    std::vector<BYTE> bytes;
    ASSERT_TRUE(app->GetProfileBinary("MainFrame", "WP", bytes));
    ASSERT_EQ(bytes.size(), sizeof(WINDOWPLACEMENT));
    WINDOWPLACEMENT back;
    std::memcpy(&back, bytes.data(), sizeof back);
    ASSERT_TRUE(frame->SetWindowPlacement(&back));
    QApplication::processEvents();
    // The rectangle holds edges, not sizes: 830 - 30 = 800 wide and 640 - 40 = 600 high.
    EXPECT_EQ(frame->GetMainWindow()->width(), 800);
    EXPECT_EQ(frame->GetMainWindow()->height(), 600);
    // Any length other than the structure's own size marks a foreign layout; 40 instead of 44 is
    // refused.
    back.length = 40;
    EXPECT_FALSE(frame->SetWindowPlacement(&back));
}

}  // namespace
}  // namespace frame_test
