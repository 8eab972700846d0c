// The TPDO events page offscreen on the fake server: assigning TPDOs by
// dragging and by the keys, the lists' texts, removing and clearing, the
// event values with their corrections, the observed objects, exclusive
// access and Apply with the server's answer.

#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "PdoPageFixture.h"
#include "app/connection/CANOpenTxPDOEventsPage.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"

using pdo_test::FindTreeItem;
using pdo_test::MakeCanObject;
using pdo_test::MakePdo;
using pdo_test::RowPoint;
using pdo_test::Rows;
using pdo_test::Select;

namespace {

constexpr UINT kEventsView = 643;
using Page = CCANOpenTxPDOEventsPage;

// Fills the fake drive with a known set of TPDOs, observable objects and event settings, registers
// the page and gives the tests short ways to open it, drag onto it and query its controls. Tests
// act on the page's controls, then compare three places that must agree: the list texts, the
// settings held by the page's container and, after Apply, what reached the drive.
class PdoEventsPageTest : public pdo_test::PdoPageFixture {
protected:
    void SetUp() override
    {
        PdoPageFixture::SetUp();
        // The data type given here decides the width of an object's value. Status Word is 16-bit,
        // so its mask shows as four hex digits and is limited to FFFF; the D_INTEGER objects use
        // eight digits.
        drive->canObjects[PdoEventBitObserved] = {
            MakeCanObject("Status Word", 0x6041, 0, U_INTEGER, StatusWordMappingID),
            MakeCanObject("Digital Inputs", 0x60FD, 0, D_INTEGER, DigitalInputValuesMappingID),
            MakeCanObject("User Defined", 0, 0, D_INTEGER, UserDefinedMappingID),
        };
        drive->canObjects[ValueChangedObserved] = {
            MakeCanObject("Actual Position", 0x6064, 0, D_INTEGER, ActualPositionMappingID),
            MakeCanObject("DC Bus Voltage", 0x2030, 1, U_INTEGER, DCBusVoltageMappingID),
        };
        drive->canObjects[ValueReachedObserved] = {
            MakeCanObject("Actual Current", 0x6078, 0, INTEGER, ActualCurrentMappingID),
            MakeCanObject("Actual Velocity", 0x606C, 0, D_INTEGER, ActualVelocityMappingID),
        };
        // TPDO 2 is on the drive but has no bit in an event's TPDO set, which the drop test relies
        // on. The other four can be assigned.
        drive->pdos[Transmit] = {MakePdo("TPDO 1", 2, false), MakePdo("TPDO 2", 2, false), MakePdo("TPDO 3", 4, false),
                                 MakePdo("TPDO 21", 2, false), MakePdo("TPDO 26", 4, true)};
        AsynchronousTransmissionParameters& e = drive->events;
        e.ParametersValid = 1;
        e.TpdoTimerOne = {100, TPDO1 | TPDO3 | TPDO26};
        e.TpdoTimerTwo = {0, 0};
        // The set and the value do not sit in the same place in each structure: the bit events
        // take object, mask, TPDOs, while Value Reached below takes object, TPDOs, target,
        // direction.
        e.TpdoBitChangedOne = {StatusWordMappingID, 0x000F, TPDO3, 0};
        // The last value holds index and sub-index of the user-defined object: 0x200102 shifted
        // right by 8 gives index 2001, and its low byte gives sub-index 02, shown as "2001:02".
        e.TpdoBitChangedTwo = {UserDefinedMappingID, 0x0001, TPDO21, 0x200102};
        // No TPDO is assigned here, so tests can drop or paste onto this row and see the set
        // change from 0.
        e.TpdoValueChanged = {ActualPositionMappingID, 0x100, 0, 0};
        e.TpdoValueReached = {ActualCurrentMappingID, TPDO26, 0x20, 1, 0};
        AddPage(kEventsView, RUNTIME_CLASS(CCANOpenTxPDOEventsPage));
    }

