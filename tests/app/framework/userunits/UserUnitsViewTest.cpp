// The User Units view offscreen in a main frame, on the real models over the
// fake server: its controls, the combo boxes and amounts, the custom pane,
// the load kind and closing without Apply.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include <functional>
#include <vector>

#include "FrameFixture.h"
#include "UserUnitsFixture.h"
#include "app/framework/userunits/CustomLoadUnitPane.h"
#include "app/framework/userunits/UserUnitsEditor.h"
#include "app/framework/userunits/UserUnitsView.h"
#include "app/model/WorkingUnitSettings.h"
#include "app/resources/UserUnitsResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ResourceTable.h"

namespace userunits_test {
namespace {

using namespace kv_resources;
using frame_test::TestChildFrame;
using frame_test::TestDoc;

// Opens the User Units view with known units and amounts, drives it through control ids and
// handler calls, and compares what the controls, the editor and the models then hold. SetUp writes
// the values to model 0, the drive's side, and RevertTransfer(50) carries them to model 1, the
// copy that the view edits. The editing services and the units translation live outside the
// fixture, so SetUp swaps them in and TearDown puts the previous ones back. After changing a combo
// box or check box, a test calls the matching handler itself.
constexpr UINT kViewId = 651;
// The text before the newline is the first field of an MFC document template string, left empty
// here; "User Units" is the second, the document name, and the tests expect it as document title
// and frame caption.
constexpr StringEntry kStrings[] = {{kViewId, "\nUser Units"}};

class ViewTest : public frame_test::FrameTest, public UnitsRig {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Start();
        // The transfer has to exist and be read before the values below are set, or the read could
        // put the server's answers over them.
        services.GetTransferManager()->EnsureTransfer(50);
        AddMotorEncoder(Model(0), kRev);
        AddMotorEncoder(Model(1), kRev);
        services.GetTransferManager()->ReadTransfer(50, 0);
        Table(0).SetUnit(1, 0, U(kRev));
        Table(0).SetUnit(1, 1, U(kRpm));
        Table(0).SetUnit(0, 0, U(kRev));
        Table(0).SetUnit(0, 1, U(kRpm));
        // Amounts are given as feedback, then load: controls 3770 and 3775 show this pair as
        // 1.2346 and 2.
        Table(0).SetScale(0, 1.234567, 2);
        Table(0).SetScale(1, 1, 1);
        Table(0).SetUserUnit(0, "", 1, 1);
        Table(0).SetUserUnit(1, "", 1, 1);
        Units(0).SetTemperatureUnit(U(kCelsius));
        // Copies model 0 over model 1, so both start equal and the view opens on the values set
        // above. Anything set on Table(0) after this line would not reach the edited copy.
        services.GetTransferManager()->RevertTransfer(50);
        m_previousServices = SetEditingServices(&services);
        m_previousTranslation = SetUserUnitsTranslation(&translation);
        CResourceTable::Instance().AddStrings(kStrings);
        app->AddDocTemplate(new CMultiDocTemplate(kViewId, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChildFrame),
                                                  RUNTIME_CLASS(CUserUnitsView)));
    }
    // Undoes SetUp in reverse: the frame side goes first, while the services and the translation
    // are still installed, and the rig behind them stops last.
    void TearDown() override
    {
        FrameTest::TearDown();
        SetUserUnitsTranslation(m_previousTranslation);
        SetEditingServices(m_previousServices);
        Stop();
    }
    // Pumps events until the condition holds (false after two seconds).
    template <class Condition>
    static bool Until(Condition condition)
    {
        // 200 rounds of 10 ms make the two seconds. The condition is tested before the first wait,
        // so one that already holds costs no time.
        for (int i = 0; i < 200 && !condition(); ++i) {
            FrameTest::Pump();
            QTest::qWait(10);
        }
        // Asked once more, so a condition that came true during the last round still counts. It
        // must therefore bear being evaluated repeatedly.
        return condition();
    }
    // Null both when no document opens and when the view is of another class, so callers assert on
    // the result before using it.
    CUserUnitsView* OpenView()
    {
        CDocument* doc = Open(kViewId);
        return doc != nullptr ? dynamic_cast<CUserUnitsView*>(doc->GetFirstView()) : nullptr;
    }
    // A missing combo box gives an empty list, which fails the caller's comparison instead of
    // crashing the test.
    static std::vector<std::string> Items(CWnd* view, int comboId)
    {
        auto* combo = view->GetDlgItemAs<CComboBox>(comboId);
        std::vector<std::string> items;
        for (int i = 0; combo != nullptr && i < combo->GetCount(); ++i) {
            items.push_back(combo->GetLBText(i));
        }
        return items;
    }
    static std::string Selected(CWnd* view, int comboId)
    {
        auto* combo = view->GetDlgItemAs<CComboBox>(comboId);
        const int index = combo != nullptr ? combo->GetCurSel() : -1;
        return index >= 0 ? combo->GetLBText(index) : std::string("<none>");
    }
    // Setting the selection from code sends no change notification, so the caller has to call the
    // view's handler afterwards. A failed ASSERT leaves just this helper; the calling test runs
    // on.
    static void Select(CWnd* view, int comboId, const std::string& text)
    {
        auto* combo = view->GetDlgItemAs<CComboBox>(comboId);
        ASSERT_NE(combo, nullptr);
        const int index = combo->FindStringExact(-1, text);
        ASSERT_GE(index, 0) << text;
        combo->SetCurSel(index);
    }

private:
    IEditingServices* m_previousServices = nullptr;
    CUserUnitsTranslation* m_previousTranslation = nullptr;
};

