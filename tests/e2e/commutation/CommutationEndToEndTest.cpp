// The current loop control and commutation blocks against the drive
// simulator: the simulator's own table of them agrees with the server's
// layouts at every feature level; through a connected drive session
// whole-block reads and writes reach its images byte for byte; the reboot
// request of the operational-mode view and the control word of the
// user-inhibit view reach the drive; and the blocks travel over the virtual
// CAN bus by object and sub-index.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "platform/can/CanLib.h"
#include "server/blocks/CommutationParameters.h"
#include "server/blocks/CurrentLoopControlData.h"
#include "tests/e2e/session/BlockSession.h"
#include "tests/e2e/session/CanSessionRig.h"
#include "tests/e2e/session/SessionRig.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tools/drivesim/BlockCatalog.h"
#include "tools/drivesim/CanOpenNode.h"

namespace {

using namespace sessionrig;

constexpr std::uint16_t kCurrentLoopIndex = 0x34;
constexpr std::uint16_t kCommutationIndex = 0x35;
// Names the block that the reboot test writes; in the simulator's journal that write appears under
// serial index 0x81.
constexpr std::uint32_t kVerifiedOperationalModeBlock = 0x60200000;

// Bytes of no meaning but their place, each 16-bit field a small positive
// number (so that every value stays inside its field and its rule).
Bytes Pattern(std::size_t size, std::uint8_t seed)
{
    // Odd bytes stay at 4 or below, so a little-endian field starting at an even offset is at most
    // 0x04FF, or 1279. With seed 3 the image starts 3, 1, 17, 3, 31, 0, which reads as the fields
    // 259, 785 and 31.
    Bytes image(size);
    for (std::size_t i = 0; i < size; ++i)
        image[i] = i % 2 == 0 ? static_cast<std::uint8_t>(i * 7 + seed) : static_cast<std::uint8_t>(i % 5);
    return image;
}

// Compares two independently kept descriptions of one block, the simulator's catalog entry and the
// server's field list, at levels 1 to 54. An ASSERT in this void function leaves the function but
// not the calling test, so the next block is still compared.
template <class Block>
void ExpectCatalogMatches(std::uint16_t serialIndex, std::uint16_t object)
{
    const std::optional<drivesim::CatalogBlock> entry = drivesim::FindCatalogBlock(serialIndex);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->object, object);
    EXPECT_TRUE(entry->writable);
    for (std::uint32_t level = 1; level <= 54; ++level) {
        SCOPED_TRACE("serial index " + std::to_string(serialIndex) + " at level " + std::to_string(level));
        // A new block per level keeps a layout applied for one level from carrying over into the
        // next.
        Block block;
        ApplyFirmwareLevel(block, level);
        const drivesim::CatalogLayout* layout = entry->LayoutAt(level);
        // An empty field list means the firmware of this level has no such block. The catalog must
        // then have no layout either, and the request address must be 0, which the tests here take
        // as "not available".
        if (block.FieldList().empty()) {
            EXPECT_EQ(layout, nullptr);
            EXPECT_EQ(block.GetRequestInfo(block.BlockId(), true).address, 0u);
            continue;
        }
        ASSERT_NE(layout, nullptr);
        std::vector<std::uint8_t> widths;
        for (const ParameterBinding& field : block.FieldList())
            widths.push_back(static_cast<std::uint8_t>(SerialFieldSize(field.wireType)));
        // The widths are compared in order as well as in sum: fields of 4 and 2 bytes give the
        // same image size as 2 and 4, so the size check alone would miss a swap.
        EXPECT_EQ(layout->fieldBytes, widths);
        EXPECT_EQ(drivesim::ImageSize(*layout), block.GetDataSize(block.BlockId()));
        EXPECT_EQ(block.GetRequestInfo(block.BlockId(), true).address, serialIndex);
    }
}

}  // namespace

