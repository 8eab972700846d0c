// Mouse, keyboard and sizing messages reaching message maps from real Qt
// input: coordinates, flags, capture, key filtering and window placement.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "TestDialogs.h"
#include "UiTestSupport.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/VirtualKeys.h"

namespace {

// Sends Qt mouse, wheel and key events, and calls that show, size or place windows, then checks
// what the message maps received. CPadDialog writes messages as lines of text that are compared
// exactly; CDigitEdit decides in its handlers whether a message goes on to the Qt widget by
// calling Default. Each test creates its own dialog from the same template. The dialog's log is
// cleared before a step whose messages matter, since creating and showing a window adds lines of
// its own.
constexpr DlgControl kPadControls[] = {
    dlg::EDITTEXT(1001, 100, 7, 60, 14),
    dlg::EDITTEXT(1002, 100, 27, 60, 14),
};
constexpr DlgTemplate kPadTemplate{540, "Pad", 0, 0, 200, 120, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, kPadControls};

// A dialog that records its mouse and sizing messages; the left button holds
// the mouse until it is released (a drag).
class CPadDialog : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    CPadDialog() = default;
    std::vector<std::string> log;
    bool ctrlDownAtPress = false;
    // A width of zero means that the dialog asks for no minimum size.
    CSize minSize{0, 0};

    static std::string Point(CPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    // The letters come in the fixed order L, R, S, C, whatever the values of the bits. The left
    // button with Ctrl gives "LC", and no flag at all gives "-".
    static std::string Flags(UINT f)
    {
        std::string s;
        if (f & MK_LBUTTON)
            s += "L";
        if (f & MK_RBUTTON)
            s += "R";
        if (f & MK_SHIFT)
            s += "S";
        if (f & MK_CONTROL)
            s += "C";
        return s.empty() ? "-" : s;
    }

protected:
    void OnLButtonDown(UINT nFlags, CPoint point)
    {
        // A negative key state means that the key is down. It is read inside the handler to show
        // that it agrees with the message's flags at that moment.
        ctrlDownAtPress = GetKeyState(VK_CONTROL) < 0;
        log.push_back("down " + Flags(nFlags) + " " + Point(point));
        SetCapture();
    }
    void OnMouseMove(UINT nFlags, CPoint point)
    {
        // Moves without the left button are left out, so stray hover moves cannot upset the exact
        // log comparisons.
        if (nFlags & MK_LBUTTON)
            log.push_back("move " + Flags(nFlags) + " " + Point(point));
    }
    void OnLButtonUp(UINT nFlags, CPoint point)
    {
        log.push_back("up " + Flags(nFlags) + " " + Point(point));
        // Releases the mouse only if this dialog holds it, so a capture held by another window is
        // not taken away.
        if (GetCapture() == this)
            ReleaseCapture();
    }
    void OnLButtonDblClk(UINT nFlags, CPoint point) { log.push_back("dblclk " + Flags(nFlags) + " " + Point(point)); }
    void OnRButtonDown(UINT nFlags, CPoint point) { log.push_back("rdown " + Flags(nFlags) + " " + Point(point)); }
    void OnRButtonUp(UINT nFlags, CPoint point) { log.push_back("rup " + Flags(nFlags) + " " + Point(point)); }
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint)
    {
        log.push_back("wheel " + Flags(nFlags) + " " + std::to_string(zDelta));
        return TRUE;
    }
    void OnSize(UINT nType, int cx, int cy)
    {
        log.push_back("size " + std::to_string(nType) + " " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    void OnShowWindow(BOOL bShow, UINT) { log.push_back(bShow ? "show" : "hide"); }
    void OnGetMinMaxInfo(MINMAXINFO* info)
    {
        // Without a minimum of its own the dialog leaves the structure as it received it.
        if (minSize.cx > 0)
            info->ptMinTrackSize = CPoint(minSize.cx, minSize.cy);
    }
};

BEGIN_MESSAGE_MAP(CPadDialog, CDialog)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEWHEEL()
ON_WM_SIZE()
ON_WM_SHOWWINDOW()
ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

// An edit that takes only digits and counts the keys it saw; clicks reach the
// widget only while passClicks is set.
class CDigitEdit : public CEdit {
    DECLARE_MESSAGE_MAP()
public:
    // Holds virtual key codes, not characters: typing a small "a" is recorded as 'A'.
    std::vector<UINT> keysDown;
    std::vector<UINT> keysUp;
    int clicks = 0;
    bool passClicks = true;

protected:
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT)
    {
        keysDown.push_back(nChar);
        EXPECT_EQ(nRepCnt, 1u);
        // The key goes on to the widget only through Default; a handler that leaves it out
        // swallows the key.
        Default();
    }
    void OnKeyUp(UINT nChar, UINT, UINT)
    {
        keysUp.push_back(nChar);
        Default();
    }
    void OnChar(UINT nChar, UINT, UINT)
    {
        // Codes below the space are control characters. Letting them through keeps Backspace
        // working, while letters and the minus sign are dropped.
        if ((nChar >= '0' && nChar <= '9') || nChar < ' ')
            Default();
    }
    void OnLButtonDown(UINT, CPoint)
    {
        ++clicks;
        if (passClicks)
            Default();
    }
};

BEGIN_MESSAGE_MAP(CDigitEdit, CEdit)
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_CHAR()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

// An edit that records the sizes it is given.
class CSizeEdit : public CEdit {
    DECLARE_MESSAGE_MAP()
public:
    std::vector<std::string> sizes;

protected:
    void OnSize(UINT, int cx, int cy) { sizes.push_back(std::to_string(cx) + "x" + std::to_string(cy)); }
};

BEGIN_MESSAGE_MAP(CSizeEdit, CEdit)
ON_WM_SIZE()
END_MESSAGE_MAP()

class InputTest : public UiTest {
protected:
    void SetUp() override { UiTest::SetUp(); }
};

TEST_F(InputTest, MouseMessagesCarryClientPointsFlagsAndCapture)
{
    CPadDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(kPadTemplate));
    QWidget* w = dlg.GetWidget();
    ASSERT_TRUE(ActivateWindow(w));
    dlg.log.clear();

