// Spin buttons with their buddy and veto, template combo items, the menu
// button, tool tips and owner-drawn buttons on real widgets.

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "UiTestSupport.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MFCMenuButton.h"
#include "platform/ui/PopupMenuService.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/StateMessages.h"
#include "platform/ui/ToolTipCtrl.h"

namespace {

// The order matters: with UDS_AUTOBUDDY the spin takes the control just before it as its buddy, so
// edit 3001 must stay directly ahead of spin 3002.
constexpr DlgControl kControls[] = {
    dlg::EDITTEXT(3001, 7, 7, 50, 14),
    dlg::CONTROL("", 3002, CtlKind::Spin, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 57, 7, 10,
                 14),
    dlg::COMBOBOX_ITEMS(3003, 7, 25, 80, 60, CBS_DROPDOWNLIST | WS_VSCROLL, "Sine\nSquare\nTriangle"),
    dlg::COMBOBOX(3004, 7, 45, 80, 60, CBS_DROPDOWN),
    dlg::PUSHBUTTON("Presets", 3005, 100, 7, 50, 14),
    dlg::PUSHBUTTON("", 3006, 100, 25, 50, 30, BS_OWNERDRAW),
};
constexpr DlgTemplate kControlsTemplate{544, "Controls", 0, 0, 170, 90, WS_POPUP | WS_CAPTION, "MS Shell Dlg",
                                        8,   kControls};

// Fills itself red in a white frame, through a device context.
class CColorButton : public CButton {
public:
    // One entry for each DrawItem call, oldest first. Tests clear it before the paint they want to
    // look at.
    std::vector<UINT> states;
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        states.push_back(dis->itemState);
        CDC dc(dis->painter);
        dc.FillSolidRect(dis->rcItem, RGB(220, 0, 0));
        CBrush white(RGB(255, 255, 255));
        dc.FrameRect(dis->rcItem, &white);
    }
};

// A bitmap button that follows its enabled state, the system colours and
// shows its own cursor while the mouse is over it.
class CHoverButton : public CButton {
    // The log keeps the order in which the handlers ran, so a test can compare whole sequences and
    // not just counts.
    DECLARE_MESSAGE_MAP()
public:
    std::vector<std::string> log;
    HCURSOR hover = nullptr;

protected:
    void OnEnable(BOOL bEnable)
    {
        // Hands the message on to the default handling before logging, so the handler adds to the
        // normal enabling and does not replace it.
        Default();
        log.push_back(bEnable ? "enabled" : "disabled");
    }
    void OnSysColorChange() { log.push_back("colours"); }
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
    {
        // Only a mouse move over the client area of this very button, with a cursor set, is
        // handled. FALSE leaves other cases to the default handling, and presses and releases add
        // nothing to the log.
        if (pWnd != this || nHitTest != HTCLIENT || message != WM_MOUSEMOVE || !hover)
            return FALSE;
        SetCursor(hover);
        log.push_back("cursor");
        return TRUE;
    }
};

BEGIN_MESSAGE_MAP(CHoverButton, CButton)
ON_WM_ENABLE()
ON_WM_SYSCOLORCHANGE()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

class CControlsDialog : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    CSpinButtonCtrl m_spin;
    CMFCMenuButton m_presets;
    CColorButton m_color;
    CMenu m_menu;
    int vetoAbove = 1000;  // refuses steps that would go above this
    std::vector<int> deltas;
    std::vector<int> positions;
    std::vector<int> chosen;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // The base call comes first and the subclassing after it, when the template's controls
        // exist to be looked up by id.
        m_spin.SubclassDlgItem(3002, this);
        m_presets.SubclassDlgItem(3005, this);
        m_color.SubclassDlgItem(3006, this);
        m_menu.CreatePopupMenu();
        m_menu.AppendMenu(MF_STRING, 4001, "Slow");
        m_menu.AppendMenu(MF_STRING, 4002, "Fast");
        // The button gets just the handle; the menu stays in m_menu, a member of the dialog, so
        // that it outlives OnInitDialog and is there at each click.
        m_presets.m_hMenu = m_menu.GetSafeHmenu();
        return TRUE;
    }
    void OnDeltaPos(NMHDR* pNMHDR, LRESULT* pResult)
    {
        // NMHDR is the first member of NMUPDOWN, and this handler is mapped for UDN_DELTAPOS
        // alone, so the header pointer may be read as the larger structure.
        auto* nm = reinterpret_cast<NMUPDOWN*>(pNMHDR);
        // Recorded before the verdict, so refused steps show up here too. A result of 1 refuses
        // the step: with vetoAbove 10, position 10 and delta 1 give 11, which is refused.
        deltas.push_back(nm->iDelta);
        *pResult = nm->iPos + nm->iDelta > vetoAbove ? 1 : 0;
    }
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
    {
        // Keeps the position reports that come from the spin and drops other scroll codes and
        // senders. Compared with deltas, this list shows which steps really took effect.
        if (nSBCode == SB_THUMBPOSITION && pScrollBar == &m_spin)
            positions.push_back(static_cast<int>(nPos));
    }
    // Reads the result at the time of the click, so the button must have stored the chosen id
    // before it notifies its parent.
    void OnPresets() { chosen.push_back(m_presets.m_nMenuResult); }
};

