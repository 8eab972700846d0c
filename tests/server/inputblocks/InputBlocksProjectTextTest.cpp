// The project text of the commanded input, digital input mask, deadband,
// command profiler, power-up and analog output blocks (and the absence of
// the live value blocks): the keys an independent INI reader finds at each
// firmware level, values read back bit for bit, and the values a reader
// refuses or ignores.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "server/blocks/AnalogOutputData.h"
#include "server/blocks/CommandProfilerParameters.h"
#include "server/blocks/CommandProfilerValues.h"
#include "server/blocks/CommandedInputData.h"
#include "server/blocks/CurrentLoopData.h"
#include "server/blocks/DeadBandParameters.h"
#include "server/blocks/DeadBandValues.h"
#include "server/blocks/DigitalInputData.h"
#include "server/blocks/DrivePowerUpData.h"
#include "server/projectfiles/ProjectIniFile.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tests/server/projectfiles/TempFolder.h"

namespace {

// A default-constructed table that the Format and Read calls of these tests share, so text is read
// back with the same scaling it was written with.
const UnitScalingTable kUnits;

// One instance of each block of the group.
struct Blocks {
    CCommandedInputData inputs;
    CDigitalInputData masks;
    CDeadBandParameters deadBand;
    CCommandProfilerParameters profiler;
    CDrivePowerUpData powerUp;
    CAnalogOutputData outputs;
    CCurrentLoopData loop;
    // The two value blocks take part like the others, so a line they wrote would enter the key
    // comparison and the section check of the first test.
    CDeadBandValues deadBandInput;
    CCommandProfilerValues limiterInput;

