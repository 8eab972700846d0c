// The network settings view opened by the program's view opener (view id
// 356) on the fake server, offscreen: per network kind the frame title, the
// panes and their order, the labels, hidden and disabled controls, the mode
// choices, and a view closed without applying.

#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "app/connection/CANConfigPane.h"
#include "app/connection/CANModeConfigPane.h"
#include "app/connection/COMDriveAdapter.h"
#include "app/connection/FieldbusConfigPane.h"
#include "app/connection/IPConfigPane.h"
#include "app/connection/NetworkConfigView.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/host/CANChannel.h"
#include "app/model/host/RS232Channel.h"
#include "app/model/host/RS485Channel.h"
#include "app/resources/NetworkResources.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/IPAddressCtrl.h"

namespace shell_test {
namespace {

using namespace kv_resources;

// Takes the program from scripted drive values to the open view: StartOn turns a Drive record into
// answers of the fake server, starts the program and reads the answers into both drive models,
// then the test opens the view and checks its panes, editors and models. Model 1 takes the edits
// while model 0 keeps what was read from the drive, so a test can compare the two or look at the
// calls the fake recorded. Answers have to be set before the reads in StartOn, and the view is
// opened after them. A program is ended with ExitInstance before the next one is started.
constexpr int kNetworkKindCode = 0x2C000B;
constexpr int kSelectedProtocolCode = 0x240030;
constexpr int kFieldbusAddressCode = 0x460000;
constexpr int kFieldbusRateCode = 0x460001;
constexpr int kIpAddressCode = 0x460002;
constexpr int kNodeIdCode = 0x460005;
constexpr int kModeCode = 0x470006;
constexpr int kGuardTimeCode = 0x470008;

// What the fake drive holds.
struct Drive {
    // Kind and protocol together select the network. Kind 1 gives CANopen, and kind 4 leaves the
    // choice to the protocol: 0 is Powerlink, 1 Ethernet and 2 Modbus. Kind 6 with protocol 0
    // gives EtherCAT, and kind 0 a fieldbus pane with its rate in baud.
    int firmwareKind = 1;
    int protocol = 0;
    // Address and node answer two different parameter codes. The fieldbus pane shows the address,
    // the pane of the Ethernet firmware shows the node.
    int address = 5;
    int node = 5;
    // Unsigned because the top bit is set; StartOn casts it to the signed 32-bit value that the
    // answer carries.
    unsigned ip = 0xC0A80A02u;
    int mode = 3;
    // In milliseconds, while the models keep seconds: 100 here is read back as 0.1.
    int guardMs = 100;
};

// Gives each test a program running on a scripted drive. Index 0 in Model is the drive's values
// and index 1 the edited copy.
class NetworkConfigViewTest : public ServicesTest {
protected:
    // Sets the answers first and reads afterwards, so that both models hold the Drive's values
    // when the caller opens the view. The caller owns the returned program and ends it with
    // ExitInstance.
    std::unique_ptr<TestApp> StartOn(const Drive& drive)
    {
        auto app = StartWithServer();
        FakePellix* fake = Fake();
        // EXPECT and an early return stand in for ASSERT, which GoogleTest allows only in
        // functions returning void.
        EXPECT_NE(fake, nullptr);
        if (fake == nullptr)
            return app;
        fake->SetAnswer("GetParameterValueInt", kNetworkKindCode, ValueAnswer(drive.firmwareKind));
        fake->SetAnswer("GetParameterValueInt", kSelectedProtocolCode, ValueAnswer(drive.protocol));
        fake->SetAnswer("GetParameterValueInt", kFieldbusAddressCode, ValueAnswer(drive.address));
        fake->SetAnswer("GetParameterValueInt", kFieldbusRateCode, ValueAnswer(500));
        fake->SetAnswer("GetParameterValueInt", kIpAddressCode, ValueAnswer(static_cast<int32_t>(drive.ip)));
        fake->SetAnswer("GetParameterValueInt", kNodeIdCode, ValueAnswer(drive.node));
        fake->SetAnswer("GetParameterValueInt", kModeCode, ValueAnswer(drive.mode));
        fake->SetAnswer("GetParameterValueInt", kGuardTimeCode, ValueAnswer(drive.guardMs));
        app->SetProjectActive(1);
        // Exclusive access: the view may be edited.
        app->SetAccessLevel(0);
        // Both models take the fake's values, whatever read them before.
        qvx_drive::TransferManager* manager = app->GetTransferManager();
        EXPECT_NE(manager, nullptr);
        // Reading each class for index 1 as well as 0 starts the two models equal, so a later
        // difference between them comes from an edit.
        for (int cls : {9, 27, 5}) {
            manager->ReadTransfer(cls, 0);
            manager->ReadTransfer(cls, 1);
        }
        return app;
    }
    // The cast yields null when the opener returns nothing or a view of another type, so callers
    // assert the result before using it.
    CNetworkConfigView* OpenNetworkView(TestApp& app) { return dynamic_cast<CNetworkConfigView*>(app.OpenView(356)); }
    // Dereferences without a check: the program must be running, and the reference must not be
    // kept past its end.
    qvx_drive::DriveModel& Model(TestApp& app, int index)
    {
        return *qvx_drive::GetDriveModel(app.GetDriveAdapter(), index);
    }
    // The title belongs to the frame around the view, not to the view window itself.
    static std::string Title(CView* view) { return view->GetParentFrame()->GetWindowText(); }
    // Returns the texts in list order, so a comparison with an expected vector checks the sorting
    // as well as the content.
    static std::vector<std::string> ComboTexts(CComboBox* combo)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < combo->GetCount(); ++i)
            texts.push_back(combo->GetLBText(i));
        return texts;
    }
};

