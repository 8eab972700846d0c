// The EtherCAT PDO mapping pages offscreen on the fake server: the groups of
// the tree, one list row per word, the presets, the move and remove buttons
// by the selected row of 16-, 32- and 64-bit objects, exclusive access and
// the write without communication settings.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PdoPageFixture.h"
#include "app/connection/EtherCatRxPDOMappingPage.h"
#include "app/connection/EtherCatRxPDOObjectDataContainer.h"
#include "app/connection/EtherCatTxPDOMappingPage.h"
#include "platform/com/ComObject.h"

using pdo_test::MakeCanObject;
using pdo_test::MakePdo;
using pdo_test::MappingSpec;
using pdo_test::PdoDriveTable;
using pdo_test::Rows;
using pdo_test::Select;
using pdo_test::TreeGroups;
using Strings = std::vector<std::string>;

namespace {

// View ids under which SetUp registers the two page classes; OpenPage takes the same id, so the id
// and the class given to it have to match.
constexpr UINT kRxView = 644;
constexpr UINT kTxView = 645;
// Preset commands count the presets alone, not the menu's separators: Drive Defaults is +0,
// Profile Position +1 and Synchronous Cyclic Position +4, although the last sits at menu position
// 6.
constexpr UINT kProfilePosition = CEtherCatPDOMappingPage::kFirstPresetCommand + 1;
constexpr UINT kSynchronousCyclicPosition = CEtherCatPDOMappingPage::kFirstPresetCommand + 4;

// Adds to the shared PDO fixture what an EtherCAT drive needs here: two offset objects, one PDO in
// each direction and both pages. A test that wants another mapping or catalogue changes drive
// before it calls OpenPage.
class EtherCatPageTest : public pdo_test::PdoPageFixture {
protected:
    void SetUp() override
    {
        PdoPageFixture::SetUp();
        // A preset skips objects the catalogue does not offer, so words 3 to 5 of the Synchronous
        // Cyclic Position preset depend on these two entries: one word for the 16-bit current
        // offset, two for the 32-bit velocity offset.
        drive->canObjects[ReceiveMappable].push_back(
            MakeCanObject("Current Offset", 0x60B2, 0, INTEGER, CurrentOffsetMappingID));
        drive->canObjects[ReceiveMappable].push_back(
            MakeCanObject("Velocity Offset", 0x60B1, 0, D_INTEGER, VelocityOffsetMappingID));
        // The drive's one PDO each way, without communication settings.
        drive->pdos[Receive] = {MakePdo("Rpdo 1", 16, true, {{ControlWordMappingID}}, false)};
        // Assigning, not appending, leaves exactly one PDO in this direction. The final false
        // gives it no communication settings, which is why a write is expected with
        // ParametersValid at 0.
        drive->pdos[Transmit] = {MakePdo("Tpdo 1", 16, true, {{StatusWordMappingID}}, false)};
        AddPage(kRxView, RUNTIME_CLASS(CEtherCatRxPDOMappingPage));
        AddPage(kTxView, RUNTIME_CLASS(CEtherCatTxPDOMappingPage));
    }

    // The control must exist on the page, because the result of GetDlgItem is used unchecked. A
    // hidden control can still count as enabled; visibility is tested separately with
    // IsWindowVisible.
    static bool Enabled(CWnd& page, int id) { return page.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    // Reads the menu by position, so separators keep their place in the result. A separator has
    // item id 0 and comes out as "-".
    static Strings MenuTexts(CMenu& menu)
    {
        Strings texts;
        for (int i = 0; i < menu.GetMenuItemCount(); ++i)
            texts.push_back(menu.GetMenuItemID(i) == 0 ? "-" : menu.GetMenuString(i, MF_BYPOSITION));
        return texts;
    }
};

// Follows one preset from the menu command through the list rows to the configuration the drive
// receives, then repeats the write with the drive refusing it.
TEST_F(EtherCatPageTest, SynchronousCyclicPositionShowsOneRowPerWordAndIsWrittenWithoutCommunicationSettings)
{
    auto* page = OpenPage<CEtherCatRxPDOMappingPage>(kRxView);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetParentFrame()->GetWindowText(), "RPDO Mapping");
    EXPECT_EQ(page->GetArticleId(), 789u);
    EXPECT_EQ(page->GetGroupId(), 726u);
    EXPECT_EQ(Rows(page->List()), (Strings{"Rpdo 1", "   Word 0 - Control Word"}));
    EXPECT_EQ(MenuTexts(*page->GetPresetMenu()),
              (Strings{"Drive Defaults", "-", "Profile Position", "Profile Velocity", "Profile Current", "-",
                       "Synchronous Cyclic Position", "Synchronous Cyclic Velocity", "Synchronous Cyclic Current"}));
    // Both start at -1, a value the range does not hold, so a bar that leaves them untouched fails
    // the checks.
    int low = -1;
    int high = -1;
    page->CapacityBar().GetRange(low, high);
    EXPECT_EQ(low, 0);
    // One more than the PDO's capacity of 16 words.
    EXPECT_EQ(high, 17);

