#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/store/DriveParameterStore.h"
#include "server/store/StoreLinkServices.h"
#include "tests/server/store/FakeStoreLink.h"

namespace {
namespace store_link_services_test {

constexpr uint32_t kNoReadBack = 1u << 27;

// A store at the newest feature level on the given link.
struct LinkedStore {
    explicit LinkedStore(PELLIX_COMMUNICATION_INTERFACES type)
        : store(std::make_unique<CDriveParameterStore>()),
          link(*store, type)
    {
        store->AttachLink(&link);
        EXPECT_EQ(store->ApplyFirmwareVersion("X 2304.0", false), 1);
    }
    std::unique_ptr<CDriveParameterStore> store;
    FakeStoreLink link;
};

std::vector<uint32_t> WriteIteration(CDriveParameterStore& store)
{
    std::vector<uint32_t> ids = {store.StartWriteIteration()};
    for (uint32_t id; (id = store.NextWritableBlock()) != 0;)
        ids.push_back(id);
    return ids;
}

std::vector<uint32_t> ReadIteration(CDriveParameterStore& store)
{
    std::vector<uint32_t> ids = {store.StartReadIteration()};
    for (uint32_t id; (id = store.NextReadableBlock()) != 0;)
        ids.push_back(id);
    return ids;
}

bool Contains(const std::vector<uint32_t>& ids, uint32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Whether a block would take part in a project transfer by its descriptors
// alone, so that leaving it out is the iteration's own rule.
bool QualifiesByDescriptors(CDriveParameterStore& store, uint32_t index)
{
    const CParameterData* block = store.BlockAt(index);
    const uint32_t r = block->ReadEntryId();
    const uint32_t w = block->WriteEntryId();
    return r != 0 && w != 0 && store.GetRequestDescriptor(1, r).address != 0 &&
           (store.GetRequestDescriptor(0, w).access & 1) != 0;
}

TEST(StoreLinkServices, DescriptorsIgnoreTheRequestOptionsAndUseElevenIndexBits)
{
    LinkedStore s(RS_232);
    CDriveParameterStore& store = *s.store;
    const ParameterEntry offset = store.GetRequestDescriptor(1, 0x180001);
    EXPECT_EQ(offset.address, 0xE5u);
    EXPECT_EQ(offset.subIndex, 2u);
    struct Case {
        uint8_t operation;
        uint32_t id;
        uint32_t subIndex;  // 0: the empty descriptor
    };
    const Case cases[] = {
        {1, 0x08180001, 2},   // bit 27 is above the eleven index bits
        {1, 0x10180001, 2},   // bit 28 as well, and the entry is found without it
        {1, 0x20180001, 2},   // bit 29
        {1, 0x02180001, 0},   // bit 25 makes index 0x218
        {1, 0x04180001, 0},   // bit 26 makes index 0x418
        {1, 0x40180000, 33},  // block id: the read entry (the checksum field)
        {0, 0x40180000, 33},  // and the write entry
        {1, 0x00290000, 0},   // empty slot
        {1, 0x00820000, 0},   // outside the table
        {1, 0x40130000, store.GetRequestDescriptor(1, store.amplifierEnableData.ReadEntryId()).subIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id);
        const ParameterEntry d = store.GetRequestDescriptor(c.operation, c.id);
        EXPECT_EQ(d.subIndex, c.subIndex);
        EXPECT_EQ(d.address != 0, c.subIndex != 0);
    }
    EXPECT_EQ(GetCurrentStoreRequestDescriptor(1, 0x08180001).subIndex, 2u);
}

TEST(StoreLinkServices, IdListsSizesAndImages)
{
    LinkedStore s(CAN_KVASER);
    CDriveParameterStore& store = *s.store;
    std::vector<uint32_t> ids = {99};
    store.GetBlockIds(0x00290000, 1, ids);
    EXPECT_TRUE(ids.empty());

    store.GetBlockIds(0x08180001, 1, ids);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], 0x08180001u);
    store.GetBlockIds(0x40180000 | kNoReadBack, 0, ids);
    ASSERT_EQ(ids.size(), 34u);  // the write entry, then every id with an address
    EXPECT_EQ(ids[0], 0x180015u | kNoReadBack);
    EXPECT_TRUE(std::all_of(ids.begin(), ids.end(), [](uint32_t id) { return (id & kNoReadBack) != 0; }));

    EXPECT_EQ(store.GetDataSize(0x00290000), 0u);
    EXPECT_EQ(store.SumFieldSizes(0x00290000), 0u);
    EXPECT_EQ(store.GetDataSize(0x40180000), 254u);
    EXPECT_TRUE(store.GetPackedBytes(0x00290000).empty());
    EXPECT_TRUE(store.GetPackedBlockParts(0x007C0000).empty());