TEST_F(NetworkConfigViewTest, CANopenHasTheFieldbusModeAndNodeGuardPanesInThatOrder)
{
    auto app = StartOn(Drive{});
    CNetworkConfigView* view = OpenNetworkView(*app);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Title(view), "CANopen Settings");
    // The pane types are asserted, not just expected, because the lines below call through these
    // pointers.
    ASSERT_NE(dynamic_cast<CFieldbusConfigPane*>(view->GetNetworkPane()), nullptr);
    ASSERT_NE(dynamic_cast<CCANModeConfigPane*>(view->GetModePane()), nullptr);
    ASSERT_NE(dynamic_cast<CCANConfigPane*>(view->GetNodeGuardPane()), nullptr);
    // The vectors compare pointers, so this checks that the children are these very panes, in this
    // order and with no further one.
    const std::vector<CQVXSetupPane*> expected = {view->GetNetworkPane(), view->GetModePane(),
                                                  view->GetNodeGuardPane()};
    EXPECT_EQ(view->ChildPanes(), expected);
    // Each pane on its placeholder, one below the other.
    CRect network, mode, guard;
    view->GetNetworkPane()->GetWindowRect(&network);
    view->GetModePane()->GetWindowRect(&mode);
    view->GetNodeGuardPane()->GetWindowRect(&guard);
    // Only the top edges are compared, which keeps the check independent of the panes' exact
    // heights.
    EXPECT_LT(network.top, mode.top);
    EXPECT_LT(mode.top, guard.top);
    EXPECT_TRUE(view->GetNodeGuardPane()->IsWindowVisible());

    CQVXEditPane* fieldbus = view->GetNetworkPane();
    EXPECT_EQ(fieldbus->GetDlgItemText(IDC_NETWORK_NAME), "CANopen");
    EXPECT_EQ(fieldbus->GetDlgItemText(IDC_ADDRESS_EDIT), "5");
    auto* rate = fieldbus->GetDlgItemAs<CComboBox>(IDC_RATE_COMBO);
    ASSERT_NE(rate, nullptr);
    // GetCurSel is negative when nothing is selected, so it is checked before it serves as an
    // index. The drive answered 500 for the rate, and the entry selected for it must read the
    // same.
    ASSERT_GE(rate->GetCurSel(), 0);
    EXPECT_EQ(rate->GetLBText(rate->GetCurSel()), "500");
    EXPECT_EQ(view->GetNodeGuardPane()->GetDlgItemText(IDC_GUARD_TIME_EDIT), "100");
    // The node-guard pane edits through the mode pane's editor.
    EXPECT_EQ(view->GetNodeGuardPane()->GetEditor(), view->GetModePane()->GetEditor());

    // An address of 128 is refused with the range text of "Node ID".
    EXPECT_FALSE(fieldbus->GetEditor()->ChangeInt(1, 128));
    std::string error;
    fieldbus->GetEditor()->TakeError(error);
    EXPECT_EQ(error, "Node ID must be between 1 and 127");
    app->ExitInstance();
}

