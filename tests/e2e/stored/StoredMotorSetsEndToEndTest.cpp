// The encoder data and the two stored motor sets against the drive
// simulator's own images at the levels where their layouts change: a read
// brings the drive's values into the members, a written value sends the set
// the drive's checksum check accepts, a reply with a wrong checksum changes
// nothing, one whose checksum word is 0x0000 or 0xCDCD is taken unchecked,
// and the factory values of the store reset the three blocks.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "server/blocks/EncoderData.h"
#include "server/blocks/StoredMotorData.h"
#include "server/blocks/StoredMotorData2.h"
#include "server/link/TicketStatus.h"
#include "tests/e2e/session/BlockSession.h"
#include "tools/drivesim/BlockCatalog.h"

namespace {

using namespace sessionrig;

constexpr std::uint16_t kEncoderIndex = 0xE5;
constexpr std::uint16_t kMotorIndex = 0xE3;
constexpr std::uint16_t kMotor2Index = 0xE4;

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
// floats as their bits, texts as they are.
std::map<std::uint32_t, std::string> CarriedValues(CParameterData& block, std::uint32_t crcId)
{
    std::map<std::uint32_t, std::string> values;
    for (const auto& [id, entry] : block.Entries()) {
        if (entry.address == 0 || id == crcId)
            continue;
        float f = 0.0f;
        std::string text;
        std::uint32_t raw = 0;
        if (entry.binding.wireType == wire::kText && block.GetTextValue(id, text) == kBlockOk)
            values[id] = "text " + text;
        else if (entry.binding.wireType == wire::kFloat && block.GetFloatValue(id, f) == kBlockOk)
            values[id] = "float " + std::to_string(std::bit_cast<std::uint32_t>(f));
        else if (block.GetRawValue(id, raw) == kBlockOk)
            values[id] = "word " + std::to_string(raw);
        else
            values[id] = "(no value)";
    }
    return values;
}

std::uint32_t Word(const Bytes& bytes, std::size_t offset)
{
    return offset + 1 < bytes.size() ? static_cast<std::uint32_t>(bytes[offset] | (bytes[offset + 1] << 8)) : 0xDEAD;
}

struct Level {
    std::uint32_t drive;
    std::uint32_t encoderBytes;
    std::uint32_t motorBytes;
    std::uint32_t motor2Bytes;
    bool checked;
};

struct Set {
    const char* name;
    std::uint16_t index;
    std::uint32_t blockId;
    std::uint32_t crcId;
};

const Set kSets[] = {
    {"encoder data", kEncoderIndex, CEncoderData::kBlockId, 0x180015},
    {"motor data", kMotorIndex, CStoredMotorData::kBlockId, CStoredMotorData::kCrcId},
    {"second motor set", kMotor2Index, CStoredMotorData2::kBlockId, CStoredMotorData2::kCrcId},
};

CParameterData& BlockOf(CDriveParameterStore& store, const Set& set)
{
    if (set.index == kEncoderIndex)
        return store.encoderData;
    if (set.index == kMotorIndex)
        return store.storedMotorData;
    return store.storedMotorData2;
}

// Members a read from the drive must overwrite.
void Scramble(CDriveParameterStore& store)
{
    std::lock_guard guard(store.StoreLock());
    store.encoderData.encoderIndexOffset = 999;
    store.storedMotorData.motorMaximumSpeed = 12.0f;
    store.storedMotorData.tModelXm = 3.0f;
    store.storedMotorData2.motorNumberOfIndices = 3;
    store.storedMotorData2.motorTorqueConstantUnits = "scrambled";
    store.storedMotorData2.phaseAngleErrors[1] = 5;
    store.storedMotorData2.motorMaximumTemperature = 1.0f;
    store.storedMotorData2.resolverCyclesPerRev = 9;
}

}  // namespace

