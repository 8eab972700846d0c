// The "Digital Outputs" view offscreen in a main frame over the fake server,
// its models real and its transfers recording ones: the lines, a reserved
// output, the drop rules and their order, deleting, applying, closing, the
// Delete key, and the state poll on the test clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "ModelFixture.h"
#include "UserUnitsFixture.h"
#include "fakes/TestTransfers.h"

#include "app/config/IO_DigitalOutputsView.h"
#include "app/events/IoFunctionCatalog.h"
#include "app/framework/editing/EditingServices.h"
#include "app/loops/CSConfigPane.h"
#include "app/model/CreateDevice.h"
#include "app/model/DeviceLists.h"
#include "app/model/DigitalSignal.h"
#include "app/model/GenericDevice.h"
#include "app/model/PDIO.h"
#include "app/model/transfer/TransferFactory.h"
#include "app/resources/DigitalIOResources.h"
#include "platform/com/ComError.h"
#include "platform/com/LocalServer.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/ManualTimerService.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/TreeCtrl.h"
#include "platform/ui/VirtualKeys.h"

namespace {

using namespace kv_resources;
using namespace qvx_drive;
using frame_test::TestChildFrame;
using frame_test::TestDoc;
using qvx_events::IoFunctionInfo;
using qvx_test::TransferEvent;

// Checks the digital outputs view through what it leaves behind: list lines, button states, the
// outputs in the two models, message boxes and recorded transfer events. Model 1 takes the edits
// made in the view, while model 0 stands for what the drive reports; a poll tick carries a state
// from model 0 to model 1 and to the list icon. The fixture fills both models and registers the
// view, so tests change models, connection status or transfers first and open the view afterwards.
// Timers move by manual->Advance, which makes the number of polls exact.
constexpr UINT kViewId = 640;
// The part before the newline is empty; the part after it is the frame title that the first test
// reads back.
constexpr StringEntry kStrings[] = {{kViewId, "\nDigital Outputs"}};

// The first records of the kind that an output may take.
std::vector<const IoFunctionInfo*> Assignable(int kind, std::size_t count)
{
    std::vector<const IoFunctionInfo*> found;
    // Both loops also stop on the wanted count, so the result follows catalog order and may hold
    // fewer records than asked for. Callers assert the size before they index it.
    for (int g = 0; g < qvx_events::kIoFunctionGroupCount && found.size() < count; ++g) {
        const qvx_events::IoFunctionGroup& group = qvx_events::GetIoFunctionGroup(g);
        for (int i = 0; i < group.count && found.size() < count; ++i) {
            const IoFunctionInfo& record = group.records[i];
            // All three conditions must hold. The stored pointer is the catalog's own record,
            // which lets the drag test find the same record in the tree by comparing addresses.
            if (record.kind == kind && record.available != 0 && record.outputAssignable != 0)
                found.push_back(&record);
        }
    }
    return found;
}

// Gives each model four outputs, index 0 to 3, shown as 1 to 4. In model 1 the output with index 1
// is reserved by a capture signal, so tests have one output that refuses changes beside three that
// take them.
class DigitalOutputsViewTest : public frame_test::FrameTest, public userunits_test::UnitsRig {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Installed before a view can start its poll timer; a timer created on the earlier service
        // would not react to manual->Advance.
        m_previousTimers = SetTimerService(manual);
        Start();
        // Started after Start() and ended before Stop() in TearDown, so the recording lies wholly
        // within the life of the rig.
        recording = std::make_unique<qvx_test::ScopedRecordingTransfers>();
        // Assignable reads this catalog, so it has to be built before a test body runs.
        qvx_events::BuildIoFunctionCatalog();
        for (int index : {0, 1}) {
            DriveModel& model = Model(index);
            // Output() finds a device by way of its signal, so the board needs its signals as well
            // as the devices added below.
            test::GiveEverySignal(model.GetControlBoard().GetBoard());
            for (int o = 0; o < 4; ++o)
                model.GetPowerStage().GetDevices().AddDevice(CreateDevice(kDevicePDO, 0, o, model), 2);
        }
        // Output 2 (index 1) is wired to capture A, which a device uses.
        auto* capture =
            dynamic_cast<DigitalSignal*>(Model(1).GetControlBoard().GetBoard().FindSignal(kSignalCaptureInput, 0));
        ASSERT_NE(capture, nullptr);
        // The mask 1u << 1 is 2, the bit of output index 1, which the list numbers 2. Only model 1
        // gets this wiring.
        capture->SetAssignment(0, 0, 1u << 1, 0, 0, 0);
        auto user = std::make_unique<GenericDevice>();
        // The device is tied to the signal while user still owns it; after the std::move on the
        // next line the pointer is empty.
        Model(1).AssignSignalToDevice(*user, kSignalCaptureInput, 0, false);
        Model(1).GetPowerStage().GetDevices().AddDevice(std::move(user), 2);

