// The numeric edit as a table of bindings and keystrokes: the messages its
// owner's parent receives, the text, the bound variable and the error shown.

#include "ControlsTestSupport.h"

#include <QGradient>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QToolTip>
#include <QtTest/QTest>

#include <string>
#include <utility>
#include <vector>

#include "app/framework/controls/QVXMaskedEdit.h"
#include "app/framework/editing/PrivateMessages.h"
#include "platform/ui/ResourceTable.h"

namespace {

// Both ids belong to plain edits in the owner template. SetUp subclasses them, and the first one
// also comes back as the wParam of the error-state messages.
constexpr int kEditId = 1001;
constexpr int kLinkedId = 1002;

// This popup has no controls. It stands above the owner so that the owner has a parent in which
// the notifications can be recorded.
constexpr DlgTemplate kOuter{7001, "Outer", 0, 0, 200, 100, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, {}};
constexpr DlgControl kOwnerControls[] = {
    {CtlKind::Edit, kEditId, "", 10, 10, 60, 12, WS_TABSTOP},
    {CtlKind::Edit, kLinkedId, "", 10, 30, 60, 12, WS_TABSTOP},
};
constexpr DlgTemplate kOwner{7002, "", 0, 0, 180, 80, WS_CHILD | WS_VISIBLE, "MS Shell Dlg", 8, kOwnerControls};

using Message = std::pair<UINT, std::pair<WPARAM, LPARAM>>;

// The wParam carries the verdict: the rows below expect 1 after input that passes and 0 after
// input that fails. The lParam is always 0.
Message Changed(WPARAM w)
{
    return {WM_DATA_CHANGED, {w, 0}};
}
// The wParam names the edit and the lParam tells the direction: 0 when an error appears, 1 when it
// is cleared.
Message ErrorState(WPARAM id, LPARAM cleared)
{
    return {WM_INPUT_ERROR_STATE, {id, cleared}};
}

// The owner's parent: records the edit's notifications.
class Recorder : public CDialog {
public:
    std::vector<Message> messages;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Only the two notification kinds are kept, in order of arrival, so a test can compare
        // whole sequences. They still go on to the base class like any other message.
        if (message == WM_DATA_CHANGED || message == WM_INPUT_ERROR_STATE)
            messages.push_back({message, {wParam, lParam}});
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

class MaskedEditTest : public ControlsTest {
protected:
    // The order matters: the owner is created as a child of outer, and the edits can be subclassed
    // only once the owner's controls exist. The default number of decimals is set outside the
    // edits, so it is put to 2 here and again in TearDown, because one test changes it to 3.
    void SetUp() override
    {
        ControlsTest::SetUp();
        SetMaskedEditDefaultDecimals(2);
        ASSERT_TRUE(outer.CreateIndirect(kOuter, nullptr));
        ASSERT_TRUE(owner.CreateIndirect(kOwner, &outer));
        ASSERT_TRUE(edit.SubclassDlgItem(kEditId, &owner));
        ASSERT_TRUE(linked.SubclassDlgItem(kLinkedId, &owner));
    }
    void TearDown() override
    {
        outer.DestroyWindow();
        SetMaskedEditDefaultDecimals(2);
        ControlsTest::TearDown();
    }
    // Types at the end of the text as the user does.
    void Type(CQVXMaskedEdit& e, const char* keys, bool atEnd = true)
    {
        // Keys go to the Qt line edit behind the control, so they pass through the same event path
        // as real typing. If the cast fails, the assertion leaves only this helper, not the
        // calling test.
        auto* line = qobject_cast<QLineEdit*>(e.GetWidget());
        ASSERT_NE(line, nullptr);
        // Setting the cursor drops a selection. Callers that selected the whole text pass false,
        // so that the first key replaces it.
        if (atEnd)
            line->setCursorPosition(line->text().size());
        QTest::keyClicks(line, keys);
    }

