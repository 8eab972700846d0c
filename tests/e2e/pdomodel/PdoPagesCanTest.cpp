// The CANopen PDO mapping pages through the real drive-access object and a
// simulated CANopen drive (node 5) on the virtual CAN bus, in the window
// layer's test frame.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "EditingFixture.h"
#include "FrameFixture.h"
#include "app/connection/CANOpenRxPDOMappingPage.h"
#include "app/connection/CANOpenTxPDOMappingPage.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/ScriptedFileDialog.h"
#include "tests/e2e/pdomodel/PdoPagesCanFixture.h"

namespace {

using pdo_test::Select;
using pdorig::Le;

// What the CiA 306 checker of the export tests says of a file.
std::string CheckDcf(const std::string& path)
{
    // QVX_PYTHON3 must be a string literal, because it is joined to its neighbours by adjacency.
    // The 2>&1 brings the script's error text into the pipe, so a failed check shows its reason in
    // the compared output.
    const std::string command = std::string("'" QVX_PYTHON3 "' ") + QVX_DCF_CHECK_SCRIPT + " '" + path + "' 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        ::pclose(pipe);
    }
    // When popen fails the string stays empty. That differs from the "OK\n" the test expects, so a
    // checker that could not start counts as a failure.
    return output;
}

// SetUp registers a page under its id and OpenPage finds it by the same id, so the two values must
// stay different.
constexpr UINT kRxView = 641;
constexpr UINT kTxView = 642;

class PdoPagesOnCan : public pdorig::PdoPagesCanFixture {
protected:
    void SetUp() override
    {
        PdoPagesCanFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone. Without this check
        // the pages would be added with no connected drive behind them.
        ASSERT_FALSE(HasFatalFailure());
        AddPage(kRxView, RUNTIME_CLASS(CCANOpenRxPDOMappingPage));
        AddPage(kTxView, RUNTIME_CLASS(CCANOpenTxPDOMappingPage));
    }

    // Compares the whole text of column 0. Mapped objects are indented by three spaces, so "Tpdo
    // 26" matches the PDO's own row. Answers -1 when no row matches.
    static int RowOf(CListCtrl& list, const std::string& text)
    {
        for (int i = 0; i < list.GetItemCount(); ++i) {
            if (list.GetItemText(i, 0) == text)
                return i;
        }
        return -1;
    }
    static std::vector<std::string> RowsFrom(CListCtrl& list, int first) { return pdo_test::Rows(list, 0, first); }
    // Copies the tree's object and pastes it into the list, by the keys.
    void CopyAndPaste(CPDOMappingPage& page, const std::string& object)
    {
        // The qualifier is needed because this two-argument member hides the base function of the
        // same name.
        PdoPagesCanFixture::CopyAndPaste(page.Tree(), object, page.List());
    }
    // TPDO 26 of the page emptied, then given User Bits and Actual Position.
    void MapTpdo26(CCANOpenTxPDOMappingPage& page)
    {
        CListCtrl& list = page.List();
        const int pdoRow = RowOf(list, "Tpdo 26");
        ASSERT_GE(pdoRow, 0);
        // Each removal moves the next row up to pdoRow + 1, so the same index is removed until the
        // PDO's row is the last. This relies on Tpdo 26 being the last PDO in the list.
        while (pdoRow + 1 < list.GetItemCount()) {
            Select(list, pdoRow + 1);
            page.RemoveSelectedObject();
        }
        CopyAndPaste(page, "User Bits");
        CopyAndPaste(page, "Actual Position");
    }
};

