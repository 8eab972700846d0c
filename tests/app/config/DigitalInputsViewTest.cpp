// The "Digital Inputs" view offscreen in a main frame over the fake server,
// its models real and its transfers recording ones: capture types and the
// "Capture" group, a reserved input, the drop rules of the capture function,
// deleting a capture, the capture pane, and applying and closing.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "ModelFixture.h"
#include "UserUnitsFixture.h"
#include "fakes/TestTransfers.h"

#include "app/config/IO_ConfCapturePane.h"
#include "app/config/IO_DigitalInputsView.h"
#include "app/events/IoFunctionCatalog.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/texts/SignalCategories.h"
#include "app/model/CreateDevice.h"
#include "app/model/DeviceLists.h"
#include "app/model/DigitalSignal.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/GenericDevice.h"
#include "app/model/HighSpeedCapture.h"
#include "app/model/PDIO.h"
#include "app/model/SignalEntry.h"
#include "app/resources/DigitalIOResources.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/ManualTimerService.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/TreeCtrl.h"

namespace {

using namespace kv_resources;
using namespace qvx_drive;
using frame_test::TestChildFrame;
using frame_test::TestDoc;
using qvx_events::IoFunctionInfo;
using qvx_test::TransferEvent;

// Ties together the string, the document template and the call to Open; all three must use the
// same number.
constexpr UINT kViewId = 639;
// The part after the newline is what the first test expects as the title of the view's frame.
constexpr StringEntry kStrings[] = {{kViewId, "\nDigital Inputs"}};

// Returns the first available, assignable input function in catalog order, or null if there is
// none. The pointer refers to a catalog record, so the catalog must be built first, which SetUp
// does. Unlike PlainInputFunction further down, it does not rule out the capture function.
const IoFunctionInfo* FirstInputFunction()
{
    for (int g = 0; g < qvx_events::kIoFunctionGroupCount; ++g) {
        const qvx_events::IoFunctionGroup& group = qvx_events::GetIoFunctionGroup(g);
        for (int i = 0; i < group.count; ++i) {
            const IoFunctionInfo& record = group.records[i];
            if (record.kind == qvx_events::kInputFunction && record.available != 0 && record.inputAssignable != 0)
                return &record;
        }
    }
    return nullptr;
}

// A test calls Build to wire the two models, then OpenView, which goes through the document
// template as the program does. Drops and applies are then checked in three places: the list's
// cells, model 1, and the order of the recorded transfer events.
class DigitalInputsViewTest : public frame_test::FrameTest, public userunits_test::UnitsRig {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_previousTimers = SetTimerService(manual);
        Start();
        recording = std::make_unique<qvx_test::ScopedRecordingTransfers>();
        // Must come before a view is opened or a test looks up a function, since both work from
        // the catalog's records.
        qvx_events::BuildIoFunctionCatalog();
        // These tests run disconnected, so what the recorder holds comes from opening, applying or
        // closing a view and not from a live drive.
        fake->SetResult("GetConnectionStatus", 0);
        m_previous = SetEditingServices(&services);
        CResourceTable::Instance().AddStrings(kStrings);
        app->AddDocTemplate(new CMultiDocTemplate(kViewId, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChildFrame),
                                                  RUNTIME_CLASS(CIO_DigitalInputsView)));
    }
    void TearDown() override
    {
        // The frame and its views go down while the editing services, the recorder and the manual
        // timers are still in place, because closing a view records events of its own.
        FrameTest::TearDown();
        SetEditingServices(m_previous);
        recording.reset();
        Stop();
        SetTimerService(m_previousTimers);
    }

    // Four inputs; with capture, A wired to input 1 and B to input 2; input 4
    // is the step-and-direction input a device uses.
    void Build(bool withCapture)
    {
        // Both models are built alike; the helpers below read model 1.
        for (int index : {0, 1}) {
            DriveModel& model = Model(index);
            ControlBoardSettings& board = model.GetControlBoard().GetBoard();
            if (withCapture) {
                test::GiveEverySignal(board);
                // The second argument is a mask with one bit for each input: 1u << 0 is 1, the
                // first input, and 1u << 1 is 2, the second.
                dynamic_cast<DigitalSignal*>(board.FindSignal(kSignalCaptureInput, 0))
                    ->SetAssignment(0, 1u << 0, 0, 0, 0, 0);
                dynamic_cast<DigitalSignal*>(board.FindSignal(kSignalCaptureInput, 1))
                    ->SetAssignment(0, 1u << 1, 0, 0, 0, 0);
                // 1u << 3 is 8, the fourth input, which is row 3 in the list.
                dynamic_cast<DigitalSignal*>(board.FindSignal(kSignalStepAndDirInput, 0))
                    ->SetAssignment(0, 1u << 3, 0, 0, 0, 0);
                // This device exists only to use the signal, which is what makes the input
                // reserved. The signal is assigned before the move, because the pointer is null
                // afterwards.
                auto stepper = std::make_unique<GenericDevice>();
                model.AssignSignalToDevice(*stepper, kSignalStepAndDirInput, 0, false);
                model.GetPowerStage().GetDevices().AddDevice(std::move(stepper), 0);
            } else {
                // Only the counts are set and no capture signal is wired, so the view has nothing
                // to build a "Capture" group from.
                for (int type = 0; type < 4; ++type)
                    board.SetIoCount(type, 4);
            }
            for (int i = 0; i < 4; ++i)
                model.GetPowerStage().GetDevices().AddDevice(CreateDevice(kDevicePDI, 0, i, model), 2);
        }
    }

    // Null if the document did not open or its first view is of another class, so callers assert
    // on the result before using it.
    CIO_DigitalInputsView* OpenView()
    {
        CDocument* doc = Open(kViewId);
        return doc != nullptr ? dynamic_cast<CIO_DigitalInputsView*>(doc->GetFirstView()) : nullptr;
    }
    // The index is 0-based. The lookup goes through model 1's signal to the device using it and
    // gives null for a device of another class.
    PDIO* Input(int i)
    {
        const ControlSignal* signal = Model(1).GetControlBoard().GetBoard().FindSignal(kSignalDigitalInput, i);
        return dynamic_cast<PDIO*>(Model(1).GetPowerStage().GetDevices().FindDeviceUsingSignal(signal, 2));
    }
    // The flag that a capture drop sets and a deletion clears; the argument is the capture
    // channel, 0 for A and 1 for B.
    bool Flag(int channel) { return Model(1).GetControl().GetDriveConfiguration().GetDeviceFlag(channel); }
    // Rows are 0-based, so row 0 is the first input. The tests read the type in column 1 and the
    // function in column 3.
    static std::string Cell(CIO_DigitalInputsView& view, int row, int column)
    {
        return view.GetDlgItemAs<CListCtrl>(IDC_DI_ASSIGNMENTS)->GetItemText(row, column);
    }
    // Walks the root items only, so the functions inside a group are not in the result.
    static std::vector<std::string> Groups(CIO_DigitalInputsView& view)
    {
        std::vector<std::string> names;
        auto* tree = view.GetDlgItemAs<CTreeCtrl>(IDC_DI_FUNCTIONS);
        for (HTREEITEM group = tree->GetRootItem(); group != nullptr; group = tree->GetNextSiblingItem(group))
            names.push_back(tree->GetItemText(group));
        return names;
    }
    // Sets the state through the list control, so the view reacts as it does to a selection by the
    // user, opening the capture pane for instance.
    static void Select(CIO_DigitalInputsView& view, int row)
    {
        view.GetDlgItemAs<CListCtrl>(IDC_DI_ASSIGNMENTS)->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    // Keeps the order and the repeats of the events, so comparing with a list also checks the
    // sequence of the writes.
    std::vector<int> Classes(char operation) const
    {
        std::vector<int> classes;
        for (const TransferEvent& event : recording->Of(operation))
            classes.push_back(event.cls);
        return classes;
    }

    std::shared_ptr<ManualTimerService> manual = std::make_shared<ManualTimerService>();
    std::unique_ptr<qvx_test::ScopedRecordingTransfers> recording;

private:
    IEditingServices* m_previous = nullptr;
    std::shared_ptr<ITimerService> m_previousTimers;
};