TEST_F(NetworkConfigViewTest, TheNetworkKindsOfTheEthernetFirmware)
{
    struct Row {
        const char* name;
        Drive drive;
        const char* title;
        bool addressShown;
        const char* addressLabel;
        bool ipShown;
        bool ipEnabled;
        unsigned ipShows;
        bool modePane;
        bool nodeGuardPane;
    };
    // The fieldbus address is 0 in all rows while the node is 7 or 9, so an edit showing 7 proves
    // that the number comes from the node id. Members left out of the braces keep their defaults;
    // that is why Ethernet and Modbus show the default IP 0xC0A80A02. Powerlink shows 0xC0A86407
    // instead, whose last byte 0x07 is the node.
    const Row rows[] = {
        {"Powerlink",
         {4, 0, 0, 7},
         "Ethernet Powerlink Settings",
         true,
         "Node ID:",
         true,
         false,
         0xC0A86407u,
         true,
         false},
        {"Ethernet", {4, 1, 0, 7}, "Ethernet Settings", false, nullptr, true, true, 0xC0A80A02u, false, false},
        {"Modbus", {4, 2, 0, 7}, "Modbus Settings", false, nullptr, true, true, 0xC0A80A02u, false, false},
        {"EtherCAT", {6, 0, 0, 9}, "EtherCAT Settings", true, "Station Alias:", false, false, 0, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto app = StartOn(row.drive);
        CNetworkConfigView* view = OpenNetworkView(*app);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Title(view), row.title);
        auto* pane = dynamic_cast<CIPConfigPane*>(view->GetNetworkPane());
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(view->IsEditable());
        ASSERT_TRUE(pane->IsPaneEnabled());
        CWnd* edit = pane->GetDlgItem(IDC_ADDRESS_EDIT);
        CWnd* label = pane->GetDlgItem(IDC_ADDRESS_LABEL);
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(label, nullptr);
        // Comparing with FALSE turns the window's BOOL into a bool, so any nonzero result matches
        // a true in the table.
        EXPECT_EQ(edit->IsWindowVisible() != FALSE, row.addressShown);
        EXPECT_EQ(label->IsWindowVisible() != FALSE, row.addressShown);
        if (row.addressShown) {
            EXPECT_EQ(label->GetWindowText(), row.addressLabel);
            EXPECT_EQ(edit->GetWindowText(), std::to_string(row.drive.node));
            EXPECT_TRUE(edit->IsWindowEnabled());
        } else {
            // A hidden address edit must be disabled too.
            EXPECT_FALSE(edit->IsWindowEnabled());
        }
        auto* ip = pane->GetDlgItemAs<CIPAddressCtrl>(IDC_IP_ADDRESS);
        ASSERT_NE(ip, nullptr);
        EXPECT_EQ(ip->IsWindowVisible() != FALSE, row.ipShown);
        EXPECT_EQ(pane->GetDlgItem(IDC_IP_LABEL)->IsWindowVisible() != FALSE, row.ipShown);
        // Checked for hidden controls as well: EtherCAT expects the IP control both invisible and
        // disabled.
        EXPECT_EQ(ip->IsWindowEnabled() != FALSE, row.ipEnabled);
        if (row.ipShown) {
            DWORD shown = 0;
            ip->GetAddress(shown);
            EXPECT_EQ(shown, row.ipShows);
        }
        EXPECT_EQ(view->GetModePane() != nullptr, row.modePane);
        EXPECT_EQ(view->GetNodeGuardPane() != nullptr, row.nodeGuardPane);
        // The network pane is always there and the mode pane is the only possible second one, as
        // no row has a node-guard pane.
        EXPECT_EQ(view->ChildPanes().size(), row.modePane ? 2u : 1u);
        // The view is closed while its program still runs; the next row starts a program of its
        // own.
        view->GetDocument()->OnCloseDocument();
        PumpEvents();
        app->ExitInstance();
    }
}

