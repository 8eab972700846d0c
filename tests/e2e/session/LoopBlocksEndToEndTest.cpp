// The loop blocks (position and velocity loop, velocity readings and
// limits, waveform generator) against the drive simulator: the simulator's
// own table of them agrees with the server's layouts at every feature
// level, and through a connected drive session whole-block reads and
// writes, single-id writes of a set-1 gain, the velocity readings and the
// waveform generator's block write reach the simulator's images byte for
// byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "platform/can/CanLib.h"
#include "server/blocks/PositionLoopData.h"
#include "server/blocks/VelocityIndicationData.h"
#include "server/blocks/VelocityLoopControlData.h"
#include "server/blocks/VelocityModeData.h"
#include "server/blocks/WaveFormGeneratorData.h"
#include "tests/e2e/session/BlockSession.h"
#include "tests/e2e/session/CanSessionRig.h"
#include "tests/e2e/session/SessionRig.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tools/drivesim/BlockCatalog.h"
#include "tools/drivesim/CanOpenNode.h"

namespace {

using namespace sessionrig;

// A block as the catalog test needs it: the index that finds the simulator's entry, and a maker
// that gives a fresh server block for each level tried.
struct LoopBlock {
    const char* name;
    std::uint16_t serialIndex;
    std::function<std::unique_ptr<CParameterData>()> make;
};

// Wraps the construction of one block class so that blocks of different classes fit in one table.
// Each call returns a new object owned by the caller.
template <class Block>
std::function<std::unique_ptr<CParameterData>()> Make()
{
    return [] { return std::make_unique<Block>(); };
}

const LoopBlock kLoopBlocks[] = {
    {"position loop", 0x38, Make<CPositionLoopData>()},
    {"velocity loop", 0x36, Make<CVelocityLoopControlData>()},
    {"velocity readings", 0x11, Make<CVelocityModeData>()},
    {"velocity limits", 0x37, Make<CVelocityIndicationData>()},
    {"waveform generator", 0xC0, Make<CWaveFormGeneratorData>()},
};

// Bytes of no meaning but their place: byte i holds i * 7 + seed, each
// 32-bit field kept below 2^30 so that every scaled value stays in range.
Bytes Pattern(std::size_t size, std::uint8_t seed)
{
    // The mask makes the bytes wrap at 64: with seed 1, byte 8 is 57 and byte 9 is 0. The largest
    // 32-bit field is then 0x3F3F3F3F, just under 2^30. As 7 is odd, no byte value recurs within
    // 64 bytes, so a shifted field is noticed.
    Bytes image(size);
    for (std::size_t i = 0; i < size; ++i)
        image[i] = static_cast<std::uint8_t>(i * 7 + seed) & 0x3F;
    return image;
}

// Reads a little-endian field of up to four bytes, without sign; callers cast the result where the
// field is signed. Bytes past the end of the image count as 0.
std::uint32_t FieldAt(const Bytes& image, std::size_t offset, std::size_t width)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width && offset + i < image.size(); ++i)
        value |= static_cast<std::uint32_t>(image[offset + i]) << (8 * i);
    return value;
}

