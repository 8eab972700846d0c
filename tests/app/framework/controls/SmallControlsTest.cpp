// The slider with exchanged keys and the bitmap that blends into the button
// face.

#include "ControlsTestSupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QtTest/QTest>

#include "app/framework/controls/BkColorBitmap.h"
#include "app/framework/controls/ColorChangeListBox.h"
#include "app/framework/controls/OwnerDrawButton.h"
#include "app/framework/controls/PaneToolBar.h"
#include "app/framework/controls/QVXMenuButton.h"
#include "app/framework/controls/QVXNumSlider.h"
#include "app/framework/controls/SelectableCheckListBox.h"
#include "app/framework/controls/TreeCtrlEx.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/FrameResources.h"

#include "platform/ui/ResourceTable.h"
#include "platform/ui/StateMessages.h"
#include <memory>

namespace {

constexpr int kSliderId = 1101;
constexpr int kPlainSliderId = 1102;
constexpr int kPictureId = 1103;
constexpr UINT kImageId = 7301;

// The two sliders have the same size and style, so a difference in behaviour comes from the class
// attached to them and not from the template.
constexpr DlgControl kControls[] = {
    {CtlKind::Slider, kSliderId, "", 10, 10, 20, 100, TBS_VERT | WS_TABSTOP},
    {CtlKind::Slider, kPlainSliderId, "", 40, 10, 20, 100, TBS_VERT | WS_TABSTOP},
    {CtlKind::Picture, kPictureId, "", 70, 10, 20, 20, 0},
};
constexpr DlgTemplate kHost{7003, "Host", 0, 0, 120, 130, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, kControls};

TEST_F(ControlsTest, TheSliderExchangesItsArrowAndPageKeys)
{
    CDialog host;
    ASSERT_TRUE(host.CreateIndirect(kHost, nullptr));
    CQVXNumSlider slider;
    CSliderCtrl plain;
    ASSERT_TRUE(slider.SubclassDlgItem(kSliderId, &host));
    ASSERT_TRUE(plain.SubclassDlgItem(kPlainSliderId, &host));
    struct KeyCase {
        Qt::Key key;
        Qt::Key opposite;
    };
    const KeyCase cases[] = {{Qt::Key_Up, Qt::Key_Down},
                             {Qt::Key_Down, Qt::Key_Up},
                             {Qt::Key_PageUp, Qt::Key_PageDown},
                             {Qt::Key_PageDown, Qt::Key_PageUp}};
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        // The cast gives both entries one pointer type, which the braced list needs. Both sliders
        // start each row with the same range, steps and position.
        for (CSliderCtrl* s : {static_cast<CSliderCtrl*>(&slider), &plain}) {
            s->SetRange(0, 100);
            s->SetPageSize(10);
            s->SetLineSize(1);
            s->SetPos(50);
        }
        QTest::keyClick(slider.GetWidget(), c.key);
        // The plain slider given the opposite key ends where this one does.
        QTest::keyClick(plain.GetWidget(), c.opposite);
        // Without this check the comparison below would also pass if neither slider had reacted to
        // its key.
        EXPECT_NE(slider.GetPos(), 50);
        EXPECT_EQ(slider.GetPos(), plain.GetPos());
    }
    // Up and Page Up raise the position (toward the maximum), as the program's
    // vertical sliders expect.
    slider.SetPos(50);
    // From 50 the line step of 1 gives 51, and Page Up then adds the page step of 10 to reach 61.
    QTest::keyClick(slider.GetWidget(), Qt::Key_Up);
    EXPECT_EQ(slider.GetPos(), 51);
    QTest::keyClick(slider.GetWidget(), Qt::Key_PageUp);
    EXPECT_EQ(slider.GetPos(), 61);
    host.DestroyWindow();
}

