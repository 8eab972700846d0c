// The Encoder Output page offscreen in a main frame, over its real editor,
// the drive models and the transfers over the fake server: "None" for option
// code 7, a click on the selected mode changing nothing, the divide amount
// moving the actual index position only, and controls of unavailable fields
// staying disabled.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QTest>

#include "FrameFixture.h"
#include "UserUnitsFixture.h"
#include "app/editors/EmulatedEncoderEditor.h"
#include "app/model/CreateDevice.h"
#include "app/model/DeviceLists.h"
#include "app/model/EmulatedEncoder.h"
#include "app/motor/MotorEncodeOutView.h"
#include "app/motor/MotorServices.h"
#include "app/resources/MotorFeedbackResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ResourceTable.h"

namespace {

using namespace kv_resources;
using frame_test::TestChildFrame;
using frame_test::TestDoc;
using Field = EmulatedEncoderEditor::Field;

constexpr UINT kViewId = 655;
constexpr StringEntry kStrings[] = {{kViewId, "\nEncoder Out"}};

// The motor services of the page: only the option code is asked.
class OptionServices : public IMotorServices {
public:
    int GetOptionCode() override { return optionCode; }
    void InitMotorCommutationFields(CommutationSettings&) override {}
    bool WriteSourceDependentData() override { return true; }
    bool IsDriveEnabled() override { return false; }
    void StoreToDrive() override {}
    void UpdateAllDocuments(CView*) override {}
    void SetMotorViewOpen(bool) override {}
    int optionCode = 0;
};

class EncodeOutViewTest : public frame_test::FrameTest, public userunits_test::UnitsRig {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Start();
        m_previous = SetEditingServices(&services);
        m_previousMotor = SetMotorServices(&motor);
        CResourceTable::Instance().AddStrings(kStrings);
        app->AddDocTemplate(new CMultiDocTemplate(kViewId, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChildFrame),
                                                  RUNTIME_CLASS(CMotorEncodeOutView)));
        // The transfers first: making them reads the models again.
        for (int cls : {8, 14})
            services.GetTransferManager()->EnsureTransfer(cls);
        qvx_drive::test::GiveEverySignal(Model(1).GetControlBoard().GetBoard());
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        SetMotorServices(m_previousMotor);
        SetEditingServices(m_previous);
        Stop();
    }
    // The edited model's encoder output in the mode, then the page.
    CMotorEncodeOutView* OpenOn(int mode)
    {
        auto made = qvx_drive::CreateDevice(qvx_drive::kDeviceEmulatedEncoder, 0, 0, Model(1));
        device = dynamic_cast<qvx_drive::EmulatedEncoder*>(made.get());
        device->SetMode(mode);
        Model(1).GetPowerStage().GetDevices().AddDevice(std::move(made), 2);
        CDocument* doc = Open(kViewId);
        Pump();
        return doc != nullptr ? dynamic_cast<CMotorEncodeOutView*>(doc->GetFirstView()) : nullptr;
    }
    static void Click(CWnd* view, int id) { view->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    static bool Enabled(CWnd* view, int id)
    {
        CWnd* control = view->GetDlgItem(id);
        return control != nullptr && control->IsWindowEnabled();
    }

    OptionServices motor;
    qvx_drive::EmulatedEncoder* device = nullptr;

private:
    IEditingServices* m_previous = nullptr;
    IMotorServices* m_previousMotor = nullptr;
};

TEST_F(EncodeOutViewTest, OptionCodeSevenHasNoBufferedEncoder)
{
    motor.optionCode = 7;
    CMotorEncodeOutView* view = OpenOn(1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDlgItemText(IDC_EO_BUFFERED), "None");
    EXPECT_EQ(view->GetDlgItemText(IDC_EO_EMULATED), "Emulated Encoder");
}