// Stores the low bytes of the value little-endian, so 4000 over four bytes becomes A0 0F 00 00.
// The image must already reach offset + width. Negative values are passed as their two's
// complement.
void PutField(Bytes& image, std::size_t offset, std::size_t width, std::uint32_t value)
{
    for (std::size_t i = 0; i < width; ++i)
        image[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The store's result code is not looked at. The value starts at 0, so an id for which the store
// sets nothing reads as 0.
double Double(CDriveParameterStore& store, std::uint32_t id)
{
    double value = 0;
    store.GetParameterValueDouble(id, value);
    return value;
}

}  // namespace

// Compares the two descriptions of each block without a connection, so a mismatch in the tables is
// reported by block and level before the session tests have to explain it through bytes.
TEST(LoopBlocksCatalog, TheSimulatorsTableMatchesTheServerLayoutsAtEveryLevel)
{
    for (const LoopBlock& b : kLoopBlocks) {
        const std::optional<drivesim::CatalogBlock> entry = drivesim::FindCatalogBlock(b.serialIndex);
        ASSERT_TRUE(entry.has_value()) << b.name;
        for (std::uint32_t level = 1; level <= 54; ++level) {
            SCOPED_TRACE(std::string(b.name) + " at level " + std::to_string(level));
            std::unique_ptr<CParameterData> block = b.make();
            ASSERT_NE(ApplyFirmwareLevel(*block, level), 0u);
            const drivesim::CatalogLayout* layout = entry->LayoutAt(level);
            ASSERT_NE(layout, nullptr);
            // Collects the wire width of each field in order, after the level has been applied.
            // Comparing the lists catches two swapped fields of different width, which the total
            // size alone would miss.
            std::vector<std::uint8_t> widths;
            for (const ParameterBinding& field : block->FieldList())
                widths.push_back(static_cast<std::uint8_t>(SerialFieldSize(field.wireType)));
            EXPECT_EQ(layout->fieldBytes, widths);
            EXPECT_EQ(drivesim::ImageSize(*layout), block->GetDataSize(block->BlockId()));
            // A block without a write entry on the server must be read-only in the simulator too,
            // and the other way round.
            EXPECT_EQ(entry->writable, block->WriteEntryId() != 0);
            EXPECT_EQ(block->GetRequestInfo(block->BlockId(), true).address, b.serialIndex);
            // The catalog holds one CAN object per block, so each row of the layout looked at
            // here, the first one, must name that same object.
            for (const LayoutEntry& row : block->Layouts().begin()->second)
                EXPECT_EQ(row.canObject, entry->object);
        }
    }
}

class LoopBlocksEndToEnd : public ::testing::TestWithParam<std::uint32_t> {};

// A pattern goes from the drive into the store and back again, so the final comparison covers both
// directions. Later steps build on the state left by the loop: the store and the simulator then
// hold the same bytes.
TEST_P(LoopBlocksEndToEnd, WholeBlocksAndSetOneGainsTravelByteForByte)
{
    const std::uint32_t level = GetParam();
    SessionRig rig(ProfileOfLevel(level));
    ASSERT_TRUE(rig.Connect());
    CDriveParameterStore& store = rig.Store();
    drivesim::DriveSimulator& sim = rig.Sim();

    // Only blocks that can be written are listed. The velocity readings at 0x11 are read-only and
    // have a test of their own.
    struct Settings {
        std::uint32_t blockId;
        std::uint16_t index;
        std::size_t bytes;
    };
    // Level 15 adds one 32-bit field to the position loop, from 22 to 26 bytes. Level 29 adds the
    // set-1 gains from offset 26 on: 20 bytes for the position loop and 16 for the velocity loop.
    const Settings settings[] = {
        {CPositionLoopData::kBlockId, 0x38,
         level >= 29   ? 46u
         : level >= 15 ? 26u
                       : 22u},
        {CVelocityLoopControlData::kBlockId, 0x36,
         level >= 29   ? 42u
         : level >= 15 ? 26u
                       : 22u},
        {CVelocityIndicationData::kBlockId, 0x37, level >= 31 ? 28u : 24u},
        {CWaveFormGeneratorData::kBlockId, 0xC0, 26u},
    };
    std::uint8_t seed = 1;
    for (const Settings& s : settings) {
        SCOPED_TRACE(s.index);
        ASSERT_EQ(store.GetDataSize(s.blockId), s.bytes);
        // A missing image counts as empty and fails on its size, where dereferencing the optional
        // would be undefined.
        ASSERT_EQ(sim.GetBlockImage(s.index).value_or(Bytes{}).size(), s.bytes) << "the simulator's own image";
        const Bytes pattern = Pattern(s.bytes, seed++);
        sim.SetBlockImage(s.index, pattern);
        ASSERT_TRUE(ReadBlock(rig, s.blockId));
        // The drive's copy is wiped between read and write. Otherwise the old pattern would still
        // be there and a write that changed nothing would pass.
        sim.SetBlockImage(s.index, Bytes(s.bytes, 0));
        ASSERT_TRUE(WriteBlock(rig, s.blockId));
        EXPECT_EQ(sim.GetBlockImage(s.index), pattern);
    }

    // The values sit where the drive has them.
    const Bytes position = *sim.GetBlockImage(0x38);
    // With seed 1 the first four bytes are 01 08 0F 16, so the raw value is 0x160F0801 and the
    // gain about 0.0862. Exact equality holds because a 32-bit integer times a power of two fits a
    // double without rounding.
    EXPECT_EQ(Double(store, 0x10000), static_cast<std::int32_t>(FieldAt(position, 0, 4)) * PowerOfTwo(-32));
    // The field at offset 22 is the one that level 15 adds; below that the image ends there.
    if (level >= 15) {
        EXPECT_EQ(Double(store, 0x10006), static_cast<std::int32_t>(FieldAt(position, 22, 4)) * PowerOfTwo(-16));
    }
    const Bytes velocity = *sim.GetBlockImage(0x36);
    // Starts at -1, which a 16-bit field read without sign can never equal, so a value the store
    // did not deliver fails the check.
    std::int32_t direction = -1;
    store.GetParameterValueInt(0x1F0000, direction);
    EXPECT_EQ(static_cast<std::uint32_t>(direction), FieldAt(velocity, 0, 2));
    EXPECT_EQ(Double(store, 0x1F0002), static_cast<std::int32_t>(FieldAt(velocity, 6, 4)) * PowerOfTwo(-16));

    if (level < 29)
        return;
    // A set-1 gain written by its own id: the fields up to it, nothing
    // beyond.
    struct SetOneGain {
        std::uint32_t id;
        std::uint16_t index;
        double value;
        std::size_t offset;
        std::uint32_t raw;
    };
    // The raw values follow from each gain's step: 0.25 and 0.125 times 2^32, 1.5 times 2^28, and
    // 2.5 times 2^16, which is 163840 or 0x28000. The offsets count from the start of the block's
    // image.
    const SetOneGain gains[] = {
        {0x10007, 0x38, 0.25, 26, 0x40000000},    // position proportional, set 1
        {0x1000B, 0x38, 1.5, 42, 0x18000000},     // position acceleration feed-forward, set 1
        {0x1F0007, 0x36, 2.5, 26, 0x00028000},    // velocity proportional, set 1
        {0x1F0008, 0x36, 0.125, 30, 0x20000000},  // velocity integral, set 1
    };
    for (const SetOneGain& g : gains) {
        SCOPED_TRACE(g.id);
        // Taken from the drive anew for each gain, because gains written earlier to the same block
        // stay in its image.
        Bytes expected = *sim.GetBlockImage(g.index);
        PutField(expected, g.offset, 4, g.raw);
        ASSERT_EQ(store.SetParameterValueDouble(g.id, g.value), PARAMETER_OK);
        sim.ClearJournal();
        ASSERT_TRUE(WriteBlock(rig, g.id));
        EXPECT_EQ(sim.GetBlockImage(g.index), expected);
        bool seen = false;
        for (const drivesim::JournalEntry& e : sim.Journal())
            if (e.request.operation == drivesim::kOperationWrite && e.request.index == g.index) {
                // The write must end with the gain itself, so 0x10007 at offset 26 sends 30 bytes.
                // The image comparison cannot show this, since the store holds the same bytes
                // beyond the gain as the drive does.
                EXPECT_EQ(e.request.data.size(), g.offset + 4);
                seen = true;
            }
        // Without this the size check would pass unnoticed when no write of the block was
        // journalled at all.
        EXPECT_TRUE(seen);
    }
}

// Puts known raw velocities into the drive and checks the converted values by id, including the
// ids of readings that the level does not have.
TEST_P(LoopBlocksEndToEnd, VelocityReadingsConvertWithTheirUnit)
{
    const std::uint32_t level = GetParam();
    SessionRig rig(ProfileOfLevel(level));
    ASSERT_TRUE(rig.Connect());
    CDriveParameterStore& store = rig.Store();
    // The two extra readings exist at levels 42 to 44, are gone at 45 to 49 and return at 50, so
    // the image is 28 or 20 bytes long.
    const std::size_t fields = (level >= 42 && level <= 44) || level >= 50 ? 7 : 5;
    ASSERT_EQ(store.GetDataSize(CVelocityModeData::kBlockId), 4 * fields);
    ASSERT_EQ(rig.Sim().GetBlockImage(0x11).value_or(Bytes{}).size(), 4 * fields);
    Bytes image(4 * fields);
    // 0x18000 is 1.5 in 16.16, so the raw readings run 1.5, -3, 4.5, -6 and so on. The changing
    // sign shows whether the fields are taken as signed, and no two are equal.
    for (std::size_t i = 0; i < fields; ++i)
        PutField(image, 4 * i, 4,
                 static_cast<std::uint32_t>((i % 2 ? -1 : 1) * static_cast<std::int32_t>(i + 1) * 0x18000));
    rig.Sim().SetBlockImage(0x11, image);
    ASSERT_TRUE(ReadBlock(rig, CVelocityModeData::kBlockId));

    const UnitScalingTable units = store.unitScaling.Table();
    const double factor = units.FactorA(13) * units.FactorB(13);
    // With a factor of 1 the expected values would be the same with or without the conversion, and
    // the test would prove nothing about it.
    ASSERT_NE(factor, 1.0) << "the unit converts";
    // All seven ids are asked for at every level; those past the level's last field must read 0.
    for (std::size_t i = 0; i < 7; ++i) {
        const std::uint32_t id = 0x320000 + static_cast<std::uint32_t>(i);
        const double expected =
            i < fields ? static_cast<std::int32_t>(FieldAt(image, 4 * i, 4)) * PowerOfTwo(-16) / factor : 0.0;
        EXPECT_DOUBLE_EQ(Double(store, id), expected) << std::hex << id;
    }
    // The readings are the drive's: the server has no write of them.
    EXPECT_EQ(store.GetRequestDescriptor(0, CVelocityModeData::kBlockId).address, 0u);
}

// Sets the fields one by one through the store, as opposed to reading them from the drive first,
// and compares the single block write with an image built by hand.
TEST_P(LoopBlocksEndToEnd, TheGeneratorPagesBlockWriteReachesTheDriveWhole)
{
    const std::uint32_t level = GetParam();
    SessionRig rig(ProfileOfLevel(level));
    ASSERT_TRUE(rig.Connect());
    CDriveParameterStore& store = rig.Store();
    ASSERT_EQ(store.SetParameterValueInt(0x2E0000, 3), PARAMETER_OK);
    ASSERT_EQ(store.SetParameterValueInt(0x2E0001, 4000), PARAMETER_OK);
    ASSERT_EQ(store.SetParameterValueInt(0x2E0002, 1000), PARAMETER_OK);
    ASSERT_EQ(store.SetParameterValueDouble(0x2E0003, 1.0), PARAMETER_OK);
    ASSERT_EQ(store.SetParameterValueDouble(0x2E0004, -2.5), PARAMETER_OK);
    ASSERT_EQ(store.SetParameterValueDouble(0x2E0005, 0.5), PARAMETER_OK);
    ASSERT_EQ(store.SetParameterValueDouble(0x2E0006, 1.0), PARAMETER_OK);
    // Cleared just before the write, so that the count at the end covers this write alone.
    rig.Sim().ClearJournal();
    ASSERT_TRUE(WriteBlock(rig, CWaveFormGeneratorData::kBlockId));

    // One 16-bit field and six 32-bit ones: 2 + 6 * 4 = 26 bytes.
    Bytes expected(26);
    PutField(expected, 0, 2, 3);
    PutField(expected, 2, 4, 4000);
    PutField(expected, 6, 4, 1000);
    // The step is slightly more than 2^-18, so the quotient falls just short of 262144 and
    // truncation drops it to 262143. The step of the last two fields is slightly less than 2^-30,
    // so their quotients land just above the whole number and truncate to it.
    PutField(expected, 10, 4, 262143);      // 1.0 in steps of 3.814697266e-06, truncated
    PutField(expected, 14, 4, 0xFFFD8000);  // -2.5 in 16.16
    PutField(expected, 18, 4, 536870912);   // 0.5 in steps of 9.31322574615e-10
    PutField(expected, 22, 4, 1073741824);  // 1.0 likewise
    EXPECT_EQ(rig.Sim().GetBlockImage(0xC0), expected);
    std::size_t writes = 0;
    for (const drivesim::JournalEntry& e : rig.Sim().Journal())
        if (e.request.operation == drivesim::kOperationWrite && e.request.index == 0xC0) {
            EXPECT_EQ(e.request.data, expected);
            ++writes;
        }
    // Exactly one write is required, as a block sent twice or in pieces could still leave the
    // right image behind.
    EXPECT_EQ(writes, 1u);
}

// The levels sit at the layout changes: 14 and 15 around the added position field, 29 for the
// set-1 gains, 44 and 45 around the loss of two velocity readings, and 50 for their return.
INSTANTIATE_TEST_SUITE_P(Levels, LoopBlocksEndToEnd, ::testing::Values(14u, 15u, 29u, 44u, 45u, 50u),
                         [](const ::testing::TestParamInfo<std::uint32_t>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // level is joined on without a space.
                             return "Level" + std::to_string(info.param);
                         });

// The same blocks over the virtual CAN bus: the drive's CANopen node
// addresses the simulator's images by object and sub-index.
TEST(LoopBlocksOverCan, WholeBlocksTravelByObjectAndSubIndex)
{
    drivesim::DriveProfile profile;
    profile.featureLevel = 54;
    CanSessionRig rig(profile);
    ASSERT_TRUE(rig.Connect());
    // The velocity mode block is read-only and is therefore only read; the other four are also
    // written back. The final false makes a block missing at level 54 a failure instead of a skip.
    ExpectBlocksTravelWhole(
        rig,
        {
            {"position loop", CPositionLoopData::kBlockId, 0x38},
            {"velocity loop", CVelocityLoopControlData::kBlockId, 0x36},
            {"velocity mode", CVelocityModeData::kBlockId, 0x11},
            {"velocity indication", CVelocityIndicationData::kBlockId, 0x37},
            {"waveform generator", CWaveFormGeneratorData::kBlockId, 0xC0},
        },
        [](const drivesim::CatalogLayout& layout, std::uint8_t seed) {
            // The size comes from the simulator's layout for the level, so the pattern fills the
            // image exactly.
            return Pattern(drivesim::ImageSize(layout), seed);
        },
        false);
}