    page->SendMessage(WM_COMMAND, kSynchronousCyclicPosition);
    // A 16-bit object fills one row and a 32-bit object two, so five objects give 1 + 2 + 1 + 2 +
    // 1 = 7 word rows below the PDO row. The preset also replaces the drive's own PDO, as the name
    // changes from "Rpdo 1" to "RPDO 1".
    EXPECT_EQ(Rows(page->List()),
              (Strings{"RPDO 1", "   Word 0 - Control Word", "   Word 1 - Target Position",
                       "   Word 2 - Target Position", "   Word 3 - Current Offset", "   Word 4 - Velocity Offset",
                       "   Word 5 - Velocity Offset", "   Word 6 - User Bits"}));
    // Read from row 1 on, past the PDO row. Index and size stand on an object's first word; its
    // further words show "-".
    EXPECT_EQ(Rows(page->List(), CEtherCatPDOMappingPage::kColumnIndex, 1),
              (Strings{"6040:00", "607A:00", "-", "60B2:00", "60B1:00", "-", "2191:01"}));
    EXPECT_EQ(Rows(page->List(), CEtherCatPDOMappingPage::kColumnSize, 1),
              (Strings{"16", "32", "-", "16", "32", "-", "16"}));
    EXPECT_EQ(page->List().GetItemImage(0, 0), 1);
    EXPECT_TRUE(page->IsPageModified());
    // Row 6 is word 5, the second word of Velocity Offset. The bar still shows 7, the words of the
    // whole PDO, not the position of the selected row.
    Select(page->List(), 6);
    EXPECT_EQ(page->CapacityBar().GetPos(), 7);
    EXPECT_FALSE(page->GetDlgItem(CPDOMappingPage::kExportId)->IsWindowVisible());

    page->OnApply();
    // An ASSERT, because the next line takes a reference to the first element.
    ASSERT_EQ(drive->written.size(), 1u);
    const PdoDriveTable::Written& written = drive->written[0];
    EXPECT_EQ(written.type, Receive);
    ASSERT_EQ(written.pdos.size(), 1u);
    const PdoMappingParameters& pdo = written.pdos[0];
    EXPECT_EQ(std::string(pdo.Name), "RPDO 1");
    // The size counts words (7) while NumberOfObjectMappings below counts objects (5); a 32-bit
    // object adds two to the first and one to the second.
    EXPECT_EQ(pdo.SizeOfMapping, 7u);
    EXPECT_EQ(pdo.PdoCommunicationParameters.ParametersValid, 0);
    ASSERT_EQ(pdo.NumberOfObjectMappings, 5u);
    const PdoMappingIDs order[] = {ControlWordMappingID, TargetPositionMappingID, CurrentOffsetMappingID,
                                   VelocityOffsetMappingID, UserBitsMappingID};
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_EQ(pdo.ObjectMappings[k].PdoMappingID, order[k]) << k;
    EXPECT_EQ(written.events.ParametersValid, 0);
    // An accepted write clears the modified state and marks the project once.
    EXPECT_FALSE(page->IsPageModified());
    EXPECT_EQ(services.projectMarks, 1);
    EXPECT_FALSE(page->GetDlgItem(CPDOMappingPage::kExportId)->IsWindowVisible());

