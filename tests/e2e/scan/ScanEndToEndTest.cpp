// "Scan for drive..." through the real server object and a simulated drive
// on a pty: a drive at address 63 answering at 9600 baud on the first listed
// port is found at the first attempt, the status names the whole port, and
// the server is left on RS-232 with that port. Cancel during a scan of a
// silent drive waits for the connection attempt under way.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <chrono>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "AdapterRig.h"
#include "ChannelFixture.h"
#include "app/connection/ScanForAmpDialog.h"
#include "app/resources/ChannelResources.h"
#include "platform/com/ComBSTR.h"
#include "platform/ui/Button.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ScriptedMessageBox.h"

namespace {

using namespace kv_resources;

class ScanEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        services.pellix = rig.pellix;
        drivePort = rig.channel.GetPortName();
        ChannelEditor::SetPortProbe([this](std::vector<std::string>& ports) { ports = {drivePort, "/dev/null"}; });
        boxes = std::make_shared<ScriptedMessageBox>();
        previousBoxes = SetMessageBoxService(boxes);
    }
    void TearDown() override
    {
        CDialog::SetModalDriver({});
        SetMessageBoxService(previousBoxes);
        ChannelEditor::SetPortProbe({});
    }
    static void Click(CDialog& dialog, int id) { dialog.GetDlgItemAs<CButton>(id)->Click(); }

    adapterrig::AdapterRig rig;
    channel_test::AdapterServices services;
    std::string drivePort;
    std::shared_ptr<ScriptedMessageBox> boxes;
    std::shared_ptr<IMessageBoxService> previousBoxes;
};

TEST_F(ScanEndToEnd, ADriveAtAddress63On9600BaudIsFoundAtTheFirstAttempt)
{
    rig.Sim().SetDriveAddress(63);
    rig.Sim().SetPaceBaud(9600);
    std::string searching;
    CDialog::SetModalDriver([&](CDialog& shown) {
        auto& dialog = dynamic_cast<CScanForAmpDialog&>(shown);
        Click(dialog, IDC_SCAN_START);
        searching = dialog.GetDlgItemText(IDC_SCAN_STATUS);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.GetDlgItem(IDC_SCAN_START)->IsWindowEnabled() != 0; }, 60000));
        ASSERT_TRUE(dialog.GetDlgItem(IDC_SCAN_APPLY)->IsWindowEnabled());
        Click(dialog, IDC_SCAN_APPLY);
    });
    CScanForAmpDialog dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(searching, "Searching for drive on " + drivePort + ".");
    EXPECT_EQ(dialog.GetAddressText(), "63");
    EXPECT_EQ(dialog.GetBaudText(), "9600");
    EXPECT_EQ(dialog.GetPortText(), drivePort);
    EXPECT_TRUE(boxes->ShownBoxes().empty());

    // One attempt: every frame the drive saw carried address 63.
    const auto journal = rig.Sim().Journal();
    ASSERT_FALSE(journal.empty());
    for (const auto& entry : journal)
        EXPECT_EQ(entry.request.address, 63);

    PELLIX_COMMUNICATION_INTERFACES kind = USB;
    PELLIX_INTERFACE_ERRORS error = INTERFACE_OK;
    ASSERT_EQ(rig.pellix->GetDriveCommunicationInterface(&kind, &error), S_OK);
    EXPECT_EQ(kind, RS_232);
    CComBSTR port;
    ASSERT_EQ(rig.pellix->GetComPort(&port), S_OK);
    EXPECT_EQ(port.ToUtf8(), drivePort);
    LONG connected = 1;
    ASSERT_EQ(rig.pellix->GetConnectionStatus(&connected), S_OK);
    EXPECT_EQ(connected, 0);
}

TEST_F(ScanEndToEnd, CancelDuringTheScanOfASilentDriveWaitsForTheAttemptUnderWay)
{
    rig.Sim().SetSilent(true);
    std::chrono::steady_clock::duration waited{};
    CDialog::SetModalDriver([&](CDialog& shown) {
        auto& dialog = dynamic_cast<CScanForAmpDialog&>(shown);
        Click(dialog, IDC_SCAN_START);
        // Two attempts have reached the drive.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                std::set<int> addresses;
                for (const auto& entry : rig.Sim().Journal())
                    addresses.insert(entry.request.address);
                return addresses.size() >= 2;
            },
            60000));
        const auto before = std::chrono::steady_clock::now();
        Click(dialog, IDCANCEL);
        waited = std::chrono::steady_clock::now() - before;
        EXPECT_FALSE(dialog.IsScanning());
    });
    CScanForAmpDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    std::cout << "[ measure  ] Cancel waited " << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()
              << " ms for the server's connection attempt\n";
    EXPECT_TRUE(boxes->ShownBoxes().empty());
}

}  // namespace