    Recorder outer;
    CDialog owner;
    CQVXMaskedEdit edit;
    CQVXMaskedEdit linked;
};

// One row holds the binding and its start value, the keys, and what must be seen afterwards. A
// minimum and maximum of -1 stand for no range: the first row reaches 599999 without an error.
struct TypingCase {
    const char* name;
    int binding;  // 0 float, 1 double, 2 int
    int minimum, maximum;
    double initial;
    int decimals;
    bool replace;  // the keys replace the whole text
    const char* keys;
    const char* text;  // shown after the keys
    // Held as a double for all three bindings. The test widens the float or int before comparing.
    double stored;
    // Only what the keys cause. Messages sent while binding are dropped before typing starts.
    std::vector<Message> messages;  // of the keys
    bool errorShown;
    const char* tip;
};

TEST_F(MaskedEditTest, TypingAsATableOfBindingsAndKeystrokes)
{
    // Row two starts at 6 with a maximum of 50. The first 0 gives 60 and sends three messages:
    // Changed(0), ErrorState 0 and Changed(0). The second 0 gives 600 and adds a single
    // Changed(0), because the error is already shown. In the "back in range" row the start value 1
    // is below 10, so the 5 that makes 15 must first report the cleared error and then the change.
    const TypingCase cases[] = {
        {"no range never shows an error",
         2,
         -1,
         -1,
         5,
         -1,
         false,
         "99999",
         "599999",
         599999,
         {Changed(1), Changed(1), Changed(1), Changed(1), Changed(1)},
         false,
         ""},
        {"above the maximum twice: one balloon, (0, 0) each keystroke",
         2,
         0,
         50,
         6,
         -1,
         false,
         "00",
         "600",
         600,
         {Changed(0), ErrorState(kEditId, 0), Changed(0), Changed(0)},
         true,
         "Gain Cannot Exceed 50!"},
        {"below the minimum",
         1,
         10,
         100,
         20,
         0,
         true,
         "5",
         "5",
         5,
         {Changed(0), ErrorState(kEditId, 0), Changed(0)},
         true,
         "Gain Value is Below the Minimum Range of 10"},
        {"back in range clears the error",
         2,
         10,
         100,
         1,
         -1,
         false,
         "5",
         "15",
         15,
         {ErrorState(kEditId, 1), Changed(1)},
         false,
         ""},
        {"a minus sign cannot be typed (int)", 2, -1, -1, 7, -1, false, "-3", "73", 73, {Changed(1)}, false, ""},
        {"a minus sign cannot be typed (double)", 1, -1, -1, 7, 1, false, "-", "7.0", 7, {}, false, ""},
        {"a minus sign cannot be typed (float)", 0, -1, -1, 7, 1, false, "-", "7.0", 7, {}, false, ""},
        {"no point in an int", 2, -1, -1, 7, -1, false, ".5", "75", 75, {Changed(1)}, false, ""},
        {"a float keeps the typed fraction", 0, -1, -1, 1.5, 1, false, "5", "1.55", 1.55f, {Changed(1)}, false, ""},
    };
    // The edit is bound by pointer and stays bound from one row to the next, so the variables live
    // outside the loop and are given new start values in each row.
    float f = 0;
    double d = 0;
    int i = 0;
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.name);
        edit.SetWindowText("");
        f = static_cast<float>(c.initial);
        d = c.initial;
        i = static_cast<int>(c.initial);
        // The decimals come before the bind because binding writes the text: 7 with one decimal
        // must already read "7.0" when the minus sign is typed.
        edit.SetDecimals(c.decimals);
        if (c.binding == 0)
            edit.BindFloat(&owner, &f, c.minimum, c.maximum, "Gain", false);
        else if (c.binding == 1)
            edit.BindDouble(&owner, &d, c.minimum, c.maximum, "Gain", false);
        else
            edit.BindInt(&owner, &i, c.minimum, c.maximum, "Gain", false);
        // Binding can itself raise an error, as with the start value 1 under a minimum of 10.
        // Clearing here leaves only the messages of the keystrokes.
        outer.messages.clear();
        // With 20 fully selected, the key 5 leaves the text "5", which is below the minimum of 10.
        // Typed at the end it would have made 205.
        if (c.replace)
            edit.SetSel(0, -1);
        Type(edit, c.keys, !c.replace);
        EXPECT_EQ(edit.GetWindowText(), c.text);
        // A float result is widened to double, and so is the expected 1.55f. Both carry the same
        // rounding, so the comparison holds, which it would not against the double 1.55.
        const double stored = c.binding == 0 ? f : c.binding == 1 ? d : i;
        EXPECT_DOUBLE_EQ(stored, c.stored);
        EXPECT_EQ(outer.messages, c.messages);
        EXPECT_EQ(edit.IsErrorShown(), c.errorShown);
        // A COLORREF keeps red in its lowest byte, so 255 is pure red and 0 is black.
        EXPECT_EQ(edit.GetTextColor(), c.errorShown ? COLORREF(255) : COLORREF(0));
        // The tip is compared only while an error is shown. The empty tip in the other rows is a
        // filler and is not checked.
        if (c.errorShown) {
            EXPECT_EQ(edit.GetErrorTip().GetText(), c.tip);
        }
        // Leave the edit in range for the next row.
        i = 0;
        edit.BindInt(&owner, &i, 0, 1000000, "Gain", false);
    }
}

