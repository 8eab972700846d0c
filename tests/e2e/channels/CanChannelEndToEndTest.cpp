// The CAN channel editor on a drive connected over the virtual CAN bus,
// through the real server object: a new node id and bit rate reach the drive,
// the drive takes them at its communication reset, and the link goes on at
// them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChannelFixture.h"
#include "VirtualDriveClock.h"
#include "app/connection/CANChannelEditor.h"
#include "app/connection/COMDriveAdapter.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/texts/ConnectionTexts.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/host/CANChannel.h"
#include "platform/can/CanLib.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/WinApp.h"
#include "server/session/Pellix.h"
#include "tools/drivesim/CanOpenNode.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {

constexpr std::uint8_t kOldNode = 1;
constexpr std::uint8_t kNewNode = 5;
constexpr LONG kNodeId = 0x460000;
constexpr LONG kBitRate = 0x460001;

// A frame the node heard: its identifier and its first bytes.
struct Heard {
    std::uint32_t id;
    std::vector<std::uint8_t> head;
};

class CanChannelEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ::setenv("QVX_REGISTRY_DIR", folder.path().toLocal8Bit().constData(), 1);
        qvx::can::SetVirtualCanFolder(folder.filePath("can").toStdString());
        app = std::make_unique<CWinApp>("Kavelin");
        app->SetRegistryKey("Quivex");

        // A firmware of family 10: its second port is the CAN node id and
        // bit rate, and it has the communication reset command.
        profile.featureLevel = 36;
        profile.firmwareText = "QVX300 43.0 1";
        profile.releaseNumber = 43;
        profile.versionWord = 43;
        profile.familyLevel = 10;
        // The profile's images alone: the tests look at the node's frames.
        drive = std::make_unique<drivesim::SimulatedDrive>(drivesim::DriveSetup::ProfileOnly(profile));
        node = drive->StartCan(0, canBITRATE_1M, kOldNode);
        ASSERT_NE(node, nullptr);

        ASSERT_EQ(qvx::com::CreateComObject<CPellix>(&pellix), S_OK);
        adapter = std::make_unique<kv_drive::COMDriveAdapter>(pellix.p, nullptr, &clock);
        services.pellix = pellix;
        services.adapter = adapter.get();
        adapter->SetChannel(&channel);
        ASSERT_TRUE(adapter->ApplyChannel());
        ASSERT_TRUE(adapter->SetDriveAddress(kOldNode));
        ASSERT_TRUE(adapter->Connect());
    }
    void TearDown() override
    {
        services.adapter = nullptr;
        if (adapter) {
            qvx_drive::IDataRequester* key = adapter.get();
            adapter->Disconnect();
            adapter.reset();
            qvx_drive::ReleaseDriveModels(key);
        }
        kv_drive::COMDriveAdapter::lastChannel = nullptr;
        pellix.Release();  // the object's threads end before the node goes
        if (node)
            node->Stop();
        node = nullptr;
        drive.reset();
        app.reset();
        qvx::can::SetVirtualCanFolder("");
        ::unsetenv("QVX_REGISTRY_DIR");
    }

    // A verified read through the server with a generous wait; the value the
    // server then holds.
    std::optional<int> Read(LONG code)
    {
        ULONG handle = 0, status = 0, sent = 0;
        LONG queued = 0;
        if (FAILED(pellix->ReadParameterVerifiedFromDrive(code, &handle, &queued)) || queued != 1)
            return std::nullopt;
        if (FAILED(pellix->MessageVerifiedSentStatus(handle, &status, 20000, &sent)) || sent != 1 || status != 1)
            return std::nullopt;
        int value = 0;
        if (!adapter->GetParameterValueInt(static_cast<int>(code), value))
            return std::nullopt;
        return value;
    }

    // The SDO downloads and network-management frames the node heard, in order.
    std::vector<Heard> Commands() const
    {
        std::vector<Heard> commands;
        for (const auto& frame : node->HeardFrames()) {
            const bool download =
                frame.id >= 0x600 && frame.id <= 0x67F && frame.data.size() == 8 && (frame.data[0] & 0xE0) == 0x20;
            if (download)
                commands.push_back(
                    {frame.id, {frame.data[1], frame.data[2], frame.data[3], frame.data[4], frame.data[5]}});
            else if (frame.id == 0 && frame.data.size() == 2)
                commands.push_back({frame.id, frame.data});
        }
        return commands;
    }

    QTemporaryDir folder;
    std::unique_ptr<CWinApp> app;
    drivesim::DriveProfile profile;
    std::unique_ptr<drivesim::SimulatedDrive> drive;
    drivesim::CanOpenNode* node = nullptr;  // the drive's CAN node
    VirtualDriveClock clock;
    CComPtr<IPellix> pellix;
    std::unique_ptr<kv_drive::COMDriveAdapter> adapter;
    channel_test::AdapterServices services;
    qvx_host::CANChannel channel;
};