TEST_F(ControlsTest, UpAndPageUpMoveTheVerticalSliderTowardItsTop)
{
    CDialog host;
    ASSERT_TRUE(host.CreateIndirect(kHost, nullptr));
    // The clicks below aim at a point inside the slider, so the window is shown to give the
    // widgets their real geometry.
    host.ShowWindow(SW_SHOW);
    CQVXNumSlider slider;
    CSliderCtrl plain;
    ASSERT_TRUE(slider.SubclassDlgItem(kSliderId, &host));
    ASSERT_TRUE(plain.SubclassDlgItem(kPlainSliderId, &host));
    // The way the handle goes when it is put just below the top end of the
    // groove (the middle button sets the position where it clicks).
    auto clickNearTop = [](CSliderCtrl& s) {
        // Each probe starts in the middle and returns a signed distance: positive if the top end
        // lies toward the maximum, negative if it lies toward the minimum.
        s.SetPos(50);
        QTest::mouseClick(s.GetWidget(), Qt::MiddleButton, Qt::NoModifier, QPoint(s.GetWidget()->width() / 2, 2));
        return s.GetPos() - 50;
    };
    for (CSliderCtrl* s : {static_cast<CSliderCtrl*>(&slider), &plain}) {
        s->SetRange(0, 100);
        s->SetPageSize(10);
        s->SetLineSize(1);
    }
    const int towardTop = clickNearTop(slider);
    // With a distance of zero the click would have shown no direction, and the comparison of signs
    // below would be worthless.
    ASSERT_NE(towardTop, 0);
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_PageUp}) {
        SCOPED_TRACE(key);
        slider.SetPos(50);
        QTest::keyClick(slider.GetWidget(), key);
        EXPECT_GT(slider.GetPos(), 50);
        // Ties the keys to what is seen on screen: the position rises, so the click near the top
        // must have raised it too.
        EXPECT_EQ(slider.GetPos() > 50, towardTop > 0);
    }
    // A plain slider keeps the window system's orientation: its top is the
    // minimum, where its own Up key goes.
    EXPECT_LT(clickNearTop(plain), 0);
    plain.SetPos(50);
    QTest::keyClick(plain.GetWidget(), Qt::Key_Up);
    EXPECT_LT(plain.GetPos(), 50);
    host.DestroyWindow();
}

TEST_F(ControlsTest, TheBitmapTakesTheButtonFaceForPureWhiteOnly)
{
    // The palette belongs to the whole application, so the original is kept and put back at the
    // end for later tests.
    const QPalette original = QApplication::palette();
    QPalette palette = original;
    palette.setColor(QPalette::Button, QColor(0xD4, 0xD0, 0xC8));
    QApplication::setPalette(palette);

    // The three pixels are pure white, white with blue one step lower, and a dark colour. Only the
    // first may change, which shows that the match is exact and has no tolerance.
    QImage source(3, 1, QImage::Format_RGB32);
    source.setPixel(0, 0, qRgb(0xFF, 0xFF, 0xFF));
    source.setPixel(1, 0, qRgb(0xFF, 0xFF, 0xFE));  // COLORREF 0xFEFFFF
    source.setPixel(2, 0, qRgb(0x10, 0x20, 0x30));
    CResourceTable::Instance().AddImage(kImageId, source);

    CDialog host;
    ASSERT_TRUE(host.CreateIndirect(kHost, nullptr));
    CBkColorBitmap bitmap;
    ASSERT_TRUE(bitmap.SubclassDlgItem(kPictureId, &host));
    // The id next to the registered one has no image, so loading it must report failure.
    EXPECT_FALSE(bitmap.LoadBitmap(kImageId + 1));
    ASSERT_TRUE(bitmap.LoadBitmap(kImageId));
    // The mask removes the alpha byte, so that only the colour is compared.
    EXPECT_EQ(bitmap.GetShownImage().pixel(0, 0) & 0xFFFFFF, qRgb(0xD4, 0xD0, 0xC8) & 0xFFFFFF);
    EXPECT_EQ(bitmap.GetShownImage().pixel(1, 0) & 0xFFFFFF, qRgb(0xFF, 0xFF, 0xFE) & 0xFFFFFF);
    EXPECT_EQ(bitmap.GetShownImage().pixel(2, 0) & 0xFFFFFF, qRgb(0x10, 0x20, 0x30) & 0xFFFFFF);

    // A new button face recolours from the source, not from the shown image.
    palette.setColor(QPalette::Button, QColor(0x30, 0x30, 0x30));
    QApplication::setPalette(palette);
    // After the first blend pixel 0 of the shown image is no longer white, so a second pass over
    // that image would find nothing to replace. Starting from the source turns it into 0x303030.
    bitmap.SendMessage(WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(bitmap.GetShownImage().pixel(0, 0) & 0xFFFFFF, qRgb(0x30, 0x30, 0x30) & 0xFFFFFF);
    EXPECT_EQ(bitmap.GetShownImage().pixel(1, 0) & 0xFFFFFF, qRgb(0xFF, 0xFF, 0xFE) & 0xFFFFFF);

    QApplication::setPalette(original);
    host.DestroyWindow();
}

}  // namespace