// 500 lies outside 0 to 100, so a check during the bind would send messages and show an error. The
// silence therefore proves that the check is skipped while the edit is disabled.
TEST_F(MaskedEditTest, ADisabledEditBindsWithoutChecking)
{
    int value = 500;
    edit.EnableWindow(FALSE);
    outer.messages.clear();
    edit.BindInt(&owner, &value, 0, 100, "Gain", false);
    EXPECT_TRUE(outer.messages.empty());
    EXPECT_FALSE(edit.IsErrorShown());
    EXPECT_FALSE(edit.IsActive());

    // The disable flag disables after binding, also without a check.
    edit.EnableWindow(TRUE);
    // This time the edit is enabled when it is bound, and the last argument does the disabling.
    // The second edit is used so that nothing left in the first one can affect the result.
    int other = 500;
    CQVXMaskedEdit& second = linked;
    second.BindInt(&owner, &other, 0, 100, "Gain", true);
    EXPECT_FALSE(second.IsWindowEnabled());
    EXPECT_FALSE(second.IsActive());
}

TEST_F(MaskedEditTest, DecimalsZeroRoundsTheShownValueAndTheDefaultServesNegativeSettings)
{
    double value = 2.6;
    // Zero is a real setting and not a request for the default: 2.6 is shown rounded as "3".
    edit.SetDecimals(0);
    edit.BindDouble(&owner, &value, -1, -1, "Gain", false);
    EXPECT_EQ(edit.GetWindowText(), "3");

    double other = 2.6;
    // The linked edit never had its own decimals set, so it follows the default in force when it
    // is bound: three places, "2.600". TearDown puts the default back to 2.
    SetMaskedEditDefaultDecimals(3);
    linked.BindDouble(&owner, &other, -1, -1, "Gain", false);
    EXPECT_EQ(linked.GetWindowText(), "2.600");
}

TEST_F(MaskedEditTest, ARefreshFromCodeSendsNoDataChangedOne)
{
    int value = 12;
    edit.BindInt(&owner, &value, 0, 1000, "Gain", false);
    outer.messages.clear();
    // The variable changes behind the edit's back, and the text follows only when RefreshText
    // reads it again.
    value = 40;
    edit.RefreshText();
    EXPECT_EQ(edit.GetWindowText(), "40");
    // Other messages may be sent by a refresh. What must not appear is Changed(1), which the
    // owner's parent would take for a change made by the user.
    for (const Message& m : outer.messages)
        EXPECT_NE(m, Changed(1));
    // A keystroke after the refresh is the user's again.
    Type(edit, "1");
    // The 1 is appended to "40", which gives 401, still inside 0 to 1000. Only the last message is
    // compared, since the refresh may have left others before it.
    EXPECT_EQ(outer.messages.back(), Changed(1));
    EXPECT_EQ(value, 401);
}

