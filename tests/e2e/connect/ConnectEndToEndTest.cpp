// The connect dialog through the real server object and simulated drives:
// over RS-232 on a pty (remembered for the next opening), to a silent drive,
// the access test write passed and refused, over Ethernet to a loopback
// address, over USB through a virtual adapter and over CAN on the virtual
// bus after the key sequence.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AdapterRig.h"
#include "ChannelFixture.h"
#include "ConnectDialogDriver.h"
#include "app/connection/ChannelPane.h"
#include "app/resources/ChannelResources.h"
#include "platform/can/CanLib.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/TextConversion.h"
#include "platform/ui/Edit.h"
#include "platform/ui/IPAddressCtrl.h"
#include "platform/ui/WinApp.h"
#include "platform/usb/VirtualAdapterLibrary.h"
#include "tools/drivesim/CanOpenNode.h"
#include "tools/drivesim/SimulatedDrive.h"
#include "tools/drivesim/UdpDrivePort.h"

namespace {

using namespace kv_resources;
using connect_test::ConnectDialogDriver;

constexpr int kOverVoltageBlock = 0x401A0000;
// Block ids as the server uses them; SerialIndexOf turns them into the index under which the
// simulator keeps the image and journals requests.
constexpr int kOperationalModeBlock = 0x40200000;
// How often the server sends a verified message before it settles its ticket.
constexpr int kVerifiedTries = 3;
constexpr std::uint32_t kUsbLocation = 0x01000021;

// Joins the dialog driver with an adapter rig whose drive sits on a pty. Settings live in a
// temporary folder made anew for each test, so a channel remembered by one test is not found by
// another; the silent drive test depends on that when it expects no entry.
class ConnectEndToEnd : public ::testing::Test, protected ConnectDialogDriver {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Set before the application object is created and removed in TearDown after that object
        // is gone, so the folder stays the same for the object's whole life.
        setenv("QVX_REGISTRY_DIR", folder.path().toLocal8Bit().constData(), 1);
        app = std::make_unique<CWinApp>("Kavelin");
        app->SetRegistryKey("Quivex");
        adapterServices.pellix = rig.pellix;
        adapterServices.adapter = rig.adapter.get();
        port = rig.channel.GetPortName();
        // The port list holds just the rig's pty, so the dialog never offers a real port of the
        // machine. The second editor slot is left null.
        MakeEditors([this](std::vector<std::string>& ports) { ports = {port}; }, {&rs232, nullptr, &usb, &can});
    }
    void TearDown() override
    {
        DropEditors();
        // A test that stops at a failed ASSERT skips its own disconnect, so an open link is closed
        // here.
        if (rig.adapter->IsConnected())
            rig.adapter->Disconnect();
        adapterServices.adapter = nullptr;
        app.reset();
        unsetenv("QVX_REGISTRY_DIR");
    }

    // A new address in the channel editor, shown by the pane (the pane's own
    // typing is the channel pane tests' matter).
    static void EnterAddress(CConnectDialog& dialog, int address)
    {
        // An ASSERT in this helper returns from the helper alone; the dialog steps after the call
        // still run.
        ASSERT_NE(dialog.GetPane(), nullptr);
        ASSERT_TRUE(dialog.GetChannelEditor()->ChangeInt(0, address));
        dialog.GetPane()->ShowData();
    }
    int RememberedInt(const char* entry) const
    {
        // -99 is the default for an absent entry. The interface numbers expected in these tests
        // are 0, 3, 4 and 7, so it cannot be mistaken for a stored one.
        return static_cast<int>(app->GetProfileInt(ConnectProfileSection, entry, -99));
    }
    std::string Remembered(const char* entry) const
    {
        return app->GetProfileString(ConnectProfileSection, entry, "<none>");
    }
    PELLIX_COMMUNICATION_INTERFACES Interface()
    {
        PELLIX_COMMUNICATION_INTERFACES current = RS_232;
        PELLIX_INTERFACE_ERRORS error = INTERFACE_OK;
        rig.pellix->GetDriveCommunicationInterface(&current, &error);
        return current;
    }
    // Connects over RS-232 at 57600 baud (not the transport's first rate:
    // the rate is set before any port is named), address 5, with the access
    // level chosen.
    INT_PTR ConnectRs232(const std::string& access)
    {
        // Returns the dialog's result: IDOK after a connection, -1 where connecting or the test
        // write fails. Address, rate and access must be entered before the click on OK, which
        // starts the attempt.
        return RunDialog([&](CConnectDialog& dialog) {
            ASSERT_EQ(SelectedText(dialog, IDC_CONNECT_INTERFACE), "RS232");
            EnterAddress(dialog, 5);
            Select(*dialog.GetPane(), IDC_CHANNEL_RATE, "57600");
            Select(dialog, IDC_CONNECT_ACCESS, access);
            Click(dialog, IDOK);
        });
    }

