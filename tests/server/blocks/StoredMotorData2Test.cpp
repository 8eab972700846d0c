// The second stored motor set: the seven layouts with their fields, bytes,
// entries and keys, the level the feature table chooses, the pairs of ids
// that share a field, the checksummed image, the factory values, the check
// of the maximum speed units and the feedback device by feedback type.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "server/blocks/StoredMotorData2.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tests/server/stored/StoredSetTestSupport.h"

namespace {
namespace stored_motor_data2_test {

using storedset::Join;
using storedset::MemoryProject;
using storedset::Span;
using storedset::WireOrder;

const UnitScalingTable kNoUnits;
const std::string kSection = "Motor Parameters Section";
// Two pairs of neighbouring ids that share one place on the wire under some layouts: the Motor C
// pair at level 1, the Hall pair at levels 2 and 7. The lower id of a pair owns the place.
constexpr uint32_t kHallThreePlusOne = 0x2D001D;
constexpr uint32_t kHallThreeMinusOne = 0x2D001E;
constexpr uint32_t kMotorCThree = 0x2D0047;
constexpr uint32_t kMotorCFour = 0x2D0048;

// Maps an id to its element by its distance from 0x2D000D, so 0x2D001D is element 16 and 0x2D0048
// is element 59. There is no range check: an id below 0x2D000D would wrap to a huge index. The
// reference points into the block and is valid only as long as the block lives.
uint32_t& Selection(CStoredMotorData2& block, uint32_t id)
{
    return block.signalSelections[id - 0x2D000D];
}

struct Motor2Layout {
    uint32_t level;
    std::vector<uint32_t> wireOrder;  // by low byte; a shared field lists both ids
    // Counts places on the wire, not ids, so it is one less than the length of wireOrder where a
    // pair shares a place. Level 1 lists 75 ids, 0x00 to 0x4A, in 74 fields.
    std::size_t fields;
    uint32_t bytes;
    uint32_t entry;      // read and write entry
    bool blockTransfer;  // option byte 0
    bool checked;        // option byte 3, the CRC flag
    // Smaller than the field count wherever fields have no key. Level 21 has 116 fields and writes
    // 99 lines, and level 30 writes one more because its CRC word has gained a key.
    std::size_t keys;    // lines the layout writes to a project
};

TEST(StoredMotorData2, EachLayoutHasItsFieldsBytesAndEntry)
{
    // The id lists can be checked against the field counts. Level 2 has 75 plus 19 ids, 94 in all,
    // and one shared pair makes 93 fields. Level 36 has 99 + 6 + 9 + 1 = 115 ids and no shared
    // pair, hence 115 fields.
    const Motor2Layout cases[] = {
        {1, Span(0x00, 0x4A), 74, 248, 0x2D004A, false, false, 74},
        {2, Join({Span(0x00, 0x4A), Span(0x63, 0x75)}), 93, 496, 0x2D0075, true, false, 74},
        {7, Join({Span(0x00, 0x4A), Span(0x63, 0x74), {0x76}}), 93, 496, 0x2D0076, true, true, 74},
        {21, Join({Span(0x00, 0x62), Span(0x63, 0x67), Span(0x6A, 0x74), {0x76}}), 116, 482, 0x2D0076, true, true, 99},
        {30, Join({Span(0x00, 0x62), Span(0x63, 0x67), Span(0x6A, 0x74), {0x76}}), 116, 482, 0x2D0076, true, true, 100},
        {36, Join({Span(0x00, 0x62), Span(0x63, 0x68), Span(0x6A, 0x72), {0x76}}), 115, 510, 0x2D0076, true, true, 100},
        {53, Join({Span(0x00, 0x62), {0x77, 0x78}, Span(0x63, 0x68), Span(0x6A, 0x6F), {0x79, 0x76}}), 115, 510,
         0x2D0076, true, true, 103},
    };
    for (const Motor2Layout& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        CStoredMotorData2 block;
        block.ApplySectionLayout(c.level, true);
        EXPECT_EQ(WireOrder(block), c.wireOrder);
        EXPECT_EQ(block.FieldList().size(), c.fields);
        // The announced size and the packed image have to agree, because a caller may size a
        // transfer by the first and send the second.
        EXPECT_EQ(block.GetDataSize(CStoredMotorData2::kBlockId), c.bytes);
        EXPECT_EQ(block.PackValues(CStoredMotorData2::kBlockId, kNoUnits).size(), c.bytes);
        EXPECT_EQ(block.ReadEntryId(), c.entry);
        EXPECT_EQ(block.WriteEntryId(), c.entry);
        // The fields sit at sub-indices 1 to n without a gap.
        std::set<uint32_t> subs;
        for (const auto& [id, entry] : block.Entries()) {
            if (entry.address == 0)
                continue;
            SCOPED_TRACE(id);
            // A set, so the two ids of a shared place count once. That makes its size comparable
            // with the number of fields.
            subs.insert(entry.subIndex);
            EXPECT_EQ(entry.address, 0xE4u);
            EXPECT_EQ(entry.access, 3u);
            EXPECT_EQ(entry.firstBit, 16u);
            EXPECT_EQ(entry.lastBit, 16u);
            EXPECT_EQ(entry.blockTransfer != 0, c.blockTransfer);
            EXPECT_EQ(entry.wholeBlock != 0, c.checked);
            EXPECT_EQ(entry.binding.section, kSection);
            EXPECT_EQ(entry.binding.scale, 1.0);
        }
        // Count and maximum together show that the numbering has no gap: 115 different sub-indices
        // from 1 up, the largest being 115, leave no number out.
        EXPECT_EQ(subs.size(), c.fields);
        EXPECT_EQ(*subs.rbegin(), c.fields);
        for (const LayoutEntry& row : block.Layouts().at(c.level)) {
            EXPECT_EQ(row.canObject, 0x20E4u) << std::hex << row.id;
            EXPECT_EQ(row.canSubIndex, row.serialSubIndex) << std::hex << row.id;
        }
        // The pairs that share a field under the older layouts.
        const auto sub = [&](uint32_t id) { return block.Entries().at(id).subIndex; };
        // Comparing against the condition tests both directions: the ids must coincide at the
        // named levels and must be apart at the others.
        EXPECT_EQ(sub(kMotorCFour) == sub(kMotorCThree), c.level == 1);
        EXPECT_EQ(sub(kHallThreeMinusOne) == sub(kHallThreePlusOne), c.level == 2 || c.level == 7);
        // The keyed fields, and only they, go into a project.
        MemoryProject file;
        // A failed ASSERT leaves the whole test function, so the levels after this one would not
        // run; the EXPECT checks above let the loop go on.
        ASSERT_TRUE(block.FormatTextEntries(file, kNoUnits));
        EXPECT_EQ(file.keys.size(), c.keys);
        EXPECT_EQ(file.sections.size(), 1u);
    }
}

TEST(StoredMotorData2, FeatureTableChoosesTheRegisteredLevel)
{
    // Both sides of each step are tried where a layout takes over: firmware 20 still gets layout 7
    // and 21 gets its own, 35 still gets 30 and 36 gets its own. Firmware above the last layout
    // stays at 53.
    const std::pair<uint32_t, uint32_t> cases[] = {{1, 1},   {2, 2},   {6, 2},   {7, 7},   {20, 7},  {21, 21}, {29, 21},
                                                   {30, 30}, {35, 30}, {36, 36}, {52, 36}, {53, 53}, {54, 53}};
    for (const auto& [firmware, chosen] : cases) {
        SCOPED_TRACE(firmware);
        CStoredMotorData2 block;
        EXPECT_EQ(ApplyFirmwareLevel(block, firmware), chosen);
    }
}

TEST(StoredMotorData2, ShortNamesAreWrittenFromLayoutTwoAndLongNamesStillRead)
{
    // Ordered by id: row i belongs to id 0x2D0005 + i, so row 3 describes 0x2D0008. The strings
    // are compared whole, which makes uneven spellings such as Halls_ beside Hall_ part of the
    // keys.
    const std::pair<const char*, const char*> names[] = {
        {"H_CW_S_Count", "Halls_Clockwise_Synchronization_Count"},
        {"H_CCW_S_Count", "Hall_Counter-Clockwise_Synchronization_Count"},
        {"E_C_S_Count", "Encoder_Clockwise_Synchronization_Count"},
        {"E_CCW_S_Count", "Encoder_Counter-Clockwise_Synchronization_Count"},
        {"H_S_P_A_Error", "Hall_Synchronization_Phase_Angle_Error"},
        {"H_S_P_A_Error_Adj", "Hall_Synchronization_Phase_Angle_Error_Adjustment"},
        {"E_S_P_A_Error", "Encoder_Synchronization_Phase_Angle_Error"},
        {"E_S_P_A_Error_Adj", "Encoder_Synchronization_Phase_Angle_Error_Adjustment"},
    };
    for (const uint32_t level : {1u, 2u, 7u, 21u, 30u, 36u, 53u}) {
        SCOPED_TRACE("level " + std::to_string(level));
        CStoredMotorData2 block;
        block.ApplySectionLayout(level, true);
        for (uint32_t i = 0; i < 8; ++i) {
            // The order of the names has a meaning: the first is the one written to a project, the
            // later one is accepted when reading. Swapping them would make new projects carry the
            // long names again.
            const KeyNames& keys = block.Entries().at(0x2D0005 + i).binding.keyNames;
            if (level == 1) {
                ASSERT_EQ(keys.size(), 1u);
                EXPECT_EQ(keys.front(), names[i].second);
            } else {
                ASSERT_EQ(keys.size(), 2u);
                EXPECT_EQ(keys.front(), names[i].first);
                EXPECT_EQ(keys[1], names[i].second);
            }
        }
        // The CRC word has a key from level 30, the version word a place
        // and a key at level 53 only.
        const ParameterEntry& crc = block.Entries().at(CStoredMotorData2::kCrcId);
        // From level 7 to below level 30 the CRC word travels on the wire but has no key, so a
        // project saved there holds no line for it.
        EXPECT_EQ(crc.address != 0, level >= 7);
        EXPECT_EQ(!crc.binding.keyNames.empty(), level >= 30);
        // The guard also keeps front() from being called on an empty list of names at the lower
        // levels.
        if (level >= 30) {
            EXPECT_EQ(crc.binding.keyNames.front(), "Stored_Motor_2_Parameters_Data_Crc_Value");
        }
        const ParameterEntry& version = block.Entries().at(0x2D0079);
        EXPECT_EQ(version.address != 0, level == 53);
        if (level == 53) {
            EXPECT_EQ(version.binding.keyNames.front(), "Stored_Motor_2_Parameters_Version_Id");
        }
    }

    // A project of the oldest program, with the long names, opens under the
    // newer layouts; a project written there holds the short names.
    CStoredMotorData2 old;
    old.ApplySectionLayout(1, true);
    old.hallsClockwiseSynchronizationCount = -1;
    old.encoderCounterClockwiseSynchronizationCount = 4711;
    old.phaseAngleErrors[3] = 99;
    MemoryProject oldFile;
    ASSERT_TRUE(old.FormatTextEntries(oldFile, kNoUnits));
    EXPECT_EQ(oldFile.Value(kSection, "Halls_Clockwise_Synchronization_Count"), "-1");
    // The lowest and the highest layout that use the short names. Both must find the values under
    // the long names, as the old file contains no short ones.
    for (const uint32_t level : {2u, 53u}) {
        CStoredMotorData2 read;
        read.ApplySectionLayout(level, true);
        std::string messages;
        read.ReadTextEntries(oldFile, messages, kNoUnits);
        EXPECT_EQ(read.hallsClockwiseSynchronizationCount, -1) << level;
        EXPECT_EQ(read.encoderCounterClockwiseSynchronizationCount, 4711) << level;
        EXPECT_EQ(read.phaseAngleErrors[3], 99u) << level;
        MemoryProject newFile;
        ASSERT_TRUE(read.FormatTextEntries(newFile, kNoUnits));
        EXPECT_EQ(newFile.Value(kSection, "E_CCW_S_Count"), "4711");
        // Value gives an empty string for a key the project does not hold, so this shows that the
        // long name was not written next to the short one.
        EXPECT_EQ(newFile.Value(kSection, "Encoder_Counter-Clockwise_Synchronization_Count"), "");
    }
}

TEST(StoredMotorData2, TheSecondIdOfASharedFieldIsNeitherSentReceivedNorWritten)
{
    // One shared place under one layout. The test gives the two ids different values, so that
    // whichever value turns up tells which id was used.
    struct Pair {
        uint32_t level;
        uint32_t kept;    // the lower id, which owns the field
        uint32_t hidden;  // the id that shares its place
        const char* hiddenKey;
    };
    const Pair pairs[] = {
        {1, kMotorCThree, kMotorCFour, "Motor_C_Selection_Four"},
        {2, kHallThreePlusOne, kHallThreeMinusOne, "Hall_Three_Minus_Selection_One"},
        {7, kHallThreePlusOne, kHallThreeMinusOne, "Hall_Three_Minus_Selection_One"},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE("level " + std::to_string(p.level));
        CStoredMotorData2 sent;
        sent.ApplySectionLayout(p.level, true);
        Selection(sent, p.kept) = 5;
        Selection(sent, p.hidden) = 7;
        const ByteList image = sent.PackValues(CStoredMotorData2::kBlockId, kNoUnits);
        Selection(sent, p.hidden) = 8;
        // The hidden id changed from 7 to 8 between the two calls, yet the bytes are equal,
        // checksum included where the layout has one. The value of that id therefore has no
        // influence on the image.
        EXPECT_EQ(sent.PackValues(CStoredMotorData2::kBlockId, kNoUnits), image);

        CStoredMotorData2 received;
        received.ApplySectionLayout(p.level, true);
        // Set to 9 before unpacking, a value the image does not come from. If the shared place
        // were also stored under the hidden id, 9 would turn into 5.
        Selection(received, p.hidden) = 9;
        ASSERT_EQ(received.UnpackValues(image, CStoredMotorData2::kBlockId, 0, kNoUnits), kBlockOk);
        EXPECT_EQ(Selection(received, p.kept), 5u);
        EXPECT_EQ(Selection(received, p.hidden), 9u);

        MemoryProject file;
        ASSERT_TRUE(sent.FormatTextEntries(file, kNoUnits));
        EXPECT_EQ(file.Value(kSection, p.hiddenKey), "");
        // A line for it in a project is not read either.
        file.sections[kSection].push_back(std::string(p.hiddenKey) + "=3");
        std::string messages;
        received.ReadTextEntries(file, messages, kNoUnits);
        // The project now says 3 for this key, so the unchanged 9 shows that the line was ignored.
        EXPECT_EQ(Selection(received, p.hidden), 9u);
    }
    // Layout 21 gives each id a field of its own.
    CStoredMotorData2 block;
    block.ApplySectionLayout(21, true);
    Selection(block, kMotorCFour) = 6;
    MemoryProject file;
    ASSERT_TRUE(block.FormatTextEntries(file, kNoUnits));
    EXPECT_EQ(file.Value(kSection, "Motor_C_Selection_Four"), "6");
    // Nothing set this id, so the line holds the factory value 0. That differs from the empty
    // string that stood for a missing line in the loop above.
    EXPECT_EQ(file.Value(kSection, "Hall_Three_Minus_Selection_One"), "0");
}

TEST(StoredMotorData2, LevelFiftyThreeImageCarriesTheChecksumBothWays)
{
    CStoredMotorData2 sent;
    sent.ApplySectionLayout(53, true);
    // The members set here lie in different parts of the image, from byte 32 to the version word
    // at 506, so a shifted field shows up in at least one of the checks below.
    sent.motorPolePitchUnits = "mm";
    sent.auxEncoderSelections[23] = 21;
    sent.resolverCyclesPerRev = 3;
    sent.texts[5] = "drive text";
    sent.words[5] = 0xBEEF;
    sent.versionId = 2;
    sent.motorNumberOfIndices = 70000;                           // beyond the wire: the largest uint16 goes
    const ByteList image = sent.PackValues(0x2D0003, kNoUnits);  // any id sends the whole set
    ASSERT_EQ(image.size(), 510u);
    EXPECT_EQ(std::string(image.begin() + 32, image.begin() + 34), "mm");
    EXPECT_EQ(image[244] | (image[245] << 8), 0xFFFF);
    // The selections are two-byte words from offset 250, low byte first. Element 23 therefore lies
    // at 296 and 297, and the word checked next follows directly at 298.
    EXPECT_EQ(image[250 + 2 * 23] | (image[251 + 2 * 23] << 8), 21);
    EXPECT_EQ(image[298] | (image[299] << 8), 3);
    EXPECT_EQ(image[506] | (image[507] << 8), 2);
    // The checksum covers the first 508 bytes, leaving out its own two. The helper's result
    // matches with the high byte first, while GetCrcValue reads the same bytes low byte first: a
    // helper result of 0x1234 would be stored as 12 34 and returned as 0x3412.
    EXPECT_EQ(storedset::Crc16(image, 508), (image[508] << 8) | image[509]);
    EXPECT_EQ(sent.GetCrcValue(), static_cast<uint32_t>(image[508] | (image[509] << 8)));

    CStoredMotorData2 received;
    received.ApplySectionLayout(53, true);
    ASSERT_EQ(received.UnpackValues(image, CStoredMotorData2::kBlockId, 0, kNoUnits), kBlockOk);
    EXPECT_EQ(received.motorPolePitchUnits, "mm");
    EXPECT_EQ(received.auxEncoderSelections[23], 21u);
    EXPECT_EQ(received.resolverCyclesPerRev, 3u);
    EXPECT_EQ(received.texts[5], "drive text");
    EXPECT_EQ(received.words[5], 0xBEEFu);
    EXPECT_EQ(received.versionId, 2u);
    // The clamped value arrives, not the 70000 that was set. The sender's own member plays no part
    // once the image is packed.
    EXPECT_EQ(received.motorNumberOfIndices, 65535u);
    EXPECT_EQ(received.GetCrcValue(), sent.GetCrcValue());

    // A corrupted copy changes nothing; a CRC word of 0 or 0xCDCD is taken
    // unchecked.
    ByteList corrupted = image;
    // Byte 33 is the second letter of "mm". Flipping its lowest bit turns 0x6D into 0x6C, so the
    // text would read "ml" if the image were accepted.
    corrupted[33] ^= 0x01;
    CStoredMotorData2 refused;
    refused.ApplySectionLayout(53, true);
    EXPECT_EQ(refused.UnpackValues(corrupted, CStoredMotorData2::kBlockId, 0, kNoUnits), kBlockChecksumFailed);
    // Both members still have their factory values, although the image carries a text and a 3 for
    // them. The checksum is thus tested before a value is stored.
    EXPECT_EQ(refused.motorPolePitchUnits, "");
    EXPECT_EQ(refused.resolverCyclesPerRev, 1u);
    // The byte fills both halves of the CRC word, giving 0x0000 and 0xCDCD. Being the same in both
    // halves, the word does not depend on the byte order.
    for (const uint8_t word : {0x00, 0xCD}) {
        ByteList unchecked = corrupted;
        unchecked[508] = unchecked[509] = word;
        CStoredMotorData2 taken;
        taken.ApplySectionLayout(53, true);
        // The plus sign promotes the byte to int, so a failure message prints a number and not a
        // character.
        EXPECT_EQ(taken.UnpackValues(unchecked, CStoredMotorData2::kBlockId, 0, kNoUnits), kBlockOk) << +word;
        EXPECT_EQ(taken.motorPolePitchUnits, "ml") << +word;
        // Multiplying by 0x101 repeats the byte: 0xCD becomes 0xCDCD. The block keeps the word it
        // received and does not replace it with a computed checksum.
        EXPECT_EQ(taken.GetCrcValue(), word * 0x101u) << +word;
    }
}

// Every value by id, floats as their bits, texts as they are.
std::map<uint32_t, std::string> AllValues(CStoredMotorData2& block)
{
    std::map<uint32_t, std::string> values;
    for (const auto& [id, entry] : block.Entries()) {
        std::string text;
        float f = 0.0f;
        uint32_t raw = 0;
        // The wire type picks the getter. If a text or float getter refuses the id, the chain goes
        // on to the raw getter, and an id that fails there as well gets a marker, so it stays
        // visible when the maps are compared.
        if (entry.binding.wireType == wire::kText && block.GetTextValue(id, text) == kBlockOk) {
            values[id] = "text " + text;
        } else if (entry.binding.wireType == wire::kFloat && block.GetFloatValue(id, f) == kBlockOk) {
            uint32_t bits = 0;
            // Copies the bits instead of converting the number, so the comparison is exact: 0.0
            // and -0.0 differ, and a NaN equals itself when its bits match.
            std::memcpy(&bits, &f, sizeof f);
            values[id] = "float " + std::to_string(bits);
        } else if (block.GetRawValue(id, raw) == kBlockOk) {
            values[id] = "word " + std::to_string(raw);
        } else {
            values[id] = "(no value)";
        }
    }
    return values;
}

TEST(StoredMotorData2, FactoryValuesOfEveryId)
{
    std::map<uint32_t, std::string> expected;
    // Starts from zero words for the 122 ids 0x00 to 0x79 and then replaces the exceptions. An id
    // added to the block without a row here makes the maps differ.
    for (uint32_t id = 0x2D0000; id <= 0x2D0079; ++id)
        expected[id] = "word 0";
    expected[0x2D0000] = "text N\xB7m/A";
    expected[0x2D0001] = "text ";
    expected[0x2D0002] = "text RPM";
    expected[0x2D0004] = "word 1";
    expected[0x2D0009] = expected[0x2D000B] = "word 3640";
    expected[0x2D000A] = expected[0x2D000C] = "word 1820";
    expected[0x2D0049] = "word 1";
    expected[0x2D004A] = "float " + std::to_string(0x42C80000u);  // 100.0
    for (uint32_t id = 0x2D0063; id <= 0x2D0069; ++id)
        expected[id] = "text ";
    expected[0x2D0077] = "word 1";

    CStoredMotorData2 block;
    EXPECT_TRUE(block.HasDefaults());
    EXPECT_EQ(block.Entries().size(), 122u);
    EXPECT_EQ(AllValues(block), expected);
    // Five characters mean that the middle dot is the single byte 0xB7; a two-byte UTF-8 form
    // would give six.
    EXPECT_EQ(block.motorTorqueConstantUnits.size(), 5u);

    // Every member changed, then the factory values again; the accepted
    // characters are not factory values and stay.
    for (const auto& [id, entry] : block.Entries()) {
        // The three replacement values, "changed", 7.5 and 17, differ from the factory values
        // above, so a member that SetDefaults skipped would show in the second comparison.
        if (entry.binding.wireType == wire::kText) {
            ASSERT_EQ(block.SetTextValue(id, "changed", kNoUnits), kBlockOk);
        } else if (entry.binding.wireType == wire::kFloat) {
            ASSERT_EQ(block.SetFloatValue(id, 7.5f, kNoUnits), kBlockOk);
        } else {
            ASSERT_EQ(block.SetRawValue(id, 17, kNoUnits), kBlockOk);
        }
    }
    block.acceptedCharacters[0] = 0xB5;
    block.SetDefaults(0, 0, 0);
    EXPECT_EQ(AllValues(block), expected);
    EXPECT_EQ(block.acceptedCharacters[0], 0xB5);

    // A copy carries the accepted characters along.
    const CStoredMotorData2 copy(block);
    // The first accepted character was changed to 0xB5, so a copy that fell back to the initial
    // four bytes would fail here.
    EXPECT_EQ(copy.acceptedCharacters, block.acceptedCharacters);
    EXPECT_EQ(CStoredMotorData2().acceptedCharacters, (std::array<uint8_t, 4>{0xB7, 0xB2, 0xB3, 0xB0}));
}

TEST(StoredMotorData2, MaximumSpeedUnitsWithAStrayByteBecomeTheReadFailure)
{
    // Plain ASCII passes, and of the higher bytes the accepted characters 0xB7, 0xB2, 0xB3 and
    // 0xB0. One other high byte replaces the whole text, even next to an accepted one. The last
    // row gives its length explicitly, because a string built from the bare literal would end at
    // the zero byte.
    const std::pair<std::string, std::string> cases[] = {
        {"RPM", "RPM"},
        {"", ""},
        {"\xB0/s", "\xB0/s"},
        {"rad/s\xB2", "rad/s\xB2"},
        {"m\xB3/s\xB7\xB0", "m\xB3/s\xB7\xB0"},
        {"mm\xB5s", "Bad EE prom read"},
        {"\xB5", "Bad EE prom read"},
        {"RP\x80", "Bad EE prom read"},
        {"\xB0\xFF", "Bad EE prom read"},
        {std::string("R\0\xB2", 3), std::string("R\0\xB2", 3)},
    };
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored);
        CStoredMotorData2 block;
        block.motorMaximumSpeedUnits = stored;
        EXPECT_EQ(block.GetMaximumSpeedUnits(), expected);
        // The getter writes its result back, so the member is looked at after the call. Reading it
        // first would show the stored text with the stray byte.
        EXPECT_EQ(block.motorMaximumSpeedUnits, expected);
        // Only the maximum speed units are checked.
        EXPECT_EQ(block.motorTorqueConstantUnits, "N\xB7m/A");
    }
}

