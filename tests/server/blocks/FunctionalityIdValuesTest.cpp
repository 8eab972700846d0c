/*
 * Checks a block that describes functionality in two ways: firmware levels below 52 fill a table
 * of flags, one field per flag, and the later ones fill a table of packed words. The cases follow
 * the ids through their sub-indices, then load images and compare flags and words, read single
 * bits out of words, and finally pack the flags into words. Which ids are active depends on the
 * level applied last, while the stored words outlive a change of level.
 */
#include "server/blocks/FunctionalityIdValues.h"

#include <gtest/gtest.h>

#include "CanLinkLevels.h"

namespace {
namespace functionality_id_values_test {

using F = CFunctionalityIdValues;

// Puts the low part of an id onto the block's base: Id(0x056) is 0x4E0056.
constexpr uint32_t Id(uint32_t n)
{
    return 0x4E0000 | n;
}

TEST(FunctionalityIdValues, SubIndicesByLevel)
{
    // One block goes through the levels in turn, so a new level must also withdraw the ids of the
    // previous one: 0x069 has sub-index 106 at level 49 and no address at 52.
    F block;
    struct Case {
        uint32_t level;
        uint32_t n;
        uint32_t subIndex;  // 0: no address
    };
    // Fields inserted in the middle push later ones back. Id 0x029 is at 42 for level 12, at 52
    // for level 30 where ten fields come before it, and at 57 for level 34 after five more.
    const Case cases[] = {
        {9, 0x000, 0},   {11, 0x000, 0},   {11, 0x001, 0},  {12, 0x000, 1},  {12, 0x029, 42}, {12, 0x02D, 46},
        {12, 0x02E, 0},  {13, 0x06A, 0},   {14, 0x032, 51}, {18, 0x055, 86}, {18, 0x056, 0},  {30, 0x056, 42},
        {30, 0x029, 52}, {30, 0x055, 96},  {30, 0x060, 0},  {34, 0x060, 52}, {34, 0x029, 57}, {48, 0x055, 101},
        {48, 0x065, 0},  {49, 0x069, 106}, {51, 0x06A, 0},  {52, 0x000, 0},  {52, 0x069, 0},  {52, 0x06A, 1},
        {52, 0x086, 2},  {52, 0x4D0, 0},   {52, 0x08C, 3},  {52, 0x0A2, 5},  {52, 0x4CF, 86}, {53, 0x4D0, 2},
        {53, 0x086, 0},  {54, 0x4D0, 2},   {54, 0x08E, 3},
    };
    for (const Case& c : cases) {
        ApplyFirmwareLevel(block, c.level);
        const ParameterEntry e = block.GetRequestInfo(Id(c.n), true);
        EXPECT_EQ(e.subIndex, c.subIndex) << "level " << c.level << " id " << std::hex << c.n;
        // An active id has the address 0x8E whatever its sub-index; an inactive one has 0 for
        // both.
        EXPECT_EQ(e.address, c.subIndex == 0 ? 0u : 0x8Eu) << "level " << c.level << " id " << std::hex << c.n;
    }

    ApplyFirmwareLevelOverCan(block, 30);
    EXPECT_EQ(block.GetRequestInfo(Id(0x056), true).address, 0x208Eu);
    EXPECT_EQ(block.GetRequestInfo(Id(0x056), true).subIndex, 42u);
}

TEST(FunctionalityIdValues, KeysAndRanges)
{
    F block;
    ApplyFirmwareLevel(block, 49);
    // Reads the name under the level applied last, so the same helper serves both halves of the
    // case. It needs at least one name in the entry.
    auto key = [&](uint32_t n) { return block.GetEntryInfo(Id(n)).keyNames.front(); };
    EXPECT_EQ(key(0x000), "Functionality_Structure_ID");
    EXPECT_EQ(key(0x001), "Step_Supported");
    EXPECT_EQ(key(0x012), "Aux_Encoder_B_Resouce_Consumed");
    EXPECT_EQ(key(0x069), "Motion_Engine_Resource_Shared");
    EXPECT_EQ(block.GetEntryInfo(Id(0x056)).maximum.AsUint32(), 1u);  // Pwm_Input_Supported
    EXPECT_EQ(block.GetEntryInfo(Id(0x057)).maximum.AsUint32(), 65535u);

    ApplyFirmwareLevel(block, 52);
    // All 17 ids share one name, so in this range a name alone does not tell which id is meant.
    for (uint32_t n = 0x0A2; n <= 0x0B2; ++n) {
        const KeyNames keys = block.GetEntryInfo(Id(n)).keyNames;
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys.front(), "Step_And_Direction_Consumed_Hardware_Outputs");
    }
    EXPECT_EQ(key(0x086), "Supported_Firmware_Functionality_2");
    EXPECT_EQ(key(0x3C4), "KY_ADC_Bank_2_Consumed_Digital_Inputs");
    EXPECT_EQ(block.GetEntryInfo(Id(0x08D)).maximum.AsUint32(), 65535u);
}

TEST(FunctionalityIdValues, ImagesFillTheFlagsAndWordsBySubIndex)
{
    F block;
    const UnitScalingTable units;
    // Each field of the image holds its own sub-index.
    auto image = [](uint32_t fields) {
        ByteList bytes;
        // Sub-indices start at 1 and each field takes two bytes, low byte first. The highest one
        // used is 96, so the high byte can stay 0.
        for (uint32_t s = 1; s <= fields; ++s) {
            bytes.push_back(static_cast<uint8_t>(s));
            bytes.push_back(0);
        }
        return bytes;
    };

    ApplyFirmwareLevel(block, 30);
    EXPECT_EQ(block.UnpackValues(image(96), F::kBlockId, 0, units), kBlockOk);
    // Field 1 holds the structure id, so the first flag is read from field 2.
    EXPECT_EQ(block.FlagOf(F::Step, F::Supported), 2u);
    EXPECT_EQ(block.FlagOf(F::PwmInput, F::Supported), 42u);
    EXPECT_EQ(block.FlagOf(F::HallVelocity, F::Supported), 52u);
    EXPECT_EQ(block.FlagOf(F::EncoderFollowing, F::ResourceShared), 96u);
    // The image has no field for this flag at level 30, so it keeps its initial 0.
    EXPECT_EQ(block.FlagOf(F::Thermistor, F::Supported), 0u);

    // From here on the image goes into the word table, and word s takes field s.
    ApplyFirmwareLevel(block, 53);
    EXPECT_EQ(block.UnpackValues(image(86), F::kBlockId, 0, units), kBlockOk);
    for (uint32_t s = 1; s <= 86; ++s)
        EXPECT_EQ(block.Word(s), s);
}

TEST(FunctionalityIdValues, BitViewsOfTheWordTable)
{
    F block;
    // Bit 0 of 0x0A07 is 1, the value from bit 1 up is 3, and the value from bit 9 up is 5. The
    // ids below read the last two parts and the whole word.
    block.Word(3) = 0x0A07;
    block.Word(2) = 1u << 10;
    uint32_t value = 0;
    // The words are set once before the loop, so this also shows that applying a level leaves them
    // alone. Bit 10 of word 2 is read through 0x086 at level 52 and through 0x4D0 at 53.
    for (uint32_t level : {52u, 53u}) {
        ApplyFirmwareLevel(block, level);
        ASSERT_EQ(block.GetRawValue(Id(0x08E), value), kBlockOk);
        EXPECT_EQ(value, 3u);
        ASSERT_EQ(block.GetRawValue(Id(0x090), value), kBlockOk);
        EXPECT_EQ(value, 5u);
        ASSERT_EQ(block.GetRawValue(Id(0x08C), value), kBlockOk);
        EXPECT_EQ(value, 0x0A07u);
        ASSERT_EQ(block.GetRawValue(Id(level == 52 ? 0x086 : 0x4D0), value), kBlockOk);
        EXPECT_EQ(value, 1u);
    }
}

TEST(FunctionalityIdValues, PackSupportWordsMasksEveryField)
{
    F block;
    // Words the conversion leaves alone keep their values.
    for (uint32_t s = 1; s <= F::kWordCount; ++s)
        block.Word(s) = 0xBEEF;
    // All flags are still 0 here, so each word the conversion writes becomes 0 and the others keep
    // 0xBEEF.
    block.PackSupportWords();
    for (uint32_t s :
         {1u, 2u, 3u, 4u, 6u, 7u, 9u, 10u, 12u, 15u, 16u, 18u, 19u, 21u, 22u, 24u, 25u, 27u, 28u, 30u, 31u, 33u, 34u})
        EXPECT_EQ(block.Word(s), 0u) << "W" << s;
    for (uint32_t s : {5u, 8u, 11u, 13u, 14u, 17u, 20u, 23u, 26u, 35u, 36u, 60u, 86u})
        EXPECT_EQ(block.Word(s), 0xBEEFu) << "W" << s;

    block.FlagOf(F::Step, F::Supported) = 1;
    block.FlagOf(F::Step, F::ResourceRequired) = 0x13;
    block.FlagOf(F::Step, F::ResourceConsumed) = 0x85;
    block.FlagOf(F::Step, F::PdiConsumed) = 0x10003;
    block.FlagOf(F::Dir, F::PdiConsumed) = 0x4;
    block.FlagOf(F::Capture1, F::Supported) = 1;
    block.FlagOf(F::Capture1, F::PdiConsumed) = 0x81;
    block.FlagOf(F::Capture3, F::PdiConsumed) = 0x30;
    block.FlagOf(F::Pvt, F::Supported) = 2;  // out of range: no spill into bit 11
    block.FlagOf(F::VelocityLoop, F::Supported) = 1;
    block.FlagOf(F::Capture, F::Supported) = 1;
    block.FlagOf(F::Thermistor, F::Supported) = 1;
    block.FlagOf(F::EncoderFollowing, F::Supported) = 1;
    block.FlagOf(F::PwmDirInput, F::Supported) = 3;
    block.FlagOf(F::PwmDirInput, F::ResourceRequired) = 0x2;
    block.FlagOf(F::PwmDirInput, F::ResourceShared) = 0xFFFF;  // reaches no word
    block.PackSupportWords();

    // Supported gives bit 0, the required value 0x13 is cut to 3 and moved to bit 1, and the
    // consumed value 0x85 is cut to 5 and moved to bit 9: 1 + 6 + 0x0A00.
    EXPECT_EQ(block.Word(3), 0x0A07u);
    // Step and Dir share this word: 3 from the first and 4 from the second, while bit 16 of
    // 0x10003 is dropped.
    EXPECT_EQ(block.Word(4), 0x0007u);
    EXPECT_EQ(block.Word(12), 0x0201u);  // capture 1: consumed field 0x81 & 0x7F
    EXPECT_EQ(block.Word(15), 0x0201u);
    // Here 0x81 arrives whole, unlike in word 12, where the field has room for seven bits only.
    EXPECT_EQ(block.Word(16), 0x0081u);
    EXPECT_EQ(block.Word(22), 0x0030u);
    EXPECT_EQ(block.Word(1), (1u << 0) | (1u << 14));
    EXPECT_EQ(block.Word(2), (1u << 2) | (1u << 8));
    // Supported 3 is cut to 1, and the required value 2 moved up by one bit gives 4.
    EXPECT_EQ(block.Word(27), 0x0005u);

    // An even value loses its only kept bit, so bit 0 must go from 1 to 0. The conversion
    // therefore rebuilds the word and does not just add bits to the old one.
    block.FlagOf(F::Step, F::Supported) = 2;
    block.PackSupportWords();
    EXPECT_EQ(block.Word(3), 0x0A06u);
}

}  // namespace functionality_id_values_test
}  // namespace