TEST(CommutationCatalog, TheSimulatorsTableMatchesTheServerLayoutsAtEveryLevel)
{
    ExpectCatalogMatches<CCurrentLoopControlData>(kCurrentLoopIndex, 0x2034);
    ExpectCatalogMatches<CCommutationParameters>(kCommutationIndex, 0x2035);
}

class CommutationEndToEnd : public ::testing::TestWithParam<std::uint32_t> {};

// Sends a pattern from the drive to the store by a read, then back from the store to an emptied
// drive by a write. The same bytes must be found at both ends and in the journaled request.
TEST_P(CommutationEndToEnd, WholeBlocksTravelByteForByte)
{
    const std::uint32_t level = GetParam();
    SessionRig rig(ProfileOfLevel(level));
    ASSERT_TRUE(rig.Connect());
    CDriveParameterStore& store = rig.Store();
    drivesim::DriveSimulator& sim = rig.Sim();

    // Sizes are written out by hand so that they do not lean on either table. They do not simply
    // grow with the level: 27 has 86 bytes, 28 has 84 and 50 has 90.
    const std::size_t loopBytes = level >= 50   ? 90
                                  : level >= 31 ? 86
                                  : level >= 28 ? 84
                                  : level >= 25 ? 86
                                  : level >= 14 ? 84
                                  : level >= 3  ? 82
                                                : 16;
    struct Settings {
        std::uint32_t blockId;
        std::uint16_t index;
        std::size_t bytes;  // 0: the firmware has no such block
    };
    const Settings settings[] = {
        {CCurrentLoopControlData::kBlockId, kCurrentLoopIndex, loopBytes},
        {CCommutationParameters::kBlockId, kCommutationIndex, level <= 2 ? 52u : 0u},
    };
    // The seed moves on after each block that exists, so at level 2 the current loop block gets
    // seed 3 and the commutation block seed 4. Data landing in the wrong block would therefore
    // show.
    std::uint8_t seed = 3;
    for (const Settings& s : settings) {
        SCOPED_TRACE(s.index);
        if (s.bytes == 0) {
            EXPECT_EQ(store.GetRequestDescriptor(1, s.blockId).address, 0u);
            EXPECT_EQ(store.GetRequestDescriptor(0, s.blockId).address, 0u);
            EXPECT_FALSE(sim.GetBlockImage(s.index).has_value());
            continue;
        }
        ASSERT_EQ(store.GetDataSize(s.blockId), s.bytes);
        // A missing image counts as size 0 here, which fails against the non-zero expected size
        // instead of throwing.
        ASSERT_EQ(sim.GetBlockImage(s.index).value_or(Bytes{}).size(), s.bytes) << "the simulator's own image";
        const Bytes pattern = Pattern(s.bytes, seed++);
        sim.SetBlockImage(s.index, pattern);
        ASSERT_TRUE(ReadBlock(rig, s.blockId));
        EXPECT_EQ(store.GetPackedBytes(s.blockId), pattern);
        // The drive's image is zeroed while the store keeps the pattern from the read. The pattern
        // can then return to the drive only through the write below, and the cleared journal holds
        // no earlier requests.
        sim.SetBlockImage(s.index, Bytes(s.bytes, 0));
        sim.ClearJournal();
        ASSERT_TRUE(WriteBlock(rig, s.blockId));
        EXPECT_EQ(sim.GetBlockImage(s.index), pattern);
        std::size_t writes = 0;
        for (const drivesim::JournalEntry& e : sim.Journal())
            if (e.request.operation == drivesim::kOperationWrite && e.request.index == s.index) {
                EXPECT_EQ(e.request.data, pattern);
                ++writes;
            }
        // Exactly one write is expected; a repeated or split write would leave the image right but
        // fail here.
        EXPECT_EQ(writes, 1u);
    }

    // The values sit where the drive has them.
    const Bytes loop = *sim.GetBlockImage(kCurrentLoopIndex);
    // Starting from -1, which none of the expected values equals, exposes a getter that leaves its
    // output alone.
    std::int32_t value = -1;
    if (level >= 3) {
        // The four-byte value starts at offset 40 from level 28 and at 42 before it. At level 28
        // with seed 3 its bytes are 27, 1, 41, 3, which gives 53018907. The top byte is at most 4,
        // so the shift by 24 never reaches the sign bit.
        const std::size_t counts = level >= 28 ? 40 : 42;
        store.GetParameterValueInt(0x30014, value);
        EXPECT_EQ(value, static_cast<std::int32_t>(loop[counts] | loop[counts + 1] << 8 | loop[counts + 2] << 16 |
                                                   loop[counts + 3] << 24));
        const std::size_t mode = counts - 2;
        // The parameter's id changes at level 27 but its offset changes at level 28: level 27
        // reads 0x3002C at offset 40, level 28 reads the same id at offset 38.
        store.GetParameterValueInt(level >= 27 ? 0x3002C : 0x30013, value);
        EXPECT_EQ(value, loop[mode] | loop[mode + 1] << 8);
    } else {
        const Bytes commutation = *sim.GetBlockImage(kCommutationIndex);
        store.GetParameterValueInt(0xB0010, value);
        // With seed 4, byte 34 is 34 * 7 + 4 = 242 and byte 35 is 0, so 242 is expected.
        EXPECT_EQ(value, commutation[34] | commutation[35] << 8);
        store.GetParameterValueInt(0x30012, value);  // no drive value at this level: the start value
        EXPECT_EQ(value, 3);
    }
}

