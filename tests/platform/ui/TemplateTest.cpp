/*
 * Checks that dialogs built from templates come out with the right places, styles, radio groups
 * and control ids, and that strings and templates are looked up by id. The fixture registers the
 * shared templates before each test, which Create needs because it gets only an id; CreateIndirect
 * is handed the template itself. Most checks go through the dialog's own calls, and some look at
 * the Qt widget behind a control. The pixel numbers hold only for the bundled font, whose base
 * units the first test pins down.
 */
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include "TestDialogs.h"
#include "UiTestSupport.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/DialogFont.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ResourceTable.h"

namespace {

class TemplateTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        RegisterTestTemplates();
    }
};

// Gives an empty rectangle for a missing control, so a comparison fails instead of the test
// crashing.
QRect Geometry(CWnd* wnd)
{
    return wnd && wnd->GetWidget() ? wnd->GetWidget()->geometry() : QRect();
}

}  // namespace

TEST_F(TemplateTest, DialogUnitsComeFromTheBundledFont)
{
    EXPECT_EQ(BundledFontFamily(), QStringLiteral("DejaVu Sans"));
    const CDialogUnits units = CDialogUnits::FromFont(DialogFont("MS Shell Dlg", 8));
    // DejaVu Sans at 11 pixels: the 52 letters measure about 339 pixels.
    EXPECT_EQ(units.BaseX(), 7);
    EXPECT_EQ(units.BaseY(), 13);
}

TEST_F(TemplateTest, ControlsSitAtTheRectangleTheirDialogUnitsGive)
{
    CRecorderDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(kMainTemplate));
    const CDialogUnits& u = dlg.GetDialogUnits();
    ASSERT_EQ(u.BaseX(), 7);
    ASSERT_EQ(u.BaseY(), 13);
    // x * 7 / 4 and y * 13 / 8, rounded.
    EXPECT_EQ(dlg.GetWidget()->size(), QSize(350, 358));                 // 200 x 220 units
    // QRect takes a position and a size: 7 * 7 / 4 = 12.25 gives 12, 9 * 13 / 8 = 14.6 gives 15,
    // 40 * 7 / 4 = 70 and 8 * 13 / 8 = 13.
    EXPECT_EQ(Geometry(dlg.GetDlgItem(1000)), QRect(12, 15, 70, 13));    // LTEXT 7,9,40,8
    EXPECT_EQ(Geometry(dlg.GetDlgItem(1001)), QRect(88, 11, 105, 23));   // EDITTEXT 50,7,60,14
    // The width fits rounding the edges and then subtracting: left 157.5 gives 158, right 140 * 7
    // / 4 = 245, and 245 - 158 = 87. Rounding the width alone, 87.5, would give 88.
    EXPECT_EQ(Geometry(dlg.GetDlgItem(IDOK)), QRect(158, 325, 87, 23));  // 90,200,50,14
    // A combo box keeps its closed height; its template height is the open list's.
    const QRect combo = Geometry(dlg.GetDlgItem(1002));
    EXPECT_EQ(combo.topLeft(), QPoint(88, 41));
    EXPECT_EQ(combo.width(), 105);
    // The template's 80 units would be 130 pixels.
    EXPECT_LT(combo.height(), 40);
    // CRect takes edges, not a size; these are the edges of edit 1001, so the result must agree
    // with its geometry above.
    CRect r(50, 7, 110, 21);
    dlg.MapDialogRect(&r);
    EXPECT_EQ(r, CRect(88, 11, 193, 34));
    dlg.DestroyWindow();
}

TEST_F(TemplateTest, StylesOfTheTemplateAreApplied)
{
    CRecorderDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(kMainTemplate));
    EXPECT_EQ(dlg.GetWindowText(), "Test Dialog");
    EXPECT_FALSE(qobject_cast<QComboBox*>(dlg.GetDlgItem(1002)->GetWidget())->isEditable());  // drop list
    EXPECT_TRUE(qobject_cast<QLineEdit*>(dlg.GetDlgItem(1009)->GetWidget())->isReadOnly());
    EXPECT_NE(qobject_cast<QPlainTextEdit*>(dlg.GetDlgItem(1010)->GetWidget()), nullptr);  // multi-line
    // isHidden tells about the control itself, whereas isVisible is also false when only a parent
    // is not shown.
    EXPECT_TRUE(dlg.GetDlgItem(1012)->GetWidget()->isHidden());
    EXPECT_FALSE(dlg.GetDlgItem(1013)->IsWindowEnabled());
    EXPECT_EQ(dlg.GetDefID(), static_cast<DWORD>(IDOK));
    // The label shows its access mark as the window system does, and keeps its text.
    EXPECT_EQ(qobject_cast<QLabel*>(dlg.GetDlgItem(1000)->GetWidget())->text(), QStringLiteral("Name:"));
    EXPECT_EQ(dlg.GetDlgItemText(1000), "&Name:");
    // Default windows have the class of their control.
    EXPECT_NE(dlg.GetDlgItemAs<CComboBox>(1002), nullptr);
    EXPECT_NE(dlg.GetDlgItemAs<CEdit>(1001), nullptr);
    dlg.DestroyWindow();
}

