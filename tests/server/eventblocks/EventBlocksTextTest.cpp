// The "Event Handling Section" of a project: the keys the five blocks write
// per feature level as an independent INI reader sees them, a round trip
// through a file, other accepted names, keys of other levels, and the range
// and accepted-code rules when a project is written and read.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "server/params/ProjectTextFile.h"
#include "server/params/UnitScalingTable.h"
#include "server/projectfiles/ProjectIniFile.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tests/server/eventblocks/EventBlocks.h"
#include "tests/server/projectfiles/TempFolder.h"

namespace {

using namespace eventblocks;

// Checks how the blocks go to and from the text of a project. One test writes all five blocks to a
// real file, lets Python list the keys and reads the file back into fresh blocks. The others use
// SectionText, an in-memory section whose lines can be edited between writing and reading, to try
// single keys, levels and values. In each case the level must be applied before text is written or
// read, because it decides which keys, ranges and accepted codes hold. Writing can also change a
// block, since refused values are corrected in the member itself.
const UnitScalingTable kUnits;
constexpr char kSection[] = "Event Handling Section";

// The keys of one section as Python's configparser reads the file; `ran`
// false when python3 is absent.
std::multiset<std::string> IndependentKeys(const std::string& path, const std::string& section, bool& ran)
{
    // The shell's `command -v` ends with 0 only if the interpreter is found. `ran` is set on each
    // path, and callers must look at it, because an empty result alone could also mean a section
    // without keys.
    ran = std::system("command -v '" QVX_PYTHON3 "' >/dev/null 2>&1") == 0;
    std::multiset<std::string> keys;
    if (!ran)
        return keys;
    // The macros are string literals joined at compile time. Single quotes keep a path with spaces
    // together as one argument.
    const std::string command = "'" QVX_PYTHON3 "' '" QVX_READ_INI_SCRIPT "' '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    // Collects the whole output before splitting it, so a line that crosses the end of the
    // 4096-byte buffer is not cut in two. A null pipe skips the loop and fails the check below.
    for (std::size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    // pclose() waits for the script and returns its status, so a script that stops with an error
    // fails the test instead of just yielding fewer keys.
    EXPECT_TRUE(pipe != nullptr && ::pclose(pipe) == 0) << "the reader failed";
    for (std::size_t at = 0; at < out.size();) {
        std::size_t end = out.find('\n', at);
        // A last line without a newline runs to the end of the output; `at` then passes the size
        // and the loop stops.
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(at, end - at);
        // Lines have the form section, tab, key. Including the tab keeps out sections whose names
        // merely begin the same way, and size() + 1 skips it.
        if (line.starts_with(section + "\t"))
            keys.insert(line.substr(section.size() + 1));
        at = end + 1;
    }
    return keys;
}

using Blocks = std::vector<std::unique_ptr<CParameterData>>;

// Makes the blocks in the order of Kind, so that an index into the result can be cast back to its
// kind. The check is an EXPECT because ASSERT macros return without a value and cannot be used in
// a function that returns one.
Blocks AllAt(uint32_t level)
{
    Blocks blocks;
    for (int k = 0; k < kKindCount; ++k) {
        blocks.push_back(Make(static_cast<Kind>(k)));
        EXPECT_NE(ApplyFirmwareLevel(*blocks.back(), level), 0u);
    }
    return blocks;
}

// Takes a picture of all members, with or without a row, for comparing two blocks. values[id]
// creates the entry with 0 and hands it to the call as its output.
std::map<uint32_t, uint32_t> Members(CParameterData& block)
{
    std::map<uint32_t, uint32_t> values;
    for (const auto& [id, entry] : block.Entries())
        block.GetRawValue(id, values[id]);
    return values;
}

// Builds the expected keys from the rows while filling them with values, writes all blocks to one
// file, then checks that file twice: its keys through Python and its values through fresh blocks.
TEST(EventBlocksText, TheSectionHoldsTheFirstKeyOfEveryActiveRowAndReadsBack)
{
    for (uint32_t level : {1u, 12u, 22u, 25u, 50u, 54u}) {
        SCOPED_TRACE(level);
        Blocks blocks = AllAt(level);
        std::multiset<std::string> expected;
        std::size_t fields = 0;
        for (auto& block : blocks) {
            fields += block->FieldList().size();
            for (const auto& [id, entry] : block->Entries()) {
                // These members keep their start values, so they still match those of the fresh
                // blocks at the end.
                if (entry.address == 0)
                    continue;
                expected.insert(std::string(entry.binding.keyNames.front()));
                // A value the row accepts and no start value: the last
                // accepted code, or a time of its own.
                const ParameterBinding& b = entry.binding;
                // Adding the member index makes the times differ within a block: 0x350022 gets
                // 20034. The sums stay below 32767, the narrowest maximum, so writing does not
                // correct them.
                const uint32_t value =
                    b.validation == check::kAccept ? b.listValues.back().AsUint32() : 20000 + (id & 0xFFFF);
                ASSERT_EQ(block->SetRawValue(id, value, kUnits), kBlockOk);
            }
        }
        // A multiset counts repeated keys, so this holds as long as each row gave exactly one. At
        // level 1 that is 35 + 35 + 38 + 43 + 31 = 182.
        ASSERT_EQ(expected.size(), fields);
        // Keys with irregular spelling must appear exactly like this, since project files are
        // matched by these names.
        for (const char* key : {"Time-out_Window_UserUnder_Voltage", "Event_Action_Shunt_regulator_Active",
                                "Response_Time_Positive_Target_Velocity_limit_Exceeded"})
            EXPECT_EQ(expected.count(key), 1u) << key;

        TempFolder folder;
        const std::string path = folder.Path("events.kdf");
        {
            // This object lives only until the file is saved. A second one loads from disk below,
            // so no value can come back from memory.
            CProjectIniFile file;
            file.Open(path);
            for (auto& block : blocks)
                ASSERT_TRUE(block->FormatTextEntries(file, kUnits));
            const ProjectResult saved = file.Save();
            ASSERT_TRUE(saved.ok) << saved.messages;
        }
        bool ran = false;
        const std::multiset<std::string> keys = IndependentKeys(path, kSection, ran);
        if (ran) {
            EXPECT_EQ(keys, expected);
        }

        CProjectIniFile file;
        file.Open(path);
        ASSERT_TRUE(file.Load()) << file.LoadMessages();
        // The same level is needed here, because another one would look for other keys. These
        // blocks start from their own start values, so each written value must really come from
        // the file.
        Blocks fresh = AllAt(level);
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            std::string messages;
            EXPECT_TRUE(fresh[i]->ReadTextEntries(file, messages, kUnits)) << messages;
            EXPECT_EQ(Members(*fresh[i]), Members(*blocks[i])) << Info(static_cast<Kind>(i)).name;
        }
    }
}

// A project section in memory whose lines a test may edit.
class SectionText : public IProjectTextFile {
public:
    // Appends without looking for an earlier line, so a key written twice would be there twice.
    // Put() is the one that replaces.
    bool SetValue(std::string section, std::string key, std::string value) override
    {
        sections[section].push_back(key + "=" + value);
        return true;
    }
    // Hands out a copy of the lines, and leaves `lines` as it was when the section does not exist.
    bool HasSection(const std::string& section, std::vector<std::string>& lines) const override
    {
        const auto found = sections.find(section);
        if (found == sections.end())
            return false;
        lines = found->second;
        return true;
    }

