// The network settings view in the program on the real drive-access server,
// connected over a pty to the simulated drive: a CANopen firmware's address,
// bit rate, node guarding and initial mode applied from the view land in the
// drive's own blocks and come back when the view is opened again; an Ethernet
// firmware's new IP address lands in its second-port block.

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/connection/NetworkConfigView.h"
#include "app/framework/editing/QVXEditPane.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/resources/NetworkResources.h"
#include "platform/com/ComBSTR.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"
#include "tools/drivesim/BlockCatalog.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

using namespace kv_resources;

constexpr const char* kServerSettingsKey = "SOFTWARE\\Quivex\\Kavelin\\7.3";
constexpr std::uint16_t kSecondPortIndex = 0x06;
constexpr std::uint16_t kCanOpenIndex = 0xE6;
// Whole blocks read before the models take them: the firmware values, the
// second port and the CANopen settings.
constexpr LONG kFirmwareBlock = 0x402C0000;
constexpr LONG kSecondPortBlock = 0x40460000;
constexpr LONG kCanOpenBlock = 0x40470000;

class NetworkConfigEndToEndTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(logFolder.isValid());
        CRegKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kServerSettingsKey), ERROR_SUCCESS);
        ASSERT_EQ(key.SetStringValue("App Path", logFolder.path().toStdString() + "/"), ERROR_SUCCESS);
    }
    void TearDown() override
    {
        if (drive)
            drive->Sim().Stop();
        ShellTest::TearDown();
    }

    std::unique_ptr<TestApp> StartConnected(const drivesim::DriveProfile& profile)
    {
        familyLevel = profile.familyLevel;
        // The profile's images alone: the tests read the network blocks.
        drive.emplace(drivesim::DriveSetup::ProfileOnly(profile));
        auto app = StartConnectedOnPort(drive->Sim().StartPty());
        if (!app->IsServerReady())
            return app;
        app->GetPellix(pellix);
        app->SetProjectActive(1);
        app->SetAccessLevel(0);
        return app;
    }
    // A verified read of a whole block, waited for.
    bool ReadVerified(LONG code)
    {
        ULONG handle = 0, status = 0, sent = 0;
        LONG queued = 0;
        if (FAILED(pellix->ReadParameterVerifiedFromDrive(code, &handle, &queued)) || queued != 1)
            return false;
        return SUCCEEDED(pellix->MessageVerifiedSentStatus(handle, &status, 10000, &sent)) && sent == 1;
    }
    // The drive's network blocks into the server and both models.
    void ReadNetworkFromDrive(TestApp& app)
    {
        for (LONG code : {kFirmwareBlock, kSecondPortBlock, kCanOpenBlock})
            ASSERT_TRUE(ReadVerified(code)) << std::hex << code;
        qvx_drive::TransferManager* manager = app.GetTransferManager();
        ASSERT_NE(manager, nullptr);
        for (int cls : {9, 27, 5}) {
            manager->ReadTransfer(cls, 0);
            manager->ReadTransfer(cls, 1);
        }
    }
    // Field `subIndex` of the drive's image of a block, little-endian.
    std::optional<std::uint32_t> Field(std::uint16_t index, std::uint8_t subIndex)
    {
        const std::optional<drivesim::CatalogBlock> block = drivesim::FindCatalogBlock(index);
        const drivesim::CatalogLayout* layout = block ? block->LayoutAt(familyLevel) : nullptr;
        const std::optional<std::vector<std::uint8_t>> image = drive->Sim().GetBlockImage(index);
        if (layout == nullptr || !image)
            return std::nullopt;
        const std::optional<drivesim::CatalogField> field = drivesim::FieldAt(*layout, subIndex);
        if (!field || field->offset + field->bytes > image->size())
            return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < field->bytes; ++i)
            value |= static_cast<std::uint32_t>((*image)[field->offset + i]) << (8 * i);
        return value;
    }
    CNetworkConfigView* OpenNetworkView(TestApp& app) { return dynamic_cast<CNetworkConfigView*>(app.OpenView(356)); }
    static std::string Selected(CQVXEditPane* pane, int comboId)
    {
        auto* combo = pane->GetDlgItemAs<CComboBox>(comboId);
        return combo != nullptr && combo->GetCurSel() >= 0 ? combo->GetLBText(combo->GetCurSel()) : std::string();
    }

    QTemporaryDir logFolder;
    std::optional<drivesim::SimulatedDrive> drive;
    CComPtr<IPellix> pellix;
    std::uint32_t familyLevel = 0;
};

