// The drive information dialog: the part number decoded from the board names,
// and the dialog offscreen against the fake server.

#include "FakePellix.h"

#include "app/connection/DriveInfoDialog.h"
#include "app/connection/DriveResetDialog.h"
#include "app/resources/DriveInfoResources.h"
#include "app/resources/FirmwareResources.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ScriptedMessageBox.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace kv_resources;

namespace {

// One row of the decoding table: the two board names go in, the short and long part numbers are
// expected back. An empty partNumber marks a pair that must be refused.
struct PartNumberCase {
    std::string control;
    std::string power;
    std::string partNumber;
    std::string longPartNumber;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PartNumberCase. It makes a failing row print its two board names instead of raw bytes.
void PrintTo(const PartNumberCase& c, std::ostream* os)
{
    *os << "{" << c.control << ", " << c.power << "}";
}

class BuildPartNumberTest : public ::testing::TestWithParam<PartNumberCase> {};

TEST_P(BuildPartNumberTest, DecodesTheBoardNames)
{
    const PartNumberCase& c = GetParam();
    std::string part;
    std::string longPart;
    // The expected return value is derived from the row: true exactly when a part number is
    // expected. For refused rows the two checks below also require both outputs, which start
    // empty, to be still empty.
    EXPECT_EQ(CDriveInfoDialog::BuildPartNumber(c.control, c.power, part, longPart), !c.partNumber.empty());
    EXPECT_EQ(part, c.partNumber);
    EXPECT_EQ(longPart, c.longPartNumber);
}

// Expected from "0SW1234AB7" and "1VC10G2A5": K, then SW1234AB from the control board without its
// leading 0 and last digit, then 10G2A from the power board, then its VC moved behind, then S.
const std::string kPart = "KSW1234AB10G2AVCS";

// Lower case decodes to the same upper-case number, and letters before the 0, such as YT, stay in
// front. VCX ends the number as VCX, with no S added. A suffix on one board is appended to the
// long number only; with -X1 on the control board and -R2 on the power board the result is -X1*,
// so the star stands in for the second suffix. The last six rows are refused: a letter before the
// power digits, a control name without its final digit, names of another form, and an empty name
// on either side.
INSTANTIATE_TEST_SUITE_P(
    Names, BuildPartNumberTest,
    ::testing::Values(PartNumberCase{"0SW1234AB7", "1VC10G2A5", kPart, kPart},
                      PartNumberCase{"0sw1234ab7", "1vc10g2a5", kPart, kPart},
                      PartNumberCase{"0SW1234AB7-X1", "1VC10G2A5-R2", kPart, kPart + "-X1*"},
                      PartNumberCase{"0SW1234AB7", "1VC10G2A5-R2", kPart, kPart + "-R2"},
                      PartNumberCase{"0SW1234AB7-X1", "1VC10G2A5", kPart, kPart + "-X1"},
                      PartNumberCase{"YT0SW1234AB7", "1VC10G2A5", "YT" + kPart, "YT" + kPart},
                      PartNumberCase{"0SW1234AB7", "1VC1G2A5", "KSW1234AB1G2AVCS", "KSW1234AB1G2AVCS"},
                      PartNumberCase{"0SW1234AB7", "1VC100G5", "KSW1234AB100GVCS", "KSW1234AB100GVCS"},
                      PartNumberCase{"0SW1234AB7", "1VCX10G5", "KSW1234AB10GVCX", "KSW1234AB10GVCX"},
                      PartNumberCase{"0S12AB7", "1VC10G2A5", "KS12AB10G2AVCS", "KS12AB10G2AVCS"},
                      PartNumberCase{"0SW1234AB7", "1VCG10A5", "", ""},
                      PartNumberCase{"0SW1234AB", "1VC10G2A5", "", ""}, PartNumberCase{"0SW1234AB7", "Default", "", ""},
                      PartNumberCase{"control board", "1VC10G2A5", "", ""}, PartNumberCase{"", "1VC10G2A5", "", ""},
                      PartNumberCase{"0SW1234AB7", "", "", ""}));

class DriveInfoDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt allows one QApplication per process, so the first test creates it and later ones
        // reuse it. It is never deleted, and the firmware resources are registered once along with
        // it.
        if (!QApplication::instance()) {
            // QApplication keeps references to argc and argv for its whole life, so they are
            // static rather than locals of SetUp.
            static int argc = 1;
            static char name[] = "test_app_connection_driveinfo";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
            RegisterFirmwareResources();
        }
        boxes = std::make_shared<ScriptedMessageBox>();
        SetMessageBoxService(boxes);
        // A fatal check, because the next lines use the object through a raw pointer. When it
        // fails, GoogleTest skips the test body but still runs TearDown.
        ASSERT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&pellix)));
        fake = static_cast<FakePellix*>(pellix.p);
        // Board texts padded with the bytes 255 and 0 the drive leaves in
        // unused places; firmware texts keep a 255.
        fake->SetAnswer("GetParameterString", 0x230001, FakePellix::Answer{.text = u"0SW1234AB7-X1\u00ff\u00ff"});
        fake->SetAnswer("GetParameterString", 0x190001, FakePellix::Answer{.text = u"1VC10G2A5-R2"});
        fake->SetAnswer("GetParameterString", 0x230011,
                        FakePellix::Answer{.text = std::u16string(u"SN\u00ff77") + u'\0'});
        fake->SetAnswer("GetParameterString", 0x2C0000, FakePellix::Answer{.text = u"BL 2.0\u00ff\u00ff"});
        fake->SetAnswer("GetParameterString", 0x2C0001,
                        FakePellix::Answer{.text = std::u16string(u"MAIN 7.3") + u'\0'});
        fake->SetAnswer("GetParameterString", 0x2C0002, FakePellix::Answer{.text = u"FPGA 3"});
        fake->SetAnswer("GetParameterString", 0x250018, FakePellix::Answer{.text = u"pvr-7.3.1.0"});
        // With 0 here no product name is read, and the part number comes from the two board names.
        fake->SetAnswer("IsAvailable", 0x23000F, FakePellix::Answer{.result = 0});
    }

    void TearDown() override
    {
        // The installed driver refers to locals of the test through its captures, so it is removed
        // before it can outlive them.
        CDialog::SetModalDriver({});
        SetMessageBoxService(nullptr);
        EXPECT_EQ(boxes->Unexpected(), 0);
    }

    DriveInfoServices Services()
    {
        // Both callbacks capture the fixture and read its members when called, so a test can
        // change motionEngine up to the moment the dialog asks.
        return {[this] { return pellix; }, [this] { return motionEngine; }};
    }

    INT_PTR Run(const std::function<void(CDriveInfoDialog&)>& body)
    {
        // Each call builds a new dialog, so answers changed between calls are read afresh. The
        // driver runs body while the dialog is up and then ends it with IDOK, which becomes the
        // return value. The cast holds because this is the dialog being run.
        CDriveInfoDialog dialog(Services());
        CDialog::SetModalDriver([&](CDialog& shown) {
            body(static_cast<CDriveInfoDialog&>(shown));
            shown.EndDialog(IDOK);
        });
        return dialog.DoModal();
    }

    std::shared_ptr<ScriptedMessageBox> boxes;
    CComPtr<IPellix> pellix;
    // Points at the object owned by pellix and holds no reference itself, so it is valid only as
    // long as pellix is.
    FakePellix* fake = nullptr;
    bool motionEngine = true;
};

