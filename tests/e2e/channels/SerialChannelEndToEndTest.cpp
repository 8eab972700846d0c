// The RS-232 channel editor on a drive connected over a pty, through the real
// server object: an address change reaches the drive with a verified link
// write, the link goes on at the new address, and the profile remembers it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AdapterRig.h"
#include "ChannelFixture.h"
#include "app/connection/RS232ChannelEditor.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/texts/ConnectionTexts.h"
#include "platform/ui/WinApp.h"

namespace {

constexpr std::uint16_t kSerialLinkBlock = 0x05;

class SerialChannelEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        setenv("QVX_REGISTRY_DIR", folder.path().toLocal8Bit().constData(), 1);
        app = std::make_unique<CWinApp>("Kavelin");
        app->SetRegistryKey("Quivex");
        services.pellix = rig.pellix;
        services.adapter = rig.adapter.get();
        port = rig.channel.GetPortName();
        ChannelEditor::SetPortProbe([this](std::vector<std::string>& ports) { ports = {port}; });
        ASSERT_TRUE(rig.Connect());
    }
    void TearDown() override
    {
        ChannelEditor::SetPortProbe({});
        services.adapter = nullptr;
        app.reset();
        unsetenv("QVX_REGISTRY_DIR");
    }
    // The drive address the newest frame to the drive carried.
    int LastFrameAddress()
    {
        const auto journal = rig.Sim().Journal();
        return journal.empty() ? -1 : journal.back().request.address;
    }

    QTemporaryDir folder;
    std::unique_ptr<CWinApp> app;
    adapterrig::AdapterRig rig;
    channel_test::AdapterServices services;
    std::string port;
};

TEST_F(SerialChannelEndToEnd, ANewAddressReachesTheDriveAndTheLinkGoesOnAtIt)
{
    ASSERT_TRUE(rig.Settle());
    const int before = LastFrameAddress();
    ASSERT_EQ(before, 63);
    // From here on the drive answers only at its own address, the one its
    // serial link block holds: 63 at 115200 baud (code 4).
    rig.Sim().SetBlockImage(kSerialLinkBlock, {63, 0, 4, 0, 63, 0, 0, 0});
    rig.Sim().SetDriveAddress(static_cast<std::uint8_t>(before));
    rig.Sim().FollowLinkBlock(drivesim::DriveSimulator::LinkKind::Rs232);
    // The server holds what the drive holds.
    ASSERT_TRUE(rig.Settle(0x40000000));

    RS232ChannelEditor editor;
    editor.SetChannel(&rig.channel);
    ASSERT_TRUE(editor.Open());
    ASSERT_TRUE(editor.IsConnectedWhenOpened());
    EXPECT_EQ(rig.channel.GetPortName(), port);
    EXPECT_EQ(editor.GetDriveAddress(), 63);
    EXPECT_EQ(rig.channel.GetBaudRate(), 115200);

    ASSERT_TRUE(editor.ChangeInt(0, 5));
    const std::size_t mark = rig.Sim().Journal().size();
    ASSERT_TRUE(editor.Apply()) << [&] {
        std::string error;
        editor.GetError(error);
        for (const auto& entry : rig.Sim().Journal())
            error += "\n" + std::to_string(entry.request.address) + " op " + std::to_string(entry.request.operation) +
                     " index " + std::to_string(entry.request.index) + " words " + std::to_string(entry.request.words);
        return error;
    }();

    // The drive took a write of its serial link block holding the address.
    bool written = false;
    const auto journal = rig.Sim().Journal();
    for (std::size_t i = mark; i < journal.size(); ++i) {
        const auto& request = journal[i].request;
        if (request.operation == 2 && request.data.size() >= 2 && request.data[0] == 5 && request.data[1] == 0)
            written = true;
    }
    EXPECT_TRUE(written);

    // The server addresses the drive at 5 from now on, and a read succeeds.
    LONG address = 0;
    ASSERT_EQ(rig.pellix->GetDriveAddress(&address), S_OK);
    EXPECT_EQ(address, 5);
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(LastFrameAddress(), 5);
    EXPECT_EQ(rig.Sim().GetDriveAddress(), std::optional<std::uint8_t>(5));
    // Nothing answers at the old address any more.
    ASSERT_EQ(rig.pellix->SetDriveAddress(before), S_OK);
    ULONG handle = 0, status = 0, sent = 0;
    LONG queued = 0;
    ASSERT_EQ(rig.pellix->ReadParameterVerifiedFromDrive(adapterrig::kSerialNumber, &handle, &queued), S_OK);
    ASSERT_EQ(queued, 1);
    ASSERT_EQ(rig.pellix->MessageVerifiedSentStatus(handle, &status, 2000, &sent), S_OK);
    EXPECT_FALSE(sent == 1 && status == 1);
    ASSERT_EQ(rig.pellix->SetDriveAddress(5), S_OK);
    EXPECT_TRUE(rig.Settle());
    EXPECT_TRUE(rig.adapter->IsConnected());
    EXPECT_EQ(static_cast<int>(app->GetProfileInt(ConnectProfileSection, ProfileKeyDriveAddress, -1)), 5);
    EXPECT_EQ(app->GetProfileString(ConnectProfileSection, ProfileKeySerialPort, ""), port);
    EXPECT_EQ(app->GetProfileString(ConnectProfileSection, ProfileKeyBaudRate, ""), "115200");
}

}  // namespace
