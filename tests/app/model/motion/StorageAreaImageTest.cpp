/*
 * Pins the byte layout that StorageAreaImage writes and accepts, along with the checksum, the
 * record set and the consumer callbacks around it. Records go in through Put, Serialize turns them
 * into a block, and Parse turns a block back into records that are looked up with a RecordQuery.
 * The sample block kOneRecord serves both directions, and most refusal cases are damaged copies of
 * it. Blocks with damaged records are closed by Seal, so their CRC is right and the damage itself
 * has to cause the refusal.
 */
#include "app/model/motion/StorageAreaImage.h"
#include "app/model/motion/Crc16.h"
#include "app/model/motion/StorageAreaConsumer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace qvx_sam;

namespace {

// Counts the calls it gets and stores nothing. LoadRecords also keeps the record count it was
// shown, so a test can tell that the parsed records were in place before the consumer was told.
class CountingConsumer : public StorageAreaConsumer {
public:
    // This stays false, yet ConsumersSaveAndLoad expects Serialize to call SaveRecords, so saving
    // must not hinge on this answer.
    bool IsModified() override { return false; }
    void SaveRecords(StorageRecordSet&) override { ++saves; }
    bool LoadRecords(StorageRecordSet& records) override
    {
        ++loads;
        seen = records.Count();
        return true;
    }
    int saves = 0;
    int loads = 0;
    std::size_t seen = 0;
};

// The optional zero is part of the item: "ab" with it is 3 bytes long, and 3 is the item length
// the block carries.
StorageItem Bytes(const std::string& text, bool withZero)
{
    StorageItem item(text.begin(), text.end());
    if (withZero)
        item.push_back(0);
    return item;
}

void Put(StorageAreaImage& image, int32_t type, uint16_t id, uint32_t key, const std::string& text)
{
    RecordQuery query{type, id, key, 0};
    image.Records().PutItem(query, Bytes(text, true));
}

// Type 1 is at offset 0, id 1 at offset 2 with its low byte first, and the key at offsets 4 to 7
// with its high byte first. Offsets 10 and 11 hold the body length 5, which is a 2-byte item
// length plus the 3 bytes of "ab" and its zero. Header and body make 12 + 5 = 17 bytes, one zero
// pads them to 18, and the CRC 0x2E7E follows with its low byte first.
const std::vector<uint8_t> kOneRecord = {0x01, 0x00, 0x01, 0x00, 0x00, 0x01, 0x02, 0x03, 0x00, 0x00,
                                         0x00, 0x05, 0x00, 0x03, 0x61, 0x62, 0x00, 0x00, 0x7E, 0x2E};

// A block with a correct CRC around the given record bytes (width 2).
std::vector<uint8_t> Seal(std::vector<uint8_t> data)
{
    // The pad byte must come before the CRC is computed, because the checksum covers it. The
    // argument is a copy, so the caller's vector keeps its bytes unless the result is assigned
    // back.
    if (data.size() % 2)
        data.push_back(0);
    const uint16_t crc = Crc16(data.data(), data.size());
    data.push_back(static_cast<uint8_t>(crc & 0xFF));
    data.push_back(static_cast<uint8_t>(crc >> 8));
    return data;
}

TEST(StorageAreaImageTest, TheCrcIsTheXmodemVariant)
{
    const char* check = "123456789";
    EXPECT_EQ(Crc16(reinterpret_cast<const uint8_t*>(check), std::strlen(check)), 0x31C3);
    EXPECT_EQ(Crc16(nullptr, 0), 0);
}

TEST(StorageAreaImageTest, AnEmptyImageIsTwoZeroBytesThatDoNotParse)
{
    StorageAreaImage image;
    ASSERT_TRUE(image.Serialize());
    EXPECT_EQ(image.GetBuffer(), (std::vector<uint8_t>{0, 0}));
    StorageAreaImage other;
    // The CRC of no bytes is 0, so the checksum matches here and the block is still refused.
    EXPECT_FALSE(other.Parse(2, image.GetBuffer().data()));
}

TEST(StorageAreaImageTest, OneRecordSerialisesByteForByte)
{
    StorageAreaImage image;
    image.SetElementType(1);
    Put(image, 1, 1, 0x00010203, "ab");
    ASSERT_TRUE(image.Serialize());
    EXPECT_EQ(image.GetBuffer(), kOneRecord);

    StorageAreaImage parsed;
    parsed.SetElementType(1);
    ASSERT_TRUE(parsed.Parse(kOneRecord.size(), kOneRecord.data()));
    // The format starts at 0xFF so that the 0 checked below can only come from the lookup, which
    // finds the record in spite of the different format.
    RecordQuery query{1, 1, 0x00010203, 0xFF};
    std::span<const uint8_t> item;
    ASSERT_TRUE(parsed.Records().GetSingleItem(query, item));
    EXPECT_EQ(std::vector<uint8_t>(item.begin(), item.end()), Bytes("ab", true));
    EXPECT_EQ(query.format, 0);
}

TEST(StorageAreaImageTest, RecordsAreWrittenInKeyOrder)
{
    StorageAreaImage image;
    image.SetElementType(1);
    // Inserted out of order on purpose. Sorting by type, then id, then key gives (0,7,0) v,
    // (0,7,1) y, (1,1,2) w, (1,1,9) x and (2,0,0) z.
    Put(image, 2, 0, 0, "z");
    Put(image, 0, 7, 1, "y");
    Put(image, 1, 1, 9, "x");
    Put(image, 1, 1, 2, "w");
    Put(image, 0, 7, 0, "v");
    image.Serialize();
    const std::vector<uint8_t>& block = image.GetBuffer();
    // Every record is 12 + 2 + 2 bytes; the item's first byte names it.
    std::string order;
    // Five records take 80 bytes and the CRC 2 more, so the bound leaves the trailer out. The name
    // is at offset 14, after the 12-byte header and the 2-byte item length.
    for (std::size_t at = 0; at + 16 <= block.size() - 2; at += 16)
        order += static_cast<char>(block[at + 14]);
    EXPECT_EQ(order, "vywxz");

    StorageAreaImage parsed;
    parsed.SetElementType(1);
    ASSERT_TRUE(parsed.Parse(block.size(), block.data()));
    parsed.Serialize();
    EXPECT_EQ(parsed.GetBuffer(), block);
}

TEST(StorageAreaImageTest, RefusedBlocksTellNoConsumer)
{
    // Cutting the copy to 18 bytes drops the old CRC, and Seal then adds one that fits the changed
    // bytes.
    std::vector<uint8_t> typeThree = kOneRecord;
    typeThree[0] = 3;
    typeThree.resize(18);
    typeThree = Seal(typeThree);

    std::vector<uint8_t> badCrc = kOneRecord;
    // Offset 18 is the low CRC byte. This case skips Seal, since the mismatch is the point.
    badCrc[18] ^= 1;

    std::vector<uint8_t> bodyTooLong = kOneRecord;
    // A body of 7 would end at 12 + 7 = 19, past the 18 record bytes.
    bodyTooLong[11] = 7;
    bodyTooLong.resize(18);
    bodyTooLong = Seal(bodyTooLong);

    std::vector<uint8_t> itemTooLong = kOneRecord;
    // An item of 4 needs 2 + 4 = 6 bytes, but the body has 5.
    itemTooLong[13] = 4;
    itemTooLong.resize(18);
    itemTooLong = Seal(itemTooLong);

    // Body of 6 with an item of 3: one byte left that cannot hold a length.
    std::vector<uint8_t> leftover = {0x01, 0x00, 0x01, 0x00, 0x00, 0x01, 0x02, 0x03, 0x00,
                                     0x00, 0x00, 0x06, 0x00, 0x03, 0x61, 0x62, 0x00, 0x00};
    leftover = Seal(leftover);

    struct Case {
        const char* name;
        std::vector<uint8_t> block;
    };
    const std::vector<Case> cases = {
        {"one byte", {0}},
        {"a record of type 3", typeThree},
        {"a wrong CRC", badCrc},
        {"a body longer than the block", bodyTooLong},
        {"an item longer than its body", itemTooLong},
        {"a body the items do not fill", leftover},
        {"fewer than 12 bytes of records", Seal({1, 2, 3, 4})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StorageAreaImage image;
        image.SetElementType(1);
        CountingConsumer consumer;
        image.AddConsumer(&consumer);
        // AddConsumer calls LoadRecords at once, so 1 is the baseline that a refused Parse must
        // not raise.
        EXPECT_EQ(consumer.loads, 1);
        EXPECT_FALSE(image.Parse(c.block.size(), c.block.data()));
        EXPECT_EQ(consumer.loads, 1);
    }
}

TEST(StorageAreaImageTest, ABlockRefusedAfterSoundRecordsLeavesNoRecordsAndTellsNoConsumer)
{
    // A sound record, then one of type 3.
    std::vector<uint8_t> block(kOneRecord.begin(), kOneRecord.begin() + 17);
    // Records follow each other without padding, so this one starts at the odd offset 17. It is a
    // bare 12-byte header with body length 0.
    const std::vector<uint8_t> bad = {0x03, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
    block.insert(block.end(), bad.begin(), bad.end());
    block.push_back(0);
    block = Seal(block);

    StorageAreaImage image;
    image.SetElementType(1);
    Put(image, 2, 0, 0, "kept until the parse");
    CountingConsumer consumer;
    image.AddConsumer(&consumer);
    EXPECT_FALSE(image.Parse(block.size(), block.data()));
    // Neither the record put in before nor the sound one from the block survives the refusal.
    EXPECT_EQ(image.Records().Count(), 0u);
    EXPECT_EQ(consumer.loads, 1);
    // Stored now, the image holds no half-read records.
    image.Serialize();
    EXPECT_EQ(image.GetBuffer(), (std::vector<uint8_t>{0, 0}));
}

TEST(StorageAreaImageTest, ConsumersSaveAndLoad)
{
    StorageAreaImage image;
    image.SetElementType(1);
    CountingConsumer consumer;
    image.AddConsumer(&consumer);
    image.AddConsumer(&consumer);
    EXPECT_EQ(consumer.loads, 2);  // told at once each time, held once
    image.Serialize();
    EXPECT_EQ(consumer.saves, 1);
    ASSERT_TRUE(image.Parse(kOneRecord.size(), kOneRecord.data()));
    EXPECT_EQ(consumer.loads, 3);
    EXPECT_EQ(consumer.seen, 1u);
    image.RemoveConsumer(&consumer);
    image.Serialize();
    EXPECT_EQ(consumer.saves, 1);
}

TEST(StorageAreaImageTest, WideElementsPadAndCarryALongerTrailer)
{
    StorageAreaImage image;
    image.SetElementType(3);
    Put(image, 1, 1, 0x00010203, "ab");
    image.Serialize();
    const std::vector<uint8_t>& block = image.GetBuffer();
    // The 17 record bytes are padded to 24 and followed by a trailer of 8. The CRC covers the
    // padding and sits in the last two trailer bytes.
    ASSERT_EQ(block.size(), 24u + 8u);
    const uint16_t crc = Crc16(block.data(), 24);
    EXPECT_EQ(block[30], crc & 0xFF);
    EXPECT_EQ(block[31], crc >> 8);
    StorageAreaImage parsed;
    parsed.SetElementType(3);
    EXPECT_TRUE(parsed.Parse(block.size(), block.data()));
}

TEST(StorageAreaImageTest, RecordSetOperations)
{
    StorageRecordSet set;
    RecordQuery query{2, 0, 0, 5};
    // An empty item list must not create a record.
    set.PutItems(query, {});
    EXPECT_EQ(set.Count(), 0u);
    set.PutItems(query, {Bytes("a", false), Bytes("bc", false)});
    std::vector<std::span<const uint8_t>> items;
    RecordQuery ask{2, 0, 0, 0};
    ASSERT_TRUE(set.GetItems(ask, items));
    EXPECT_EQ(items.size(), 2u);
    // The format is not part of the key: the lookup asked with 0 and got the stored 5 back.
    EXPECT_EQ(ask.format, 5);
    std::span<const uint8_t> single;
    // A record with two items has no single item, so this fails although the record exists.
    EXPECT_FALSE(set.GetSingleItem(ask, single));
    RecordQuery other{1, 0, 0, 0};
    set.PutItem(other, Bytes("x", false));
    set.ClearType(2);
    EXPECT_FALSE(set.GetItems(ask, items));
    EXPECT_TRUE(set.GetSingleItem(other, single));
    set.ClearAll();
    EXPECT_EQ(set.Count(), 0u);
}

}  // namespace
