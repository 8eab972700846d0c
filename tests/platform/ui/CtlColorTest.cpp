// A dialog chooses the colours of its controls through OnCtlColor.

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <map>
#include <set>
#include <utility>

#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/CtlColor.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Static.h"
#include "platform/ui/VisualManager.h"

namespace {

// Controls 1000 and 1004 are both static texts, so a colour given to one by its id can be told
// from a colour given to the whole kind.
constexpr DlgControl kColourControls[] = {
    dlg::LTEXT("Fault", 1000, 7, 7, 60, 10),       dlg::EDITTEXT(1001, 7, 20, 60, 14),
    dlg::LISTBOX(1002, 7, 38, 60, 30, LBS_NOTIFY), dlg::PUSHBUTTON("Reset", 1003, 7, 72, 50, 14),
    dlg::LTEXT("Plain", 1004, 70, 7, 60, 10),
};
constexpr DlgTemplate kColourTemplate{561, "Colours",      0, 0, 150, 100, WS_POPUP | WS_CAPTION, "MS Shell Dlg",
                                      8,   kColourControls};

// Records each colour request and, while alarm is set, answers two of them: red text without
// background for static 1000, and blue text on yellow for edits. Text colour and background mode
// travel back through the device context, the background through the returned brush.
class CColourDialog : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    // The brush is a member because the handle returned from OnCtlColor is used after the handler
    // has ended.
    CColourDialog() { m_yellow.CreateSolidBrush(RGB(255, 255, 0)); }
    std::set<std::pair<int, UINT>> asked;  // (control id, kind)
    bool alarm = true;

protected:
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
    {
        // The base class supplies the brush for controls that get no special one.
        HBRUSH hbr = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
        // The dialog itself is filed under id 0. A set folds repeated paints into one entry, so
        // the test can expect a count of exactly 1.
        asked.emplace(pWnd == this ? 0 : pWnd->GetDlgCtrlID(), nCtlColor);
        // Comes after the recording and before any change to the device context, so with alarm off
        // the controls are still noted but keep the default colours.
        if (!alarm)
            return hbr;
        // The colour kind alone would also match static 1004, so the id is needed too. The default
        // brush is still returned at the end.
        if (nCtlColor == CTLCOLOR_STATIC && pWnd->GetDlgCtrlID() == 1000) {
            pDC->SetTextColor(RGB(255, 0, 0));
            pDC->SetBkMode(TRANSPARENT);
        }
        if (nCtlColor == CTLCOLOR_EDIT) {
            pDC->SetTextColor(RGB(0, 0, 255));
            return m_yellow;
        }
        return hbr;
    }

private:
    CBrush m_yellow;
};

BEGIN_MESSAGE_MAP(CColourDialog, CDialog)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

class CtlColorTest : public UiTest {
protected:
    // The dialog is created and activated for each test, so the recorded requests and the alarm
    // flag start fresh.
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(dlg.CreateIndirect(kColourTemplate));
        ASSERT_TRUE(ActivateWindow(dlg.GetWidget()));
    }
    void TearDown() override
    {
        dlg.DestroyWindow();
        UiTest::TearDown();
    }
    CColourDialog dlg;
};

}  // namespace

