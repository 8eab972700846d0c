// The CANopen PDO mapping pages offscreen on the fake server: the drag from
// the tree onto the list, copy and paste, removing and moving, the PDO
// settings with their ranges, the presets, apply and export.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include <memory>
#include <string>
#include <vector>

#include "PdoPageFixture.h"
#include "VirtualDriveClock.h"
#include "app/connection/CANOpenRxPDOMappingPage.h"
#include "app/connection/CANOpenTxPDOMappingPage.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/FileDialogService.h"
#include "platform/ui/ScriptedFileDialog.h"

using pdo_test::FindTreeItem;
using pdo_test::MakePdo;
using pdo_test::MappingSpec;
using pdo_test::RowPoint;
using pdo_test::Rows;
using pdo_test::Select;
using pdo_test::TreeGroups;

namespace {

// Tests the receive and transmit PDO mapping pages from the user's side down to the server calls.
// A test opens a page in the test frame, works it by mouse, keys, commands or direct handler
// calls, then checks list rows, the container's PDOs, message boxes or the calls the fake server
// recorded. The drive's PDO tables must be filled before a page opens, because the page takes its
// list from them at that moment. Boxes and recorded calls pile up during a test, so some checks
// count from a mark or clear the calls first. The two ids tie each page class to its document
// template.
constexpr UINT kRxView = 641;
constexpr UINT kTxView = 642;

// Gives each direction one fixed and one configurable PDO, so refused and allowed edits can both
// be tried. The container numbers PDOs alone, while list rows also count the mapped objects: TPDO
// 26 is GetPdo(1) but row 2.
class PdoPageTest : public pdo_test::PdoPageFixture {
protected:
    void SetUp() override
    {
        // The base must run first, since it creates the fake server and the drive tables filled
        // below; until then `drive` is null.
        PdoPageFixture::SetUp();
        // TPDO 1 is fixed and enabled; TPDO 26 is configurable, disabled and empty, so the drag
        // and paste tests start from an empty mapping. TPDO 26 alone has a cyclic type, with
        // period 10.
        drive->pdos[Transmit] = {
            MakePdo("TPDO 1", 2, false, {{StatusWordMappingID}}, true, true, false, 0x185, Async),
            MakePdo("TPDO 26", 4, true, {}, true, false, true, 0x285, SyncCyclic, 10),
        };
        // RPDO 24 holds three objects so that moving has a first, a middle and a last place: rows
        // 3, 4 and 5, behind RPDO 1, its one object and the RPDO 24 row itself.
        drive->pdos[Receive] = {
            MakePdo("RPDO 1", 2, false, {{ControlWordMappingID}}, true, true, false, 0x205, SyncAcyclic),
            MakePdo("RPDO 24", 8, true,
                    {{ControlWordMappingID}, {TargetPositionMappingID}, {ModesOfOperationMappingID}}, true, true, false,
                    0x505, Async),
        };
        // The clock is set on the class, not on a page, so the receive and the transmit page both
        // use this one.
        CCANOpenPDOMappingPage::SetDriveClock(&clock);
        AddPage(kRxView, RUNTIME_CLASS(CCANOpenRxPDOMappingPage));
        AddPage(kTxView, RUNTIME_CLASS(CCANOpenTxPDOMappingPage));
    }
    void TearDown() override
    {
        PdoPageFixture::TearDown();
        // The class keeps the pointer beyond this test, while the clock is a member and dies with
        // the test object. Clearing it keeps the next test from meeting a dangling pointer; it
        // comes after the base's teardown so the clock stays in place until that is done.
        CCANOpenPDOMappingPage::SetDriveClock(nullptr);
    }

    // Drags the tree item with the mouse to a point of the list (client).
    static void Drag(CPDOMappingPage& page, HTREEITEM item, CPoint inList)
    {
        pdo_test::Drag(page.Tree(), item, page.List(), inList);
    }

