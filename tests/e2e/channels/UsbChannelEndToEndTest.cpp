// The USB channel editor through the real server object and virtual USB
// adapters whose byte streams reach simulated drives: the address probe on a
// line that carries two drives, and the device scan over two adapters.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ChannelFixture.h"
#include "VirtualDriveClock.h"
#include "app/connection/COMDriveAdapter.h"
#include "app/connection/USBChannelEditor.h"
#include "app/framework/editing/EditingServices.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/host/USBChannel.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/WinApp.h"
#include "platform/usb/VirtualAdapterLibrary.h"
#include "server/session/Pellix.h"
#include "tests/e2e/session/SessionRig.h"

namespace {

// Runs the USB channel editor against simulated drives, with the real server object and the real
// drive adapter in between. The fixture gives each test its own profile folder, server and
// adapter, and publishes the latter two through the editing services. A test starts a pty per
// virtual adapter, plugs the adapters in, and only then connects or opens an editor. Requests then
// travel from the editor through the server and the virtual adapter to a simulated drive, and the
// tests check both the editor's answers and the state left in the server.
constexpr std::uint32_t kFirstLocation = 0x01000021;
constexpr std::uint32_t kSecondLocation = 0x01000032;

// A simulated drive with its identity, its serial-number text and a pty:
// the profile's images alone, over the reference images of a project.
drivesim::DriveSetup WithSerialNumber(const std::string& serialNumber)
{
    drivesim::DriveProfile profile;
    profile.serialNumber = serialNumber;
    auto images = sessionrig::DriveImages(profile, {});
    return drivesim::DriveSetup::ProfileOnly(profile, std::move(images));
}

struct SerialDrive {
    explicit SerialDrive(const std::string& serialNumber) : drive(WithSerialNumber(serialNumber)) {}
    drivesim::SimulatedDrive drive;
    // A reference into the member above, which has to stay declared first because members are
    // initialized in declaration order.
    drivesim::DriveSimulator& sim = drive.Sim();
};

class UsbChannelEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Set before the application object is created, so that its profile belongs to this test's
        // temporary folder from the start.
        setenv("QVX_REGISTRY_DIR", folder.path().toLocal8Bit().constData(), 1);
        app = std::make_unique<CWinApp>("Kavelin");
        app->SetRegistryKey("Quivex");
        ASSERT_EQ(qvx::com::CreateComObject<CPellix>(&pellix), S_OK);
        adapter = std::make_unique<kv_drive::COMDriveAdapter>(pellix.p, nullptr, &clock);
        services.pellix = pellix;
        services.adapter = adapter.get();
    }
    void TearDown() override
    {
        // The services hold a plain pointer to the adapter, so it is cleared before the adapter is
        // destroyed.
        services.adapter = nullptr;
        // Taken while the adapter still exists, because adapter.get() is null after the reset. The
        // models are released under this pointer once the adapter is gone.
        qvx_drive::IDataRequester* key = adapter.get();
        adapter.reset();
        qvx_drive::ReleaseDriveModels(key);
        // This static would otherwise carry a pointer to the fixture's channel over into the next
        // test.
        kv_drive::COMDriveAdapter::lastChannel = nullptr;
        pellix.Release();
        qvx::usb::InstallAdapters(nullptr);
        app.reset();
        unsetenv("QVX_REGISTRY_DIR");
    }
    void Plug(std::vector<qvx::usb::VirtualAdapter> adapters)
    {
        library = std::make_shared<qvx::usb::VirtualAdapterLibrary>(std::move(adapters));
        qvx::usb::InstallAdapters(library);
    }
    PELLIX_COMMUNICATION_INTERFACES Interface()
    {
        // Starts as RS_232, so a call that sets nothing cannot pass for the RS_485 the scan test
        // expects.
        PELLIX_COMMUNICATION_INTERFACES current = RS_232;
        PELLIX_INTERFACE_ERRORS error = INTERFACE_OK;
        pellix->GetDriveCommunicationInterface(&current, &error);
        return current;
    }

    QTemporaryDir folder;
    std::unique_ptr<CWinApp> app;
    VirtualDriveClock clock;
    CComPtr<IPellix> pellix;
    std::unique_ptr<kv_drive::COMDriveAdapter> adapter;
    channel_test::AdapterServices services;
    std::shared_ptr<qvx::usb::VirtualAdapterLibrary> library;
    // Declared after the adapter and therefore destroyed before it, were it not for TearDown,
    // which resets the adapter while the channel still exists.
    qvx_host::USBChannel channel;
};