// Every control of the page lies inside its group box, and the unit labels
// beside the edits show their whole text.
TEST_F(EncodeOutViewTest, TheControlsAndTheirTextsLieInsideTheGroupBox)
{
    CMotorEncodeOutView* view = OpenOn(1);
    ASSERT_NE(view, nullptr);
    CWnd* group = view->GetDlgItem(IDC_EO_GROUP);
    ASSERT_NE(group, nullptr);
    const QRect frame = group->GetWidget()->geometry();
    int units = 0;
    for (QWidget* child : view->GetWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == group->GetWidget() || child->isHidden())
            continue;
        SCOPED_TRACE(child->objectName().toStdString());
        EXPECT_TRUE(frame.contains(child->geometry()));
        if (auto* label = qobject_cast<QLabel*>(child); label != nullptr && label->text().endsWith("Counts")) {
            ++units;
            SCOPED_TRACE(label->text().toStdString());
            EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->contentsRect().width());
            EXPECT_LT(label->geometry().right(), frame.right());
        }
    }
    EXPECT_EQ(units, 4) << "two \"Drive Counts\" and two \"Emulated Counts\" labels";
}

TEST_F(EncodeOutViewTest, TheModeDividerAndMultipleIndicesFollowTheEditor)
{
    CMotorEncodeOutView* view = OpenOn(1);
    ASSERT_NE(view, nullptr);
    EmulatedEncoderEditor* editor = view->GetEncoderEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(view->GetDlgItemText(IDC_EO_BUFFERED), "Buffered Encoder");
    EXPECT_EQ(view->GetMode(), 1);
    EXPECT_TRUE(Enabled(view, IDC_EO_DIVIDE));
    EXPECT_FALSE(Enabled(view, IDC_EO_INDEX_PERIOD)) << "no multiple indices: the period is unavailable";

    // The selected mode clicked again: nothing changes.
    Click(view, IDC_EO_EMULATED);
    EXPECT_FALSE(editor->IsModified());
    EXPECT_EQ(device->GetMode(), 1);

    // A divide amount of 4 with the index at 1000: the actual position is
    // rounded again, the actual period stays.
    view->SetDlgItemText(IDC_EO_INDEX_POSITION, "1001");
    ASSERT_TRUE(editor->SetInt(Field::kActualIndexPosition, 1001));
    const std::string periodBefore = view->GetDlgItemText(IDC_EO_ACTUAL_PERIOD);
    auto* divide = view->GetDlgItemAs<CComboBox>(IDC_EO_DIVIDE);
    ASSERT_NE(divide, nullptr);
    const int four = divide->FindStringExact(-1, "4");
    ASSERT_GE(four, 0);
    divide->SetCurSel(four);
    view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EO_DIVIDE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(divide->m_hWnd));
    EXPECT_EQ(device->GetDivideAmount(), 4);
    int actual = 0;
    ASSERT_TRUE(editor->GetInt(Field::kIndexPosition, actual));
    EXPECT_EQ(view->GetDlgItemText(IDC_EO_ACTUAL_POSITION), std::to_string(actual));
    EXPECT_EQ(view->GetDlgItemText(IDC_EO_ACTUAL_PERIOD), periodBefore);

    // Multiple indices on: the period becomes available and shows.
    view->CheckDlgButton(IDC_EO_MULTIPLE, BST_CHECKED);
    Click(view, IDC_EO_MULTIPLE);
    int multiple = 0;
    ASSERT_TRUE(editor->GetEnum(Field::kMultipleIndices, multiple));
    EXPECT_EQ(multiple, 1);
    EXPECT_TRUE(Enabled(view, IDC_EO_INDEX_PERIOD));
    EXPECT_EQ(view->GetDlgItemText(IDC_EO_INDEX_PERIOD), "1024");

    // Buffered: every field but the mode is unavailable and stays disabled
    // through a refresh.
    view->CheckDlgButton(IDC_EO_EMULATED, BST_UNCHECKED);
    view->CheckDlgButton(IDC_EO_BUFFERED, BST_CHECKED);
    Click(view, IDC_EO_BUFFERED);
    EXPECT_EQ(device->GetMode(), 0);
    view->Refresh();
    for (int id : {IDC_EO_DIVIDE, IDC_EO_INDEX_POSITION, IDC_EO_INDEX_PERIOD, IDC_EO_MULTIPLE})
        EXPECT_FALSE(Enabled(view, id)) << id;
    EXPECT_TRUE(Enabled(view, IDC_EO_EMULATED));
}

}  // namespace
