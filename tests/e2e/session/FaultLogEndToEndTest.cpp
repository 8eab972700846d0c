// The fault log, the whole-project rules of its blocks and the PDO and
// network I/O blocks against the simulator through the drive session: the
// page protocol (page selector written, the records read from it) over a
// pty at the first firmware's seven records a read and at one record a
// read, and over the virtual CAN bus; a project read from the drive takes
// the counters and the page selector but not the records, a project write
// leaves out all three and the programmable status; the TPDO blocks by the
// family level the firmware names and the network I/O blocks travel whole
// byte for byte. The images of these blocks are the simulator's own (its
// catalog's layouts at the drive's level or family level), never the
// server's packing.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/session/BlockSession.h"
#include "tests/e2e/session/CanSessionRig.h"
#include "tools/drivesim/BlockCatalog.h"
#include "tools/drivesim/FaultLog.h"

namespace {

using namespace std::chrono_literals;
using sessionrig::Bytes;
using sessionrig::CanSessionRig;
using sessionrig::ProfileOfLevel;
using sessionrig::SessionRig;

constexpr std::uint32_t kPageSelectorId = 0x390000;
constexpr std::uint16_t kCountersIndex = 0x28;
constexpr std::uint16_t kProgrammableStatusIndex = 0x5B;

// Thirty records, each word telling its record and place apart.
std::vector<drivesim::FaultLog::Record> Records()
{
    std::vector<drivesim::FaultLog::Record> records(30);
    for (std::size_t r = 0; r < records.size(); ++r)
        for (std::size_t w = 0; w < drivesim::FaultLog::kRecordWords; ++w)
            records[r][w] = static_cast<std::uint16_t>(w == 0 ? 0x0100 + r : r * 0x100 + w * 7 + 1);
    return records;
}

// The page protocol as the fault-log view drives it: the selector set and
// written alone, then the last record word read; the records of each read
// compared with the drive's. Seven records and then one more read up to
// level 2; 24 reads of one record from level 3.
template <class Verified>
void ExpectPagesRead(CDriveParameterStore& store, const drivesim::FaultLog& log, std::uint32_t level, Verified verified)
{
    const bool seven = level < 3;
    const std::size_t perRead = seven ? 7 : 1;
    const std::size_t reads = seven ? 2 : 24;
    const std::uint32_t lastWord = seven ? 0x3A006F : 0x3A000F;
    ASSERT_EQ(log.RecordsPerRead(), perRead);
    std::size_t first = 0;
    for (std::size_t read = 0; read < reads; ++read, first += perRead) {
        SCOPED_TRACE(testing::Message() << "read " << read);
        ASSERT_EQ(store.SetParameterValueInt(kPageSelectorId, static_cast<int32_t>(first)), PARAMETER_OK);
        ASSERT_TRUE(verified(true, kPageSelectorId));
        ASSERT_TRUE(verified(false, lastWord));
        for (std::size_t r = 0; r < perRead; ++r) {
            const drivesim::FaultLog::Record expected = log.RecordAt(first + r);
            for (std::size_t w = 0; w < drivesim::FaultLog::kRecordWords; ++w) {
                int32_t value = -1;
                store.GetParameterValueInt(static_cast<uint32_t>(0x3A0000 + 16 * r + w), value);
                EXPECT_EQ(value, expected[w]) << "record " << first + r << " word " << w;
            }
        }
    }
}

class FaultLogPages : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(FaultLogPages, ThePageProtocolReadsTheDrivesRecordsOverAPty)
{
    const std::uint32_t level = GetParam();
    // The drive's fault log alone: the test reads its records.
    SessionRig rig(ProfileOfLevel(level), {}, sessionrig::Only(&drivesim::DriveBehaviours::faultLog));
    drivesim::FaultLog& log = *rig.Drive().Faults();
    log.SetRecords(Records());
    ASSERT_TRUE(rig.Connect());
    ExpectPagesRead(rig.Store(), log, level, [&](bool write, std::uint32_t code) {
        return write ? sessionrig::WriteBlock(rig, code) : sessionrig::ReadBlock(rig, code);
    });
    // The selector reached the drive as the last page's first record.
    const std::optional<Bytes> selector = rig.Sim().GetBlockImage(drivesim::FaultLog::kPageIndex);
    ASSERT_TRUE(selector.has_value());
    ASSERT_GE(selector->size(), 2u);
    EXPECT_EQ((*selector)[0] | (*selector)[1] << 8, level < 3 ? 7 : 23);
}

INSTANTIATE_TEST_SUITE_P(Levels, FaultLogPages, ::testing::Values(2u, 6u, 7u, 51u));

TEST(FaultLogOverCan, TheRecordIsOneTransferFromSubIndexOne)
{
    // The drive's fault log alone, served on its node as the builder serves it.
    CanSessionRig rig(ProfileOfLevel(7), 5, sessionrig::Only(&drivesim::DriveBehaviours::faultLog));
    drivesim::FaultLog& log = *rig.Drive().Faults();
    log.SetRecords(Records());
    ASSERT_TRUE(rig.Connect());
    rig.Node().ClearHeard();
    ExpectPagesRead(rig.Store(), log, 7,
                    [&](bool write, std::uint32_t code) { return static_cast<bool>(rig.Verified(write, code)); });
    // Every record read is one upload of 0x209C sub-index 1.
    std::size_t uploads = 0;
    for (const drivesim::CanFrameRecord& f : rig.Node().HeardFrames())
        if (f.id == 0x600u + 5 && f.data.size() == 8 && f.data[0] == 0x40 && f.data[1] == 0x9C && f.data[2] == 0x20) {
            EXPECT_EQ(f.data[3], 1);
            ++uploads;
        }
    EXPECT_EQ(uploads, 24u);
}

// The serial indexes the drive was asked to read or write.
std::set<std::uint16_t> Touched(const drivesim::DriveSimulator& sim, std::uint8_t operation)
{
    std::set<std::uint16_t> indexes;
    for (const drivesim::JournalEntry& e : sim.Journal())
        if (e.request.operation == operation)
            indexes.insert(static_cast<std::uint16_t>(e.request.index & 0xFF));
    return indexes;
}

TEST(FaultLogProject, AProjectReadTakesTheCountersAndSelectorAndAWriteLeavesTheLogAndStatusOut)
{
    const drivesim::DriveProfile profile = ProfileOfLevel(51);
    SessionRig rig(profile, {}, sessionrig::Only(&drivesim::DriveBehaviours::faultLog));
    rig.Drive().Faults()->SetRecords(Records());
    ASSERT_TRUE(rig.Connect());
    CDriveSession& session = rig.Session();

    rig.Sim().ClearJournal();
    ASSERT_EQ(session.Manager().ReadAllBlocksFromDrive(), 1);
    const std::set<std::uint16_t> read = Touched(rig.Sim(), drivesim::kOperationRead);
    EXPECT_EQ(read.count(kCountersIndex), 1u);
    EXPECT_EQ(read.count(drivesim::FaultLog::kPageIndex), 1u);
    EXPECT_EQ(read.count(drivesim::FaultLog::kRecordIndex), 0u);
    EXPECT_EQ(read.count(kProgrammableStatusIndex), 1u);

    rig.Sim().ClearJournal();
    ASSERT_EQ(session.Manager().WriteProjectBlocks(false, profile.firmwareText), 1);
    const std::set<std::uint16_t> written = Touched(rig.Sim(), drivesim::kOperationWrite);
    EXPECT_FALSE(written.empty());
    for (const std::uint16_t index :
         {kCountersIndex, drivesim::FaultLog::kPageIndex, drivesim::FaultLog::kRecordIndex, kProgrammableStatusIndex})
        EXPECT_EQ(written.count(index), 0u) << std::hex << index;
}

// A block image of the given field widths, different for each seed; the
// byte-wide counts and transmission types travel in a 16-bit word whose
// high byte is 0.
Bytes Pattern(const std::vector<std::size_t>& widths, std::uint8_t seed)
{
    Bytes image;
    for (std::size_t f = 0; f < widths.size(); ++f)
        for (std::size_t b = 0; b < widths[f]; ++b)
            image.push_back(widths[f] == 2 && b == 1 ? 0 : static_cast<std::uint8_t>(seed + 13 * f + 3 * b + 1));
    return image;
}

// A block read whole into the session and held byte for byte, then (when
// the drive takes writes) written whole into a drive that forgot it.
void ExpectTravelsWhole(SessionRig& rig, std::uint32_t blockId, std::uint16_t index, const Bytes& pattern,
                        bool writable)
{
    SCOPED_TRACE(testing::Message() << "block 0x" << std::hex << blockId);
    ASSERT_EQ(sessionrig::SerialIndex(rig.Store(), blockId), index);
    rig.Sim().SetBlockImage(index, pattern);
    ASSERT_TRUE(sessionrig::ReadBlock(rig, blockId));
    CParameterData* block = rig.Store().BlockAt(blockId >> 16 & 0xFFF);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(rig.Store().GetPackedBytes(block->ReadEntryId()), pattern);
    if (!writable)
        return;
    rig.Sim().SetBlockImage(index, Bytes(pattern.size(), 0));
    ASSERT_TRUE(sessionrig::WriteBlock(rig, blockId));
    EXPECT_EQ(rig.Sim().GetBlockImage(index), pattern);
}

// A drive of plain level `level` whose firmware text also names its family
// and that family's level.
drivesim::DriveProfile FamilyProfile(std::uint32_t level, const std::string& firmware, std::uint32_t family)
{
    drivesim::DriveProfile profile = ProfileOfLevel(level);
    profile.firmwareText = firmware;
    profile.familyLevel = family;
    return profile;
}

// The field widths of the simulator's own image of a block at a family
// level; empty when the drive's firmware of that family lacks the block.
std::vector<std::size_t> SimulatorWidths(std::uint16_t index, std::uint32_t family)
{
    const std::optional<drivesim::CatalogBlock> entry = drivesim::FindCatalogBlock(index);
    if (!entry.has_value())
        return {};
    const drivesim::CatalogLayout* layout = entry->LayoutAt(family);
    if (layout == nullptr)
        return {};
    return {layout->fieldBytes.begin(), layout->fieldBytes.end()};
}

struct TpdoCase {
    const char* name;
    std::uint32_t level;
    std::string firmware;
    std::uint32_t family;
    // Fields the drive's image holds at this family level, for each block.
    std::size_t timers;
    std::size_t change;
    std::size_t mapping;
};

TEST(TpdoBlocksEndToEnd, EachFamilyLevelsBlocksTravelWholeByteForByte)
{
    const TpdoCase cases[] = {
        // Family level 2: the value-changed event only, the first PDO set.
        {"family 2", 6, "SSL300EE 2.6", 2, 4, 3, 28},
        // Family level 13: every event, RPDO 25 and 26, TPDO 26.
        {"family 13", 46, "QVX300 512.0 1", 13, 4, 13, 30},
        // Family level 14: the mappings of RPDO 1 and TPDO 1 with counts.
        {"family 14", 37, "QVX300 45.0 5", 14, 0, 0, 34},
        // Family level 19: the two mappings without counts.
        {"family 19", 36, "QVX300 43.0 3", 19, 0, 0, 32},
    };
    std::uint8_t seed = 5;
    for (const TpdoCase& c : cases) {
        SCOPED_TRACE(c.name);
        SessionRig rig(FamilyProfile(c.level, c.firmware, c.family));
        ASSERT_TRUE(rig.Connect());
        const struct {
            std::uint32_t blockId;
            std::uint16_t index;
            std::size_t fields;
        } blocks[] = {{0x40480000, 0xE8, c.timers}, {0x404B0000, 0xE7, c.change}, {0x404A0000, 0xEA, c.mapping}};
        for (const auto& b : blocks) {
            const std::vector<std::size_t> widths = SimulatorWidths(b.index, c.family);
            ASSERT_EQ(widths.size(), b.fields) << std::hex << b.blockId;
            if (widths.empty()) {
                EXPECT_EQ(sessionrig::SerialIndex(rig.Store(), b.blockId), 0u) << std::hex << b.blockId;
                EXPECT_FALSE(rig.Sim().GetBlockImage(b.index).has_value()) << std::hex << b.blockId;
                continue;
            }
            // The drive starts with an image of its own layout.
            const Bytes pattern = Pattern(widths, seed += 17);
            const std::optional<Bytes> powerUp = rig.Sim().GetBlockImage(b.index);
            ASSERT_TRUE(powerUp.has_value()) << std::hex << b.blockId;
            EXPECT_EQ(powerUp->size(), pattern.size()) << std::hex << b.blockId;
            ExpectTravelsWhole(rig, b.blockId, b.index, pattern, true);
        }
    }
}

TEST(NetworkIoEndToEnd, TheFiveBlocksTravelWholeAtLevel52)
{
    SessionRig rig(ProfileOfLevel(52));
    ASSERT_TRUE(rig.Connect());
    const struct {
        std::uint32_t blockId;
        std::uint16_t index;
        std::size_t words;
        bool writable;
    } blocks[] = {
        {0x40750000, 0xA4, 8, false},  // analog inputs
        {0x40760000, 0xA7, 4, true},   // digital outputs
        {0x40770000, 0xA0, 4, true},   // configuration
        {0x40780000, 0xA3, 4, false},  // digital inputs
        {0x40790000, 0xA8, 4, true},   // analog outputs
    };
    std::uint8_t seed = 9;
    for (const auto& b : blocks) {
        const std::optional<drivesim::CatalogBlock> entry = drivesim::FindCatalogBlock(b.index);
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->writable, b.writable);
        ASSERT_NE(entry->LayoutAt(52), nullptr);
        const std::vector<std::size_t> widths(entry->LayoutAt(52)->fieldBytes.begin(),
                                              entry->LayoutAt(52)->fieldBytes.end());
        ASSERT_EQ(widths, std::vector<std::size_t>(b.words, 2)) << std::hex << b.blockId;
        const std::optional<Bytes> powerUp = rig.Sim().GetBlockImage(b.index);
        ASSERT_TRUE(powerUp.has_value());
        EXPECT_EQ(powerUp->size(), 2 * b.words);
        Bytes pattern;
        for (std::size_t i = 0; i < 2 * b.words; ++i)
            pattern.push_back(static_cast<std::uint8_t>(seed + 29 * i));
        seed += 41;
        ExpectTravelsWhole(rig, b.blockId, b.index, pattern, b.writable);
    }
}

}  // namespace
