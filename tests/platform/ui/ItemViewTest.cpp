/*
 * Exercises the image list and the tree, report list and grid controls, checking both what the
 * controls return and what they tell their parent. The item view tests share one dialog built from
 * a static template; it copies each WM_NOTIFY it receives into a record and answers with a result
 * the test can set. A test drives a control by its own calls or by simulated mouse clicks on the
 * Qt widget beneath it, then reads the records by code. Because records pile up, a test clears
 * them before a step whose notifications it wants to count.
 */
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "UiTestSupport.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/GridCtrl.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/TreeCtrl.h"

namespace {

// The ids 2001 to 2003 tie this table to the rest: the tests fetch the controls by them, and
// OnNotify picks the structure to read by them. The tree is kept narrow, at 100 units, and the
// label test needs it to be narrower than its long label.
constexpr DlgControl kViewControls[] = {
    dlg::CONTROL("", 2001, CtlKind::Tree, TVS_HASBUTTONS | TVS_LINESATROOT, 5, 5, 100, 100),
    dlg::CONTROL("", 2002, CtlKind::ListView, LVS_REPORT, 110, 5, 150, 100),
    dlg::CONTROL("", 2003, CtlKind::Grid, 0, 5, 110, 255, 100),
};
constexpr DlgTemplate kViewTemplate{503, "Views",      0, 0, 270, 220, WS_POPUP | WS_CAPTION, "MS Shell Dlg",
                                    8,   kViewControls};

// Records WM_NOTIFY traffic and answers with a chosen result.
class CNotifyDialog : public CDialog {
public:
    CNotifyDialog() : CDialog(kViewTemplate) {}
    // One notification, held by value because the structure behind lParam belongs to the sender
    // and need not outlive the call. At most one of tree, list and grid is filled; the others stay
    // zeroed.
    struct Seen {
        int id;
        UINT code;
        NMTREEVIEW tree;
        NMLISTVIEW list;
        NM_GRIDVIEW grid;
    };
    std::vector<Seen> seen;
    // Goes back as the result of each notification. At 0 the grid's edits go ahead; at -1 the grid
    // refuses to begin an edit, or drops the new text at its end.
    LRESULT answer = 0;

    // Returns copies in order of arrival, so index 0 is the oldest match since the last clear. The
    // vector is a temporary at most call sites: copy an element out of it, as byProgram does,
    // rather than keep a reference.
    std::vector<Seen> Codes(UINT code) const
    {
        std::vector<Seen> out;
        for (const Seen& s : seen) {
            if (s.code == code)
                out.push_back(s);
        }
        return out;
    }

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // The header comes first in each of these structures, so the code can be read before the
        // full type is known.
        Seen s{static_cast<int>(wParam), hdr->code, {}, {}, {}};
        // The tree's NM_ codes carry only the header.
        if (wParam == 2001 && hdr->code >= TVN_BEGINDRAG && hdr->code <= TVN_SELCHANGING) {
            // The range test works on unsigned codes that count downwards, which is why
            // TVN_BEGINDRAG is the lower bound and TVN_SELCHANGING the upper one.
            s.tree = *reinterpret_cast<NMTREEVIEW*>(lParam);
        }
        // Focus notifications bring a bare NMHDR; copying a whole NMLISTVIEW from one would read
        // past its end.
        if (wParam == 2002 && hdr->code != NM_SETFOCUS && hdr->code != NM_KILLFOCUS) {
            s.list = *reinterpret_cast<NMLISTVIEW*>(lParam);
        }
        if (wParam == 2003 && hdr->code != NM_SETFOCUS && hdr->code != NM_KILLFOCUS) {
            s.grid = *reinterpret_cast<NM_GRIDVIEW*>(lParam);
        }
        seen.push_back(s);
        *pResult = answer;
        // TRUE marks the notification as handled, so that the answer in pResult counts.
        return TRUE;
    }
};

class ItemViewTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(dlg.CreateIndirect(kViewTemplate));
        ASSERT_TRUE(ActivateWindow(dlg.GetWidget()));
        // Creating and activating the dialog may already have sent focus notifications; each test
        // starts with an empty record.
        dlg.seen.clear();
    }
    void TearDown() override
    {
        // The window goes while the base fixture is still set up, hence the reverse order of
        // SetUp.
        dlg.DestroyWindow();
        UiTest::TearDown();
    }
    CNotifyDialog dlg;
};

// Two 16 by 16 images side by side on magenta, the mask colour. The left one has a blue square
// from 4 to 11 in both directions; the right one is plain magenta and so wholly transparent once
// masked.
QImage Strip()
{
    QImage strip(32, 16, QImage::Format_RGB32);
    strip.fill(qRgb(255, 0, 255));
    for (int y = 4; y < 12; ++y) {
        for (int x = 4; x < 12; ++x)
            strip.setPixel(x, y, qRgb(0, 0, 255));
    }
    return strip;
}

}  // namespace

TEST(ImageListTest, AStripBecomesImagesWithTheMaskTransparent)
{
    EnsureApplication();
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 2));
    EXPECT_EQ(images.Add(Strip(), RGB(255, 0, 255)), 0);
    // Add returns the index of the first image it made. Each strip gives 32 / 16 = 2 images, so
    // the second call starts at 2 and the count ends at 4.
    EXPECT_EQ(images.Add(Strip(), RGB(255, 0, 255)), 2);
    EXPECT_EQ(images.GetImageCount(), 4);
    const QImage first = images.GetPixmap(0).toImage();
    // Pixel (0, 0) is backdrop and must have lost its alpha, while (5, 5) lies in the blue square
    // and must stay opaque.
    EXPECT_EQ(qAlpha(first.pixel(0, 0)), 0);
    EXPECT_EQ(first.pixel(5, 5), qRgb(0, 0, 255));
    // The valid indices are 0 to 3; one past the end gives a null pixmap.
    EXPECT_TRUE(images.GetPixmap(4).isNull());
}

TEST_F(ItemViewTest, TreeKeepsDataAndImagesAndReportsSelections)
{
    auto* tree = dlg.GetDlgItemAs<CTreeCtrl>(2001);
    ASSERT_NE(tree, nullptr);
    CImageList images;
    images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 2);
    images.Add(Strip(), RGB(255, 0, 255));
    tree->SetImageList(&images);
    const HTREEITEM drive = tree->InsertItem("Drive", 0, 1);
    const HTREEITEM motor = tree->InsertItem("Motor", 0, 1, drive);
    const HTREEITEM loops = tree->InsertItem("Loops", 0, 1, drive);
    // TVI_FIRST puts the new item ahead of its siblings, so the children read Axis, Motor, Loops
    // whatever the order of insertion.
    const HTREEITEM first = tree->InsertItem("Axis", 1, 1, drive, TVI_FIRST);
    tree->SetItemData(loops, 140);
    EXPECT_EQ(tree->GetRootItem(), drive);
    EXPECT_EQ(tree->GetChildItem(drive), first);
    EXPECT_EQ(tree->GetNextSiblingItem(first), motor);
    EXPECT_EQ(tree->GetNextItem(loops, TVGN_PREVIOUS), motor);
    EXPECT_EQ(tree->GetParentItem(loops), drive);
    EXPECT_EQ(tree->GetCount(), 4u);
    EXPECT_FALSE(CTreeCtrl::ItemOf(motor)->icon(0).isNull());

    tree->Expand(drive, TVE_EXPAND);
    ASSERT_EQ(dlg.Codes(TVN_ITEMEXPANDED).size(), 1u);
    EXPECT_EQ(dlg.Codes(TVN_ITEMEXPANDING).size(), 1u);

    tree->SelectItem(loops);
    ASSERT_EQ(dlg.Codes(TVN_SELCHANGED).size(), 1u);
    const NMTREEVIEW byProgram = dlg.Codes(TVN_SELCHANGED)[0].tree;
    // A selection made by the program is reported too, but with an action that names neither mouse
    // nor keyboard.
    EXPECT_EQ(byProgram.action, TVC_UNKNOWN);
    EXPECT_EQ(byProgram.itemNew.hItem, loops);
    EXPECT_EQ(byProgram.itemNew.lParam, 140);

    CRect r;
    // TRUE asks for the rectangle of the label alone, so a point 2 pixels inside its left edge
    // must hit the item.
    ASSERT_TRUE(tree->GetItemRect(motor, &r, TRUE));
    UINT flags = 0;
    EXPECT_EQ(tree->HitTest(CPoint(r.left + 2, (r.top + r.bottom) / 2), &flags), motor);
    EXPECT_TRUE(flags & TVHT_ONITEM);
    EXPECT_EQ(tree->HitTest(CPoint(r.left + 2, 1000), &flags), nullptr);
    EXPECT_EQ(flags, TVHT_NOWHERE);

    dlg.seen.clear();
    QTreeWidget* widget = tree->Tree();
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {},
                      widget->visualItemRect(CTreeCtrl::ItemOf(motor)).center());
    ASSERT_EQ(dlg.Codes(TVN_SELCHANGED).size(), 1u);
    // The old item is still the one selected by the program above; clearing the records did not
    // touch the selection.
    EXPECT_EQ(dlg.Codes(TVN_SELCHANGED)[0].tree.itemOld.hItem, loops);
    EXPECT_EQ(dlg.Codes(TVN_SELCHANGED)[0].tree.itemNew.hItem, motor);
    EXPECT_EQ(dlg.Codes(NM_CLICK).size(), 1u);
    EXPECT_EQ(tree->GetSelectedItem(), motor);
    // The image list is a local and dies before TearDown destroys the tree, so the tree has to let
    // go of it here.
    tree->SetImageList(nullptr);
}