TEST_F(UsbChannelEndToEnd, AnAddressAtWhichAnotherDriveOnTheLineAnswersIsRefused)
{
    // One adapter, one byte stream, two drives: 63 and 5.
    SerialDrive first("AX-0001");
    SerialDrive second("AX-0002");
    first.sim.SetDriveAddress(63);
    second.sim.SetDriveAddress(5);
    first.sim.AddDriveOnLine(&second.sim);
    // One pty is started, on the first simulator; the second drive is reached through the first
    // one's line.
    Plug({{"QX Servo Drive", "SIM1", kFirstLocation, first.sim.StartPty()}});

    channel.SetDeviceIndex(static_cast<int>(kFirstLocation));
    adapter->SetChannel(&channel);
    ASSERT_TRUE(adapter->SetDriveAddress(63));
    ASSERT_TRUE(adapter->ApplyChannel());
    ASSERT_TRUE(adapter->Connect());

    USBChannelEditor editor;
    editor.SetChannel(&channel);
    ASSERT_TRUE(editor.Open());
    ASSERT_TRUE(editor.IsConnectedWhenOpened());
    // The connected drive is the one device; its serial-number text names it.
    ASSERT_EQ(editor.GetDevices().size(), 1u);
    EXPECT_EQ(editor.GetDevices()[0].text, "AX-0001");
    ASSERT_TRUE(editor.SetInt(0, 63));

    // Address 5 belongs to the second drive, which answers the probe. The change is refused and
    // the editor keeps 63.
    EXPECT_FALSE(editor.ChangeInt(0, 5));
    std::string error;
    editor.GetError(error);
    EXPECT_EQ(error, "The selected address is already in use.");
    EXPECT_EQ(editor.GetDriveAddress(), 63);

    // No drive on the line has address 6, so the editor takes it. The change is not applied, which
    // is why the server is still expected at 63 below.
    EXPECT_TRUE(editor.ChangeInt(0, 6));
    EXPECT_EQ(editor.GetDriveAddress(), 6);
    // The server went back to the connected drive's address.
    LONG address = 0;
    ASSERT_EQ(pellix->GetDriveAddress(&address), S_OK);
    EXPECT_EQ(address, 63);
    EXPECT_TRUE(adapter->IsConnected());
    // Stopped while the second simulator, to which it was given a pointer, still exists; locals
    // are destroyed in reverse order, the second drive first.
    first.sim.Stop();
}

TEST_F(UsbChannelEndToEnd, TheScanListsEachDriveByItsSerialNumberAndLeavesTheInterfaceAsItWas)
{
    // The blanks around the text are deliberate: the device list must show it as "AX-0001".
    SerialDrive first("  AX-0001 ");
    SerialDrive second("AX-0002");
    Plug({{"QX Servo Drive", "SIM1", kFirstLocation, first.sim.StartPty()},
          {"QX Servo Drive", "SIM2", kSecondLocation, second.sim.StartPty()}});
    PELLIX_INTERFACE_ERRORS error = INTERFACE_OK;
    // An interface other than USB, so that a scan that fails to put the old one back shows up in
    // the check after it.
    ASSERT_EQ(pellix->SetDriveCommunicationInterface(RS_485, &error), S_OK);

    USBChannelEditor editor;
    editor.SetChannel(&channel);
    ASSERT_TRUE(editor.Open());
    ASSERT_FALSE(editor.IsConnectedWhenOpened());
    editor.ScanDevices();
    const auto& devices = editor.GetDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].value, static_cast<int>(kFirstLocation));
    EXPECT_EQ(devices[0].text, "AX-0001");
    EXPECT_EQ(devices[1].value, static_cast<int>(kSecondLocation));
    EXPECT_EQ(devices[1].text, "AX-0002");
    EXPECT_EQ(Interface(), RS_485);
    // The adapter had no channel before the scan, and the scan must not leave one behind.
    EXPECT_EQ(adapter->GetChannel(), nullptr);
    EXPECT_FALSE(adapter->IsConnected());
    first.sim.Stop();
    second.sim.Stop();
}

}  // namespace
