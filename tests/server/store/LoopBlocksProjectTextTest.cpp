// The loop blocks in text projects at the feature levels where their
// layouts change: an independent INI reader finds exactly their active keys
// in "Position Section" and "Velocity Section", nothing of the velocity
// readings and no waveform generator section; a project read back gives
// the same values, doubles bit for bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "server/store/DriveParameterStore.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tests/server/projectfiles/TempFolder.h"

namespace {
namespace loop_blocks_project_text_test {

// "section<TAB>key" lines as Python's configparser reads the file; empty
// when python3 is absent.
std::string IndependentKeys(const std::string& path, bool& ran)
{
    // The shell's "command -v" exits with 0 when the interpreter can be found, so ran tells a
    // missing python3 from a reader that ran and listed nothing. Both macros are string literals
    // that the compiler joins to the quotes around them.
    ran = std::system("command -v '" QVX_PYTHON3 "' >/dev/null 2>&1") == 0;
    if (!ran)
        return {};
    const std::string command = "'" QVX_PYTHON3 "' '" QVX_READ_INI_SCRIPT "' '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    // The null test comes first, so a failed popen reads nothing and goes straight to the check
    // below. The buffer has no terminator, hence the append with the count n.
    for (std::size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    // pclose waits for the script and returns its exit status, so a script that stops with an
    // error is noted in the listing. The null test before it keeps pclose from being called on a
    // null pipe.
    if (pipe == nullptr || ::pclose(pipe) != 0)
        out += "(the reader failed)";
    return out;
}

// Takes the keys of one section out of the listing. For "Velocity Section", the line "Velocity
// Section<TAB>Integral_Gain" gives "Integral_Gain". The set drops order and repeats, so a
// comparison looks at the names alone.
std::set<std::string> KeysOf(const std::string& listing, const std::string& section)
{
    std::set<std::string> keys;
    // With the tab in the prefix the section name has to match as a whole: a longer name that
    // merely starts with the same words is not taken.
    const std::string prefix = section + "\t";
    for (std::size_t at = 0; at < listing.size();) {
        std::size_t end = listing.find('\n', at);
        // The last line may lack its line feed. Then end is the size, at becomes size + 1 and the
        // loop ends.
        if (end == std::string::npos)
            end = listing.size();
        const std::string line = listing.substr(at, end - at);
        // rfind with position 0 can match at index 0 alone, which makes it a "starts with" test.
        if (line.rfind(prefix, 0) == 0)
            keys.insert(line.substr(prefix.size()));
        at = end + 1;
    }
    return keys;
}

// Looks for the name and its tab anywhere in the listing, so a longer name with the same ending
// counts too. For the check that a section is absent this is the stricter reading.
bool HasSection(const std::string& listing, const std::string& section)
{
    return listing.find(section + "\t") != std::string::npos;
}

// The expected set grows with the level: 6 loop keys and 14 shared ones make 20 at level 1, then
// 21 from level 15, 26 from 29 and 27 from 31.
std::set<std::string> PositionKeys(uint32_t level)
{
    std::set<std::string> keys = {"Proportional_Gain",
                                  "Integral_Gain",
                                  "Derivative_Gain",
                                  "Velocity_Feed_Forward_Gain",
                                  "Acceleration_Feed_Forward_Gain",
                                  "Feedback_Direction"};
    if (level >= 15)
        keys.insert("Integrator_Decay_Rate");
    if (level >= 29)
        keys.insert({"Proportional_Gain_Set1", "Integral_Gain_Set1", "Derivative_Gain_Set1",
                     "Velocity_Feed_Forward_Gain_Set1", "Acceleration_Feed_Forward_Gain_Set1"});
    // The position indication and homing blocks share the section.
    keys.insert({"Preset_Position_Value", "Home_Position_Value", "Upper_Measured_Position_Limit",
                 "Lower_Measured_Position_Limit", "In_Home_Position_Window", "In_Position_Window",
                 "Following_Error_Window", "Upper_Target_position_Limit", "Lower_Target_Position_Limit",
                 "Position_Limits_Control", "Speed_During_Search_for_Switch", "Speed_During_Search_for_Zero",
                 "Homing_Method", "Acceleration"});
    // Names are compared letter by letter with those in the file, so the spelling here has to stay
    // exactly the one the store writes, "Decat" included.
    if (level >= 31)
        keys.insert("Position_Loop_Integrator_Decat_Window");
    return keys;
}

// Two blocks of the store write into this section: the loop gains belong to
// velocityLoopControlData, the speed and velocity limits to velocityIndicationData. The set has 12
// keys at level 1, 13 from level 15, 17 from 29 and 18 from 31.
std::set<std::string> VelocityKeys(uint32_t level)
{
    std::set<std::string> keys = {"Feedback_Direction",      "Feedback_Filter_Coefficient",
                                  "Proportional_Gain",       "Integral_Gain",
                                  "Derivative_Gain",         "Acceleration_Feed_Forward_Gain",
                                  "Motor_Over_Speed_Limit",  "Zero_Speed_Limit",
                                  "Velocity_At_Speed_Limit", "Velocity_Loop_Following_Error_Limit",
                                  "Positive_Velocity_Limit", "Negative_Velocity_Limit"};
    if (level >= 15)
        keys.insert("Integrator_Decay_Rate");
    // Four keys, against five in the position loop: the velocity loop has no velocity feed-forward
    // gain in either set.
    if (level >= 29)
        keys.insert({"Proportional_Gain_Set1", "Integral_Gain_Set1", "Derivative_Gain_Set1",
                     "Acceleration_Feed_Forward_Gain_Set1"});
    if (level >= 31)
        keys.insert("Velocity_Loop_Integrator_Decay_Window");
    return keys;
}

// Values of their own, within every range, that a decimal text does not
// hold exactly.
void FillLoopBlocks(CDriveParameterStore& store, uint32_t level)
{
    // The guard ends with this function, so the caller no longer holds the lock when it goes on to
    // SaveProject.
    std::lock_guard guard(store.StoreLock());
    CPositionLoopData& p = store.positionLoopData;
    // Long fractions catch a writer that rounds: with six decimals this would come back as
    // 0.123457, whose bit pattern differs.
    p.proportionalGain = 0.1234567890123;
    p.integralGain = 0.000321987654321;
    p.derivativeGain = 1.1;
    p.velocityFeedForwardGain = 2.2;
    p.accelerationFeedForwardGain = 3.3;
    // Levels below 29 get 1 to stay within their range. The test repeats this choice when it
    // checks the value read back, so the two must change together.
    p.feedbackDirection = level >= 29 ? 3 : 1;
    // Fields are filled at every level, even where the level has no key for them; LaidOutValues
    // leaves out the ids without an address.
    p.integratorDecayRate = 0.3;
    p.proportionalGainSet1 = 0.4444444444444;
    p.integralGainSet1 = 0.0001;
    p.derivativeGainSet1 = 4.4;
    p.velocityFeedForwardGainSet1 = 5.5;
    p.accelerationFeedForwardGainSet1 = 6.6;
    CVelocityLoopControlData& v = store.velocityLoopControlData;
    // From level 29 on this is 2 where the position loop has 3, so a mix-up of the two
    // Feedback_Direction keys shows.
    v.feedbackDirection = level >= 29 ? 2 : 1;
    v.feedbackFilterCoefficient = 0.7;
    v.proportionalGain = 123.456789012345;
    v.integralGain = 0.1;
    v.derivativeGain = 7.7;
    v.accelerationFeedForwardGain = 8.8;
    v.integratorDecayRate = 55.5;
    v.proportionalGainSet1 = 99.9;
    v.integralGainSet1 = 0.2;
    v.derivativeGainSet1 = 0.3;
    v.accelerationFeedForwardGainSet1 = 0.9;
    CVelocityIndicationData& i = store.velocityIndicationData;
    i.motorOverSpeedLimit = 150000.1;
    i.zeroSpeedLimit = 50.3;
    i.velocityAtSpeedLimit = 12.7;
    i.velocityLoopFollowingErrorLimit = 33.3;
    i.positiveVelocityLimit = 999.1;
    i.negativeVelocityLimit = -999.9;
    i.velocityLoopIntegratorDecayWindow = 7.1;
}

// Every id the layout holds, as raw words and double bit patterns.
std::vector<uint64_t> LaidOutValues(CParameterData& block)
{
    std::vector<uint64_t> values;
    for (const auto& [id, entry] : block.Entries()) {
        // An address of 0 marks an id that the applied layout does not hold; it has no value to
        // compare.
        if (entry.address == 0)
            continue;
        double d = 0;
        uint32_t raw = 0;
        // The double is tried first and the raw word is the fallback. Comparing bit patterns is
        // stricter than comparing doubles: 0.0 and -0.0 count as different.
        if (block.GetDoubleValue(id, d) == kBlockOk)
            values.push_back(std::bit_cast<uint64_t>(d));
        else if (block.GetRawValue(id, raw) == kBlockOk)
            values.push_back(raw);
        else
            ADD_FAILURE() << "no value for id " << std::hex << id;
    }
    return values;
}

// A version text the store recognises by itself for a firmware of the
// plain level: "X n 0 0" becomes "X n.0".
std::string StoreVersionText(uint32_t level)
{
    std::string text = FirmwareTextOfLevel(level);
    // For "X 15 0 0" the search from index 2 finds the blank at 4, which leaves "X 15" and gives
    // "X 15.0". A text with another start is passed on as it is.
    if (text.rfind("X ", 0) == 0)
        text = text.substr(0, text.find(' ', 2)) + ".0";
    return text;
}

}  // namespace loop_blocks_project_text_test
}  // namespace

TEST(LoopBlocksProjectText, ActiveKeysOfEachLevelAndValuesBitForBit)
{
    TempFolder folder;
    // 14 and 15, then 30 and 31, lie on both sides of a change in the key sets; 29 is the first
    // level with the second gain set.
    for (uint32_t level : {1u, 14u, 15u, 29u, 30u, 31u, 50u}) {
        SCOPED_TRACE(level);
        const std::string version = loop_blocks_project_text_test::StoreVersionText(level);
        CDriveParameterStore source;
        // The version has to be applied before the values are compared, because its layout decides
        // which ids LaidOutValues visits. The reader below gets the same version, so both lists
        // have the same ids in the same order.
        ASSERT_EQ(source.ApplyFirmwareVersion(version, false), 1);
        loop_blocks_project_text_test::FillLoopBlocks(source, level);
        {
            std::lock_guard guard(source.StoreLock());
            // The generator gets values of its own, so that the missing section is not just the
            // result of an untouched block.
            source.waveFormGeneratorData.signalType = 3;
            source.waveFormGeneratorData.amplitude = 2.5;
        }
        const std::string path = folder.Path("loops" + std::to_string(level) + ".kdf");
        {
            CProjectIniFile file;
            file.Open(path);
            const ProjectSaveResult saved = source.SaveProject(file, 0);
            ASSERT_TRUE(saved.result.ok) << saved.result.messages;
            // All that follows reads the file as INI text, so another format ends the test here.
            ASSERT_EQ(saved.format, ProjectSaveFormat::Text);
            const ProjectResult written = file.Save();
            ASSERT_TRUE(written.ok) << written.messages;
        }
        const std::string text = folder.Read(std::string("loops") + std::to_string(level) + ".kdf");
        // This search works on the raw text and so also runs without python3.
        EXPECT_EQ(text.find("Waveform Generator Section"), std::string::npos);

        CDriveParameterStore reader;
        ASSERT_EQ(reader.ApplyFirmwareVersion(version, false), 1);
        {
            std::lock_guard guard(reader.StoreLock());
            // Marks set before the project is opened. They must survive it, and 1.5 differs from
            // the 2.5 in the source, so a waveform value that came through the file would show.
            reader.velocityModeData.feedback = 17.0;
            reader.waveFormGeneratorData.amplitude = 1.5;
        }
        {
            CProjectIniFile file;
            file.Open(path);
            const ProjectResult read = reader.OpenProject(file);
            ASSERT_TRUE(read.ok) << read.messages;
        }
        EXPECT_EQ(reader.velocityModeData.feedback, 17.0) << "no project value reaches the velocity readings";
        EXPECT_EQ(reader.waveFormGeneratorData.amplitude, 1.5) << "the project carries no waveform";
        EXPECT_EQ(loop_blocks_project_text_test::LaidOutValues(reader.positionLoopData),
                  loop_blocks_project_text_test::LaidOutValues(source.positionLoopData));
        EXPECT_EQ(loop_blocks_project_text_test::LaidOutValues(reader.velocityLoopControlData),
                  loop_blocks_project_text_test::LaidOutValues(source.velocityLoopControlData));
        EXPECT_EQ(loop_blocks_project_text_test::LaidOutValues(reader.velocityIndicationData),
                  loop_blocks_project_text_test::LaidOutValues(source.velocityIndicationData));
        EXPECT_EQ(reader.positionLoopData.feedbackDirection, level >= 29 ? 3 : 1);

        bool ran = false;
        const std::string listing = loop_blocks_project_text_test::IndependentKeys(path, ran);
        if (!ran) {
            GTEST_SKIP() << "python3 is not installed: the independent INI reader was not run";
        }
        // Equal sets mean that a missing key fails as well as one too many, which is how a
        // velocity reading in the file would be found.
        EXPECT_EQ(loop_blocks_project_text_test::KeysOf(listing, "Position Section"),
                  loop_blocks_project_text_test::PositionKeys(level));
        EXPECT_EQ(loop_blocks_project_text_test::KeysOf(listing, "Velocity Section"),
                  loop_blocks_project_text_test::VelocityKeys(level));
        EXPECT_FALSE(loop_blocks_project_text_test::HasSection(listing, "Waveform Generator Section"));
    }
}