// The list of calls is compared whole, so an added, dropped or reordered read fails the test.
// 0x23000F is asked about but not read, since SetUp answers 0 for it, and the three texts 0x2C0000
// to 0x2C0002 appear twice, the second time in another order.
TEST_F(DriveInfoDialogTest, ShowsTheDecodedPartNumberAndTheTextsWithoutControlBytes)
{
    // A failed read makes DoModal return IDCANCEL, so IDOK also shows that the dialog opened and
    // the checks inside ran.
    EXPECT_EQ(Run([&](CDriveInfoDialog& d) {
                  EXPECT_EQ(d.GetDlgItemText(IDC_INFO_PART_NUMBER), kPart);
                  // Both boards carry a suffix here, -X1 and -R2, hence the star.
                  EXPECT_EQ(d.TextOf(CDriveInfoDialog::LongPartNumber), kPart + "-X1*");
                  EXPECT_EQ(d.GetDlgItemText(IDC_INFO_CONTROL_BOARD), "0SW1234AB7-X1");
                  EXPECT_EQ(d.GetDlgItemText(IDC_INFO_SERIAL), "SN77");
                  // Unlike the board texts, this one keeps its two 255 bytes; the main firmware
                  // text below loses only its closing zero.
                  EXPECT_EQ(d.GetDlgItemText(IDC_INFO_BOOTLOADER), "BL 2.0\xff\xff");
                  EXPECT_EQ(d.TextOf(CDriveInfoDialog::MainFirmware), "MAIN 7.3");
                  EXPECT_EQ(d.GetDlgItemText(IDC_INFO_DRIVE_FIRMWARE), "pvr-7.3.1.0");
                  EXPECT_EQ(d.GetDlgItemText(IDC_INFO_MOTION_ENGINE), "Yes");
                  for (int id : {3200, 3201, 3202, 3203, 3204, 3205, 3206, 3207, 3208, 3209, 3210, 3211, 3292, 3765})
                      EXPECT_TRUE(d.GetDlgItem(id)->GetWidget()->font().bold()) << id;
                  EXPECT_FALSE(d.GetDlgItem(IDC_INFO_SERIAL)->GetWidget()->font().bold());

                  // Ctrl with a right-click: the long part number and the
                  // firmware texts as the drive holds them.
                  MSG click{};
                  click.hwnd = d.GetSafeHwnd();
                  click.message = WM_RBUTTONUP;
                  click.wParam = MK_CONTROL;
                  // The message is handed over directly, and the Ctrl key travels in wParam, so no
                  // real key or mouse state is involved.
                  d.PreTranslateMessage(&click);
                  EXPECT_EQ(d.GetDlgItemText(IDC_INFO_PART_NUMBER), kPart + "-X1*");
                  EXPECT_EQ(d.GetDlgItemText(IDC_INFO_BOOTLOADER), "BL 2.0\xff\xff");
                  // The closing zero is back after the click. The expected value has to be a
                  // std::string with the zero appended, as a plain literal would compare equal
                  // without it.
                  EXPECT_EQ(d.TextOf(CDriveInfoDialog::MainFirmware), std::string("MAIN 7.3") + '\0');
              }),
              IDOK);
    // The reads in the order of the identity table.
    EXPECT_EQ(fake->CallTexts({"GetParameterString", "IsAvailable"}),
              (std::vector<std::string>{
                  PellixCall("GetParameterString", 0x230011), PellixCall("GetParameterString", 0x230004),
                  PellixCall("GetParameterString", 0x230005), PellixCall("GetParameterString", 0x230001),
                  PellixCall("GetParameterString", 0x230003), PellixCall("GetParameterString", 0x230002),
                  PellixCall("IsAvailable", 0x2C0014),        PellixCall("GetParameterString", 0x2C0014),
                  PellixCall("IsAvailable", 0x250018),        PellixCall("GetParameterString", 0x250018),
                  PellixCall("GetParameterString", 0x2C0000), PellixCall("GetParameterString", 0x2C0001),
                  PellixCall("GetParameterString", 0x2C0002), PellixCall("GetParameterString", 0x190004),
                  PellixCall("GetParameterString", 0x190005), PellixCall("GetParameterString", 0x190001),
                  PellixCall("GetParameterString", 0x190003), PellixCall("GetParameterString", 0x190002),
                  PellixCall("IsAvailable", 0x23000F),        PellixCall("GetParameterString", 0x2C0000),
                  PellixCall("GetParameterString", 0x2C0002), PellixCall("GetParameterString", 0x2C0001)}));
}