TEST_P(CommutationEndToEnd, TheRebootRequestReachesTheDriveOnce)
{
    const std::uint32_t level = GetParam();
    SessionRig rig(ProfileOfLevel(level));
    ASSERT_TRUE(rig.Connect());
    ASSERT_EQ(rig.Sim().RebootRequests(), 0u);
    // Setting the parameter changes the store but sends nothing; the request goes out with the
    // WriteBlock below. The counter is checked on both sides of that step to keep the two apart.
    ASSERT_EQ(rig.Store().SetParameterValueInt(0x80030000, 0), PARAMETER_OK);
    EXPECT_EQ(rig.Sim().RebootRequests(), 0u) << "the view only prepares the block";
    rig.Sim().ClearJournal();
    ASSERT_TRUE(WriteBlock(rig, kVerifiedOperationalModeBlock));
    EXPECT_EQ(rig.Sim().RebootRequests(), 1u);
    std::size_t writes = 0;
    for (const drivesim::JournalEntry& e : rig.Sim().Journal())
        if (e.request.operation == drivesim::kOperationWrite && e.request.index == 0x81)
            ++writes;
    EXPECT_EQ(writes, 1u);
}

TEST_P(CommutationEndToEnd, TheUserInhibitReachesTheDriveAsAControlWord)
{
    const std::uint32_t level = GetParam();
    SessionRig rig(ProfileOfLevel(level));
    ASSERT_TRUE(rig.Connect());
    constexpr std::uint16_t kAmplifier = drivesim::DriveProfile::kAmplifierEnableIndex;
    CAmplifierEnableData& amplifier = rig.Store().amplifierEnableData;
    // On comes before off, so that the second pass starts from the control word the first one left
    // and has something to clear.
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        rig.Sim().ClearJournal();
        const std::uint32_t before = amplifier.GetControlWord();
        // 7 stands for any non-zero value: the flag is expected to read back as 1, not as the
        // number written.
        ASSERT_EQ(rig.Store().SetParameterValueInt(0x80040000, on ? 7 : 0), PARAMETER_OK);
        // The mask clears bits 0, 1 and 6 and drops everything above bit 15. Switching on then
        // puts in the configured disable option, while switching off leaves those bits clear. The
        // word before the change must be read first, since the setter alters it.
        const std::uint32_t expected = (before & 0xFFBC) | (on ? amplifier.GetDisableOption() : 0);
        EXPECT_EQ(amplifier.GetControlWord(), expected);
        // No block write is issued here, unlike in the reboot test: setting this view sends the
        // control word by itself, so the journal is read once the session is idle.
        ASSERT_TRUE(rig.Session().Manager().WaitForIdle(20s));
        std::vector<std::uint32_t> words;
        for (const drivesim::JournalEntry& e : rig.Sim().Journal())
            if (e.request.operation == drivesim::kOperationWrite && e.request.index == kAmplifier &&
                e.request.data.size() >= 2)
                words.push_back(e.request.data[0] | e.request.data[1] << 8);
        // Must stop the test when no word was sent, because back() on an empty vector is
        // undefined. Only the last word is compared, so earlier writes of the block are allowed.
        ASSERT_FALSE(words.empty());
        EXPECT_EQ(words.back(), expected);
        std::int32_t flag = -1;
        ASSERT_EQ(rig.Store().GetParameterValueInt(0x80040000, flag), PARAMETER_OK);
        EXPECT_EQ(flag, on ? 1 : 0);
    }
}