TEST_F(ItemViewTest, TreeShowsLabelsWiderThanItselfWholeAndScrollsSideways)
{
    auto* tree = dlg.GetDlgItemAs<CTreeCtrl>(2001);
    ASSERT_NE(tree, nullptr);
    const HTREEITEM motion = tree->InsertItem("Motion");
    tree->InsertItem("Sequence 1 - a label wider than the control", 0, 0, motion);
    tree->Expand(motion, TVE_EXPAND);
    QTreeWidget* widget = tree->Tree();
    dlg.ShowWindow(SW_SHOW);
    QApplication::processEvents();
    // QTreeView makes this function protected, while the base class has it public; hence the cast.
    const int labels = static_cast<QAbstractItemView*>(widget)->sizeHintForColumn(0);
    // Guards the premise: if the label fitted the viewport, the checks below would prove nothing
    // about scrolling.
    ASSERT_GT(labels, widget->viewport()->width());
    EXPECT_GE(widget->columnWidth(0), labels);
    EXPECT_EQ(widget->textElideMode(), Qt::ElideNone);
    EXPECT_GT(widget->horizontalScrollBar()->maximum(), 0);
}

TEST_F(ItemViewTest, ReportListHasColumnsSubItemsAndReportsStateChanges)
{
    auto* list = dlg.GetDlgItemAs<CListCtrl>(2002);
    ASSERT_NE(list, nullptr);
    CImageList images;
    images.Create(16, 16, ILC_COLOR32, 2, 2);
    images.Add(Strip());
    list->SetImageList(&images, LVSIL_SMALL);
    list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_SUBITEMIMAGES);
    EXPECT_EQ(list->InsertColumn(0, "Object", LVCFMT_LEFT, 80), 0);
    EXPECT_EQ(list->InsertColumn(1, "Size", LVCFMT_RIGHT, 40), 1);
    // Inserting at 1 pushes "Size" on to column 2, so the order becomes Object, Name, Size. The
    // texts set below rely on that.
    EXPECT_EQ(list->InsertColumn(1, "Name"), 1);
    for (int i = 0; i < 3; ++i) {
        const int item = list->InsertItem(i, "0x60" + std::to_string(40 + i));
        list->SetItemText(item, 1, "Object " + std::to_string(i));
        list->SetItemText(item, 2, std::to_string(8 * (i + 1)));
        list->SetItemData(item, 1000 + i);
    }
    // The mask names the image alone, so the null text is not applied and the "16" in this cell
    // stays.
    list->SetItem(1, 2, LVIF_IMAGE, nullptr, 1, 0, 0, 0);
    EXPECT_EQ(list->GetColumnCount(), 3);
    EXPECT_EQ(list->GetItemText(2, 1), "Object 2");
    EXPECT_EQ(list->GetItemText(2, 2), "24");
    EXPECT_EQ(list->GetItemData(1), 1001u);
    EXPECT_EQ(list->GetItemImage(1, 2), 1);
    EXPECT_FALSE(list->Tree()->topLevelItem(1)->icon(2).isNull());
    EXPECT_TRUE(dlg.Codes(LVN_ITEMCHANGED).empty()) << "filling the list changes no state";

    list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(dlg.Codes(LVN_ITEMCHANGED).size(), 1u);
    EXPECT_EQ(dlg.Codes(LVN_ITEMCHANGED)[0].list.iItem, 0);
    EXPECT_TRUE(dlg.Codes(LVN_ITEMCHANGED)[0].list.uNewState & LVIS_SELECTED);
    EXPECT_FALSE(dlg.Codes(LVN_ITEMCHANGED)[0].list.uOldState & LVIS_SELECTED);

    dlg.seen.clear();
    QTreeWidget* widget = list->Tree();
    const QRect row2 = widget->visualItemRect(widget->topLevelItem(2));
    const int col1 = widget->header()->sectionViewportPosition(1) + 5;
    // The click lands in column 1 of row 2, away from the first column, which tests full-row
    // selection and the reported sub-item together.
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, QPoint(col1, row2.center().y()));
    const auto changes = dlg.Codes(LVN_ITEMCHANGED);
    // Moving the selection gives two changes, in this order: row 0 loses it, then row 2 gains it.
    // The latter carries its item data, 1000 + 2.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].list.iItem, 0);
    EXPECT_FALSE(changes[0].list.uNewState & LVIS_SELECTED);
    EXPECT_EQ(changes[1].list.iItem, 2);
    EXPECT_EQ(changes[1].list.lParam, 1002);
    ASSERT_EQ(dlg.Codes(NM_CLICK).size(), 1u);
    EXPECT_EQ(dlg.Codes(NM_CLICK)[0].list.iItem, 2);
    EXPECT_EQ(dlg.Codes(NM_CLICK)[0].list.iSubItem, 1);
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 2);
    POSITION pos = list->GetFirstSelectedItemPosition();
    EXPECT_EQ(list->GetNextSelectedItem(pos), 2);
    // Reading the last selected item leaves the position null, which is what ends a loop over the
    // selection.
    EXPECT_EQ(pos, nullptr);

    // The first column's image, where the header shows that column: on it
    // the hit test says so, on the text it does not.
    list->SetItem(2, 0, LVIF_IMAGE, nullptr, 1, 0, 0, 0);
    // Swaps the first two columns on screen only; the logical column 0 now stands second.
    widget->header()->moveSection(1, 0);
    const int col0 = widget->header()->sectionViewportPosition(0);
    UINT flags = 0;
    int hitImage = -1;
    // Looks for the first pixel that counts as icon instead of assuming an indent or check box
    // width. HitTest takes points relative to the whole widget, header included, hence the mapping
    // from the viewport.
    for (int x = col0; x < col0 + 40 && hitImage < 0; ++x) {
        const QPoint at = widget->viewport()->mapTo(widget, QPoint(x, row2.center().y()));
        if (list->HitTest(CPoint(at.x(), at.y()), &flags) == 2 && flags == LVHT_ONITEMICON)
            hitImage = x;
    }
    EXPECT_GT(hitImage, col0) << "the image lies inside the moved column";
    // 60 pixels in is past the 16 pixel image and still inside the 80 pixel column.
    const QPoint text = widget->viewport()->mapTo(widget, QPoint(col0 + 60, row2.center().y()));
    EXPECT_EQ(list->HitTest(CPoint(text.x(), text.y()), &flags), 2);
    EXPECT_EQ(flags, LVHT_ONITEMLABEL);
    widget->header()->moveSection(0, 1);

    dlg.seen.clear();
    list->SetCheck(1, TRUE);
    EXPECT_TRUE(list->GetCheck(1));
    ASSERT_EQ(dlg.Codes(LVN_ITEMCHANGED).size(), 1u);
    // A check box is kept as a state image in the item state: index 2 is checked, so ticking one
    // arrives as a state change.
    EXPECT_EQ(dlg.Codes(LVN_ITEMCHANGED)[0].list.uNewState & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
    list->SetImageList(nullptr, LVSIL_SMALL);
}