    // Keeps a record of the pauses the pages ask for, which ProfileVelocityFromNodeIdOne reads
    // back.
    VirtualDriveClock clock;
};

TEST_F(PdoPageTest, TheTransmitPageShowsItsPdosObjectsAndCategories)
{
    auto* page = OpenPage<CCANOpenTxPDOMappingPage>(kTxView);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetParentFrame()->GetWindowText(), "TPDO Mapping");
    EXPECT_EQ(page->GetArticleId(), 787u);
    EXPECT_EQ(page->GetGroupId(), 726u);
    EXPECT_EQ(Rows(page->List()), (std::vector<std::string>{"TPDO 1", "   Status Word", "TPDO 26"}));
    // The object index stands in column 2 here but in column 1 on the receive page, so column
    // numbers can't be carried over from one page's tests to the other's.
    EXPECT_EQ(page->List().GetItemText(1, 2), "6041:00");
    EXPECT_EQ(page->List().GetItemText(0, 1), "N");
    EXPECT_EQ(page->List().GetItemText(2, 4), "10");
    // TPDO 1 is asynchronous and has no sync period, so its cell stays empty instead of showing a
    // 0.
    EXPECT_EQ(page->List().GetItemText(0, 4), "");
    // The row image tells the enabled state: 1 for the enabled TPDO 1, 0 for the disabled TPDO 26.
    EXPECT_EQ(page->List().GetItemImage(0, 0), 1);
    EXPECT_EQ(page->List().GetItemImage(2, 0), 0);
    // Categories whose objects the drive offers; "Extended I/O" without any is gone.
    EXPECT_EQ(TreeGroups(page->Tree()), (std::vector<std::string>{"Current", "Velocity", "Position", "Voltage",
                                                                  "Temperature", "Digital I/O", "Drive Status"}));
    EXPECT_NE(FindTreeItem(page->Tree(), "User Bits"), nullptr);
    EXPECT_FALSE(page->IsPageModified());
    // Export is open while the page has no pending changes; the first edit closes it until an
    // apply succeeds.
    EXPECT_TRUE(page->GetDlgItem(CPDOMappingPage::kExportId)->IsWindowEnabled());
    // No row is selected after opening, so there is no PDO whose COB-ID could be edited.
    EXPECT_FALSE(page->GetDlgItem(CCANOpenPDOMappingPage::kCobIdId)->IsWindowEnabled());
}

TEST_F(PdoPageTest, ADragFromTheTreeMapsIntoTheLastPdo)
{
    auto* page = OpenPage<CCANOpenTxPDOMappingPage>(kTxView);
    ASSERT_NE(page, nullptr);
    // The drag is made of real mouse events, so the main window has to be active before the first
    // one.
    ASSERT_TRUE(editing_test::ActivateWindow(frame->GetMainWindow()));

    // A category starts nothing.
    Drag(*page, FindTreeItem(page->Tree(), "Position"), RowPoint(page->List(), 0));
    EXPECT_FALSE(page->IsDragging());
    EXPECT_EQ(page->List().GetItemCount(), 3);

    // Onto the first row: into TPDO 26 all the same.
    Drag(*page, FindTreeItem(page->Tree(), "User Bits"), RowPoint(page->List(), 0));
    EXPECT_FALSE(page->IsDragging());
    // A finished drag must give the mouse capture back, or later clicks would still go to the
    // page.
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(Rows(page->List()), (std::vector<std::string>{"TPDO 1", "   Status Word", "TPDO 26", "   User Bits"}));
    // The new object's row becomes the selected one: rows 0 to 2 were there before, so it is row
    // 3.
    EXPECT_EQ(page->GetSelectedRow(), 3);
    EXPECT_TRUE(page->IsPageModified());
    EXPECT_FALSE(page->GetDlgItem(CPDOMappingPage::kExportId)->IsWindowEnabled());

    // Below the last row.
    CRect client;
    // The height is read from the control, so the drop point lies near the lower edge, under the
    // few filled rows, whatever the list's size.
    page->List().GetClientRect(&client);
    Drag(*page, FindTreeItem(page->Tree(), "Actual Position"), CPoint(40, client.bottom - 5));
    EXPECT_EQ(Rows(page->List()).back(), "   Actual Position");
    // User Bits takes 2 bytes and Actual Position 4, which makes 6 of the 8 a PDO can carry.
    EXPECT_EQ(page->GetContainer()->GetPdo(1)->usedSize, 6u);

    // Again: already mapped; then no room left.
    Drag(*page, FindTreeItem(page->Tree(), "User Bits"), RowPoint(page->List(), 1));
    // Actual Velocity would add 4 bytes to the 6 in use, and 10 is more than 8. Both refusals
    // leave the mapping as it was, hence the object count of 2 below.
    Drag(*page, FindTreeItem(page->Tree(), "Actual Velocity"), RowPoint(page->List(), 1));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Invalid PDO Mapping: The User Bits object is already mapped in this PDO.",
                           "Invalid PDO Mapping: Mapping the Actual Velocity object will exceed the maximum mapping "
                           "capacity for the PDO."}));
    EXPECT_EQ(page->GetContainer()->GetPdo(1)->ObjectCount(), 2u);

    // Without exclusive access nothing starts.
    services.exclusive = false;
    Drag(*page, FindTreeItem(page->Tree(), "DC Bus Voltage"), RowPoint(page->List(), 1));
    EXPECT_EQ(page->List().GetItemCount(), 5);
}