        // The returned services are kept so that TearDown can put them back for the next test.
        m_previous = SetEditingServices(&services);
        CResourceTable::Instance().AddStrings(kStrings);
        // The template carries the same id as the string added above and ties the view class to
        // it, so Open(kViewId) creates this view.
        app->AddDocTemplate(new CMultiDocTemplate(kViewId, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChildFrame),
                                                  RUNTIME_CLASS(CIO_DigitalOutputsView)));
    }
    void TearDown() override
    {
        // The frame side is torn down first, while the services, the recording and the manual
        // timers it may still use are in place. The rest is undone in the reverse order of SetUp,
        // with the former timer service put back last.
        FrameTest::TearDown();
        SetEditingServices(m_previous);
        recording.reset();
        Stop();
        SetTimerService(m_previousTimers);
    }

    // Gives null both when no document opens and when its first view is of another class, so tests
    // assert the result before using it.
    CIO_DigitalOutputsView* OpenView()
    {
        CDocument* doc = Open(kViewId);
        return doc != nullptr ? dynamic_cast<CIO_DigitalOutputsView*>(doc->GetFirstView()) : nullptr;
    }
    // Takes a model index and a zero-based output number. It looks the output's signal up on the
    // board, then the device using that signal, with the same 2 that SetUp passed to AddDevice. A
    // device that is not a PDIO gives null.
    PDIO* Output(int index, int o)
    {
        const ControlSignal* signal = Model(index).GetControlBoard().GetBoard().FindSignal(kSignalDigitalOutput, o);
        return dynamic_cast<PDIO*>(Model(index).GetPowerStage().GetDevices().FindDeviceUsingSignal(signal, 2));
    }
    // Each line as "output|active|function".
    static std::vector<std::string> Lines(CIO_DigitalOutputsView& view)
    {
        std::vector<std::string> lines;
        auto* list = view.GetDlgItemAs<CListCtrl>(IDC_DO_ASSIGNMENTS);
        // A missing list yields no lines, so a comparison fails instead of crashing. An output
        // with several functions has its number and level on its first line only; further lines
        // read "||name".
        for (int i = 0; list != nullptr && i < list->GetItemCount(); ++i)
            lines.push_back(list->GetItemText(i, 0) + "|" + list->GetItemText(i, 1) + "|" + list->GetItemText(i, 2));
        return lines;
    }
    static void Select(CIO_DigitalOutputsView& view, int row)
    {
        // The last argument is the mask, so only the selected bit of the row is changed.
        view.GetDlgItemAs<CListCtrl>(IDC_DO_ASSIGNMENTS)->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    // Filters the recording by operation letter: 'W' for writes, 'V' for reverts and 'Q' for reads
    // from the drive.
    std::vector<TransferEvent> Events(char operation) const { return recording->Of(operation); }

    std::shared_ptr<ManualTimerService> manual = std::make_shared<ManualTimerService>();
    std::unique_ptr<qvx_test::ScopedRecordingTransfers> recording;

private:
    IEditingServices* m_previous = nullptr;
    std::shared_ptr<ITimerService> m_previousTimers;
};

TEST_F(DigitalOutputsViewTest, AReservedOutputShowsItsUserAndTakesNothing)
{
    CIO_DigitalOutputsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Digital Outputs");
    std::string capture;
    GetControlSignalName(kSignalCaptureInput, 0, capture);
    ASSERT_FALSE(capture.empty());
    // The reserved output shows the signal's name in the function column although no function was
    // assigned to it.
    EXPECT_EQ(Lines(*view), (std::vector<std::string>{"1|High|", "2|High|" + capture, "3|High|", "4|High|"}));
    const std::vector<const IoFunctionInfo*> events = Assignable(qvx_events::kDriveEvent, 1);
    ASSERT_EQ(events.size(), 1u);
    // The row is the reason for the refusal: the record itself is assignable. CanDrop and
    // DropFunction must agree, and a refused drop must not mark the view modified.
    EXPECT_FALSE(view->CanDrop(1, events[0]));
    EXPECT_FALSE(view->DropFunction(1, events[0]));
    EXPECT_FALSE(view->IsModified());
    Select(*view, 1);
    EXPECT_FALSE(view->GetDlgItem(IDC_DIO_ACTIVE_LOW)->IsWindowEnabled());
    EXPECT_FALSE(view->GetDlgItem(IDC_DIO_ACTIVE_HIGH)->IsWindowEnabled());
    // Moving from the reserved row to a free one must enable the level buttons again, so the state
    // follows the selection and is not set once.
    Select(*view, 0);
    EXPECT_TRUE(view->GetDlgItem(IDC_DIO_ACTIVE_HIGH)->IsWindowEnabled());
    EXPECT_FALSE(view->GetDlgItem(IDC_DIO_DELETE)->IsWindowEnabled()) << "the line has no function";
}

