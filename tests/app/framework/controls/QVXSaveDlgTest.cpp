// The "Save Changes" dialog: its initial state as a table over the option
// flags and the connection, the keep/store coupling and the NVM question.

#include "ControlsTestSupport.h"
#include "FakePellix.h"

#include <string>
#include <vector>

#include "app/framework/controls/QVXSaveDlg.h"
#include "app/resources/ControlResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/ListBox.h"

using namespace kv_resources;

namespace {

// A check of -1 marks a control the dialog does not have, which differs from both a ticked and an
// unticked box.
struct CheckState {
    int check;
    bool enabled;
    bool operator==(const CheckState&) const = default;
};

// GoogleTest finds this function through the argument's type and uses it to print the two fields
// when a comparison fails.
void PrintTo(const CheckState& s, std::ostream* os)
{
    *os << "{check " << s.check << ", enabled " << s.enabled << "}";
}

// The six flags after the name are the input. From keep onward come the expected results.
struct InitCase {
    const char* name;
    bool project, hideList, keepOff, storeRequested, connected, showList;
    CheckState keep, saveProject, store;
    bool listShown;
    const char* header;     // the header text
    const char* okTooltip;  // the OK button's tooltip
};

// What the dialog shows once it is up.
struct Shown {
    // Everything is copied by value while the dialog is running, so the test can compare it after
    // DoModal has returned.
    CheckState keep, saveProject, store;
    bool listShown = false;
    std::vector<std::string> pages;
    std::string header, okTooltip, cancelTooltip, keepCaption, caption;
};

CheckState StateOf(CDialog& dialog, int id)
{
    CButton* button = dialog.GetDlgItemAs<CButton>(id);
    if (!button)
        return {-1, false};
    return {button->GetCheck(), button->IsWindowEnabled() != FALSE};
}

Shown Inspect(CDialog& dialog)
{
    Shown shown;
    shown.keep = StateOf(dialog, IDC_SAVE_KEEP);
    shown.saveProject = StateOf(dialog, IDC_SAVE_PROJECT);
    shown.store = StateOf(dialog, IDC_SAVE_STORE);
    if (CListBox* list = dialog.GetDlgItemAs<CListBox>(IDC_SAVE_PAGES)) {
        shown.listShown = list->IsWindowVisible() != FALSE;
        // The entries are read whether or not the list is visible. This lets the test tell a
        // hidden empty list from a hidden filled one.
        for (int i = 0; i < list->GetCount(); ++i)
            shown.pages.push_back(list->GetText(i));
    }
    shown.header = dialog.GetDlgItemText(IDC_SAVE_HEADER);
    if (auto* ok = dialog.GetDlgItemAs<CMFCButton>(IDOK))
        shown.okTooltip = ok->GetTooltip();
    if (auto* cancel = dialog.GetDlgItemAs<CMFCButton>(IDCANCEL))
        shown.cancelTooltip = cancel->GetTooltip();
    shown.keepCaption = dialog.GetDlgItemText(IDC_SAVE_KEEP);
    shown.caption = dialog.GetWindowText();
    return shown;
}

class SaveDlgTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // The smart pointer holds the reference that keeps the object alive. The raw pointer below
        // names the same object and is there only to reach the fake's own controls.
        ASSERT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&pellix)));
        fake = static_cast<FakePellix*>(pellix.p);
    }
    // Call this before building a dialog: the constructor already asks the server, as the last
    // test shows by making this call fail.
    void Connected(bool connected) { fake->SetResult("GetConnectionStatus", connected ? 1 : 0); }

    CComPtr<IPellix> pellix;
    FakePellix* fake = nullptr;
};

// The first word of each name is the tick, the second tells whether the box is enabled. kOnOff is
// thus a ticked box that the user cannot change.
constexpr CheckState kOnOn{1, true};
constexpr CheckState kOffOn{0, true};
constexpr CheckState kOffOff{0, false};
constexpr CheckState kOnOff{1, false};

// The store box has three outcomes. A request while connected ticks and locks it, a project while
// connected only enables it, and otherwise it is off and disabled. Hiding the list unticks keep
// only together with the project option. The show-list flag changes the header and empties the OK
// tooltip.
const InitCase kInitCases[] = {
    // name, project, hide, keepOff, store, connected, showList
    {"plain changes", false, false, false, false, true, false, kOnOn, kOffOn, kOffOff, true, "Save Changes.....",
     "Keep changes"},
    {"store requested while not connected", false, false, false, true, false, false, kOnOn, kOffOn, kOffOff, true,
     "Save Changes.....", "Keep changes"},
    {"store requested and connected", false, false, false, true, true, false, kOnOn, kOffOn, kOnOff, true,
     "Save Changes.....", "Keep changes"},
    {"project and connected", true, false, false, false, true, false, kOnOn, kOnOn, kOffOn, true, "Save Changes.....",
     "Keep changes"},
    {"project while not connected", true, false, false, false, false, false, kOnOn, kOnOn, kOffOff, true,
     "Save Changes.....", "Keep changes"},
    {"project with the list hidden", true, true, false, false, true, false, kOffOn, kOnOn, kOffOn, false,
     "Save Changes.....", "Keep changes"},
    {"hidden list without project", false, true, false, false, true, false, kOnOn, kOffOn, kOffOff, false,
     "Save Changes.....", "Keep changes"},
    {"keep off with the show-list flag", false, false, true, false, true, true, kOffOn, kOffOn, kOffOff, true,
     "Changes have been made to:", ""},
    {"show list with project and store", true, false, false, true, true, true, kOnOn, kOnOn, kOnOff, true,
     "Changes have been made to:", ""},
};

