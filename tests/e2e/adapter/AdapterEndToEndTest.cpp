// The drive adapter with the real server and the simulated drive: the
// channel set-up and connection, parameter access, verified messages the
// drive answers late or refuses, a table transfer in both modes, the bridge
// state and the user storage area.

#include "AdapterRig.h"

#include "app/model/DriveModel.h"
#include "app/model/host/RS485Channel.h"
#include "app/model/motion/StorageAreaImage.h"
#include "app/model/transfer/StorageAreaLoader.h"
#include "app/model/transfer/TableTransfer.h"
#include "app/model/transfer/TransferRegistration.h"
#include "tools/drivesim/SimTypes.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace adapterrig;

TEST(AdapterEndToEnd, ConnectsAndMovesParametersBetweenTheServerAndTheDrive)
{
    AdapterRig rig;
    kv_drive::COMDriveAdapter& adapter = *rig.adapter;
    EXPECT_FALSE(adapter.IsConnected());
    ASSERT_TRUE(adapter.ApplyChannel());
    ASSERT_TRUE(adapter.Connect());
    EXPECT_TRUE(adapter.IsConnected());
    EXPECT_FALSE(adapter.IsCanInterface());

    // A typed set and a verified write reach the drive's image.
    auto before = rig.Sim().BlockImages();
    ASSERT_TRUE(adapter.SetParameterValueInt(kGearInputCount, 0xABCD));
    EXPECT_TRUE(adapter.WriteParameterToDrive(kGearInputCount, true));
    EXPECT_TRUE(rig.Landed(before, 0xABCD));

    // A plain write reaches it too (a verified read queued after it is
    // answered after it).
    before = rig.Sim().BlockImages();
    ASSERT_TRUE(adapter.SetParameterValueInt(kGearInputCount, 0x2B3C));
    EXPECT_TRUE(adapter.WriteParameterToDrive(kGearInputCount, false));
    EXPECT_TRUE(adapter.ReadParameterFromDrive(kGearInputCount, true));
    EXPECT_TRUE(rig.Landed(before, 0x2B3C));
    int value = 0;
    EXPECT_TRUE(adapter.GetParameterValueInt(kGearInputCount, value));
    EXPECT_EQ(value, 0x2B3C);

    // A value changed in the drive comes into the server by a verified read,
    // and a plain read followed by a settled link.
    drivesim::DriveProfile profile = rig.Profile();
    profile.serialNumber = "77001-12345";
    profile.Apply(rig.Sim());
    EXPECT_TRUE(adapter.ReadParameterFromDrive(kSerialNumber, true));
    std::string text;
    EXPECT_TRUE(adapter.GetParameterString(kSerialNumber, text));
    EXPECT_EQ(text, "77001-12345");
    profile.serialNumber = "55555-00001";
    profile.Apply(rig.Sim());
    EXPECT_TRUE(adapter.ReadParameterFromDrive(kSerialNumber, false));
    ASSERT_TRUE(rig.Settle(kGearInputCount));
    EXPECT_TRUE(adapter.GetParameterString(kSerialNumber, text));
    EXPECT_EQ(text, "55555-00001");

    adapter.Disconnect();
    EXPECT_FALSE(adapter.IsConnected());
    // No drive: writes and reads succeed without traffic.
    const auto requests = rig.Sim().Stats().requests;
    EXPECT_TRUE(adapter.WriteParameterToDrive(kGearInputCount, true));
    EXPECT_TRUE(adapter.ReadParameterFromDrive(kGearInputCount, true));
    EXPECT_EQ(rig.Sim().Stats().requests, requests);
}

