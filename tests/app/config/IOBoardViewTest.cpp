// The "Extended I/O" view offscreen in a main frame over the fake server, its
// models real and its transfers recording ones: what each combo offers, and a
// digital-input bank over inputs with functions, which asks the conflict
// dialog before anything is written.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "ModelFixture.h"
#include "UserUnitsFixture.h"
#include "fakes/TestTransfers.h"

#include "app/config/IOBoardView.h"
#include "app/framework/editing/EditingServices.h"
#include "app/model/CreateDevice.h"
#include "app/model/DeviceLists.h"
#include "app/model/DigitalSignal.h"
#include "app/model/PDIO.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/DigitalIOResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/ResourceTable.h"

namespace {

using namespace kv_resources;
using namespace qvx_drive;
using frame_test::TestChildFrame;
using frame_test::TestDoc;
using qvx_test::TransferEvent;

constexpr UINT kViewId = 304;
// The frame's title is taken from the part after the line break, as the first test checks.
constexpr StringEntry kStrings[] = {{kViewId, "\nExtended I/O"}};

class IOBoardViewTest : public frame_test::FrameTest, public userunits_test::UnitsRig {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Start();
        // Made after Start and dropped before Stop, so the recording transfers stand in only while
        // the rig is up.
        recording = std::make_unique<qvx_test::ScopedRecordingTransfers>();
        DriveModel& drive = Model(0);
        DriveModel& edited = Model(1);
        for (DriveModel* model : {&drive, &edited})
            test::GiveEverySignal(model->GetControlBoard().GetBoard());
        // The drive offers three analog-input banks, none of analog outputs,
        // one of digital inputs and five of digital outputs.
        ControlBoardFirmwareSettings& firmware = edited.GetControlBoard().GetFirmware();
        // Each pair is a resource type and its count, in the order analog inputs, analog outputs,
        // digital inputs, digital outputs. The counts 3 and 5 lie above what the view allows and 0
        // below a single bank, so both bounds show in the combos.
        for (auto [type, count] : {std::pair{0, 3}, std::pair{1, 0}, std::pair{6, 1}, std::pair{7, 5}})
            firmware.SetResourceCount(type, count);
        // The digital banks' extender-bus line shares a pin with input 3,
        // which carries event 2; input 1 carries event 4 and is not shared.
        auto* bus = dynamic_cast<DigitalSignal*>(edited.GetControlBoard().GetBoard().FindSignal(kSignalExtenderBus, 3));
        ASSERT_NE(bus, nullptr);
        // The mask 1u << 3 is 8, the bit of input 3. This overlap is what makes a digital bank
        // collide with that input and with no other.
        bus->SetAssignment(0, 1u << 3, 0, 0, 0, 0);
        // Each pair is an input's index and the event it carries. Input 1 is there as the
        // counterexample that must survive the conflict.
        for (auto [index, event] : {std::pair{3, 2}, std::pair{1, 4}}) {
            std::unique_ptr<Device> input = CreateDevice(kDevicePDI, 0, index, edited);
            ASSERT_NE(input, nullptr);
            // The function is added before the device is moved into the list, since the local
            // pointer is empty afterwards.
            static_cast<PDIO*>(input.get())->AddGroup0Function(event);
            edited.GetPowerStage().GetDevices().AddDevice(std::move(input), 2);
        }

        m_previous = SetEditingServices(&services);
        CResourceTable::Instance().AddStrings(kStrings);
        app->AddDocTemplate(new CMultiDocTemplate(kViewId, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChildFrame),
                                                  RUNTIME_CLASS(IOBoardView)));
    }
    void TearDown() override
    {
        // A test's driver captures that test's locals by reference, so it is cleared before
        // closing windows could bring up a dialog that calls it.
        CDialog::SetModalDriver({});
        FrameTest::TearDown();
        SetEditingServices(m_previous);
        recording.reset();
        Stop();
    }

    IOBoardView* OpenView()
    {
        CDocument* doc = Open(kViewId);
        return doc != nullptr ? dynamic_cast<IOBoardView*>(doc->GetFirstView()) : nullptr;
    }

    static std::vector<std::string> Items(CWnd& view, int id)
    {
        // An absent combo gives the same empty list as a combo without items; the tests compare
        // with lists that have at least "0".
        std::vector<std::string> items;
        auto* combo = view.GetDlgItemAs<CComboBox>(id);
        for (int i = 0; combo != nullptr && i < combo->GetCount(); ++i) {
            std::string text;
            combo->GetLBText(i, text);
            items.push_back(text);
        }
        return items;
    }

    static void Choose(IOBoardView& view, int id, int item)
    {
        // SetCurSel sends no notification, so the handler is called directly. It is the
        // digital-input handler whatever id is passed, so the helper suits that combo only. The
        // item index equals the number of banks, as the list starts at "0".
        view.GetDlgItemAs<CComboBox>(id)->SetCurSel(item);
        view.OnSelectDigitalInputs();
    }

    PDIO* Input(int index)
    {
        DriveModel& edited = Model(1);
        // The input is found through its signal, as the devices are listed by use and not by
        // index. The result is null when no device uses the signal.
        const ControlSignal* signal = edited.GetControlBoard().GetBoard().FindSignal(kSignalDigitalInput, index);
        return dynamic_cast<PDIO*>(edited.GetPowerStage().GetDevices().FindDeviceUsingSignal(signal, 2));
    }

    std::vector<int> Written() const
    {
        // Keeps the order of the writes, so a comparison checks their sequence as well as their
        // classes.
        std::vector<int> classes;
        for (const TransferEvent& event : recording->Of('W'))
            classes.push_back(event.cls);
        return classes;
    }

    std::unique_ptr<qvx_test::ScopedRecordingTransfers> recording;