struct EvenCase {
    const char* text;
    bool odd;
};

TEST_F(MaskedEditTest, EvenOnlyJudgesTheIntegerPartWhenTheFocusLeaves)
{
    // The fraction is cut off and not rounded: 4.7 counts as 4 and passes, 0.9 counts as 0 and
    // passes, 7.2 counts as 7 and fails.
    const EvenCase cases[] = {{"4.7", false}, {"5", true}, {"6", false}, {"0.9", false}, {"7.2", true}};
    double value = 0;
    edit.BindDouble(&owner, &value, -1, -1, "Gain", false);
    edit.SetEvenOnly(true);
    for (const EvenCase& c : cases) {
        SCOPED_TRACE(c.text);
        // An error raised by the previous row is removed first, so an even value starts without
        // one.
        edit.ClearExternalError();
        edit.SetWindowText(c.text);
        outer.messages.clear();
        // The message is sent directly, so the check runs without a real change of focus. The list
        // was cleared just before, which leaves only what this step sends.
        edit.SendMessage(WM_KILLFOCUS, 0, 0);
        if (c.odd) {
            EXPECT_EQ(edit.GetErrorTip().GetText(), "Value must be an Even Number!");
            ASSERT_FALSE(outer.messages.empty());
            EXPECT_EQ(outer.messages.back(), Changed(0));
        } else {
            // A value that passes is not reported when the focus leaves: nothing at all may
            // arrive.
            EXPECT_TRUE(outer.messages.empty());
        }
    }
}

TEST_F(MaskedEditTest, TheLinkedCheckInBothModes)
{
    struct LinkedCase {
        int mode;
        const char* own;
        const char* other;
        bool fails;
    };
    // Mode 0 fails when the own value is greater than the other, as with 5 and 3. Mode 1 fails
    // when it is smaller, as with 5 and 8. The last row shows that equal values pass in mode 0.
    const LinkedCase cases[] = {
        {0, "5", "3", true}, {0, "5", "8", false}, {1, "5", "8", true}, {1, "5", "3", false}, {0, "5", "5", false},
    };
    for (const LinkedCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.own + " " + c.other);
        int value = 0, other = 0;
        edit.BindInt(&owner, &value, 0, 100, "Low", false);
        linked.BindInt(&owner, &other, 0, 100, "High", false);
        edit.SetRangeCheck(&linked, "Low must not pass High", c.mode, false);
        edit.SetWindowText(c.own);
        linked.SetWindowText(c.other);
        // Both texts are in place before the list is cleared, so the messages below come from the
        // focus change alone.
        outer.messages.clear();
        edit.SendMessage(WM_KILLFOCUS, 0, 0);
        EXPECT_EQ(edit.IsErrorShown(), c.fails);
        if (c.fails) {
            EXPECT_EQ(edit.GetErrorTip().GetText(), "Low must not pass High");
            // The failure found when the focus leaves sends exactly two messages. A first failing
            // keystroke sends a further Changed(0) after them, as the typing table shows.
            EXPECT_EQ(outer.messages, (std::vector<Message>{Changed(0), ErrorState(kEditId, 0)}));
            // A passing keystroke clears it and says so.
            outer.messages.clear();
            // Without the link only the edit's own range counts. Typing 0 after 5 gives 50, which
            // lies in 0 to 100, so the error is cleared and the change is reported, in that order.
            edit.SetRangeCheck(nullptr, "", 0, true);
            Type(edit, "0");
            EXPECT_FALSE(edit.IsErrorShown());
            EXPECT_EQ(outer.messages, (std::vector<Message>{ErrorState(kEditId, 1), Changed(1)}));
        }
        // The link is removed in passing rows too, so the next row binds its values without a
        // check left over from this one.
        edit.SetRangeCheck(nullptr, "", 0, true);
    }
}