TEST_F(DigitalOutputsViewTest, DropsFollowTheRulesAndTheOrderAndDeletingTheLastLeavesAnEmptyLine)
{
    // Events 2 and 29 on output 3 in the drive's model: shown in number order.
    const std::vector<const IoFunctionInfo*> events = Assignable(qvx_events::kDriveEvent, 2);
    // Events and output functions are separate kinds: events end up in the output's group 0 and
    // output functions in group 1, as the model checks below show.
    const std::vector<const IoFunctionInfo*> functions = Assignable(qvx_events::kOutputFunction, 1);
    ASSERT_EQ(events.size(), 2u);
    ASSERT_EQ(functions.size(), 1u);
    // Added before the view opens, so the list is built with the number present; the expected line
    // for output 3 still has an empty function column.
    Output(1, 2)->AddGroup0Function(987);  // a number the catalog does not know: not listed
    CIO_DigitalOutputsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    const std::string e0 = events[0]->name, e1 = events[1]->name, f0 = functions[0]->name;

    // An output function first, then an event: the event goes before it.
    EXPECT_TRUE(view->DropFunction(0, functions[0]));
    EXPECT_TRUE(view->IsModified());
    EXPECT_FALSE(view->CanDrop(0, functions[0])) << "already assigned";
    EXPECT_TRUE(view->DropFunction(0, events[1]));
    // At this point output 1 fills rows 0 and 1, so row 1 is still output 1 and not the reserved
    // output 2. After the drop it fills rows 0 to 2, which is why the next attempt uses row 2.
    EXPECT_TRUE(view->DropFunction(1, events[0])) << "dropped on the output's second line";
    EXPECT_FALSE(view->DropFunction(2, events[0])) << "already assigned";
    std::string capture;
    GetControlSignalName(kSignalCaptureInput, 0, capture);
    const std::vector<std::string> expected = {"1|High|" + e0,      "||" + e1, "||" + f0,
                                               "2|High|" + capture, "3|High|", "4|High|"};
    EXPECT_EQ(Lines(*view), expected);
    // The model keeps the order of dropping, events[1] then events[0], while the list shows
    // events[0] first. Sorting is a matter of display and must not reorder the stored numbers.
    EXPECT_EQ(Output(1, 0)->GetGroup0Functions(), (std::vector<int32_t>{events[1]->number, events[0]->number}));
    EXPECT_EQ(Output(1, 0)->GetGroup1Functions(), std::vector<int32_t>{functions[0]->number});

    // Deleting: two lines go, the last function leaves an empty line.
    for (int i = 0; i < 3; ++i) {
        // Row 0 is chosen in each pass because the remaining lines move up: the first pass removes
        // e0, the second e1 and the third f0.
        Select(*view, 0);
        view->DeleteSelectedAssignment();
    }
    EXPECT_EQ(Lines(*view)[0], "1|High|");
    EXPECT_EQ(Lines(*view)[1].substr(0, 2), "2|");
    EXPECT_FALSE(Output(1, 0)->HasFunctions());
}