private:
    IEditingServices* m_previous = nullptr;
};

TEST_F(IOBoardViewTest, NoComboOffersMoreBanksThanTheBoardHasOrItsKindAllows)
{
    IOBoardView* view = OpenView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Extended I/O");
    using Texts = std::vector<std::string>;
    // Each list ends at the smaller of what the drive offers and what the view allows: three
    // analog inputs against one allowed give "0" and "1", five digital outputs against two give
    // "0" to "2".
    EXPECT_EQ(Items(*view, IDC_IOB_ANALOG_INPUTS), (Texts{"0", "1"})) << "three offered, one allowed";
    EXPECT_EQ(Items(*view, IDC_IOB_ANALOG_OUTPUTS), (Texts{"0"})) << "none offered";
    EXPECT_EQ(Items(*view, IDC_IOB_DIGITAL_INPUTS), (Texts{"0", "1"})) << "one offered";
    EXPECT_EQ(Items(*view, IDC_IOB_DIGITAL_OUTPUTS), (Texts{"0", "1", "2"})) << "five offered, two allowed";
}

TEST_F(IOBoardViewTest, DigitalBanksOverInputsWithFunctionsAskTheConflictDialog)
{
    struct Case {
        const char* name;
        int button;
        bool applied;
        std::vector<int> written;
    };
    // The OK row expects three writes in exactly this order. The Cancel row expects none, so the
    // question has to come before the first write.
    const Case cases[] = {
        {"OK frees the inputs and the apply goes on", IDOK, true, {28, 13, 22}},
        {"Cancel makes the view invalid and writes nothing", IDCANCEL, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder outlives a case, so writes of the case before would otherwise be counted
        // again.
        recording->events.clear();
        IOBoardView* view = OpenView();
        ASSERT_NE(view, nullptr);
        Choose(*view, IDC_IOB_DIGITAL_INPUTS, 1);
        ASSERT_TRUE(view->IsModified());

        std::vector<std::string> points;
        std::string caption;
        // Runs when the apply opens its modal dialog: it notes the caption and the first column of
        // the list, then clicks the case's button, which ends the dialog. If no dialog opens, the
        // caption and the points stay empty and the checks below fail.
        CDialog::SetModalDriver([&](CDialog& dialog) {
            caption = dialog.GetWindowText();
            if (auto* list = dialog.GetDlgItemAs<CListCtrl>(IDC_PDIO_CONFLICT_LIST)) {
                for (int i = 0; i < list->GetItemCount(); ++i)
                    points.push_back(list->GetItemText(i, 0));
            }
            dialog.GetDlgItemAs<CButton>(c.button)->Click();
        });
        view->ValidateAndApply();
        CDialog::SetModalDriver({});

        EXPECT_EQ(caption, "Digital I/O Conflicts");
        // The label counts from one, so input 3 reads "DI 4". Input 1 would be "DI 2" and must not
        // be listed.
        EXPECT_EQ(points, std::vector<std::string>{"DI 4"});
        EXPECT_EQ(view->IsValid(), c.applied);
        EXPECT_EQ(view->IsModified(), !c.applied);
        EXPECT_EQ(Written(), c.written);
        // The shared input loses its event only with OK; after Cancel it must still have it.
        EXPECT_EQ(Input(3)->HasFunctions(), !c.applied);
        EXPECT_TRUE(Input(1)->HasFunctions()) << "an input the banks do not take keeps its function";
        // Each case needs a newly opened view, so this one is destroyed and its messages are
        // handled before the models are put back.
        view->GetParentFrame()->DestroyWindow();
        Pump();
        // The recording transfers revert nothing: take the board out and
        // put input 3's event back for the next case.
        Model(1).GetPowerStage().GetDevices().RemoveDevicesOfKind(2, kDeviceIOBoard);
        Input(3)->AddGroup0Function(2);
    }
}

}  // namespace