TEST(StoredMotorData2, FeedbackDeviceFromTheBoardsFeedbackType)
{
    struct Case {
        uint32_t type;
        uint32_t before;
        uint32_t after;
    };
    // Type 2 depends on the earlier device: 3 becomes 1, 2 becomes 0, while 4 and 5 stay. In these
    // rows type 6 gives 1 from each start value, types 0 and 3 give 3, and types 1, 4, 5 and 7
    // give 4. The last two rows cover types outside 0 to 7, which end at 1.
    const Case cases[] = {
        {2, 3, 1}, {2, 4, 4}, {2, 2, 0}, {2, 5, 5}, {6, 0, 1}, {6, 3, 1}, {6, 4, 1},          {0, 4, 3},
        {3, 0, 3}, {1, 0, 4}, {4, 3, 4}, {5, 1, 4}, {7, 6, 4}, {8, 1, 1}, {0xFFFFFFFF, 3, 1},
    };
    for (const Case& c : cases) {
        CStoredMotorData2 block;
        block.motorFeedbackDevice = c.before;
        block.SetFeedbackDeviceFromType(c.type);
        EXPECT_EQ(block.motorFeedbackDevice, c.after) << c.type << " from " << c.before;
    }
}

}  // namespace stored_motor_data2_test
}  // namespace