TEST_F(ViewTest, ControlsOfTheTemplate)
{
    const DlgTemplate& page = UserUnitsTemplate();
    EXPECT_EQ(page.id, 1045u);
    EXPECT_EQ(page.cx, 289);
    EXPECT_EQ(page.cy, 193);
    const DlgTemplate& custom = CustomLoadUnitTemplate();
    EXPECT_EQ(custom.id, 1046u);
    EXPECT_EQ(custom.cx, 276);
    EXPECT_EQ(custom.cy, 51);

    CUserUnitsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    for (int id : {3770, 3771, 3772, 3773, 3774, 3775, 3776, 3777, 3778, 3787, 3788, 3789, 3790, 3791}) {
        EXPECT_NE(view->GetDlgItem(id), nullptr) << id;
    }
    EXPECT_EQ(view->GetDlgItemText(3790), "Torque");
    EXPECT_EQ(view->GetDlgItemText(3788), "Custom Units");
    // Control 3787 stays hidden: it marks the place that the custom pane takes when it is created.
    EXPECT_FALSE(view->GetDlgItem(3787)->IsWindowVisible());
    // The captions are looked up by text among the template's controls, so neither their ids nor
    // their order matter.
    std::vector<std::string> texts;
    for (const DlgControl& control : page.controls) {
        texts.push_back(control.text);
    }
    for (const char* text : {"System", "Temperature", "Feedback", "Position", "Velocity", "=", "Load"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    }
    EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "User Units");
    EXPECT_EQ(view->GetDocument()->GetTitle(), "User Units");
    EXPECT_EQ(view->GetArticleId(), 723u);
    EXPECT_EQ(view->GetGroupId(), 723u);
}