TEST_F(DigitalOutputsViewTest, AFunctionDraggedWithTheMouseDropsOnlyWhereTheRulesAllow)
{
    const std::vector<const IoFunctionInfo*> events = Assignable(qvx_events::kDriveEvent, 1);
    ASSERT_EQ(events.size(), 1u);
    CIO_DigitalOutputsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    auto* tree = view->GetDlgItemAs<CTreeCtrl>(IDC_DO_FUNCTIONS);
    auto* list = view->GetDlgItemAs<CListCtrl>(IDC_DO_ASSIGNMENTS);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(list, nullptr);
    HTREEITEM item = nullptr;
    for (HTREEITEM group = tree->GetRootItem(); group != nullptr && item == nullptr;
         group = tree->GetNextSiblingItem(group)) {
        for (HTREEITEM child = tree->GetChildItem(group); child != nullptr; child = tree->GetNextSiblingItem(child)) {
            // The tree item carries the record's address as its data, so the comparison is by
            // identity and not by name.
            if (tree->GetItemData(child) == reinterpret_cast<DWORD_PTR>(events[0]))
                item = child;
        }
    }
    ASSERT_NE(item, nullptr) << "the event is offered in the tree";

    // Dragged onto the reserved second output, then onto the first.
    for (int row : {1, 0}) {
        SCOPED_TRACE(row);
        // Only the item handle is filled in; it is what tells the view which function is being
        // dragged.
        NMTREEVIEW begin{};
        begin.itemNew.hItem = item;
        LRESULT result = 0;
        view->OnBeginDrag(&begin.hdr, &result);
        CRect rect;
        ASSERT_TRUE(list->GetItemRect(row, &rect));
        // The middle of the row is used, so the hit does not depend on the exact edges of the
        // item.
        CPoint point((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        list->ClientToScreen(&point);
        // The row's rectangle is in list coordinates, but the mouse handlers belong to the view.
        // The point therefore goes through screen coordinates into the view's own; without this
        // the drop could hit another row.
        view->ScreenToClient(&point);
        view->OnMouseMove(0, point);
        view->OnLButtonUp(0, point);
    }
    // The reserved row was tried first, so this also shows that a refused drop ends its drag and
    // leaves the view ready for the next one.
    EXPECT_EQ(Output(1, 0)->GetGroup0Functions(), std::vector<int32_t>{events[0]->number});
    EXPECT_TRUE(Output(1, 1)->GetGroup0Functions().empty());
    EXPECT_EQ(list->GetItemText(0, 2), events[0]->name);
    EXPECT_TRUE(view->IsModified());
}

TEST_F(DigitalOutputsViewTest, ApplyWritesTheDigitalIOAndCloseRevertsItsTransfers)
{
    CIO_DigitalOutputsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    view->ValidateAndApply();
    EXPECT_TRUE(Events('W').empty()) << "nothing pending";

    Select(*view, 2);
    // CheckRadioButton only sets the marks and sends no click, so the handler is called by hand on
    // the next line.
    view->CheckRadioButton(IDC_DIO_ACTIVE_LOW, IDC_DIO_ACTIVE_HIGH, IDC_DIO_ACTIVE_LOW);
    view->OnActiveLevelClicked();
    EXPECT_EQ(Output(1, 2)->GetActiveLevel(), 0);
    EXPECT_EQ(Lines(*view)[2], "3|Low|");
    ASSERT_TRUE(view->IsModified());

    // Makes the write of transfer class 28 fail, the class that this view's change is written
    // with.
    recording->answers[28].write = false;
    const std::size_t before = boxes->ShownBoxes().size();
    view->ValidateAndApply();
    EXPECT_TRUE(view->IsModified()) << "a failed write leaves the view pending";
    ASSERT_EQ(boxes->ShownBoxes().size(), before + 1) << "a failed write is told once";
    EXPECT_NE(boxes->ShownBoxes().back().text.find("could not be written to the drive."), std::string::npos)
        << boxes->ShownBoxes().back().text;
    recording->answers[28].write = true;
    // Drops the failed attempt's events, so the single 'W' expected below belongs to the second
    // apply.
    recording->events.clear();
    view->ValidateAndApply();
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(boxes->ShownBoxes().size(), before + 1);
    EXPECT_EQ(Events('W'), (std::vector<TransferEvent>{{'W', 28, 1}}));

    // (The configuration and capture transfers exist, as they do in the
    // program once a drive is read.)
    services.GetTransferManager()->EnsureTransfer(13);
    services.GetTransferManager()->EnsureTransfer(6);
    // Cleared after the two transfers are created, so only what closing the view causes is looked
    // at.
    recording->events.clear();
    view->GetParentFrame()->DestroyWindow();
    Pump();
    std::vector<int> reverted;
    for (const TransferEvent& event : Events('V'))
        reverted.push_back(event.cls);
    // The order matters as well as the set: class 28 is reverted after 13 and 6.
    EXPECT_EQ(reverted, (std::vector<int>{13, 6, 28}));
}

TEST_F(DigitalOutputsViewTest, TheDeleteKeyWithNothingDeletableIsConsumed)
{
    CIO_DigitalOutputsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    view->GetDlgItem(IDC_DO_ASSIGNMENTS)->SetFocus();
    Select(*view, 0);
    // The message is handed straight to PreTranslateMessage with the list as its target. Row 0 is
    // selected but has no function, so the key is taken and nothing changes.
    MSG key{view->GetDlgItem(IDC_DO_ASSIGNMENTS)->GetSafeHwnd(), WM_KEYDOWN, VK_DELETE, 0, 0};
    EXPECT_TRUE(view->PreTranslateMessage(&key));
    EXPECT_EQ(Lines(*view).size(), 4u);
    EXPECT_FALSE(view->IsModified());
}

TEST_F(DigitalOutputsViewTest, StatesArePolledOnlyWithAConnection)
{
    // Set before opening, since the test expects the view to have decided about polling by the
    // time OpenView returns.
    fake->SetResult("GetConnectionStatus", 0);
    CIO_DigitalOutputsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsPolling());
    view->GetParentFrame()->DestroyWindow();
    Pump();

    fake->SetResult("GetConnectionStatus", 1);
    view = OpenView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsPolling());
    auto* list = view->GetDlgItemAs<CListCtrl>(IDC_DO_ASSIGNMENTS);
    EXPECT_EQ(list->GetItemImage(3, 0), 0);
    // Only model 0 is changed here; the icon and model 1 must stay behind until a tick brings the
    // state over.
    Output(0, 3)->SetState(1);  // the drive reports output 4 active
    recording->events.clear();
    // One step of 500 gives one tick, and so exactly one read event.
    manual->Advance(500);
    EXPECT_EQ(Events('Q'), (std::vector<TransferEvent>{{'Q', 28, 0}})) << "one unverified read per tick";
    EXPECT_EQ(list->GetItemImage(3, 0), 1);
    EXPECT_EQ(Output(1, 3)->GetState(), 1);
    // Output 3 was not reported active, so its icon must not change along with its neighbour's.
    EXPECT_EQ(list->GetItemImage(2, 0), 0);
}

