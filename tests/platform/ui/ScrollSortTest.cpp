// List sorting from a column click, list and edit scrolling.

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include "UiTestSupport.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListCtrl.h"

namespace {

// The edit has to be multi-line for the line scrolling test.
constexpr DlgControl kSortControls[] = {
    dlg::CONTROL("", 2002, CtlKind::ListView, LVS_REPORT, 5, 5, 200, 60),
    dlg::EDITTEXT(2004, 5, 70, 100, 30, ES_MULTILINE | WS_VSCROLL),
};
constexpr DlgTemplate kSortTemplate{543, "Sort",       0, 0, 220, 110, WS_POPUP | WS_CAPTION, "MS Shell Dlg",
                                    8,   kSortControls};

struct Row {
    const char* name;
    int value;
};
// Neither column is in order at the start, and the two give different orders: alpha, beta, delta,
// gamma by name, but delta, gamma, beta, alpha by value. A sort by the wrong column therefore
// shows up.
constexpr Row kRows[] = {{"gamma", 3}, {"alpha", 20}, {"delta", 1}, {"beta", 7}};

// The list's rows sort by the clicked column: the item data is the row's index.
class CSortDialog : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    CSortDialog() = default;
    CListCtrl m_list;
    int changes = 0;
    // -1 means that no column was clicked yet.
    int lastColumn = -1;

    // Gets the item data of two rows, not their positions, and uses it unchecked as an index into
    // kRows, so each row's data must be 0 to 3. A negative result puts a first. Values compare as
    // numbers: alpha against beta gives 20 - 7 = 13, so alpha comes later.
    static int Compare(LPARAM a, LPARAM b, LPARAM column)
    {
        const Row& ra = kRows[a];
        const Row& rb = kRows[b];
        if (column == 0)
            return std::string(ra.name).compare(rb.name);
        return ra.value - rb.value;
    }

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_list.SubclassDlgItem(2002, this);
        m_list.InsertColumn(0, "Name", LVCFMT_LEFT, 80);
        m_list.InsertColumn(1, "Value", LVCFMT_RIGHT, 60);
        for (int i = 0; i < 4; ++i) {
            m_list.InsertItem(i, kRows[i].name);
            m_list.SetItemText(i, 1, std::to_string(kRows[i].value));
            // Ties the row to its kRows entry however it is moved later; Compare depends on it.
            m_list.SetItemData(i, static_cast<DWORD_PTR>(i));
        }
        return TRUE;
    }
    void OnColumnClick(NMHDR* pNMHDR, LRESULT*)
    {
        // The general header is the first part of the list view's larger notice, which is why the
        // cast can reach the column.
        lastColumn = reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem;
        m_list.SortItems(&CSortDialog::Compare, static_cast<DWORD_PTR>(lastColumn));
    }
    void OnItemChanged(NMHDR*, LRESULT*) { ++changes; }
};

BEGIN_MESSAGE_MAP(CSortDialog, CDialog)
ON_NOTIFY(LVN_COLUMNCLICK, 2002, &CSortDialog::OnColumnClick)
ON_NOTIFY(LVN_ITEMCHANGED, 2002, &CSortDialog::OnItemChanged)
END_MESSAGE_MAP()

std::vector<std::string> Names(CListCtrl& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.GetItemCount(); ++i)
        names.push_back(list.GetItemText(i, 0));
    return names;
}

class ScrollSortTest : public UiTest {};

TEST_F(ScrollSortTest, ColumnClickSortsRowsKeepingSelectionWithoutChangeNotices)
{
    CSortDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(kSortTemplate));
    ASSERT_TRUE(ActivateWindow(dlg.GetWidget()));
    CListCtrl& list = dlg.m_list;
    list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);  // "beta"
    // Taken after the selection above, so that a notice from selecting isn't counted against the
    // sort.
    const int changesBefore = dlg.changes;

    QHeaderView* header = list.Tree()->header();
    // Clicks the middle of a section, away from its edges, where a header takes the mouse for
    // resizing.
    const auto clickColumn = [&](int column) {
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
    };
    clickColumn(0);
    EXPECT_EQ(dlg.lastColumn, 0);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"alpha", "beta", "delta", "gamma"}));
    EXPECT_EQ(list.GetItemText(0, 1), "20") << "sub-items move with their rows";
    // "beta" went from row 3 to row 1, so the selection has to follow the row and not the
    // position.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1) << "the selected row is still selected";
    EXPECT_EQ(list.GetSelectedCount(), 1u);

    clickColumn(1);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"delta", "gamma", "beta", "alpha"}));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    // The item data moves too: "delta" is entry 2 of kRows.
    EXPECT_EQ(list.GetItemData(0), 2u);
    EXPECT_EQ(dlg.changes, changesBefore) << "sorting changes no item's state";
    EXPECT_FALSE(list.SortItems(nullptr, 0));
    dlg.DestroyWindow();
}

TEST_F(ScrollSortTest, ListAndEditScrollByRowsAndLines)
{
    CSortDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(kSortTemplate));
    ASSERT_TRUE(ActivateWindow(dlg.GetWidget()));
    CListCtrl& list = dlg.m_list;
    // Adds to the four rows of OnInitDialog for 40 in all. Data 0 keeps the index valid should
    // Compare ever run on them.
    for (int i = 4; i < 40; ++i) {
        list.InsertItem(i, "row " + std::to_string(i));
        list.SetItemData(i, 0);
    }
    const int perPage = list.GetCountPerPage();
    ASSERT_GT(perPage, 0);
    // With all rows on one page there would be nothing to scroll.
    ASSERT_LT(perPage, 40);
    EXPECT_EQ(list.GetTopIndex(), 0);
    CRect row;
    ASSERT_TRUE(list.GetItemRect(0, &row));
    // The list scrolls by pixels, so the distance is made from the measured row height: five rows
    // down, then two up, leaves row 3 on top.
    ASSERT_TRUE(list.Scroll(CSize(0, row.Height() * 5)));
    EXPECT_EQ(list.GetTopIndex(), 5);
    ASSERT_TRUE(list.Scroll(CSize(0, -row.Height() * 2)));
    EXPECT_EQ(list.GetTopIndex(), 3);
    list.EnsureVisible(39, FALSE);
    // The last row ends up at the bottom of the page; with 4 rows to a page the top would be row
    // 36.
    EXPECT_EQ(list.GetTopIndex(), 40 - perPage);

    CEdit edit;
    ASSERT_TRUE(edit.SubclassDlgItem(2004, &dlg));
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    edit.SetWindowText(text);
    EXPECT_EQ(edit.GetFirstVisibleLine(), 0);
    // The count is relative to the current line: 0 + 7 = 7, then 7 - 3 = 4.
    EXPECT_TRUE(edit.LineScroll(7));
    EXPECT_EQ(edit.GetFirstVisibleLine(), 7);
    EXPECT_TRUE(edit.LineScroll(-3));
    EXPECT_EQ(edit.GetFirstVisibleLine(), 4);
    dlg.DestroyWindow();
}

}  // namespace
