/*
 * Checks the two-way exchange between dialog members and controls. Creating a dialog loads its
 * members into the controls through DoDataExchange; the tests then edit the controls and call
 * UpdateData(TRUE), which runs the same function in the other direction. A value that cannot be
 * read or is out of range makes that call return FALSE, and the message box it raises is read from
 * the fixture's recorder.
 */
#include <QLocale>

#include "TestDialogs.h"
#include "UiTestSupport.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Edit.h"
#include "platform/ui/IPAddressCtrl.h"

namespace {

class CExchangeDialog : public CDialog {
public:
    CExchangeDialog() : CDialog(500) {}
    // The literal is split because a hex escape takes every hex digit that follows, and the C
    // would become part of it. Byte B0 is the degree sign in code page 1252.
    std::string name = "Motor \xB0"
                       "C";
    int number = -12;
    UINT count = 7;
    double gain = 2.5;
    int check = 1;
    // Radio members hold the position within their group, counted from 0: 2 is the third button,
    // 1006, and -1 means none is checked.
    int radio = 2;
    int other = -1;
    int combo = 1;
    DWORD address = MAKEIPADDRESS(10, 0, 0, 42);
    CEdit m_multi;
    int upper = 100;

    BOOL OnInitDialog() override
    {
        // The items must be added before the base call, which loads the members into the controls;
        // index 1 could not be selected in an empty list.
        if (auto* c = GetDlgItemAs<CComboBox>(1002)) {
            for (const char* s : {"Read/Write", "Read-Only", "Restricted R/W"})
                c->AddString(s);
        }
        return CDialog::OnInitDialog();
    }

    void DoDataExchange(CDataExchange* pDX) override
    {
        // The order is part of the test: the exchange stops at the first failure, so members
        // listed after number keep their values. The range check directly follows the exchange of
        // the value it checks.
        DDX_Text(pDX, 1001, name);
        DDX_Text(pDX, 1009, number);
        DDV_MinMaxInt(pDX, number, -1000, upper);
        DDX_Control(pDX, 1010, m_multi);
        DDX_Check(pDX, 1003, check);
        DDX_Radio(pDX, 1004, radio);
        DDX_Radio(pDX, 1007, other);
        DDX_CBIndex(pDX, 1002, combo);
        DDX_IPAddress(pDX, 1011, address);
    }
};

class CNumbersDialog : public CDialog {
public:
    CNumbersDialog() : CDialog(502) {}
    double value = 0.1;
    UINT unsignedValue = 0;
    bool useUnsigned = false;
    void DoDataExchange(CDataExchange* pDX) override
    {
        // Both types share edit 1001, so one dialog can test either conversion, chosen by the
        // flag.
        if (useUnsigned)
            DDX_Text(pDX, 1001, unsignedValue);
        else
            DDX_Text(pDX, 1001, value);
    }
};

class DataExchangeTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The dialogs are constructed with template ids, so the templates are registered before
        // each test.
        RegisterTestTemplates();
    }
};

}  // namespace

TEST_F(DataExchangeTest, MembersGoIntoTheControlsAndComeBack)
{
    CExchangeDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(kMainTemplate));  // OnInitDialog loads the controls
    EXPECT_EQ(Cp1252ToQString(dlg.GetDlgItemText(1001)), QStringLiteral("Motor \u00B0C"));
    EXPECT_EQ(dlg.GetDlgItemText(1009), "-12");
    EXPECT_EQ(dlg.IsDlgButtonChecked(1003), 1u);
    EXPECT_EQ(dlg.GetCheckedRadioButton(1004, 1006), 1006);
    EXPECT_EQ(dlg.GetCheckedRadioButton(1007, 1008), 0);
    EXPECT_EQ(dlg.GetDlgItemAs<CComboBox>(1002)->GetCurSel(), 1);
    EXPECT_EQ(dlg.GetDlgItem(1010), &dlg.m_multi) << "DDX_Control subclassed the edit";
    DWORD shown = 0;
    dlg.GetDlgItemAs<CIPAddressCtrl>(1011)->GetAddress(shown);
    EXPECT_EQ(shown, MAKEIPADDRESS(10, 0, 0, 42));

    dlg.SetDlgItemText(1001, "Axis \xE9");
    // Blanks around a number are accepted.
    dlg.SetDlgItemText(1009, " 77 ");
    dlg.CheckDlgButton(1003, 0);
    dlg.CheckRadioButton(1004, 1006, 1004);
    dlg.CheckRadioButton(1007, 1008, 1008);
    dlg.GetDlgItemAs<CComboBox>(1002)->SetCurSel(2);
    dlg.GetDlgItemAs<CIPAddressCtrl>(1011)->SetAddress(192, 168, 1, 2);
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.name, "Axis \xE9");
    EXPECT_EQ(dlg.number, 77);
    EXPECT_EQ(dlg.check, 0);
    EXPECT_EQ(dlg.radio, 0);
    // The group starts at 1007, so checking 1008 gives 1.
    EXPECT_EQ(dlg.other, 1);
    EXPECT_EQ(dlg.combo, 2);
    EXPECT_EQ(dlg.address, MAKEIPADDRESS(192, 168, 1, 2));
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    dlg.DestroyWindow();
}

TEST_F(DataExchangeTest, UnreadableOrOutOfRangeInputFailsTheExchangeWithAMessage)
{
    CExchangeDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(kMainTemplate));
    // Leading digits are not enough: the whole text must be a number, and the member keeps -12.
    dlg.SetDlgItemText(1009, "12x");
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.number, -12);
    // One above the upper limit of 100, so the text reads well and the range check refuses it.
    dlg.SetDlgItemText(1009, "101");
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    ASSERT_EQ(boxes->ShownBoxes().size(), 2u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, "Please enter an integer.");
    EXPECT_EQ(boxes->ShownBoxes()[0].caption, "Kavelin Test");
    EXPECT_EQ(boxes->ShownBoxes()[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes->ShownBoxes()[1].text, "Please enter an integer between -1000 and 100.");
    // The exchange stopped at the failing control: later members are untouched.
    EXPECT_EQ(dlg.check, 1);
    dlg.DestroyWindow();
}

TEST_F(DataExchangeTest, NumbersIgnoreTheLocale)
{
    // German writes a decimal comma, so a conversion that followed the locale would show 0,1 and
    // accept 2,5 below.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    CNumbersDialog dlg;
    ASSERT_TRUE(dlg.Create(502));
    EXPECT_EQ(dlg.GetDlgItemText(1001), "0.1");
    dlg.SetDlgItemText(1001, "1e3");
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_DOUBLE_EQ(dlg.value, 1000.0);
    for (const char* refused : {"2,5", "nan", "inf", "1.5 V"}) {
        dlg.SetDlgItemText(1001, refused);
        EXPECT_FALSE(dlg.UpdateData(TRUE)) << refused;
    }
    // None of the refused texts has overwritten the value read from 1e3.
    EXPECT_DOUBLE_EQ(dlg.value, 1000.0);
    dlg.useUnsigned = true;
    dlg.SetDlgItemText(1001, "-1");
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    EXPECT_EQ(boxes->ShownBoxes().back().text, "Please enter a positive integer.");
    // The default locale is shared by the whole process, so it is put back for the tests that
    // follow.
    QLocale::setDefault(QLocale::c());
    dlg.DestroyWindow();
}
