// The stored user units and the stored set-up data against the drive
// simulator's own images at the levels where their layouts change: a read
// brings the drive's factory values, a written value sends the set the
// drive's checksum check accepts, a reply with a wrong checksum changes
// nothing, and the factory values of the store reset both blocks.

#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "server/blocks/StoredSetupSoftwareData.h"
#include "server/blocks/StoredUserUnits.h"
#include "server/link/TicketStatus.h"
#include "tests/e2e/session/BlockSession.h"

namespace {

using namespace sessionrig;

constexpr std::uint16_t kUnitsIndex = 0xE2;
constexpr std::uint16_t kSetupIndex = 0xE1;

// The data of every write the drive took for `index`.
std::vector<Bytes> Writes(drivesim::DriveSimulator& sim, std::uint16_t index)
{
    std::vector<Bytes> data;
    for (const drivesim::JournalEntry& entry : sim.Journal())
        if (entry.request.index == index && entry.request.operation == drivesim::kOperationWrite)
            data.push_back(entry.request.data);
    return data;
}

// Every value of the ids the applied layout carries but the checksum word,
// doubles and floats as their bits, texts as they are.
std::map<std::uint32_t, std::string> CarriedValues(CParameterData& block, std::uint32_t crcId)
{
    std::map<std::uint32_t, std::string> values;
    for (const auto& [id, entry] : block.Entries()) {
        if (entry.address == 0 || id == crcId)
            continue;
        double d = 0.0;
        float f = 0.0f;
        std::string text;
        std::uint32_t raw = 0;
        if (entry.binding.wireType == wire::kText && block.GetTextValue(id, text) == kBlockOk)
            values[id] = "text " + text;
        else if (entry.binding.wireType == wire::kDouble && block.GetDoubleValue(id, d) == kBlockOk)
            values[id] = "double " + std::to_string(std::bit_cast<std::uint64_t>(d));
        else if (entry.binding.wireType == wire::kFloat && block.GetFloatValue(id, f) == kBlockOk)
            values[id] = "float " + std::to_string(std::bit_cast<std::uint32_t>(f));
        else if (block.GetRawValue(id, raw) == kBlockOk)
            values[id] = "word " + std::to_string(raw);
        else
            values[id] = "(no value)";
    }
    return values;
}

struct Level {
    std::uint32_t drive;
    std::uint32_t unitsBytes;
    std::uint32_t setupBytes;
    bool checked;
};

}  // namespace