TEST_F(NetworkConfigViewTest, TheModeComboIsSortedByTextAndOffersConfiguration1OnlyWithItsFlag)
{
    // The flag has to be in the edited model before the view is opened, so each value gets a fresh
    // program and a fresh view.
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        auto app = StartOn(Drive{});
        qvx_drive::TransferManager* manager = app->GetTransferManager();
        // Transfer 13 is ensured before the flag is set, so its read comes first and cannot
        // replace the value the test puts in.
        manager->EnsureTransfer(13);
        Model(*app, 1).GetControl().GetDriveConfiguration().SetSecondConfigurationEnabled(flag);
        CNetworkConfigView* view = OpenNetworkView(*app);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->GetModePane(), nullptr);
        auto* combo = view->GetModePane()->GetDlgItemAs<CComboBox>(IDC_MODE_COMBO);
        ASSERT_NE(combo, nullptr);
        // The order ignores case: "Profile" comes before "PVT" because r precedes v, whereas a
        // plain byte comparison would put the capital V first.
        std::vector<std::string> expected = {
            "Config 0 (158)", "Cyclic Position (8)",  "Cyclic Torque (10)", "Cyclic Velocity (9)",  "Homing (6)",
            "None (FF)",      "Profile Position (1)", "Profile Torque (4)", "Profile Velocity (3)", "PVT (7)"};
        // "Config 1" sorts directly behind "Config 0", hence position 1.
        if (flag)
            expected.insert(expected.begin() + 1, "Config 1 (222)");
        EXPECT_EQ(ComboTexts(combo), expected);
        ASSERT_GE(combo->GetCurSel(), 0);
        EXPECT_EQ(combo->GetLBText(combo->GetCurSel()), "Profile Velocity (3)");
        app->ExitInstance();
    }
}

TEST_F(NetworkConfigViewTest, AModeThatIsNotOfferedShowsUnknown)
{
    Drive drive;
    // 5 is not among the offered mode codes, yet a drive may hold it, so the view has to display
    // it without changing it.
    drive.mode = 5;
    auto app = StartOn(drive);
    CNetworkConfigView* view = OpenNetworkView(*app);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetModePane(), nullptr);
    auto* combo = view->GetModePane()->GetDlgItemAs<CComboBox>(IDC_MODE_COMBO);
    ASSERT_NE(combo, nullptr);
    ASSERT_GE(combo->GetCurSel(), 0);
    EXPECT_EQ(combo->GetLBText(combo->GetCurSel()), "Unknown");
    // The cast makes the stored item data a signed int again, so that it can be compared with -1.
    EXPECT_EQ(static_cast<int>(combo->GetItemData(combo->GetCurSel())), -1);
    // Ten offered modes plus "Unknown"; a refresh that added the entry a second time would give
    // 12.
    EXPECT_EQ(combo->GetCount(), 11);
    // Refreshed, it still shows "Unknown", once.
    view->Refresh();
    ASSERT_GE(combo->GetCurSel(), 0);
    EXPECT_EQ(combo->GetLBText(combo->GetCurSel()), "Unknown");
    EXPECT_EQ(combo->GetCount(), 11);
    // Choosing "Unknown" is refused silently: the record keeps its mode.
    view->GetModePane()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MODE_COMBO, CBN_SELCHANGE),
                                     reinterpret_cast<LPARAM>(combo));
    // The selection was "Unknown" already, so the notification alone plays the user's choice.
    // Taking over the item data would have put -1 in the record in place of 5.
    EXPECT_EQ(Model(*app, 1).GetNetwork().GetCANOpen().GetInitialMode(), 5);
    EXPECT_FALSE(view->IsModified());
    app->ExitInstance();
}