namespace {

constexpr int kTreeId = 1104;
constexpr DlgControl kTreeControls[] = {
    {CtlKind::Tree, kTreeId, "", 5, 5, 150, 100, TVS_HASLINES | WS_TABSTOP},
};
constexpr DlgTemplate kTreeHost{7004, "Tree", 0, 0, 160, 110, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, kTreeControls};

TEST_F(ControlsTest, TheTreeMakesAGreenKeyedTextImageWithoutAnImageList)
{
    CDialog host;
    ASSERT_TRUE(host.CreateIndirect(kTreeHost, nullptr));
    host.ShowWindow(SW_SHOW);
    CTreeCtrlEx tree;
    ASSERT_TRUE(tree.SubclassDlgItem(kTreeId, &host));
    HTREEITEM item = tree.InsertItem("Current Loop");
    CRect text;
    // TRUE asks for the rectangle of the text alone, without the rest of the row. The drag image
    // must have exactly this size.
    ASSERT_TRUE(tree.GetItemRect(item, &text, TRUE));

    // The caller owns the returned image list, here and in the two calls further down, so each one
    // goes into a unique_ptr.
    std::unique_ptr<CImageList> own(tree.CreateDragImageEx(item));
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->GetImageCount(), 1);
    EXPECT_EQ(own->GetImageSize(), CSize(text.Width(), text.Height()));
    const QImage keyed = own->GetPixmap(0).toImage();
    // Green is the mask: the background is transparent, the text is not.
    EXPECT_EQ(qAlpha(keyed.pixel(keyed.width() - 1, 0)), 0);
    bool textDrawn = false;
    for (int y = 0; y < keyed.height() && !textDrawn; ++y)
        for (int x = 0; x < keyed.width() && !textDrawn; ++x)
            textDrawn = qAlpha(keyed.pixel(x, y)) != 0;
    EXPECT_TRUE(textDrawn);

    // With an image list the tree's own drag image.
    CImageList icons;
    ASSERT_TRUE(icons.Create(16, 16, ILC_COLOR24, 0, 1));
    QImage icon(16, 16, QImage::Format_RGB32);
    icon.fill(Qt::blue);
    icons.Add(icon);
    tree.SetImageList(&icons, TVSIL_NORMAL);
    std::unique_ptr<CImageList> standard(tree.CreateDragImageEx(item));
    std::unique_ptr<CImageList> expected(tree.CreateDragImage(item));
    ASSERT_NE(standard, nullptr);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(standard->GetImageSize(), expected->GetImageSize());
    // The size differs from that of the text image made before, which proves that the other way of
    // building the image was taken.
    EXPECT_NE(standard->GetImageSize(), own->GetImageSize());
    // The icons are a local declared after the tree and so are destroyed before it. They are
    // detached first, so that the tree does not keep a list that is gone.
    tree.SetImageList(nullptr, TVSIL_NORMAL);
    host.DestroyWindow();
}

}  // namespace