BEGIN_MESSAGE_MAP(CControlsDialog, CDialog)
ON_NOTIFY(UDN_DELTAPOS, 3002, &CControlsDialog::OnDeltaPos)
ON_WM_VSCROLL()
ON_BN_CLICKED(3005, &CControlsDialog::OnPresets)
END_MESSAGE_MAP()

class ScriptedPopup : public IPopupMenuService {
public:
    // The command id that the next Track call returns; 0 stands for a menu closed without a
    // choice.
    UINT answer = 0;
    int shown = 0;
    // Returns at once without opening a menu, so a simulated click on the menu button cannot block
    // waiting for a user.
    UINT Track(CMenu&, CPoint) override
    {
        ++shown;
        return answer;
    }
};

// Gives each test a live, active dialog and a scripted popup service. The service is installed
// before the dialog is created, and on the way out the dialog goes before the service is reset and
// the base fixture is torn down.
class ControlsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        popup = std::make_shared<ScriptedPopup>();
        SetPopupMenuService(popup);
        ASSERT_TRUE(dlg.CreateIndirect(kControlsTemplate));
        ASSERT_TRUE(ActivateWindow(dlg.GetWidget()));
    }
    void TearDown() override
    {
        dlg.DestroyWindow();
        SetPopupMenuService(nullptr);
        UiTest::TearDown();
    }
    std::shared_ptr<ScriptedPopup> popup;
    CControlsDialog dlg;
};

TEST_F(ControlsTest, SpinStepsItsBuddyAndTheParentMayRefuseAStep)
{
    CSpinButtonCtrl& spin = dlg.m_spin;
    ASSERT_EQ(spin.GetBuddy(), dlg.GetDlgItem(3001)) << "the template's spin takes the control before it";
    spin.SetRange32(0, 12);
    spin.SetPos32(9);
    EXPECT_EQ(dlg.GetDlgItemText(3001), "9");
    dlg.vetoAbove = 10;

    QTest::mouseClick(spin.UpButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.GetDlgItemText(3001), "10");
    QTest::mouseClick(spin.UpButton(), Qt::LeftButton);  // refused by the parent
    EXPECT_EQ(dlg.GetDlgItemText(3001), "10");
    EXPECT_EQ(spin.GetPos32(), 10);
    QTest::mouseClick(spin.DownButton(), Qt::LeftButton);
    // Three clicks made three requests: 9 to 10, the refused 10 to 11, and 10 to 9.
    EXPECT_EQ(dlg.deltas, (std::vector<int>{1, 1, -1}));
    // The refused click sent no position, so only 10 and 9 are here.
    EXPECT_EQ(dlg.positions, (std::vector<int>{10, 9}));

    // The user's text in the buddy is the position the next step starts from.
    dlg.SetDlgItemText(3001, "3");
    // Typing 3 did not go through the spin, whose last position was 9. The step must read the
    // buddy first: 3 + 1 gives 4, where a stale position would give 10.
    QTest::mouseClick(spin.UpButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.GetDlgItemText(3001), "4");

    // Held arrows speed up through the acceleration table; limits hold.
    const UDACCEL accel[] = {{0, 1}, {2, 5}};
    // Each entry pairs a holding time in seconds with a step size: 1 from the start, 5 after two
    // seconds.
    ASSERT_TRUE(spin.SetAccel(2, accel));
    dlg.vetoAbove = 1000;
    // Held for 2.5 seconds, the second entry applies: 4 + 5 = 9.
    EXPECT_TRUE(spin.Step(+1, 2.5));
    EXPECT_EQ(spin.GetPos32(), 9);
    // 9 + 5 would be 14, so the step is cut to the range's end at 12 and still counts as a move.
    EXPECT_TRUE(spin.Step(+1, 3.0));
    EXPECT_EQ(spin.GetPos32(), 12) << "stops at the upper limit";
    EXPECT_FALSE(spin.Step(+1, 0));
    // The parent is asked even when the position cannot move. This 1 belongs to the failed step at
    // time 0, which uses the first entry; the step before it went from 9 to 12.
    EXPECT_EQ(dlg.deltas.back(), 1);
}