TEST_F(NetworkConfigViewTest, ClosingWithoutApplyingLeavesBothModelsAndSendsNoWrite)
{
    auto app = StartOn(Drive{});
    CNetworkConfigView* view = OpenNetworkView(*app);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetNodeGuardPane(), nullptr);
    // Three edits across both editors: the address from 5 to 9, the guard time from 100 to 250 ms
    // and the mode from 3 to 8. The checks on model 1 show that they were really made, without
    // which the later comparison would prove nothing.
    ASSERT_TRUE(view->GetNetworkPane()->GetEditor()->ChangeInt(1, 9));
    ASSERT_TRUE(view->GetModePane()->GetEditor()->ChangeInt(2, 250));
    ASSERT_TRUE(view->GetModePane()->GetEditor()->ChangeEnum(0, 8));
    EXPECT_TRUE(view->IsModified());
    EXPECT_EQ(Model(*app, 1).GetNetwork().GetNetwork().GetAddress(), 9);
    EXPECT_DOUBLE_EQ(Model(*app, 1).GetNetwork().GetCANOpen().GetGuardTime(), 0.25);
    // Forgets the calls made while starting and opening, so the list checked below covers the
    // close alone.
    Fake()->ClearCalls();
    view->GetDocument()->OnCloseDocument();
    PumpEvents();
    EXPECT_EQ(Fake()->CallTexts({"SetParameterValueInt", "WriteParameterToDrive", "SetParameterValueDouble"}),
              std::vector<std::string>{});
    // Index 1 matters most here: closing has to put the edited copy back to 5, 0.1 s and mode 3,
    // not merely refrain from sending.
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Model(*app, index).GetNetwork().GetNetwork().GetAddress(), 5);
        EXPECT_DOUBLE_EQ(Model(*app, index).GetNetwork().GetCANOpen().GetGuardTime(), 0.1);
        EXPECT_EQ(Model(*app, index).GetNetwork().GetCANOpen().GetInitialMode(), 3);
    }
    app->ExitInstance();
}

TEST_F(NetworkConfigViewTest, ApplyingWritesTheNetworkAndTheProtocolSettings)
{
    auto app = StartOn(Drive{});
    CNetworkConfigView* view = OpenNetworkView(*app);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->GetNetworkPane()->GetEditor()->ChangeInt(1, 9));
    ASSERT_TRUE(view->GetModePane()->GetEditor()->ChangeInt(2, 250));
    Fake()->ClearCalls();
    // Command id 1 makes the view apply its edits.
    view->SendMessage(WM_COMMAND, 1, 0);
    // Each changed value is set and then written before the next one starts, the network address
    // ahead of the guard time. Unchanged fields such as the mode must not appear.
    EXPECT_EQ(Fake()->CallTexts({"SetParameterValueInt", "WriteParameterToDrive"}),
              (std::vector<std::string>{PellixCall("SetParameterValueInt", kFieldbusAddressCode, 9),
                                        PellixCall("WriteParameterToDrive", kFieldbusAddressCode),
                                        PellixCall("SetParameterValueInt", kGuardTimeCode, 250),
                                        PellixCall("WriteParameterToDrive", kGuardTimeCode)}));
    EXPECT_FALSE(view->IsModified());
    app->ExitInstance();
}

TEST_F(NetworkConfigViewTest, TheIpAddressEnteredInTheControlReachesTheEditedModel)
{
    Drive drive;
    drive.firmwareKind = 4;
    drive.protocol = 1;  // Ethernet
    auto app = StartOn(drive);
    CNetworkConfigView* view = OpenNetworkView(*app);
    ASSERT_NE(view, nullptr);
    auto* pane = dynamic_cast<CIPConfigPane*>(view->GetNetworkPane());
    ASSERT_NE(pane, nullptr);
    auto* ip = pane->GetDlgItemAs<CIPAddressCtrl>(IDC_IP_ADDRESS);
    ASSERT_NE(ip, nullptr);
    // Setting the control from code does not stand for a finished entry; the focus-loss
    // notification that follows makes the pane take the address over.
    ip->SetAddress(static_cast<DWORD>(0x0A010203u));
    pane->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_IP_ADDRESS, EN_KILLFOCUS), reinterpret_cast<LPARAM>(ip));
    EXPECT_EQ(static_cast<unsigned>(Model(*app, 1).GetNetwork().GetNetwork().GetIpAddress()), 0x0A010203u);
    // The drive's values keep the old address until an apply.
    EXPECT_EQ(static_cast<unsigned>(Model(*app, 0).GetNetwork().GetNetwork().GetIpAddress()), drive.ip);
    EXPECT_TRUE(view->IsModified());
    app->ExitInstance();
}