    // Creates an empty section when there is none yet, which is why this and the helpers built on
    // it are not const.
    std::vector<std::string>& Lines() { return sections[kSection]; }
    // The value written under `key`, or "(absent)".
    std::string ValueOf(const std::string& key)
    {
        // The "=" is part of the comparison, so a key that is the beginning of a longer one does
        // not match it. The first matching line counts.
        for (const std::string& line : Lines())
            if (line.starts_with(key + "="))
                return line.substr(key.size() + 1);
        return "(absent)";
    }
    void Remove(const std::string& key)
    {
        // Takes out each line of the key, and does nothing when there is none.
        std::erase_if(Lines(), [&](const std::string& line) { return line.starts_with(key + "="); });
    }
    void Put(const std::string& key, const std::string& value)
    {
        // Removing first leaves a single line for the key. The new line goes to the end, so the
        // order of the section may change.
        Remove(key);
        Lines().push_back(key + "=" + value);
    }

    // Lines per section in the order they were written. The last test compares this map as a
    // whole.
    std::map<std::string, std::vector<std::string>> sections;
};

// One pass through a project: write at fileLevel, edit the text, read at readLevel into a block
// holding `preset`, and write again. `after` and `messages` describe the read, writtenKey and
// writtenValue the second writing.
struct ReadCase {
    const char* name;
    Kind kind;
    uint32_t fileLevel;   // the level the project was written at
    uint32_t readLevel;   // the level it is read at
    const char* removed;  // a key taken out of the file, or null
    const char* key;      // a key put into the file with `value`
    const char* value;
    uint32_t index;   // the member looked at
    uint32_t preset;  // its value before the read
    uint32_t after;   // its value after the read
    const char* messages;
    const char* writtenKey;    // in the next project written at readLevel
    const char* writtenValue;  // "(absent)": no such key
};

TEST(EventBlocksText, ProjectValuesAgainstNamesLevelsAndRules)
{
    // Take the level-12 file read at 22: the digital input key is passed over without a message
    // and member 0x04 keeps its 10. The two keys that only level 22 asks for are missing from the
    // file, and each gives one message. In the alias cases the first name is removed, so that only
    // the alias can supply the value.
    const ReadCase cases[] = {
        {"an accepted alias fills its member", kResponseTime, 25, 25, "Response_Time_Positive_Limit",
         "Response_Time_Positive_Torwue_Inhibit", "25", 0x05, 10, 25, "", "Response_Time_Positive_Limit", "25"},
        {"the alias is not written", kResponseTime, 1, 1, "Response_Time_Positive_Limit",
         "Response_Time_Positive_Torwue_Inhibit", "25", 0x05, 10, 25, "", "Response_Time_Positive_Torwue_Inhibit",
         "(absent)"},
        {"an alias of the time-out window", kTimeoutWindow, 22, 22, "Time-out_Window_Positive_Limit",
         "Time-out_Window_Positive_Torque_Inhibit", "33", 0x03, 10, 33, "", "Time-out_Window_Positive_Limit", "33"},
        {"a level-12 key is ignored at level 22", kResponseTime, 12, 22, nullptr,
         "Response_Time_User_Digital_Input_Inhibit", "77", 0x04, 10, 10,
         "Event Handling Section: Response_Time_User_Disable parameter was not found.\n"
         "Event Handling Section: Response_Time_User_Aux_Disable parameter was not found.\n",
         "Response_Time_User_Digital_Input_Inhibit", "(absent)"},
        {"the level-25 key of the broken wire is not read at 50", kRecoveryTime, 25, 50, nullptr,
         "Recovery_Time_Pwm_AndDirection_Broken_Wire", "444", 0x2E, 555, 555,
         "Event Handling Section: Recovery_Time_Pwm_And_Direction_Broken_Wire parameter was not found.\n",
         "Recovery_Time_Pwm_And_Direction_Broken_Wire", "555"},
        {"32768 in a time-out window at 22", kTimeoutWindow, 22, 22, nullptr, "Time-out_Window_Motor_Over_Temperature",
         "32768", 0x00, 25, 32768, "", "Time-out_Window_Motor_Over_Temperature", "32768"},
        {"32767 in a time-out window at 25", kTimeoutWindow, 25, 25, nullptr, "Time-out_Window_Motor_Over_Temperature",
         "32767", 0x00, 25, 32767, "", "Time-out_Window_Motor_Over_Temperature", "32767"},
        {"32768 in a time-out window at 25", kTimeoutWindow, 25, 25, nullptr, "Time-out_Window_Motor_Over_Temperature",
         "32768", 0x00, 25, 25,
         "Event Handling Section: \"Time-out_Window_Motor_Over_Temperature=32768\",Out of range(0 - 32767).\n",
         "Time-out_Window_Motor_Over_Temperature", "25"},
        {"32768 as a recovery time at 25", kRecoveryTime, 25, 25, nullptr, "Recovery_Time_Zero_Speed", "32768", 0x12, 0,
         32768, "", "Recovery_Time_Zero_Speed", "32768"},
        {"32767 as a recovery time at 50", kRecoveryTime, 50, 50, nullptr, "Recovery_Time_Zero_Speed", "32767", 0x12, 0,
         32767, "", "Recovery_Time_Zero_Speed", "32767"},
        {"32768 as a recovery time at 50", kRecoveryTime, 50, 50, nullptr, "Recovery_Time_Zero_Speed", "32768", 0x12, 0,
         0, "Event Handling Section: \"Recovery_Time_Zero_Speed=32768\",Out of range(0 - 32767).\n",
         "Recovery_Time_Zero_Speed", "0"},
        {"65536 as a response time", kResponseTime, 25, 25, nullptr, "Response_Time_Log_Entry_Missed", "65536", 0x02, 0,
         0, "Event Handling Section: \"Response_Time_Log_Entry_Missed=65536\",Out of range(0 - 65535).\n",
         "Response_Time_Log_Entry_Missed", "0"},
        {"action 2 on a feedback sensor error at 4", kAction, 4, 4, nullptr, "Event_Action_Feedback_Sensor_Error", "2",
         0x10, 1, 2, "", "Event_Action_Feedback_Sensor_Error", "2"},
        {"action 2 on a feedback sensor error at 6", kAction, 6, 6, nullptr, "Event_Action_Feedback_Sensor_Error", "2",
         0x10, 1, 1, "Event Handling Section: \"Event_Action_Feedback_Sensor_Error=2\",Not an accepted value.\n",
         "Event_Action_Feedback_Sensor_Error", "1"},
        {"the switched-off zero speed response", kResponseTime, 25, 25, nullptr, "Response_Time_Zero_Speed", "32768",
         0x11, 0, 32768, "", "Response_Time_Zero_Speed", "32768"},
        {"unlimited recoveries of a commutation state error", kMaximumRecoveries, 54, 54, nullptr,
         "Maximum_Recoveries_Commutation_State_Error", "65535", 0x04, 1, 65535, "",
         "Maximum_Recoveries_Commutation_State_Error", "65535"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        SectionText file;
        {
            // Writing a complete block first means that only the edited key, or a difference
            // between the levels, can cause a message.
            auto writer = Make(c.kind);
            ASSERT_NE(ApplyFirmwareLevel(*writer, c.fileLevel), 0u);
            ASSERT_TRUE(writer->FormatTextEntries(file, kUnits));
        }
        if (c.removed != nullptr)
            file.Remove(c.removed);
        file.Put(c.key, c.value);

        auto block = Make(c.kind);
        ASSERT_NE(ApplyFirmwareLevel(*block, c.readLevel), 0u);
        const uint32_t id = Id(c.kind, c.index);
        // The preset shows what a refused or missing key leaves behind: 32768 is out of range for
        // a time-out window at 25, and the member stays at 25.
        ASSERT_EQ(block->SetRawValue(id, c.preset, kUnits), kBlockOk);
        std::string messages;
        // The result must be true exactly when no message is expected, so a missing key counts as
        // a failure just as a refused value does.
        EXPECT_EQ(block->ReadTextEntries(file, messages, kUnits), std::string(c.messages).empty());
        EXPECT_EQ(messages, c.messages);
        uint32_t value = 0;
        block->GetRawValue(id, value);
        EXPECT_EQ(value, c.after);

        SectionText saved;
        ASSERT_TRUE(block->FormatTextEntries(saved, kUnits));
        EXPECT_EQ(saved.ValueOf(c.writtenKey), c.writtenValue);
        // When the edited key is not the one expected in the new project, it must be gone: aliases
        // and keys of other levels are read at most, not written. The skipped case, where both are
        // the same key, is already covered by the line above.
        if (c.removed == nullptr || std::string(c.key) != c.writtenKey) {
            EXPECT_EQ(saved.ValueOf(c.key), std::string(c.key) == c.writtenKey ? c.writtenValue : "(absent)");
        }
    }
}

// A value set in the member, the text it becomes and the member afterwards. `written` and `after`
// agree in each case, because a correction reaches both.
struct WriteCase {
    Kind kind;
    uint32_t level;
    const char* key;
    uint32_t index;
    uint32_t value;  // the member before the project is written
    const char* written;
    uint32_t after;  // the member after
};

TEST(EventBlocksText, WritingCorrectsValuesTheLevelRefuses)
{
    // A refused code is not replaced by its nearest neighbour: 15 becomes 10, and 11 becomes 1.
    // Times are limited instead, so 40000 passes at level 22, where the maximum is 65535, and
    // becomes 32767 at level 25.
    const WriteCase cases[] = {
        // The start value 15 of the phase detect fault.
        {kAction, 6, "Event_Action_Phase_Detect_Fault", 0x33, 15, "15", 15},
        {kAction, 11, "Event_Action_Phase_Detect_Fault", 0x33, 15, "15", 15},
        {kAction, 12, "Event_Action_Phase_Detect_Fault", 0x33, 15, "10", 10},
        {kAction, 22, "Event_Action_Phase_Detect_Fault", 0x33, 15, "10", 10},
        {kAction, 24, "Event_Action_Phase_Detect_Fault", 0x33, 15, "10", 10},
        {kAction, 25, "Event_Action_Phase_Detect_Fault", 0x33, 15, "10", 10},
        {kAction, 4, "Event_Action_Zero_Speed", 0x12, 1, "1", 1},
        {kAction, 6, "Event_Action_Zero_Speed", 0x12, 1, "0", 0},
        {kAction, 25, "Event_Action_Zero_Speed", 0x12, 1, "0", 0},
        // A drive-fault list keeps its order: 4 is accepted at 22, 11 too.
        {kAction, 22, "Event_Action_Drive_Under_Voltage", 0x2E, 11, "11", 11},
        {kAction, 12, "Event_Action_Drive_Under_Voltage", 0x2E, 11, "1", 1},
        // Above the range: the nearer bound.
        {kTimeoutWindow, 22, "Time-out_Window_Zero_Speed", 0x0F, 40000, "40000", 40000},
        {kTimeoutWindow, 25, "Time-out_Window_Zero_Speed", 0x0F, 40000, "32767", 32767},
        {kRecoveryTime, 25, "Recovery_Time_Zero_Speed", 0x12, 40000, "40000", 40000},
        {kRecoveryTime, 50, "Recovery_Time_Zero_Speed", 0x12, 40000, "32767", 32767},
        {kResponseTime, 25, "Response_Time_Zero_Speed", 0x11, 70000, "65535", 65535},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " at level " + std::to_string(c.level));
        auto block = Make(c.kind);
        ASSERT_NE(ApplyFirmwareLevel(*block, c.level), 0u);
        const uint32_t id = Id(c.kind, c.index);
        // Setting succeeds even for a value the level refuses, so the correction seen below comes
        // from the writing.
        ASSERT_EQ(block->SetRawValue(id, c.value, kUnits), kBlockOk);
        SectionText file;
        ASSERT_TRUE(block->FormatTextEntries(file, kUnits));
        EXPECT_EQ(file.ValueOf(c.key), c.written);
        // Reads the member again after writing, since a correct text alone would not show that the
        // block was changed to match it.
        uint32_t value = 0;
        block->GetRawValue(id, value);
        EXPECT_EQ(value, c.after);
    }
}

// Writes each block as text, changes the members that have no row, and writes it again. The two
// texts must be equal at each level tried.
TEST(EventBlocksText, MembersInNoLayoutNeverReachAProject)
{
    const std::pair<Kind, std::vector<uint32_t>> cases[] = {
        {kAction, {0x0B, 0x0D, 0x0E, 0x0F}}, {kRecoveryTime, {0x1E, 0x1F}}, {kMaximumRecoveries, {0x24}}};
    for (const auto& [kind, indices] : cases) {
        for (uint32_t level : {1u, 6u, 12u, 22u, 25u, 54u}) {
            SCOPED_TRACE(std::string(Info(kind).name) + " at level " + std::to_string(level));
            auto block = Make(kind);
            ApplyFirmwareLevel(*block, level);
            // The first writing also corrects refused start values, such as action 15 at level 12.
            // The second then starts from the corrected members, and only the change in between
            // could make a difference.
            SectionText before;
            block->FormatTextEntries(before, kUnits);
            for (uint32_t index : indices)
                block->SetRawValue(Id(kind, index), 0x4321, kUnits);
            SectionText after;
            block->FormatTextEntries(after, kUnits);
            // Compares all sections, not only the event handling one, so a line written under
            // another section name would be noticed too.
            EXPECT_EQ(after.sections, before.sections);
        }
    }
}

}  // namespace
