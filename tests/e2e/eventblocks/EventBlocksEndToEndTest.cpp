// The five event-handling blocks against the drive simulator: the
// simulator's own table of them agrees with the server's layouts at every
// feature level, and through a connected drive session a whole-block read
// fills the members from the drive's image, a whole-block write hands the
// drive the packed image byte for byte, and a single value written by its
// own id carries the rows up to its own and no more.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/session/BlockSession.h"
#include "tests/e2e/session/SessionRig.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tools/drivesim/BlockCatalog.h"

namespace {

using namespace sessionrig;

// `name` only labels failures. The two indexes are what the simulator's catalogue must give for
// the block.
struct EventBlock {
    const char* name;
    std::uint32_t blockId;
    std::uint16_t serialIndex;
    std::uint16_t object;
};

const EventBlock kEventBlocks[] = {
    {"response time", 0x40350000, 0x64, 0x2064},      {"event action", 0x40280000, 0x65, 0x2065},
    {"recovery time", 0x40300000, 0x66, 0x2066},      {"time-out window", 0x40310000, 0x67, 0x2067},
    {"maximum recoveries", 0x402B0000, 0x68, 0x2068},
};

// The store is addressed by the low 12 bits of the upper half of the id: 0x40350000 gives 0x4035,
// and the mask leaves 0x035. The check on BlockId confirms that the shortened index led to the
// right block.
CParameterData& BlockOf(CDriveParameterStore& store, std::uint32_t blockId)
{
    CParameterData* block = store.BlockAt((blockId >> 16) & 0xFFF);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(block->BlockId(), blockId);
    return *block;
}

// Parameter code by sub-index under the block's active layout.
std::map<std::uint32_t, std::uint32_t> IdsBySub(const CParameterData& block)
{
    // Being ordered by sub-index, the map's last key is the highest one, which the end-to-end test
    // uses to rule out gaps.
    std::map<std::uint32_t, std::uint32_t> ids;
    for (const auto& [id, entry] : block.Entries())
        if (entry.address != 0)
            ids[entry.subIndex] = id;
    return ids;
}

// Low byte first, as the drive's image holds them: 1234 (0x04D2) becomes D2 04.
Bytes Words(const std::vector<std::uint16_t>& words)
{
    Bytes image;
    for (std::uint16_t w : words) {
        image.push_back(static_cast<std::uint8_t>(w & 0xFF));
        image.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    return image;
}

std::int32_t Int(CDriveParameterStore& store, std::uint32_t id)
{
    // Stays -1 if the store sets nothing, which no unsigned 16-bit member can match.
    std::int32_t value = -1;
    store.GetParameterValueInt(id, value);
    return value;
}

}  // namespace

TEST(EventBlocksCatalog, TheSimulatorsTableMatchesTheServerLayoutsAtEveryLevel)
{
    CDriveParameterStore store;
    for (const EventBlock& b : kEventBlocks) {
        const std::optional<drivesim::CatalogBlock> entry = drivesim::FindCatalogBlock(b.serialIndex);
        ASSERT_TRUE(entry.has_value()) << b.name;
        EXPECT_EQ(entry->object, b.object);
        EXPECT_TRUE(entry->writable);
        // Looking the block up by its object must lead back to the same serial index.
        EXPECT_EQ(drivesim::FindCatalogObject(b.object)->serialIndex, b.serialIndex);
        for (std::uint32_t level = 1; level <= 54; ++level) {
            SCOPED_TRACE(std::string(b.name) + " at level " + std::to_string(level));
            CParameterData& block = BlockOf(store, b.blockId);
            // The same store serves all levels, so the block has to be switched to this level
            // before its fields and size are compared.
            ASSERT_NE(ApplyFirmwareLevel(block, level), 0u);
            const drivesim::CatalogLayout* layout = entry->LayoutAt(level);
            ASSERT_NE(layout, nullptr);
            // Expects one two-byte field in the catalogue for each field of the server's layout,
            // so both the count and the widths are compared.
            EXPECT_EQ(layout->fieldBytes, std::vector<std::uint8_t>(block.FieldList().size(), 2));
            EXPECT_EQ(drivesim::ImageSize(*layout), block.GetDataSize(b.blockId));
        }
    }
}

TEST(EventBlocksCatalog, ADrivesPowerUpActionsAreCodesTheServerAccepts)
{
    const std::optional<drivesim::CatalogBlock> entry = drivesim::FindCatalogBlock(0x65);
    ASSERT_TRUE(entry.has_value());
    CDriveParameterStore store;
    CParameterData& block = BlockOf(store, 0x40280000);
    for (std::uint32_t level = 1; level <= 54; ++level) {
        SCOPED_TRACE(level);
        ASSERT_NE(ApplyFirmwareLevel(block, level), 0u);
        const drivesim::CatalogLayout* layout = entry->LayoutAt(level);
        ASSERT_NE(layout, nullptr);
        const Bytes image = drivesim::PowerUpImage(*layout);
        for (const auto& [sub, id] : IdsBySub(block)) {
            // Field `sub` starts at byte 2 * (sub - 1), low byte first: sub-index 3 is read from
            // bytes 4 and 5.
            const std::uint32_t code = image[2 * (sub - 1)] | (image[2 * (sub - 1) + 1] << 8);
            bool accepted = false;
            // The code must equal one of the values listed for the parameter. An empty list
            // accepts nothing, so it fails as well.
            for (const ValueCell& cell : block.Entries().at(id).binding.listValues)
                accepted = accepted || cell.AsUint32() == code;
            EXPECT_TRUE(accepted) << "code " << code << " at sub-index " << sub;
        }
    }
}

class EventBlocksEndToEnd : public ::testing::TestWithParam<std::uint32_t> {};

// For each block in turn: a whole read, a whole write, then a write of one value. The order
// matters, because the last step expects the drive to hold what the whole write left there.
TEST_P(EventBlocksEndToEnd, WholeBlocksAndSingleValuesTravelByteForByte)
{
    const std::uint32_t level = GetParam();
    SessionRig rig(ProfileOfLevel(level));
    ASSERT_TRUE(rig.Connect());
    CDriveParameterStore& store = rig.Store();
    drivesim::DriveSimulator& sim = rig.Sim();

    std::uint16_t seed = 1;
    for (const EventBlock& b : kEventBlocks) {
        SCOPED_TRACE(b.name);
        const std::map<std::uint32_t, std::uint32_t> ids = IdsBySub(BlockOf(store, b.blockId));
        const std::size_t fields = ids.size();
        // The keys are distinct, so a highest sub-index equal to their count means they run from 1
        // without a gap. The indexing by `sub - 1` below depends on that.
        ASSERT_EQ(ids.rbegin()->first, fields);
        ASSERT_EQ(store.GetDataSize(b.blockId), 2 * fields);
        ASSERT_EQ(sim.GetBlockImage(b.serialIndex).value_or(Bytes{}).size(), 2 * fields) << "the simulator's own";

        // Read: every member takes the drive's value at its sub-index.
        std::vector<std::uint16_t> drive(fields);
        for (std::size_t i = 0; i < fields; ++i)
            drive[i] = static_cast<std::uint16_t>(seed * 1000 + i + 1);
        // Moves the next block to its own thousands, 2001 onwards after 1001 onwards, so that
        // blocks cannot be mistaken for each other.
        ++seed;
        sim.SetBlockImage(b.serialIndex, Words(drive));
        ASSERT_TRUE(ReadBlock(rig, b.blockId));
        for (const auto& [sub, id] : ids)
            EXPECT_EQ(Int(store, id), drive[sub - 1]) << std::hex << id;

        // Write: the drive gets the members in sub-index order, whole.
        std::vector<std::uint16_t> members(fields);
        for (const auto& [sub, id] : ids) {
            // 40003 for sub-index 1, 40006 for 2: never zero, above the signed 16-bit range, and
            // unlike the values read before.
            members[sub - 1] = static_cast<std::uint16_t>(40000 + 3 * sub);
            ASSERT_EQ(store.SetParameterValueInt(id, members[sub - 1]), PARAMETER_OK);
        }
        // Clears the drive's image first, so that a row the write fails to carry stays zero and
        // shows in the comparison.
        sim.SetBlockImage(b.serialIndex, Bytes(2 * fields, 0));
        ASSERT_TRUE(WriteBlock(rig, b.blockId));
        EXPECT_EQ(sim.GetBlockImage(b.serialIndex), Words(members));

        // One value by its own id: rows 1 to its sub-index travel.
        constexpr std::uint32_t kSub = 7;
        // `at` throws if the layout has no sub-index 7, so every level in the list below needs at
        // least seven rows.
        const std::uint32_t id = ids.at(kSub);
        members[kSub - 1] = 1234;
        ASSERT_EQ(store.SetParameterValueInt(id, 1234), PARAMETER_OK);
        // Drops the whole-block write from the journal, so that only the single-value write is
        // counted below.
        sim.ClearJournal();
        ASSERT_TRUE(WriteBlock(rig, id));
        // Row 7 changes from 40021 to 1234. The rows after it are not sent and must keep what the
        // whole write gave them.
        EXPECT_EQ(sim.GetBlockImage(b.serialIndex), Words(members));
        std::size_t writes = 0;
        for (const drivesim::JournalEntry& e : sim.Journal())
            if (e.request.operation == drivesim::kOperationWrite && e.request.index == b.serialIndex) {
                // The request holds the first seven words, 14 bytes, ending in D2 04 for 1234.
                EXPECT_EQ(e.request.data, Words({members.begin(), members.begin() + kSub}));
                ++writes;
            }
        // The rows must go out in one write request, neither split up nor repeated.
        EXPECT_EQ(writes, 1u);
    }
    // The streamed part is evaluated only when the check fails, so `front` is not called on an
    // empty list.
    EXPECT_TRUE(rig.Events().Events().empty()) << rig.Events().Events().front();
}

INSTANTIATE_TEST_SUITE_P(Levels, EventBlocksEndToEnd, ::testing::Values(1u, 2u, 12u, 22u, 24u, 25u, 54u),
                         [](const ::testing::TestParamInfo<std::uint32_t>& info) {
                             // The suffix becomes part of the test's name, as in Level54, so it
                             // has to be unique and free of spaces and punctuation.
                             return "Level" + std::to_string(info.param);
                         });
