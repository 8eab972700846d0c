/*
 * Checks the stored motor block at its registered layouts: which fields are on the wire and in
 * what order, how large the image is, and which keys a project uses. The tests first apply a
 * layout where one matters, because it decides the addresses, sub-indices and keys in Entries and
 * the bytes PackValues produces. An image packed by one block is then unpacked into a second one,
 * intact and damaged. The remaining tests cover saturation of integers, the factory values and the
 * accessors that replace a NaN.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "server/blocks/StoredMotorData.h"
#include "tests/server/blocks/BlockLevels.h"

namespace {
namespace stored_motor_data_test {

const UnitScalingTable kNoUnits;

// The ids that have an address, in wire order (ascending sub-index), written
// by their low byte.
std::vector<uint32_t> WireOrder(const CParameterData& block)
{
    // Pairs sort by their first member, so putting the sub-index in front yields the wire order.
    // Two ids with the same sub-index would follow in order of their low byte.
    std::vector<std::pair<uint32_t, uint32_t>> bySub;
    for (const auto& [id, entry] : block.Entries())
        if (entry.address != 0)
            bySub.emplace_back(entry.subIndex, id & 0xFF);
    std::sort(bySub.begin(), bySub.end());
    std::vector<uint32_t> ids;
    for (const auto& [sub, id] : bySub)
        ids.push_back(id);
    return ids;
}

// The sixteen fields that open every layout tested here. 0x0F stands between 0x0B and 0x0D, in the
// place the numbering would give to 0x0C, which has no address.
const std::initializer_list<uint32_t> kHead = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                               0x08, 0x09, 0x0A, 0x0B, 0x0F, 0x0D, 0x0E, 0x10};

struct MotorLevel {
    uint32_t level;
    std::vector<uint32_t> wireOrder;  // after the sixteen head fields
    uint32_t bytes;
    uint32_t entry;  // read and write entry
    bool checked;    // CRC flag on every row
    bool blockTransfer;
};

TEST(StoredMotorData, EachLevelHasItsFieldsBytesAndEntry)
{
    // Twenty-eight ids, without 0x21. With the sixteen head fields and the one id added per level
    // this makes the 45 fields of levels 6, 7 and 30.
    const std::vector<uint32_t> level6Tail = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A,
                                              0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x22, 0x23, 0x24, 0x25,
                                              0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D};
    auto with = [](std::vector<uint32_t> ids, std::initializer_list<uint32_t> more) {
        ids.insert(ids.end(), more);
        return ids;
    };
    // Unlike the level 6 list, this one has 0x21 and 0x31 between 0x20 and 0x22. Its 26 ids, the
    // head and two more make 44 fields.
    const std::vector<uint32_t> level36Head = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19,
                                               0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x31,
                                               0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29};
    // Block transfer starts at level 3, the checksum flag at level 7, where 0x30 takes the last
    // place from 0x2E. Level 53 puts 0x32 where level 36 has 0x2A, and the size remains 510 bytes.
    const MotorLevel cases[] = {
        {1, {}, 232, 0x1E0010, false, false},
        {3,
         {0x11, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24,
          0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E},
         452,
         0x1E002E,
         false,
         true},
        {6, with(level6Tail, {0x2E}), 452, 0x1E002E, false, true},
        {7, with(level6Tail, {0x30}), 452, 0x1E0030, true, true},
        {30, with(level6Tail, {0x30}), 452, 0x1E0030, true, true},
        {36, with(level36Head, {0x2A, 0x30}), 510, 0x1E0030, true, true},
        {53, with(level36Head, {0x32, 0x30}), 510, 0x1E0030, true, true},
    };
    // Matched to the cases by position through n, so a level added above needs its count at the
    // same place here.
    const std::size_t fieldCounts[] = {16, 36, 45, 45, 45, 44, 44};
    std::size_t n = 0;
    for (const MotorLevel& c : cases) {
        SCOPED_TRACE(c.level);
        CStoredMotorData block;
        block.ApplySectionLayout(c.level, true);
        std::vector<uint32_t> expected(kHead);
        expected.insert(expected.end(), c.wireOrder.begin(), c.wireOrder.end());
        EXPECT_EQ(WireOrder(block), expected);
        EXPECT_EQ(block.FieldList().size(), fieldCounts[n++]);
        EXPECT_EQ(block.GetDataSize(CStoredMotorData::kBlockId), c.bytes);
        EXPECT_EQ(block.ReadEntryId(), c.entry);
        EXPECT_EQ(block.WriteEntryId(), c.entry);
        for (const auto& [id, entry] : block.Entries()) {
            if (entry.address == 0)
                continue;
            SCOPED_TRACE(id);
            EXPECT_EQ(entry.address, 0xE3u);
            EXPECT_EQ(entry.access, 3u);
            EXPECT_EQ(entry.wholeBlock != 0, c.checked);
            EXPECT_EQ(entry.blockTransfer != 0, c.blockTransfer);
            EXPECT_EQ(entry.binding.section, "Motor Parameters Section");
        }
        // The uint16 view of the pole count is never on the wire.
        EXPECT_EQ(block.Entries().at(0x1E000C).address, 0u);
    }
}

TEST(StoredMotorData, FeatureTableChoosesTheRegisteredLevel)
{
    const std::pair<uint32_t, uint32_t> cases[] = {{2, 1}, {5, 3}, {6, 6}, {35, 30}, {52, 36}, {53, 53}};
    for (const auto& [firmware, chosen] : cases) {
        SCOPED_TRACE(firmware);
        CStoredMotorData block;
        EXPECT_EQ(ApplyFirmwareLevel(block, firmware), chosen);
    }
}

TEST(StoredMotorData, ChecksumAndVersionKeysFollowTheLevel)
{
    // The same block goes through levels 7, 30 and 53, so each ApplySectionLayout also has to
    // replace what the earlier layout left behind.
    CStoredMotorData block;
    block.ApplySectionLayout(7, true);
    EXPECT_TRUE(block.Entries().at(0x1E0030).binding.keyNames.empty());
    EXPECT_EQ(block.Entries().at(0x1E0030).subIndex, 45u);
    block.ApplySectionLayout(30, true);
    EXPECT_EQ(block.Entries().at(0x1E0030).binding.keyNames.front(), "Stored_Motor_Parameters_Data_Crc_Value");
    EXPECT_EQ(block.Entries().at(0x1E0032).address, 0u);
    block.ApplySectionLayout(53, true);
    EXPECT_EQ(block.Entries().at(0x1E0032).binding.keyNames.front(), "Stored_Motor_Parameters_Version_Id");
    // Level 53 has 44 fields, so 43 and 44 are the last two: the version comes directly before the
    // checksum and is covered by it.
    EXPECT_EQ(block.Entries().at(0x1E0032).subIndex, 43u);
    EXPECT_EQ(block.Entries().at(0x1E0030).subIndex, 44u);
    EXPECT_EQ(block.Entries().at(0x1E000F).binding.keyNames.front(), "Motor_Number_of_Poles");
    EXPECT_TRUE(block.Entries().at(0x1E0031).binding.keyNames.empty());
}

TEST(StoredMotorData, LevelFiftyThreeImageCarriesTheChecksumBothWays)
{
    CStoredMotorData sent;
    sent.ApplySectionLayout(53, true);
    sent.motorModel = "M1";
    sent.motorMaximumSpeed = 3000.0f;
    sent.versionId = 4;
    sent.texts1CTo21[5] = "kept";
    const ByteList image = sent.PackValues(0x1E0008, kNoUnits);  // any id sends the whole set
    ASSERT_EQ(image.size(), 510u);
    float speed = 0.0f;
    // The speed is the seventh four-byte value after the first 64 bytes, at 64 + 24 = 88. Copying
    // the bytes avoids an unaligned read and expects the host to store floats in the byte order of
    // the image.
    std::memcpy(&speed, image.data() + 64 + 6 * 4, 4);
    EXPECT_EQ(speed, 3000.0f);
    EXPECT_EQ(image[506] | (image[507] << 8), 4);
    EXPECT_EQ(sent.GetCrcValue(), static_cast<uint32_t>(image[508] | (image[509] << 8)));

    CStoredMotorData received;
    received.ApplySectionLayout(53, true);
    ASSERT_EQ(received.UnpackValues(image, CStoredMotorData::kBlockId, 0, kNoUnits), kBlockOk);
    EXPECT_EQ(received.motorModel, "M1");
    EXPECT_EQ(received.motorMaximumSpeed, 3000.0f);
    EXPECT_EQ(received.versionId, 4u);
    EXPECT_EQ(received.texts1CTo21[5], "kept");
    EXPECT_EQ(received.GetCrcValue(), sent.GetCrcValue());

    ByteList corrupted = image;
    // Byte 70 lies before the speed at 88 to 91, so the speed itself arrives undamaged. That it
    // stays at 1.0 below shows that the image was refused as a whole.
    corrupted[70] ^= 0x01;
    CStoredMotorData refused;
    refused.ApplySectionLayout(53, true);
    EXPECT_EQ(refused.UnpackValues(corrupted, CStoredMotorData::kBlockId, 0, kNoUnits), kBlockChecksumFailed);
    EXPECT_EQ(refused.motorModel, "Default");
    EXPECT_EQ(refused.motorMaximumSpeed, 1.0f);
}

TEST(StoredMotorData, OutOfRangeIntegersSaturateOnTheWire)
{
    CStoredMotorData block;
    block.ApplySectionLayout(6, true);
    // 70000 exceeds the unsigned 16-bit range and is sent as 65535. 40000 would fit there, but the
    // bus voltage is signed on the wire and stops at 32767.
    block.motorPower = 70000;
    block.ratedBusVoltage = 40000;
    const ByteList image = block.PackValues(CStoredMotorData::kBlockId, kNoUnits);
    ASSERT_EQ(image.size(), 452u);
    // The head fields take 232 bytes, the full size of level 1, so the first later field starts at
    // 232. The voltage follows at 232 + 2 + 24 + 6 = 264.
    EXPECT_EQ(image[232] | (image[233] << 8), 0xFFFF);                            // Motor_Power
    EXPECT_EQ(image[232 + 2 + 24 + 6] | (image[232 + 2 + 24 + 7] << 8), 0x7FFF);  // Rated_Bus_Voltage
}

TEST(StoredMotorData, DefaultsLeaveTheKeylessTextsAndTheChecksum)
{
    CStoredMotorData block;
    EXPECT_TRUE(block.HasDefaults());
    EXPECT_EQ(block.motorManufacturer, "QVX Default Motors");
    EXPECT_EQ(block.motorFeedbackModel, "120\xB0 Halls, 5000 Line Encoder");
    // The degree sign is the single byte 0xB0; as two UTF-8 bytes the text would have 30.
    EXPECT_EQ(block.motorFeedbackModel.size(), 29u);
    EXPECT_EQ(block.motorNumberOfPoles, 8.0f);
    EXPECT_EQ(block.motorPower, 750u);
    EXPECT_EQ(block.acInductionMotorModel, 1);
    EXPECT_EQ(block.ratedBusVoltage, 1);
    EXPECT_EQ(block.motorPhasePair, "A and B");
    EXPECT_EQ(block.motorBackEmfConstantUnits, "V/Krpm");
    EXPECT_TRUE(block.text31.empty());

    // These first three members must survive SetDefaults. The ones set after them must return to
    // their factory values, which is why none is given the value it started with.
    block.texts1CTo21[0] = "drive text";
    block.text31 = "drive text 31";
    block.crcValue = 0x1234;
    block.motorModel = "other";
    block.motorTorqueConstant = 7.0f;
    block.motorHallPhasing = "x";
    block.words22To2E[12] = 5;
    block.tModelXm = 2.0f;
    block.versionId = 9;
    block.SetDefaults(0, 0, 0);
    EXPECT_EQ(block.texts1CTo21[0], "drive text");
    EXPECT_EQ(block.text31, "drive text 31");
    EXPECT_EQ(block.crcValue, 0x1234u);
    EXPECT_EQ(block.motorModel, "Default");
    EXPECT_EQ(block.motorTorqueConstant, 1.0f);
    EXPECT_TRUE(block.motorHallPhasing.empty());
    EXPECT_EQ(block.words22To2E[12], 0);
    EXPECT_EQ(block.tModelXm, 0.0f);
    EXPECT_EQ(block.versionId, 0u);
}

TEST(StoredMotorData, AccessorsRepairOnlyNotANumber)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Pairs a member with its getter, so one loop can store a value directly, without a setter,
    // and then read it through the accessor.
    struct Accessor {
        float CStoredMotorData::*member;
        float (CStoredMotorData::*get)();
    };
    const Accessor accessors[] = {
        {&CStoredMotorData::motorMaximumCurrent, &CStoredMotorData::GetMaximumCurrent},
        {&CStoredMotorData::motorMaximumSpeed, &CStoredMotorData::GetMaximumSpeed},
        {&CStoredMotorData::motorContinuousRatedCurrent, &CStoredMotorData::GetContinuousRatedCurrent},
    };
    // Only a NaN is replaced, by -1. Infinity and a stored -1 pass through. The expected side
    // holds no NaN, because a NaN compares unequal even to itself.
    const std::pair<float, float> values[] = {{nan, -1.0f}, {-1.0f, -1.0f}, {inf, inf}, {3000.0f, 3000.0f}};
    for (const Accessor& a : accessors) {
        for (const auto& [stored, expected] : values) {
            CStoredMotorData block;
            block.*a.member = stored;
            EXPECT_EQ((block.*a.get)(), expected);
            // Checks the member after the getter has run: the replacement is stored in the block
            // and not merely returned.
            EXPECT_EQ(block.*a.member, expected);
        }
    }
    CStoredMotorData block;
    block.SetContinuousRatedCurrent(2.5f);
    EXPECT_EQ(block.GetContinuousRatedCurrent(), 2.5f);
}

}  // namespace stored_motor_data_test
}  // namespace