TEST_F(DriveInfoDialogTest, AProductNameIsThePartNumber)
{
    // Replaces the 0 from SetUp, so the name at 0x23000F is now read. Its trailing 255 is dropped,
    // and both the short and the long part number become that name.
    fake->SetAnswer("IsAvailable", 0x23000F, FakePellix::Answer{.result = 1});
    fake->SetAnswer("GetParameterString", 0x23000F, FakePellix::Answer{.text = u"QVX Servo 300\u00ff"});
    // Undecodable boards: the product name does not need them.
    fake->SetAnswer("GetParameterString", 0x190001, FakePellix::Answer{.text = u"Default"});
    motionEngine = false;
    Run([&](CDriveInfoDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(IDC_INFO_PART_NUMBER), "QVX Servo 300");
        EXPECT_EQ(d.TextOf(CDriveInfoDialog::LongPartNumber), "QVX Servo 300");
        EXPECT_EQ(d.GetDlgItemText(IDC_INFO_MOTION_ENGINE), "None");
    });
}

// "Co-processor:" is never blank: the drive's version, "None" for a drive
// that reports an empty one, "Unavailable" for firmware without the entry.
TEST_F(DriveInfoDialogTest, TheCoprocessorLineAlwaysSaysSomething)
{
    // The second row holds nothing but filler and must count as empty. The last row has a text
    // ready, yet availability 0 takes precedence over it.
    const struct {
        LONG available;
        std::u16string text;
        const char* shown;
    } cases[] = {
        {1, u"CP 1.2\u00ff", "CP 1.2"},
        {1, std::u16string(u"\u00ff\u00ff") + u'\0', "None"},
        {1, u"", "None"},
        {0, u"CP 1.2", "Unavailable"},
    };
    for (const auto& c : cases) {
        fake->SetAnswer("IsAvailable", 0x2C0014, FakePellix::Answer{.result = c.available});
        fake->SetAnswer("GetParameterString", 0x2C0014, FakePellix::Answer{.text = c.text});
        Run([&](CDriveInfoDialog& d) { EXPECT_EQ(d.GetDlgItemText(IDC_INFO_COPROCESSOR), c.shown) << c.shown; });
    }
}