TEST_F(CanChannelEndToEnd, ANewNodeIdAndBitRateReachTheDriveAndTheLinkGoesOnAtThem)
{
    // The server holds what the drive holds: node 1 at 1000 kbit/s.
    ASSERT_EQ(Read(kNodeId), std::optional<int>(kOldNode));
    ASSERT_EQ(Read(kBitRate), std::optional<int>(1000));

    CANChannelEditor editor;
    editor.SetChannel(&channel);
    ASSERT_TRUE(editor.Open());
    ASSERT_TRUE(editor.IsConnectedWhenOpened());
    int rate = 0;
    ASSERT_TRUE(editor.GetEnum(1, rate));
    EXPECT_EQ(rate, 1000000);
    EXPECT_EQ(editor.GetDriveAddress(), kOldNode);

    ASSERT_TRUE(editor.ChangeInt(0, kNewNode));
    ASSERT_TRUE(editor.ChangeEnum(1, 500000));
    node->ClearHeard();
    ASSERT_TRUE(editor.Apply()) << [&] {
        std::string error;
        editor.GetError(error);
        return error;
    }();

    // The drive took the bit rate in kbit/s, then the node id, then the
    // communication reset, all at its old node id.
    const std::vector<Heard> commands = Commands();
    ASSERT_GE(commands.size(), 3u) << [&] {
        std::string heard;
        for (const auto& c : commands) {
            heard += "\n" + std::to_string(c.id) + ":";
            for (auto b : c.head)
                heard += " " + std::to_string(b);
        }
        return heard;
    }();
    EXPECT_EQ(commands[0].id, 0x600u + kOldNode);
    EXPECT_EQ(commands[0].head, (std::vector<std::uint8_t>{0x00, 0x21, 0x00, 0xF4, 0x01}));
    EXPECT_EQ(commands[1].id, 0x600u + kOldNode);
    EXPECT_EQ(commands[1].head, (std::vector<std::uint8_t>{0x0B, 0x10, 0x00, kNewNode, 0x00}));
    EXPECT_EQ(commands[2].id, 0u);
    EXPECT_EQ(commands[2].head, (std::vector<std::uint8_t>{0x82, kOldNode}));
    EXPECT_EQ(node->NodeId(), kNewNode);
    EXPECT_EQ(node->BitRate(), 500000);

    // The server addresses node 5 at 500 kbit/s from now on, and a read over
    // the reopened channel succeeds.
    LONG address = 0;
    ASSERT_EQ(pellix->GetDriveAddress(&address), S_OK);
    EXPECT_EQ(address, kNewNode);
    EXPECT_EQ(channel.GetBitRate(), 500000);
    node->ClearHeard();
    EXPECT_EQ(Read(kNodeId), std::optional<int>(kNewNode));
    EXPECT_EQ(Read(kBitRate), std::optional<int>(500));
    bool heardAtNewNode = false;
    for (const auto& frame : node->HeardFrames())
        heardAtNewNode = heardAtNewNode || frame.id == 0x600u + kNewNode;
    EXPECT_TRUE(heardAtNewNode);
    EXPECT_TRUE(adapter->IsConnected());

    EXPECT_EQ(static_cast<int>(app->GetProfileInt(ConnectProfileSection, ProfileKeyDriveAddress, -1)), kNewNode);
    EXPECT_EQ(app->GetProfileString(ConnectProfileSection, ProfileKeySerialPort, ""), "0");
    EXPECT_EQ(app->GetProfileString(ConnectProfileSection, ProfileKeyBaudRate, ""), "500");
}

}  // namespace