    // An image packed by one store unpacks into another; a corrupted one is
    // refused with the checksum result and changes nothing.
    store.encoderData.encoderIndexOffset = 1234;
    const ByteList image = store.GetPackedBytes(0x40180000);
    ASSERT_EQ(image.size(), 254u);
    LinkedStore other(RS_232);
    ByteList corrupted = image;
    corrupted[5] ^= 0x40;
    EXPECT_EQ(other.store->UnpackReply(0x40180000, corrupted, 0), PARAMETER_DATA_CRC_FAILED);
    EXPECT_EQ(other.store->encoderData.encoderIndexOffset, 0);
    EXPECT_EQ(other.store->UnpackReply(0x40180000, image, 0), PARAMETER_OK);
    EXPECT_EQ(other.store->encoderData.encoderIndexOffset, 1234);
    EXPECT_EQ(other.store->UnpackReply(0x00290000, image, 0), PARAMETER_OK);
}

TEST(StoreLinkServices, ProjectWriteOrderAndTheBlocksItLeavesOut)
{
    for (const PELLIX_COMMUNICATION_INTERFACES type : {RS_232, RS_485, USB, CAN_KVASER, ETHERNET}) {
        SCOPED_TRACE(type);
        LinkedStore s(type);
        CDriveParameterStore& store = *s.store;
        store.canOpenParameters.nodeId = 0x12345678;
        const uint32_t start = store.StartWriteIteration();
        ASSERT_NE(start, 0u);
        const uint32_t first = store.NextWritableBlock();
        // The start reports its block by the write entry; the first next call
        // reports the same block by its block id.
        EXPECT_EQ((first & ~kNoReadBack) >> 16 & 0xFF, (start >> 16) & 0xFF);
        EXPECT_EQ(store.canOpenParameters.nodeId, 0x12345678u);  // only a finished write cuts it

        std::vector<uint32_t> ids = {first};
        for (uint32_t id; (id = store.NextWritableBlock()) != 0;)
            ids.push_back(id);
        EXPECT_EQ(store.canOpenParameters.nodeId, 0x5678u);
        for (std::size_t i = 1; i < ids.size(); ++i)
            EXPECT_LT(ids[i - 1] & ~kNoReadBack, ids[i] & ~kNoReadBack);
        EXPECT_TRUE(Contains(ids, 0x40180000));
        EXPECT_TRUE(Contains(ids, 0x405F0000));
        const bool can = type == CAN_KVASER;
        for (const uint32_t index : {0x19u, 0x23u, 0x45u, 0x61u, 0x66u}) {
            // The access control words have no CANopen address at all.
            EXPECT_EQ(QualifiesByDescriptors(store, index), !(can && index == 0x45)) << index;
            EXPECT_FALSE(Contains(ids, store.BlockAt(index)->BlockId())) << index;
        }
        EXPECT_FALSE(Contains(ids, 0x40000000));
        EXPECT_EQ(Contains(ids, 0x40130000 | kNoReadBack), can);
        EXPECT_EQ(Contains(ids, 0x40130000), !can);
        EXPECT_EQ(Contains(ids, 0x40700000), !can);
    }
    LinkedStore s(RS_232);
    s.store->canOpenParameters.nodeId = 0xFFFF;
    WriteIteration(*s.store);
    EXPECT_EQ(s.store->canOpenParameters.nodeId, 0xFFFFu);
}

TEST(StoreLinkServices, ProjectReadOrderAndTheBlocksItLeavesOut)
{
    LinkedStore s(RS_232);
    CDriveParameterStore& store = *s.store;
    store.pdoConfigurationParameters.objectCount = 5;
    const std::vector<uint32_t> ids = ReadIteration(store);
    EXPECT_EQ(store.pdoConfigurationParameters.objectCount, 0xFFFF0000u);
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(ids[0], store.rs232Data.ReadEntryId());  // the start reports the first block by its read entry
    EXPECT_EQ(ids[1], 0x40000000u);
    for (std::size_t i = 2; i < ids.size(); ++i)
        EXPECT_LT(ids[i - 1], ids[i]);
    for (const uint32_t id : {0x40180000u, 0x40190000u, 0x40230000u, 0x40660000u, 0x405F0000u})
        EXPECT_TRUE(Contains(ids, id)) << std::hex << id;
    for (const uint32_t index : {0x45u, 0x61u}) {
        EXPECT_TRUE(QualifiesByDescriptors(store, index)) << index;
        EXPECT_FALSE(Contains(ids, store.BlockAt(index)->BlockId()) || Contains(ids, 0x40000000 | index << 16));
    }

    // Without any layout no block qualifies, and the object count is still set.
    const auto bare = std::make_unique<CDriveParameterStore>();
    bare->pdoConfigurationParameters.objectCount = 5;
    EXPECT_EQ(bare->StartReadIteration(), 0u);
    EXPECT_EQ(bare->NextReadableBlock(), 0u);
    EXPECT_EQ(bare->pdoConfigurationParameters.objectCount, 0xFFFF0000u);
    EXPECT_EQ(bare->StartWriteIteration(), 0u);
    EXPECT_EQ(bare->NextWritableBlock(), 0u);
    EXPECT_FALSE(s.link.calledUnderStoreLock);
}

TEST(StoreLinkServices, LinkServicesForwardAndFlagGuardValues)
{
    LinkedStore s(RS_232);
    CStoreLinkServices services(*s.store);
    const LinkRequestDescriptor offset = services.GetRequestDescriptor(1, 0x180001);
    EXPECT_EQ(offset.address, 0xE5u);
    EXPECT_EQ(offset.wireType, 2u);
    EXPECT_FALSE(offset.carriesGuardValue);
    EXPECT_TRUE(services.GetRequestDescriptor(0, 0x450000).carriesGuardValue);
    EXPECT_TRUE(services.GetRequestDescriptor(0, 0x40200000).carriesGuardValue);
    EXPECT_FALSE(services.GetRequestDescriptor(1, 0x200000).carriesGuardValue);
    EXPECT_EQ(services.GetDataSize(0x40180000), 254u);
    const std::vector<uint8_t> image = services.GetPackedBytes(0x40180000);
    EXPECT_EQ(services.UnpackReply(0x40180000, image, 0), PARAMETER_OK);
    s.store->driveSignatureParameters.axisParametersSignature = 0;
    services.MarkProjectChanged();
    EXPECT_EQ(s.store->driveSignatureParameters.axisParametersSignature, 1u);
}

// The communication thread packs while a caller changes the same block:
// every packed image holds one whole text, never a mixture.
TEST(StoreLinkServices, PackingNeverSeesAHalfChangedValue)
{
    LinkedStore s(RS_232);
    CDriveParameterStore& store = *s.store;
    const std::string a(31, 'A');
    const std::string b(31, 'B');
    std::atomic<bool> done{false};
    std::thread caller([&] {
        for (int i = 0; i < 2000; ++i)
            store.SetParameterString(0x180002, i % 2 == 0 ? a : b);
        done = true;
    });
    // At level 53 text 0x180002 starts at byte 58 of the image.
    int mixed = 0;
    int images = 0;
    while (!done || images == 0) {
        const ByteList image = store.GetPackedBytes(0x40180000);
        ++images;
        const uint8_t firstLetter = image[58];
        for (std::size_t i = 58; i < 58 + 31; ++i)
            if (image[i] != firstLetter)
                ++mixed;
    }
    caller.join();
    EXPECT_EQ(mixed, 0);
}

}  // namespace store_link_services_test
}  // namespace