namespace {

constexpr UINT kPaneBarId = 7401;
// Two commands with a separator between them. The separator counts as a button, so the count is 3
// and the second command has index 2.
constexpr UINT kPaneBarButtons[] = {32801, ID_SEPARATOR, 32802};
constexpr ToolBarTemplate kPaneBar{kPaneBarId, 16, 15, kPaneBarButtons};
constexpr DlgControl kPaneControls[] = {
    {CtlKind::Static, 1201, "Speed", 5, 5, 40, 10, SS_LEFT},
    {CtlKind::Edit, 1202, "", 50, 5, 40, 12, WS_TABSTOP},
};
constexpr DlgTemplate kPane{7005, "", 0, 0, 160, 60, WS_CHILD | WS_VISIBLE, "MS Shell Dlg", 8, kPaneControls};
constexpr DlgTemplate kPaneHost{7006, "Host", 0, 0, 200, 140, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, {}};

TEST_F(ControlsTest, ThePaneToolBarMovesTheOtherChildrenDownAndMakesThePaneTaller)
{
    CFrameResources::Instance().AddToolBar(kPaneBar);
    // The strip is 32 pixels wide, two images of 16. The separator takes no image.
    QImage strip(32, 15, QImage::Format_RGB32);
    strip.fill(Qt::gray);
    CResourceTable::Instance().AddImage(7402, strip);

    CDialog outer;
    ASSERT_TRUE(outer.CreateIndirect(kPaneHost, nullptr));
    CDialog pane;
    ASSERT_TRUE(pane.CreateIndirect(kPane, &outer));
    QWidget* host = pane.GetWidget();
    // The positions and the height are taken before the toolbar exists, as the base for the shift
    // measured later.
    const QRect label = pane.GetDlgItem(1201)->GetWidget()->geometry();
    const QRect edit = pane.GetDlgItem(1202)->GetWidget()->geometry();
    const int paneHeight = host->height();

    CPaneToolBar bar;
    EXPECT_FALSE(bar.CreateInPane(&pane, kPaneBarId + 1, 7402, 0, 0, nullptr, 0));  // no such toolbar
    CPaneToolBar toolbar;
    ASSERT_TRUE(toolbar.CreateInPane(&pane, kPaneBarId, 7402, 0, 0, kPaneBarButtons, 3));
    EXPECT_EQ(toolbar.GetCount(), 3);
    EXPECT_EQ(toolbar.GetToolBarInfo().m_uiColdResID, 7402u);
    EXPECT_EQ(toolbar.GetCommandTarget(), &pane);

    toolbar.MakeRoomInParent();
    // The other children move down by the height of the toolbar plus a gap of 4. The check for
    // more than 4 makes sure the toolbar has a height at all, since otherwise the gap alone would
    // satisfy the rest.
    const int shift = toolbar.GetWidget()->height() + 4;
    EXPECT_GT(shift, 4);
    EXPECT_EQ(pane.GetDlgItem(1201)->GetWidget()->geometry(), label.translated(0, shift));
    EXPECT_EQ(pane.GetDlgItem(1202)->GetWidget()->geometry(), edit.translated(0, shift));
    EXPECT_EQ(host->height(), paneHeight + shift);
    // The toolbar is a child of the pane too, but it must stay at the top and not move with the
    // others.
    EXPECT_EQ(toolbar.GetWidget()->y(), 0);
    outer.DestroyWindow();
}

// A pane whose update rules check the first button and count the passes.
class RulePane : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    // The count shows which pane was asked, and the tick shows that the answer reached the button.
    void OnUpdateFirst(CCmdUI* ui)
    {
        ++passes;
        ui->SetCheck(1);
    }
    int passes = 0;
};

// Only 32801 has a rule. For 32802 nothing is found, and the idle pass disables its button.
BEGIN_MESSAGE_MAP(RulePane, CDialog)
ON_UPDATE_COMMAND_UI(32801, &RulePane::OnUpdateFirst)
END_MESSAGE_MAP()

TEST_F(ControlsTest, TheIdlePassUpdatesThePaneToolBarThroughItsOwnerOrElseItsParent)
{
    CFrameResources::Instance().AddToolBar(kPaneBar);
    QImage strip(32, 15, QImage::Format_RGB32);
    strip.fill(Qt::gray);
    CResourceTable::Instance().AddImage(7402, strip);

    CDialog outer;
    ASSERT_TRUE(outer.CreateIndirect(kPaneHost, nullptr));
    RulePane pane;
    ASSERT_TRUE(pane.CreateIndirect(kPane, &outer));
    // The owner is of the same class and has a counter of its own, so the two counters tell whose
    // rules answered.
    RulePane owner;
    ASSERT_TRUE(owner.CreateIndirect(kPane, &outer));
    CPaneToolBar toolbar;
    ASSERT_TRUE(toolbar.CreateInPane(&pane, kPaneBarId, 7402, 0, 0, kPaneBarButtons, 3));

    // No owner: the parent's rules answer; the button without a rule is
    // disabled.
    toolbar.SetOwner(nullptr);
    EXPECT_EQ(toolbar.GetCommandTarget(), &pane);
    // One idle pass asks once for the first button, so the counter goes up by exactly 1.
    CToolBar::IdleUpdateAll();
    EXPECT_EQ(pane.passes, 1);
    EXPECT_TRUE(toolbar.IsButtonChecked(0));
    EXPECT_FALSE(toolbar.IsButtonEnabled(2));

    // An owner of its own: its rules answer, not the parent's.
    toolbar.SetOwner(&owner);
    EXPECT_EQ(toolbar.GetCommandTarget(), &owner);
    CToolBar::IdleUpdateAll();
    EXPECT_EQ(owner.passes, 1);
    // Still 1 from the first pass: with an owner set the parent is no longer asked.
    EXPECT_EQ(pane.passes, 1);
    outer.DestroyWindow();
}

}  // namespace