TEST(StoredMotorSets, ReadWriteChecksumAndDefaultsAgainstTheDrive)
{
    const Level levels[] = {
        {1, 8, 232, 248, false},   {7, 256, 452, 496, true},  {30, 256, 452, 482, true}, {36, 256, 510, 510, true},
        {51, 254, 510, 510, true}, {52, 254, 510, 510, true}, {53, 254, 510, 510, true},
    };
    for (const Level& level : levels) {
        SCOPED_TRACE("level " + std::to_string(level.drive));
        SessionRig rig(ProfileOfLevel(level.drive));
        ASSERT_EQ(rig.SetupCode(), 0);
        ASSERT_TRUE(rig.Connect());
        CDriveParameterStore& store = rig.Store();
        const std::uint32_t bytes[] = {level.encoderBytes, level.motorBytes, level.motor2Bytes};
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(kSets[i].name);
            ASSERT_EQ(store.GetRequestDescriptor(1, kSets[i].blockId).address, kSets[i].index);
            EXPECT_EQ(store.GetDataSize(kSets[i].blockId), bytes[i]);
            EXPECT_EQ(rig.Sim().GetBlockImage(kSets[i].index).value_or(Bytes{}).size(), bytes[i]);
        }

        // The drive's own images fill the members: its factory values of
        // the second set, its zero encoder offset and, from level 6, its
        // induction model of the motor.
        Scramble(store);
        for (const Set& set : kSets) {
            ASSERT_TRUE(ReadBlock(rig, set.blockId)) << set.name;
        }
        {
            std::lock_guard guard(store.StoreLock());
            EXPECT_EQ(store.encoderData.encoderIndexOffset, 0);
            EXPECT_EQ(store.storedMotorData.motorMaximumSpeed, 0.0f);
            EXPECT_EQ(store.storedMotorData.tModelXm, level.drive >= 6 ? 0.5f : 3.0f);
            const CStoredMotorData2& motor2 = store.storedMotorData2;
            EXPECT_EQ(motor2.motorTorqueConstantUnits, "N\xB7m/A");
            EXPECT_EQ(motor2.motorMaximumSpeedUnits, "RPM");
            EXPECT_EQ(motor2.motorCommutationType, 1u);
            EXPECT_EQ(motor2.phaseAngleErrors[1], 1820u);
            EXPECT_EQ(motor2.motorNumberOfIndices, 1u);
            EXPECT_EQ(motor2.motorMaximumTemperature, 100.0f);
            EXPECT_EQ(motor2.resolverCyclesPerRev, level.drive >= 53 ? 1u : 9u);
        }

        // One written value sends the set; the drive's check passes, and
        // the checksum member holds the checksum with its bytes swapped.
        rig.Sim().ClearJournal();
        ASSERT_EQ(store.SetParameterValueInt(0x180001, -77), PARAMETER_OK);
        ASSERT_EQ(store.SetParameterValueFloat(0x1E0008, 4500.0f), PARAMETER_OK);
        ASSERT_EQ(store.SetParameterValueInt(0x2D0049, 70000), PARAMETER_OK);
        ASSERT_TRUE(WriteBlock(rig, 0x180001));
        ASSERT_TRUE(WriteBlock(rig, 0x1E0008));
        ASSERT_TRUE(WriteBlock(rig, 0x2D0049));
        std::vector<Bytes> written;
        for (const Set& set : kSets) {
            const std::vector<Bytes> writes = Writes(rig.Sim(), set.index);
            ASSERT_EQ(writes.size(), 1u) << set.name;
            written.push_back(writes[0]);
        }
        // Without a checksum a value's request carries the fields up to its
        // own: offset; two texts and seven floats; the second set up to the
        // index count.
        const std::size_t sizes[] = {level.checked ? level.encoderBytes : 8, level.checked ? level.motorBytes : 92,
                                     level.checked ? level.motor2Bytes : 244};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(written[i].size(), sizes[i]) << kSets[i].name;
        }
        EXPECT_EQ(Word(written[0], 4), 0xFFB3u);  // -77, low word
        float speed = 0.0f;
        std::memcpy(&speed, written[1].data() + 64 + 6 * 4, 4);
        EXPECT_EQ(speed, 4500.0f);
        EXPECT_EQ(Word(written[2], level.drive >= 21 ? 244 : 242), 0xFFFFu);  // the largest word
        if (level.checked) {
            std::map<std::uint16_t, std::uint16_t> residues;
            for (const drivesim::ImageCheck& check : rig.Sim().ImageChecks())
                residues[check.index] = check.residue;
            std::lock_guard guard(store.StoreLock());
            for (std::size_t i = 0; i < 3; ++i) {
                SCOPED_TRACE(kSets[i].name);
                ASSERT_EQ(residues.count(kSets[i].index), 1u);
                EXPECT_EQ(residues[kSets[i].index], 0u);
                std::uint32_t crc = 0;
                ASSERT_EQ(BlockOf(store, kSets[i]).GetRawValue(kSets[i].crcId, crc), kBlockOk);
                EXPECT_EQ(crc, Word(written[i], written[i].size() - 2));
            }
            EXPECT_EQ(store.encoderData.crcValue, Word(written[0], written[0].size() - 2));
            EXPECT_EQ(store.storedMotorData.GetCrcValue(), Word(written[1], written[1].size() - 2));
            EXPECT_EQ(store.storedMotorData2.GetCrcValue(), Word(written[2], written[2].size() - 2));
        }
        EXPECT_TRUE(rig.Events().Events().empty());

        // A read brings the written values back into scrambled members.
        Scramble(store);
        for (const Set& set : kSets) {
            ASSERT_TRUE(ReadBlock(rig, set.blockId)) << set.name;
        }
        {
            std::lock_guard guard(store.StoreLock());
            EXPECT_EQ(store.encoderData.encoderIndexOffset, -77);
            EXPECT_EQ(store.storedMotorData.motorMaximumSpeed, 4500.0f);
            EXPECT_EQ(store.storedMotorData2.motorNumberOfIndices, 65535u);
            EXPECT_EQ(store.storedMotorData2.motorTorqueConstantUnits, "N\xB7m/A");
        }

        if (level.checked) {
            // A reply whose checksum is wrong: event 6 with value 0, status
            // 16, and no member changes.
            Scramble(store);
            std::map<std::uint32_t, std::string> before[3];
            {
                std::lock_guard guard(store.StoreLock());
                for (std::size_t i = 0; i < 3; ++i)
                    before[i] = CarriedValues(BlockOf(store, kSets[i]), kSets[i].crcId);
            }
            for (const Set& set : kSets) {
                rig.Sim().SetReplyChecksum(set.index, drivesim::ReplyChecksum::Wrong);
                std::uint32_t ticket = 0;
                std::int32_t status = 0;
                ASSERT_TRUE(rig.Session().QueueVerifiedRead(set.blockId, &ticket));
                ASSERT_TRUE(rig.Session().WaitTicket(ticket, 20s, &status));
                EXPECT_EQ(status, ticket_status::kBlockChecksum) << set.name;
            }
            ASSERT_TRUE(rig.Events().WaitForEvents(3));
            for (const Event& event : rig.Events().Events()) {
                EXPECT_EQ(event, (Event{PARAMETER_DATA_CRC_FAILED_EVENT, 0}));
            }
            {
                std::lock_guard guard(store.StoreLock());
                for (std::size_t i = 0; i < 3; ++i) {
                    EXPECT_EQ(CarriedValues(BlockOf(store, kSets[i]), kSets[i].crcId), before[i]) << kSets[i].name;
                }
                EXPECT_EQ(store.storedMotorData2.motorTorqueConstantUnits, "scrambled");
            }

            // A checksum word of 0x0000 or 0xCDCD is taken unchecked.
            for (const drivesim::ReplyChecksum kind :
                 {drivesim::ReplyChecksum::Zero, drivesim::ReplyChecksum::FactoryDefault}) {
                Scramble(store);
                for (const Set& set : kSets) {
                    rig.Sim().SetReplyChecksum(set.index, kind);
                    ASSERT_TRUE(ReadBlock(rig, set.blockId)) << set.name;
                }
                std::lock_guard guard(store.StoreLock());
                EXPECT_EQ(store.encoderData.encoderIndexOffset, -77);
                EXPECT_EQ(store.storedMotorData.motorMaximumSpeed, 4500.0f);
                EXPECT_EQ(store.storedMotorData2.motorTorqueConstantUnits, "N\xB7m/A");
                const std::uint32_t word = kind == drivesim::ReplyChecksum::Zero ? 0u : 0xCDCDu;
                EXPECT_EQ(store.storedMotorData2.GetCrcValue(), word);
                EXPECT_EQ(store.storedMotorData.GetCrcValue(), word);
                EXPECT_EQ(store.encoderData.GetCrcValue(), word);
            }
            EXPECT_EQ(rig.Events().Events().size(), 3u);
            for (const Set& set : kSets)
                rig.Sim().SetReplyChecksum(set.index, drivesim::ReplyChecksum::Sealed);
        }

        // The store's factory values reset the three blocks: as a block
        // fresh from its constructor, the motor data keeping its drive texts.
        {
            std::lock_guard guard(store.StoreLock());
            store.storedMotorData.texts1CTo21[0] = "drive text";
            store.LoadEpromParametersDefaults();
            CEncoderData encoder;
            CStoredMotorData motor;
            CStoredMotorData2 motor2;
            encoder.SetDefaults(0, 0, 0);
            motor.texts1CTo21[0] = "drive text";
            for (CParameterData* fresh : std::initializer_list<CParameterData*>{&encoder, &motor, &motor2})
                ApplyFirmwareLevel(*fresh, level.drive);
            EXPECT_EQ(CarriedValues(store.encoderData, 0x180015), CarriedValues(encoder, 0x180015));
            EXPECT_EQ(CarriedValues(store.storedMotorData, CStoredMotorData::kCrcId),
                      CarriedValues(motor, CStoredMotorData::kCrcId));
            EXPECT_EQ(CarriedValues(store.storedMotorData2, CStoredMotorData2::kCrcId),
                      CarriedValues(motor2, CStoredMotorData2::kCrcId));
            EXPECT_EQ(store.encoderData.encoderResolution, 5000);
            EXPECT_EQ(store.storedMotorData.motorManufacturer, "QVX Default Motors");
            EXPECT_EQ(store.storedMotorData2.motorNumberOfIndices, 1u);
            EXPECT_EQ(store.storedMotorData2.GetCrcValue(), 0u);
        }
        EXPECT_EQ(rig.Session().Disconnect(), 1);
    }
}