TEST_F(DigitalInputsViewTest, WithoutACaptureSignalThereIsNoCaptureGroupAndEveryInputIsGeneralPurpose)
{
    Build(false);
    CIO_DigitalInputsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Digital Inputs");
    const std::vector<std::string> groups = Groups(*view);
    EXPECT_FALSE(groups.empty());
    EXPECT_EQ(std::count(groups.begin(), groups.end(), "Capture"), 0);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(Cell(*view, row, 1), "GP") << row;
}

TEST_F(DigitalInputsViewTest, CaptureTypesAndAReservedInput)
{
    Build(true);
    CIO_DigitalInputsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    const std::vector<std::string> groups = Groups(*view);
    EXPECT_EQ(std::count(groups.begin(), groups.end(), "Capture"), 1);
    // Row 0 gets A because its mask bit is 0, and row 1 gets B with bit 1; row 2 has no capture
    // signal and stays "GP".
    EXPECT_EQ(Cell(*view, 0, 1), "HSC:A");
    EXPECT_EQ(Cell(*view, 1, 1), "HSC:B");
    EXPECT_EQ(Cell(*view, 2, 1), "GP");
    EXPECT_EQ(Cell(*view, 3, 3), "Step and Direction");
    const IoFunctionInfo* function = FirstInputFunction();
    ASSERT_NE(function, nullptr);
    // An input used by a device refuses plain and capture functions alike, and its active level
    // cannot be changed either.
    EXPECT_FALSE(view->CanDrop(3, function));
    EXPECT_FALSE(view->CanDrop(3, qvx_events::GetCaptureFunctionInfo()));
    Select(*view, 3);
    EXPECT_FALSE(view->GetDlgItem(IDC_DIO_ACTIVE_LOW)->IsWindowEnabled());
    EXPECT_FALSE(view->GetDlgItem(IDC_DIO_ACTIVE_HIGH)->IsWindowEnabled());
}

