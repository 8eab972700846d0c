// The drive adapter with the real server and the simulated drive: the
// channel set-up and connection, parameter access, verified messages the
// drive answers late or refuses, a table transfer in both modes, the bridge
// state and the user storage area.

#include "AdapterRig.h"

#include "app/model/CurrentIndicationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/MonitoringSection.h"
#include "app/model/MotionSection.h"
#include "app/model/PhaseDetectSettings.h"
#include "app/model/PowerBoard.h"
#include "app/model/PowerStageSection.h"
#include "app/model/host/RS485Channel.h"
#include "app/model/motion/StorageAreaImage.h"
#include "app/model/transfer/CurrentIndicationTransfer.h"
#include "app/model/transfer/PhaseDetectTransfer.h"
#include "app/model/transfer/StorageAreaLoader.h"
#include "app/model/transfer/TableTransfer.h"
#include "app/model/transfer/TransferRegistration.h"
#include "tools/drivesim/BlockCatalog.h"
#include "tools/drivesim/SimTypes.h"
#include "tools/drivesim/SimulatedDrive.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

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
        // A verified write waits the adapter's short budget for its answer,
        // which a loaded machine can miss; a user would write again.
        bool written = false;
        for (int attempt = 0; attempt < 3 && !written; ++attempt)
            written = transfer.WriteToDrive(perParameter, true);
        EXPECT_TRUE(written);
        EXPECT_TRUE(rig.Landed(before, value));
        EXPECT_EQ(drive.GetInput(), value);
        EXPECT_EQ(edited.GetInput(), value);
    }
}

// Two velocity loop gains, sent as they stand: the server turns them into
// the drive's fixed point.
class GainRecord {
public:
    double GetProportional() const { return m_proportional; }
    void SetProportional(double value) { m_proportional = value; }
    double GetIntegral() const { return m_integral; }
    void SetIntegral(double value) { m_integral = value; }
    bool Equals(const GainRecord& o) const { return m_proportional == o.m_proportional && m_integral == o.m_integral; }
    void CopyFrom(const GainRecord& o) { *this = o; }

private:
    double m_proportional = 0.0;
    double m_integral = 0.0;
};

const std::array<qvx_drive::TransferField<GainRecord>, 2> kGainFields = {
    qvx_drive::MakeField<&GainRecord::GetProportional, &GainRecord::SetProportional>(0x1F0002,
                                                                                     qvx_drive::FieldType::kDouble),
    qvx_drive::MakeField<&GainRecord::GetIntegral, &GainRecord::SetIntegral>(0x1F0003, qvx_drive::FieldType::kDouble),
};

class GainTransfer : public qvx_drive::TableTransfer {
public:
    GainTransfer(qvx_drive::IParamTransfer* params, GainRecord* drive, GainRecord* edited)
        : TableTransfer(params, nullptr, nullptr)
    {
        Bind(drive, edited, kGainFields);
        SetParameterClasses({0x1F});
    }
};

// The little-endian value of field `subIndex` of the drive's block at
// `index`, where the simulator's own table of the block puts it.
std::int64_t DriveField(drivesim::DriveSimulator& sim, std::uint16_t index, std::uint8_t subIndex)
{
    const std::optional<drivesim::CatalogBlock> block = drivesim::FindCatalogBlock(index);
    const drivesim::CatalogLayout* layout = block ? block->LayoutAt(54) : nullptr;
    const std::optional<drivesim::CatalogField> field = layout ? drivesim::FieldAt(*layout, subIndex) : std::nullopt;
    const std::vector<std::uint8_t> image = sim.GetBlockImage(index).value_or(std::vector<std::uint8_t>{});
    if (!field || field->offset + field->bytes > image.size())
        return -1;
    std::int64_t value = 0;
    for (std::size_t i = 0; i < field->bytes; ++i)
        value |= static_cast<std::int64_t>(image[field->offset + i]) << (8 * i);
    return value;
}

// Values whose units differ between the program and the drive land in the
// drive's image as the drive holds them: currents in amperes as fractions
// of the drive's peak rating (20 A: 0.025 of full scale an ampere), times
// in seconds as milliseconds or as counts of the switching period, loop
// gains in fixed point.
TEST(AdapterEndToEnd, ValuesThatAreScaledOnTheWayLandInTheDrivesOwnUnits)
{
    AdapterRig rig;
    ASSERT_TRUE(rig.Connect());
    ASSERT_TRUE(rig.ReadFromDrive(0x40190000));  // the power board's ratings
    qvx_drive::DriveModel drive;
    qvx_drive::DriveModel edited;
    for (qvx_drive::DriveModel* model : {&drive, &edited}) {
        model->GetPowerStage().GetPowerBoard().SetRatedPeakCurrent(20.0);
        model->GetPowerStage().GetPowerBoard().SetSwitchingFrequency(8000.0);
    }

    qvx_drive::CurrentIndicationSettings& limits = edited.GetMonitoring().GetCurrentIndication();
    limits.SetPeakCurrentLimit(10.0);
    limits.SetContinuousCurrentLimit(5.0);
    limits.SetPeakHoldTime(2.5);
    limits.SetTransitionTime(0.125);
    qvx_drive::CurrentIndicationTransfer current(rig.adapter.get(), &drive, &edited);
    EXPECT_TRUE(current.WriteToDrive(true, true));

    qvx_drive::PhaseDetectSettings& phase = edited.GetMotion().GetPhaseDetect();
    phase.SetMaximumCurrent(5.0);
    phase.SetMaximumTime(0.5);
    qvx_drive::PhaseDetectTransfer phaseDetect(rig.adapter.get(), &drive, &edited);
    EXPECT_TRUE(phaseDetect.WriteToDrive(true, true));

    GainRecord driveGains, editedGains;
    editedGains.SetProportional(2.75);
    editedGains.SetIntegral(0.25);
    GainTransfer gains(rig.adapter.get(), &driveGains, &editedGains);
    EXPECT_TRUE(gains.WriteToDrive(true, true));

    struct Case {
        const char* name;
        std::uint16_t index;
        std::uint8_t subIndex;
        std::int64_t raw;
    };
    const Case cases[] = {
        {"peak current limit 10 A", 0x34, 4, 0x1000},      {"peak hold time 2.5 s", 0x34, 5, 2500},
        {"continuous current limit 5 A", 0x34, 6, 0x0800}, {"transition time 0.125 s", 0x34, 7, 125},
        {"phase detection current 5 A", 0x32, 2, 0x2000},  {"phase detection time 0.5 s at 8 kHz", 0x32, 3, 4000},
        {"proportional gain 2.75", 0x36, 3, 0x2C000},      {"integral gain 0.25", 0x36, 4, 0x40000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DriveField(rig.Sim(), c.index, c.subIndex), c.raw) << c.name;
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
    ASSERT_TRUE(rig.ReadFromDrive(0x40230000));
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
    // The profile's images alone, on a line that echoes: the test looks at
    // the address the drive answers at.
    drivesim::DriveSetup setup = drivesim::DriveSetup::ProfileOnly({});
    setup.simulator.rs485Echo = true;
    drivesim::SimulatedDrive drive(std::move(setup));
    drivesim::DriveSimulator& sim = drive.Sim();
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