// Every field of the stored motor data lands in the member of its own id:
// the drive's image names each field by its place, and the ids come in the
// wire order the block's layout table gives for the level.
TEST(StoredMotorSets, EachFieldOfTheMotorDataReachesTheMemberOfItsId)
{
    // Wire order of the ids (their low byte), one field per sub-index.
    const std::string common = "00 01 02 03 04 05 06 07 08 09 0A 0B 0F 0D 0E 10 11 12 13 14 15 16 17 18 19 1A 1B "
                               "1C 1D 1E 1F 20 ";
    const struct {
        std::uint32_t level;
        std::string order;
    } levels[] = {
        {7, "00 01 02 03 04 05 06 07 08 09 0A 0B 0F 0D 0E 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F 20 22 23 "
            "24 25 26 27 28 29 2A 2B 2C 2D 30"},
        {36, common + "21 31 22 23 24 25 26 27 28 29 2A 30"},
        {53, common + "21 31 22 23 24 25 26 27 28 29 32 30"},
    };
    const auto isText = [](std::uint32_t low) {
        return low <= 0x01 || low == 0x0B || low == 0x0D || low == 0x0E || low == 0x10 ||
               (low >= 0x1C && low <= 0x21) || low == 0x31;
    };
    const auto isFloat = [](std::uint32_t low) {
        return (low >= 0x02 && low <= 0x0A) || low == 0x0F || (low >= 0x12 && low <= 0x17);
    };
    for (const auto& level : levels) {
        SCOPED_TRACE("level " + std::to_string(level.level));
        SessionRig rig(ProfileOfLevel(level.level));
        ASSERT_TRUE(rig.Connect());
        const std::optional<drivesim::CatalogBlock> block = drivesim::FindCatalogBlock(kMotorIndex);
        ASSERT_TRUE(block.has_value());
        const drivesim::CatalogLayout* layout = block->LayoutAt(level.level);
        ASSERT_NE(layout, nullptr);
        rig.Sim().SetBlockImage(kMotorIndex, drivesim::FieldIdentityImage(*layout));
        ASSERT_TRUE(ReadBlock(rig, CStoredMotorData::kBlockId));

        std::map<std::uint32_t, std::string> expected;
        std::istringstream order(level.order);
        std::string low;
        for (std::uint32_t subIndex = 1; order >> low; ++subIndex) {
            const std::uint32_t byte = std::stoul(low, nullptr, 16);
            const std::uint32_t id = 0x1E0000 + byte;
            if (id == CStoredMotorData::kCrcId)
                continue;
            if (isText(byte))
                expected[id] = "text Field " + std::to_string(subIndex);
            else if (isFloat(byte))
                expected[id] = "float " + std::to_string(0x40000000u + 256u * subIndex);
            else
                expected[id] = "word " + std::to_string(0x1000u + subIndex);
        }
        std::lock_guard guard(rig.Store().StoreLock());
        EXPECT_EQ(CarriedValues(rig.Store().storedMotorData, CStoredMotorData::kCrcId), expected);
    }
}