// A poll tick whose read throws (the server went away): the user is told
// once, with the server's reason; the timer keeps running, each tick asks
// again, and once the reads come back the icons follow the drive again.
class ThrowingStatesTransfer : public qvx_test::RecordingTransfer {
public:
    using RecordingTransfer::RecordingTransfer;
    bool ReadFromDrive(bool verified) override
    {
        // The base class runs first and records the 'Q' event, so a read that then throws is still
        // counted.
        const bool answered = RecordingTransfer::ReadFromDrive(verified);
        if (failing)
            throw _com_error(RPC_E_DISCONNECTED);
        return answered;
    }
    // Static because the factory creates the transfers and the test holds no pointer to them. The
    // value outlives a single transfer, so the test sets it at its start and clears it before the
    // last tick.
    static inline bool failing = false;
};

TEST_F(DigitalOutputsViewTest, APollTickThatThrowsIsToldOnceAndTheTimerKeepsRunning)
{
    ThrowingStatesTransfer::failing = true;
    TransferFactory throwing;
    // The replacement writes to the same event list and uses the same answer entry as the
    // recording transfers, so Events() sees its reads too.
    throwing.create = [this](IParamTransfer* p, DriveModel* d, DriveModel* e) -> ClassTransfer* {
        return new ThrowingStatesTransfer(28, &recording->events, &recording->answers[28], p, d, e);
    };
    // Installed after SetUp put the recording transfers in place and before the view opens, so the
    // view's reads go through the throwing class.
    SetTransferFactory(28, std::move(throwing));
    fake->SetResult("GetConnectionStatus", 1);
    CIO_DigitalOutputsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsPolling());
    auto* list = view->GetDlgItemAs<CListCtrl>(IDC_DO_ASSIGNMENTS);
    Output(0, 3)->SetState(1);
    const std::size_t before = boxes->ShownBoxes().size();
    recording->events.clear();
    // Three ticks separate the two rules: three reads are asked for, yet only one box appears.
    for (int tick = 0; tick < 3; ++tick)
        manual->Advance(500);
    EXPECT_EQ(Events('Q').size(), 3u) << "every tick asks again";
    ASSERT_EQ(boxes->ShownBoxes().size(), before + 1) << "the failure is told once";
    EXPECT_EQ(boxes->ShownBoxes().back().text,
              "The digital I/O states could not be read: " + qvx::com::HResultMessage(RPC_E_DISCONNECTED));
    EXPECT_TRUE(view->IsPolling());
    EXPECT_EQ(list->GetItemImage(3, 0), 0) << "nothing read, nothing shown";

    ThrowingStatesTransfer::failing = false;
    // One good read is enough to bring the icon up to date, and recovering shows no further box.
    manual->Advance(500);
    EXPECT_EQ(list->GetItemImage(3, 0), 1);
    EXPECT_EQ(boxes->ShownBoxes().size(), before + 1);
}

}  // namespace