TEST_F(DigitalInputsViewTest, TheCaptureFunctionDropsOnlyOnAFreeCaptureInput)
{
    Build(true);
    const IoFunctionInfo* capture = qvx_events::GetCaptureFunctionInfo();
    const IoFunctionInfo* function = FirstInputFunction();
    ASSERT_NE(capture, nullptr);
    ASSERT_NE(function, nullptr);
    ASSERT_TRUE(capture->available != 0 && capture->inputAssignable != 0);

    struct Case {
        const char* name;
        std::function<void()> arrange;
        int row;
        bool allowed;
    };
    // The model is not rebuilt between the cases, so an earlier arrangement stays: the function
    // added to input 0 is still there in the third case, which therefore tries row 1.
    const Case cases[] = {
        {"a general-purpose input", [] {}, 2, false},
        {"an input with a function", [&] { Input(0)->AddGroup1Function(function->number); }, 0, false},
        {"a capture signal shares its line with a used index input",
         [&] {
             // Both signals get 1u << 2, which is 4, the third input. The drop is tried on row 1,
             // the input of capture B, so the refusal does not come from that row's own line.
             ControlBoardSettings& board = Model(1).GetControlBoard().GetBoard();
             dynamic_cast<DigitalSignal*>(board.FindSignal(kSignalCaptureInput, 2))
                 ->SetAssignment(0, 1u << 2, 0, 0, 0, 0);
             dynamic_cast<DigitalSignal*>(board.FindSignal(kSignalIndexInput, 0))
                 ->SetAssignment(0, 1u << 2, 0, 0, 0, 0);
             // Wiring the index signal is not enough for this case; a device has to use it as
             // well.
             auto user = std::make_unique<GenericDevice>();
             Model(1).AssignSignalToDevice(*user, kSignalIndexInput, 0, false);
             Model(1).GetPowerStage().GetDevices().AddDevice(std::move(user), 0);
         },
         1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        CIO_DigitalInputsView* view = OpenView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->CanDrop(c.row, capture), c.allowed);
        // The drop is tried even though CanDrop has refused it, to show that DropFunction makes
        // the check itself and leaves both flags alone.
        EXPECT_FALSE(view->DropFunction(c.row, capture));
        EXPECT_FALSE(Flag(0) || Flag(1));
        // The next case needs a new view that reads the rearranged model, so this one is destroyed
        // and its pending messages are handled first.
        view->GetParentFrame()->DestroyWindow();
        Pump();
    }
}