TEST(AdapterEndToEnd, AVerifiedWriteAnsweredLateOrRefusedIsAFailure)
{
    AdapterRig rig;
    ASSERT_TRUE(rig.Connect());
    kv_drive::COMDriveAdapter& adapter = *rig.adapter;
    ASSERT_TRUE(adapter.SetParameterValueInt(kGearInputCount, 0x1111));

    // Answered well after the adapter's budget, within the server's reply
    // time-out (made long, so that the server does not try again).
    ASSERT_EQ(rig.pellix->ExtendTimeOut(), S_OK);
    rig.Sim().QueueFault(drivesim::Fault{drivesim::FaultKind::LateReply, 1000});
    EXPECT_FALSE(adapter.WriteParameterToDrive(kGearInputCount, true));
    ASSERT_TRUE(rig.Settle());
    ASSERT_EQ(rig.pellix->SetNormalTimeOut(), S_OK);

    // Refused with a status other than success on every try.
    for (int i = 0; i < 3; ++i)
        rig.Sim().QueueFault(drivesim::Fault{drivesim::FaultKind::Status, drivesim::kStatusRefused});
    EXPECT_FALSE(adapter.WriteParameterToDrive(kGearInputCount, true));
    ASSERT_TRUE(rig.Settle());

    // And the next one goes through again.
    EXPECT_TRUE(adapter.WriteParameterToDrive(kGearInputCount, true));
}

// A transfer of one class with one field: the gearing input count.
class GearRecord {
public:
    int32_t GetInput() const { return m_input; }
    void SetInput(int32_t input) { m_input = input; }
    bool Equals(const GearRecord& o) const { return m_input == o.m_input; }
    void CopyFrom(const GearRecord& o) { m_input = o.m_input; }

private:
    int32_t m_input = 0;
};

const std::array<qvx_drive::TransferField<GearRecord>, 1> kGearFields = {
    qvx_drive::MakeField<&GearRecord::GetInput, &GearRecord::SetInput>(kGearInputCount, qvx_drive::FieldType::kInt),
};

class GearTransfer : public qvx_drive::TableTransfer {
public:
    GearTransfer(qvx_drive::IParamTransfer* params, GearRecord* drive, GearRecord* edited)
        : TableTransfer(params, nullptr, nullptr)
    {
        Bind(drive, edited, kGearFields);
        SetParameterClasses({0x5F});
    }
};

TEST(AdapterEndToEnd, ATransferWrittenPerParameterOrAsABlockLandsInTheDriveAndReadsBackIntoBothModels)
{
    AdapterRig rig;
    ASSERT_TRUE(rig.Connect());
    GearRecord drive, edited;
    GearTransfer transfer(rig.adapter.get(), &drive, &edited);

    for (const bool perParameter : {true, false}) {
        SCOPED_TRACE(perParameter ? "per parameter" : "block");
        const std::uint16_t value = perParameter ? 0x3456 : 0x4567;
        edited.SetInput(value);
        const auto before = rig.Sim().BlockImages();
        EXPECT_TRUE(transfer.WriteToDrive(perParameter, true));
        EXPECT_TRUE(rig.Landed(before, value));
        EXPECT_EQ(drive.GetInput(), value);
        EXPECT_EQ(edited.GetInput(), value);
    }
}

TEST(AdapterEndToEnd, TheBridgeStateIsBitZeroOfTheDrivesStatusBlock)
{
    AdapterRig rig;
    ASSERT_TRUE(rig.Connect());
    // The status block, as the drive lays it out: its first word first.
    const std::uint16_t index = rig.SerialIndexOf(0x400D0000);
    ASSERT_NE(index, 0);
    for (const std::uint8_t status : {std::uint8_t{0x01}, std::uint8_t{0x10}}) {
        SCOPED_TRACE(static_cast<int>(status));
        std::vector<std::uint8_t> image = rig.Sim().GetBlockImage(index).value_or(std::vector<std::uint8_t>{});
        ASSERT_GE(image.size(), 4u);
        image[0] = status;
        rig.Sim().SetBlockImage(index, image);
        EXPECT_EQ(rig.adapter->GetBridgeState(), (status & 1) != 0);
    }
}