    QTemporaryDir folder;
    std::unique_ptr<CWinApp> app;
    adapterrig::AdapterRig rig;
    channel_test::AdapterServices adapterServices;
    std::string port;
    qvx_host::RS232Channel rs232;
    qvx_host::USBChannel usb;
    qvx_host::CANChannel can;
};

TEST_F(ConnectEndToEnd, Rs232OnAPtyConnectsAndTheNextOpeningSelectsTheRememberedChannel)
{
    EXPECT_EQ(ConnectRs232("Read-Only"), IDOK) << ::testing::PrintToString(BoxTexts());
    EXPECT_TRUE(rig.adapter->IsConnected());
    EXPECT_EQ(Interface(), RS_232);
    EXPECT_EQ(RememberedInt(CConnectDialog::kProfileInterface), 0);
    EXPECT_EQ(RememberedInt(ProfileKeyDriveAddress), 5);
    EXPECT_EQ(Remembered(ProfileKeySerialPort), port);
    EXPECT_EQ(Remembered(ProfileKeyBaudRate), "57600");
    // The address in the last request shows that the entered 5 was used on the line and not merely
    // remembered.
    EXPECT_EQ(rig.Sim().Journal().back().request.address, 5);
    // Access level 1 is Read-Only; the test write below expects 0 for Read/Write.
    EXPECT_EQ(connectServices.accessLevel, 1);
    EXPECT_EQ(connectServices.captions, std::vector<std::string>{"Connecting to drive..."});

    // As at the next start of the program: new editors and descriptors.
    rig.adapter->Disconnect();
    // This editor has never held the address, port or rate, so what the second dialog shows must
    // come from the remembered entries. The dialog is cancelled, as opening it is enough to see
    // them.
    qvx_host::RS232Channel fresh;
    MakeEditors([this](std::vector<std::string>& ports) { ports = {port}; }, {&fresh});
    RunDialog([&](CConnectDialog& dialog) {
        EXPECT_EQ(SelectedText(dialog, IDC_CONNECT_INTERFACE), "RS232");
        CChannelPane* pane = dialog.GetPane();
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->GetDlgItemText(IDC_CHANNEL_ADDRESS), "5");
        EXPECT_EQ(SelectedText(*pane, IDC_CHANNEL_PORT), port);
        EXPECT_EQ(SelectedText(*pane, IDC_CHANNEL_RATE), "57600");
        Click(dialog, IDCANCEL);
    });
}