namespace {

constexpr DlgControl kListControls[] = {
    {CtlKind::ListBox, 1301, "", 5, 5, 100, 60, LBS_NOTIFY | WS_TABSTOP},
};
constexpr DlgTemplate kListHost{7007, "List", 0, 0, 120, 80, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, kListControls};

TEST_F(ControlsTest, CheckListItemsWithDataZeroHaveNoCheckBox)
{
    CDialog host;
    ASSERT_TRUE(host.CreateIndirect(kListHost, nullptr));
    CSelectableCheckListBox list;
    ASSERT_TRUE(list.SubclassDlgItem(1301, &host));
    EXPECT_EQ(list.m_first, 0);
    EXPECT_EQ(list.m_second, 0);
    // The item data decides about the check box: items 0 and 2 get one, items 1 and 3 with data 0
    // do not.
    const DWORD_PTR data[] = {5, 0, 7, 0};
    for (int i = 0; i < 4; ++i) {
        list.AddString("Item " + std::to_string(i));
        // The data can be set only after the string is added, because it is addressed by the
        // item's index.
        list.SetItemData(i, data[i]);
    }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.HasCheckBox(i), data[i] != 0);
    }
    list.SetCheck(0, 1);
    EXPECT_EQ(list.GetCheck(0), 1);
    // An item that gains data gains its check box; one that loses it loses it.
    list.SetItemData(1, 9);
    list.SetItemData(2, 0);
    EXPECT_TRUE(list.HasCheckBox(1));
    EXPECT_FALSE(list.HasCheckBox(2));
    host.DestroyWindow();
}

// A host that counts the check-change notices of its list.
class CheckNoticeHost : public CDialog {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The high word of wParam carries the notification code. The message still goes to the
        // base class, so the normal handling of commands is unchanged.
        if (HIWORD(wParam) == CLBN_CHKCHANGE)
            ++notices;
        return CDialog::OnCommand(wParam, lParam);
    }
    int notices = 0;
};

TEST_F(ControlsTest, GivingOrTakingACheckBoxIsNoTickOfTheUser)
{
    CheckNoticeHost host;
    ASSERT_TRUE(host.CreateIndirect(kListHost, nullptr));
    CSelectableCheckListBox list;
    ASSERT_TRUE(list.SubclassDlgItem(1301, &host));
    for (int i = 0; i < 3; ++i)
        list.AddString("Item " + std::to_string(i));
    list.SetItemData(0, 1);
    list.SetItemData(1, 0);
    // Item 1 first has data 0 and now gets 1, so a box is added to an existing item. Neither that
    // nor the SetCheck from code below may reach the host as a tick.
    list.SetItemData(1, 1);
    list.SetItemData(2, 0);
    list.SetCheck(0, 1);
    EXPECT_EQ(host.notices, 0);
    EXPECT_TRUE(list.HasCheckBox(0));
    EXPECT_TRUE(list.HasCheckBox(1));
    EXPECT_FALSE(list.HasCheckBox(2));
    // The user's own tick is still told.
    list.List()->item(1)->setCheckState(Qt::Checked);
    // The tick above was made on the Qt item itself and not through the list's SetCheck. It must
    // be reported once, no more.
    EXPECT_EQ(host.notices, 1);
    host.DestroyWindow();
}

}  // namespace

