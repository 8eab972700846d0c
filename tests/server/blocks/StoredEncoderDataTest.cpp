// The encoder data as one of the stored sets: the fields of each layout in
// wire order with their option bytes, the level the feature table chooses,
// and the keys a project holds at each level, long names still read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/blocks/EncoderData.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tests/server/stored/StoredSetTestSupport.h"

namespace {
namespace stored_encoder_data_test {

using storedset::Join;
using storedset::MemoryProject;
using storedset::Span;
using storedset::WireOrder;

const UnitScalingTable kNoUnits;
const std::string kSection = "Commutation Section";

// The last element of wireOrder carries extra weight: the test derives the expected read and write
// entry id from it, so the order of this list matters as much as its members.
struct EncoderLayout {
    uint32_t level;
    std::vector<uint32_t> wireOrder;  // by low byte
    uint32_t bytes;
    bool blockTransfer;             // option byte 0
    bool checked;                   // option byte 3, the CRC flag
    std::vector<std::string> keys;  // as a project holds them, in wire order
};

TEST(StoredEncoderData, EachLayoutHasItsFieldsInWireOrderAndItsKeys)
{
    // Span includes both of its ends, so this is the run of ten ids 0x09 to 0x12, which stays
    // together in the layouts from level 3 up.
    const std::vector<uint32_t> words = Span(0x09, 0x12);
    const std::vector<uint32_t> analog = Join({{0x16, 0x01, 0x17, 0x18}, Span(0x19, 0x1E), {0x22}});
    // Runs parallel to analog, eleven names for eleven ids, from Encoder_Res_F for 0x16 to
    // Encoder_Multi_Turn_Count for 0x22. The two lists have to change together.
    const std::vector<std::string> analogKeys = {
        "Encoder_Res_F",
        "E_Index_Offset",
        "Analog_Feedback_Position_Scaling",
        "Analog_Feedback_Velocity_Scaling",
        "Analog_Feedback_Position_Coord",
        "Analog_Feedback_Velocity_Coord",
        "Analog_Feedback_Position_Geometry",
        "Analog_Feedback_Velocity_Geometry",
        "Analog_Feedback_Position_Unit_ID",
        "Analog_Feedback_Velocity_Unit_ID",
        "Encoder_Multi_Turn_Count",
    };
    // Takes the keys by value, so analogKeys itself stays as it is and can be extended differently
    // for levels 52 and 53.
    auto with = [](std::vector<std::string> keys, std::initializer_list<std::string> more) {
        keys.insert(keys.end(), more);
        return keys;
    };
    // Levels 7 and 30 hold the same ids and differ only in the project, where level 30 adds the
    // key of the CRC word. Level 53 drops 0x21 and places 0x23 just before the CRC word 0x15,
    // while the image stays at 254 bytes.
    const EncoderLayout cases[] = {
        {1, {0x00, 0x01}, 8, false, false, {"Encoder_Resolution", "Encoder_Index_Offset"}},
        {3, Join({{0x00, 0x01}, Span(0x02, 0x08), words, {0x13, 0x14}}), 256, true, false, {"E_Res", "E_Index_Offset"}},
        {7, Join({{0x00, 0x01}, Span(0x02, 0x08), words, {0x13, 0x15}}), 256, true, true, {"E_Res", "E_Index_Offset"}},
        {30,
         Join({{0x00, 0x01}, Span(0x02, 0x08), words, {0x13, 0x15}}),
         256,
         true,
         true,
         {"E_Res", "E_Index_Offset", "Encoder_Data_Crc_Value"}},
        {51,
         Join({{0x16, 0x01}, Span(0x02, 0x08), words, {0x15}}),
         254,
         true,
         true,
         {"Encoder_Res_F", "E_Index_Offset", "Encoder_Data_Crc_Value"}},
        {52, Join({analog, words, {0x13, 0x14, 0x1F, 0x20, 0x21}, Span(0x02, 0x07), {0x15}}), 254, true, true,
         with(analogKeys, {"Encoder_Data_Crc_Value"})},
        {53, Join({analog, words, {0x13, 0x14, 0x1F, 0x20}, Span(0x02, 0x07), {0x23, 0x15}}), 254, true, true,
         with(analogKeys, {"Encoder_Version_Id", "Encoder_Data_Crc_Value"})},
    };
    for (const EncoderLayout& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // A new block for each level keeps the fields and values of one layout from showing up in
        // the next.
        CEncoderData block;
        block.ApplySectionLayout(c.level, true);
        EXPECT_EQ(WireOrder(block), c.wireOrder);
        EXPECT_EQ(block.FieldList().size(), c.wireOrder.size());
        EXPECT_EQ(block.PackValues(CEncoderData::kBlockId, kNoUnits).size(), c.bytes);
        // The entry id is that of the last field on the wire. Level 3 ends in 0x14 and gives
        // 0x180014; level 7 ends in 0x15 and gives 0x180015.
        const uint32_t last = 0x180000 | c.wireOrder.back();
        EXPECT_EQ(block.ReadEntryId(), last);
        EXPECT_EQ(block.WriteEntryId(), last);
        for (const auto& [id, entry] : block.Entries()) {
            // Entries also lists ids that have no place in the applied layout. Their address is 0,
            // and the option bytes below are expected of placed fields only.
            if (entry.address == 0)
                continue;
            SCOPED_TRACE(id);
            EXPECT_EQ(entry.address, 0xE5u);
            EXPECT_EQ(entry.access, 3u);
            EXPECT_EQ(entry.blockTransfer != 0, c.blockTransfer);
            EXPECT_EQ(entry.wholeBlock != 0, c.checked);
            EXPECT_EQ(entry.binding.section, kSection);
        }
        for (const LayoutEntry& row : block.Layouts().at(c.level)) {
            EXPECT_EQ(row.canObject, 0x20E5u) << std::hex << row.id;
            EXPECT_EQ(row.canSubIndex, row.serialSubIndex) << std::hex << row.id;
        }
        MemoryProject file;
        ASSERT_TRUE(block.FormatTextEntries(file, kNoUnits));
        // Compares the whole list, so a key that is missing, extra or out of wire order fails.
        // Level 3 has 21 fields but writes two lines, since a field without a key stays out of the
        // project.
        EXPECT_EQ(file.keys, c.keys);
    }
}

TEST(StoredEncoderData, FeatureTableChoosesTheRegisteredLevel)
{
    // Pairs of firmware level and expected layout: the highest registered level that is not above
    // the firmware. Firmware 50 falls back to 30 because the next layout starts at 51, and 54
    // stays at 53, the last one.
    const std::pair<uint32_t, uint32_t> cases[] = {{1, 1},   {2, 1},   {3, 3},   {6, 3},   {7, 7},   {29, 7},
                                                   {30, 30}, {50, 30}, {51, 51}, {52, 52}, {53, 53}, {54, 53}};
    for (const auto& [firmware, chosen] : cases) {
        SCOPED_TRACE(firmware);
        CEncoderData block;
        EXPECT_EQ(ApplyFirmwareLevel(block, firmware), chosen);
    }
}

TEST(StoredEncoderData, LongNamesOfAnOlderProjectAreRead)
{
    CEncoderData old;
    old.ApplySectionLayout(1, true);
    old.encoderResolution = 2048;
    old.encoderIndexOffset = -300;
    MemoryProject file;
    ASSERT_TRUE(old.FormatTextEntries(file, kNoUnits));
    // Stops the test here if the old project lacks the long name, since the reads below prove
    // something only when that name is what they find.
    ASSERT_EQ(file.Value(kSection, "Encoder_Resolution"), "2048");

    // Level 3 takes both values by their long names and writes the short.
    CEncoderData read;
    read.ApplySectionLayout(3, true);
    std::string messages;
    EXPECT_TRUE(read.ReadTextEntries(file, messages, kNoUnits)) << messages;
    EXPECT_EQ(read.encoderResolution, 2048);
    EXPECT_EQ(read.encoderIndexOffset, -300);
    MemoryProject written;
    ASSERT_TRUE(read.FormatTextEntries(written, kNoUnits));
    EXPECT_EQ(written.Value(kSection, "E_Res"), "2048");
    EXPECT_EQ(written.Value(kSection, "E_Index_Offset"), "-300");

    // Level 53 carries the offset only; the integer resolution keeps its
    // value, the float one is not in the older project.
    CEncoderData newer;
    newer.ApplySectionLayout(53, true);
    messages.clear();
    newer.ReadTextEntries(file, messages, kNoUnits);
    EXPECT_EQ(newer.encoderIndexOffset, -300);
    // The old file holds 2048 under Encoder_Resolution, a key level 53 does not use. Finding 5000
    // here, the value the new block had before the read, shows that the line was passed over.
    EXPECT_EQ(newer.encoderResolution, 5000);
    EXPECT_EQ(newer.encoderResF, 5000.0f);
}

}  // namespace stored_encoder_data_test
}  // namespace