TEST_F(PdoPageTest, AFifthSixteenBitObjectDoesNotFitAnEightBytePdo)
{
    auto* page = OpenPage<CCANOpenTxPDOMappingPage>(kTxView);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(editing_test::ActivateWindow(frame->GetMainWindow()));
    // Status Word is already mapped in TPDO 1 and is still accepted here, because the check for
    // duplicates looks at the target PDO alone. The first four objects fill TPDO 26, and the fifth
    // is turned away with the single box expected below.
    for (const char* name :
         {"User Bits", "Status Word", "DC Bus Voltage", "Actual Current", "Modes of Operation Display"})
        Drag(*page, FindTreeItem(page->Tree(), name), RowPoint(page->List(), 0));
    EXPECT_EQ(page->GetContainer()->GetPdo(1)->ObjectCount(), 4u);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Invalid PDO Mapping: Mapping the Modes of Operation Display object "
                                                 "will exceed the maximum mapping capacity for the PDO."}));
}

TEST_F(PdoPageTest, KeysCopyPasteAndDeleteOnlyWithExclusiveAccess)
{
    auto* page = OpenPage<CCANOpenTxPDOMappingPage>(kTxView);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(editing_test::ActivateWindow(frame->GetMainWindow()));
    // Keys go in through the window system, as typed (the modifiers then
    // count as held while the key goes down).
    QWindow* list = frame->GetMainWindow()->windowHandle();
    // Both names mean the same top-level window. Which control receives a key depends on the
    // focus, so each change between tree and list needs a Focus call first.
    QWindow* tree = list;
    ASSERT_NE(list, nullptr);

    // Nothing copied: Ctrl+V is taken and changes nothing.
    ASSERT_TRUE(Focus(page->List()));
    QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(page->List().GetItemCount(), 3);
    EXPECT_FALSE(page->IsPageModified());

    // A category is not copied; an object is.
    ASSERT_TRUE(Focus(page->Tree()));
    page->Tree().SelectItem(FindTreeItem(page->Tree(), "Position"));
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(page->GetCopiedTreeItem(), nullptr);
    page->Tree().SelectItem(FindTreeItem(page->Tree(), "Actual Position"));
    // A plain letter starts the tree's search and may move the selection, which is why the item is
    // selected again before the real Ctrl+C.
    QTest::keyClick(tree, Qt::Key_C);  // without Ctrl: no copy (the tree's own search moves on)
    EXPECT_EQ(page->GetCopiedTreeItem(), nullptr);
    page->Tree().SelectItem(FindTreeItem(page->Tree(), "Actual Position"));
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(page->GetCopiedTreeItem(), FindTreeItem(page->Tree(), "Actual Position"));

    ASSERT_TRUE(Focus(page->List()));
    // Insert pastes just as Ctrl+V does, and the object copied in the tree is still held after the
    // focus has gone to the list.
    QTest::keyClick(list, Qt::Key_Insert);
    EXPECT_EQ(Rows(page->List()).back(), "   Actual Position");

    // Delete removes the selected object row; without exclusive access no key works.
    Select(page->List(), 3);
    ASSERT_EQ(page->GetSelectedRow(), 3);
    // The same key is sent twice with only the access flag changed, so the flag alone explains why
    // the count stays at 4 first and then drops to 3.
    services.exclusive = false;
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(page->List().GetItemCount(), 4);
    services.exclusive = true;
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(page->List().GetItemCount(), 3);
}