    // A refused write: the warning, and the page stays modified.
    page->SendMessage(WM_COMMAND, kProfilePosition);
    // The COM call itself still succeeds; the zero handed out as its Result is what the page has
    // to take as a refusal. The preset before it makes the page modified again, so that there is
    // something to apply.
    fake->SetResult("SetPdoConfiguration", 0);
    page->OnApply();
    // The boxes are counted over the whole test, so exactly one also shows that the accepted write
    // before raised none.
    EXPECT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_TRUE(page->IsPageModified());
}

TEST_F(EtherCatPageTest, TheGroupsShowWhatTheDriveOffersAndExtendIoOnlyWithNetworkObjects)
{
    // Added to the transmit catalogue alone and before the page opens. The transmit tree gains the
    // "Extend I/O" group from it, while the receive tree at the end of the test has no such group.
    drive->canObjects[TransmitMappable].push_back(
        MakeCanObject("Network Digital Inputs Bank 1", 0x20A3, 1, U_INTEGER, NetworkDigitalInputValue0ID));
    auto* tx = OpenPage<CEtherCatTxPDOMappingPage>(kTxView);
    ASSERT_NE(tx, nullptr);
    EXPECT_EQ(tx->GetParentFrame()->GetWindowText(), "TPDO Mapping");
    EXPECT_EQ(TreeGroups(tx->Tree()), (Strings{"Current", "Velocity", "Position", "Voltage", "Temperature",
                                               "Digital I/O", "Drive Status", "Extend I/O"}));
    EXPECT_NE(pdo_test::FindTreeItem(tx->Tree(), "Network Digital Inputs Bank 1"), nullptr);
    // The transmit container reads no event catalogues.
    EXPECT_EQ(tx->GetContainer()->BitObservedCount(), 0u);
    // The preset command numbers are shared by both pages, but here the command builds a transmit
    // mapping: status word, position and digital inputs, 1 + 2 + 2 = 5 words.
    tx->SendMessage(WM_COMMAND, kProfilePosition);
    EXPECT_EQ(Rows(tx->List()),
              (Strings{"TPDO 1", "   Word 0 - Status Word", "   Word 1 - Actual Position",
                       "   Word 2 - Actual Position", "   Word 3 - Digital Inputs", "   Word 4 - Digital Inputs"}));
    tx->OnApply();
    ASSERT_EQ(drive->written.size(), 1u);
    EXPECT_EQ(drive->written[0].type, Transmit);

    auto* rx = OpenPage<CEtherCatRxPDOMappingPage>(kRxView);
    ASSERT_NE(rx, nullptr);
    EXPECT_EQ(TreeGroups(rx->Tree()), (Strings{"Current", "Velocity", "Position", "Digital I/O", "Drive Operation"}));
    EXPECT_FALSE(rx->GetDlgItem(CPDOMappingPage::kExportId)->IsWindowVisible());
}

// Whether an object can move depends on its place among the objects, not on the rows around the
// selected one: each row of a wide object must give the same buttons. Up is off for the first
// object and down for the last.
TEST_F(EtherCatPageTest, MoveButtonsFollowTheRowOfTheSelectedObject)
{
    const MappingSpec cw{ControlWordMappingID};
    const MappingSpec pvt{PvtBufferMappingID};      // 64 bits
    const MappingSpec tp{TargetPositionMappingID};  // 32 bits
    // One selection: the objects mapped in order, the selected row counted from the PDO row at 0,
    // and the expected state of the two move buttons.
    struct Case {
        std::vector<MappingSpec> mapped;
        int row;
        bool up;
        bool down;
    } cases[] = {
        // 16, 64, 32 and 16 bits: rows 1, 2-5, 6-7, 8.
        {{cw, pvt, tp, cw}, 1, false, true},
        {{cw, pvt, tp, cw}, 2, true, true},
        {{cw, pvt, tp, cw}, 3, true, true},
        {{cw, pvt, tp, cw}, 4, true, true},
        {{cw, pvt, tp, cw}, 5, true, true},
        {{cw, pvt, tp, cw}, 6, true, true},
        {{cw, pvt, tp, cw}, 7, true, true},
        {{cw, pvt, tp, cw}, 8, true, false},
        // The 64-bit object first: up on none of its rows.
        {{pvt, cw}, 1, false, true},
        {{pvt, cw}, 2, false, true},
        {{pvt, cw}, 3, false, true},
        {{pvt, cw}, 4, false, true},
        {{pvt, cw}, 5, true, false},
        // The 64-bit object last: its third row has one row after it.
        {{cw, pvt}, 2, true, false},
        {{cw, pvt}, 3, true, false},
        {{cw, pvt}, 4, true, false},
        {{cw, pvt}, 5, true, false},
        // A 32-bit object alone.
        {{tp}, 1, false, false},
        {{tp}, 2, false, false},
        // A lone 16-bit object; a 16-bit object after a 32-bit one.
        {{cw}, 1, false, false},
        {{tp, cw}, 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first id " << c.mapped[0].id << " of " << c.mapped.size() << ", row "
                                        << c.row);
        // Set before the page is opened, since the page shows the mapping the drive holds at that
        // moment; each case therefore opens the page anew.
        drive->pdos[Receive] = {MakePdo("Rpdo 1", 16, true, c.mapped, false)};
        auto* page = OpenPage<CEtherCatRxPDOMappingPage>(kRxView);
        ASSERT_NE(page, nullptr);
        Select(page->List(), c.row);
        EXPECT_TRUE(Enabled(*page, CPDOMappingPage::kRemoveId));
        EXPECT_EQ(Enabled(*page, CPDOMappingPage::kMoveUpId), c.up);
        EXPECT_EQ(Enabled(*page, CPDOMappingPage::kMoveDownId), c.down);
        // Row 0 is the PDO itself, which can be neither moved nor removed. Selecting it after an
        // object row also shows that the buttons are switched off again.
        Select(page->List(), 0);
        EXPECT_FALSE(Enabled(*page, CPDOMappingPage::kRemoveId));
        EXPECT_FALSE(Enabled(*page, CPDOMappingPage::kMoveUpId));
        EXPECT_FALSE(Enabled(*page, CPDOMappingPage::kMoveDownId));
    }
}

// The control word starts in row 1 and trades places with a two-word object, so the selection has
// to go 1 + 2 = 3 rows down the list to stay on it, not to the next row.
TEST_F(EtherCatPageTest, MovingAWideObjectMovesTheSelectionByItsWords)
{
    drive->pdos[Receive] = {MakePdo("Rpdo 1", 16, true, {{ControlWordMappingID}, {TargetPositionMappingID}}, false)};
    auto* page = OpenPage<CEtherCatRxPDOMappingPage>(kRxView);
    ASSERT_NE(page, nullptr);
    Select(page->List(), 1);
    page->MoveSelectedObjectDown();
    EXPECT_EQ(Rows(page->List()), (Strings{"Rpdo 1", "   Word 0 - Target Position", "   Word 1 - Target Position",
                                           "   Word 2 - Control Word"}));
    EXPECT_EQ(page->GetSelectedRow(), 3);
    EXPECT_TRUE(page->IsPageModified());
}

TEST_F(EtherCatPageTest, WithoutExclusiveAccessNoPresetAndNoButtons)
{
    // Access is withdrawn before the page opens. Selecting a row must then enable no button,
    // whichever row it is, while the capacity bar goes on showing 1 + 4 + 1 = 6 words.
    services.exclusive = false;
    drive->pdos[Receive] = {
        MakePdo("Rpdo 1", 16, true, {{ControlWordMappingID}, {PvtBufferMappingID}, {UserBitsMappingID}}, false)};
    auto* page = OpenPage<CEtherCatRxPDOMappingPage>(kRxView);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(Enabled(*page, CPDOMappingPage::kLoadPresetId));
    for (int row = 0; row < page->List().GetItemCount(); ++row) {
        SCOPED_TRACE(row);
        Select(page->List(), row);
        EXPECT_FALSE(Enabled(*page, CPDOMappingPage::kRemoveId));
        EXPECT_FALSE(Enabled(*page, CPDOMappingPage::kMoveUpId));
        EXPECT_FALSE(Enabled(*page, CPDOMappingPage::kMoveDownId));
        EXPECT_EQ(page->CapacityBar().GetPos(), 6);
    }
    EXPECT_FALSE(page->GetDlgItem(CPDOMappingPage::kExportId)->IsWindowVisible());
}

TEST_F(EtherCatPageTest, WithoutACatalogueTheGroupsStayEmptyAndAFailedWriteIsReported)
{
    // Empties the catalogue in both directions. The status word stays mapped on the drive, so the
    // test separates what is mapped from what the catalogue can name.
    drive->canObjects.clear();
    drive->pdos[Transmit] = {MakePdo("Tpdo 1", 16, true, {{StatusWordMappingID}}, false)};
    auto* page = OpenPage<CEtherCatTxPDOMappingPage>(kTxView);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TreeGroups(page->Tree()),
              (Strings{"Current", "Velocity", "Position", "Voltage", "Temperature", "Digital I/O", "Drive Status"}));
    // Walks the top-level groups by their siblings; a group without objects has no child item.
    for (HTREEITEM group = page->Tree().GetRootItem(); group; group = page->Tree().GetNextSiblingItem(group))
        EXPECT_EQ(page->Tree().GetChildItem(group), nullptr) << page->Tree().GetItemText(group);
    // The status word the catalogue does not name is left out: the PDO row alone.
    EXPECT_EQ(Rows(page->List()), (Strings{"Tpdo 1"}));
    EXPECT_TRUE(boxes->ShownBoxes().empty());