TEST_F(ControlsTest, TemplateComboShowsItsItems)
{
    auto* combo = dynamic_cast<CComboBox*>(dlg.GetDlgItem(3003));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetCount(), 3);
    EXPECT_EQ(combo->GetLBText(0), "Sine");
    EXPECT_EQ(combo->GetLBText(2), "Triangle");
    auto* box = qobject_cast<QComboBox*>(combo->GetWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->itemText(1), QStringLiteral("Square"));
    auto* empty = dynamic_cast<CComboBox*>(dlg.GetDlgItem(3004));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetCount(), 0);
}

TEST_F(ControlsTest, MenuButtonKeepsTheChosenIdAndClicksOnlyWhenOneWasChosen)
{
    auto* button = qobject_cast<QPushButton*>(dlg.m_presets.GetWidget());
    ASSERT_NE(button, nullptr);
    popup->answer = 4002;
    // The click is delivered synchronously, so the popup has answered and the parent has been
    // notified by the time the checks run.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(popup->shown, 1);
    EXPECT_EQ(dlg.chosen, (std::vector<int>{4002}));
    popup->answer = 0;  // dismissed
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(popup->shown, 2);
    // Still the single entry from the first click: a dismissed menu raises no BN_CLICKED, though
    // the stored result does go back to 0.
    EXPECT_EQ(dlg.chosen, (std::vector<int>{4002}));
    EXPECT_EQ(dlg.m_presets.m_nMenuResult, 0);

    // The angle brackets must come back as written, neither escaped nor dropped as a tag.
    dlg.m_presets.SetTooltip("Choose a preset <fast>");
    EXPECT_EQ(button->toolTip(), QStringLiteral("Choose a preset <fast>"));
    CToolTipCtrl tips;
    ASSERT_TRUE(tips.Create(&dlg));
    CWnd* edit = dlg.GetDlgItem(3001);
    ASSERT_TRUE(tips.AddTool(edit, "Position"));
    EXPECT_EQ(edit->GetWidget()->toolTip(), QStringLiteral("Position"));
    // Switching off empties the widget's own tip, but the tool tip control keeps the text and puts
    // it back when switched on again.
    tips.Activate(FALSE);
    EXPECT_TRUE(edit->GetWidget()->toolTip().isEmpty());
    tips.Activate(TRUE);
    EXPECT_EQ(tips.GetToolText(edit), "Position");
    EXPECT_EQ(edit->GetWidget()->toolTip(), QStringLiteral("Position"));
}

TEST_F(ControlsTest, OwnerDrawnButtonDrawsItselfThroughDrawItem)
{
    QWidget* w = dlg.m_color.GetWidget();
    // Grabbing renders the widget at once, which runs DrawItem, so the states can be checked
    // without waiting for a paint event.
    const QImage grab = w->grab().toImage();
    ASSERT_FALSE(dlg.m_color.states.empty());
    const QColor centre = grab.pixelColor(grab.width() / 2, grab.height() / 2);
    EXPECT_EQ(centre, QColor(220, 0, 0));
    // Column 0 lies on the white frame, which was drawn over the red fill.
    EXPECT_EQ(grab.pixelColor(0, grab.height() / 2), QColor(255, 255, 255));
    dlg.m_color.states.clear();
    QTest::mousePress(w, Qt::LeftButton);
    // Repaints while the button is still down. The first recorded state is therefore the pressed
    // one; the release may add later entries without it, so the check uses front().
    w->repaint();
    QTest::mouseRelease(w, Qt::LeftButton);
    ASSERT_FALSE(dlg.m_color.states.empty());
    EXPECT_TRUE(dlg.m_color.states.front() & ODS_SELECTED);
    dlg.m_color.EnableWindow(FALSE);
    // Cleared after disabling, so that what is left comes from the repaint below.
    dlg.m_color.states.clear();
    w->repaint();
    ASSERT_FALSE(dlg.m_color.states.empty());
    EXPECT_TRUE(dlg.m_color.states.back() & ODS_DISABLED);
}