TEST_F(DigitalInputsViewTest, ACaptureDropTakesTheInputAndDeletingItClearsTheFlagAndClosesThePane)
{
    Build(true);
    const IoFunctionInfo* capture = qvx_events::GetCaptureFunctionInfo();
    const IoFunctionInfo* function = FirstInputFunction();
    CIO_DigitalInputsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    // Row 1 is wired to capture B, so the drop must set flag 1 and bring a device for function 1.
    ASSERT_TRUE(view->DropFunction(1, capture));
    EXPECT_TRUE(Flag(1));
    EXPECT_NE(Model(1).GetPowerStage().GetDevices().FindDeviceForFunction(1), nullptr);
    EXPECT_EQ(Cell(*view, 1, 3), capture->name);
    EXPECT_EQ(Cell(*view, 1, 4), "Unassigned");
    EXPECT_FALSE(view->CanDrop(1, function)) << "nothing else drops on a capture input";
    EXPECT_FALSE(view->CanDrop(1, capture));

    // Selecting the line opens the pane; without a captured signal the tree
    // and the list wait for its settings.
    Select(*view, 1);
    CIO_ConfCapturePane* pane = view->GetCapturePane();
    ASSERT_NE(pane, nullptr);
    // The pane is opened for the capture channel, not for the row; here both are 1.
    EXPECT_EQ(pane->GetChannel(), 1);
    EXPECT_FALSE(view->GetDlgItem(IDC_DI_FUNCTIONS)->IsWindowEnabled());

    // Applying with the capture incomplete writes nothing.
    recording->events.clear();
    // The answer is queued before the apply, because the box comes up inside ValidateAndApply.
    boxes->Answer(IDOK);
    view->ValidateAndApply();
    ASSERT_FALSE(boxes->ShownBoxes().empty());
    EXPECT_EQ(boxes->ShownBoxes().back().text, "Capture settings are invalid.");
    EXPECT_TRUE(Classes('W').empty());
    EXPECT_TRUE(view->IsModified());

    // Acts on row 1, still selected from above, and has to undo all that the drop did: the flag,
    // the pane, the cell and the disabled tree.
    view->DeleteSelectedAssignment();
    EXPECT_FALSE(Flag(1));
    EXPECT_EQ(view->GetCapturePane(), nullptr);
    EXPECT_EQ(Cell(*view, 1, 3), "");
    EXPECT_TRUE(view->GetDlgItem(IDC_DI_FUNCTIONS)->IsWindowEnabled());
}