    // The order is fixed and matters: the round trip pairs the written and the read blocks by
    // their position in this list. The pointers lead into this object, so they must not outlive
    // it.
    std::vector<CParameterData*> All()
    {
        return {&inputs, &masks, &deadBand, &profiler, &powerUp, &outputs, &loop, &deadBandInput, &limiterInput};
    }
    // The layouts the firmware feature table picks for the level.
    void Apply(uint32_t level)
    {
        // The lambda runs once, on the first call, and the table then serves every instance of the
        // struct.
        static const FirmwareFeatureTable table = [] {
            FirmwareFeatureTable t;
            BuildFirmwareFeatureTable(t);
            return t;
        }();
        const std::string text = FirmwareTextOfLevel(level);
        for (CParameterData* b : All()) {
            std::vector<uint32_t> levels;
            // The call fills the list of levels the block has tables for, and its result goes into
            // the lookup as the mode.
            const uint32_t mode = b->ListSectionTables(levels);
            // The lookup picks one of the block's own levels for the firmware text. Zero means no
            // table applies, and the block then gets an empty layout instead of keeping the one of
            // an earlier call.
            const uint32_t chosen = GetFirmwareFeatureLevel(table, levels, static_cast<int32_t>(mode), text);
            if (chosen == 0)
                b->ClearLayout();
            else
                b->ApplySectionLayout(chosen, true);
        }
    }
    // Values of their own, each inside its validation rule.
    void Fill()
    {
        // Most of these quotients have no exact binary form, 100/3 for instance, so a writer that
        // prints too few digits fails the bit comparison. They stay positive because a negative
        // commanded input is refused.
        for (uint32_t n = 0; n < CCommandedInputData::kInputCount; ++n)
            inputs.inputs[n] = 100.0 / (n + 3);
        // A different number for each mask (1, 4, 7 and so on) shows up two masks that swap
        // places, and the values stay far below the 16-bit limit.
        for (uint32_t n = 0; n < CDigitalInputData::kMaskCount; ++n)
            masks.masks[n] = 3 * n + 1;
        int32_t* numbers[] = {&deadBand.w1, &deadBand.s1, &deadBand.wConfig1, &deadBand.sConfig1, &deadBand.w2,
                              &deadBand.s2, &deadBand.w3, &deadBand.s3,       &deadBand.w4,       &deadBand.s4};
        // The assignment in the loop adds before it stores, so w1 gets 8919, s1 16838 and the
        // tenth member, s4, 80190. No two members are alike, which makes a W read into an S
        // visible.
        int32_t v = 1000;
        for (int32_t* n : numbers)
            *n = v += 7919;
        // The T members cannot take numbers from the loop above: a T of 2 is refused, as a case of
        // the second test shows, while 1 is accepted.
        deadBand.t1 = deadBand.t3 = deadBand.tConfig1 = 1;
        for (uint32_t n = 0; n < CCommandProfilerParameters::kChangeLimitCount; ++n)
            profiler.changeLimits[n] = 1000.0 / (n + 7);
        for (uint32_t n = 0; n < 4; ++n)
            profiler.configOneChangeLimits[n] = 2000.0 / (n + 11);
        profiler.customSCurve[0] = 12345.0 / 7;
        profiler.customSCurve[1] = 1.0 / 3;
        profiler.customSCurve[2] = 0.7;
        profiler.configOneSCurve[0] = 54321.0 / 11;
        profiler.configOneSCurve[1] = 1.9;
        profiler.configOneSCurve[2] = 0.1;
        profiler.positionSCurve[0] = 99.0 / 13;
        profiler.positionSCurve[1] = 0.3;
        profiler.positionSCurve[2] = 1.0 / 7;
        // 0x15 is 21, which fits the range: 31 is accepted and 32 refused. It also sets several
        // separate bits of the word at once.
        powerUp.startUpSequenceControl = 0x15;
        powerUp.startUpPhaseDetectConfig = 1;
        outputs.outputOneRightShift = 3;
        outputs.outputTwoRightShift = 9;
        // The whole source and its halves are separate members, and a layout writes one form or
        // the other. For output one they agree: 0x00050002 is upper 5 and lower 2.
        outputs.outputOneSource = 0x00050002;
        outputs.outputTwoSource = 7;
        outputs.outputOneSourceUpper = 5;
        outputs.outputOneSourceLower = 2;
        outputs.outputTwoSourceUpper = 1;
        outputs.outputTwoSourceLower = 8;
        // Offsets have to stay small, since 10.5 is out of range. A negative third covers both the
        // sign and a value without an exact binary form.
        outputs.outputOneOffset = 2.5;
        outputs.outputTwoOffset = -1.0 / 3;
        outputs.outputOneGain = 3.5;
        outputs.outputTwoGain = -2.0 / 7;
    }
};

// Every value of a block by id (whatever its layout), doubles as their bits.
std::map<uint32_t, uint64_t> Values(CParameterData& block)
{
    std::map<uint32_t, uint64_t> values;
    for (const auto& [id, entry] : block.Entries()) {
        double d = 0;
        uint32_t raw = 0;
        // The double getter is tried first and the raw getter only when it refuses the id. An id
        // that both refuse gets no element, so a later at() on it throws and fails the test.
        if (block.GetDoubleValue(id, d) == kBlockOk) {
            uint64_t bits = 0;
            // Copying the bits makes the comparison stricter than == on doubles: a difference in
            // the last digit counts, and so does 0.0 against -0.0.
            std::memcpy(&bits, &d, sizeof bits);
            values[id] = bits;
        } else if (block.GetRawValue(id, raw) == kBlockOk) {
            values[id] = raw;
        }
    }
    return values;
}

// The first key of every field the block writes, as "section<TAB>key".
std::set<std::string> ActiveKeys(CParameterData& block)
{
    std::set<std::string> keys;
    // A field may carry several key names, and only the first is what the writer uses. Older
    // names, such as Positive_Torque_Inhibit_Mask, matter to the reader alone and must not be
    // expected in a written file.
    for (const ParameterBinding& field : block.FieldList())
        if (!field.section.empty() && !field.keyNames.empty())
            keys.insert(std::string(field.section) + "\t" + std::string(field.keyNames.names[0]));
    return keys;
}

// "section<TAB>key" lines as Python's configparser sees the file; `ran`
// false when python3 is absent.
std::set<std::string> IndependentKeys(const std::string& path, bool& ran)
{
    // The macros are string literals joined at compile time, and the shell's exit status tells
    // whether the interpreter exists. With ran false the empty set means "not checked", so callers
    // must look at ran before comparing.
    ran = std::system("command -v '" QVX_PYTHON3 "' >/dev/null 2>&1") == 0;
    std::set<std::string> keys;
    if (!ran)
        return keys;
    const std::string command = "'" QVX_PYTHON3 "' '" QVX_READ_INI_SCRIPT "' '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    // A failed popen skips the loop through the null test. Otherwise chunks are appended until
    // fread returns 0, so a line cut by the end of the buffer is whole again in the string.
    for (std::size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    // The marker equals no real key, so a script that fails halfway makes the set comparison fail
    // and names the reason. The null test comes first because pclose must not get a null pipe.
    if (pipe == nullptr || ::pclose(pipe) != 0)
        keys.insert("(the reader failed)");
    for (std::size_t at = 0; at < out.size();) {
        // A last line without a newline is kept: find gives npos, substr then takes the rest, and
        // the position jumps to the end to stop the loop.
        const std::size_t end = out.find('\n', at);
        keys.insert(out.substr(at, end - at));
        at = end == std::string::npos ? out.size() : end + 1;
    }
    return keys;
}

// How many lines of the section have this key, in our own reading.
int CountKey(const CProjectIniFile& file, const std::string& section, const std::string& key)
{
    std::vector<std::string> lines;
    file.HasSection(section, lines);
    int n = 0;
    for (const std::string& line : lines)
        n += line.compare(0, key.size() + 1, key + "=") == 0 ? 1 : 0;
    return n;
}

// For each level the keys are checked three ways: the block layouts give the expected set,
// hand-written lists check that set, and an outside parser checks the file on disk. The file is
// then loaded into blocks that were never filled and compared with the ones that wrote it.
TEST(InputBlocksProjectText, KeysPerLevelAndValuesReadBackBitForBit)
{
    struct Case {
        uint32_t level;
        std::vector<std::string> mustHave;  // "section<TAB>key"
        std::vector<std::string> mustLack;
    };
    // The prefixes end in a tab so that the joined strings have the very form ActiveKeys and the
    // outside reader return.
    const std::string in = "Commanded Input Section\t";
    const std::string io = "I/O Section\t";
    const std::string db = "DeadBand Section\t";
    const std::string cp = "Command Profiler Section\t";
    const std::string dp = "Drive Parameters Section\t";
    // A key's presence does not simply grow with the level: Inhibit_Bridge_Mask is there at 1,
    // gone at 22 and back at 24. Spellings such as "Positve" and keys with spaces are part of the
    // file format and have to match letter for letter.
    const Case cases[] = {
        {1,
         {in + "Commanded_Input_Four", io + "Negative_Limit_Switch_Mask", io + "Home_Switch_Mask",
          io + "Inhibit_Bridge_Mask", cp + "Positive_Target_Positve_Change", dp + "Start_Up_Sequence_Control",
          io + "Output_One_Source_Enum"},
         {in + "Commanded_Input_Five", db + "T1", dp + "Start_Up_PhaseDetect_Config",
          io + "Output_One_Source_Enum_Upper", io + "Output_Two_Source_Enum_Lower"}},
        {13,
         {in + "Commanded_Input_Eight", io + "Capture One Arm", io + "Event History Reset", io + "Dynamic_Brake_Mask",
          cp + "Negative_Target_Positive_Change", io + "Output_Two_Source_Enum_Upper"},
         {io + "DI_User_Disable_Mask", io + "Negative_Limit_Switch_Mask", db + "W1", dp + "Start_Up_PhaseDetect_Config",
          io + "Output_Two_Source_Enum"}},
        {22,
         {io + "DI_User_Disable_Mask", io + "DI_User_Aux_Disable_Mask", db + "T1", db + "S4",
          cp + "Positive_Target_Positve_Change_Custom", cp + "S_Curve_Max_Deceleration_Position_Mode",
          dp + "Start_Up_PhaseDetect_Config"},
         {io + "Inhibit_Bridge_Mask", io + "Dynamic_Brake_Mask", cp + "Positive_Target_Positve_Change"}},
        {24,
         {io + "Inhibit_Bridge_Mask", io + "Dynamic_Brake_Mask", io + "Capture Three Arm", db + "W3"},
         {io + "DI_User_Disable_Mask", io + "DI_User_Aux_Disable_Mask"}},
        {48,
         {in + "Commanded_Input_One", db + "T_config0", db + "W_Config0", db + "S_Config1",
          cp + "Positive_Target_Positve_Change_Config0", cp + "S_Curve_Max_Velocity_Config1",
          io + "Profiler Parameters Select", dp + "Start_Up_Sequence_Control"},
         {in + "Commanded_Input_Five", db + "T1", cp + "Positive_Target_Positve_Change_Custom", io + "Mode Latch"}},
        {54,
         {io + "Interrupt Active Motion Mask", io + "Jog Select1", io + "Output_One_Source_Enum_Lower"},
         {io + "Motion Engine Abort Mask", io + "Motion Engine Reset Mask", io + "Output_One_Source_Enum"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        TempFolder folder;
        const std::string path = folder.Path("blocks.kdf");
        Blocks written;
        written.Apply(c.level);
        written.Fill();
        std::set<std::string> expected;
        {
            // The writing file object ends with this scope, so what the later part reads can only
            // come from the saved file.
            CProjectIniFile file;
            file.Open(path);
            for (CParameterData* b : written.All()) {
                ASSERT_TRUE(b->FormatTextEntries(file, kUnits));
                const std::set<std::string> keys = ActiveKeys(*b);
                // The keys of the nine blocks merge into one set, so a key that two blocks share
                // would not show here.
                expected.insert(keys.begin(), keys.end());
            }
            ASSERT_TRUE(file.Save().ok);
            // The power-up word's codes share one field: one line.
            EXPECT_EQ(CountKey(file, "Drive Parameters Section", "Start_Up_Sequence_Control"), 1);
        }
        // The expected set comes from the same layouts the writer uses and would agree with a
        // wrong layout. These fixed lists are what ties it to the known keys of the level.
        for (const std::string& key : c.mustHave)
            EXPECT_TRUE(expected.contains(key)) << key;
        for (const std::string& key : c.mustLack)
            EXPECT_FALSE(expected.contains(key)) << key;

        bool ran = false;
        const std::set<std::string> independent = IndependentKeys(path, ran);
        if (ran) {
            // Equality works in both directions: a missing line fails, and so does an extra one.
            // Without Python only this part is skipped and the round trip still runs.
            EXPECT_EQ(independent, expected);
            for (const std::string& line : independent) {
                // Equal sets would still allow a new section if the layouts named one, so the
                // sections are also held to the five that belong to these blocks.
                const std::string section = line.substr(0, line.find('\t'));
                EXPECT_TRUE(section == "Commanded Input Section" || section == "I/O Section" ||
                            section == "DeadBand Section" || section == "Command Profiler Section" ||
                            section == "Drive Parameters Section")
                    << line;
            }
        }

        CProjectIniFile file;
        file.Open(path);
        ASSERT_TRUE(file.Load());
        Blocks read;
        read.Apply(c.level);
        read.Fill();  // what the file holds must replace exactly these
        // The blocks that are read into have the level's layout but only constructed values, so a
        // filled value such as 33.33 for the first input must have come from the file.
        Blocks blank;
        blank.Apply(c.level);
        // Both lists come from All(), so the same index names the same kind of block on either
        // side.
        std::vector<CParameterData*> w = written.All();
        std::vector<CParameterData*> r = blank.All();
        for (std::size_t i = 0; i < w.size(); ++i) {
            std::string messages;
            EXPECT_TRUE(r[i]->ReadTextEntries(file, messages, kUnits)) << messages;
            // Every value the level writes came back; every other kept its
            // value from construction.
            const std::map<uint32_t, uint64_t> before = Values(*w[i]);
            const std::map<uint32_t, uint64_t> after = Values(*r[i]);
            for (const auto& [id, entry] : r[i]->Entries()) {
                // An id without an address or a section has no line in the file at this level, so
                // its written value cannot be expected back.
                if (entry.address == 0 || entry.binding.section.empty())
                    continue;
                // at() instead of [] matters here: [] would add a zero for a missing id on either
                // side and could make two absent values look equal.
                EXPECT_EQ(after.at(id), before.at(id)) << std::hex << id;
            }
        }
    }
}

// A file of the given lines, as the reader finds them.
CProjectIniFile FileOf(const std::vector<std::array<std::string, 3>>& lines)
{
    // The lines go straight into memory, so these cases need no temporary folder and no save.
    CProjectIniFile file;
    for (const auto& [section, key, value] : lines)
        file.SetValue(section, key, value);
    return file;
}

// Each case feeds a file of one to three lines to fresh blocks, then checks a member and the
// messages. It covers bad numbers, keys of another level and older names.
TEST(InputBlocksProjectText, ValuesTheReaderRefusesOrIgnores)
{
    struct Case {
        const char* name;
        uint32_t level;
        std::vector<std::array<std::string, 3>> lines;
        std::function<bool(Blocks&)> check;  // the members after the read
        std::string message;                 // a part of the reader's messages; empty: none expected
    };
    // A refused or missing value does not always leave 0: the start-up word is expected to be 1,
    // the right shift 15, the user disable mask 0x8000 and the whole source 131073, which is 2 *
    // 65536 + 1. Bounds also depend on the level: 32767.999999999 is accepted at 48 but out of
    // range at 18 and 47.
    const Case cases[] = {
        {"a negative commanded input",
         6,
         {{"Commanded Input Section", "Commanded_Input_One", "-1"}},
         [](Blocks& b) { return b.inputs.inputs[0] == 0.0; },
         "Out of range("},
        {"a mask above 16 bits",
         1,
         {{"I/O Section", "Home_Switch_Mask", "65536"}},
         [](Blocks& b) { return b.masks.masks[0x0C] == 0; },
         "Out of range("},
        {"masks of level 13 read at 22",
         22,
         {{"I/O Section", "Inhibit_Bridge_Mask", "5"}, {"I/O Section", "Dynamic_Brake_Mask", "6"}},
         [](Blocks& b) { return b.masks.masks[1] == 0 && b.masks.masks[6] == 0 && b.masks.masks[0x12] == 0x8000; },
         "I/O Section: DI_User_Disable_Mask parameter was not found."},
        {"the older name of the positive limit",
         22,
         {{"I/O Section", "Positive_Torque_Inhibit_Mask", "7"}},
         [](Blocks& b) { return b.masks.masks[2] == 7; },
         ""},
        {"the older name of the user disable",
         22,
         {{"I/O Section", "User_Disable_Mask", "9"}},
         [](Blocks& b) { return b.masks.masks[0x12] == 9; },
         ""},
        {"a deadband file of level 20 read at 48",
         48,
         {{"DeadBand Section", "T1", "1"}, {"DeadBand Section", "W1", "5"}, {"DeadBand Section", "S1", "6"}},
         [](Blocks& b) { return b.deadBand.t1 == 0 && b.deadBand.w1 == 0 && b.deadBand.s1 == 0; },
         "DeadBand Section: T_config0 parameter was not found."},
        {"deadband T of 2",
         20,
         {{"DeadBand Section", "T2", "2"}},
         [](Blocks& b) { return b.deadBand.t2 == 0; },
         "Not an accepted value."},
        {"deadband T_config0 of 1",
         48,
         {{"DeadBand Section", "T_config0", "1"}},
         [](Blocks& b) { return b.deadBand.t1 == 1; },
         ""},
        {"the largest change limit at 48",
         48,
         {{"Command Profiler Section", "Positive_Target_Positve_Change_Config1", "32767.999999999"}},
         [](Blocks& b) { return b.profiler.configOneChangeLimits[0] == 32767.999999999; },
         ""},
        {"the largest change limit at 18",
         18,
         {{"Command Profiler Section", "Positive_Target_Positve_Change_Torque", "32767.999999999"}},
         [](Blocks& b) { return b.profiler.changeLimits[8] == CCommandProfilerParameters::kLargestLimit; },
         "Out of range("},
        {"the largest change limit at 47",
         47,
         {{"Command Profiler Section", "Negative_Target_Positive_Change_Position", "32767.999999999"}},
         [](Blocks& b) { return b.profiler.changeLimits[0x13] == CCommandProfilerParameters::kLargestLimit; },
         "Out of range("},
        {"a start-up word of 32",
         14,
         {{"Drive Parameters Section", "Start_Up_Sequence_Control", "32"}},
         [](Blocks& b) { return b.powerUp.startUpSequenceControl == 1; },
         "Out of range("},
        {"a phase-detection configuration of 2",
         14,
         {{"Drive Parameters Section", "Start_Up_PhaseDetect_Config", "2"}},
         [](Blocks& b) { return b.powerUp.startUpPhaseDetectConfig == 0; },
         "Out of range("},
        {"a start-up word of 31 at 48",
         48,
         {{"Drive Parameters Section", "Start_Up_Sequence_Control", "31"}},
         [](Blocks& b) { return b.powerUp.startUpSequenceControl == 31; },
         ""},
        {"a right shift of 16",
         7,
         {{"I/O Section", "Output_Two_Right_Shift", "16"}},
         [](Blocks& b) { return b.outputs.outputTwoRightShift == 15; },
         "Out of range("},
        {"an offset of 10.5",
         7,
         {{"I/O Section", "Output_One_Offset", "10.5"}},
         [](Blocks& b) { return b.outputs.outputOneOffset == 0.0; },
         "Out of range("},
        {"a whole source at level 7",
         7,
         {{"I/O Section", "Output_One_Source_Enum", "9"}},
         [](Blocks& b) { return b.outputs.outputOneSource == 131073; },
         "Output_One_Source_Enum_Upper"},
        {"a source half at level 6",
         6,
         {{"I/O Section", "Output_One_Source_Enum_Lower", "9"}},
         [](Blocks& b) { return b.outputs.outputOneSourceLower == 1; },
         "Output_One_Source_Enum parameter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Blocks blocks;
        blocks.Apply(c.level);
        CProjectIniFile file = FileOf(c.lines);
        std::string messages;
        // The result of the read is not checked, because such short files lack most keys the
        // layouts ask for. The messages of all nine blocks gather in one string.
        for (CParameterData* b : blocks.All())
            b->ReadTextEntries(file, messages, kUnits);
        EXPECT_TRUE(c.check(blocks)) << messages;
        // Only a part of the text is searched for, since the blocks also report the keys that the
        // short file does not hold.
        if (!c.message.empty())
            EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
        else
            for (const auto& line : c.lines)
                EXPECT_EQ(messages.find(line[1] + ": "), std::string::npos) << messages;
    }
}

// At level 48 the custom-mode limits live on under the configuration 0
// keys, which hold the same members.
TEST(InputBlocksProjectText, CustomLimitsTravelAsConfigurationZero)
{
    // Level 21 is applied first, then the members are set, and then the layout changes to 48. The
    // test passes only if the change of layout leaves the members alone.
    Blocks blocks;
    blocks.Apply(21);
    blocks.profiler.changeLimits[4] = 12.5;
    blocks.profiler.customSCurve[CCommandProfilerParameters::kAcceleration] = 0.75;
    blocks.Apply(48);
    CProjectIniFile file;
    ASSERT_TRUE(blocks.profiler.FormatTextEntries(file, kUnits));
    std::string value;
    EXPECT_FALSE(file.GetValue("Command Profiler Section", "Positive_Target_Positve_Change_Custom", value));
    // Fetching the value is asserted, not just expected, because the conversion below would
    // otherwise work on an empty or older string.
    ASSERT_TRUE(file.GetValue("Command Profiler Section", "Positive_Target_Positve_Change_Config0", value));
    // 12.5 and 0.75 have exact binary forms, so comparing with == is sound here.
    EXPECT_EQ(std::stod(value), 12.5);
    ASSERT_TRUE(file.GetValue("Command Profiler Section", "S_Curve_Max_Acceleration_Config0", value));
    EXPECT_EQ(std::stod(value), 0.75);
}

}  // namespace
