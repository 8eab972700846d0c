// The project text of the digital output, analog input, digital input and
// analog output blocks, which all write into "I/O Section", through the
// project writer and reader of a whole store: the keys an independent INI
// reader finds at each firmware level, values read back into a fresh store,
// the one key two blocks write (each block gets its own line back), values
// refused by the range checks, and a walk of every block at every level
// for any other key written twice into one section.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "server/blocks/AnalogInputData.h"
#include "server/blocks/AnalogOutputData.h"
#include "server/blocks/DigitalInputData.h"
#include "server/blocks/DigitalInputValue.h"
#include "server/blocks/DigitalOutputData.h"
#include "server/blocks/DigitalOutputValue.h"
#include "server/projectfiles/KdfProjectReader.h"
#include "server/projectfiles/KdfProjectWriter.h"
#include "server/projectfiles/ProjectIniFile.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tests/server/projectfiles/TempFolder.h"
#include "tests/server/projectfiles/TestProjectStore.h"

namespace {

const std::string kIo = "I/O Section";
// The block index is also the upper half of the ids used below: 0x110058 is entry 0x58 of block
// 0x11, and 0x120013 is entry 0x13 of block 0x12.
constexpr uint32_t kOutputs = 0x11;
constexpr uint32_t kMasks = 0x12;
constexpr uint32_t kAnalogOutputs = 0x14;
constexpr uint32_t kAnalogInputs = 0x15;
// The blocks whose keys make up the expected content of the section. Another block that wrote into
// it would break the comparison with the outside reader.
constexpr uint32_t kIoBlocks[] = {kOutputs, kMasks, kAnalogOutputs, kAnalogInputs};

// A store at the layouts of a firmware of `level`, its project version that
// firmware's.
std::unique_ptr<CTestProjectStore> StoreAt(uint32_t level)
{
    auto store = std::make_unique<CTestProjectStore>();
    const std::string text = FirmwareTextOfLevel(level);
    // EXPECT is used because a fatal ASSERT returns without a value and so does not compile in a
    // function that returns a pointer. A failure is recorded and the store is still handed out.
    EXPECT_EQ(store->ApplyFirmwareVersion(text, false), 1) << level;
    store->projectVersion = text;
    return store;
}

// Values of their own in the four blocks, each inside its range; the two
// user auxiliary disable masks differ.
void Fill(CTestProjectStore& store)
{
    auto& outputs = store.At<CDigitalOutputData>(kOutputs);
    // Neighbouring masks differ by 611, so a shifted index shows: entry 0 gets 7 and entry 1 gets
    // 618. The & keeps the result inside 16 bits; it changes nothing up to entry 107 (65384),
    // while 108 would become 459.
    for (uint32_t n = 0; n < CDigitalOutputData::kMaskCount; ++n)
        outputs.masks[n] = (n * 611 + 7) & 0xFFFF;
    auto& masks = store.At<CDigitalInputData>(kMasks);
    for (uint32_t n = 0; n < CDigitalInputData::kMaskCount; ++n)
        masks.masks[n] = 3 * n + 1;
    // These two must come after the loops, which would overwrite them. Their digits are easy to
    // tell apart, so the end of the round trip can see which block got which line.
    outputs.masks[0x58] = 0x1111;
    masks.masks[0x13] = 0x2222;
    auto& analogOut = store.At<CAnalogOutputData>(kAnalogOutputs);
    analogOut.outputOneOffset = 2.5;
    analogOut.outputTwoGain = -2.0 / 7;
    analogOut.outputOneSourceUpper = 5;
    // The whole source carries the same upper half, 5, as the member set just before, so the
    // levels that write halves and those that write the whole get matching data.
    analogOut.outputOneSource = 0x00050002;
    auto& inputs = store.At<CAnalogInputData>(kAnalogInputs);
    for (uint32_t n = 0; n < CAnalogInputData::kSetCount * CAnalogInputData::kInputCount; ++n) {
        // The offsets start at -5.77 and climb by 1/1.3, staying inside the accepted -10 to 10 up
        // to n = 20. The division leaves values without an exact binary form.
        inputs.offsets[n] = (static_cast<double>(n) - 7.5) / 1.3;
        // The scale factors run from -800000 upward and change sign between n = 7 (-99979) and n =
        // 8 (24), so both signs are covered.
        inputs.scaleFactors[n] = static_cast<int32_t>(n) * 100003 - 800000;
    }
    // The two ends of the accepted range replace what the loop stored. The lower end is
    // -2147483647, because the range check refuses -2147483648.
    inputs.scaleFactors[5] = 2147483647;
    inputs.scaleFactors[6] = -2147483647;
}

// Every value of a block by id (whatever its layout), doubles as their bits.
std::map<uint32_t, uint64_t> Values(CParameterData& block)
{
    std::map<uint32_t, uint64_t> values;
    for (const auto& [id, entry] : block.Entries()) {
        double d = 0;
        uint32_t raw = 0;
        // The order decides how a value is stored: ids that answer as doubles keep their 64 bits,
        // and only the rest fall back to the raw number. An id that answers neither way is left
        // out.
        if (block.GetDoubleValue(id, d) == kBlockOk) {
            uint64_t bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            values[id] = bits;
        } else if (block.GetRawValue(id, raw) == kBlockOk) {
            values[id] = raw;
        }
    }
    return values;
}

// The first key of every field of the block that has a section, as
// "section<TAB>key".
std::set<std::string> ActiveKeys(CParameterData& block)
{
    std::set<std::string> keys;
    // Only the first name is taken, because it is the one written. A field without a section has
    // no line in the file and is passed over.
    for (const ParameterBinding& field : block.FieldList())
        if (!field.section.empty() && !field.keyNames.empty())
            keys.insert(std::string(field.section) + "\t" + std::string(field.keyNames.names[0]));
    return keys;
}

// "section<TAB>key" lines of one section as Python's configparser sees the
// file; `ran` false when python3 is absent.
std::set<std::string> IndependentKeys(const std::string& path, const std::string& section, bool& ran)
{
    // The shell looks for the interpreter before anything is run, so a machine without it yields
    // ran = false, not a failed script.
    ran = std::system("command -v '" QVX_PYTHON3 "' >/dev/null 2>&1") == 0;
    std::set<std::string> keys;
    if (!ran)
        return keys;
    const std::string command = "'" QVX_PYTHON3 "' '" QVX_READ_INI_SCRIPT "' '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    // The marker goes in without passing the section filter below, so a failed script cannot be
    // mistaken for a section that is merely empty.
    if (pipe == nullptr || ::pclose(pipe) != 0)
        keys.insert("(the reader failed)");
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        // rfind with position 0 tests for a prefix only. The tab ends the section name, so a
        // section whose name merely begins with the same words does not match.
        if (line.rfind(section + "\t", 0) == 0)
            keys.insert(line);
        at = end == std::string::npos ? out.size() : end + 1;
    }
    return keys;
}

