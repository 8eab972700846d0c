// The two-column tree list and cursors from images.

#include <QCursor>
#include <QHeaderView>
#include <QPixmap>
#include <QTreeWidget>

#include "UiTestSupport.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TreeListCtrl.h"

namespace {

// Both tests look the tree up by its id 2005.
constexpr DlgControl kFilesControls[] = {
    dlg::CONTROL("", 2005, CtlKind::Tree, TVS_HASBUTTONS | TVS_LINESATROOT, 5, 5, 200, 100),
};
constexpr DlgTemplate kFilesTemplate{547, "Files",       0, 0, 210, 110, WS_POPUP | WS_CAPTION, "MS Shell Dlg",
                                     8,   kFilesControls};

class TreeListCursorTest : public UiTest {};

TEST_F(TreeListCursorTest, TreeListItemsCarryASecondColumn)
{
    CDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(kFilesTemplate));
    CTreeListCtrl files;
    // The dialog has already made the tree from its template and files only attaches to it, so
    // this must follow CreateIndirect.
    ASSERT_TRUE(files.SubclassDlgItem(2005, &dlg));
    ASSERT_TRUE(ActivateWindow(dlg.GetWidget()));
    EXPECT_EQ(files.InsertColumn(0, "File"), 0);
    EXPECT_EQ(files.InsertColumn(1, "Size", 1, 60), 1);
    ASSERT_EQ(files.GetColumnCount(), 2);
    EXPECT_FALSE(files.Tree()->header()->isHidden());
    HTREEITEM folder = files.InsertItem("firmware");
    // The item sits under folder, so the column checks also cover a nested item.
    HTREEITEM image = files.InsertItem("drive.bin", folder);
    ASSERT_TRUE(files.SetItemText(image, 1, "65536"));
    EXPECT_EQ(files.GetItemText(image, 0), "drive.bin");
    EXPECT_EQ(files.GetItemText(image, 1), "65536");
    EXPECT_EQ(files.GetItemText(image), "drive.bin");
    // With two columns the valid indexes are 0 and 1, so index 2 is refused.
    EXPECT_FALSE(files.SetItemText(image, 2, "x")) << "no third column";
    // The format 1 given to InsertColumn shows up as right alignment of the header.
    EXPECT_TRUE(files.Tree()->headerItem()->textAlignment(1) & Qt::AlignRight);
    EXPECT_EQ(files.GetColumnWidth(1), 60);

    // A column inserted before the size moves the sizes one to the right.
    EXPECT_EQ(files.InsertColumn(1, "Date"), 1);
    // The shift has to reach the nested item too: its size moves from column 1 to 2 and the new
    // column 1 reads empty.
    EXPECT_EQ(files.GetItemText(image, 2), "65536");
    EXPECT_EQ(files.GetItemText(image, 1), "");
    dlg.DestroyWindow();
}

TEST_F(TreeListCursorTest, CursorsComeFromStandardShapesAndImages)
{
    const HCURSOR arrow = LoadStandardCursor(IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    // Loading the same shape again yields the same handle.
    EXPECT_EQ(LoadStandardCursor(IDC_ARROW), arrow);
    EXPECT_EQ(CursorOf(LoadStandardCursor(IDC_SIZEWE))->shape(), Qt::SizeHorCursor);
    EXPECT_EQ(LoadStandardCursor(1), nullptr);

    QImage hand(24, 24, QImage::Format_ARGB32);
    hand.fill(Qt::transparent);
    hand.setPixel(5, 7, qRgb(0, 0, 0));
    const HCURSOR jog = CreateCursorFromImage(hand, CPoint(5, 7));
    ASSERT_NE(jog, nullptr);
    EXPECT_EQ(CursorOf(jog)->shape(), Qt::BitmapCursor);
    EXPECT_EQ(CursorOf(jog)->hotSpot(), QPoint(5, 7));
    EXPECT_EQ(CursorOf(jog)->pixmap().size(), QSize(24, 24));
    // A hot spot outside the image is clamped to it: x 90 becomes 23, the last of 24 columns, and
    // y -3 becomes 0.
    EXPECT_EQ(CursorOf(CreateCursorFromImage(hand, CPoint(90, -3)))->hotSpot(), QPoint(23, 0));
    // An empty image gives a null handle, and so does a resource id with no image behind it.
    EXPECT_EQ(CreateCursorFromImage(QImage(), CPoint()), nullptr);
    EXPECT_EQ(LoadCursorFromResource(987654, CPoint()), nullptr);

    CDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(kFilesTemplate));
    CWnd* tree = dlg.GetDlgItem(2005);
    ASSERT_NE(tree, nullptr);
    SetWindowCursor(tree, jog);
    EXPECT_EQ(tree->GetWidget()->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(tree->GetWidget()->cursor().hotSpot(), QPoint(5, 7));
    SetWindowCursor(tree, nullptr);
    // A null handle removes the widget's own cursor instead of setting an arrow, so Qt shows the
    // parent's cursor again.
    EXPECT_FALSE(tree->GetWidget()->testAttribute(Qt::WA_SetCursor));
    dlg.DestroyWindow();
}

}  // namespace