    // The page takes over the drive's settings when it opens, so a test that needs other drive
    // data must set it before this call. The result has to be checked for null.
    Page* OpenPage() { return PdoPageFixture::OpenPage<Page>(kEventsView); }
    static void Drag(Page& page, const std::string& item, CListCtrl& list, CPoint inList)
    {
        pdo_test::Drag(page.Tree(), FindTreeItem(page.Tree(), item), list, inList);
    }
    // Gives a point three pixels above the bottom of the client area. It lies below the rows as
    // long as they do not fill the list, which holds for the two-row lists here; a drop there goes
    // to the last row.
    static CPoint BelowTheRows(CListCtrl& list)
    {
        CRect client;
        list.GetClientRect(&client);
        return CPoint(40, client.bottom - 3);
    }
    // The control is used without a null check, so the id must belong to a control on the page.
    static bool Enabled(Page& page, int id) { return page.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
};

// Checks the page as first shown, then selects one row after another to see the shared settings
// controls change label, content and visibility to suit the event.
TEST_F(PdoEventsPageTest, TheDrivesEventsFillTheListsAndTheSettingsStartDisabled)
{
    Page* page = OpenPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetParentFrame()->GetWindowText(), "TPDO Events");
    EXPECT_EQ(page->GetArticleId(), 788u);
    EXPECT_EQ(page->GetGroupId(), 726u);
    EXPECT_FALSE(page->IsModified());
    EXPECT_EQ(pdo_test::TreeGroups(page->Tree()),
              (std::vector<std::string>{"TPDO 1", "TPDO 2", "TPDO 3", "TPDO 21", "TPDO 26"}));

    EXPECT_EQ(Rows(page->TimerList()), (std::vector<std::string>{"Timer 1", "Timer 2"}));
    // Column 1 holds the assigned TPDOs in all three lists. Column 2 is the cycle time for timers
    // but the observed object in the other two, whose value is in column 3.
    EXPECT_EQ(Rows(page->TimerList(), 1), (std::vector<std::string>{"1,3,26", ""}));
    EXPECT_EQ(Rows(page->TimerList(), 2), (std::vector<std::string>{"100", "0"}));
    EXPECT_EQ(Rows(page->BitMonitorList(), 1), (std::vector<std::string>{"3", "21"}));
    // A user-defined object shows its index and sub-index.
    EXPECT_EQ(Rows(page->BitMonitorList(), 2), (std::vector<std::string>{"Status Word", "2001:02"}));
    EXPECT_EQ(Rows(page->BitMonitorList(), 3), (std::vector<std::string>{"000F", "00000001"}));
    EXPECT_EQ(Rows(page->ValueList()), (std::vector<std::string>{"Value Changed", "Value Reached"}));
    EXPECT_EQ(Rows(page->ValueList(), 2), (std::vector<std::string>{"Actual Position", "Actual Current"}));
    EXPECT_EQ(Rows(page->ValueList(), 3), (std::vector<std::string>{"00000100", "0020"}));
    EXPECT_EQ(Rows(page->ValueList(), 4), (std::vector<std::string>{"", "Positive"}));

    // No row is selected yet, so the settings have no event to address. Clear All does not depend
    // on a selection and is enabled.
    for (int id : {Page::kSettingsGroupId, Page::kAssignedId, Page::kRemoveId, Page::kValueId, Page::kObjectId,
                   Page::kDirectionId})
        EXPECT_FALSE(Enabled(*page, id)) << id;
    EXPECT_TRUE(Enabled(*page, Page::kClearAllId));