TEST(StoredUnitsAndSetup, ReadWriteChecksumAndDefaultsAgainstTheDrive)
{
    const Level levels[] = {
        {1, 282, 14, false},  {7, 510, 212, true},  {24, 466, 232, true},
        {30, 466, 232, true}, {53, 510, 256, true}, {54, 510, 256, true},
    };
    for (const Level& level : levels) {
        SCOPED_TRACE("level " + std::to_string(level.drive));
        SessionRig rig(ProfileOfLevel(level.drive));
        ASSERT_EQ(rig.SetupCode(), 0);
        ASSERT_TRUE(rig.Connect());
        CDriveParameterStore& store = rig.Store();
        ASSERT_EQ(store.GetRequestDescriptor(1, CStoredUserUnits::kBlockId).address, kUnitsIndex);
        ASSERT_EQ(store.GetRequestDescriptor(1, CStoredSetupSoftwareData::kBlockId).address, kSetupIndex);
        EXPECT_EQ(store.GetDataSize(CStoredUserUnits::kBlockId), level.unitsBytes);
        EXPECT_EQ(store.GetDataSize(CStoredSetupSoftwareData::kBlockId), level.setupBytes);

        // The drive's factory values replace whatever the store held; they
        // are the server's own factory values, written down independently.
        std::map<std::uint32_t, std::string> factoryUnits;
        std::map<std::uint32_t, std::string> factorySetup;
        {
            std::lock_guard guard(store.StoreLock());
            factoryUnits = CarriedValues(store.storedUserUnits, CStoredUserUnits::kCrcId);
            factorySetup = CarriedValues(store.storedSetupSoftwareData, CStoredSetupSoftwareData::kCrcId);
            store.storedUserUnits.userPositionUnit = 0x707;
            store.storedUserUnits.loadPositionAndVelocityLabels = "scrambled";
            store.storedUserUnits.loadPositionScaleFactor = 9.5;
            store.storedSetupSoftwareData.nominalBusVoltage = 2.0f;
            store.storedSetupSoftwareData.analogOutputSignal = 7;
        }
        ASSERT_TRUE(ReadBlock(rig, CStoredUserUnits::kBlockId));
        ASSERT_TRUE(ReadBlock(rig, CStoredSetupSoftwareData::kBlockId));
        {
            std::lock_guard guard(store.StoreLock());
            EXPECT_EQ(CarriedValues(store.storedUserUnits, CStoredUserUnits::kCrcId), factoryUnits);
            EXPECT_EQ(CarriedValues(store.storedSetupSoftwareData, CStoredSetupSoftwareData::kCrcId), factorySetup);
            EXPECT_EQ(store.storedUserUnits.loadPositionAndVelocityLabels, "Load Distance   Load Velocity   ");
            EXPECT_EQ(store.storedSetupSoftwareData.nominalBusVoltage, 350.5f);
        }

        // One written value sends the set; the drive's check passes, and the
        // checksum member holds the checksum with its bytes swapped.
        rig.Sim().ClearJournal();
        ASSERT_EQ(store.SetParameterValueInt(0x1D0003, 0x404), PARAMETER_OK);
        ASSERT_EQ(store.SetParameterValueInt(0x240002, 5), PARAMETER_OK);
        ASSERT_TRUE(WriteBlock(rig, 0x1D0003));
        ASSERT_TRUE(WriteBlock(rig, 0x240002));
        const std::vector<Bytes> units = Writes(rig.Sim(), kUnitsIndex);
        const std::vector<Bytes> setup = Writes(rig.Sim(), kSetupIndex);
        ASSERT_EQ(units.size(), 1u);
        ASSERT_EQ(setup.size(), 1u);
        if (level.checked) {
            ASSERT_EQ(units[0].size(), level.unitsBytes);
            ASSERT_EQ(setup[0].size(), level.setupBytes);
            std::map<std::uint16_t, std::uint16_t> residues;
            for (const drivesim::ImageCheck& check : rig.Sim().ImageChecks())
                residues[check.index] = check.residue;
            ASSERT_EQ(residues.count(kUnitsIndex), 1u);
            ASSERT_EQ(residues.count(kSetupIndex), 1u);
            EXPECT_EQ(residues[kUnitsIndex], 0u);
            EXPECT_EQ(residues[kSetupIndex], 0u);
            std::lock_guard guard(store.StoreLock());
            EXPECT_EQ(store.storedUserUnits.GetCrcValue(),
                      static_cast<std::uint32_t>(units[0][units[0].size() - 2] | (units[0].back() << 8)));
            EXPECT_EQ(store.storedSetupSoftwareData.GetCrcValue(),
                      static_cast<std::uint32_t>(setup[0][setup[0].size() - 2] | (setup[0].back() << 8)));
        } else {
            // Without a checksum a value's request carries the fields up to
            // its own: four unit codes; two floats and the configurator.
            ASSERT_EQ(units[0].size(), 8u);
            ASSERT_EQ(setup[0].size(), 10u);
        }
        EXPECT_EQ(units[0][6] | (units[0][7] << 8), level.drive < 24 ? 0x404 : 0x101);
        EXPECT_EQ(rig.Sim().GetBlockImage(kUnitsIndex).value_or(Bytes{}).size(), level.unitsBytes);

        // A reply whose checksum is wrong: event 6 with value 0, status 16,
        // and no member changes.
        if (level.checked) {
            std::map<std::uint32_t, std::string> unitsBefore;
            std::map<std::uint32_t, std::string> setupBefore;
            {
                std::lock_guard guard(store.StoreLock());
                store.storedUserUnits.userTemperatureLabel = "kept";
                store.storedSetupSoftwareData.auxEncoderLabel = "kept too";
                store.storedSetupSoftwareData.nominalBusVoltage = 3.0f;
                unitsBefore = CarriedValues(store.storedUserUnits, CStoredUserUnits::kCrcId);
                setupBefore = CarriedValues(store.storedSetupSoftwareData, CStoredSetupSoftwareData::kCrcId);
            }
            for (const auto& [index, blockId] : {std::pair{kUnitsIndex, CStoredUserUnits::kBlockId},
                                                 std::pair{kSetupIndex, CStoredSetupSoftwareData::kBlockId}}) {
                rig.Sim().SetReplyChecksum(index, drivesim::ReplyChecksum::Wrong);
                std::uint32_t ticket = 0;
                std::int32_t status = 0;
                ASSERT_TRUE(rig.Session().QueueVerifiedRead(blockId, &ticket));
                ASSERT_TRUE(rig.Session().WaitTicket(ticket, 20s, &status));
                EXPECT_EQ(status, ticket_status::kBlockChecksum);
                rig.Sim().SetReplyChecksum(index, drivesim::ReplyChecksum::Sealed);
            }
            ASSERT_TRUE(rig.Events().WaitForEvents(2));
            for (const Event& event : rig.Events().Events()) {
                EXPECT_EQ(event, (Event{PARAMETER_DATA_CRC_FAILED_EVENT, 0}));
            }
            std::lock_guard guard(store.StoreLock());
            EXPECT_EQ(CarriedValues(store.storedUserUnits, CStoredUserUnits::kCrcId), unitsBefore);
            EXPECT_EQ(CarriedValues(store.storedSetupSoftwareData, CStoredSetupSoftwareData::kCrcId), setupBefore);
            EXPECT_EQ(store.storedUserUnits.userTemperatureLabel, "kept");
        } else {
            EXPECT_TRUE(rig.Events().Events().empty());
        }

        // The store's factory values reset both blocks.
        {
            std::lock_guard guard(store.StoreLock());
            store.LoadEpromParametersDefaults();
            EXPECT_EQ(CarriedValues(store.storedUserUnits, CStoredUserUnits::kCrcId), factoryUnits);
            EXPECT_EQ(CarriedValues(store.storedSetupSoftwareData, CStoredSetupSoftwareData::kCrcId), factorySetup);
        }
        EXPECT_EQ(rig.Session().Disconnect(), 1);
    }
}
