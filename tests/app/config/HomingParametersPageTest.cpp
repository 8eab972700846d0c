// The Home page offscreen in a main frame, on the real drive models and the
// homing editor over the fake server: each method's number and picture from
// its four parts, the index check on a drive without an index pulse, the
// refusals before an apply and the frame's close question.

#include <gtest/gtest.h>

#include <QTest>

#include <string>
#include <vector>

#include "FrameFixture.h"
#include "UserUnitsFixture.h"
#include "app/config/HomingParametersPage.h"
#include "app/editors/HomingEditor.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveModel.h"
#include "app/model/HomingSettings.h"
#include "app/model/SourceSlotInfo.h"
#include "app/resources/HomingResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ResourceTable.h"

namespace config_test {
namespace {

using namespace kv_resources;
using frame_test::TestChildFrame;
using frame_test::TestDoc;

constexpr UINT kViewId = 657;
// The document template looks its string up by the view's id, so both have to use kViewId. The
// part before the line break stays empty and "Home" follows as the document's name.
constexpr StringEntry kStrings[] = {{kViewId, "\nHome"}};

// The application as the page sees it: the adapter's services, with the
// routines' running tests and the close question recorded.
class PageServices : public test_services::AdapterServices {
public:
    // A test flips the two flags between calls on an open page, so a routine can start or end
    // while the page stands.
    bool IsHomingActive() override { return homing; }
    bool IsPhaseDetectRunning() override { return phaseDetect; }
    // The text is kept instead of shown, so a test can read what the user would be asked on
    // closing.
    void SetCloseAlertText(CView*, const std::string& text) override { closeText = text; }
    bool homing = false;
    bool phaseDetect = false;
    std::string closeText;
};

class HomingPageTest : public frame_test::FrameTest, public userunits_test::UnitsRig {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Start();
        // The server and adapter are borrowed from the rig, so Start has to run first. The
        // transfers are then ensured through pageServices itself, before a page can open on it.
        pageServices.pellix = services.pellix;
        pageServices.adapter = services.adapter;
        for (int cls : {13, 15, 21, 50})
            pageServices.GetTransferManager()->EnsureTransfer(cls);
        // Each setter returns what was installed before. TearDown needs those pointers, because
        // the new ones point into this test object, which does not outlive the test.
        m_previousServices = SetEditingServices(&pageServices);
        m_previousTranslation = SetUserUnitsTranslation(&translation);
        CResourceTable::Instance().AddStrings(kStrings);
        app->AddDocTemplate(new CMultiDocTemplate(kViewId, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChildFrame),
                                                  RUNTIME_CLASS(CHomingParametersPage)));
    }
    void TearDown() override
    {
        // The windows go first, while the services and the translation are still installed. Then
        // the globals are put back, and pageServices lets go of the adapter and server before Stop
        // ends the rig that lent them; its destructor would come too late, since members are
        // destroyed after TearDown.
        FrameTest::TearDown();
        SetUserUnitsTranslation(m_previousTranslation);
        SetEditingServices(m_previousServices);
        pageServices.adapter = nullptr;
        pageServices.pellix.Release();
        Stop();
    }

    qvx_drive::HomingSettings& Homing(int model) { return Model(model).GetMotion().GetHoming(); }

    // The motor feedback's index flags as the drive reports them: the last
    // available one decides.
    void IndexPulse(bool present)
    {
        // Both models get the same source, so this setting alone makes no difference between the
        // edited model and the drive's.
        for (int model : {0, 1})
            Model(model).GetControl().GetDriveConfiguration().SetSource(
                qvx_drive::kSlotPositionFeedback, qvx_drive::ControlSource(qvx_drive::kSourceMotorFeedback, 0));
        // Each code is made available with the same answer, so the outcome does not depend on
        // which of them is the last one read.
        const int codes[] = {0x3002C, 0x30013, 0x0B001C};
        for (int code : codes) {
            fake->SetResult("IsAvailable", code, 1);
            FakePellix::Answer answer;
            answer.value = present ? 1 : 0;
            fake->SetAnswer("GetParameterValueInt", code, answer);
        }
    }