// How many lines of each key a section holds.
std::map<std::string, int> KeyCounts(const CProjectIniFile& file, const std::string& section)
{
    std::vector<std::string> lines;
    file.HasSection(section, lines);
    std::map<std::string, int> counts;
    for (const std::string& line : lines)
        ++counts[line.substr(0, line.find('='))];
    return counts;
}

uint32_t Raw(CParameterData& block, uint32_t id)
{
    // If the getter refuses the id and leaves the variable alone, the caller sees 0xDEAD, or
    // 57005, which no expectation below asks for. Starting from 0 would hide such a failure where
    // 0 is expected.
    uint32_t value = 0xDEAD;
    block.GetRawValue(id, value);
    return value;
}

// Unlike a test of single blocks, this one writes through the whole store, so the four blocks meet
// in one section. The route is fill, write, save, load and read into a second store, with the keys
// checked between saving and loading.
TEST(OutputBlocksProjectText, KeysPerLevelAndValuesReadBackIntoAFreshStore)
{
    struct Case {
        uint32_t level;
        std::vector<std::string> mustHave;  // keys of "I/O Section"
        std::vector<std::string> mustLack;
        bool sharedKey;  // both blocks have a user auxiliary disable mask
    };
    // The names change back and forth between neighbouring levels: the Inhibit masks of 11 become
    // Disable masks at 22, return at 24 and change again at 25. "Capture One" with a space belongs
    // to 10, "Capture_One" to 11.
    const Case cases[] = {
        {10,
         {"Capture One", "Virual_Output_16", "Input_four_Offset", "Input_Four_ScaleFactor"},
         {"Capture_One", "Commanded_Positive_Limit", "User_Aux_Disable_Mask", "Input_One_Offset_Mode_1"},
         false},
        {11,
         {"Capture_One", "Commanded_Negative_Limit", "Commanded_Inhibit_Mask", "External_Dynamic_Brake_Mask"},
         {"Capture One", "Commanded_Disable_Mask", "User_Disable_Mask"},
         false},
        {22,
         {"Commanded_Disable_Mask", "User_Disable_Mask", "User_Aux_Disable_Mask", "DI_User_Disable_Mask"},
         {"Commanded_Inhibit_Mask", "External_Inhibit_Mask", "Commanded_Dynamic_Brake_Mask", "Enable_Gain_Set1"},
         true},
        {24,
         {"Commanded_Inhibit_Mask", "External_Dynamic_Brake_Mask", "Capture_Three"},
         {"Commanded_Disable_Mask", "User_Disable_Mask", "User_Aux_Disable_Mask"},
         false},
        {25, {"Commanded_Disable_Mask", "User_Aux_Disable_Mask"}, {"Commanded_Inhibit_Mask"}, true},
        {29,
         {"Enable_Gain_Set1", "DO_Load_Preset_Auxiliary_Command_Mask", "Input_two_ScaleFactor_Mode_2",
          "Input_Four_ScaleFactor_Mode_3", "Input_One_Offset"},
         {"Zero_Position_Error", "Input_One_Offset_Config0"},
         true},
        {48,
         {"Zero_Position_Error", "Enable_Gain_Set1", "Input_four_Offset_Config1", "Input_One_Offset_Config0"},
         {"DO_Load_Preset_Auxiliary_Command_Mask", "Input_One_Offset", "Input_One_Offset_Mode_2",
          "Motion_Engine_Fault"},
         true},
        {54,
         {"Active_Motion_Interrrupt_Mask", "Safe_Torque_Off", "PLS_Pulse_Two_Post_Active_Level",
          "Input_two_ScaleFactor_Config1"},
         {"Enable_Gain_Set1", "Input_One_Offset"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        TempFolder folder;
        const std::string path = folder.Path("io.kdf");
        auto written = StoreAt(c.level);
        Fill(*written);
        std::set<std::string> expected;
        for (const uint32_t index : kIoBlocks) {
            // Keys of other sections are dropped here because the outside reader's answer is cut
            // down to this one section too.
            for (const std::string& key : ActiveKeys(*written->BlockAt(index)))
                if (key.rfind(kIo + "\t", 0) == 0)
                    expected.insert(key);
        }
        // The analog input keys are recognised by their prefix within the section.
        std::size_t analogInputKeys = 0;
        for (const std::string& key : expected)
            analogInputKeys += key.rfind(kIo + "\tInput_", 0) == 0 ? 1 : 0;
        // Four inputs with an offset and a scale factor each make 8 keys. From 29 on there are
        // four sets, which makes 32, and from 48 on two configurations, which makes 16.
        EXPECT_EQ(analogInputKeys, c.level >= 48 ? 16u : c.level >= 29 ? 32u : 8u);
        for (const std::string& key : c.mustHave)
            EXPECT_TRUE(expected.contains(kIo + "\t" + key)) << key;
        for (const std::string& key : c.mustLack)
            EXPECT_FALSE(expected.contains(kIo + "\t" + key)) << key;
        {
            CProjectIniFile file;
            file.Open(path);
            std::string messages;
            // The writer handles the whole store, so the section could also receive lines from a
            // block outside the list of four, and the checks below would notice.
            ASSERT_TRUE(WriteKdfBlockSections(*written, file, messages)) << messages;
            ASSERT_TRUE(file.Save().ok);
            // Each key stands once in the section.
            const std::map<std::string, int> counts = KeyCounts(file, kIo);
            for (const auto& [key, count] : counts)
                EXPECT_EQ(count, 1) << key;
            // count() of a map is 0 or 1 and tells only whether the key is there; the loop above
            // has already checked the number of lines. The two blocks write different names, and
            // both names must come or go together.
            EXPECT_EQ(counts.count("User_Aux_Disable_Mask"), c.sharedKey ? 1u : 0u);
            EXPECT_EQ(counts.count("DI_User_Aux_Disable_Mask"), c.sharedKey ? 1u : 0u);
        }
        bool ran = false;
        const std::set<std::string> independent = IndependentKeys(path, kIo, ran);
        if (ran) {
            // The set comparison would not notice a repeated line, which is why the counts were
            // checked separately before it.
            EXPECT_EQ(independent, expected);
        }

        CProjectIniFile file;
        file.Open(path);
        ASSERT_TRUE(file.Load());
        // A new store makes sure that a value equal to the written one was carried by the file.
        auto read = StoreAt(c.level);
        std::string messages;
        ReadKdfBlockSections(messages, *read, file);
        // Only complaints about this section count. Other blocks of the store may report on their
        // own sections without failing the test.
        EXPECT_EQ(messages.find(kIo), std::string::npos) << messages;
        // The loop below takes addresses and sections from the entries to decide what was written,
        // so the layouts in force must be those of the version that wrote the file.
        read->ApplyFirmwareVersion(written->projectVersion, false);
        // No firmware is applied to this store; its constructed values are the measure for ids the
        // file does not carry.
        CTestProjectStore blank;
        for (const uint32_t index : kIoBlocks) {
            SCOPED_TRACE(testing::Message() << "block " << std::hex << index);
            CParameterData& before = *written->BlockAt(index);
            CParameterData& after = *read->BlockAt(index);
            const std::map<uint32_t, uint64_t> b = Values(before);
            const std::map<uint32_t, uint64_t> a = Values(after);
            // The ids the level writes came back; no other changed.
            const std::map<uint32_t, uint64_t> fresh = Values(*blank.BlockAt(index));
            for (const auto& [id, entry] : after.Entries()) {
                const bool isWritten = entry.address != 0 && !entry.binding.section.empty();
                // Two ids can be bound to the same member, recognised by the same locate function
                // and the same index. An id the level does not write may then still change,
                // because another active id brought the member in, and comparing it with the
                // constructed value would fail wrongly.
                bool sharesAWrittenMember = false;
                for (const auto& [other, otherEntry] : after.Entries())
                    sharesAWrittenMember =
                        sharesAWrittenMember || (other != id && otherEntry.address != 0 &&
                                                 otherEntry.binding.member.locate == entry.binding.member.locate &&
                                                 otherEntry.binding.member.index == entry.binding.member.index);
                // Both branches matter: the first finds values that were lost, the second finds
                // values that the read changed without a line of their own.
                if (isWritten || sharesAWrittenMember)
                    EXPECT_EQ(a.at(id), b.at(id)) << std::hex << id;
                else
                    EXPECT_EQ(a.at(id), fresh.at(id)) << std::hex << id;
            }
        }
        if (c.sharedKey) {
            // Each number has to return to its own block. If both blocks took the same line, one
            // of these two would show the other's mask.
            EXPECT_EQ(Raw(*read->BlockAt(kOutputs), 0x110058), 0x1111u);
            EXPECT_EQ(Raw(*read->BlockAt(kMasks), 0x120013), 0x2222u);
        }
    }
}

// A file that holds the shared key once gives it to both blocks; a file
// with three lines gives the third to neither.
TEST(OutputBlocksProjectText, TheSharedKeyOnceOrMoreOften)
{
    struct Case {
        const char* name;
        std::vector<std::string> values;  // of the User_Aux_Disable_Mask lines, in file order
        uint32_t output;
        uint32_t input;
    };
    // With one line both masks become 77. With two, the digital output block takes the first and
    // the digital input block the second, so 5 and 6; a third line, 7, changes neither.
    const Case cases[] = {
        {"once", {"77"}, 77, 77},
        {"twice", {"5", "6"}, 5, 6},
        {"three times", {"5", "6", "7"}, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProjectIniFile file;
        // Calling SetValue again with the same key has to add a line and not replace the old one,
        // because the expected 5 and 6 depend on both being present.
        for (const std::string& v : c.values)
            file.SetValue(kIo, "User_Aux_Disable_Mask", v);
        // Level 29 is one of those at which both blocks have the mask.
        auto store = StoreAt(29);
        std::string messages;
        ReadKdfBlockSections(messages, *store, file);
        EXPECT_EQ(Raw(*store->BlockAt(kOutputs), 0x110058), c.output);
        EXPECT_EQ(Raw(*store->BlockAt(kMasks), 0x120013), c.input);
        // The searched text is also the tail of DI_User_Aux_Disable_Mask. A complaint that the
        // input block's own key is missing would therefore fail here as well, although the file
        // holds only the shared name.
        EXPECT_EQ(messages.find("User_Aux_Disable_Mask"), std::string::npos) << messages;
    }
}

// The spaced names of level 10 are not accepted as older names of the underscored ones. A file
// from 10 therefore leaves the three capture masks of 11 unread, each with a message.
TEST(OutputBlocksProjectText, CaptureKeysOfLevel10ReadAtLevel11)
{
    auto written = StoreAt(10);
    Fill(*written);
    CProjectIniFile file;
    std::string messages;
    ASSERT_TRUE(WriteKdfBlockSections(*written, file, messages)) << messages;
    std::string value;
    ASSERT_TRUE(file.GetValue(kIo, "Capture One", value));
    // Entry 0x53 is 83, which Fill sets to 83 * 611 + 7 = 50720, so the line must hold that number
    // in decimal.
    EXPECT_EQ(value, std::to_string(Raw(*written->BlockAt(kOutputs), 0x110053)));

    auto read = StoreAt(11);
    ReadKdfBlockSections(messages, *read, file);
    // The string still holds whatever the writer reported, which does no harm because the test
    // only looks for texts that must be present.
    for (const char* key : {"Capture_One", "Capture_Two", "Capture_Three"})
        EXPECT_NE(messages.find("I/O Section: " + std::string(key) + " parameter was not found.\n"), std::string::npos)
            << key << "\n"
            << messages;
    // The mask stays 0 although the file holds 50720 under the spaced name, so nothing was carried
    // over silently.
    EXPECT_EQ(Raw(*read->BlockAt(kOutputs), 0x110053), 0u);
}

// Every mask takes 65535 and refuses 65536; every offset takes 10 and
// refuses 10.5; a scale factor takes -2147483647 and refuses -2147483648.
TEST(OutputBlocksProjectText, RangeChecksOfEveryKey)
{
    int checked = 0;
    std::set<uint32_t> masksSeen;
    // The levels are picked so that their layouts together contain every digital output mask,
    // which the size check at the end confirms. A mask that exists only at some other level needs
    // that level added here.
    for (const uint32_t level : {1u, 10u, 24u, 29u, 45u, 48u, 54u}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        for (const uint32_t index : {kOutputs, kAnalogInputs}) {
            auto store = StoreAt(level);
            CParameterData& block = *store->BlockAt(index);
            for (const ParameterBinding& field : block.FieldList()) {
                const std::string key(field.keyNames.front());
                SCOPED_TRACE(key);
                std::string good;
                std::string bad;
                // The block and the member type choose the bounds: masks are unsigned 16-bit
                // numbers, doubles are offsets, and what remains are the integer scale factors.
                if (index == kOutputs) {
                    good = "65535";
                    bad = "65536";
                } else if (field.memberType == wire::kDouble) {
                    good = "-10";
                    bad = "10.5";
                } else {
                    good = "-2147483647";
                    bad = "-2147483648";
                }
                // The file holds one key, so the read also reports the others as missing. The
                // check therefore looks only for this key in the quoted form used for refused
                // values.
                CProjectIniFile goodFile;
                goodFile.SetValue(kIo, key, good);
                std::string messages;
                block.ReadTextEntries(goodFile, messages, store->UnitScaling());
                EXPECT_EQ(messages.find("\"" + key + "="), std::string::npos) << messages;

                CProjectIniFile badFile;
                badFile.SetValue(kIo, key, bad);
                // The messages of the good file must go first, so that the refusal found below can
                // only come from the bad one.
                messages.clear();
                block.ReadTextEntries(badFile, messages, store->UnitScaling());
                // The full text is compared up to the bracket, for example: I/O Section:
                // "Input_One_Offset=10.5",Out of range( and the bounds after it are left open.
                EXPECT_NE(messages.find(kIo + ": \"" + key + "=" + bad + "\",Out of range("), std::string::npos)
                    << messages;
                ++checked;
            }
            // Entries with an address are the ones the current layout holds. The set gathers them
            // over the levels, and a mask met at several levels counts once.
            if (index == kOutputs)
                for (const auto& [id, entry] : block.Entries())
                    if (entry.address != 0)
                        masksSeen.insert(id);
        }
    }
    EXPECT_EQ(masksSeen.size(), CDigitalOutputData::kMaskCount);
    // Without this a change that empties the field lists would let the loops pass without testing
    // a single key.
    EXPECT_GT(checked, 0);
}

// What one accepted text holds after the read: the bounds themselves.
TEST(OutputBlocksProjectText, BoundsAreTakenWhole)
{
    // The range test only sees that no refusal is reported; here the stored numbers themselves are
    // checked, with lines handed to the two blocks directly and not through the project reader.
    auto store = StoreAt(48);
    CProjectIniFile file;
    file.SetValue(kIo, "Active_Motion_Interrrupt_Mask", "65535");
    file.SetValue(kIo, "Input_four_Offset_Config1", "-10");
    file.SetValue(kIo, "Input_two_ScaleFactor_Config0", "-2147483647");
    std::string messages;
    store->BlockAt(kOutputs)->ReadTextEntries(file, messages, store->UnitScaling());
    store->BlockAt(kAnalogInputs)->ReadTextEntries(file, messages, store->UnitScaling());
    auto& inputs = store->At<CAnalogInputData>(kAnalogInputs);
    // The index is the set times four plus the input: configuration 1 and the fourth input give 7.
    // The scale factor of configuration 0 and the second input is therefore at 1.
    EXPECT_EQ(inputs.offsets[1 * 4 + 3], -10.0);
    EXPECT_EQ(inputs.scaleFactors[1], -2147483647);
    // Level 48 lacks the interrupt mask, so its line is not read.
    EXPECT_EQ(Raw(*store->BlockAt(kOutputs), 0x11006B), 0u);
}

// Every block of the store at every level: the writer puts no key twice
// into one section (the user auxiliary disable masks of the digital output
// and digital input blocks have keys of their own).
TEST(OutputBlocksProjectText, NoKeyIsWrittenTwiceIntoOneSection)
{
    for (uint32_t level = 1; level <= 54; ++level) {
        const std::string text = FirmwareTextOfLevel(level);
        // Levels without a firmware text have nothing to apply and are passed over.
        if (text.empty())
            continue;
        SCOPED_TRACE(testing::Message() << "level " << level);
        CTestProjectStore store;
        // Only the project version is set here; unlike in StoreAt, no firmware layouts are applied
        // before the writer is called.
        store.projectVersion = text;
        CProjectIniFile file;
        std::string messages;
        ASSERT_TRUE(WriteKdfBlockSections(store, file, messages)) << messages;
        std::set<std::string> sections;
        // The sections come from all registered layouts of a block, not just the one in force, so
        // the list does not depend on which layout the writer chose. Empty slots give a null
        // pointer and are skipped.
        for (uint32_t index = 0; index < store.BlockSlotCount(); ++index)
            if (CParameterData* block = store.BlockAt(index))
                for (const auto& [registered, rows] : block->Layouts())
                    for (const LayoutEntry& row : rows)
                        if (!row.binding.section.empty())
                            sections.insert(std::string(row.binding.section));
        // A guard against an empty walk: if the layouts named no sections, the loop below would
        // check nothing and pass.
        ASSERT_TRUE(sections.contains(kIo));
        for (const std::string& section : sections)
            for (const auto& [key, count] : KeyCounts(file, section))
                EXPECT_EQ(count, 1) << section << ": " << key;
    }
}

// The value blocks write nothing at any level.
TEST(OutputBlocksProjectText, TheStateWordsHaveNoLine)
{
    for (const uint32_t level : {1u, 29u, 54u}) {
        auto store = StoreAt(level);
        CProjectIniFile file;
        // Writing nothing still counts as success, so the call has to return true.
        EXPECT_TRUE(store->BlockAt(0x16)->FormatTextEntries(file, store->UnitScaling()));
        EXPECT_TRUE(store->BlockAt(0x17)->FormatTextEntries(file, store->UnitScaling()));
        // The list of sections must be empty, which rules out a bare heading as well as a line.
        EXPECT_TRUE(file.SectionNames().empty()) << level;
    }
}

}  // namespace
