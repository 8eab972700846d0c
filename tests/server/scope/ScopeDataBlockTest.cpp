// The scope set-up block: its one layout at every feature level, the image
// it packs, its project text as an independent INI reader finds it, and the
// text checks of the trace mode and the trigger threshold.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "server/blocks/ScopeData.h"
#include "server/projectfiles/ProjectIniFile.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tests/server/projectfiles/ProjectTextReader.h"
#include "tests/server/projectfiles/TempFolder.h"

namespace {

using projecttext::IndependentKeys;
using projecttext::Values;

// Takes the scope block through the forms it is stored and sent in: the layout entries, the packed
// byte image and the project text. The image and the text are each read back into a second block
// and compared through Values, which gives the raw value for each id. The text checks save a valid
// file, replace one value and load it again. A level is applied to each block before it is packed,
// written or read.
const UnitScalingTable kUnits;
const std::string kSection = "Scope Data Section";

// The order counts, because the whole list is compared with what the reader returns. The spelling
// is that of the file, including the small c in "Initial_Skip_count".
const std::vector<std::string> kKeys = {
    "Trace_Mode",           "Trigger_Selector",     "Trigger_Threshold",    "Trigger_Count",
    "Post_Trigger_Count",   "Initial_Skip_count",   "Skip_Count",           "Buffer_Size",
    "Parameter_1_Selector", "Parameter_2_Selector", "Parameter_3_Selector", "Parameter_4_Selector",
    "Parameter_5_Selector", "Parameter_6_Selector", "Parameter_7_Selector", "Parameter_8_Selector",
};

// Returns an empty text when the file cannot be opened. The callers then fail on the missing key,
// as the search finds nothing.
std::string ReadFile(const std::string& path)
{
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        text.append(buffer, n);
    std::fclose(f);
    return text;
}

// A failed ASSERT leaves only this function, not the calling test, which is marked as failed but
// goes on. Opening with "wb" empties the file first, so a shorter text leaves no old tail behind.
void WriteFile(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// The text of `key` in a saved file.
std::string ValueText(const std::string& text, const std::string& key)
{
    // The leading newline ties the match to the start of a line. Without it "Trigger_Count=" would
    // also be found inside "Post_Trigger_Count=".
    const std::size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos)
        return "(missing)";
    // Skips the newline, the key and the equals sign: for "Trace_Mode", with 10 characters, the
    // value starts at `at` + 12.
    const std::size_t from = at + key.size() + 2;
    return text.substr(from, text.find_first_of("\r\n", from) - from);
}

TEST(ScopeDataBlock, OneLayoutAtEveryLevel)
{
    for (const uint32_t level : {1u, 2u, 46u, 47u, 54u}) {
        SCOPED_TRACE("level " + std::to_string(level));
        CScopeData block;
        // The result is 1 at all five levels, the level whose layout is in force, so no later
        // layout takes over.
        ASSERT_EQ(ApplyFirmwareLevel(block, level), 1u);
        std::map<uint32_t, uint32_t> idsBySubIndex;
        for (const auto& [id, entry] : block.Entries()) {
            EXPECT_EQ(entry.address, 0xB1u) << std::hex << id;
            EXPECT_EQ(entry.access, 3u) << std::hex << id;
            EXPECT_EQ(entry.firstBit, 16u);
            EXPECT_EQ(entry.lastBit, 16u);
            EXPECT_EQ(entry.binding.section, kSection);
            idsBySubIndex[entry.subIndex] = id;
        }
        // The map is keyed by sub-index, so two entries sharing one would collapse into a single
        // element. Together with the loop below this shows sub-indices 1 to 16 without a gap, from
        // id 0x60000 for 1 to 0x6000F for 16.
        ASSERT_EQ(idsBySubIndex.size(), 16u);
        for (uint32_t s = 1; s <= 16; ++s)
            EXPECT_EQ(idsBySubIndex[s], 0x60000u + s - 1);
        EXPECT_EQ(block.ReadEntryId(), 0x6000Fu);
        EXPECT_EQ(block.WriteEntryId(), 0x6000Fu);
    }
}

TEST(ScopeDataBlock, ImageOf34BytesCarriesAllSixteenFields)
{
    CScopeData block;
    ApplyFirmwareLevel(block, 47);
    // A request for the whole block is served by the last selector and so
    // carries every field.
    EXPECT_EQ(block.GetRequestInfo(CScopeData::kBlockId, true).subIndex, 16u);
    // Fifteen fields of 2 bytes and the 4-byte trigger threshold: 15 x 2 + 4 = 34.
    EXPECT_EQ(block.GetDataSize(CScopeData::kBlockId), 34u);
    // The two bytes of each word differ, so a swapped byte order shows in the image.
    block.traceMode = 0x0102;
    block.triggerSelector = 0x0304;
    block.triggerThreshold = -2;
    block.triggerCount = 0x0506;
    for (uint32_t k = 0; k < 8; ++k)
        block.parameterSelectors[k] = 0x1100 + k;
    const ByteList image = block.PackValues(CScopeData::kBlockId, kUnits);
    ASSERT_EQ(image.size(), 34u);
    // The low byte comes first: 0x0102 gives 02 01. The threshold takes bytes 4 to 7, where -2
    // gives FE FF FF FF, and the trigger count follows at byte 8.
    EXPECT_EQ((ByteList(image.begin(), image.begin() + 4)), (ByteList{0x02, 0x01, 0x04, 0x03}));
    EXPECT_EQ((ByteList(image.begin() + 4, image.begin() + 8)), (ByteList{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ((ByteList(image.begin() + 8, image.begin() + 10)), (ByteList{0x06, 0x05}));
    // The last two bytes are the eighth selector, 0x1100 + 7 = 0x1107, which proves that the image
    // reaches the final field.
    EXPECT_EQ((ByteList(image.end() - 2, image.end())), (ByteList{0x07, 0x11}));

    // Read back whole: the same members.
    CScopeData read;
    ApplyFirmwareLevel(read, 47);
    ASSERT_EQ(read.UnpackValues(image, CScopeData::kBlockId, 0, kUnits), kBlockOk);
    // Compares all fields, also those the test left at their constructor values.
    EXPECT_EQ(Values(read), Values(block));
}

TEST(ScopeDataBlock, ProjectTextKeysAndValuesReadBack)
{
    TempFolder folder;
    const std::string path = folder.Path("scope.kdf");
    CScopeData written;
    ApplyFirmwareLevel(written, 54);
    written.traceMode = 12;
    written.triggerSelector = 41;
    // The lowest threshold the text check accepts. The trace mode of 12 and the count of 65535 are
    // likewise the largest values allowed, so the limits themselves have to survive the round
    // trip.
    written.triggerThreshold = -2147483647;
    written.triggerCount = 65535;
    written.postTriggerCount = 7;
    written.initialSkipCount = 1;
    written.skipCount = 3;
    written.bufferSize = 4000;
    for (uint32_t k = 0; k < 8; ++k)
        written.parameterSelectors[k] = 100 + k;
    {
        CProjectIniFile file;
        file.Open(path);
        ASSERT_TRUE(written.FormatTextEntries(file, kUnits));
        ASSERT_TRUE(file.Save().ok);
    }
    bool ran = false;
    const std::vector<std::string> keys = IndependentKeys(path, ran);
    // The key list is compared only if the independent reader ran. It must match in full, so a key
    // from another section would fail as well.
    if (ran) {
        std::vector<std::string> expected;
        for (const std::string& k : kKeys)
            expected.push_back(kSection + "\t" + k);
        EXPECT_EQ(keys, expected);
    }
    CProjectIniFile file;
    file.Open(path);
    ASSERT_TRUE(file.Load());
    CScopeData read;
    ApplyFirmwareLevel(read, 54);
    std::string messages;
    EXPECT_TRUE(read.ReadTextEntries(file, messages, kUnits)) << messages;
    EXPECT_EQ(messages, "");
    EXPECT_EQ(Values(read), Values(written));
}

TEST(ScopeDataBlock, TraceModeAndThresholdTextChecks)
{
    struct Case {
        const char* key;
        const char* text;
        bool accepted;
    };
    // Pairs on both sides of a limit: trace mode ends at 12, and the threshold range is symmetric,
    // so -2147483648 is refused although it fits in 32 bits. A selector is a 16-bit word, and
    // 65536 is one too many.
    const Case cases[] = {
        {"Trace_Mode", "12", true},
        {"Trace_Mode", "13", false},
        {"Trigger_Threshold", "-2147483648", false},
        {"Trigger_Threshold", "-2147483647", true},
        {"Trigger_Threshold", "2147483647", true},
        {"Parameter_8_Selector", "65536", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        TempFolder folder;
        const std::string path = folder.Path("scope.kdf");
        CScopeData written;
        ApplyFirmwareLevel(written, 1);
        {
            CProjectIniFile file;
            file.Open(path);
            ASSERT_TRUE(written.FormatTextEntries(file, kUnits));
            ASSERT_TRUE(file.Save().ok);
        }
        std::string text = ReadFile(path);
        const std::string key = "\n" + std::string(c.key) + "=";
        const std::size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos);
        // The match begins at the newline before the key, so the search for the line end has to
        // start one character later. Starting at `at` would find that same newline, and the length
        // calculated below would wrap around.
        const std::size_t end = text.find_first_of("\r\n", at + 1);
        text.replace(at + key.size(), end - at - key.size(), c.text);
        WriteFile(path, text);

        CProjectIniFile file;
        file.Open(path);
        ASSERT_TRUE(file.Load());
        CScopeData read;
        ApplyFirmwareLevel(read, 1);
        std::string messages;
        EXPECT_EQ(read.ReadTextEntries(file, messages, kUnits), c.accepted) << messages;
        // A refusal has to name its reason, and an accepted text must not leave a range message.
        EXPECT_EQ(messages.find("Out of range(") != std::string::npos, !c.accepted) << messages;
    }
}

// A save corrects a trace mode beyond its range before writing it: the
// file and the block hold the same corrected value.
TEST(ScopeDataBlock, ASaveCorrectsATraceModeBeyondTheRange)
{
    TempFolder folder;
    const std::string path = folder.Path("scope.kdf");
    CScopeData block;
    ApplyFirmwareLevel(block, 1);
    // One above the largest trace mode. As a text in a file the same value is refused on reading,
    // whereas here it is set directly in the member.
    block.traceMode = 13;
    {
        CProjectIniFile file;
        file.Open(path);
        // The correction belongs to this call, as Save is given no block. It changes the member
        // itself and still returns true.
        ASSERT_TRUE(block.FormatTextEntries(file, kUnits));
        ASSERT_TRUE(file.Save().ok);
    }
    EXPECT_EQ(ValueText(ReadFile(path), "Trace_Mode"), "12");
    EXPECT_EQ(block.traceMode, 12u);
}

}  // namespace