TEST(AdapterEndToEnd, TheUserStorageAreaIsStoredAndLoadedThroughTheStorageAreaLoader)
{
    AdapterRig rig(512);
    ASSERT_TRUE(rig.Connect());
    // The control board's values, with the user storage size, from the drive;
    // the control board transfer takes the size into the drive-values model.
    qvx_drive::RegisterTransferFactories();
    ASSERT_TRUE(rig.adapter->ReadParameterFromDrive(0x40230000, true));
    qvx_drive::IDataRequester* requester = rig.adapter.get();
    EXPECT_EQ(rig.adapter->GetStorageSize(0), 512);
    EXPECT_EQ(rig.adapter->GetStorageSize(1), 56);

    qvx_sam::StorageAreaImage image;
    image.SetElementType(1);
    qvx_sam::RecordQuery query{1, 1, 0x00010203, 0};
    image.Records().PutItem(query, {'a', 'b', 'c', 0});
    qvx_sam::RecordQuery second{2, 1, 0x0A0B0C0D, 0};
    image.Records().PutItem(second, {'x', 0});
    kv_drive::StorageAreaLoader store(requester, &image);
    ASSERT_TRUE(store.Store());
    EXPECT_FALSE(rig.Storage().UserMemory().empty());

    qvx_sam::StorageAreaImage fresh;
    kv_drive::StorageAreaLoader load(requester, &fresh);
    ASSERT_TRUE(load.Load());
    EXPECT_EQ(fresh.Records().Count(), 2u);
    std::span<const uint8_t> item;
    qvx_sam::RecordQuery ask{1, 1, 0x00010203, 0};
    ASSERT_TRUE(fresh.Records().GetSingleItem(ask, item));
    EXPECT_EQ(std::vector<uint8_t>(item.begin(), item.end()), (std::vector<uint8_t>{'a', 'b', 'c', 0}));
    qvx_sam::RecordQuery askSecond{2, 1, 0x0A0B0C0D, 0};
    ASSERT_TRUE(fresh.Records().GetSingleItem(askSecond, item));
    EXPECT_EQ(std::vector<uint8_t>(item.begin(), item.end()), (std::vector<uint8_t>{'x', 0}));
}

}  // namespace

namespace {

TEST(AdapterEndToEnd, AnRs485AddressSetThroughTheAdapterAddressesTheDrive)
{
    // A two-wire line: the simulated drive's pty echoes what it receives.
    drivesim::DriveProfile profile;
    drivesim::DriveSimulator sim({.rs485Echo = true});
    profile.Apply(sim);
    const std::string port = sim.StartPty();
    CComPtr<IPellix> pellix;
    ASSERT_EQ(qvx::com::CreateComObject<CPellix>(&pellix), S_OK);
    {
        VirtualDriveClock clock;
        kv_drive::COMDriveAdapter adapter(pellix.p, nullptr, &clock);
        qvx_host::RS485Channel channel;
        channel.SetPortName(port);
        adapter.SetChannel(&channel);
        ASSERT_TRUE(adapter.ApplyChannel());
        ASSERT_TRUE(adapter.Connect());
        ASSERT_TRUE(adapter.SetDriveAddress(0x15));
        EXPECT_EQ(adapter.GetDriveAddress(), 0x15);
        int cached = 0;
        EXPECT_TRUE(adapter.GetParameterValueInt(2, cached));
        EXPECT_EQ(cached, 0x15);

        sim.ClearJournal();
        EXPECT_TRUE(adapter.ReadParameterFromDrive(kSerialNumber, true));
        const auto journal = sim.Journal();
        ASSERT_FALSE(journal.empty());
        for (const drivesim::JournalEntry& entry : journal)
            EXPECT_EQ(entry.request.address, 0x15);
        qvx_drive::ReleaseDriveModels(static_cast<qvx_drive::IDataRequester*>(&adapter));
    }
    pellix.Release();  // the object's thread ends before the simulator goes
}

}  // namespace