TEST_F(MaskedEditTest, ExternalErrorsAndTheCommittedNotice)
{
    int value = 5;
    edit.BindInt(&owner, &value, 0, 100, "Gain", false);
    outer.messages.clear();
    // The value 5 is well inside its range, so the red text and the two messages come only from
    // the error text handed in from outside.
    edit.SetValueText("Too fast for this motor");
    EXPECT_EQ(edit.GetTextColor(), COLORREF(255));
    EXPECT_EQ(outer.messages, (std::vector<Message>{Changed(0), ErrorState(kEditId, 0)}));
    // While the external error is shown, passing keystrokes do not report a change.
    outer.messages.clear();
    // The text becomes "51", which passes the range of 0 to 100, yet nothing may be sent while the
    // external error stands.
    Type(edit, "1");
    EXPECT_TRUE(outer.messages.empty());
    edit.ClearPendingAndRedraw();
    EXPECT_EQ(edit.GetTextColor(), COLORREF(0));
    // The list has been empty since before the keystroke. The clearing call and this one together
    // must send exactly one message, the cleared error, and no Changed(1).
    edit.NotifyParentCommitted();
    EXPECT_EQ(outer.messages, (std::vector<Message>{ErrorState(kEditId, 1)}));
}

}  // namespace

namespace {

TEST_F(MaskedEditTest, TheErrorBalloonRelaysOnlyKeyAndMouseMessages)
{
    CQVXToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&edit));
    EXPECT_EQ(tip.GetToolCount(), 1);
    EXPECT_EQ(tip.GetToolText(&edit), "Kavelin Error");
    tip.SetText("Gain Cannot Exceed 50!");
    const UINT relayed[] = {WM_KEYDOWN,     WM_SYSKEYDOWN, WM_MOUSEMOVE,   WM_LBUTTONDOWN, WM_LBUTTONUP,
                            WM_RBUTTONDOWN, WM_RBUTTONUP,  WM_MBUTTONDOWN, WM_MBUTTONUP};
    const UINT ignored[] = {WM_KEYUP, WM_CHAR, WM_TIMER, WM_KILLFOCUS};
    MSG msg{};
    // The ignored messages go first. Once a relayed one has shown the balloon, the check that it
    // is still hidden would no longer mean anything.
    for (UINT message : ignored) {
        msg.message = message;
        EXPECT_FALSE(tip.RelayEvent(&msg)) << message;
    }
    EXPECT_FALSE(tip.IsShown());
    for (UINT message : relayed) {
        msg.message = message;
        EXPECT_TRUE(tip.RelayEvent(&msg)) << message;
    }
    EXPECT_TRUE(tip.IsShown());
    EXPECT_EQ(tip.GetLastToolId(), kEditId);
    // The tool text is the title and stays as it was. The text given to SetText appears as the
    // description below it.
    EXPECT_EQ(tip.GetToolText(&edit), "Kavelin Error");
    EXPECT_EQ(tip.GetDescription(), "Gain Cannot Exceed 50!");
    // What Qt shows over the edit: the title in bold, a separator, the text.
    const QString shown = edit.GetWidget()->toolTip();
    EXPECT_TRUE(shown.contains("<b>Kavelin Error</b><hr>Gain Cannot Exceed 50!")) << shown.toStdString();
    tip.Hide();
    EXPECT_FALSE(tip.IsShown());
    // Hiding also empties the text and the description, so an old error cannot come back with the
    // next balloon.
    EXPECT_EQ(tip.GetText(), "");
    EXPECT_EQ(tip.GetDescription(), "");
}

