// A view with a transfer editor on a real transfer class (jogging, 23), over
// the program's drive adapter, the real server object and the simulated
// drive: command 1 sends the edited value to the drive and reads it back into
// both models; a view closed without applying leaves drive and model alone.

#include "AdapterRig.h"
#include "EditingFixture.h"
#include "FrameFixture.h"

#include "app/framework/editing/PrivateMessages.h"
#include "app/framework/editing/QVXEditView.h"
#include "app/framework/editing/TransferEditor.h"
#include "app/model/DriveModel.h"
#include "app/model/transfer/TransferManager.h"
#include "app/model/transfer/TransferRegistration.h"
#include "app/units/UnitDefinitions.h"
#include "platform/ui/ResourceTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace editing_test {
namespace {

using frame_test::TestChildFrame;
using frame_test::TestDoc;

// Opening a document on the template runs the path under test: the framework creates a JogView,
// InitView builds a JogEditor on the shared adapter, and an edit goes into the edited model only.
// Command 1 then applies class 23, while closing the view reverts it. The adapter reaches the view
// through a file-level pointer, because a view created from its runtime class takes no constructor
// arguments. SetUp must therefore connect the rig and set that pointer before a test opens a
// document.
constexpr int kJogClass = 23;
constexpr int kJogSpeed = 0x740000;
constexpr UINT kJogTemplate = 9300;
constexpr int kJogEdit = 9301;

constexpr DlgControl kJogControls[] = {dlg::EDITTEXT(kJogEdit, 4, 4, 60, 14)};
constexpr DlgTemplate kJog{kJogTemplate, "", 0, 0, 200, 100, WS_CHILD, "MS Shell Dlg", 8, kJogControls};
constexpr StringEntry kStrings[] = {{kJogTemplate, "\nJog"}};

// Field 1 is the first jog speed.
class JogEditor : public TransferEditor {
public:
    using TransferEditor::TransferEditor;
    bool Open() override
    {
        EnsureTransfers({kJogClass});
        return true;
    }
    int GetTransferId(int) override { return kJogClass; }
    int MapFieldToCode(int) override { return kJogSpeed; }
    bool GetDouble(int field, double& value) override
    {
        if (field != 1) {
            return false;
        }
        value = transferManager->GetValue(kJogClass, kJogSpeed, 1.0);
        return true;
    }
    bool SetDouble(int field, double value) override
    {
        // The range check comes before the model is touched, so a refused value leaves the edited
        // model as it was.
        if (field != 1 || !CheckValueInRange(field, value)) {
            return false;
        }
        editedModel->GetMotion().GetJogging().SetJogSpeed0(value);
        return true;
    }
    bool Apply() override { return WriteTransfers({kJogClass}, true, true); }
    void Cancel() override { RevertTransfers({kJogClass}); }
};

// Set by SetUp once the rig is connected and cleared by TearDown; InitView reads it, so no view
// may be opened outside that span.
kv_drive::COMDriveAdapter* g_adapter = nullptr;

class JogView : public CQVXEditView {
    DECLARE_DYNCREATE(JogView)

public:
    JogView() : CQVXEditView(kJogTemplate, 0) {}
    void InitView() override
    {
        editor = new JogEditor(g_adapter, kv_drive::GetTransferManager(g_adapter));
        editor->Open();
        editor->SetWindow(this);
        SetEditor(editor);
    }
    // Closing drops what was not applied: Cancel reverts class 23, which the second test relies
    // on.
    void OnCloseView() override { editor->Cancel(); }
    JogEditor* editor = nullptr;
};
IMPLEMENT_DYNCREATE(JogView)

class EditingEndToEnd : public frame_test::FrameTest {
protected:
    static void SetUpTestSuite()
    {
        DefineUnits();
        qvx_drive::RegisterTransferFactories();
    }
    void SetUp() override
    {
        FrameTest::SetUp();
        CResourceTable::Instance().AddDialog(kJog);
        CResourceTable::Instance().AddStrings(kStrings);
        // The string table entry shares the template's id, and its part after the line break gives
        // the frame title that the first test expects.
        app->AddDocTemplate(new CMultiDocTemplate(kJogTemplate, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChildFrame),
                                                  RUNTIME_CLASS(JogView)));
        rig = std::make_unique<adapterrig::AdapterRig>();
        ASSERT_TRUE(rig->Connect());
        g_adapter = rig->adapter.get();
    }
    void TearDown() override
    {
        // The frame side is torn down while the adapter still exists; the transfer manager is then
        // released by adapter pointer, so the rig must go last.
        FrameTest::TearDown();
        kv_drive::ReleaseTransferManager(g_adapter);
        g_adapter = nullptr;
        rig.reset();
    }
    JogView* OpenJog()
    {
        CDocument* doc = Open(kJogTemplate);
        return doc != nullptr ? dynamic_cast<JogView*>(doc->GetFirstView()) : nullptr;
    }
    // Index 1 is the model an edit changes, and index 0 keeps the drive's value until an apply
    // reads it back.
    qvx_drive::JoggingSettings& Jog(int index)
    {
        return qvx_drive::GetDriveModel(g_adapter, index)->GetMotion().GetJogging();
    }

