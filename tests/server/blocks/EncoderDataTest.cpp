/*
 * Checks how the encoder block changes shape with the firmware level and how its values survive a
 * trip through an image. The resolution is an integer in the older layouts and a float in the
 * newer ones, and at level 53 a checksum closes the image. Packing fills in the checksum and
 * unpacking tests it, so both blocks need the same layout first. Restoring defaults needs no
 * layout.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "server/blocks/EncoderData.h"

namespace {
namespace encoder_data_test {

const UnitScalingTable kNoUnits;

struct EncoderLevel {
    uint32_t level;
    std::size_t fields;
    uint32_t bytes;
    bool floatResolution;  // 0x180016 has an address
    uint32_t entry;        // read and write entry
};

TEST(EncoderData, EachLevelHasItsFieldsSizeAndResolution)
{
    // Neighbouring rows differ in few things: from 3 to 7 only the entry moves, while 52 has 13
    // more fields than 51 in the same 254 bytes.
    const EncoderLevel cases[] = {
        {1, 2, 8, false, 0x180001},     {3, 21, 256, false, 0x180014}, {7, 21, 256, false, 0x180015},
        {30, 21, 256, false, 0x180015}, {51, 20, 254, true, 0x180015}, {52, 33, 254, true, 0x180015},
        {53, 33, 254, true, 0x180015},
    };
    for (const EncoderLevel& c : cases) {
        SCOPED_TRACE(c.level);
        CEncoderData block;
        block.ApplySectionLayout(c.level, true);
        EXPECT_EQ(block.FieldList().size(), c.fields);
        EXPECT_EQ(block.GetDataSize(CEncoderData::kBlockId), c.bytes);
        EXPECT_EQ(block.GetRequestInfo(CEncoderData::kResolutionFloatId, true).address != 0, c.floatResolution);
        // The two resolutions replace each other, so exactly one of the ids has an address in each
        // row.
        EXPECT_EQ(block.GetRequestInfo(CEncoderData::kResolutionId, true).address != 0, !c.floatResolution);
        EXPECT_EQ(block.ReadEntryId(), c.entry);
        EXPECT_EQ(block.WriteEntryId(), c.entry);
    }
}

TEST(EncoderData, KeysAndChecksumFollowTheLevel)
{
    CEncoderData block;
    block.ApplySectionLayout(1, true);
    EXPECT_EQ(block.Entries().at(0x180000).binding.keyNames.front(), "Encoder_Resolution");
    block.ApplySectionLayout(3, true);
    EXPECT_EQ(block.Entries().at(0x180000).binding.keyNames.front(), "E_Res");
    EXPECT_EQ(block.Entries().at(0x180000).binding.keyNames[1], "Encoder_Resolution");
    block.ApplySectionLayout(7, true);
    // At level 7 this id has a place in the image, sub-index 21, but no project key; at level 53
    // it has a key.
    EXPECT_TRUE(block.Entries().at(0x180015).binding.keyNames.empty());
    EXPECT_EQ(block.Entries().at(0x180015).subIndex, 21u);
    block.ApplySectionLayout(53, true);
    EXPECT_EQ(block.Entries().at(0x180015).binding.keyNames.front(), "Encoder_Data_Crc_Value");
    EXPECT_EQ(block.Entries().at(0x180023).subIndex, 32u);
    EXPECT_EQ(block.Entries().at(0x180021).address, 0u);
    EXPECT_EQ(block.Entries().at(0x180016).binding.section, "Commutation Section");
}

TEST(EncoderData, LevelFiftyThreeImageCarriesTheChecksumBothWays)
{
    CEncoderData sent;
    sent.ApplySectionLayout(53, true);
    sent.encoderResF = 4096.0f;
    sent.encoderIndexOffset = -7;
    sent.texts[0] = "abc";
    const ByteList image = sent.PackValues(0x180001, kNoUnits);  // any id sends the whole set
    ASSERT_EQ(image.size(), 254u);
    float resolution = 0.0f;
    // Copying the bytes avoids alignment and aliasing trouble, but relies on the host storing a
    // float in the image's byte order.
    std::memcpy(&resolution, image.data(), 4);
    EXPECT_EQ(resolution, 4096.0f);
    // The checksum fills the last two of the 254 bytes, low byte first, and is read after
    // PackValues because packing sets it.
    EXPECT_EQ(sent.GetCrcValue(), static_cast<uint32_t>(image[252] | (image[253] << 8)));

    CEncoderData received;
    received.ApplySectionLayout(53, true);
    ASSERT_EQ(received.UnpackValues(image, CEncoderData::kBlockId, 0, kNoUnits), kBlockOk);
    EXPECT_EQ(received.encoderResF, 4096.0f);
    EXPECT_EQ(received.encoderIndexOffset, -7);
    EXPECT_EQ(received.texts[0], "abc");

    ByteList corrupted = image;
    corrupted[10] ^= 0x01;
    CEncoderData refused;
    refused.ApplySectionLayout(53, true);
    EXPECT_EQ(refused.UnpackValues(corrupted, CEncoderData::kBlockId, 0, kNoUnits), kBlockChecksumFailed);
    // The offset stays 0 and does not become -7, so a refused image leaves this field as it was.
    EXPECT_EQ(refused.encoderIndexOffset, 0);
}

TEST(EncoderData, DefaultsRestoreTheFactoryValues)
{
    CEncoderData block;
    EXPECT_TRUE(block.HasDefaults());
    // The fields are moved off their defaults first; otherwise a SetDefaults that skipped one
    // could go unnoticed.
    block.encoderResolution = 1;
    block.encoderResF = 2.0f;
    block.texts[3] = "x";
    block.words09To14[4] = 9;
    block.versionId = 3;
    block.SetDefaults(0, 0, 0);
    EXPECT_EQ(block.encoderResolution, 5000);
    EXPECT_EQ(block.encoderResF, 5000.0f);
    EXPECT_TRUE(block.texts[3].empty());
    EXPECT_EQ(block.words09To14[4], 0);
    EXPECT_EQ(block.versionId, 0u);
}

}  // namespace encoder_data_test
}  // namespace
