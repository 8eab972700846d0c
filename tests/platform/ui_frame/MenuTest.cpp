// Menus from templates, run-time changes, popups at a point and the recent
// file list.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "QtTestApp.h"
#include "platform/ui/FrameResources.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PopupMenuService.h"
#include "platform/ui/RecentFileList.h"

namespace {

using namespace menu;

// Builds menus from a static template, edits them in use, tracks one as a popup and fills one from
// a recent-file list. The fixture registers the template and swaps in a popup service that answers
// from a field, so tracking never waits for a user. Choices reach the tests through handlers set
// on the outermost menu, which gather command ids in local vectors. The recent-file test
// round-trips its list through a map that plays the profile.
constexpr MenuItemTemplate kItems[] = {
    POPUP("&File"),
    ITEM("&Open Project\tCtrl+O", 57601),
    SEPARATOR(),
    POPUP("Recent Projects"),
    ITEM("Recent File", 57616),
    END(),
    ITEM("E&xit", 57665),
    END(),
    POPUP("&Drive"),
    ITEM("&Enable Drive\tAlt+E", 32802),
    ITEM("Co&nnect\tCtrl+N", 32782),
    ITEM("D&isconnect\tCtrl+D", 32783, MF_GRAYED),
    END(),
};
constexpr MenuTemplate kMenu{128, kItems};

// Takes the place of an on-screen popup: Track records the point and the item texts, then returns
// the preset answer as the chosen id, 0 meaning that nothing was picked.
class ScriptedPopup : public IPopupMenuService {
public:
    UINT answer = 0;
    std::vector<std::string> offered;
    CPoint at;
    UINT Track(CMenu& menu, CPoint pt) override
    {
        at = pt;
        // One test tracks the same popup several times, so the texts of the last call have to go
        // first.
        offered.clear();
        for (int i = 0; i < menu.GetMenuItemCount(); ++i)
            offered.push_back(menu.GetMenuString(i, MF_BYPOSITION));
        return answer;
    }
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CFrameResources::Instance().AddMenu(kMenu);
        popup = std::make_shared<ScriptedPopup>();
        // The call hands back the service it replaces; TearDown reinstates it so that later tests
        // do not get the scripted one.
        previous = SetPopupMenuService(popup);
    }
    void TearDown() override { SetPopupMenuService(previous); }
    std::shared_ptr<ScriptedPopup> popup;
    std::shared_ptr<IPopupMenuService> previous;
};