    RecordingServices services;
    std::unique_ptr<adapterrig::AdapterRig> rig;
};

TEST_F(EditingEndToEnd, ApplyingAViewSendsItsEditToTheDriveAndReadsItBack)
{
    JogView* view = OpenJog();
    ASSERT_NE(view, nullptr);
    double resolution = 0, minimum = 0, maximum = 0;
    kv_drive::GetTransferManager(g_adapter)->GetRange(kJogClass, kJogSpeed, &resolution, &minimum, &maximum);
    ASSERT_GT(resolution, 0.0);
    const double target = Jog(0).GetJogSpeed0() + 1.0;
    // Keeps the target inside the range, since SetDouble would otherwise refuse the edit.
    ASSERT_LT(target, maximum);
    ASSERT_TRUE(view->editor->ChangeDouble(1, target));
    EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Jog*");
    // Taken after the edit and before the command, so a difference can only come from applying.
    const auto before = rig->Sim().BlockImages();
    view->SendMessage(WM_COMMAND, 1, 0);
    ASSERT_TRUE(rig->Settle());
    EXPECT_NE(rig->Sim().BlockImages(), before);
    // Both models hold what the drive took: the value on the parameter's format.
    EXPECT_NEAR(Jog(0).GetJogSpeed0(), target, resolution);
    // The tolerance alone would accept the old value if the resolution were 1.0 or more, as target
    // is exactly one step of 1.0 above it.
    EXPECT_NE(Jog(0).GetJogSpeed0(), target - 1.0);
    EXPECT_EQ(Jog(1).GetJogSpeed0(), Jog(0).GetJogSpeed0());
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Jog");
}

TEST_F(EditingEndToEnd, ClosingAnEditedViewWithoutApplyingLeavesDriveAndModel)
{
    JogView* view = OpenJog();
    ASSERT_NE(view, nullptr);
    const double drive = Jog(0).GetJogSpeed0();
    const auto before = rig->Sim().BlockImages();
    ASSERT_TRUE(view->editor->ChangeDouble(1, drive + 2.0));
    EXPECT_NEAR(Jog(1).GetJogSpeed0(), drive + 2.0, 1e-9);
    view->GetDocument()->OnCloseDocument();
    FrameTest::Pump();
    // Waiting here gives a write wrongly caused by the close time to reach the drive before the
    // images are compared.
    ASSERT_TRUE(rig->Settle());
    EXPECT_EQ(rig->Sim().BlockImages(), before);
    EXPECT_EQ(Jog(0).GetJogSpeed0(), drive);
    EXPECT_EQ(Jog(1).GetJogSpeed0(), drive);
}

}  // namespace
}  // namespace editing_test