TEST_F(ItemViewTest, GridCellsEditThroughTheParent)
{
    auto* grid = dlg.GetDlgItemAs<CGridCtrl>(2003);
    ASSERT_NE(grid, nullptr);
    grid->SetRowCount(1);
    grid->SetColumnCount(4);
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(1);
    grid->SetItemText(0, 1, "Function");
    // With one fixed row at index 0, the new row comes after it as row 1; the text passed goes
    // into its column 0.
    const int row = grid->InsertRow("AI 1");
    EXPECT_EQ(row, 1);
    grid->SetItemText(row, 2, "1.5");
    grid->SetItemData(row, 1, 4711);
    grid->SetItemState(row, 1, GVIS_READONLY);
    grid->SetItemBkColour(row, 1, RGB(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(grid->GetItemText(row, 0), "AI 1");
    EXPECT_EQ(grid->GetItemData(row, 1), 4711);
    EXPECT_EQ(grid->GetItemBkColour(row, 1), RGB(0xF0, 0xF0, 0xF0));
    EXPECT_TRUE(grid->GetItemState(0, 2) & GVIS_FIXED);
    EXPECT_FALSE(grid->IsCellEditable(row, 1)) << "read-only";
    EXPECT_FALSE(grid->IsCellEditable(0, 2)) << "fixed";
    EXPECT_TRUE(grid->IsCellEditable(row, 2));
    // A cell that is not editable is turned down by the grid itself.
    EXPECT_FALSE(grid->EditCell(row, 1));

    dlg.seen.clear();
    ASSERT_TRUE(grid->EditCell(row, 2));
    ASSERT_EQ(dlg.Codes(GVN_BEGINLABELEDIT).size(), 1u);
    EXPECT_EQ(dlg.Codes(GVN_BEGINLABELEDIT)[0].grid.iRow, row);
    auto* editor = qobject_cast<QLineEdit*>(grid->GetInPlaceEditor());
    ASSERT_NE(editor, nullptr);
    editor->setText("2.75");
    grid->EndEditing();
    ASSERT_EQ(dlg.Codes(GVN_ENDLABELEDIT).size(), 1u) << "the end of the edit is reported before EndEditing returns";
    EXPECT_EQ(dlg.Codes(GVN_ENDLABELEDIT)[0].grid.iColumn, 2);
    // With the answer still 0 the parent accepts, and the editor's text becomes the cell's.
    EXPECT_EQ(grid->GetItemText(row, 2), "2.75");
    EXPECT_FALSE(grid->IsEditing());

    // A parent that refuses the new text gets the old one back.
    dlg.answer = -1;
    dlg.seen.clear();
    ASSERT_FALSE(grid->EditCell(row, 2)) << "a refused begin opens no editor";
    // The begin must be accepted this time, or there would be no editor to type into; the answer
    // turns to -1 just before the end.
    dlg.answer = 0;
    ASSERT_TRUE(grid->EditCell(row, 2));
    qobject_cast<QLineEdit*>(grid->GetInPlaceEditor())->setText("junk");
    dlg.answer = -1;
    grid->EndEditing();
    EXPECT_EQ(grid->GetItemText(row, 2), "2.75");
    dlg.answer = 0;
    // Gives anything still queued by the closing editor a chance to run, so that a second end
    // report would be counted here.
    PumpEvents();
    EXPECT_EQ(dlg.Codes(GVN_ENDLABELEDIT).size(), 1u) << "each edit ends once";
}