    // A preset made up wholly of objects the catalogue lacks still replaces the PDO, leaving "TPDO
    // 1" with no words.
    page->SendMessage(WM_COMMAND, kProfilePosition);
    EXPECT_EQ(Rows(page->List()), (Strings{"TPDO 1"}));
    // A fatal failure inside the helper returns from the helper alone; the macro makes it end this
    // test as well.
    ASSERT_NO_FATAL_FAILURE(ExpectRefusedWriteWarns(*page));
}

// Works on the container without a page or fixture, which lets the test call LoadPreset before and
// after PreparePresets, an order the page tests do not reach.
TEST(EtherCatContainer, PresetsNeedPreparingAndSkipWhatTheDriveLacks)
{
    // Declared first and so released last, after the drive table and the container that work with
    // the fake.
    CComPtr<IPellix> pellix;
    ASSERT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&pellix)));
    PdoDriveTable drive(*static_cast<FakePellix*>(pellix.p));
    drive.canObjects[ReceiveMappable] = {
        MakeCanObject("Control Word", 0x6040, 0, U_INTEGER, ControlWordMappingID),
        MakeCanObject("User Bits", 0x2001, 3, U_INTEGER, UserBitsMappingID),
    };
    CEtherCatRxPDOObjectDataContainer container(pellix, nullptr);
    container.LoadCatalogues();
    container.LoadPreset(1);  // no presets prepared yet: the PDO alone
    ASSERT_EQ(container.PdoCount(), 1u);
    EXPECT_EQ(container.GetPdo(0)->ObjectCount(), 0u);
    container.PreparePresets();
    // Of the preset's control word, target position and user bits, the catalogue offers the first
    // and the last. The missing one leaves no gap, so User Bits becomes entry 1 of 2.
    container.LoadPreset(1);  // Target Position is not offered
    CPDO* pdo = container.GetPdo(0);
    EXPECT_EQ(pdo->name, "RPDO 1");
    EXPECT_EQ(pdo->capacity, 16u);
    EXPECT_FALSE(pdo->byteUnits);
    EXPECT_TRUE(pdo->configurable);
    EXPECT_TRUE(pdo->enabled);
    EXPECT_FALSE(pdo->rtrAllowed);
    EXPECT_EQ(pdo->cobIdText, "0");
    ASSERT_EQ(pdo->ObjectCount(), 2u);
    EXPECT_EQ(pdo->EntryAt(1)->object->name, "User Bits");
    // The menu's presets are numbered 0 to 6, so 7 names none. The container is left with a PDO
    // without objects, and that PDO is fetched again instead of being read through the pointer
    // from before the load.
    container.LoadPreset(7);
    EXPECT_EQ(container.GetPdo(0)->ObjectCount(), 0u);
}

}  // namespace