    CHomingParametersPage* OpenPage()
    {
        // Gives null when the document does not open or its first view is of another class, which
        // is why each test asserts on the result before using it.
        CDocument* doc = Open(kViewId);
        return doc != nullptr ? dynamic_cast<CHomingParametersPage*>(doc->GetFirstView()) : nullptr;
    }
    static void Select(CWnd* view, int comboId, const std::string& text)
    {
        auto* combo = view->GetDlgItemAs<CComboBox>(comboId);
        // A failed ASSERT returns from this helper only. The calling test runs on with the control
        // unchanged, so its later checks may fail as well.
        ASSERT_NE(combo, nullptr);
        const int index = combo->FindStringExact(-1, text);
        ASSERT_GE(index, 0) << text;
        // SetCurSel does not notify the parent, so the CBN_SELCHANGE that a user's choice would
        // raise is sent by hand. Without it the page would not hear of the new part.
        combo->SetCurSel(index);
        view->SendMessage(WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
    }
    static void SetIndex(CWnd* view, bool on)
    {
        auto* check = view->GetDlgItemAs<CButton>(IDC_HOME_INDEX);
        ASSERT_NE(check, nullptr);
        // As with the combos, SetCheck raises no click, so BN_CLICKED is sent after the new state
        // is in place for the handler to read.
        check->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
        view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_HOME_INDEX, BN_CLICKED),
                          reinterpret_cast<LPARAM>(check->GetSafeHwnd()));
    }
    std::vector<std::string> Boxes() const
    {
        // Holds the boxes shown since the test began, in order, so the last element is the newest
        // message.
        std::vector<std::string> texts;
        for (const auto& box : boxes->ShownBoxes())
            texts.push_back(box.text);
        return texts;
    }

    PageServices pageServices;

private:
    IEditingServices* m_previousServices = nullptr;
    CUserUnitsTranslation* m_previousTranslation = nullptr;
};

TEST_F(HomingPageTest, EveryMethodOfTheTableHasItsNumberAndPicture)
{
    IndexPulse(true);
    CHomingParametersPage* page = OpenPage();
    ASSERT_NE(page, nullptr);
    HomingEditor* editor = page->GetHomingEditor();
    ASSERT_NE(editor, nullptr);
    // The rows with an index need the box enabled; on a drive without the pulse this test could
    // not reach them.
    ASSERT_TRUE(page->GetDlgItem(IDC_HOME_INDEX)->IsWindowEnabled());

    // The index flag, edge, limit and direction are the input. The number and the bitmap are what
    // the page must make of them.
    struct Row {
        int method;
        bool index;
        const char* edge;
        const char* limit;
        const char* direction;
        UINT bitmap;
    };
    // Methods 17 to 30 repeat the edge, limit and direction of 1 to 14 without the index: Rising,
    // Negative, Positive is 13 with it and 29 without. Methods 33 and 34 use the index and a
    // direction alone, and 35 uses nothing. The last two rows match no method, give -1 and share
    // one picture.
    const Row rows[] = {
        {1, true, "None", "Negative", "Positive", 435},
        {2, true, "None", "Positive", "Negative", 436},
        {3, true, "Falling", "None", "Negative", 437},
        {4, true, "Rising", "None", "Positive", 438},
        {5, true, "Falling", "None", "Positive", 439},
        {6, true, "Rising", "None", "Negative", 440},
        {7, true, "Falling", "Positive", "Negative", 441},
        {8, true, "Rising", "Positive", "Positive", 442},
        {9, true, "Rising", "Positive", "Negative", 443},
        {10, true, "Falling", "Positive", "Positive", 444},
        {11, true, "Falling", "Negative", "Positive", 445},
        {12, true, "Rising", "Negative", "Negative", 446},
        {13, true, "Rising", "Negative", "Positive", 447},
        {14, true, "Falling", "Negative", "Negative", 448},
        {17, false, "None", "Negative", "Positive", 449},
        {18, false, "None", "Positive", "Negative", 450},
        {19, false, "Falling", "None", "Negative", 451},
        {20, false, "Rising", "None", "Positive", 452},
        {21, false, "Falling", "None", "Positive", 453},
        {22, false, "Rising", "None", "Negative", 454},
        {23, false, "Falling", "Positive", "Negative", 455},
        {24, false, "Rising", "Positive", "Positive", 456},
        {25, false, "Rising", "Positive", "Negative", 457},
        {26, false, "Falling", "Positive", "Positive", 458},
        {27, false, "Falling", "Negative", "Positive", 459},
        {28, false, "Rising", "Negative", "Negative", 460},
        {29, false, "Rising", "Negative", "Positive", 461},
        {30, false, "Falling", "Negative", "Negative", 462},
        {33, true, "None", "None", "Negative", 463},
        {34, true, "None", "None", "Positive", 464},
        {35, false, "None", "None", "None", 465},
        {-1, true, "None", "None", "None", 486},
        {-1, false, "Rising", "None", "None", 486},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.method) + " " + row.edge + "/" + row.limit + "/" + row.direction);
        // One page serves all the rows, so each row sets all four parts and inherits nothing from
        // the row before. The combinations passed through on the way are not checked; the method
        // is read once the direction is in.
        SetIndex(page, row.index);
        Select(page, IDC_HOME_SWITCH, row.edge);
        Select(page, IDC_HOME_LIMIT_SWITCH, row.limit);
        Select(page, IDC_HOME_DIRECTION, row.direction);
        int method = 0;
        ASSERT_TRUE(editor->GetInt(HomingEditor::kMethod, method));
        EXPECT_EQ(method, row.method);
        EXPECT_EQ(page->GetShownBitmap(), row.bitmap);
        // A matching number alone would not show that a picture is registered under it, so the
        // image itself is looked up.
        EXPECT_FALSE(CResourceTable::Instance().FindImage(row.bitmap).isNull());
    }

    // No method: the apply is refused with its message.
    SetIndex(page, true);
    Select(page, IDC_HOME_SWITCH, "None");
    Select(page, IDC_HOME_LIMIT_SWITCH, "None");
    Select(page, IDC_HOME_DIRECTION, "None");
    EXPECT_FALSE(page->IsDataValid());
    EXPECT_EQ(Boxes().back(), "Please configure a valid homing method.");
    // The refusal has two outlets: the box for the apply just tried, and this text handed to the
    // services for a later close.
    EXPECT_EQ(pageServices.closeText, "The homing method is invalid and will now revert to the last valid selection");
}