TEST_F(ConnectEndToEnd, ASilentDriveCouldNotBeConnected)
{
    // The port still opens, but the drive answers nothing, so the attempt fails for lack of a
    // reply.
    rig.Sim().SetSilent(true);
    EXPECT_EQ(ConnectRs232("Read-Only"), -1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Could not connect to drive"});
    EXPECT_FALSE(rig.adapter->IsConnected());
    // A failed attempt must leave no remembered interface behind.
    EXPECT_EQ(RememberedInt(CConnectDialog::kProfileInterface), -99);
}

// Connects read-only first, puts the drive into a running mode, then opens the dialog again and
// asks for Read/Write. That choice makes the dialog write to the over-voltage block, and the
// outcome of the write decides the access level.
TEST_F(ConnectEndToEnd, ReadWriteAccessOnARunningDriveIsProvedByATestWrite)
{
    const std::uint16_t index = rig.SerialIndexOf(kOverVoltageBlock);
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "written");
        // The first pass ends with level 0, so the level is put back before the second.
        connectServices.accessLevel = 1;
        ASSERT_EQ(ConnectRs232("Read-Only"), IDOK) << ::testing::PrintToString(BoxTexts());
        // The drive runs its main firmware in an operational mode (4), and the
        // server holds that status.
        const std::uint16_t modeIndex = rig.SerialIndexOf(kOperationalModeBlock);
        auto mode = rig.Sim().GetBlockImage(modeIndex);
        // The two bytes set below form one little-endian word, so the image must be at least that
        // long.
        ASSERT_TRUE(mode.has_value() && mode->size() >= 2);
        (*mode)[0] = 4;
        (*mode)[1] = 0;
        rig.Sim().SetBlockImage(modeIndex, *mode);
        // Changing the simulator's image does not by itself change what the adapter holds. The
        // status is therefore settled and then read through the adapter, to be sure the dialog
        // will see a running drive.
        ASSERT_TRUE(rig.Settle(CConnectDialog::kDriveStatusCode));
        int status = 0;
        ASSERT_TRUE(rig.adapter->GetParameterValueInt(CConnectDialog::kDriveStatusCode, status));
        ASSERT_GE(status, 4);
        const auto before = rig.Sim().GetBlockImage(index);
        ASSERT_TRUE(before.has_value());
        if (refused) {
            // The fault is limited to writes of this one index, so reads and the connection itself
            // go on working and the refusal hits the test write alone.
            drivesim::Fault refuse{drivesim::FaultKind::Status, drivesim::kStatusRefused};
            refuse.index = index;
            refuse.operation = drivesim::kOperationWrite;
            // Every try of the verified write is refused.
            for (int i = 0; i < kVerifiedTries; ++i)
                rig.Sim().QueueFault(refuse);
        }
        // The journal and the list of boxes are not cleared between the passes. These marks
        // separate what the second dialog causes from everything before it.
        const std::size_t mark = rig.Sim().Journal().size();
        const std::size_t boxesBefore = boxes.ShownBoxes().size();

        // The selected text is copied out inside the callback, right after the click, because the
        // dialog is at hand only there.
        std::string shown;
        const INT_PTR result = RunDialog([&](CConnectDialog& dialog) {
            EXPECT_EQ(dialog.GetWindowText(), "Connection Settings");
            Select(dialog, IDC_CONNECT_ACCESS, "Read/Write");
            Click(dialog, IDOK);
            shown = SelectedText(dialog, IDC_CONNECT_ACCESS);
        });

        bool written = false;
        const auto journal = rig.Sim().Journal();
        for (std::size_t i = mark; i < journal.size(); ++i)
            written |= journal[i].request.operation == drivesim::kOperationWrite && journal[i].request.index == index;
        // Holds in both passes, as a refused write is journaled too.
        EXPECT_TRUE(written);
        // The drive's limit is what it was: the value written is the one read.
        EXPECT_EQ(rig.Sim().GetBlockImage(index), before);
        if (refused) {
            EXPECT_EQ(result, -1);
            const std::vector<std::string> texts = BoxTexts();
            EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(boxesBefore), texts.end()),
                      std::vector<std::string>{"Failed test write to the drive."});
            // After a refusal the choice falls back to Read-Only and the access level stays 1, yet
            // the link remains up: a failed test write costs the write access, not the connection.
            EXPECT_EQ(shown, "Read-Only");
            EXPECT_EQ(connectServices.accessLevel, 1);
            EXPECT_TRUE(rig.adapter->IsConnected());
        } else {
            EXPECT_EQ(result, IDOK) << ::testing::PrintToString(BoxTexts());
            EXPECT_EQ(connectServices.accessLevel, 0);
        }
        rig.adapter->Disconnect();
    }
}

TEST_F(ConnectEndToEnd, EthernetToALoopbackAddressTypedIntoTheIpControl)
{
    // Serves the rig's own simulator over UDP, so the drive is the same and only the way to it
    // differs.
    drivesim::UdpDrivePort udp(rig.Sim());
    const INT_PTR result = RunDialog([&](CConnectDialog& dialog) {
        Select(dialog, IDC_CONNECT_INTERFACE, "Ethernet");
        CChannelPane* pane = dialog.GetPane();
        ASSERT_NE(pane, nullptr);
        EnterAddress(dialog, 63);
        auto* address = pane->GetDlgItemAs<CIPAddressCtrl>(IDC_CHANNEL_IP_ADDRESS);
        address->SetAddress(udp.Address());
        // The message carries the control's id in its low word and the lost-focus code in its high
        // word. It is sent by hand because the test sets the address without moving the focus as a
        // user would.
        pane->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CHANNEL_IP_ADDRESS, EN_KILLFOCUS),
                          reinterpret_cast<LPARAM>(address->GetSafeHwnd()));
        // Lets pending Qt events run before the next choice is made.
        QTest::qWait(0);
        Select(dialog, IDC_CONNECT_ACCESS, "Read-Only");
        Click(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK) << ::testing::PrintToString(BoxTexts());
    EXPECT_TRUE(rig.adapter->IsConnected());
    EXPECT_EQ(Interface(), ETHERNET);
    // Proves that the connection ran over UDP and not over the pty, which leads to the same
    // simulator.
    EXPECT_GT(udp.Answers(), 0u);
    EXPECT_EQ(RememberedInt(CConnectDialog::kProfileInterface), 4);
    // The program's Ethernet descriptor holds the typed address.
    EXPECT_EQ(CConnectDialog::GetEthernetChannelAddress(), udp.Address());
    rig.adapter->Disconnect();
    udp.Stop();
}