namespace {

constexpr DlgControl kButtonControls[] = {
    {CtlKind::PushButton, 1401, "", 5, 5, 20, 20, BS_OWNERDRAW | WS_TABSTOP},
};
constexpr DlgTemplate kButtonHost{7008, "Button",       0, 0, 60, 40, WS_POPUP | WS_CAPTION, "MS Shell Dlg",
                                  8,    kButtonControls};

TEST_F(ControlsTest, TheOwnerDrawButtonBlendsAndShowsItsDisabledBitmapWhileDisabled)
{
    // The button face colour comes from the application's palette, which is replaced for this test
    // and restored at the end.
    const QPalette original = QApplication::palette();
    QPalette palette = original;
    palette.setColor(QPalette::Button, QColor(0xC0, 0xC8, 0xD0));
    QApplication::setPalette(palette);
    QImage enabledImage(2, 1, QImage::Format_RGB32);
    // As with the picture control, pure white takes the button face and 0xFFFFFE stays as it is.
    enabledImage.setPixel(0, 0, qRgb(0xFF, 0xFF, 0xFF));
    enabledImage.setPixel(1, 0, qRgb(0xFF, 0xFF, 0xFE));
    QImage disabledImage(2, 1, QImage::Format_RGB32);
    disabledImage.fill(qRgb(0x40, 0x40, 0x40));
    CResourceTable::Instance().AddImage(7501, enabledImage);
    CResourceTable::Instance().AddImage(7502, disabledImage);

    CDialog host;
    ASSERT_TRUE(host.CreateIndirect(kButtonHost, nullptr));
    COwnerDrawButton button;
    ASSERT_TRUE(button.SubclassDlgItem(1401, &host));
    // The first id is the bitmap for the enabled button and the second the one for the disabled
    // button. The disabled image contains no white, so blending leaves its colour alone.
    button.SetBitmaps(true, 7501, 7502);
    QImage shown = button.ComposeImage(0);
    EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFF, qRgb(0xC0, 0xC8, 0xD0) & 0xFFFFFF);
    EXPECT_EQ(shown.pixel(1, 0) & 0xFFFFFF, qRgb(0xFF, 0xFF, 0xFE) & 0xFFFFFF);

    button.EnableWindow(FALSE);
    EXPECT_EQ(button.GetCurrentBitmap(), 7502u);
    EXPECT_EQ(button.ComposeImage(0).pixel(0, 0) & 0xFFFFFF, qRgb(0x40, 0x40, 0x40) & 0xFFFFFF);
    button.EnableWindow(TRUE);
    EXPECT_EQ(button.GetCurrentBitmap(), 7501u);

    // The hover cursor is what WM_SETCURSOR shows over the button.
    EXPECT_FALSE(button.SetHoverCursor(7599));
    // No image is registered under 7599, so no cursor is set. The result 0 says that the button
    // did not handle the message.
    EXPECT_EQ(button.SendMessage(WM_SETCURSOR, 0, 0), 0);
    QImage hand(16, 16, QImage::Format_ARGB32);
    hand.fill(Qt::black);
    CResourceTable::Instance().AddImage(7503, hand);
    ASSERT_TRUE(button.SetHoverCursor(7503));
    // A result other than 0 means the button has set the cursor itself, and the next line confirms
    // which one it is.
    EXPECT_NE(button.SendMessage(WM_SETCURSOR, 0, 0), 0);
    EXPECT_EQ(GetCursor(), button.GetHoverCursor());

    QApplication::setPalette(original);
    host.DestroyWindow();
}

constexpr DlgControl kFocusControls[] = {
    {CtlKind::PushButton, 1401, "", 5, 5, 20, 20, BS_OWNERDRAW | WS_TABSTOP},
    {CtlKind::PushButton, 1402, "Other", 30, 5, 25, 14, WS_TABSTOP},
};
constexpr DlgTemplate kFocusHost{7009, "Focus", 0, 0, 70, 40, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, kFocusControls};

TEST_F(ControlsTest, TheOwnerDrawButtonTakesTheFocusOnWmSetFocus)
{
    CDialog host;
    ASSERT_TRUE(host.CreateIndirect(kFocusHost, nullptr));
    // A hidden window cannot hold the keyboard focus, so the host has to be shown first.
    host.ShowWindow(SW_SHOW);
    COwnerDrawButton button;
    ASSERT_TRUE(button.SubclassDlgItem(1401, &host));
    CWnd* other = host.GetDlgItem(1402);
    ASSERT_NE(other, nullptr);
    other->SetFocus();
    // The focus may arrive only after events have been processed, so the test waits up to 5000 ms
    // instead of checking at once. The other button must really have it, or the step below would
    // prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return CWnd::GetFocus() == other; }, 5000));
    // The message alone, with the focus elsewhere: the button takes it.
    button.SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(other->GetSafeHwnd()), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return CWnd::GetFocus() == &button; }, 5000));
    // A plain button given the message keeps the focus where it is.
    other->SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(button.GetSafeHwnd()), 0);
    // A focus change that is still queued gets its chance to happen before the check. Without this
    // the test could pass too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(CWnd::GetFocus(), &button);
    host.DestroyWindow();
}

}  // namespace