TEST_F(PdoPageTest, RemovingAndMovingKeepTheSelectionWhereItBelongs)
{
    auto* page = OpenPage<CCANOpenRxPDOMappingPage>(kRxView);
    ASSERT_NE(page, nullptr);
    CListCtrl& list = page->List();
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"RPDO 1", "   Control Word", "RPDO 24", "   Control Word",
                                                    "   Target Position", "   Modes of Operation"}));
    // The receive page shows the acyclic synchronous type simply as "Sync".
    EXPECT_EQ(list.GetItemText(0, 2), "Sync");
    EXPECT_EQ(list.GetItemText(1, 1), "6040:00");
    EXPECT_EQ(page->GetParentFrame()->GetWindowText(), "RPDO Mapping");
    EXPECT_EQ(page->GetArticleId(), 786u);
    EXPECT_FALSE(page->Tree().IsWindowEnabled());
    EXPECT_EQ(TreeGroups(page->Tree()),
              (std::vector<std::string>{"Current", "Velocity", "Position", "Digital I/O", "Drive Operation"}));
    CButton* up = page->GetDlgItemAs<CButton>(CPDOMappingPage::kMoveUpId);
    CButton* down = page->GetDlgItemAs<CButton>(CPDOMappingPage::kMoveDownId);
    CButton* remove = page->GetDlgItemAs<CButton>(CPDOMappingPage::kRemoveId);

    // A fixed PDO's object: no buttons.
    Select(list, 1);
    EXPECT_FALSE(remove->IsWindowEnabled());
    // The first object of a configurable PDO: up stays off; moving it up changes nothing but marks.
    Select(list, 3);
    EXPECT_TRUE(remove->IsWindowEnabled());
    EXPECT_FALSE(up->IsWindowEnabled());
    EXPECT_TRUE(down->IsWindowEnabled());
    // Calling the handler directly passes by the disabled button. At the edge the handler must
    // keep the order and the selection, yet it still marks the page as modified.
    page->MoveSelectedObjectUp();
    EXPECT_EQ(Rows(list)[3], "   Control Word");
    EXPECT_TRUE(page->IsPageModified());
    EXPECT_EQ(page->GetSelectedRow(), 3);
    // Clears the mark left by the move up, so that the check after the move down proves that
    // handler sets it too.
    page->SetModified(false);
    Select(list, 5);
    EXPECT_TRUE(up->IsWindowEnabled());
    EXPECT_FALSE(down->IsWindowEnabled());
    page->MoveSelectedObjectDown();
    EXPECT_EQ(Rows(list)[5], "   Modes of Operation");
    EXPECT_TRUE(page->IsPageModified());
    // Modes of Operation goes from row 5 to row 4 and Target Position slides down to row 5. The
    // selection follows the moved object rather than staying on the row number.
    page->MoveSelectedObjectUp();
    EXPECT_EQ(Rows(list)[4], "   Modes of Operation");
    EXPECT_EQ(page->GetSelectedRow(), 4);

    // Removing the last row selects the new last row.
    Select(list, 5);
    // Takes away Target Position, now in row 5. That row no longer exists afterwards, so the
    // selection falls back to row 4, both in the page's own record and in the list control.
    page->RemoveSelectedObject();
    EXPECT_EQ(list.GetItemCount(), 5);
    EXPECT_EQ(page->GetSelectedRow(), 4);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 4);
}

TEST_F(PdoPageTest, RemovingTheOnlyObjectSelectsThePdoRow)
{
    // Replaces the fixture's receive PDOs before the page opens; a change made later would not be
    // in the list the page has read.
    drive->pdos[Receive] = {MakePdo("RPDO 24", 8, true, {{ControlWordMappingID}})};
    auto* page = OpenPage<CCANOpenRxPDOMappingPage>(kRxView);
    ASSERT_NE(page, nullptr);
    Select(page->List(), 1);
    // Row 1 was the last row, so the selection steps back to row 0. That is the PDO's own row,
    // which means code using the selected row can't assume it is an object.
    page->RemoveSelectedObject();
    EXPECT_EQ(Rows(page->List()), (std::vector<std::string>{"RPDO 24"}));
    EXPECT_EQ(page->GetSelectedRow(), 0);
}