// The expected texts follow from SetUp: the units rev and rpm on both sides, 1.234567 to 2 for
// position and 1 to 1 for velocity.
TEST_F(ViewTest, CombosAndAmounts)
{
    CUserUnitsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Items(view, 3789), (std::vector<std::string>{"N-m", "lb-ft", "lb-in", "oz-in"}));
    // The literals are split because C and F are hexadecimal digits: written together, "\xB0C"
    // would be read as one escape too large for a char. The combo box hands out the degree sign as
    // the single byte 0xB0.
    EXPECT_EQ(Items(view, 3791), (std::vector<std::string>{"\xB0"
                                                           "C",
                                                           "\xB0"
                                                           "F",
                                                           "K"}));
    // Looks at the Qt widget beneath, where the same item must be the Unicode character U+00B0.
    // This catches a byte passed on without conversion, which the check through GetLBText could
    // miss.
    auto* temperature = qobject_cast<QComboBox*>(view->GetDlgItem(3791)->GetWidget());
    ASSERT_NE(temperature, nullptr);
    EXPECT_EQ(temperature->itemText(0), QString::fromUtf8("\u00B0C"));
    EXPECT_EQ(Selected(view, 3791), "\xB0"
                                    "C");
    EXPECT_EQ(Items(view, 3774), (std::vector<std::string>{"Rotary", "Linear"}));
    EXPECT_EQ(Selected(view, 3774), "Rotary");
    EXPECT_EQ(Selected(view, 3772), "rev");
    EXPECT_EQ(Selected(view, 3773), "rpm");
    EXPECT_EQ(Selected(view, 3777), "rev");
    EXPECT_EQ(Selected(view, 3778), "rpm");
    // Four digits as the framework counts them: after the leading one.
    EXPECT_EQ(view->GetDlgItemText(3770), "1.2346");
    EXPECT_EQ(view->GetDlgItemText(3775), "2");
    EXPECT_EQ(view->GetDlgItemText(3771), "1");
    EXPECT_EQ(view->GetDlgItemText(3776), "1");
}

// The pane exists only while "Custom Units" is checked, and editor field 11 carries the same state
// as 1 or 0.
TEST_F(ViewTest, TheCustomPaneFollowsTheCheckBox)
{
    CUserUnitsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetCustomPane(), nullptr);
    // Sets the mark without notifying the view, hence the direct call of the handler that follows.
    view->CheckDlgButton(3788, BST_CHECKED);
    view->OnCustomUnits();
    CCustomLoadUnitPane* pane = view->GetCustomPane();
    ASSERT_NE(pane, nullptr);
    // The pane must cover exactly the rectangle of the hidden control 3787.
    EXPECT_EQ(pane->GetWidget()->geometry(), view->GetDlgItem(3787)->GetWidget()->geometry());
    EXPECT_TRUE(pane->IsWindowVisible());
    EXPECT_EQ(pane->GetDlgItemText(3785), "rev");
    EXPECT_EQ(pane->GetDlgItemText(3786), "rpm");
    EXPECT_EQ(pane->GetDlgItemText(3779), "1");
    int custom = 0;
    ASSERT_TRUE(view->GetEditor()->GetEnum(11, custom));
    EXPECT_EQ(custom, 1);
    // Field 12, an amount of the pane, can be edited only with field 11 on; the end of the test
    // checks the opposite.
    EXPECT_TRUE(view->GetEditor()->IsFieldEnabled(12));

    // A new load unit shows in the pane's label.
    Select(view, 3777, "rad");
    view->OnSelectPositionLoadUnit();
    EXPECT_EQ(pane->GetDlgItemText(3785), "rad");

    view->CheckDlgButton(3788, BST_UNCHECKED);
    view->OnCustomUnits();
    // The view no longer gives out the pane, so the pointer taken above must not be used from here
    // on.
    EXPECT_EQ(view->GetCustomPane(), nullptr);
    ASSERT_TRUE(view->GetEditor()->GetEnum(11, custom));
    EXPECT_EQ(custom, 0);
    EXPECT_FALSE(view->GetEditor()->IsFieldEnabled(12));
}