TEST_F(NetworkConfigViewTest, TheFieldbusPaneIsReadOnlyOverTheNetworkItConfigures)
{
    // The channels are declared outside the loop because the adapter is given plain pointers to
    // them; they must outlive each program that uses one.
    qvx_host::CANChannel can;
    qvx_host::RS232Channel rs232;
    qvx_host::RS485Channel rs485;
    // Only a matching pair locks the pane: kind 1 over CAN and kind 0 over RS-485. Kind 1 over
    // RS232, kind 0 over CAN, or no channel at all leave it editable.
    const struct {
        int firmwareKind;
        qvx_host::Channel* channel;
        bool editable;
    } rows[] = {
        {1, &can, false}, {1, &rs232, true}, {0, &rs485, false}, {0, &can, true}, {1, nullptr, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.firmwareKind) + " over " +
                     std::to_string(row.channel ? row.channel->GetKind() : -1));
        Drive drive;
        drive.firmwareKind = row.firmwareKind;
        auto app = StartOn(drive);
        Fake()->SetResult("GetConnectionStatus", 1);
        // The channel is set before the view is opened, so that the panes are created with it in
        // place.
        app->GetDriveAdapter()->SetChannel(row.channel);
        CNetworkConfigView* view = OpenNetworkView(*app);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(dynamic_cast<CFieldbusConfigPane*>(view->GetNetworkPane()), nullptr);
        EXPECT_EQ(view->GetNetworkPane()->GetDlgItem(IDC_ADDRESS_EDIT)->IsWindowEnabled() != FALSE, row.editable);
        EXPECT_EQ(view->GetNetworkPane()->GetDlgItem(IDC_RATE_COMBO)->IsWindowEnabled() != FALSE, row.editable);
        EXPECT_EQ(view->GetNetworkPane()->GetDlgItemText(IDC_RATE_UNITS), row.firmwareKind == 0 ? "baud" : "kbit/s");
        view->GetDocument()->OnCloseDocument();
        PumpEvents();
        app->GetDriveAdapter()->SetChannel(nullptr);
        app->ExitInstance();
    }
    // This static outlives the test while the channels are its locals, so it must not go on
    // pointing at one of them.
    kv_drive::COMDriveAdapter::lastChannel = nullptr;
}

TEST_F(NetworkConfigViewTest, AFailedServerCallDuringApplyIsReportedAndTheEditsStayPending)
{
    auto app = StartOn(Drive{});
    CNetworkConfigView* view = OpenNetworkView(*app);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->GetNetworkPane()->GetEditor()->ChangeInt(1, 9));
    // The failure is installed after the edit, so it strikes in the apply.
    Fake()->Fail("WriteParameterToDrive", E_FAIL);
    // Boxes are counted relative to this number, so earlier ones do not matter and exactly one new
    // box is required.
    const size_t before = boxes->ShownBoxes().size();
    view->SendMessage(WM_COMMAND, 1, 0);
    PumpEvents();
    ASSERT_EQ(boxes->ShownBoxes().size(), before + 1);
    // The mask 0xF0 keeps the icon bits of the box type and drops its buttons.
    EXPECT_EQ(boxes->ShownBoxes().back().type & 0xF0, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(boxes->ShownBoxes().back().text,
              "The changes of \"CANopen Settings\" could not be written to the drive.\n\nUnspecified error")
        << "what could not be written, and the text of E_FAIL";
    EXPECT_TRUE(view->IsModified());
    EXPECT_EQ(Model(*app, 1).GetNetwork().GetNetwork().GetAddress(), 9);
    // Lifts the failure before the program shuts down.
    Fake()->RestoreDefaults();
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
