/*
 * Checks the queue of byte blocks behind the one code of the burn block. Each pack takes the next
 * queued block and makes it the current one; once the queue is empty, a pack repeats that current
 * block. The parameterised cases run the same steps through both pack calls, and the last case
 * lets one thread queue while another packs. A layout is applied before anything is packed.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "server/blocks/FirmwareBurnData.h"

namespace {
namespace firmware_burn_data_test {

const UnitScalingTable kNoUnits;
constexpr uint32_t kCode = 0x100000;

ByteList CanPack(CFirmwareBurnData& block)
{
    return block.PackBlockParts(kCode, kNoUnits);
}

ByteList SerialPack(CFirmwareBurnData& block)
{
    return block.PackValues(kCode, kNoUnits);
}

class FirmwareBurnData : public testing::TestWithParam<ByteList (*)(CFirmwareBurnData&)> {
protected:
    // Level 1 is the one level the block lists for itself, as WriteOnlyBlockOfOneCode checks, so
    // the cases run on that layout.
    void SetUp() override { block.ApplySectionLayout(1, true); }
    ByteList Pack() { return GetParam()(block); }

    CFirmwareBurnData block;
};

TEST_P(FirmwareBurnData, SendsQueuedBlocksInOrderThenRepeatsTheLast)
{
    EXPECT_EQ(Pack(), ByteList{});  // nothing before the first block
    block.QueueDataBlock({1, 2, 3});
    block.QueueDataBlock({4});
    block.QueueDataBlock({5, 6});
    EXPECT_TRUE(block.IsDataQueued());
    EXPECT_EQ(Pack(), (ByteList{1, 2, 3}));
    EXPECT_EQ(Pack(), (ByteList{4}));
    EXPECT_EQ(Pack(), (ByteList{5, 6}));
    EXPECT_EQ(Pack(), (ByteList{5, 6}));
    EXPECT_TRUE(block.IsDataQueued());  // an empty queue does not clear the mark

    // An empty block takes its turn like the others and replaces {5, 6}, so an empty result can
    // mean an empty block as well as nothing queued so far.
    block.QueueDataBlock({});
    EXPECT_EQ(Pack(), ByteList{});
}

TEST_P(FirmwareBurnData, ClearingDropsTheQueueButKeepsTheCurrentBlock)
{
    block.ClearQueuedBlocks();
    EXPECT_FALSE(block.IsDataQueued());

    block.QueueDataBlock({7, 7});
    EXPECT_EQ(Pack(), (ByteList{7, 7}));
    // Both blocks are still waiting when the queue is cleared, so the next pack falls back to {7,
    // 7}, which was already taken.
    block.QueueDataBlock({8});
    block.QueueDataBlock({9});
    block.ClearQueuedBlocks();
    EXPECT_FALSE(block.IsDataQueued());
    EXPECT_EQ(block.QueuedBlockCount(), 0u);
    EXPECT_EQ(Pack(), (ByteList{7, 7}));
}

// The names depend on the order of Values: index 0 must stay SerialPack, or the reported names
// swap.
INSTANTIATE_TEST_SUITE_P(Links, FirmwareBurnData, testing::Values(&SerialPack, &CanPack),
                         [](const auto& info) { return info.index == 0 ? "Serial" : "Can"; });

TEST(FirmwareBurnDataBlock, WriteOnlyBlockOfOneCode)
{
    CFirmwareBurnData block;
    std::vector<uint32_t> levels;
    EXPECT_EQ(block.ListSectionTables(levels), 0u);
    EXPECT_EQ(levels, std::vector<uint32_t>{1});
    block.ApplySectionLayout(1, true);
    const ParameterEntry& entry = block.Entries().at(kCode);
    EXPECT_EQ(entry.address, 0x85u);
    EXPECT_EQ(entry.access, 2u);
    EXPECT_EQ(entry.subIndex, 1u);
    EXPECT_EQ(block.WriteEntryId(), kCode);
    // With access 2 the block has a write id but no read id, and 0 stands for none.
    EXPECT_EQ(block.ReadEntryId(), 0u);
    EXPECT_EQ(block.BlockId(), 0x40100000u);
}

// A caller queues while the communication thread packs: every block arrives
// once, in order, and none is lost or torn.
TEST(FirmwareBurnDataBlock, QueueingWhilePackingKeepsEveryBlock)
{
    CFirmwareBurnData block;
    block.ApplySectionLayout(1, true);
    constexpr uint32_t kBlocks = 2000;

    std::thread producer([&] {
        // Numbers start at 1 so that last = 0 can mean nothing received. The low byte goes first:
        // 300 is sent as {0x2C, 0x01}.
        for (uint32_t i = 1; i <= kBlocks; ++i)
            block.QueueDataBlock({static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)});
    });
    std::vector<uint32_t> received;
    uint32_t last = 0;
    while (last < kBlocks) {
        const ByteList image = block.PackValues(kCode, kNoUnits);
        if (image.size() != 2)
            continue;  // nothing queued yet
        const uint32_t n = image[0] | (image[1] << 8);
        // A pack on an empty queue returns the current block again, so a repeated number is
        // skipped here. This works because neighbouring blocks carry different numbers.
        if (n != last)
            received.push_back(n);
        last = n;
    }
    producer.join();

    ASSERT_EQ(received.size(), kBlocks);
    for (uint32_t i = 0; i < kBlocks; ++i)
        ASSERT_EQ(received[i], i + 1);
}

}  // namespace firmware_burn_data_test
}  // namespace