TEST_F(PdoPagesOnCan, Tpdo26MappedAndSetOnTheTransmitPageReachesTheNodeAndReadsBack)
{
    auto* page = OpenPage<CCANOpenTxPDOMappingPage>(kTxView);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(editing_test::ActivateWindow(frame->GetMainWindow()));
    CListCtrl& list = page->List();
    int pdoRows = 0;
    // Item data 0 marks a PDO's own row, so the sum counts PDOs and skips the objects mapped under
    // them.
    for (int i = 0; i < list.GetItemCount(); ++i)
        pdoRows += list.GetItemData(i) == 0 ? 1 : 0;
    EXPECT_EQ(pdoRows, 10);

    MapTpdo26(*page);
    const int pdoRow = RowOf(list, "Tpdo 26");
    EXPECT_EQ(RowsFrom(list, pdoRow), (std::vector<std::string>{"Tpdo 26", "   User Bits", "   Actual Position"}));
    Select(list, pdoRow);
    // GetPdo counts from 0: index 9 is the last of the ten PDOs counted above.
    ASSERT_EQ(page->GetShownPdo(), page->GetContainer()->GetPdo(9));
    // Setting a control's text runs no handler here, so the test calls the handler after each
    // change. The text is read as hexadecimal: "285" reaches the drive as 0x285.
    page->SetDlgItemText(CCANOpenPDOMappingPage::kCobIdId, "285");
    page->OnCobIdKillFocus();
    page->GetDlgItemAs<CComboBox>(CCANOpenPDOMappingPage::kTypeId)->SetCurSel(SyncCyclic);
    page->OnTransmissionTypeChanged();
    page->SetDlgItemText(CCANOpenPDOMappingPage::kPeriodId, "10");
    page->OnPeriodKillFocus();
    page->GetDlgItemAs<CButton>(CCANOpenPDOMappingPage::kPdoEnabledId)->SetCheck(BST_CHECKED);
    page->OnPdoEnabledClicked();
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    page->OnApply();
    EXPECT_FALSE(page->IsPageModified());
    EXPECT_TRUE(boxes->ShownBoxes().empty()) << boxes->ShownBoxes().front().text;

    // In a transmit PDO's COB-ID, bit 30 set means that remote requests are not allowed. With
    // rtrAllowed false the node must hold 0x40000285.
    const uint32_t rtr = page->GetShownPdo()->rtrAllowed ? 0 : 0x40000000u;
    // PDO 26 is offset 25, or 0x19: its communication parameters are at 0x1819 and its mapping at
    // 0x1A19.
    EXPECT_EQ(drive.Object(0x1819, 1), Le(0x285 | rtr, 4));
    EXPECT_EQ(drive.Object(0x1819, 2), Le(10, 1));
    EXPECT_EQ(drive.Object(0x1A19, 0), Le(2, 1));
    // A mapping entry packs index, subindex and bit length: 0x60640020 is object 0x6064, subindex
    // 0, 0x20 = 32 bits.
    EXPECT_EQ(drive.Object(0x1A19, 2), Le(0x60640020, 4));

    auto* again = OpenPage<CCANOpenTxPDOMappingPage>(kTxView);
    ASSERT_NE(again, nullptr);
    const int row = RowOf(again->List(), "Tpdo 26");
    EXPECT_EQ(RowsFrom(again->List(), row),
              (std::vector<std::string>{"Tpdo 26", "   User Bits", "   Actual Position"}));
    EXPECT_EQ(again->List().GetItemText(row, 2), "285");
    EXPECT_EQ(again->List().GetItemText(row, 3), "Sync Cyclic");
    EXPECT_EQ(again->List().GetItemText(row, 4), "10");

    // The node refuses the mapping: the warning, and the page stays modified.
    drive.Node().AbortWrites(0x1A19, drivesim::CanOpenNode::kAbortNotStored);
    Select(again->List(), row + 1);
    again->RemoveSelectedObject();
    again->OnApply();
    drive.Node().AbortWrites(0x1A19, 0);
    // No box was shown during the first apply, so exactly one box here belongs to the refused
    // mapping.
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text,
              "Could not write mapping to the drive.\n Ensure the node's communication state is stop.");
    EXPECT_TRUE(again->IsPageModified());
}

TEST_F(PdoPagesOnCan, DriveDefaultsOnTheReceivePageWriteTheTwoEntriesBeforeTheMapping)
{
    drive.GiveNodeId();
    auto* page = OpenPage<CCANOpenRxPDOMappingPage>(kRxView);
    ASSERT_NE(page, nullptr);
    page->SendMessage(WM_COMMAND, CCANOpenPDOMappingPage::kDriveDefaults);
    // The log is cleared after the defaults were chosen, so written[0] and written[1] are the
    // first writes of the apply itself.
    drive.Node().ClearHeard();
    page->OnApply();
    EXPECT_FALSE(page->IsPageModified());
    const std::vector<pdorig::WrittenObject> written = drive.WrittenObjects();
    ASSERT_GT(written.size(), 2u);
    // 0x490014 and 0x4A001D are the COB-ID and transmission type of RPDO 26.
    EXPECT_EQ(written[0], (pdorig::WrittenObject{0x1419, 1}));
    EXPECT_EQ(written[1], (pdorig::WrittenObject{0x1419, 2}));
    EXPECT_EQ(drive.Object(0x1419, 2), Le(254, 1));
    // The search starts behind the two checked entries and accepts an index from 0x1400 to 0x1BFF,
    // the range of the PDO communication and mapping objects.
    const auto mapping = std::find_if(written.begin() + 2, written.end(), [](const pdorig::WrittenObject& w) {
        return w.first >= 0x1400 && w.first < 0x1C00;
    });
    EXPECT_NE(mapping, written.end()) << "the mapping follows";

    // "Profile Velocity" from the node id 5.
    page->SendMessage(WM_COMMAND, CCANOpenPDOMappingPage::kProfileVelocity);
    page->OnApply();
    auto* tx = OpenPage<CCANOpenTxPDOMappingPage>(kTxView);
    ASSERT_NE(tx, nullptr);
    tx->SendMessage(WM_COMMAND, CCANOpenPDOMappingPage::kProfileVelocity);
    tx->OnApply();
    // The node id is added to a base: 0x400 + 5 = 0x405 for receive and 0x380 + 5 = 0x385 for
    // transmit.
    EXPECT_EQ(drive.Object(0x1403, 1), Le(0x405, 4));
    EXPECT_EQ(drive.Object(0x1803, 1), Le(0x385, 4));

    // The export after an apply: the server writes the device configuration file.
    auto files = std::make_shared<ScriptedFileDialog>();
    // The scripted dialog answers with the path in place of a user. The former service is put back
    // before the next ASSERT, which could otherwise return early and leave the scripted one
    // installed.
    auto previous = SetFileDialogService(files);
    const std::string path = drive.folder_.Prefix() + "node5.dcf";
    files->Answer(path);
    EXPECT_TRUE(tx->GetDlgItem(CPDOMappingPage::kExportId)->IsWindowEnabled());
    tx->ExportDcf();
    SetFileDialogService(previous);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(CheckDcf(path), "OK\n");
}

}  // namespace