    // Ctrl is held for the press only. The moves and the release that follow carry no modifier, so
    // just the "down" line has a C.
    QTest::mousePress(w, Qt::LeftButton, Qt::ControlModifier, QPoint(30, 40));
    EXPECT_TRUE(dlg.ctrlDownAtPress);
    EXPECT_EQ(CWnd::GetCapture(), &dlg);
    // Outside the window the captured mouse still reaches the dialog, in its
    // client coordinates.
    QTest::mouseMove(w, QPoint(-25, 45));
    QTest::mouseMove(w, QPoint(w->width() + 40, 50));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() + 40, 50));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    QTest::mouseClick(w, Qt::RightButton, Qt::ShiftModifier, QPoint(12, 14));
    // The window's width is known only at run time, so the expected text is built from it.
    const std::string right = std::to_string(w->width() + 40);
    // A button's own flag is set on its press and already gone on its release: "rdown RS" is
    // followed by "rup S", and the left release shows "-".
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"down LC 30,40", "move L -25,45", "move L " + right + ",50",
                                                 "up - " + right + ",50", "rdown RS 12,14", "rup S 12,14"}));

    dlg.log.clear();
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    // The double click also sends ordinary presses and releases, so the log is searched for its
    // line instead of being compared whole.
    EXPECT_NE(std::find(dlg.log.begin(), dlg.log.end(), "dblclk L 5,6"), dlg.log.end());
    ReleaseCapture();

    dlg.log.clear();
    // A negative delta of 120 is one notch towards the user. The event is sent directly to the
    // widget, and the handler must receive the sign unchanged.
    QWheelEvent wheel(QPointF(20, 20), w->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &wheel);
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"wheel C -120"}));

    // The window under a screen point.
    CWnd* edit = dlg.GetDlgItem(1001);
    CRect r;
    edit->GetWindowRect(&r);
    EXPECT_EQ(CWnd::WindowFromPoint(CPoint(r.left + 3, r.top + 3)), edit);
    dlg.DestroyWindow();
}