// Going from Rotary to Linear replaces the load units and resets the position feedback amount from
// 1.2346 to 1, while the feedback unit stays rev.
TEST_F(ViewTest, ChangingTheLoadKindRefreshesTheView)
{
    CUserUnitsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    Select(view, 3774, "Linear");
    view->OnSelectLoadKind();
    EXPECT_EQ(Selected(view, 3777), "m");
    EXPECT_EQ(Selected(view, 3778), "m/s");
    const std::vector<std::string> lengths = Items(view, 3777);
    // The list itself must be filled again, not just the selection: "in" has to be offered and the
    // rotary "rev" has to be gone.
    EXPECT_NE(std::find(lengths.begin(), lengths.end(), "in"), lengths.end());
    EXPECT_EQ(std::find(lengths.begin(), lengths.end(), "rev"), lengths.end());
    EXPECT_EQ(view->GetDlgItemText(3770), "1");
    EXPECT_EQ(Selected(view, 3772), "rev");
}

// Goes through the eight amounts, four in the view and four in the pane. A refused entry must show
// its own message, bring back the previous text and leave model 1 as it was.
TEST_F(ViewTest, AnAmountOfZeroOrBelowIsRefusedWhereItIsEntered)
{
    CUserUnitsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    view->CheckDlgButton(3788, BST_CHECKED);
    view->OnCustomUnits();
    CCustomLoadUnitPane* pane = view->GetCustomPane();
    ASSERT_NE(pane, nullptr);
    // Four different amounts, 4 to 7, so that a pane control wired to the wrong field would bring
    // back the wrong number. They go straight into the model, which is why ShowData has to follow.
    Table(1).SetUserUnit(0, "turn", 4, 5);
    Table(1).SetUserUnit(1, "turn/min", 6, 7);
    pane->ShowData();

    // The window is part of the case because the controls belong to two parents, the view and the
    // pane, and are looked up by id within their own.
    struct AmountCase {
        const char* typed;
        CWnd* window;
        int control;
        const char* message;
        const char* kept;
    };
    const std::vector<AmountCase> cases = {
        {"0", view, 3770, "Position feedback amount must be greater than 0.", "1.2346"},
        {"0", view, 3775, "Position load amount must be greater than 0.", "2"},
        {"-3", view, 3771, "Velocity feedback amount must be greater than 0.", "1"},
        {"0", view, 3776, "Velocity load amount must be greater than 0.", "1"},
        {"0", pane, 3779, "Custom position load amount must be greater than 0.", "4"},
        {"-1", pane, 3781, "Custom position amount must be greater than 0.", "5"},
        {"0", pane, 3780, "Custom velocity load amount must be greater than 0.", "6"},
        {"0", pane, 3782, "Custom velocity amount must be greater than 0.", "7"},
    };
    // Typed into the edit, which then loses the focus to the torque combo.
    const auto enter = [&](CWnd* window, int control, const char* typed) {
        CWnd* edit = window->GetDlgItem(control);
        edit->SetFocus();
        // The amount is checked when the edit loses the focus, so the edit must really have it
        // before the text is set.
        ASSERT_TRUE(Until([&] { return CWnd::GetFocus() == edit; }));
        edit->SetWindowText(typed);
        view->GetDlgItem(3789)->SetFocus();
        // A refused amount takes the focus back to its edit.
        ASSERT_TRUE(Until([&] { return CWnd::GetFocus() != edit || edit->GetBalloonTip().visible; }));
    };
    // Taken after the pane's amounts are in place, so the comparison in the loop sees nothing but
    // what a refused entry would change.
    qvx_drive::WorkingUnitSettings before;
    before.CopyFrom(Units(1));
    for (const AmountCase& c : cases) {
        SCOPED_TRACE(c.control);
        CWnd* edit = c.window->GetDlgItem(c.control);
        ASSERT_NE(edit, nullptr);
        // The wait in enter ends once this edit's balloon is visible; one left from earlier would
        // end it before the new entry was checked.
        edit->HideBalloonTip();
        enter(c.window, c.control, c.typed);
        const CWnd::BalloonTip& balloon = edit->GetBalloonTip();
        EXPECT_TRUE(balloon.visible);
        EXPECT_EQ(balloon.title, "Input Error");
        EXPECT_EQ(balloon.text, c.message);
        EXPECT_EQ(c.window->GetDlgItemText(c.control), c.kept);
        EXPECT_TRUE(Units(1).Equals(before));
    }
    // A positive amount is taken.
    enter(view, 3775, "0.5");
    double feedback = 0;
    double load = 0;
    // Index 0 is the position scale. Its load amount has reached model 1 on leaving the edit,
    // without Apply.
    Table(1).GetScale(0, feedback, load);
    EXPECT_EQ(load, 0.5);
    EXPECT_EQ(view->GetDlgItemText(3775), "0.5");
}