TEST_F(TemplateTest, RadioGroupsRunFromOneGroupStartToTheNext)
{
    CRecorderDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(kMainTemplate));
    // WS_GROUP on 1004 and 1007 splits the buttons into 1004 to 1006 and 1007 to 1008; one button
    // is checked in each.
    dlg.CheckDlgButton(1005, 1);
    dlg.CheckDlgButton(1008, 1);
    // Checking in one group leaves the other group alone.
    qobject_cast<QRadioButton*>(dlg.GetDlgItem(1004)->GetWidget())->click();
    EXPECT_EQ(dlg.IsDlgButtonChecked(1004), 1u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(1005), 0u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(1008), 1u);
    EXPECT_EQ(dlg.GetCheckedRadioButton(1007, 1008), 1008);
    // The program may clear a whole group.
    dlg.CheckRadioButton(1004, 1006, 0);
    EXPECT_EQ(dlg.GetCheckedRadioButton(1004, 1006), 0);
    dlg.DestroyWindow();
}

TEST_F(TemplateTest, ControlIdsArePerDialog)
{
    CRecorderDialog first;
    CRecorderDialog second(502);
    ASSERT_TRUE(first.CreateIndirect(kMainTemplate));
    ASSERT_TRUE(second.Create(502));
    CDialog pane;
    ASSERT_TRUE(pane.Create(501, &first));

    // Three live windows each have a control 1001; a lookup must find the one of the window it is
    // called on.
    CWnd* a = first.GetDlgItem(1001);
    CWnd* b = second.GetDlgItem(1001);
    CWnd* p = pane.GetDlgItem(1001);
    ASSERT_TRUE(a && b && p);
    EXPECT_NE(a, b);
    EXPECT_NE(a, p);
    EXPECT_EQ(a->GetParent(), &first);
    EXPECT_EQ(p->GetParent(), &pane);
    // The pane is a child of the dialog, its controls are not the dialog's.
    EXPECT_EQ(pane.GetParent(), &first);
    // IsChild reaches further than direct children: p is a child of the pane, which is a child of
    // first.
    EXPECT_TRUE(first.IsChild(p));
    first.SetDlgItemText(1001, "dialog");
    pane.SetDlgItemText(1001, "pane");
    EXPECT_EQ(first.GetDlgItemText(1001), "dialog");
    EXPECT_EQ(pane.GetDlgItemText(1001), "pane");
    EXPECT_EQ(first.GetDlgItem(4711), nullptr);
    pane.DestroyWindow();
    first.DestroyWindow();
    second.DestroyWindow();
}

TEST_F(TemplateTest, StringTableAndUnknownTemplates)
{
    // The literal is split after \xB0 because C is a hex digit and would otherwise be read as part
    // of the escape.
    static constexpr StringEntry kStrings[] = {{276, "Please wait attempting to connect."},
                                               {277, "Temp \xB0"
                                                     "C"}};
    CResourceTable::Instance().AddStrings(kStrings);
    EXPECT_EQ(AfxLoadString(276), "Please wait attempting to connect.");
    std::string text;
    EXPECT_TRUE(AfxLoadString(277, text));
    // The loaded text is in code page bytes, so it is converted before comparing; byte 0xB0 is the
    // degree sign.
    EXPECT_EQ(Cp1252ToQString(text), QStringLiteral("Temp \u00B0C"));
    EXPECT_FALSE(AfxLoadString(9999, text));

    CDialog missing(9999);
    // Nothing is registered under 9999, so DoModal has to return -1 at once, leaving one entry in
    // faults.
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_EQ(faults.size(), 1u);
}