TEST_F(InputTest, KeysAndClicksReachTheControlOnlyThroughItsDefaultProcessing)
{
    CPadDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(kPadTemplate));
    CDigitEdit edit;
    ASSERT_TRUE(edit.SubclassDlgItem(1001, &dlg));
    ASSERT_TRUE(ActivateWindow(dlg.GetWidget()));
    auto* line = qobject_cast<QLineEdit*>(edit.GetWidget());
    ASSERT_NE(line, nullptr);

    // A click the handler keeps does not reach the widget: the caret stays.
    line->setText(QStringLiteral("9"));
    line->setCursorPosition(0);
    const QPoint end(line->width() - 4, line->height() / 2);
    edit.passClicks = false;
    QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, end);
    EXPECT_EQ(edit.clicks, 1);
    EXPECT_EQ(line->cursorPosition(), 0);
    edit.passClicks = true;
    QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, end);
    EXPECT_EQ(edit.clicks, 2);
    EXPECT_EQ(line->cursorPosition(), 1);
    line->clear();
    line->setFocus();
    EXPECT_TRUE(WaitUntil([&] { return line->hasFocus(); }));

    // All five keys reach OnKeyDown and OnKeyUp, but OnChar passes on only the three digits.
    // Filtering the characters does not hide the keys.
    QTest::keyClicks(line, "1a2-3");
    EXPECT_EQ(line->text(), QStringLiteral("123"));
    ASSERT_EQ(edit.keysDown.size(), 5u);
    EXPECT_EQ(edit.keysDown[0], UINT('1'));
    EXPECT_EQ(edit.keysDown[1], UINT('A'));
    EXPECT_EQ(edit.keysDown[4], UINT('3'));
    EXPECT_EQ(edit.keysUp.size(), 5u);
    QTest::keyClick(line, Qt::Key_Backspace);
    EXPECT_EQ(line->text(), QStringLiteral("12"));
    dlg.DestroyWindow();
}

TEST_F(InputTest, SizingMessagesFollowQtResizesAndShows)
{
    CPadDialog dlg;
    // Set before the window is created, so that the value is in place whenever the dialog is asked
    // for its minimum.
    dlg.minSize = CSize(300, 200);
    ASSERT_TRUE(dlg.CreateIndirect(kPadTemplate));
    QWidget* w = dlg.GetWidget();
    dlg.log.clear();
    ASSERT_TRUE(ActivateWindow(w));
    EXPECT_NE(std::find(dlg.log.begin(), dlg.log.end(), "show"), dlg.log.end());
    EXPECT_EQ(w->minimumSize(), QSize(300, 200));

    // A control hears of every new size.
    CSizeEdit edit;
    ASSERT_TRUE(edit.SubclassDlgItem(1002, &dlg));
    edit.MoveWindow(5, 5, 120, 30);
    // SWP_NOMOVE makes the zero position meaningless here, just as SWP_NOSIZE does for the zero
    // size in the next call. Only the first of the two adds an entry.
    edit.SetWindowPos(nullptr, 0, 0, 90, 24, SWP_NOMOVE | SWP_NOZORDER);
    edit.SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);  // a move is no new size
    EXPECT_EQ(edit.sizes, (std::vector<std::string>{"120x30", "90x24"}));

    dlg.log.clear();
    dlg.ShowWindow(SW_HIDE);
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"hide"}));
    dlg.DestroyWindow();
}

TEST_F(InputTest, EveryWindowKeepsAndRestoresItsPlacement)
{
    CPadDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(kPadTemplate));
    ASSERT_TRUE(ActivateWindow(dlg.GetWidget()));
    CWnd* edit = dlg.GetDlgItem(1002);
    WINDOWPLACEMENT wp;
    ASSERT_TRUE(edit->GetWindowPlacement(&wp));
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    // A control's placement is relative to its parent, so the screen rectangle is converted to the
    // dialog's client coordinates before the comparison.
    CRect client;
    edit->GetWindowRect(&client);
    dlg.ScreenToClient(&client);
    EXPECT_EQ(wp.rcNormalPosition, client);

    wp.rcNormalPosition = CRect(5, 60, 85, 80);
    ASSERT_TRUE(edit->SetWindowPlacement(&wp));
    // Read into a fresh structure, so the match cannot come from values left over in wp.
    WINDOWPLACEMENT back;
    ASSERT_TRUE(edit->GetWindowPlacement(&back));
    EXPECT_EQ(back.rcNormalPosition, CRect(5, 60, 85, 80));
    // The rectangle stays the same; only the show command changes, and that alone hides the
    // control.
    wp.showCmd = SW_HIDE;
    ASSERT_TRUE(edit->SetWindowPlacement(&wp));
    EXPECT_FALSE(edit->IsWindowVisible());
    WINDOWPLACEMENT bad;
    // The length field states the structure's size, and a placement whose length is wrong is
    // refused.
    bad.length = 12;
    EXPECT_FALSE(edit->SetWindowPlacement(&bad));
    dlg.DestroyWindow();
}

}  // namespace
