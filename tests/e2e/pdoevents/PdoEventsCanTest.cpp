// The TPDO events page through the real drive-access object and a simulated
// CANopen drive (node 5) on the virtual CAN bus, in the window layer's test
// frame: events assigned and set on the page reach the node's timer and
// change objects and read back; a node that refuses them leaves the page's
// changes pending.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/connection/CANOpenTxPDOEventsPage.h"
#include "platform/ui/ComboBox.h"
#include "tests/e2e/pdomodel/PdoPagesCanFixture.h"

namespace {

using pdo_test::Rows;
using pdo_test::Select;
using pdorig::Le;
using Page = CCANOpenTxPDOEventsPage;

constexpr UINT kEventsView = 643;
// The drive's timer and change objects of the events the test sets.
constexpr std::uint16_t kTimer1CycleTime = 0x2120;
constexpr std::uint16_t kTimer1Tpdos = 0x2121;
constexpr std::uint16_t kBitMonitor1Object = 0x2140;
constexpr std::uint16_t kBitMonitor1Mask = 0x2141;
constexpr std::uint16_t kBitMonitor1Tpdos = 0x2142;

class PdoEventsOnCan : public pdorig::PdoPagesCanFixture {
protected:
    void SetUp() override
    {
        PdoPagesCanFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        AddPage(kEventsView, RUNTIME_CLASS(CCANOpenTxPDOEventsPage));
    }

    Page* OpenPage() { return PdoPagesCanFixture::OpenPage<Page>(kEventsView); }
    // Copies the tree's TPDO and pastes it onto a row of a list, by the keys.
    void Paste(Page& page, const std::string& tpdo, CListCtrl& list, int row)
    {
        Select(list, row);
        CopyAndPaste(page.Tree(), tpdo, list, true);
    }
};

TEST_F(PdoEventsOnCan, TimerAndBitMonitorSetOnThePageReachTheNodeAndReadBack)
{
    Page* page = OpenPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(editing_test::ActivateWindow(frame->GetMainWindow()));
    ASSERT_EQ(Rows(page->TimerList()), (std::vector<std::string>{"Timer 1", "Timer 2"}));

    Paste(*page, "Tpdo 1", page->TimerList(), 0);
    page->SetDlgItemText(Page::kValueId, "100");
    Paste(*page, "Tpdo 3", page->BitMonitorList(), 0);
    auto* objects = page->GetDlgItemAs<CComboBox>(Page::kObjectId);
    const int statusWord = objects->FindStringExact(-1, "Status Word");
    ASSERT_GE(statusWord, 0) << "the drive offers the status word to the bit monitors";
    objects->SetCurSel(statusWord);
    page->OnObservedObjectChanged();
    page->SetDlgItemText(Page::kValueId, "000F");
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    ASSERT_TRUE(page->IsModified());

    page->OnApply();
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    EXPECT_FALSE(page->IsModified());
    EXPECT_EQ(services.projectMarks, 1);
    EXPECT_EQ(drive.Object(kTimer1CycleTime, 0), Le(100, 4));
    EXPECT_EQ(drive.Object(kTimer1Tpdos, 0), Le(TPDO1, 4));
    EXPECT_EQ(drive.Object(kBitMonitor1Object, 0), Le(0x604100, 4));  // 6041:00
    EXPECT_EQ(drive.Object(kBitMonitor1Mask, 0), Le(0x000F, 4));
    EXPECT_EQ(drive.Object(kBitMonitor1Tpdos, 0), Le(TPDO3, 4));

    // The server's image taken again from the drive, then the page reopened.
    drive.ReadVerified(0x40480000);
    drive.ReadVerified(0x404B0000);
    Page* again = OpenPage();
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again, page);
    EXPECT_EQ(Rows(again->TimerList(), 1)[0], "1");
    EXPECT_EQ(Rows(again->TimerList(), 2)[0], "100");
    EXPECT_EQ(Rows(again->BitMonitorList(), 1)[0], "3");
    EXPECT_EQ(Rows(again->BitMonitorList(), 2)[0], "Status Word");
    EXPECT_EQ(Rows(again->BitMonitorList(), 3)[0], "000F");

    // The node refuses the timer and change objects: the warning, and the
    // changes stay pending.
    drive.Node().AbortWrites(kTimer1CycleTime, drivesim::CanOpenNode::kAbortNotStored);
    drive.Node().AbortWrites(kBitMonitor1Mask, drivesim::CanOpenNode::kAbortNotStored);
    Select(again->TimerList(), 0);
    again->SetDlgItemText(Page::kValueId, "250");
    again->OnApply();
    drive.Node().AbortWrites(kTimer1CycleTime, 0);
    drive.Node().AbortWrites(kBitMonitor1Mask, 0);
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text,
              "Could not write mapping to the drive.\n Ensure the node's communication state is stop.");
    EXPECT_TRUE(again->IsModified());
    EXPECT_EQ(services.projectMarks, 1);
    EXPECT_EQ(drive.Object(kTimer1CycleTime, 0), Le(100, 4));

    // Once the node takes them again, the same Apply writes them.
    again->OnApply();
    EXPECT_FALSE(again->IsModified());
    EXPECT_EQ(drive.Object(kTimer1CycleTime, 0), Le(250, 4));
}

}  // namespace