TEST_F(ConnectEndToEnd, UsbThroughAVirtualAdapterRemembersTheDeviceName)
{
    drivesim::DriveProfile profile;
    // This text is what the search must show and the dialog must remember, rather than the
    // adapter's own "QX Servo Drive" or "SIM1".
    profile.serialNumber = "AX-0001";
    // The profile's images alone, over the reference images of a project.
    auto images = sessionrig::DriveImages(profile, {});
    drivesim::SimulatedDrive drive(drivesim::DriveSetup::ProfileOnly(profile, std::move(images)));
    drivesim::DriveSimulator& sim = drive.Sim();
    // The virtual adapter leads to the pty of this test's own drive, not the rig's. The installed
    // library outlasts the dialog, so it is taken out again at the end.
    qvx::usb::InstallAdapters(std::make_shared<qvx::usb::VirtualAdapterLibrary>(
        std::vector<qvx::usb::VirtualAdapter>{{"QX Servo Drive", "SIM1", kUsbLocation, sim.StartPty()}}));

    const INT_PTR result = RunDialog([&](CConnectDialog& dialog) {
        Select(dialog, IDC_CONNECT_INTERFACE, "USB");
        EnterAddress(dialog, 63);
        // The device is looked for among the ports only after the search, so the click must come
        // before the check and before OK.
        Click(*dialog.GetPane(), IDC_CHANNEL_USB_SEARCH);
        EXPECT_EQ(SelectedText(*dialog.GetPane(), IDC_CHANNEL_PORT), "AX-0001");
        Select(dialog, IDC_CONNECT_ACCESS, "Read-Only");
        Click(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK) << ::testing::PrintToString(BoxTexts());
    EXPECT_TRUE(rig.adapter->IsConnected());
    EXPECT_EQ(Interface(), USB);
    EXPECT_EQ(RememberedInt(CConnectDialog::kProfileInterface), 7);
    EXPECT_EQ(CConnectDialog::GetSelectedUsbDeviceName(), "AX-0001");
    rig.adapter->Disconnect();
    qvx::usb::InstallAdapters(nullptr);
    sim.Stop();
    // The name is kept outside the dialog and the fixture, so it is cleared to keep it from
    // reaching a later test.
    CConnectDialog::GetSelectedUsbDeviceName().clear();
}

TEST_F(ConnectEndToEnd, CanOnTheVirtualBusAfterTheKeySequence)
{
    // Must come before StartCan, so that the drive's node and the adapter meet on the same virtual
    // bus.
    qvx::can::SetVirtualCanFolder(folder.filePath("can").toStdString());
    drivesim::DriveProfile profile;
    profile.featureLevel = 36;
    profile.firmwareText = "QVX300 43.0 1";
    profile.releaseNumber = 43;
    profile.versionWord = 43;
    profile.familyLevel = 10;
    // The profile's images alone: the dialog only connects.
    drivesim::SimulatedDrive drive(drivesim::DriveSetup::ProfileOnly(profile));
    // The node listens on channel 0 at 1 Mbit/s with node id 1. The dialog has to match it:
    // address 1 is entered below and the rate shown is 1000, in kbit/s.
    drivesim::CanOpenNode* started = drive.StartCan(0, canBITRATE_1M, 1);
    ASSERT_NE(started, nullptr);
    drivesim::CanOpenNode& node = *started;

    const INT_PTR result = RunDialog([&](CConnectDialog& dialog) {
        // CAN is missing from the list at first. It appears, exactly once, after F2 is released on
        // the access box and the key sequence is typed into the address field.
        EXPECT_EQ(CountOf(dialog, "CAN"), 0);
        Release(dialog.GetDlgItem(IDC_CONNECT_ACCESS), Qt::Key_F2);
        TypeKeySequence(dialog.GetPane()->GetDlgItem(IDC_CHANNEL_ADDRESS));
        ASSERT_EQ(CountOf(dialog, "CAN"), 1);
        Select(dialog, IDC_CONNECT_INTERFACE, "CAN");
        // The test has not chosen an access level here, so Read/Write is already selected after
        // the key sequence.
        EXPECT_EQ(SelectedText(dialog, IDC_CONNECT_ACCESS), "Read/Write");
        EnterAddress(dialog, 1);
        EXPECT_EQ(SelectedText(*dialog.GetPane(), IDC_CHANNEL_RATE), "1000");
        Click(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK) << ::testing::PrintToString(BoxTexts());
    EXPECT_TRUE(rig.adapter->IsConnected());
    EXPECT_EQ(Interface(), CAN_KVASER);
    EXPECT_EQ(RememberedInt(CConnectDialog::kProfileInterface), 3);
    // The adapter lets go of the bus before the node on it is stopped.
    rig.adapter->Disconnect();
    node.Stop();
    qvx::can::SetVirtualCanFolder("");
}

}  // namespace