TEST_F(CtlColorTest, TheParentChoosesItsControlsColoursByKind)
{
    CWnd* fault = dlg.GetDlgItem(1000);
    CWnd* plain = dlg.GetDlgItem(1004);
    CWnd* edit = dlg.GetDlgItem(1001);
    ASSERT_NE(fault, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(edit, nullptr);
    // Guards the test itself: if the normal text colour were already red, the checks below would
    // prove nothing.
    const QColor ownText = plain->GetWidget()->palette().color(QPalette::WindowText);
    ASSERT_NE(ownText, QColor(255, 0, 0));

    // The grab forces a paint, and the palettes are compared only after it, when the parent has
    // had its chance to answer.
    const QImage faultGrab = fault->GetWidget()->grab().toImage();
    const QImage plainGrab = plain->GetWidget()->grab().toImage();
    // A low threshold and not an exact count, because smoothed glyph edges have mixed colours and
    // the number of pure red pixels depends on the font.
    EXPECT_GT(PixelsOf(faultGrab, QColor(255, 0, 0)), 5) << "the static's text is drawn red";
    EXPECT_EQ(PixelsOf(plainGrab, QColor(255, 0, 0)), 0);
    EXPECT_EQ(fault->GetWidget()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(plain->GetWidget()->palette().color(QPalette::WindowText), ownText)
        << "a control left alone keeps its colours";
    EXPECT_FALSE(fault->GetWidget()->autoFillBackground()) << "transparent text fills no background";

    (void)edit->GetWidget()->grab();
    EXPECT_EQ(edit->GetWidget()->palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(edit->GetWidget()->palette().color(QPalette::Base), QColor(255, 255, 0)) << "the returned brush";

    // Every kind was asked with its own code, the dialog about itself.
    (void)dlg.GetWidget()->grab();
    // Id 0 stands for the dialog, as filed by OnCtlColor. The grab above paints the whole window,
    // so the list box and the button, not grabbed on their own, have been asked as well.
    for (const auto& [id, kind] : std::map<int, UINT>{{1000, CTLCOLOR_STATIC},
                                                      {1001, CTLCOLOR_EDIT},
                                                      {1002, CTLCOLOR_LISTBOX},
                                                      {1003, CTLCOLOR_BTN},
                                                      {0, CTLCOLOR_DLG}}) {
        EXPECT_EQ(dlg.asked.count({id, kind}), 1u) << "control " << id << " kind " << kind;
    }

    // When the parent stops choosing, the controls get their own colours back.
    dlg.alarm = false;
    (void)fault->GetWidget()->grab();
    (void)edit->GetWidget()->grab();
    // The two grabs above are needed first: the controls ask again while painting, and only then
    // drop the earlier answer.
    EXPECT_EQ(fault->GetWidget()->palette().color(QPalette::WindowText), ownText);
    EXPECT_NE(edit->GetWidget()->palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_TRUE(faults.empty());
}

// An edit given its colour back (CLR_DEFAULT) takes the look's own text and
// field colours, through every change of look; a colour of its own stays.
TEST_F(CtlColorTest, AnEditsColourGivenBackFollowsEveryLook)
{
    // With the alarm on, OnCtlColor would give the edit blue on yellow and hide the colours this
    // test is about.
    dlg.alarm = false;
    auto* edit = dynamic_cast<CEdit*>(dlg.GetDlgItem(1001));
    ASSERT_NE(edit, nullptr);
    CVisualManager& looks = CVisualManager::Instance();
    // Sets a real colour first, so that CLR_DEFAULT has something to undo.
    edit->SetTextColor(RGB(0, 0, 0));
    edit->SetTextColor(CLR_DEFAULT);
    // Black comes twice, so the colours must follow a change in both directions and not just the
    // first one.
    for (VisualLook look : {VisualLook::Black, VisualLook::Standard, VisualLook::Black}) {
        looks.SetLook(look);
        // Lets the events queued by the change of look run before the palette is read.
        PumpEvents();
        const QPalette want = CVisualManager::PaletteFor(look);
        const QPalette shown = edit->GetWidget()->palette();
        EXPECT_EQ(shown.color(QPalette::Text), want.color(QPalette::Text)) << static_cast<int>(look);
        EXPECT_EQ(shown.color(QPalette::Base), want.color(QPalette::Base)) << static_cast<int>(look);
    }
    edit->SetTextColor(RGB(255, 0, 0));
    // The loop ended on Black, so this is a real change: the field colour must follow it while the
    // red text stays. It also leaves the shared manager on Standard.
    looks.SetLook(VisualLook::Standard);
    PumpEvents();
    EXPECT_EQ(edit->GetWidget()->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(edit->GetWidget()->palette().color(QPalette::Base),
              CVisualManager::PaletteFor(VisualLook::Standard).color(QPalette::Base));
    EXPECT_TRUE(faults.empty());
}