TEST_F(ViewTest, ClosingWithoutApplyRevertsTheEdits)
{
    CUserUnitsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    Select(view, 3774, "Linear");
    view->OnSelectLoadKind();
    view->CheckDlgButton(3788, BST_CHECKED);
    view->OnCustomUnits();
    // Makes sure there is something to revert; with equal models the check after closing would
    // prove nothing.
    ASSERT_FALSE(Units(1).Equals(Units(0)));
    // Forgets the calls made so far, so the counts below cover the closing alone.
    fake->ClearCalls();
    // Closing takes the view down with its document, so the view pointer is not used after this
    // line.
    view->GetDocument()->OnCloseDocument();
    FrameTest::Pump();
    EXPECT_TRUE(Units(1).Equals(Units(0)));
    // Model 0 still has kind 0, the Rotary it opened with: the change to Linear never got past the
    // edited copy.
    EXPECT_EQ(Table(0).GetKind(), 0);
    EXPECT_EQ(fake->CountCalls("WriteParameterToDrive"), 0u);
    EXPECT_EQ(fake->CountCalls("SetParameterValueInt"), 0u);
}

TEST_F(ViewTest, TheCustomPaneShowsItsFieldsAsItsRefreshTableGives)
{
    CUserUnitsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    view->CheckDlgButton(3788, BST_CHECKED);
    view->OnCustomUnits();
    CCustomLoadUnitPane* pane = view->GetCustomPane();
    ASSERT_NE(pane, nullptr);
    QVXDataEditor* editor = view->GetEditor();
    // Amounts of fields 12, 13, 15 and 16 with four significant digits by
    // "%g", a whole number in plain digits rather than with an exponent;
    // names of fields 14 and 17; unit labels of fields 7 and 9.
    struct Row {
        int field;
        double value;
        int control;
        const char* shown;
    };
    // 1.23456 turns into 1.2346 and 1234567 into 1234600, five figures each, while 0.000123456
    // gives 0.0001235, four figures after the leading zeros. The large value would read 1.2346e+06
    // if an exponent were allowed.
    for (const Row& row : {Row{12, 1.23456, 3779, "1.2346"}, Row{13, 2.5, 3781, "2.5"},
                           Row{15, 1234567, 3780, "1234600"}, Row{16, 0.000123456, 3782, "0.0001235"}}) {
        SCOPED_TRACE(row.field);
        // Changes the field through the editor, past the pane's edit, so the new text appears only
        // after ShowData.
        ASSERT_TRUE(editor->ChangeDouble(row.field, row.value));
        pane->ShowData();
        EXPECT_EQ(pane->GetDlgItemText(row.control), row.shown);
    }
    ASSERT_TRUE(editor->ChangeString(14, "Wheel"));
    ASSERT_TRUE(editor->ChangeString(17, "Belt"));
    pane->ShowData();
    EXPECT_EQ(pane->GetDlgItemText(3783), "Wheel");
    EXPECT_EQ(pane->GetDlgItemText(3784), "Belt");
    // The expected labels come from the editor, so this checks that the pane passes them on,
    // whatever the units are.
    std::string position;
    std::string velocity;
    editor->GetFieldUnits(7, position);
    editor->GetFieldUnits(9, velocity);
    EXPECT_EQ(pane->GetDlgItemText(3785), position);
    EXPECT_EQ(pane->GetDlgItemText(3786), velocity);
}

}  // namespace
}  // namespace userunits_test