TEST_F(PdoPageTest, CobIdAndPeriodAreKeptInTheirRanges)
{
    auto* page = OpenPage<CCANOpenTxPDOMappingPage>(kTxView);
    ASSERT_NE(page, nullptr);
    Select(page->List(), 2);  // TPDO 26
    ASSERT_EQ(page->GetShownPdo(), page->GetContainer()->GetPdo(1));
    EXPECT_TRUE(page->GetDlgItem(CCANOpenPDOMappingPage::kCobIdId)->IsWindowEnabled());
    // Values out of range are moved to the nearer limit with a box: 180 becomes 181 and 580
    // becomes 57F, both hexadecimal. Text that is no number goes to the lower limit, and digits
    // too many for an integer go to the upper one instead of wrapping round. A null message means
    // the value is accepted silently.
    struct Case {
        int edit;
        const char* typed;
        const char* shown;
        const char* message;
    } cases[] = {
        {CCANOpenPDOMappingPage::kCobIdId, "180", "181",
         "Invalid COB-ID: Please enter a COB-ID in the range of 181 to 57F."},
        {CCANOpenPDOMappingPage::kCobIdId, "57F", "57F", nullptr},
        {CCANOpenPDOMappingPage::kCobIdId, "580", "57F",
         "Invalid COB-ID: Please enter a COB-ID in the range of 181 to 57F."},
        {CCANOpenPDOMappingPage::kCobIdId, "xyz", "181",
         "Invalid COB-ID: Please enter a COB-ID in the range of 181 to 57F."},
        {CCANOpenPDOMappingPage::kCobIdId, "FFFFFFFFFFFF", "57F",
         "Invalid COB-ID: Please enter a COB-ID in the range of 181 to 57F."},
        {CCANOpenPDOMappingPage::kPeriodId, "0", "1",
         "Invalid Period Value: Please enter a period value in the range of 1 to 112 sync pulses."},
        {CCANOpenPDOMappingPage::kPeriodId, "113", "112",
         "Invalid Period Value: Please enter a period value in the range of 1 to 112 sync pulses."},
        {CCANOpenPDOMappingPage::kPeriodId, "99999999999999999999", "112",
         "Invalid Period Value: Please enter a period value in the range of 1 to 112 sync pulses."},
        {CCANOpenPDOMappingPage::kPeriodId, "112", "112", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Boxes from earlier cases stay in the record, so each case compares only those shown
        // after this mark.
        const std::size_t before = boxes->ShownBoxes().size();
        page->SetDlgItemText(c.edit, c.typed);
        // Setting the text moves no focus, so the handler that checks the field on leaving is
        // called by hand.
        if (c.edit == CCANOpenPDOMappingPage::kCobIdId)
            page->OnCobIdKillFocus();
        else
            page->OnPeriodKillFocus();
        EXPECT_EQ(page->GetDlgItemText(c.edit), c.shown);
        // The corrected text must reach the PDO as well as the edit field, or a later apply would
        // use something other than what is shown.
        EXPECT_EQ(c.edit == CCANOpenPDOMappingPage::kCobIdId ? page->GetShownPdo()->cobIdText
                                                             : page->GetShownPdo()->periodText,
                  c.shown);
        EXPECT_EQ(Boxes(before), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        EXPECT_TRUE(page->IsPageModified());
    }
}

TEST_F(PdoPageTest, TransmissionTypesOnBothPages)
{
    auto* tx = OpenPage<CCANOpenTxPDOMappingPage>(kTxView);
    ASSERT_NE(tx, nullptr);
    auto* combo = tx->GetDlgItemAs<CComboBox>(CCANOpenPDOMappingPage::kTypeId);
    Select(tx->List(), 2);  // TPDO 26, "Sync Cyclic" 10
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(tx->GetDlgItemText(CCANOpenPDOMappingPage::kPeriodId), "10");
    // Index 3 is Async on the transmit page, while on the receive page Async is index 1. SetCurSel
    // sends no change notification, so the handler is called explicitly.
    combo->SetCurSel(3);
    tx->OnTransmissionTypeChanged();
    CPDO* shown = tx->GetShownPdo();
    EXPECT_EQ(shown->transmissionType, Async);
    EXPECT_EQ(shown->transmissionTypeText, "Async");
    EXPECT_EQ(tx->GetDlgItemText(CCANOpenPDOMappingPage::kPeriodId), "");
    EXPECT_FALSE(tx->GetDlgItem(CCANOpenPDOMappingPage::kPeriodId)->IsWindowEnabled());
    // The period is hidden in the field and the list but kept in the PDO, so going back to the
    // cyclic type brings the 10 back.
    EXPECT_EQ(shown->periodText, "10");
    EXPECT_EQ(tx->List().GetItemText(2, 4), "");
    combo->SetCurSel(1);
    tx->OnTransmissionTypeChanged();
    EXPECT_TRUE(tx->GetDlgItem(CCANOpenPDOMappingPage::kPeriodId)->IsWindowEnabled());
    EXPECT_EQ(tx->List().GetItemText(2, 4), "10");

    auto* rx = OpenPage<CCANOpenRxPDOMappingPage>(kRxView);
    ASSERT_NE(rx, nullptr);
    auto* rxCombo = rx->GetDlgItemAs<CComboBox>(CCANOpenPDOMappingPage::kTypeId);
    EXPECT_FALSE(rx->GetDlgItem(CCANOpenPDOMappingPage::kRtrAllowedId)->IsWindowVisible());
    // RPDO 1 has a fixed mapping, but its transmission type can still be changed; being fixed
    // concerns the mapped objects.
    Select(rx->List(), 0);  // RPDO 1, type 0
    EXPECT_EQ(rxCombo->GetCurSel(), 0);
    rxCombo->SetCurSel(1);
    rx->OnTransmissionTypeChanged();
    EXPECT_EQ(rx->GetShownPdo()->transmissionType, Async);
    EXPECT_EQ(rx->GetShownPdo()->transmissionTypeText, "Async");
    EXPECT_EQ(rx->List().GetItemText(0, 2), "Async");
}

TEST_F(PdoPageTest, DriveDefaultsThenApplyWritesTheTwoEntriesFirst)
{
    FakePellix::Answer cobId;
    // Builds 0x80000185 as the negative number a signed 32-bit read gives, -2147483259. In CANopen
    // the top bit of a PDO's COB-ID marks it as not valid; the apply below is expected to write
    // 0x185, with that bit cleared.
    cobId.value = static_cast<int64_t>(0x80000185u) - (int64_t{1} << 32);
    fake->SetAnswer("GetParameterValueInt", 0x490014, cobId);
    const std::vector<std::string> writes = {"SetParameterValueInt", "WriteParameterToDrive", "SetPdoConfiguration"};
    {
        auto* page = OpenPage<CCANOpenRxPDOMappingPage>(kRxView);
        ASSERT_NE(page, nullptr);
        // Drops the calls made while opening, so that what follows belongs to the command and the
        // apply.
        fake->ClearCalls();
        page->SendMessage(WM_COMMAND, CCANOpenPDOMappingPage::kDriveDefaults);
        EXPECT_TRUE(page->DriveDefaultsChosen());
        EXPECT_EQ(page->List().GetItemCount(), 9 + 13);
        page->OnApply();
        // The order matters here: both values are set, then both are written to the drive, and the
        // mapping goes last.
        EXPECT_EQ(fake->CallTexts(writes),
                  (std::vector<std::string>{
                      PellixCall("SetParameterValueInt", 0x490014, 0x185),
                      PellixCall("SetParameterValueInt", 0x4A001D, 254), PellixCall("WriteParameterToDrive", 0x490014),
                      PellixCall("WriteParameterToDrive", 0x4A001D), PellixCall("SetPdoConfiguration", 1, 9)}));
        EXPECT_FALSE(page->IsPageModified());
        EXPECT_EQ(services.projectMarks, 1);

        // A click on "PDO Enabled" in between: the mapping only.
        page->SendMessage(WM_COMMAND, CCANOpenPDOMappingPage::kDriveDefaults);
        Select(page->List(), 0);
        fake->ClearCalls();
        // Sent as a button's own notification, with the control id, BN_CLICKED and the window
        // handle, so the page's message routing is tested along with the handler.
        page->SendMessage(
            WM_COMMAND, MAKEWPARAM(CCANOpenPDOMappingPage::kPdoEnabledId, BN_CLICKED),
            reinterpret_cast<LPARAM>(page->GetDlgItem(CCANOpenPDOMappingPage::kPdoEnabledId)->GetSafeHwnd()));
        // Any apply after this click must leave the two parameters alone, since the settings are
        // no longer the plain drive defaults. The filtered call list therefore holds just the
        // mapping.
        EXPECT_FALSE(page->DriveDefaultsChosen());
        page->OnApply();
        EXPECT_EQ(fake->CallTexts(writes), (std::vector<std::string>{PellixCall("SetPdoConfiguration", 1, 9)}));
    }
}

TEST_F(PdoPageTest, ProfileVelocityFromNodeIdOne)
{
    FakePellix::Answer node;
    node.value = 1;
    // The preset works out its COB-IDs from the node id read here. With node 1, RPDO 4 gets 400 +
    // 1 = 401 and TPDO 4 gets 380 + 1 = 381, all in hexadecimal.
    fake->SetAnswer("GetParameterValueInt", 0x000002, node);
    auto* rx = OpenPage<CCANOpenRxPDOMappingPage>(kRxView);
    ASSERT_NE(rx, nullptr);
    rx->SendMessage(WM_COMMAND, CCANOpenPDOMappingPage::kProfileVelocity);
    EXPECT_FALSE(rx->DriveDefaultsChosen());
    // The same number in the name doesn't mean the same place: RPDO 4 is at index 3 of its
    // container, TPDO 4 at index 2. The names are checked before anything else for that reason.
    CPDO* rpdo4 = rx->GetContainer()->GetPdo(3);
    EXPECT_EQ(rpdo4->name, "RPDO 4");
    EXPECT_EQ(rpdo4->cobIdText, "401");
    EXPECT_TRUE(rpdo4->enabled);
    EXPECT_TRUE(rx->IsPageModified());
    // Checked before the transmit page runs its preset, because both pages record into the same
    // clock.
    EXPECT_EQ(clock.Pauses(), (std::vector<int>{200}));
    const std::vector<std::string> rows = Rows(rx->List());
    const auto at = std::find(rows.begin(), rows.end(), "RPDO 4");
    ASSERT_NE(at, rows.end());
    EXPECT_EQ(*(at + 1), "   Control Word");
    EXPECT_EQ(*(at + 2), "   Target Velocity");

    auto* tx = OpenPage<CCANOpenTxPDOMappingPage>(kTxView);
    ASSERT_NE(tx, nullptr);
    tx->SendMessage(WM_COMMAND, CCANOpenPDOMappingPage::kProfileVelocity);
    CPDO* tpdo4 = tx->GetContainer()->GetPdo(2);
    EXPECT_EQ(tpdo4->name, "TPDO 4");
    EXPECT_EQ(tpdo4->cobIdText, "381");
    EXPECT_TRUE(tpdo4->enabled);
    ASSERT_EQ(tpdo4->ObjectCount(), 2u);
    EXPECT_EQ(tpdo4->EntryAt(0)->object->name, "Status Word");
    EXPECT_EQ(tpdo4->EntryAt(1)->object->name, "Actual Velocity");
}

TEST_F(PdoPageTest, ARefusedApplyKeepsTheChangesPendingAndTheExportOff)
{
    auto* page = OpenPage<CCANOpenTxPDOMappingPage>(kTxView);
    ASSERT_NE(page, nullptr);
    page->SendMessage(WM_COMMAND, CCANOpenPDOMappingPage::kProfilePosition);
    ASSERT_TRUE(page->IsPageModified());
    CWnd* exportButton = page->GetDlgItem(CPDOMappingPage::kExportId);
    EXPECT_FALSE(exportButton->IsWindowEnabled());
    // Here the call itself succeeds but returns 0, which gives the warning alone. A call that
    // fails with an error code gives two boxes, the failure and then the warning.
    fake->SetResult("SetPdoConfiguration", 0);
    page->OnApply();
    EXPECT_EQ(
        Boxes(),
        (std::vector<std::string>{
            "Frame Test: Could not write mapping to the drive.\n Ensure the node's communication state is stop."}));
    EXPECT_TRUE(page->IsPageModified());
    EXPECT_TRUE(page->IsModified());
    EXPECT_FALSE(exportButton->IsWindowEnabled());
    // The project is marked as changed only once the drive has taken the mapping; the retry below
    // brings the count to 1.
    EXPECT_EQ(services.projectMarks, 0);

    fake->SetResult("SetPdoConfiguration", 1);
    page->OnApply();
    EXPECT_FALSE(page->IsPageModified());
    EXPECT_TRUE(exportButton->IsWindowEnabled());
    EXPECT_EQ(services.projectMarks, 1);
}

TEST_F(PdoPageTest, AFailedServerCallIsReportedAndTheExportSavesTheChosenPath)
{
    auto* page = OpenPage<CCANOpenTxPDOMappingPage>(kTxView);
    ASSERT_NE(page, nullptr);
    page->SendMessage(WM_COMMAND, CCANOpenPDOMappingPage::kProfilePosition);
    // A fatal assertion inside the helper leaves only the helper, so this wrapper is needed to
    // stop the test as well. The helper expects exactly two boxes, so nothing may show one before
    // it.
    ASSERT_NO_FATAL_FAILURE(ExpectRefusedWriteWarns(*page));

    auto files = std::make_shared<ScriptedFileDialog>();
    auto previous = SetFileDialogService(files);
    files->Answer(std::string("/tmp/node5.dcf"));
    files->Answer(std::string("/tmp/node6.dcf"));
    fake->ClearCalls();
    // The refused write left the page modified and the export button disabled, so the export is
    // called directly.
    page->ExportDcf();
    fake->Fail("SaveProject", E_FAIL);
    page->ExportDcf();
    // The dialog service is shared beyond this test, so the earlier one is put back before the
    // checks, where a failed assertion could end the test early.
    SetFileDialogService(previous);
    EXPECT_EQ(fake->CallTexts({"SaveProject"}),
              (std::vector<std::string>{PellixCall("SaveProject", std::string("/tmp/node5.dcf"), 1),
                                        PellixCall("SaveProject", std::string("/tmp/node6.dcf"), 1)}));
    ASSERT_EQ(files->FileRequests().size(), 2u);
    // Two boxes come from the refused write and one from the second save; the first save shows
    // none.
    EXPECT_EQ(boxes->ShownBoxes().size(), 3u);  // the failed save reported
}

}  // namespace

namespace {

TEST_F(PdoPageTest, AnEditKeepsTheListsScrollPosition)
{
    drive->pdos[Transmit].clear();
    // These PDOs have no objects, so row and container index agree: row 12 is GetPdo(12), named
    // TPDO 13.
    for (int i = 1; i <= 40; ++i)
        drive->pdos[Transmit].push_back(MakePdo("TPDO " + std::to_string(i), 2, false));
    auto* page = OpenPage<CCANOpenTxPDOMappingPage>(kTxView);
    ASSERT_NE(page, nullptr);
    CListCtrl& list = page->List();
    // Of 40 rows, 30 remain from row 10 on. A page showing fewer than 30 can therefore scroll
    // until row 10 is at the top.
    ASSERT_LT(list.GetCountPerPage(), 30) << "the list must scroll for this test";
    Select(list, 12);
    CRect first;
    ASSERT_TRUE(list.GetItemRect(0, &first));
    // Scroll takes pixels, so ten rows are ten times the height of one. Row 12 stays in view, two
    // rows below the top.
    list.Scroll(CSize(0, 10 * first.Height()));
    ASSERT_EQ(list.GetTopIndex(), 10);
    page->GetDlgItemAs<CButton>(CCANOpenPDOMappingPage::kPdoEnabledId)->SetCheck(BST_CHECKED);
    // SetCheck sends no click, so the handler is called by hand. It must renew the row's image
    // without resetting the scroll position or the selection.
    page->OnPdoEnabledClicked();
    EXPECT_TRUE(page->GetContainer()->GetPdo(12)->enabled);
    EXPECT_EQ(list.GetItemImage(12, 0), 1);
    EXPECT_EQ(list.GetTopIndex(), 10);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 12);
}

}  // namespace