TEST_F(NetworkConfigEndToEndTest, CANopenSettingsAppliedLandInTheDriveAndComeBack)
{
    // A CANopen firmware (variant 1) of family level 13 on a serial link.
    drivesim::DriveProfile profile;
    profile.firmwareText = "QVX300 2304 1";
    profile.familyLevel = 13;
    profile.variantWord = 1;
    auto app = StartConnected(profile);
    ASSERT_TRUE(app->IsServerReady());
    ReadNetworkFromDrive(*app);

    CNetworkConfigView* view = OpenNetworkView(*app);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "CANopen Settings");
    ASSERT_NE(view->GetNetworkPane(), nullptr);
    ASSERT_NE(view->GetModePane(), nullptr);
    ASSERT_NE(view->GetNodeGuardPane(), nullptr);
    QVXDataEditor* connection = view->GetNetworkPane()->GetEditor();
    QVXDataEditor* protocol = view->GetModePane()->GetEditor();
    ASSERT_TRUE(connection->ChangeInt(1, 5));
    ASSERT_TRUE(connection->ChangeEnum(3, 500000));
    ASSERT_TRUE(protocol->ChangeInt(2, 150));
    ASSERT_TRUE(protocol->ChangeInt(3, 3));
    int profileVelocity = -1;
    QVXDataEditor::EnumEntries modes;
    protocol->GetEnumEntries(0, modes);
    ASSERT_TRUE(FindEnumValueByText(modes, "Profile Velocity (3)", profileVelocity));
    ASSERT_TRUE(protocol->ChangeEnum(0, profileVelocity));
    EXPECT_TRUE(view->IsModified());

    view->SendMessage(WM_COMMAND, 1, 0);
    PumpEvents();
    ASSERT_TRUE(ReadVerified(kFirmwareBlock)) << "the link finished what was queued";
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(Field(kSecondPortIndex, 1), std::optional<std::uint32_t>(5));
    EXPECT_EQ(Field(kSecondPortIndex, 2), std::optional<std::uint32_t>(500));
    // Family 13: mode, node id, guard time, lifetime factor, ...
    EXPECT_EQ(Field(kCanOpenIndex, 1), std::optional<std::uint32_t>(3));
    EXPECT_EQ(Field(kCanOpenIndex, 3), std::optional<std::uint32_t>(150));
    EXPECT_EQ(Field(kCanOpenIndex, 4), std::optional<std::uint32_t>(3));

    // Opened again over what the drive holds now.
    view->GetDocument()->OnCloseDocument();
    PumpEvents();
    ReadNetworkFromDrive(*app);
    view = OpenNetworkView(*app);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetNodeGuardPane(), nullptr);
    EXPECT_EQ(view->GetNetworkPane()->GetDlgItemText(IDC_ADDRESS_EDIT), "5");
    EXPECT_EQ(Selected(view->GetNetworkPane(), IDC_RATE_COMBO), "500");
    EXPECT_EQ(view->GetNodeGuardPane()->GetDlgItemText(IDC_GUARD_TIME_EDIT), "150");
    EXPECT_EQ(view->GetNodeGuardPane()->GetDlgItemText(IDC_LIFETIME_EDIT), "3");
    EXPECT_EQ(Selected(view->GetModePane(), IDC_MODE_COMBO), "Profile Velocity (3)");
    app->ExitInstance();
}

TEST_F(NetworkConfigEndToEndTest, AnEthernetFirmwaresNewIpAddressLandsInItsSecondPort)
{
    // An Ethernet firmware with a selectable protocol (variant 4), family 19.
    drivesim::DriveProfile profile;
    profile.featureLevel = 36;
    profile.firmwareText = "QVX300 43.0 4";
    profile.releaseNumber = 43;
    profile.versionWord = 43;
    profile.familyLevel = 19;
    profile.variantWord = 4;
    auto app = StartConnected(profile);
    ASSERT_TRUE(app->IsServerReady());
    ReadNetworkFromDrive(*app);

    CNetworkConfigView* view = OpenNetworkView(*app);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetNetworkPane(), nullptr);
    QVXDataEditor* connection = view->GetNetworkPane()->GetEditor();
    const std::uint32_t address = 0xC0A80A17u;  // 192.168.10.23
    ASSERT_TRUE(connection->ChangeInt(2, static_cast<int>(address)));
    view->SendMessage(WM_COMMAND, 1, 0);
    PumpEvents();
    ASSERT_TRUE(ReadVerified(kFirmwareBlock));
    EXPECT_EQ(Field(kSecondPortIndex, 1), std::optional<std::uint32_t>(address));
    EXPECT_EQ(static_cast<std::uint32_t>(
                  qvx_drive::GetDriveModel(app->GetDriveAdapter(), 0)->GetNetwork().GetNetwork().GetIpAddress()),
              address);
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