TEST_F(HomingPageTest, RunningRoutinesRefuseTheApply)
{
    IndexPulse(true);
    CHomingParametersPage* page = OpenPage();
    ASSERT_NE(page, nullptr);
    // Index off, Rising, None and Positive make method 20. With a valid method chosen, only a
    // running routine can refuse the apply.
    SetIndex(page, false);
    Select(page, IDC_HOME_SWITCH, "Rising");
    Select(page, IDC_HOME_LIMIT_SWITCH, "None");
    Select(page, IDC_HOME_DIRECTION, "Positive");
    struct Row {
        bool homing;
        bool phaseDetect;
        bool valid;
        const char* text;
        UINT type;
    };
    // With both routines running, only the homing message appears, so homing is tested first. The
    // last row shows that the same page accepts the apply once both flags are off.
    const Row rows[] = {
        {true, false, false, "Please wait for homing to complete.", MB_OK | MB_ICONERROR},
        {false, true, false, "Please wait for phase detect to complete.", MB_OK | MB_ICONERROR},
        {true, true, false, "Please wait for homing to complete.", MB_OK | MB_ICONERROR},
        {false, false, true, nullptr, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.homing) + std::to_string(row.phaseDetect));
        pageServices.homing = row.homing;
        pageServices.phaseDetect = row.phaseDetect;
        // The boxes add up over the rows, so each row compares the count with the one just before
        // its own call.
        const std::size_t before = boxes->ShownBoxes().size();
        EXPECT_EQ(page->IsDataValid(), row.valid);
        if (row.text == nullptr) {
            EXPECT_EQ(boxes->ShownBoxes().size(), before);
        } else {
            ASSERT_EQ(boxes->ShownBoxes().size(), before + 1);
            EXPECT_EQ(boxes->ShownBoxes().back().text, row.text);
            // The mask 0xF0 keeps the icon bits of the box type, so MB_OK | MB_ICONERROR is
            // compared as 0x10 and the buttons are left out.
            EXPECT_EQ(boxes->ShownBoxes().back().type & 0xF0, row.type & 0xF0);
        }
    }
}

TEST_F(HomingPageTest, WithoutAnIndexPulseTheIndexIsDisabledAndALoadedIndexFlagIsClearedAsAChange)
{
    IndexPulse(false);
    // The flag is set in the edited model before the page opens, so it arrives as a loaded value
    // and not as the user's click.
    Homing(1).SetUsesIndexPulse(true);
    CHomingParametersPage* page = OpenPage();
    ASSERT_NE(page, nullptr);
    // The change may be marked only after the window has handled its messages. The loop gives it
    // up to 20 rounds of 10 ms and ends early once the page is modified; if that does not happen,
    // the last check reports it.
    for (int i = 0; i < 20 && !page->IsModified(); ++i) {
        Pump();
        QTest::qWait(10);
    }
    EXPECT_FALSE(page->GetDlgItem(IDC_HOME_INDEX)->IsWindowEnabled());
    EXPECT_EQ(page->GetDlgItemAs<CButton>(IDC_HOME_INDEX)->GetCheck(), BST_UNCHECKED);
    EXPECT_FALSE(Homing(1).GetUsesIndexPulse());
    EXPECT_TRUE(page->IsModified()) << "the cleared flag is a change to apply";
}

}  // namespace
}  // namespace config_test