namespace {
namespace store_link_services_test {

// A power board reply whose ratings give no scale factor is reported once,
// after the store lock is released: a log line and the parameter data event
// with the factors as its value. The measurement offset, 0 on most boards,
// is no such case.
TEST(StoreLinkServices, UnderivedPowerBoardFactorsAreReported)
{
    LinkedStore s(RS_232);
    CStoreLinkServices services(*s.store);
    CPowerBoardValues& board = s.store->powerBoardValues;
    constexpr uint32_t kBoardBlock = CPowerBoardValues::kBlockId;
    ASSERT_EQ(board.busVoltageMeasurementOffset, 0);

    EXPECT_EQ(services.UnpackReply(kBoardBlock, {}, 0), PARAMETER_OK);
    EXPECT_TRUE(s.link.faults.empty());

    board.ratedPeakCurrent = 0;
    board.busOverVoltage = 0;
    EXPECT_EQ(services.UnpackReply(kBoardBlock, {}, 0), PARAMETER_OK);
    ASSERT_EQ(s.link.faults.size(), 1u);
    EXPECT_EQ(s.link.faults[0].event, PARAMETER_DATA_CRC_FAILED_EVENT);
    EXPECT_EQ(s.link.faults[0].value, (1 << 0) | (1 << 7));
    EXPECT_NE(s.link.faults[0].line.find("Power board values"), std::string::npos);
    EXPECT_NE(s.link.faults[0].line.find(": 0 7"), std::string::npos);
    EXPECT_FALSE(s.link.calledUnderStoreLock);

    // Other blocks' replies report nothing more; good ratings neither.
    EXPECT_EQ(services.UnpackReply(0x40180000, services.GetPackedBytes(0x40180000), 0), PARAMETER_OK);
    board.ratedPeakCurrent = 300;
    board.busOverVoltage = 3850;
    EXPECT_EQ(services.UnpackReply(kBoardBlock, {}, 0), PARAMETER_OK);
    EXPECT_EQ(s.link.faults.size(), 1u);
}

}  // namespace store_link_services_test
}  // namespace