TEST_F(DigitalInputsViewTest, ApplyWritesConfigurationCaptureAndDigitalIOAndEveryWriteMustSucceed)
{
    Build(true);
    const IoFunctionInfo* capture = qvx_events::GetCaptureFunctionInfo();
    // Declared outside the loop because each case hands its address to the capture device.
    SignalEntry captured;
    captured.signalNumber = SignalCategories::GetSignals(1)[0].id;
    struct Case {
        const char* name;
        int failing;
        std::vector<int> written;
        bool applied;
    };
    // The writes go out in the order 13, 6, 28 and stop at the first failure. The failed write is
    // recorded too, so a failing 6 gives {13, 6} and 28 is not tried.
    const Case cases[] = {
        {"all written", 0, {13, 6, 28}, true},
        {"the configuration fails", 13, {13}, false},
        {"the capture fails", 6, {13, 6}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The model is kept between the cases; with the flag of the previous case still set, input
        // 0 would be taken and the drop refused.
        Model(1).GetControl().GetDriveConfiguration().SetDeviceFlag(0, false);
        CIO_DigitalInputsView* view = OpenView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->DropFunction(0, capture));
        // The capture's settings are completed in the pane the drop opened.
        auto* device = dynamic_cast<HighSpeedCapture*>(Model(1).GetPowerStage().GetDevices().FindDeviceForFunction(0));
        ASSERT_NE(device, nullptr);
        // The signal and the option are set on the device directly. Without them the apply would
        // stop at "Capture settings are invalid." and write nothing.
        device->SetCapturedSignal(&captured);
        device->SetCaptureOption(1);
        // All three answers are set in each case, which also undoes the failure of the case
        // before. With failing at 0 no class matches, so each write succeeds.
        for (int cls : {13, 6, 28})
            recording->answers[static_cast<std::size_t>(cls)].write = cls != c.failing;
        recording->events.clear();
        const std::size_t before = boxes->ShownBoxes().size();
        view->ValidateAndApply();
        EXPECT_EQ(Classes('W'), c.written);
        EXPECT_EQ(view->IsModified(), !c.applied);
        // A failed write is told once; a whole apply says nothing.
        ASSERT_EQ(boxes->ShownBoxes().size(), before + (c.applied ? 0 : 1));
        if (!c.applied)
            EXPECT_NE(boxes->ShownBoxes().back().text.find("could not be written to the drive."), std::string::npos)
                << boxes->ShownBoxes().back().text;
        services.GetTransferManager()->EnsureTransfer(13);
        services.GetTransferManager()->EnsureTransfer(6);
        // Leaves only the events that closing the view records.
        recording->events.clear();
        view->GetParentFrame()->DestroyWindow();
        Pump();
        // The same three classes are expected in each case, including the one where the whole
        // apply succeeded.
        const std::vector<int> reverted = Classes('V');
        EXPECT_EQ(reverted, (std::vector<int>{13, 6, 28})) << "closing reverts what was not applied";
    }
}

}  // namespace

namespace {

// A plain input function (not the capture function) from the catalog.
const IoFunctionInfo* PlainInputFunction()
{
    // The capture function is itself an input function, so it is excluded by the address of its
    // record.
    const IoFunctionInfo* capture = qvx_events::GetCaptureFunctionInfo();
    for (int g = 0; g < qvx_events::kIoFunctionGroupCount; ++g) {
        const qvx_events::IoFunctionGroup& group = qvx_events::GetIoFunctionGroup(g);
        for (int i = 0; i < group.count; ++i) {
            const IoFunctionInfo& record = group.records[i];
            if (&record != capture && record.kind == qvx_events::kInputFunction && record.available != 0 &&
                record.inputAssignable != 0)
                return &record;
        }
    }
    // Reached when no record passes; the caller asserts on null.
    return nullptr;
}

}  // namespace

// A plain function dropped on a general-purpose input is applied without
// anything of the capture touched first: the capture settings and the
// assignment are written and the view is no longer changed.
TEST_F(DigitalInputsViewTest, APlainAssignmentIsApplied)
{
    Build(true);
    const IoFunctionInfo* function = PlainInputFunction();
    ASSERT_NE(function, nullptr);
    CIO_DigitalInputsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsModified());
    // Row 2 is the one input that is neither wired to a capture nor reserved by a device.
    ASSERT_TRUE(view->DropFunction(2, function));
    EXPECT_EQ(Cell(*view, 2, 3), function->name);
    EXPECT_TRUE(view->IsModified());
    recording->events.clear();
    view->ValidateAndApply();
    // No capture flag changed, so the configuration, class 13, is not written, whereas a capture
    // drop writes 13, 6 and 28.
    EXPECT_EQ(Classes('W'), (std::vector<int>{6, 28}));
    EXPECT_FALSE(view->IsModified());
}