TEST_F(MenuTest, TemplateBuildsNestedItemsFoundByPositionAndCommand)
{
    CMenu bar;
    ASSERT_TRUE(bar.LoadMenu(128));
    ASSERT_EQ(bar.GetMenuItemCount(), 2);
    // An item that opens a popup has no command and reports UINT(-1), while the separator checked
    // below reports 0.
    EXPECT_EQ(bar.GetMenuItemID(0), UINT(-1));
    EXPECT_EQ(bar.GetMenuString(1, MF_BYPOSITION), "&Drive");
    CMenu* file = bar.GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetParentMenu(), &bar);
    // Open, the separator, Recent Projects and Exit make four; a nested popup counts as one item
    // whatever it holds.
    ASSERT_EQ(file->GetMenuItemCount(), 4);
    EXPECT_EQ(file->GetMenuItemID(0), 57601u);
    EXPECT_EQ(file->GetMenuItemID(1), 0u);
    EXPECT_EQ(file->GetSubMenu(2)->GetMenuItemID(0), 57616u);
    // By command the search goes through the popups.
    EXPECT_EQ(bar.GetMenuString(57616, MF_BYCOMMAND), "Recent File");
    EXPECT_EQ(bar.GetMenuState(32783, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // UINT(-1) means not found and has every bit set, so masking it with MF_GRAYED would look like
    // a grayed item. Compare with it before testing flags.
    EXPECT_EQ(bar.GetMenuState(4242, MF_BYCOMMAND), UINT(-1));
    // The key text stays after a tab, where Qt shows it as the shortcut column.
    EXPECT_EQ(bar.FindAction(57601, MF_BYCOMMAND)->text(), QStringLiteral("&Open Project\tCtrl+O"));
}

TEST_F(MenuTest, ItemsAreRelabelledReidentifiedCheckedAndChosen)
{
    CMenu bar;
    ASSERT_TRUE(bar.LoadMenu(128));
    std::vector<UINT> chosen;
    std::vector<CMenu*> opened;
    bar.SetCommandHandler([&](UINT id) { chosen.push_back(id); });
    bar.SetOpenHandler([&](CMenu& m) { opened.push_back(&m); });
    CMenu* drive = bar.GetSubMenu(1);

    // Relabel in place; then re-identify the first item with a check mark.
    ASSERT_TRUE(drive->ModifyMenu(32782, MF_BYCOMMAND | MF_STRING, 32782, "&Connection Settings"));
    EXPECT_EQ(bar.GetMenuString(32782, MF_BYCOMMAND), "&Connection Settings");
    // By position, the id argument becomes the item's new id: 32802 turns into 32803, and a search
    // for the old id then fails.
    ASSERT_TRUE(drive->ModifyMenu(0, MF_BYPOSITION | MF_STRING | MF_CHECKED, 32803, "&Disable (F4)"));
    EXPECT_EQ(drive->GetMenuItemID(0), 32803u);
    EXPECT_EQ(bar.GetMenuState(32802, MF_BYCOMMAND), UINT(-1));
    EXPECT_EQ(bar.GetMenuState(32803, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    // The return value is the state before the call, so MF_CHECKED here proves the mark set by
    // ModifyMenu. EnableMenuItem below works the same way with MF_GRAYED.
    EXPECT_EQ(bar.CheckMenuItem(32803, MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(bar.EnableMenuItem(32783, MF_ENABLED), MF_GRAYED);

    // A chosen item reports its current id; opening a popup reports the popup.
    bar.FindAction(32803, MF_BYCOMMAND)->trigger();
    // Emitting the Qt signal by hand runs the open handler without putting a menu on the screen.
    emit drive->GetQMenu()->aboutToShow();
    emit bar.GetSubMenu(0)->GetSubMenu(2)->GetQMenu()->aboutToShow();
    EXPECT_EQ(chosen, std::vector<UINT>{32803});
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], drive);

    // Insert, remove and a popup handed over at run time.
    ASSERT_TRUE(drive->InsertMenu(1, MF_BYPOSITION | MF_STRING, 40000, "&New"));
    EXPECT_EQ(drive->GetMenuItemID(1), 40000u);
    ASSERT_TRUE(drive->RemoveMenu(40000, MF_BYCOMMAND));
    EXPECT_EQ(drive->GetMenuItemCount(), 3);
    auto* sub = new CMenu();
    sub->CreatePopupMenu();
    sub->AppendMenu(MF_STRING, 40001, "Sub");
    // MF_POPUP makes the id argument carry the CMenu pointer instead of a command id.
    ASSERT_TRUE(drive->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "More"));
    EXPECT_EQ(bar.GetMenuString(40001, MF_BYCOMMAND), "Sub");
    // The handler was set on the bar before this popup existed, yet it still receives the popup's
    // command.
    bar.FindAction(40001, MF_BYCOMMAND)->trigger();
    EXPECT_EQ(chosen.back(), 40001u);
}

TEST_F(MenuTest, PopupAtPointSendsOrReturnsTheChoice)
{
    CMenu context;
    ASSERT_TRUE(context.CreatePopupMenu());
    context.AppendMenu(MF_STRING, 32901, "New &Horizontal Tab Group");
    context.AppendMenu(MF_STRING, 32902, "New &Vertical Tab Group");
    std::vector<UINT> chosen;
    context.SetCommandHandler([&](UINT id) { chosen.push_back(id); });

    popup->answer = 32902;
    // With TPM_RETURNCMD the chosen id is the return value and the command handler is not called.
    EXPECT_EQ(context.TrackPopupMenu(TPM_RETURNCMD, 40, 50), 32902u);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(popup->at, CPoint(40, 50));
    EXPECT_EQ(popup->offered, (std::vector<std::string>{"New &Horizontal Tab Group", "New &Vertical Tab Group"}));
    // Without TPM_RETURNCMD the id goes to the handler, and the result only tells whether
    // something was chosen.
    EXPECT_EQ(context.TrackPopupMenu(TPM_LEFTALIGN, 1, 2), UINT(TRUE));
    EXPECT_EQ(chosen, std::vector<UINT>{32902});
    popup->answer = 0;
    EXPECT_EQ(context.TrackPopupMenu(TPM_LEFTALIGN, 1, 2), UINT(FALSE));
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(MenuTest, RecentFilesMoveToTopFillTheMenuAndPersist)
{
    CRecentFileList list(ID_FILE_MRU_FILE1, "Recent File List", "File%d", 4);
    // Five adds into four places leave e, d, c, b. Adding c again gives c, e, d, b, with no
    // duplicate and nothing dropped.
    for (const char* p : {"/p/a.kdf", "/p/b.kdf", "/p/c.kdf", "/p/d.kdf", "/p/e.kdf"})
        list.Add(p);
    // The oldest fell out; adding an existing file moves it to the top.
    EXPECT_EQ(list[0], "/p/e.kdf");
    EXPECT_EQ(list[3], "/p/b.kdf");
    list.Add("/p/c.kdf");
    EXPECT_EQ(list[0], "/p/c.kdf");
    EXPECT_EQ(list[1], "/p/e.kdf");
    EXPECT_EQ(list[3], "/p/b.kdf");
    EXPECT_THROW(list[4], std::invalid_argument);
    EXPECT_THROW(list.Remove(-1), std::invalid_argument);

    CMenu bar;
    ASSERT_TRUE(bar.LoadMenu(128));
    CMenu* recent = bar.GetSubMenu(0)->GetSubMenu(2);
    list.UpdateMenu(*recent);
    // The template's placeholder item is replaced, not kept beside the files, or the count would
    // be five.
    ASSERT_EQ(recent->GetMenuItemCount(), 4);
    EXPECT_EQ(recent->GetMenuString(0, MF_BYPOSITION), "&1 /p/c.kdf");
    EXPECT_EQ(recent->GetMenuItemID(3), ID_FILE_MRU_FILE1 + 3);
    list.Remove(0);
    list.UpdateMenu(*recent);
    EXPECT_EQ(recent->GetMenuItemCount(), 3);
    EXPECT_EQ(recent->GetMenuString(0, MF_BYPOSITION), "&1 /p/e.kdf");

    std::map<std::string, std::string> profile;
    list.WriteList([&](const std::string& s, const std::string& e, const std::string& v) { profile[s + "/" + e] = v; });
    EXPECT_EQ(profile["Recent File List/File1"], "/p/e.kdf");
    EXPECT_EQ(profile["Recent File List/File4"], "");
    CRecentFileList again(ID_FILE_MRU_FILE1, "Recent File List", "File%d", 4);
    // A key missing from the map yields an empty string, which leaves that place in the list
    // empty.
    again.ReadList([&](const std::string& s, const std::string& e) { return profile[s + "/" + e]; });
    EXPECT_EQ(again[0], "/p/e.kdf");
    EXPECT_EQ(again[2], "/p/b.kdf");
    EXPECT_EQ(again[3], "");

    // Each removal moves the rest up, so index 0 is the right one three times over.
    for (int i = 0; i < 3; ++i)
        again.Remove(0);
    again.UpdateMenu(*recent);
    // An empty list still leaves one grayed item, so the popup never opens without content.
    ASSERT_EQ(recent->GetMenuItemCount(), 1);
    EXPECT_EQ(recent->GetMenuString(0, MF_BYPOSITION), "Recent File");
    EXPECT_EQ(recent->GetMenuState(0, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);

    // The path has 36 characters against a limit of 24, so the middle directories collapse to dots
    // and 19 remain. The file name is kept whole.
    EXPECT_EQ(CRecentFileList::AbbreviateName("/home/user/projects/drives/axis1.kdf", 24), "/home/.../axis1.kdf");
    EXPECT_EQ(CRecentFileList::AbbreviateName("/a/b.kdf", 24), "/a/b.kdf");
    CRecentFileList amp(ID_FILE_MRU_FILE1, "Recent File List", "File%d", 2);
    amp.Add("/p/R&D.kdf");
    // A single ampersand in menu text marks the access key, so one in a file name is doubled; the
    // one before the number stays single.
    EXPECT_EQ(amp.GetMenuText(0), "&1 /p/R&&D.kdf");
}

}  // namespace
