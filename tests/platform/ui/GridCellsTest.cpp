// Grid cells of other kinds than text: drop-down list, editable combo, check
// box and image, changed by the user and read back by the owner.

#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTest>

#include "UiTestSupport.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/GridCtrl.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/VisualManager.h"

namespace {

// Edits a grid with clicks and keys as a user would and checks what its owner learns of it. When
// an edit ends, the grid notifies the dialog, which reads the cell back and appends a line to
// changes; values set by program calls add none, so the list holds user edits alone. The second
// test grabs cells as images and counts pixels of the expected colours while the application's
// look is switched back and forth.
constexpr DlgControl kEventControls[] = {
    dlg::CONTROL("", 2003, CtlKind::Grid, 0, 5, 5, 260, 100),
};
constexpr DlgTemplate kEventTemplate{546, "Events",      0, 0, 270, 110, WS_POPUP | WS_CAPTION, "MS Shell Dlg",
                                     8,   kEventControls};

// The owner reads a cell when its edit ends.
class CEventsDialog : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    CGridCtrl m_grid;
    // One entry per finished edit, as row, column and new value, such as "1,0 Disable".
    std::vector<std::string> changes;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_grid.SubclassDlgItem(2003, this);
        m_grid.SetColumnCount(4);
        m_grid.SetRowCount(3);
        m_grid.SetFixedRowCount(1);
        // Row 0 is the fixed header, so the editable cells start at row 1. Column 3 gets no
        // special kind here; the tests use it for images and plain text.
        for (int r = 1; r < 3; ++r) {
            m_grid.SetCellCombo(r, 0, {"Ignore", "Warn", "Disable"});
            m_grid.SetItemText(r, 0, "Ignore");
            // CBS_DROPDOWN makes this combo accept typed text, while the one in column 0, made
            // without it, offers its options only.
            m_grid.SetCellCombo(r, 1, {"10", "100"}, CBS_DROPDOWN);
            m_grid.SetItemText(r, 1, "10");
            // Row 1 starts unchecked and row 2 checked.
            m_grid.SetCellCheck(r, 2, r == 2);
        }
        return TRUE;
    }
    void OnEndEdit(NMHDR* pNMHDR, LRESULT*)
    {
        auto* nm = reinterpret_cast<NM_GRIDVIEW*>(pNMHDR);
        // A check cell is reported by its state, the other kinds by their text.
        const std::string value = m_grid.IsCheckCell(nm->iRow, nm->iColumn)
                                      ? (m_grid.GetCellCheck(nm->iRow, nm->iColumn) ? "checked" : "unchecked")
                                      : m_grid.GetItemText(nm->iRow, nm->iColumn);
        changes.push_back(std::to_string(nm->iRow) + "," + std::to_string(nm->iColumn) + " " + value);
    }
};

BEGIN_MESSAGE_MAP(CEventsDialog, CDialog)
ON_NOTIFY(GVN_ENDLABELEDIT, 2003, &CEventsDialog::OnEndEdit)
END_MESSAGE_MAP()

class GridCellsTest : public UiTest {};

