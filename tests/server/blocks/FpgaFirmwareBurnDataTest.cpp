/*
 * Checks the queue of the FPGA image block: a pack of the image id takes the next waiting block,
 * and with none waiting it sends the last one again. The id has an address only from firmware
 * level 20 on, so the cases apply a level before they pack. The serial and CAN forms differ in
 * address but draw on the same queue, and the last case queues from a second thread while the
 * first one packs.
 */
#include "server/blocks/FpgaFirmwareBurnData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "CanLinkLevels.h"

namespace {
namespace fpga_firmware_burn_data_test {

constexpr uint32_t kImageId = CFpgaFirmwareBurnData::kImageId;

TEST(FpgaFirmwareBurnData, EachWriteSendsTheNextQueuedBlock)
{
    CFpgaFirmwareBurnData block;
    const UnitScalingTable units;
    // Level 20 is the first one tested at which the image id has an address; at 19 it is 0.
    ApplyFirmwareLevel(block, 20);
    EXPECT_EQ(block.GetRequestInfo(kImageId, false).address, 0x89u);
    EXPECT_TRUE(block.PackValues(kImageId, units).empty());  // nothing sent yet

    const ByteList a{1, 2, 3}, b{4}, c{5, 6};
    block.QueueDataBlock(a);
    block.QueueDataBlock(b);
    block.QueueDataBlock(c);
    EXPECT_TRUE(block.IsDataQueued());
    EXPECT_EQ(block.QueuedBlockCount(), 3u);
    EXPECT_EQ(block.PackValues(kImageId, units), a);
    EXPECT_EQ(block.PackValues(kImageId, units), b);
    EXPECT_EQ(block.PackValues(kImageId, units), c);
    EXPECT_EQ(block.PackValues(kImageId, units), c);  // the last one again
    EXPECT_TRUE(block.IsDataQueued());                // the mark outlives the queue

    // Clearing drops the waiting blocks and the mark, not the block sent last.
    block.QueueDataBlock(a);
    block.QueueDataBlock(b);
    // This pack makes block a the current one and leaves b waiting, so the clear below drops b and
    // the next pack still returns a.
    EXPECT_EQ(block.PackValues(kImageId, units), a);
    block.ClearQueuedBlocks();
    EXPECT_FALSE(block.IsDataQueued());
    EXPECT_EQ(block.QueuedBlockCount(), 0u);
    EXPECT_EQ(block.PackValues(kImageId, units), a);

    // An empty block is an empty data field; byte lists are not raw values.
    block.QueueDataBlock({});
    EXPECT_TRUE(block.PackValues(kImageId, units).empty());
    EXPECT_EQ(block.SetRawValue(kImageId, 1, units), kBlockUnsuitable);
}

TEST(FpgaFirmwareBurnData, LevelsAndTheCanForm)
{
    CFpgaFirmwareBurnData block;
    const UnitScalingTable units;
    ApplyFirmwareLevel(block, 19);
    EXPECT_EQ(block.GetRequestInfo(kImageId, false).address, 0u);

    ApplyFirmwareLevelOverCan(block, 20);
    // The CAN index is the serial address 0x89 plus 0x2000, and the single field sits at sub-index
    // 1.
    EXPECT_EQ(block.GetRequestInfo(kImageId, false).address, 0x2089u);
    EXPECT_EQ(block.GetRequestInfo(kImageId, false).subIndex, 1u);
    block.QueueDataBlock({7, 8});
    block.QueueDataBlock({9});
    ByteList image{0xAA};
    // PackField appends to the image, so 0xAA stays in front, and it takes {7, 8} off the queue.
    // That is why the next call finds {9}.
    block.PackField(image, block.GetEntryInfo(kImageId), units);
    EXPECT_EQ(image, (ByteList{0xAA, 7, 8}));
    EXPECT_EQ(block.PackBlockParts(kImageId, units), (ByteList{9}));
}

TEST(FpgaFirmwareBurnData, QueueingWhileSendingKeepsEveryBlockInOrder)
{
    CFpgaFirmwareBurnData block;
    const UnitScalingTable units;
    ApplyFirmwareLevel(block, 20);
    constexpr uint32_t kBlocks = 2000;

    std::thread producer([&] {
        for (uint32_t i = 0; i < kBlocks; ++i)
            block.QueueDataBlock({static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)});
    });
    std::vector<uint32_t> received;
    while (received.size() < kBlocks) {
        // Packing an empty queue would return the previous block again and be counted as a new
        // one. Only this thread takes blocks out, so a count above 0 still holds when PackValues
        // runs.
        if (block.QueuedBlockCount() == 0) {
            std::this_thread::yield();
            continue;
        }
        const ByteList bytes = block.PackValues(kImageId, units);
        ASSERT_EQ(bytes.size(), 2u);
        // The low byte comes first, as the producer wrote it: {0x2C, 0x01} is 300.
        received.push_back(static_cast<uint32_t>(bytes[0] | bytes[1] << 8));
    }
    producer.join();
    for (uint32_t i = 0; i < kBlocks; ++i)
        ASSERT_EQ(received[i], i);
}

}  // namespace fpga_firmware_burn_data_test
}  // namespace
