// The stored set-up and software data: the fifteen layouts with their
// fields, bytes, entries and keys, the gain-configuration word that four ids
// share, the factory values, the checksummed image and the checks and
// corrections of the project text.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "server/blocks/StoredSetupSoftwareData.h"
#include "server/store/DriveParameterStore.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tests/server/stored/StoredSetTestSupport.h"

namespace {
namespace stored_setup_software_data_test {

using storedset::Join;
using storedset::MemoryProject;
using storedset::Span;
using storedset::WireOrder;

const UnitScalingTable kNoUnits;
const std::string kSection = "Software Parameters Section";
// Ids 0x24002B to 0x24002E share one field: bits 0, 1 and 2 in that order, then the whole word
// under this id.
constexpr uint32_t kGainWordId = 0x24002E;
constexpr uint32_t kGainBit1Id = 0x24002C;

// One expected layout. wireOrder counts ids and fields counts stored fields, so they differ where
// the gain word is present: level 50 has 35 ids but 32 fields, as four ids count once. entry is
// the last id of the wire order in each row.
struct SetupLevel {
    uint32_t level;
    std::vector<uint32_t> wireOrder;  // the four gain ids share one field
    std::size_t fields;
    uint32_t bytes;
    uint32_t entry;
    bool blockTransfer;
    bool checked;
};

TEST(StoredSetupSoftwareData, EachLevelHasItsFieldsBytesAndEntry)
{
    const std::vector<uint32_t> head = Span(0x00, 0x06);
    const std::vector<uint32_t> capture = {0x12, 0x13, 0x1E, 0x1F, 0x20};
    // The common start of the layouts from level 21 on: 20 ids, made of 7, 5 and 8.
    const std::vector<uint32_t> aux = Join({head, capture, Span(0x21, 0x28)});
    // The rows follow sub-index order, not id order, which is why low ids such as 0x07 come after
    // higher ones. From level 36 the size stays at 256 bytes because a new field takes the room of
    // an older one: at 50 the gain word replaces 0x10, at 52 the text 0x2F replaces 0x0B, and at
    // 54 the word 0x30 replaces 0x0F.
    const SetupLevel cases[] = {
        {1, Span(0x00, 0x04), 5, 14, 0x240004, false, false},
        {3, Join({Span(0x00, 0x04), Span(0x07, 0x10)}), 15, 214, 0x240010, true, false},
        {4, Join({Span(0x00, 0x05), Span(0x07, 0x0E)}), 14, 212, 0x24000E, true, false},
        {6, Join({head, Span(0x07, 0x0D)}), 14, 212, 0x24000D, true, false},
        {7, Join({head, Span(0x07, 0x0C), {0x11}}), 14, 212, 0x240011, true, true},
        {10, Join({head, {0x12, 0x13}, Span(0x07, 0x0B), Span(0x0D, 0x10), Span(0x14, 0x1D), {0x11}}), 29, 212,
         0x240011, true, true},
        {12, Join({head, capture, Span(0x07, 0x0B), Span(0x0D, 0x10), Span(0x14, 0x1A), {0x11}}), 29, 212, 0x240011,
         true, true},
        {15, Join({head, capture, {0x21}, Span(0x07, 0x0B), Span(0x0D, 0x10), Span(0x14, 0x19), {0x11}}), 29, 214,
         0x240011, true, true},
        {21, Join({aux, Span(0x07, 0x0A), Span(0x0D, 0x10), Span(0x14, 0x19), {0x11}}), 35, 232, 0x240011, true, true},
        {30, Join({aux, {0x29}, Span(0x07, 0x0A), Span(0x0D, 0x10), Span(0x14, 0x18), {0x11}}), 35, 232, 0x240011, true,
         true},
        {31, Join({aux, {0x29, 0x2A}, Span(0x07, 0x0A), Span(0x0D, 0x10), Span(0x14, 0x17), {0x11}}), 35, 232, 0x240011,
         true, true},
        {36, Join({aux, {0x29, 0x2A}, Span(0x07, 0x0B), Span(0x0D, 0x10), {0x11}}), 32, 256, 0x240011, true, true},
        {50, Join({aux, Span(0x29, 0x2E), Span(0x07, 0x0B), Span(0x0D, 0x0F), {0x11}}), 32, 256, 0x240011, true, true},
        {52, Join({aux, Span(0x29, 0x2F), Span(0x07, 0x0A), Span(0x0D, 0x0F), {0x11}}), 32, 256, 0x240011, true, true},
        {54, Join({aux, Span(0x29, 0x30), Span(0x07, 0x0A), Span(0x0D, 0x0E), {0x11}}), 32, 256, 0x240011, true, true},
    };
    for (const SetupLevel& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        CStoredSetupSoftwareData block;
        // This applies the layout of exactly the given level, whereas ApplyFirmwareLevel, used
        // further down, first chooses a registered level for a firmware number.
        block.ApplySectionLayout(c.level, true);
        EXPECT_EQ(WireOrder(block), c.wireOrder);
        EXPECT_EQ(block.FieldList().size(), c.fields);
        EXPECT_EQ(block.GetDataSize(CStoredSetupSoftwareData::kBlockId), c.bytes);
        // The declared size and the bytes really packed are checked apart, so a field with a wrong
        // width shows even if the declared sum is right.
        EXPECT_EQ(block.PackValues(CStoredSetupSoftwareData::kBlockId, kNoUnits).size(), c.bytes);
        EXPECT_EQ(block.ReadEntryId(), c.entry);
        EXPECT_EQ(block.WriteEntryId(), c.entry);
        // The entries hold ids of other levels too; address 0 marks those that the current layout
        // leaves out, and the checks do not apply to them.
        for (const auto& [id, entry] : block.Entries()) {
            if (entry.address == 0)
                continue;
            SCOPED_TRACE(id);
            EXPECT_EQ(entry.address, 0xE1u);
            EXPECT_EQ(entry.access, 3u);
            EXPECT_EQ(entry.blockTransfer != 0, c.blockTransfer);
            EXPECT_EQ(entry.wholeBlock != 0, c.checked);
            EXPECT_EQ(entry.binding.section, kSection);
        }
        // The CAN object is the serial address 0xE1 plus 0x2000, and the sub-indexes agree, so a
        // value has matching numbers on both ways of access.
        for (const LayoutEntry& row : block.Layouts().at(c.level)) {
            EXPECT_EQ(row.canObject, 0x20E1u) << std::hex << row.id;
            EXPECT_EQ(row.canSubIndex, row.serialSubIndex) << std::hex << row.id;
        }
    }
    CStoredSetupSoftwareData block;
    // The ids 0x00 to 0x30 make 49 entries, present before a layout is applied to this block.
    EXPECT_EQ(block.Entries().size(), 49u);
    // From level 50 the four gain ids are one field at sub-index 23: bits 0,
    // 1, 2 and the whole word.
    block.ApplySectionLayout(50, true);
    // First and last bit for the ids from 0x24002B upward. The pair 16, 16 stands for the whole
    // word, beyond its own bits 0 to 15. In the wire order 22 fields come before this one, hence
    // sub-index 23.
    const uint32_t bits[][2] = {{0, 0}, {1, 1}, {2, 2}, {16, 16}};
    for (uint32_t i = 0; i < 4; ++i) {
        const ParameterEntry& e = block.Entries().at(0x24002B + i);
        EXPECT_EQ(e.subIndex, 23u);
        EXPECT_EQ(e.firstBit, bits[i][0]);
        EXPECT_EQ(e.lastBit, bits[i][1]);
        EXPECT_EQ(e.binding.memberType, wire::kBitField);
    }
}

// A firmware level without a layout of its own gets the nearest registered one below it: 29 lies
// between 21 and 30 and takes 21, while 3 and 54 match exactly. Most pairs test the last number
// before the next layout starts, where an off-by-one would show.
TEST(StoredSetupSoftwareData, FeatureTableChoosesTheRegisteredLevel)
{
    const std::pair<uint32_t, uint32_t> cases[] = {{1, 1},   {2, 1},   {3, 3},   {5, 4},   {9, 7},   {11, 10}, {14, 12},
                                                   {29, 21}, {35, 31}, {49, 36}, {51, 50}, {53, 52}, {54, 54}};
    for (const auto& [firmware, chosen] : cases) {
        CStoredSetupSoftwareData block;
        EXPECT_EQ(ApplyFirmwareLevel(block, firmware), chosen) << firmware;
    }
}

TEST(StoredSetupSoftwareData, KeysByLevel)
{
    const std::vector<std::string> head = {"nominal_bus_voltage", "configurator_value", "Motor_Commutation_Value",
                                           "Analog_Output_Signal"};
    // keys is taken by value, so the base lists stay as they are and can be extended again for
    // other levels.
    auto with = [](std::vector<std::string> keys, std::initializer_list<std::string> more) {
        keys.insert(keys.end(), more);
        return keys;
    };
    const std::vector<std::string> level6 = with(head, {"Feedback_Availability", "Enable_External_Brake"});
    const std::vector<std::string> sources = {"Caputre_One_Set_Reset_Source", "Caputre_Two_Set_Reset_Source",
                                              "Caputre_Three_Set_Reset_Source"};
    std::vector<std::string> level12 = with(level6, {"Caputre_Signals", "Caputre_Signals_2"});
    level12.insert(level12.end(), sources.begin(), sources.end());
    const std::vector<std::string> level21 =
        with(level12, {"Custom_Halls_Deviation", "AuxEncoderPresent", "AuxEncoderType", "AuxEncoderLineCount",
                       "AuxEncoderLabel", "AuxEncoderPolarity", "AuxIndexPresent", "AuxIndexCount"});
    // Kept without the CRC key, because later levels put their new keys in front of it and the
    // comparison below includes the order.
    const std::vector<std::string> level31 = with(level21, {"Orvane_Option", "Emulated_Encoder_Index_Period_User"});
    const std::string crc = "Stored_Setup_Software_Data_Crc_Value";
    const std::pair<uint32_t, std::vector<std::string>> cases[] = {
        {1, head},
        {4, with(head, {"Feedback_Availability"})},
        {7, level6},
        {10, level6},  // the capture signals travel without keys
        {12, level12},
        {21, level21},  // no key for the CRC word yet
        {30, with(level21, {"Orvane_Option", crc})},
        {36, with(level31, {crc})},
        {50, with(level31, {crc})},  // the gain word travels without a key
        {52, with(level31, {"Gain_Config_Switch_State_Word", "Digital_Absolute_Encoder_Manufacturer", crc})},
        {54, with(level31, {"Gain_Config_Switch_State_Word", "Digital_Absolute_Encoder_Manufacturer",
                            "Selected_Network_Protocol", crc})},
    };
    for (const auto& [level, keys] : cases) {
        SCOPED_TRACE("level " + std::to_string(level));
        CStoredSetupSoftwareData block;
        block.ApplySectionLayout(level, true);
        MemoryProject file;
        ASSERT_TRUE(block.FormatTextEntries(file, kNoUnits));
        // Compares spelling, number and order in one step; the keys come in the order of the
        // fields on the wire, with the CRC key last where there is one.
        EXPECT_EQ(file.keys, keys);
        // This must hold before begin() is used on the map in the next check.
        ASSERT_EQ(file.sections.size(), 1u);
        EXPECT_EQ(file.sections.begin()->first, kSection);
    }
}

// The store's calls and the direct field access work on the same block, so a change through one id
// can be seen through the others and in the stored word.
TEST(StoredSetupSoftwareData, TheGainWordIsOneFieldOfFourIds)
{
    const auto store = std::make_unique<CDriveParameterStore>();
    CStoredSetupSoftwareData& block = store->storedSetupSoftwareData;
    // Level 52 is used because the word has a key there; level 50 knows the four ids but writes no
    // key for them.
    block.ApplySectionLayout(52, true);
    // 0x15 is binary 10101: bits 0, 2 and 4 are set and bit 1 is clear. Setting bit 1 must give
    // 0x17 and clearing bit 0 then 0x16, so each bit write has to keep its neighbours.
    block.gainConfigSwitchStateWord = 0x15;
    ASSERT_EQ(store->SetParameterValueInt(kGainBit1Id, 1), PARAMETER_OK);
    EXPECT_EQ(block.gainConfigSwitchStateWord, 0x17u);
    // Starts at a value that no bit view can return, so a call that left it untouched would be
    // noticed.
    int32_t value = -1;
    ASSERT_EQ(store->GetParameterValueInt(0x24002D, value), PARAMETER_OK);
    EXPECT_EQ(value, 1);
    ASSERT_EQ(store->GetParameterValueInt(0x24002B, value), PARAMETER_OK);
    EXPECT_EQ(value, 1);
    ASSERT_EQ(store->SetParameterValueInt(0x24002B, 0), PARAMETER_OK);
    EXPECT_EQ(block.gainConfigSwitchStateWord, 0x16u);
    // 0x0109 has bits 0, 3 and 8 set. Bit 8 shows that the write reaches the high byte, and bit 1
    // must now read 0.
    ASSERT_EQ(store->SetParameterValueInt(kGainWordId, 0x0109), PARAMETER_OK);
    EXPECT_EQ(block.gainConfigSwitchStateWord, 0x0109u);
    ASSERT_EQ(store->GetParameterValueInt(kGainBit1Id, value), PARAMETER_OK);
    EXPECT_EQ(value, 0);

    // The block message and the project carry the whole word once.
    const ByteList image = block.PackValues(CStoredSetupSoftwareData::kBlockId, kNoUnits);
    // The sum of the fields before the gain word, in wire order: floats 4 bytes, words 2, the
    // double 8 and the label 32. It comes to 86, and the low byte goes first.
    const std::size_t gainOffset = 2 * 4 + 5 * 2 + 2 * 2 + 3 * 2 + 4 + 2 * 2 + 8 + 32 + 3 * 2 + 2 * 2;
    EXPECT_EQ(image[gainOffset] | (image[gainOffset + 1] << 8), 0x0109);
    MemoryProject file;
    ASSERT_TRUE(block.FormatTextEntries(file, kNoUnits));
    EXPECT_EQ(std::count(file.keys.begin(), file.keys.end(), "Gain_Config_Switch_State_Word"), 1);
    // The text is decimal: 0x0109 is 256 + 9.
    EXPECT_EQ(file.Value(kSection, "Gain_Config_Switch_State_Word"), "265");
    CStoredSetupSoftwareData read;
    read.ApplySectionLayout(52, true);
    std::string messages;
    ASSERT_TRUE(read.ReadTextEntries(file, messages, kNoUnits)) << messages;
    EXPECT_EQ(read.gainConfigSwitchStateWord, 0x0109u);

    // Below level 50 no layout holds the bit views: they answer 1 and the
    // word stays as it was.
    block.ApplySectionLayout(36, true);
    EXPECT_EQ(block.SetRawValue(kGainBit1Id, 1, kNoUnits), kBlockUnsuitable);
    EXPECT_NE(store->SetParameterValueInt(kGainBit1Id, 1), PARAMETER_OK);
    EXPECT_NE(store->SetParameterValueInt(kGainWordId, 0), PARAMETER_OK);
    EXPECT_EQ(block.gainConfigSwitchStateWord, 0x0109u);
    uint32_t raw = 0;
    EXPECT_EQ(block.GetRawValue(kGainWordId, raw), kBlockUnsuitable);
}

TEST(StoredSetupSoftwareData, FactoryValuesLeaveTheDrivesWordsAndTheManufacturer)
{
    CStoredSetupSoftwareData block;
    EXPECT_TRUE(block.HasDefaults());
    EXPECT_EQ(block.nominalBusVoltage, 350.5f);
    EXPECT_EQ(block.spareFloat, 1.0f);
    EXPECT_EQ(block.configuratorValue, 1u);
    EXPECT_EQ(block.motorCommutationValue, 0u);
    EXPECT_EQ(block.analogOutputSignal, 1u);
    EXPECT_EQ(block.customHallsDeviation, 5.0f);
    EXPECT_EQ(block.captureSignals, 1u);
    EXPECT_EQ(block.captureSignals2, 2u);
    EXPECT_EQ(block.captureOneSetResetSource, 0xFFFFu);
    EXPECT_EQ(block.captureTwoSetResetSource, 0xFFFFu);
    EXPECT_EQ(block.captureThreeSetResetSource, 0xFFFFu);
    EXPECT_EQ(block.auxEncoderLineCount, 2000.0);
    EXPECT_EQ(block.auxEncoderLabel, "Lines / Rev");
    EXPECT_EQ(block.GetAuxEncoderLabel(), "Lines / Rev");
    EXPECT_EQ(block.auxIndexCount, 1u);
    // Going through pointers puts the fields whose factory value is 0 into one check.
    for (const uint32_t* zero :
         {&block.feedbackAvailability, &block.enableExternalBrake, &block.crcValue, &block.auxEncoderPresent,
          &block.auxEncoderType, &block.auxEncoderPolarity, &block.auxIndexPresent, &block.orvaneOption,
          &block.emulatedEncoderIndexPeriodUser, &block.gainConfigSwitchStateWord, &block.selectedNetworkProtocol})
        EXPECT_EQ(*zero, 0u);
    for (const std::string& text : block.spareTexts)
        EXPECT_EQ(text, "");
    EXPECT_EQ(block.digitalAbsoluteEncoderManufacturer, "");

    // The second half changes fields first and then loads the defaults, as a fresh block could not
    // show which values the load resets and which it leaves.
    const auto store = std::make_unique<CDriveParameterStore>();
    CStoredSetupSoftwareData& stored = store->storedSetupSoftwareData;
    stored.digitalAbsoluteEncoderManufacturer = "Maker";
    // Ten different values, 100 to 109, so that a cleared word and two exchanged words would both
    // be seen.
    for (uint32_t i = 0; i < 10; ++i)
        stored.driveWords[i] = 100 + i;
    stored.nominalBusVoltage = 48.0f;
    stored.auxEncoderLabel = "mm";
    stored.gainConfigSwitchStateWord = 4;
    stored.spareTexts[5] = "drive";
    stored.spareWords[3] = 7;
    stored.crcValue = 0x4321;
    // The factory value here is 0xFFFF, so a load that only cleared the fields to zero would fail.
    stored.captureTwoSetResetSource = 3;
    store->LoadEpromParametersDefaults();
    EXPECT_EQ(stored.digitalAbsoluteEncoderManufacturer, "Maker");
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(stored.driveWords[i], 100 + i);
    EXPECT_EQ(stored.nominalBusVoltage, 350.5f);
    EXPECT_EQ(stored.auxEncoderLabel, "Lines / Rev");
    EXPECT_EQ(stored.gainConfigSwitchStateWord, 0u);
    EXPECT_EQ(stored.spareTexts[5], "");
    EXPECT_EQ(stored.spareWords[3], 0u);
    EXPECT_EQ(stored.crcValue, 0u);
    EXPECT_EQ(stored.captureTwoSetResetSource, 0xFFFFu);
}

TEST(StoredSetupSoftwareData, ChecksummedImageGoesOutWholeAndComesBackChecked)
{
    CStoredSetupSoftwareData sent;
    ApplyFirmwareLevel(sent, 54);
    sent.nominalBusVoltage = 48.5f;
    // The wire must hold the largest 16-bit value and not the low 16 bits of the number, which
    // would be 0x8480.
    sent.auxIndexCount = 2000000;  // its range accepts it; the wire holds 0xFFFF
    sent.selectedNetworkProtocol = 3;
    sent.spareWords[1] = 0x1234;
    const ByteList image = sent.PackValues(0x240000, kNoUnits);  // any id sends the whole set
    ASSERT_EQ(image.size(), 256u);
    float voltage = 0.0f;
    // The float is copied out of the byte list, as its data need not be aligned for a float read.
    std::memcpy(&voltage, image.data(), 4);
    EXPECT_EQ(voltage, 48.5f);
    // The same sum as for the gain word, but only two words after the label, for polarity and
    // index present; it comes to 80.
    const std::size_t indexCount = 2 * 4 + 5 * 2 + 2 * 2 + 3 * 2 + 4 + 2 * 2 + 8 + 32 + 2 * 2;
    EXPECT_EQ(image[indexCount] | (image[indexCount + 1] << 8), 0xFFFF);
    EXPECT_EQ(image[252] | (image[253] << 8), 0x1234);  // the last spare word before the CRC
    // The CRC covers the 254 bytes before it and goes out high byte first, unlike the other words.
    // GetCrcValue reads the pair low byte first, so a CRC of 0x1234 is sent as 12 34 and reported
    // as 0x3412. Packing also leaves this value in the sending block.
    const uint16_t crc = storedset::Crc16(image, 254);
    EXPECT_EQ(image[254], crc >> 8);
    EXPECT_EQ(image[255], crc & 0xFF);
    EXPECT_EQ(sent.GetCrcValue(), static_cast<uint32_t>(image[254] | (image[255] << 8)));

    CStoredSetupSoftwareData received;
    ApplyFirmwareLevel(received, 54);
    ASSERT_EQ(received.UnpackValues(image, CStoredSetupSoftwareData::kBlockId, 0, kNoUnits), kBlockOk);
    EXPECT_EQ(received.nominalBusVoltage, 48.5f);
    // The index count returns as the limited wire value, not as the 2000000 set in the sender.
    EXPECT_EQ(received.auxIndexCount, 0xFFFFu);
    EXPECT_EQ(received.selectedNetworkProtocol, 3u);
    EXPECT_EQ(received.GetCrcValue(), sent.GetCrcValue());

    ByteList corrupted = image;
    // One bit within the voltage is flipped while the CRC bytes stay, so the sum no longer fits.
    corrupted[2] ^= 0x01;
    CStoredSetupSoftwareData refused;
    ApplyFirmwareLevel(refused, 54);
    EXPECT_EQ(refused.UnpackValues(corrupted, CStoredSetupSoftwareData::kBlockId, 0, kNoUnits), kBlockChecksumFailed);
    // The block was new, so its factory values show that a failed check stores nothing, not even
    // the fields that arrived intact.
    EXPECT_EQ(refused.nominalBusVoltage, 350.5f);
    EXPECT_EQ(refused.selectedNetworkProtocol, 0u);

    // Level 1: five fields, no CRC word.
    CStoredSetupSoftwareData plain;
    ApplyFirmwareLevel(plain, 1);
    plain.analogOutputSignal = 9;
    const ByteList level1 = plain.PackValues(CStoredSetupSoftwareData::kBlockId, kNoUnits);
    ASSERT_EQ(level1.size(), 14u);
    // The fifth field follows two floats and two words, 8 + 4 bytes, and so starts at byte 12.
    EXPECT_EQ(level1[12] | (level1[13] << 8), 9);
}

TEST(StoredSetupSoftwareData, ProjectTextChecksAndCorrections)
{
    struct Case {
        const char* name;
        uint32_t level;
        const char* key;
        const char* text;
        bool accepted;
    };
    // The cases show that the rules depend on the level and the kind of value: configurator 31
    // fails at level 1 but passes at 3. Commutation values come from a list, so 33 passes while
    // the smaller 8 does not. An index count of 2000000 passes, as its rule is wider than the 16
    // bits of the wire.
    const Case cases[] = {
        {"configurator 31 at level 1", 1, "configurator_value", "31", false},
        {"configurator 30 at level 1", 1, "configurator_value", "30", true},
        {"configurator 31 at level 3", 3, "configurator_value", "31", true},
        {"configurator 8", 54, "configurator_value", "8", false},
        {"commutation value 33", 7, "Motor_Commutation_Value", "33", true},
        {"commutation value 8", 7, "Motor_Commutation_Value", "8", false},
        {"bus voltage 0.5", 1, "nominal_bus_voltage", "0.5", false},
        {"bus voltage 2000", 1, "nominal_bus_voltage", "2000", true},
        {"halls deviation 361", 15, "Custom_Halls_Deviation", "361", false},
        {"brake 2", 6, "Enable_External_Brake", "2", false},
        {"index count 2000000", 21, "AuxIndexCount", "2000000", true},
        {"index count 0", 21, "AuxIndexCount", "0", false},
        {"line count -1", 21, "AuxEncoderLineCount", "-1", false},
        {"encoder type 2", 30, "AuxEncoderType", "2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStoredSetupSoftwareData written;
        written.ApplySectionLayout(c.level, true);
        MemoryProject file;
        // A complete project of factory values is written first and a single line is then
        // exchanged, so that a refusal can only come from that value.
        ASSERT_TRUE(written.FormatTextEntries(file, kNoUnits));
        bool replaced = false;
        for (std::string& line : file.sections[kSection]) {
            // The comparison includes the "=", so a key that merely starts with the same letters
            // is left alone.
            if (line.compare(0, std::strlen(c.key) + 1, std::string(c.key) + "=") == 0) {
                line = std::string(c.key) + "=" + c.text;
                replaced = true;
            }
        }
        // Without this, a key missing at the level would leave the project unchanged, and a case
        // expected to pass would do so without testing its value.
        ASSERT_TRUE(replaced);
        CStoredSetupSoftwareData read;
        read.ApplySectionLayout(c.level, true);
        std::string messages;
        EXPECT_EQ(read.ReadTextEntries(file, messages, kNoUnits), c.accepted) << messages;
        // A refusal must give a message and an accepted project must give none.
        EXPECT_EQ(messages.empty(), c.accepted) << messages;
    }

    // Writing brings values into line first: outside the list its first
    // value, a double outside its range the nearer bound, an integer below
    // its range the minimum; a value the range accepts is kept, though the
    // wire cannot hold it.
    CStoredSetupSoftwareData block;
    block.ApplySectionLayout(54, true);
    block.motorCommutationValue = 8;
    block.configuratorValue = 40;
    block.auxEncoderLineCount = 5e9;
    block.auxIndexCount = 2000000;
    block.customHallsDeviation = 0.5f;
    MemoryProject file;
    // Formatting corrects the fields of the block itself, not just the text, so both are checked
    // below.
    ASSERT_TRUE(block.FormatTextEntries(file, kNoUnits));
    // The first value of the list is 36, which need not be the smallest or the nearest to 8.
    EXPECT_EQ(block.motorCommutationValue, 36u);
    EXPECT_EQ(file.Value(kSection, "Motor_Commutation_Value"), "36");
    EXPECT_EQ(block.configuratorValue, 0u);
    // 5e9 lies above the upper bound, 4294967295, and is brought down to it.
    EXPECT_EQ(block.auxEncoderLineCount, 4294967295.0);
    EXPECT_EQ(block.auxIndexCount, 2000000u);
    EXPECT_EQ(file.Value(kSection, "AuxIndexCount"), "2000000");
    EXPECT_EQ(block.customHallsDeviation, 1.0f);
    block.auxEncoderLineCount = -3.0;
    // SetValue appends, and Value returns the first line of a key, so a second pass into the same
    // project would still show the old text.
    MemoryProject again;
    ASSERT_TRUE(block.FormatTextEntries(again, kNoUnits));
    // The lower side of the same range: -3 is raised to 0.
    EXPECT_EQ(block.auxEncoderLineCount, 0.0);
}

}  // namespace stored_setup_software_data_test
}  // namespace