TEST_F(GridCellsTest, UserChangesDropDownComboAndCheckCellsAndTheOwnerReadsThem)
{
    CEventsDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(kEventTemplate));
    ASSERT_TRUE(ActivateWindow(dlg.GetWidget()));
    CGridCtrl& grid = dlg.m_grid;
    QTableWidget* table = grid.Table();
    EXPECT_TRUE(dlg.changes.empty()) << "the program's own settings are not changes";

    // The drop-down list offers the options only.
    const QRect list = table->visualItemRect(table->item(1, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, list.center());
    // The double click opens the in-place editor that is fetched next.
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, list.center());
    auto* combo = qobject_cast<QComboBox*>(grid.GetInPlaceEditor());
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Ignore"));
    // Two steps down lead from "Ignore" over "Warn" to "Disable", and Return commits the choice.
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_TRUE(WaitUntil([&] { return !dlg.changes.empty(); }));
    EXPECT_EQ(grid.GetItemText(1, 0), "Disable");

    // The editable combo takes typed text.
    ASSERT_TRUE(grid.EditCell(2, 1));
    // The editor is fetched again because the earlier pointer belongs to an edit that has ended.
    combo = qobject_cast<QComboBox*>(grid.GetInPlaceEditor());
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEditable());
    // With the old "10" selected, the typed digits replace it instead of being added to it. 250 is
    // not among the options and is accepted all the same.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), "250");
    grid.EndEditing();
    EXPECT_EQ(grid.GetItemText(2, 1), "250");

    // A click on the check box flips it.
    const QRect check = table->visualItemRect(table->item(1, 2));
    // The style decides where in the cell the check box is drawn. The option must carry
    // HasCheckIndicator, or the style reserves no room for a box and there is no rectangle to aim
    // at.
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.rect = check;
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, table);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    EXPECT_TRUE(grid.GetCellCheck(1, 2));
    // Row 2 was checked from the start, so this shows that the click on row 1 left it alone.
    EXPECT_TRUE(grid.GetCellCheck(2, 2));
    grid.SetCellCheck(2, 2, FALSE);  // the program's change is not the user's
    EXPECT_EQ(dlg.changes, (std::vector<std::string>{"1,0 Disable", "2,1 250", "1,2 checked"}));

    // A read-only check cell does not change.
    grid.SetItemState(1, 2, GVIS_READONLY);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    EXPECT_TRUE(grid.GetCellCheck(1, 2));
    EXPECT_EQ(dlg.changes.size(), 3u);

    // Image cells show an image of the grid's list.
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 2, 2));
    // The strip is two images wide, so adding it fills indexes 0 and 1. Add returns the first of
    // them, and SetItemImage below uses the second.
    QImage strip(32, 16, QImage::Format_ARGB32);
    strip.fill(Qt::red);
    ASSERT_EQ(images.Add(strip), 0);
    grid.SetImageList(&images);
    ASSERT_TRUE(grid.SetItemImage(2, 3, 1));
    EXPECT_EQ(grid.GetItemImage(2, 3), 1);
    EXPECT_FALSE(table->item(2, 3)->icon().isNull());
    // -1 stands for a cell without an image.
    EXPECT_EQ(grid.GetItemImage(1, 3), -1);
    // The image list is declared after the dialog and so is destructed first; closing the window
    // here ends the grid's use of it in time.
    dlg.DestroyWindow();
}

// A grid the program gave a light background stays readable on the dark
// look, and its header cells follow every change of look.
TEST_F(GridCellsTest, CellsReadInEveryLookAndHeadersFollowTheLook)
{
    CEventsDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(kEventTemplate));
    ASSERT_TRUE(ActivateWindow(dlg.GetWidget()));
    CGridCtrl& grid = dlg.m_grid;
    QTableWidget* table = grid.Table();
    grid.SetBkColor(RGB(255, 255, 255));
    grid.SetItemText(1, 3, "8888");
    grid.SetItemText(0, 3, "8888");
    const auto cell = [&](int row, int column) {
        // Pending events are handled first, so that the grab shows the cell after the change of
        // look has taken effect.
        PumpEvents();
        return table->viewport()->grab(table->visualItemRect(table->item(row, column))).toImage();
    };
    CVisualManager& looks = CVisualManager::Instance();
    // Each look comes up twice, which covers the switch in both directions and the return to a
    // look used before. The manager is shared by the whole process and is left on Standard.
    for (VisualLook look : {VisualLook::Black, VisualLook::Standard, VisualLook::Black, VisualLook::Standard}) {
        looks.SetLook(look);
        const QPalette palette = CVisualManager::PaletteFor(look);
        const QImage body = cell(1, 3);
        EXPECT_GT(PixelsOf(body, Qt::black), 3) << "dark text on the grid's white, look " << static_cast<int>(look);
        const QImage header = cell(0, 3);
        // The background must fill more than half of the header cell. For text a few pixels are
        // enough, because smoothed glyph edges are blends and do not match the pure colour.
        EXPECT_GT(PixelsOf(header, palette.color(QPalette::Button)), header.width() * header.height() / 2)
            << "the header in the look's button colour, look " << static_cast<int>(look);
        EXPECT_GT(PixelsOf(header, palette.color(QPalette::ButtonText)), 3) << static_cast<int>(look);
    }
    EXPECT_TRUE(faults.empty());
}

}  // namespace