TEST_F(MaskedEditTest, TheErrorBalloonSetsTheProgramsTooltipLookAndDrawsItsOwn)
{
    // The program's icon for the balloon.
    ASSERT_FALSE(CResourceTable::Instance().FindImage(CQVXToolTipCtrl::kIconImage).isNull());
    // The program-wide look is put back to its default, and the next line confirms it. The values
    // found after Create must then have been set by Create.
    CToolTipCtrl::SetTooltipParams(nullptr);
    ASSERT_EQ(CToolTipCtrl::GetTooltipParams(), CMFCToolTipInfo());

    CQVXToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&edit));
    // Every tooltip of the program: a rounded balloon with icon, bold label,
    // separator and description, white to 0xF0E4E4, text 0x50533D, border
    // 0xA89590.
    const CMFCToolTipInfo& all = CToolTipCtrl::GetTooltipParams();
    EXPECT_TRUE(all.m_bBalloonTooltip);
    EXPECT_TRUE(all.m_bDrawIcon);
    EXPECT_TRUE(all.m_bDrawDescription);
    EXPECT_TRUE(all.m_bBoldLabel);
    EXPECT_TRUE(all.m_bRoundedCorners);
    EXPECT_TRUE(all.m_bDrawSeparator);
    EXPECT_EQ(all.m_clrFill, COLORREF(0xFFFFFF));
    EXPECT_EQ(all.m_clrFillGradient, COLORREF(0xF0E4E4));
    EXPECT_EQ(all.m_clrText, COLORREF(0x50533D));
    EXPECT_EQ(all.m_clrBorder, COLORREF(0xA89590));
    // Qt's tips take the text colour and a gradient fill from white.
    const QPalette palette = QToolTip::palette();
    // A COLORREF is laid out as blue, green, red from the top byte down, and QColor takes red
    // first. So 0x50533D becomes 3D, 53, 50, and the fill end 0xF0E4E4 becomes E4, E4, F0.
    EXPECT_EQ(palette.color(QPalette::ToolTipText), QColor(0x3D, 0x53, 0x50));
    const QGradient* fill = palette.brush(QPalette::ToolTipBase).gradient();
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->stops().front().second, QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(fill->stops().back().second, QColor(0xE4, 0xE4, 0xF0));

    // The balloon's own drawing: gradient 0xE1A568 to 0xDE5C25 at 45
    // degrees, white text, border 0xF6A671, icon 1040 at 32 by 32.
    ASSERT_TRUE(tip.HasOwnParams());
    // These parameters belong to this balloon alone. Their fill and text colours differ from the
    // program-wide ones checked above, so the two sets must not be mixed.
    const CMFCToolTipInfo& own = tip.GetParams();
    EXPECT_EQ(own.m_clrFill, COLORREF(0xE1A568));
    EXPECT_EQ(own.m_clrFillGradient, COLORREF(0xDE5C25));
    EXPECT_EQ(own.m_nGradientAngle, 45);
    EXPECT_EQ(own.m_clrText, COLORREF(0xFFFFFF));
    EXPECT_EQ(own.m_clrBorder, COLORREF(0xF6A671));
    EXPECT_TRUE(own.m_bBalloonTooltip);
    EXPECT_EQ(tip.GetIconId(), 1040u);
    EXPECT_EQ(tip.GetIconSize(), CSize(32, 32));
    // On the edit: the style of its tips and the icon in the tip.
    const QString sheet = edit.GetWidget()->styleSheet();
    EXPECT_EQ(sheet.toStdString(), tip.GetToolStyleSheet());
    // The style sheet writes red first, which reverses the bytes of the COLORREF: 0xE1A568 is
    // "#68a5e1" and the border 0xF6A671 is "#71a6f6".
    for (const char* part :
         {"stop:0 #68a5e1", "stop:1 #255cde", "color: #ffffff", "border: 1px solid #71a6f6", "border-radius"}) {
        EXPECT_TRUE(sheet.contains(part)) << part << " in " << sheet.toStdString();
    }
    const QString shown = edit.GetWidget()->toolTip();
    EXPECT_TRUE(shown.contains("<img src=\"data:image/png;base64,")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("width=\"32\" height=\"32\""));
    // The look set by Create outlives the balloon, so it is reset here for the tests that follow.
    CToolTipCtrl::SetTooltipParams(nullptr);
}

}  // namespace