namespace {

TEST_F(ControlsTest, TheMenuButtonsArrowStripIsTheArrowPlusTenPixelsAndGreysWhenDisabled)
{
    const int arrowWidth = CQVXMenuButton::ArrowImage().width();
    ASSERT_GT(arrowWidth, 0);
    // The strip is taken from the right of the face. With an arrow 7 pixels wide it would be 17
    // wide and leave 83 of 100 for the face.
    EXPECT_EQ(CQVXMenuButton::ArrowStripWidth(), arrowWidth + 10);
    const CRect rect(0, 0, 100, 24);
    EXPECT_EQ(CQVXMenuButton::FaceRect(rect).Width(), 100 - arrowWidth - 10);

    CQVXMenuButton button;
    // The button draws straight into an image and has no window here, so both states can be
    // compared pixel by pixel.
    auto render = [&](bool enabled) {
        QImage image(100, 24, QImage::Format_RGB32);
        QPainter painter(&image);
        button.Render(painter, rect, enabled, false);
        return image;
    };
    const QImage on = render(true);
    const QImage off = render(false);
    // The arrow's top row is in the middle of the strip.
    const int x = 100 - CQVXMenuButton::ArrowStripWidth() + CQVXMenuButton::ArrowStripWidth() / 2;
    // The arrow is centred in the height, so its first row starts at half of what is left. An
    // arrow 4 pixels high would start at row 10 of 24.
    const int y = (24 - CQVXMenuButton::ArrowImage().height()) / 2;
    EXPECT_EQ(on.pixel(x, y) & 0xFFFFFF, 0u);
    // The disabled arrow takes the palette's disabled text colour and not a fixed grey, so the
    // expected value is read from the palette as well.
    const QRgb grey = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText).rgb();
    EXPECT_EQ(off.pixel(x, y) & 0xFFFFFF, grey & 0xFFFFFF);
    EXPECT_NE(off.pixel(x, y), on.pixel(x, y));
}

}  // namespace

namespace {

TEST_F(ControlsTest, TheColourListDrawsSelectionAndFocusAndMeasuresByItsText)
{
    CDialog host;
    ASSERT_TRUE(host.CreateIndirect(kListHost, nullptr));
    CColorChangeListBox list;
    ASSERT_TRUE(list.SubclassDlgItem(1301, &host));
    list.AddString("Gain 0");
    const QPalette palette = QApplication::palette();
    struct DrawCase {
        UINT state;
        QRgb fill;  // at the centre of the left edge area
        bool redFrame;
    };
    // Selection changes the fill and leaves the frame out. Focus does the reverse: it keeps the
    // normal fill and adds a red frame.
    const DrawCase cases[] = {
        {0, palette.color(QPalette::Base).rgb(), false},
        {ODS_SELECTED, palette.color(QPalette::Highlight).rgb(), false},
        {ODS_FOCUS, palette.color(QPalette::Base).rgb(), true},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.state);
        QImage image(80, 16, QImage::Format_RGB32);
        // A new QImage has undefined contents. Filling it gives the pixels a known start, so what
        // is read below depends on DrawItem alone.
        image.fill(Qt::black);
        QPainter painter(&image);
        DRAWITEMSTRUCT item;
        item.itemID = 0;
        item.itemState = c.state;
        item.painter = &painter;
        item.rcItem = CRect(0, 0, 80, 16);
        list.DrawItem(&item);
        // Painting is finished before the pixels are read from the image.
        painter.end();
        // This point lies 3 pixels in from the left at half height, clear of the frame on the
        // outer edge, so it shows the fill.
        EXPECT_EQ(image.pixel(3, 8) & 0xFFFFFF, c.fill & 0xFFFFFF);
        // The corner pixel belongs to the frame. QRgb puts red in the high byte, so red is
        // 0xFF0000 here and not 255 as in a COLORREF.
        EXPECT_EQ((image.pixel(0, 0) & 0xFFFFFF) == 0xFF0000, c.redFrame);
    }
    MEASUREITEMSTRUCT measure;
    list.MeasureItem(&measure);
    // The row height comes from the font of the list's widget, so it follows a change of font
    // instead of being a fixed number.
    EXPECT_EQ(measure.itemHeight, UINT(QFontMetrics(list.GetWidget()->font()).height()));
    host.DestroyWindow();
}

}  // namespace