TEST(DeviceContextTest, DrawsShapesTextAndBitmapsWithTheSelectedObjects)
{
    EnsureApplication();
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    CDC dc(&painter);
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    CBrush green(RGB(0, 200, 0));
    // No pen had been selected into this context, so there is no earlier one to return.
    EXPECT_EQ(dc.SelectObject(&blue), nullptr);
    dc.SelectObject(&green);
    ASSERT_TRUE(dc.Rectangle(10, 10, 30, 30));
    dc.MoveTo(0, 35);
    ASSERT_TRUE(dc.LineTo(59, 35));
    CBitmap dot;
    QImage red(3, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(dot.Attach(red));
    ASSERT_TRUE(dc.DrawBitmap(50, 2, dot));
    CRect text(0, 0, 0, 0);
    // DT_CALCRECT only measures: it sets the rectangle's size and draws nothing, so the pixel
    // checks below are not disturbed.
    EXPECT_GT(dc.DrawText("Jog", &text, DT_CALCRECT), 0);
    EXPECT_GT(text.Width(), 0);
    EXPECT_EQ(dc.GetTextExtent("Jog").cx, text.Width());
    // Painting must end before the image is read back.
    painter.end();
    EXPECT_EQ(picture.pixelColor(10, 10), QColor(0, 0, 255)) << "the pen draws the outline";
    EXPECT_EQ(picture.pixelColor(20, 20), QColor(0, 200, 0)) << "the brush fills it";
    EXPECT_EQ(picture.pixelColor(30, 35), QColor(0, 0, 255));
    // The 3 by 3 bitmap at (50, 2) covers columns 50 to 52 and rows 2 to 4, so (51, 3) is its
    // middle.
    EXPECT_EQ(picture.pixelColor(51, 3), QColor(255, 0, 0));
    EXPECT_EQ(picture.pixelColor(40, 20), QColor(255, 255, 255)) << "nothing drawn beside";
}

TEST_F(ControlsTest, ButtonHearsOfItsStateTheSystemColoursAndTheCursorOverIt)
{
    CHoverButton button;
    // OnInitDialog gave this control to m_color; here it is subclassed again, so that the logging
    // button hears its messages.
    ASSERT_TRUE(button.SubclassDlgItem(3006, &dlg));
    button.log.clear();
    button.EnableWindow(FALSE);
    button.EnableWindow(TRUE);
    EXPECT_EQ(button.log, (std::vector<std::string>{"disabled", "enabled"}));

    button.log.clear();
    QPalette palette = QApplication::palette();
    // The copy is taken before the change and set again below, because the application palette is
    // shared by all widgets and would leak into later tests. Two palette changes may log more than
    // one entry, so only the first is checked.
    const QPalette saved = palette;
    palette.setColor(QPalette::Button, QColor(10, 20, 30));
    QApplication::setPalette(palette);
    QApplication::setPalette(saved);
    ASSERT_FALSE(button.log.empty());
    EXPECT_EQ(button.log.front(), "colours");

    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::black);
    button.hover = CreateCursorFromImage(image, CPoint(8, 8));
    button.log.clear();
    QWidget* w = button.GetWidget();
    // Qt sends moves to a widget without mouse tracking only while a button is down, so the move
    // is made between press and release. Of the three events only the move gets past the filter in
    // OnSetCursor, which leaves one entry.
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QTest::mouseMove(w, QPoint(5, 5));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(button.log, (std::vector<std::string>{"cursor"}));
    EXPECT_EQ(w->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(GetCursor(), button.hover);
}

}  // namespace