namespace {

TEST_F(PdoPageTest, FailedServerCallsInTheInitialReadAndThePresetsAreReported)
{
    fake->Fail("GetPdoConfiguration", E_FAIL);
    auto* page = OpenPage<CCANOpenRxPDOMappingPage>(kRxView);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(boxes->ShownBoxes().size(), 1u);
    // A failed first read leaves an empty, unmodified page that can still be used, as the preset
    // command below shows.
    EXPECT_EQ(page->List().GetItemCount(), 0);
    EXPECT_FALSE(page->IsPageModified());

    // Lifts the first failure, so the second box can come only from the connection status call
    // made by the preset.
    fake->RestoreDefaults();
    fake->Fail("GetConnectionStatus", E_FAIL);
    page->SendMessage(WM_COMMAND, CCANOpenPDOMappingPage::kProfileCurrent);
    EXPECT_EQ(boxes->ShownBoxes().size(), 2u);
    EXPECT_FALSE(page->DriveDefaultsChosen());

    // The receive page starts no drag, even on an object.
    NMTREEVIEW begin{};
    begin.hdr.code = TVN_BEGINDRAG;
    begin.itemNew.hItem = page->Tree().GetRootItem();
    // Starts at 1 so that the 0 expected below is known to have been written by the handler.
    LRESULT result = 1;
    page->OnBeginDrag(&begin.hdr, &result);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(page->IsDragging());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

}  // namespace