TEST_F(DriveInfoDialogTest, OpensCollapsedAndTheDetailsButtonTogglesTheDetails)
{
    Run([&](CDriveInfoDialog& d) {
        EXPECT_FALSE(d.IsExpanded());
        EXPECT_EQ(d.GetDlgItemText(IDC_INFO_DETAILS), "Details >>");
        EXPECT_LT(d.CollapsedHeight(), d.FullHeight());
        // The window's client area follows the heights (its frame stays).
        const int collapsed = d.GetWidget()->height();
        // Fields in the folded part are disabled as well, which keeps the keyboard focus from
        // reaching them, while the serial number above stays enabled.
        for (int id : {IDC_INFO_CONTROL_BOARD, IDC_INFO_POWER_SERIAL, 3765, IDC_INFO_MOTION_ENGINE})
            EXPECT_FALSE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
        EXPECT_TRUE(d.GetDlgItem(IDC_INFO_SERIAL)->IsWindowEnabled());

        // The dialog starts collapsed, so the first click expands it and the second folds it
        // again.
        for (bool expanded : {true, false}) {
            // SendMessage returns only after the command has been handled, so the new state can be
            // checked at once.
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INFO_DETAILS, BN_CLICKED), 0);
            EXPECT_EQ(d.IsExpanded(), expanded);
            EXPECT_EQ(d.GetDlgItemText(IDC_INFO_DETAILS), expanded ? "Details <<" : "Details >>");
            // Comparing the change in height rather than the height itself cancels out the frame:
            // the difference of the two heights when expanded, 0 once folded back.
            EXPECT_EQ(d.GetWidget()->height() - collapsed, expanded ? d.FullHeight() - d.CollapsedHeight() : 0);
            for (int id : {IDC_INFO_CONTROL_BOARD, IDC_INFO_POWER_SERIAL, IDC_INFO_MOTION_ENGINE})
                EXPECT_EQ(d.GetDlgItem(id)->IsWindowEnabled() != FALSE, expanded) << id;
        }
    });
}

TEST_F(DriveInfoDialogTest, AFailedReadIsShownAndTheDialogDoesNotOpen)
{
    FakePellix::Answer failed;
    failed.hr = E_FAIL;
    // This entry comes late in the reading order, after the control board, firmware and power
    // board name reads have succeeded, so a partly filled dialog must not open either.
    fake->SetAnswer("GetParameterString", 0x190003, failed);
    // Queued before DoModal, because the error box is answered from this script while the call is
    // running.
    boxes->Answer(IDOK);
    bool opened = false;
    // Run is not used here, since the driver is expected not to be called at all. It still ends
    // the dialog, so that an unwanted opening fails the check instead of hanging the test.
    CDialog::SetModalDriver([&](CDialog& shown) {
        opened = true;
        shown.EndDialog(IDOK);
    });
    CDriveInfoDialog dialog(Services());
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(opened);
    // Exactly one box: the first failure is reported once.
    EXPECT_EQ(boxes->ShownBoxes().size(), 1u);
}

TEST_F(DriveInfoDialogTest, TheResetQuestionAndTheAutocommutationPrompt)
{
    // Both answers are tried, as the caller learns the choice only from the value DoModal returns.
    // The buttons keep the ids IDOK and IDCANCEL although they read Yes and No.
    for (int answer : {IDOK, IDCANCEL}) {
        CDialog::SetModalDriver([&](CDialog& shown) {
            EXPECT_EQ(shown.GetWindowText(), "Firmware Download");
            EXPECT_EQ(shown.GetDlgItemText(IDOK), "Yes");
            EXPECT_EQ(shown.GetDlgItemText(IDCANCEL), "No");
            shown.EndDialog(answer);
        });
        CDriveResetDialog reset;
        EXPECT_EQ(reset.DoModal(), answer);
    }
    CDialog::SetModalDriver([&](CDialog& shown) {
        EXPECT_EQ(shown.GetWindowText(), "AutoComm");
        shown.EndDialog(IDOK);
    });
    // Two calls must give the same address: callers share one dialog object, which is then run
    // through that same accessor.
    EXPECT_EQ(&OkToContinueDialog(), &OkToContinueDialog());
    EXPECT_EQ(OkToContinueDialog().DoModal(), IDOK);
}

}  // namespace