    // The user-defined row offers "User Defined"; a named one does not.
    Select(page->BitMonitorList(), 1);
    auto* objects = page->GetDlgItemAs<CComboBox>(Page::kObjectId);
    EXPECT_EQ(objects->GetLBText(objects->GetCurSel()), "User Defined");
    EXPECT_EQ(page->GetDlgItemText(Page::kValueLabelId), "Bit Mask:");
    EXPECT_TRUE(Enabled(*page, Page::kValueId));
    EXPECT_FALSE(page->GetDlgItem(Page::kDirectionId)->IsWindowVisible());
    Select(page->BitMonitorList(), 0);
    // The drive offers three objects for bit events; with "User Defined" left out for a named row,
    // two remain.
    EXPECT_EQ(objects->GetCount(), 2);
    EXPECT_EQ(objects->GetLBText(objects->GetCurSel()), "Status Word");
    Select(page->ValueList(), 1);
    EXPECT_EQ(page->GetDlgItemText(Page::kValueLabelId), "Target Value:");
    EXPECT_TRUE(page->GetDlgItem(Page::kDirectionId)->IsWindowVisible());
    // The index equals the stored direction: 1 is "Positive", 0 is "Negative".
    EXPECT_EQ(page->GetDlgItemAs<CComboBox>(Page::kDirectionId)->GetCurSel(), 1);
    Select(page->TimerList(), 0);
    EXPECT_EQ(page->GetDlgItemText(Page::kValueLabelId), "Cycle Time:");
    EXPECT_EQ(page->GetDlgItemText(Page::kValueUnitId), "ms");
    EXPECT_EQ(page->GetDlgItemText(Page::kValueId), "100");
    EXPECT_FALSE(page->GetDlgItem(Page::kObjectId)->IsWindowVisible());
    // Showing the settings of a row is no change.
    EXPECT_FALSE(page->IsModified());
}

// Follows a series of drops on one page, so each step starts from the assignments, selection and
// message boxes left by the steps before it.
TEST_F(PdoEventsPageTest, DroppingAssignsTheTpdoToTheRowsEventOnce)
{
    Page* page = OpenPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(editing_test::ActivateWindow(frame->GetMainWindow()));

    // Below the rows: the last row, Timer 2.
    Drag(*page, "TPDO 21", page->TimerList(), BelowTheRows(page->TimerList()));
    EXPECT_FALSE(page->IsDragging());
    EXPECT_EQ(Rows(page->TimerList(), 1), (std::vector<std::string>{"1,3,26", "21"}));
    EXPECT_TRUE(page->IsModified());
    // A successful drop also selects the row it hit, so the settings controls now address Timer 2
    // and list its new TPDO.
    EXPECT_EQ(page->GetCurrentList(), &page->TimerList());
    EXPECT_EQ(page->GetSelectedRow(), 1);
    EXPECT_EQ(page->GetDlgItemAs<CComboBox>(Page::kAssignedId)->GetLBText(0), "21");
    EXPECT_TRUE(Enabled(*page, Page::kRemoveId));

    Drag(*page, "TPDO 21", page->TimerList(), BelowTheRows(page->TimerList()));
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{"Invalid PDO Assignment: TPDO 21 is already assigned to this event."}));
    EXPECT_EQ(Rows(page->TimerList(), 1), (std::vector<std::string>{"1,3,26", "21"}));

    // Refused on another list: the value field still addresses Timer 2.
    Drag(*page, "TPDO 3", page->BitMonitorList(), RowPoint(page->BitMonitorList(), 0));
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(page->GetCurrentList(), &page->TimerList());
    page->SetDlgItemText(Page::kValueId, "7");
    EXPECT_EQ(page->GetContainer()->GetAsynchronousTransmission()->timer2CycleTime, 7u);
    EXPECT_EQ(page->GetContainer()->GetAsynchronousTransmission()->bitMonitor1Mask, 0xFu);

    // A TPDO number without a bit is not assigned, yet the page is marked.
    page->SetApplyState(false, 0);
    Drag(*page, "TPDO 2", page->ValueList(), RowPoint(page->ValueList(), 0));
    EXPECT_EQ(page->GetContainer()->GetAsynchronousTransmission()->valueChangedTpdos, 0u);
    EXPECT_TRUE(page->IsModified());
    EXPECT_EQ(Boxes().size(), 2u);

    // Without exclusive access no drag starts, and nothing can be changed.
    services.exclusive = false;
    // The page takes up the changed access state on a refresh.
    page->Refresh();
    // TPDO 1 has a bit and is not yet assigned here, so the set can stay 0 only because the drag
    // was refused.
    Drag(*page, "TPDO 1", page->ValueList(), RowPoint(page->ValueList(), 0));
    EXPECT_EQ(page->GetContainer()->GetAsynchronousTransmission()->valueChangedTpdos, 0u);
    EXPECT_FALSE(Enabled(*page, Page::kClearAllId));
    // Selecting a row would normally enable these controls; without exclusive access they must
    // stay disabled even then.
    Select(page->BitMonitorList(), 0);
    for (int id : {Page::kSettingsGroupId, Page::kAssignedId, Page::kRemoveId, Page::kValueId, Page::kObjectId})
        EXPECT_FALSE(Enabled(*page, id)) << id;
}

