// The render check on small templates: a sound one passes; each kind of fault
// is reported under the id of the control that has it.

#include <QWidget>
#include <algorithm>

#include "RenderCheck.h"
#include "UiTestSupport.h"
#include "platform/ui/Dialog.h"

namespace {

// Positions and sizes are in dialog units, as x, y, width, height. The group box spans x 5 to 115
// and y 28 to 68, so it encloses 1003 and 1004; this passes only because frames are left out of
// the overlap rule. The empty label covers the rule for controls with nothing to draw.
constexpr DlgControl kSoundControls[] = {
    dlg::LTEXT("Name:", 1000, 7, 9, 40, 8),
    dlg::EDITTEXT(1001, 50, 7, 60, 14),
    dlg::GROUPBOX("Options", 1002, 5, 28, 110, 40),
    dlg::AUTOCHECKBOX("Check", 1003, 12, 40, 50, 10),
    dlg::LTEXT("", 1004, 70, 40, 30, 8),  // nothing to draw yet
    dlg::DEFPUSHBUTTON("OK", IDOK, 60, 75, 50, 14),
};
constexpr DlgTemplate kSound{600, "Sound", 0, 0, 120, 95, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, kSoundControls};

// 2001 spans x 7 to 67 and y 20 to 34, while 2002 starts at 40,25, so the two overlap. 2003 ends
// at x 150 and y 94 in a 120 x 90 window, and 2004 has width 0. 2005 and 2006 guard against false
// reports: one is sound, the other is hidden on purpose.
constexpr DlgControl kFaultyControls[] = {
    dlg::LTEXT("A label far too long for its box", 2000, 7, 7, 30, 8),
    dlg::EDITTEXT(2001, 7, 20, 60, 14),
    dlg::EDITTEXT(2002, 40, 25, 60, 14),
    dlg::PUSHBUTTON("Out", 2003, 100, 80, 50, 14),
    dlg::PUSHBUTTON("Zero", 2004, 7, 45, 0, 14),
    dlg::PUSHBUTTON("Fine", 2005, 7, 62, 50, 14),
    dlg::PUSHBUTTON("Hidden", 2006, 70, 62, 40, 14, NOT_WS_VISIBLE),
};
constexpr DlgTemplate kFaulty{601, "Faulty", 0, 0, 120, 90, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, kFaultyControls};

class RenderCheckTest : public UiTest {
protected:
    // A failed ASSERT here leaves only this helper; the calling test carries on.
    void Show(CDialog& dialog, const DlgTemplate& t)
    {
        ASSERT_TRUE(dialog.CreateIndirect(t));
        dialog.ShowWindow(SW_SHOW);
        PumpEvents();
    }
    static std::vector<int> Sorted(std::vector<int> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(RenderCheckTest, ASoundTemplatePassesAndEachFaultIsReportedByItsControl)
{
    CDialog sound;
    Show(sound, kSound);
    const render_check::Report good = render_check::CheckRender(sound);
    EXPECT_TRUE(good.faults.empty()) << good.Describe();
    EXPECT_FALSE(good.image.isNull());

    CDialog faulty;
    Show(faulty, kFaulty);
    const render_check::Report bad = render_check::CheckRender(faulty);
    // An overlap counts against both controls, so 2002 is expected here although the texts below
    // name only 2001.
    EXPECT_EQ(Sorted(bad.FailedIds()), (std::vector<int>{2000, 2001, 2002, 2003, 2004})) << bad.Describe();
    const std::string text = bad.Describe();
    for (const char* what :
         {"601/2000: text", "601/2001: overlaps control 2002", "601/2003: lies outside", "601/2004: has no size"}) {
        EXPECT_NE(text.find(what), std::string::npos) << what << "\n" << text;
    }
    sound.DestroyWindow();
    faulty.DestroyWindow();
}

TEST_F(RenderCheckTest, ALockedBlankOrCoveredWindowFails)
{
    CDialog dialog;
    Show(dialog, kSound);

    // Drawing locked and never released: the controls are there but never drawn.
    dialog.LockWindowUpdate();
    render_check::Report report = render_check::CheckRender(dialog);
    EXPECT_NE(report.Describe().find("600/0: cannot draw"), std::string::npos) << report.Describe();
    dialog.LockWindowUpdate();
    dialog.UnlockWindowUpdate();  // one release ends the lock, however often it was taken
    PumpEvents();
    report = render_check::CheckRender(dialog);
    EXPECT_TRUE(report.faults.empty()) << report.Describe();

    // A window laid over a control hides it.
    auto* cover = new QWidget(dialog.GetWidget());
    cover->setObjectName("cover");
    // The cover shares the edit's parent, so both use the same coordinates. Two pixels of margin
    // hide the edit fully without reaching the label: that ends at pixel 82, and the cover starts
    // at 88 - 2 = 86.
    cover->setGeometry(dialog.GetDlgItem(1001)->GetWidget()->geometry().adjusted(-2, -2, 2, 2));
    // A child added to a window already on screen stays hidden until it is shown itself.
    cover->show();
    PumpEvents();
    report = render_check::CheckRender(dialog);
    EXPECT_EQ(report.FailedIds(), std::vector<int>{1001}) << report.Describe();
    EXPECT_NE(report.Describe().find("hidden behind cover"), std::string::npos) << report.Describe();
    // Deleting the cover also takes it out of the dialog, so it can't count as something drawn in
    // the next check.
    delete cover;

    // Nothing shown: all background.
    for (const DlgControl& c : kSoundControls)
        dialog.GetDlgItem(c.id)->ShowWindow(SW_HIDE);
    PumpEvents();
    report = render_check::CheckRender(dialog);
    EXPECT_NE(report.Describe().find("600/0: the window is all background"), std::string::npos) << report.Describe();
    dialog.DestroyWindow();
}

}  // namespace