// The levels sit on both sides of the layout changes: the commutation block is gone from 3 on, and
// the fields of the current loop block move between 27 and 28.
INSTANTIATE_TEST_SUITE_P(Levels, CommutationEndToEnd, ::testing::Values(1u, 2u, 3u, 27u, 28u, 50u),
                         [](const ::testing::TestParamInfo<std::uint32_t>& info) {
                             return "Level" + std::to_string(info.param);
                         });

// Over the virtual CAN bus the drive's CANopen node addresses the same
// images by object and sub-index.
TEST(CommutationOverCan, WholeBlocksTravelByObjectAndSubIndex)
{
    // Level 2 has both blocks; at level 50 the commutation block has no layout and takes the
    // branch that expects address 0.
    for (const std::uint32_t level : {2u, 50u}) {
        SCOPED_TRACE(level);
        CanSessionRig rig(ProfileOfLevel(level));
        ASSERT_TRUE(rig.Connect());
        std::uint8_t seed = 9;
        for (const std::uint16_t index : {kCurrentLoopIndex, kCommutationIndex}) {
            SCOPED_TRACE(index);
            const std::optional<drivesim::CatalogBlock> entry = drivesim::FindCatalogBlock(index);
            ASSERT_TRUE(entry.has_value());
            const std::uint32_t blockId =
                index == kCurrentLoopIndex ? CCurrentLoopControlData::kBlockId : CCommutationParameters::kBlockId;
            const drivesim::CatalogLayout* layout = entry->LayoutAt(level);
            if (layout == nullptr) {
                EXPECT_EQ(rig.Store().GetRequestDescriptor(1, blockId).address, 0u);
                continue;
            }
            // Over CAN the request address is the object number, such as 0x2034, where the serial
            // link uses 0x34 for the same image.
            EXPECT_EQ(rig.Store().GetRequestDescriptor(1, blockId).address, entry->object);
            const Bytes pattern = Pattern(drivesim::ImageSize(*layout), seed++);
            rig.Sim().SetBlockImage(index, pattern);
            ASSERT_TRUE(rig.Verified(false, blockId));
            // The shift drops the low 16 bits and the mask the top four, leaving the block's
            // position in the store: 0x60200000 would give 0x020.
            CParameterData* block = rig.Store().BlockAt(blockId >> 16 & 0xFFF);
            EXPECT_EQ(rig.Store().GetPackedBytes(block->ReadEntryId()), pattern);
            rig.Sim().SetBlockImage(index, Bytes(pattern.size(), 0));
            ASSERT_TRUE(rig.Verified(true, blockId));
            EXPECT_EQ(rig.Sim().GetBlockImage(index), pattern);
        }
    }
}