TEST_F(SaveDlgTest, InitialisationFollowsTheFlagsAndTheConnection)
{
    for (const InitCase& c : kInitCases) {
        SCOPED_TRACE(c.name);
        Connected(c.connected);
        CQVXSaveDlg dialog(pellix);
        dialog.AddChangedItems({"Current Loop", "Motor"});
        dialog.SetProjectOption(c.project);
        dialog.SetHideList(c.hideList);
        dialog.SetKeepUnchecked(c.keepOff);
        dialog.SetShowChangeList(c.showList);
        // The return value tells whether the request took effect: with no connection a request for
        // storing is refused.
        EXPECT_EQ(dialog.SetStoreOption(c.storeRequested), c.storeRequested && c.connected);
        Shown shown;
        // The driver stands in for the user while DoModal runs. It takes the snapshot before
        // anything is clicked and must then end the dialog itself.
        CDialog::SetModalDriver([&](CDialog& d) {
            shown = Inspect(d);
            d.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(shown.keep, c.keep);
        EXPECT_EQ(shown.saveProject, c.saveProject);
        EXPECT_EQ(shown.store, c.store);
        EXPECT_EQ(shown.listShown, c.listShown);
        if (c.listShown) {
            EXPECT_EQ(shown.pages, (std::vector<std::string>{"Current Loop", "Motor"}));
        } else {
            // Two items were added in this row as well, so an empty list shows that a hidden list
            // is not filled at all.
            EXPECT_TRUE(shown.pages.empty());
        }
        EXPECT_EQ(shown.header, c.header);
        EXPECT_EQ(shown.okTooltip, c.okTooltip);
        EXPECT_EQ(shown.cancelTooltip, "Cancel and Go Back to the Window");
        EXPECT_EQ(shown.keepCaption, "Keep changes");
        EXPECT_EQ(shown.caption, "Save Changes");
    }
}

TEST_F(SaveDlgTest, OkWithNothingCheckedIsAnOkWithThreeFalseResults)
{
    Connected(true);
    CQVXSaveDlg dialog(pellix);
    // This removes the only tick the dialog would start with, since neither the project nor
    // storing was requested.
    dialog.SetKeepUnchecked(true);
    dialog.SetShowChangeList(true);
    // OK is clicked instead of ending the dialog directly, so that the dialog's own handling of OK
    // runs and sets the three results.
    CDialog::SetModalDriver([](CDialog& d) { d.GetDlgItemAs<CButton>(IDOK)->Click(); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(dialog.m_keepChanges);
    EXPECT_FALSE(dialog.m_storeToNvm);
    EXPECT_FALSE(dialog.m_saveProject);
    EXPECT_TRUE(boxes->ShownBoxes().empty());
}

TEST_F(SaveDlgTest, UncheckingKeepUnchecksTheForcedStore)
{
    Connected(true);
    CQVXSaveDlg dialog(pellix);
    ASSERT_TRUE(dialog.SetStoreOption(true));
    CheckState storeAfter{};
    CDialog::SetModalDriver([&](CDialog& d) {
        // The store box is disabled here, so the user cannot untick it directly. Unticking keep
        // must do it, and with storing gone OK asks no question.
        d.GetDlgItemAs<CButton>(IDC_SAVE_KEEP)->Click();
        storeAfter = StateOf(d, IDC_SAVE_STORE);
        d.GetDlgItemAs<CButton>(IDOK)->Click();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(storeAfter, kOffOff);
    EXPECT_FALSE(dialog.m_keepChanges);
    EXPECT_FALSE(dialog.m_storeToNvm);
    EXPECT_TRUE(boxes->ShownBoxes().empty());
}

TEST_F(SaveDlgTest, StoringAsksFirstAndNoKeepsTheDialogOpen)
{
    Connected(true);
    CQVXSaveDlg dialog(pellix);
    ASSERT_TRUE(dialog.SetStoreOption(true));
    // The answers are used in the order they are queued: No for the first click on OK, Yes for the
    // second.
    boxes->Answer(IDNO);
    boxes->Answer(IDYES);
    // Starts as true so that the check below fails if the driver never gets to write it.
    bool endedAfterNo = true;
    CDialog::SetModalDriver([&](CDialog& d) {
        d.GetDlgItemAs<CButton>(IDOK)->Click();
        endedAfterNo = d.HasEnded();
        d.GetDlgItemAs<CButton>(IDOK)->Click();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(endedAfterNo);
    // The size is asserted first because the next lines index into the list.
    ASSERT_EQ(boxes->ShownBoxes().size(), 2u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, "This will store the Project to NVM, are you sure you want to continue?");
    EXPECT_EQ(boxes->ShownBoxes()[0].type, UINT(MB_ICONWARNING | MB_YESNO));
    EXPECT_TRUE(dialog.m_keepChanges);
    EXPECT_TRUE(dialog.m_storeToNvm);
    EXPECT_FALSE(dialog.m_saveProject);
}

TEST_F(SaveDlgTest, AMissingOrFailingServerRaisesTheComError)
{
    EXPECT_THROW(CQVXSaveDlg(nullptr), _com_error);
    fake->Fail("GetConnectionStatus", E_FAIL);
    // The braces are needed: with parentheses around a plain name the statement would declare a
    // new variable called pellix instead of building a dialog from the member.
    EXPECT_THROW(CQVXSaveDlg{pellix}, _com_error);
}

}  // namespace