// Copy takes the selected tree item, and paste goes to the selected row of the focused list. The
// focus therefore has to be moved before each key.
TEST_F(PdoEventsPageTest, KeysCopyATpdoAndPasteItOntoTheSelectedEvent)
{
    Page* page = OpenPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(editing_test::ActivateWindow(frame->GetMainWindow()));
    QWindow* window = frame->GetMainWindow()->windowHandle();

    ASSERT_TRUE(Focus(page->ValueList()));
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);  // nothing copied
    EXPECT_FALSE(page->IsModified());

    ASSERT_TRUE(Focus(page->Tree()));
    page->Tree().SelectItem(FindTreeItem(page->Tree(), "TPDO 21"));
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(page->GetCopiedTreeItem(), FindTreeItem(page->Tree(), "TPDO 21"));
    Select(page->ValueList(), 0);
    ASSERT_TRUE(Focus(page->ValueList()));
    // Insert alone pastes, without a modifier. Value Changed goes from no TPDO to "21", while
    // Value Reached keeps its "26".
    QTest::keyClick(window, Qt::Key_Insert);
    EXPECT_EQ(Rows(page->ValueList(), 1), (std::vector<std::string>{"21", "26"}));
    EXPECT_TRUE(page->IsModified());

    // Enter in the value takes it and selects the whole text.
    auto* edit = page->GetDlgItemAs<CEdit>(Page::kValueId);
    ASSERT_TRUE(Focus(*edit));
    edit->SetWindowText("ABC");
    QTest::keyClick(window, Qt::Key_Return);
    // Starting at -1 makes sure that the 0 and 3 checked below come from GetSel; 0 to 3 covers all
    // of "ABC".
    int start = -1;
    int end = -1;
    edit->GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(page->GetContainer()->GetAsynchronousTransmission()->valueChangedDelta, 0xABCu);
}

// First checks the text made from a TPDO set without a page, then removes one TPDO through the
// button.
TEST_F(PdoEventsPageTest, AssignedPdosAreListedInBitOrderAndRemovedOneByOne)
{
    struct Case {
        uint32_t set;
        const char* text;
    } cases[] = {{0, ""},
                 {TPDO3 | TPDO21, "3,21"},
                 {TPDO1 | TPDO3 | TPDO26, "1,3,26"},
                 {0x3FF, "1,3,4,5,21,22,23,24,25,26"},
                 {0x400 | TPDO5, "5"}};
    for (const Case& c : cases) {
        // Old content shows that the text is replaced rather than appended to, also for an empty
        // set.
        std::string text = "old";
        Page::FormatAssignedPdos(c.set, text);
        EXPECT_EQ(text, c.text) << c.set;
    }

    Page* page = OpenPage();
    ASSERT_NE(page, nullptr);
    Select(page->TimerList(), 0);
    auto* assigned = page->GetDlgItemAs<CComboBox>(Page::kAssignedId);
    ASSERT_EQ(assigned->GetCount(), 3);
    EXPECT_EQ(assigned->GetLBText(0), "1");
    EXPECT_EQ(assigned->GetLBText(2), "26");
    // Entry 1 of "1,3,26" is TPDO 3, so removing it leaves "1,26".
    assigned->SetCurSel(1);
    // Sends what a click on the button would send: control id and notification code in WPARAM, the
    // button's handle in LPARAM.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(Page::kRemoveId, BN_CLICKED),
                      reinterpret_cast<LPARAM>(page->GetDlgItem(Page::kRemoveId)->GetSafeHwnd()));
    EXPECT_EQ(Rows(page->TimerList(), 1), (std::vector<std::string>{"1,26", ""}));
    EXPECT_EQ(assigned->GetCount(), 2);
    // The row must stay selected after its text is rewritten, so that further TPDOs can be removed
    // without selecting it again.
    EXPECT_EQ(page->TimerList().GetNextItem(-1, LVNI_SELECTED), 0);
    EXPECT_TRUE(page->IsModified());
}

// Each text typed is stored at once. A value that is too large becomes the maximum and one that
// cannot be read becomes 0, both with a message and a rewritten edit; an accepted text is left as
// typed, while the list shows the stored value in its own format.
TEST_F(PdoEventsPageTest, TypedValuesAreCheckedCorrectedAndStored)
{
    Page* page = OpenPage();
    ASSERT_NE(page, nullptr);
    // Points at the page's own settings, not a copy, so the field pointers in the table see each
    // change as it is stored.
    CAsynchronousTransmission* e = page->GetContainer()->GetAsynchronousTransmission();
    ASSERT_NE(e, nullptr);
    const std::string cycle =
        "Invalid Cycle Time Value: Please enter a cycle time value in the range of 0 to 4294967295 ms.";
    const std::string mask16 = "Invalid Bit Mask Value: Please enter a bit mask value in the range of 0 to FFFF.";
    const std::string value16 = "Invalid Event Value: Please enter a value in the range of 0 to FFFF.";
    const std::string value32 = "Invalid Event Value: Please enter a value in the range of 0 to FFFFFFFF.";
    struct Case {
        CListCtrl* list;
        int row;
        const char* typed;
        uint32_t* field;
        uint32_t stored;
        std::string message;  // empty: none
        const char* shown;    // the edit afterwards
        const char* cell;     // the list's value cell afterwards
    } cases[] = {
        {&page->TimerList(), 0, "1.9", &e->timer1CycleTime, 1, "", "1.9", "1"},
        {&page->TimerList(), 0, "5000000000", &e->timer1CycleTime, 4294967295u, cycle, "4294967295", "4294967295"},
        {&page->TimerList(), 1, "-", &e->timer2CycleTime, 0, cycle, "0", "0"},
        {&page->TimerList(), 1, " 250 ", &e->timer2CycleTime, 250, "", " 250 ", "250"},
        // Status Word is 16-bit.
        {&page->BitMonitorList(), 0, "1FFFF", &e->bitMonitor1Mask, 0xFFFF, mask16, "FFFF", "FFFF"},
        {&page->BitMonitorList(), 0, "XYZ", &e->bitMonitor1Mask, 0, mask16, "   0", "0000"},
        // The user-defined object of monitor 2 is 32-bit.
        {&page->BitMonitorList(), 1, "FFFFFFFF", &e->bitMonitor2Mask, 0xFFFFFFFFu, "", "FFFFFFFF", "FFFFFFFF"},
        {&page->ValueList(), 0, "100000000", &e->valueChangedDelta, 0xFFFFFFFFu, value32, "FFFFFFFF", "FFFFFFFF"},
        {&page->ValueList(), 1, "12345", &e->valueReachedTarget, 0xFFFF, value16, "FFFF", "FFFF"},
        {&page->ValueList(), 1, "1f", &e->valueReachedTarget, 0x1F, "", "1f", "001F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Select(*c.list, c.row);
        page->SetApplyState(false, 0);
        // Boxes accumulate over the whole test; counting from here leaves just those of this case
        // to compare.
        const std::size_t before = boxes->ShownBoxes().size();
        page->SetDlgItemText(Page::kValueId, c.typed);  // as typed: the text's change
        EXPECT_EQ(*c.field, c.stored);
        EXPECT_EQ(Boxes(before), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        EXPECT_EQ(page->GetDlgItemText(Page::kValueId), c.shown);
        // The value is in column 2 of the timer list and column 3 of the others.
        EXPECT_EQ(c.list->GetItemText(c.row, c.list == &page->TimerList() ? 2 : 3), c.cell);
        EXPECT_EQ(c.list->GetNextItem(-1, LVNI_SELECTED), c.row);
    }
    // Monitor 1's other fields stayed.
    EXPECT_EQ(e->bitMonitor1Object, static_cast<uint32_t>(StatusWordMappingID));
    EXPECT_EQ(e->bitMonitor1Tpdos, static_cast<uint32_t>(TPDO3));
    EXPECT_EQ(e->valueReachedDirection, 1u);
}

// A value belongs to the object it was entered for, so choosing a different object resets it to 0.
// Choosing the same one again must not lose it.
TEST_F(PdoEventsPageTest, AnotherObservedObjectClearsTheValueTheSameKeepsIt)
{
    Page* page = OpenPage();
    ASSERT_NE(page, nullptr);
    CAsynchronousTransmission* e = page->GetContainer()->GetAsynchronousTransmission();
    auto* objects = page->GetDlgItemAs<CComboBox>(Page::kObjectId);
    struct Case {
        CListCtrl* list;
        int row;
        const char* same;
        const char* other;
        uint32_t* object;
        uint32_t* value;
        PdoMappingIDs otherId;
    } cases[] = {
        {&page->BitMonitorList(), 0, "Status Word", "Digital Inputs", &e->bitMonitor1Object, &e->bitMonitor1Mask,
         DigitalInputValuesMappingID},
        {&page->ValueList(), 0, "Actual Position", "DC Bus Voltage", &e->valueChangedObject, &e->valueChangedDelta,
         DCBusVoltageMappingID},
        {&page->ValueList(), 1, "Actual Current", "Actual Velocity", &e->valueReachedObject, &e->valueReachedTarget,
         ActualVelocityMappingID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other);
        Select(*c.list, c.row);
        const uint32_t value = *c.value;
        // With a value of 0 the later check for clearing would prove nothing.
        ASSERT_NE(value, 0u);
        // SetCurSel does not notify the parent window, so the handler is called directly
        // afterwards.
        objects->SetCurSel(objects->FindStringExact(-1, c.same));
        page->OnObservedObjectChanged();
        EXPECT_EQ(*c.value, value);
        objects->SetCurSel(objects->FindStringExact(-1, c.other));
        page->OnObservedObjectChanged();
        EXPECT_EQ(*c.object, static_cast<uint32_t>(c.otherId));
        EXPECT_EQ(*c.value, 0u);
        EXPECT_EQ(c.list->GetItemText(c.row, 2), c.other);
        EXPECT_EQ(objects->GetLBText(objects->GetCurSel()), c.other);
        EXPECT_TRUE(page->IsModified());
    }
    // Changing the object clears just the value; the assigned TPDOs and the direction stay.
    EXPECT_EQ(e->valueReachedTpdos, static_cast<uint32_t>(TPDO26));
    EXPECT_EQ(e->valueReachedDirection, 1u);

    // The direction of "Value Reached".
    auto* direction = page->GetDlgItemAs<CComboBox>(Page::kDirectionId);
    // This addresses Value Reached because the last case in the table left that row selected.
    // Adding a case after it would change which event is addressed.
    direction->SetCurSel(0);
    page->OnDirectionChanged();
    EXPECT_EQ(e->valueReachedDirection, 0u);
    EXPECT_EQ(page->ValueList().GetItemText(1, 4), "Negative");
}

TEST_F(PdoEventsPageTest, ClearAllEmptiesEveryEvent)
{
    Page* page = OpenPage();
    ASSERT_NE(page, nullptr);
    // With a row selected, the check on the edit further down also shows that the settings
    // controls follow the clearing.
    Select(page->BitMonitorList(), 0);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(Page::kClearAllId, BN_CLICKED),
                      reinterpret_cast<LPARAM>(page->GetDlgItem(Page::kClearAllId)->GetSafeHwnd()));
    EXPECT_TRUE(page->IsModified());
    for (CListCtrl* list : {&page->TimerList(), &page->BitMonitorList(), &page->ValueList()})
        EXPECT_EQ(Rows(*list, 1), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(Rows(page->TimerList(), 2), (std::vector<std::string>{"0", "0"}));
    // The first monitor had a four-digit mask for Status Word. Clearing removes the object as
    // well, and without one the value shows eight digits.
    EXPECT_EQ(Rows(page->BitMonitorList(), 3), (std::vector<std::string>{"00000000", "00000000"}));
    EXPECT_EQ(Rows(page->ValueList(), 3), (std::vector<std::string>{"00000000", "00000000"}));
    EXPECT_EQ(page->GetDlgItemText(Page::kValueId), "00000000");
    EXPECT_FALSE(Enabled(*page, Page::kRemoveId));

    fake->ClearCalls();
    page->OnApply();
    ASSERT_FALSE(drive->written.empty());
    const AsynchronousTransmissionParameters& w = drive->written.back().events;
    // No PDO mapping was changed, so the write carries event settings alone.
    EXPECT_TRUE(drive->written.back().pdos.empty());
    EXPECT_EQ(w.ParametersValid, 1u);
    const AsynchronousTransmissionParameters zero{};
    // Compares the bytes from the first timer to the end of the structure. The start is left out
    // because ParametersValid must remain 1 for the cleared settings.
    EXPECT_EQ(std::memcmp(&w.TpdoTimerOne, &zero.TpdoTimerOne,
                          sizeof w - offsetof(AsynchronousTransmissionParameters, TpdoTimerOne)),
              0);
}

// Tries three answers in turn: a negative result, a failing call and success. Only success may
// clear the modified mark and mark the project as changed.
TEST_F(PdoEventsPageTest, ARefusedApplyWarnsAndKeepsTheChangesPending)
{
    Page* page = OpenPage();
    ASSERT_NE(page, nullptr);
    Select(page->TimerList(), 1);
    page->SetDlgItemText(Page::kValueId, "1000");
    ASSERT_TRUE(page->IsModified());

    fake->SetResult("SetPdoConfiguration", -8);
    page->OnApply();
    EXPECT_EQ(
        Boxes(),
        (std::vector<std::string>{
            "Frame Test: Could not write mapping to the drive.\n Ensure the node's communication state is stop."}));
    EXPECT_TRUE(page->IsModified());
    EXPECT_EQ(services.projectMarks, 0);

    fake->Fail("SetPdoConfiguration", E_FAIL);
    page->OnApply();
    // Boxes counts from the start of the test: one from the refused write plus two from this
    // failing call.
    EXPECT_EQ(Boxes().size(), 3u);  // the failure, then the warning
    EXPECT_TRUE(page->IsModified());

    fake->RestoreDefaults();
    // A result of 1 counts as a successful write.
    fake->SetResult("SetPdoConfiguration", 1);
    page->OnApply();
    EXPECT_FALSE(page->IsModified());
    EXPECT_EQ(services.projectMarks, 1);
    EXPECT_EQ(drive->written.back().events.TpdoTimerTwo.CycleTime, 1000u);
    // Timer 1 was not touched, so its TPDOs must be written back as they were read.
    EXPECT_EQ(drive->written.back().events.TpdoTimerOne.AssignedTpdos, static_cast<uint32_t>(TPDO1 | TPDO3 | TPDO26));
}

}  // namespace

namespace {

// Covers both ways of having no event settings. The container then returns null for them, and
// clearing or typing must cope with that without marking the page as modified.
TEST_F(PdoEventsPageTest, WithoutEventSettingsTheListsStayEmptyAndNothingChanges)
{
    for (const bool failingRead : {false, true}) {
        SCOPED_TRACE(failingRead ? "a failed read" : "settings marked not valid");
        drive->events.ParametersValid = 0;
        if (failingRead)
            fake->Fail("GetPdoConfiguration", E_FAIL);
        const std::size_t before = boxes->ShownBoxes().size();
        Page* page = OpenPage();
        ASSERT_NE(page, nullptr);
        // Settings marked as not valid are accepted silently; a failed read adds exactly one box.
        EXPECT_EQ(boxes->ShownBoxes().size(), before + (failingRead ? 1u : 0u));  // the failure is reported
        EXPECT_EQ(page->GetContainer()->GetAsynchronousTransmission(), nullptr);
        for (CListCtrl* list : {&page->TimerList(), &page->BitMonitorList(), &page->ValueList()})
            EXPECT_EQ(list->GetItemCount(), 0);
        page->ClearAllEvents();
        page->SetDlgItemText(Page::kValueId, "5");
        EXPECT_FALSE(page->IsModified());
        // Ends the simulated read failure, so it does not outlast its pass through the loop.
        fake->RestoreDefaults();
        fake->SetResult("SetPdoConfiguration", 1);
    }
}

}  // namespace
