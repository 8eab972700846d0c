// The project text of the position, auxiliary input, homing, motor
// feedback, brake, capture, PWM-and-direction and limit switch blocks (and
// the absence of their value blocks and of the access words): the keys an
// independent INI reader finds at each firmware level, values read back
// unchanged, the values a reader refuses and the corrections a save makes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "server/blocks/AccessControl.h"
#include "server/blocks/ApplyBrakeParameters.h"
#include "server/blocks/AuxiliaryInputValues.h"
#include "server/blocks/AuxiliaryInputs.h"
#include "server/blocks/CaptureConfigurationParameters.h"
#include "server/blocks/CaptureValues.h"
#include "server/blocks/HomingConfigurationParameters.h"
#include "server/blocks/MotorFeedbackParameters.h"
#include "server/blocks/PositionIndicationData.h"
#include "server/blocks/PositionValues.h"
#include "server/blocks/ProgrammableLimitSwitchConfig.h"
#include "server/blocks/ProgrammableLimitSwitchValues.h"
#include "server/blocks/PwmAndDirectionInputParameters.h"
#include "server/blocks/PwmAndDirectionInputValues.h"
#include "server/projectfiles/ProjectIniFile.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tests/server/projectfiles/ProjectTextReader.h"
#include "tests/server/projectfiles/TempFolder.h"

namespace {

using projecttext::IndependentKeys;
using projecttext::Values;

// The same table goes to writing and reading, so a value that comes back changed in the round trip
// can't be blamed on two different unit settings.
const UnitScalingTable kUnits;

// Two blocks can share a section: the position block and the homing block both put their keys
// under this one, so its expected keys are those of both.
const std::string kPosition = "Position Section";
const std::string kAux = "Auxiliary Section";
const std::string kMotor = "Motor Parameters Section";
const std::string kDrive = "Drive Parameters Section";
const std::string kCapture = "Capture Configuration Parameters";
const std::string kPwm = "Pwm And Direction Input Parameters";
const std::string kSwitch = "Programmable limit Switch";

// One block of each kind, used as a small store. All() hands out pointers to the members, so a
// vector it returned must not outlive its Blocks. A test that needs fresh values makes a new
// Blocks instead of clearing an old one.
struct Blocks {
    CPositionValues positionValues;
    CPositionIndicationData position;
    CAuxiliaryInputs aux;
    CAuxiliaryInputValues auxValues;
    CHomingConfigurationParameters homing;
    CMotorFeedbackParameters feedback;
    CApplyBrakeParameters brake;
    CAccessControl access;
    CCaptureConfigurationParameters capture;
    CCaptureValues captureValues;
    CPwmAndDirectionInputParameters pwm;
    CPwmAndDirectionInputValues pwmValues;
    CProgrammableLimitSwitchConfig switches;
    CProgrammableLimitSwitchValues switchValues;

    // In class-number order, as the store walks its blocks.
    std::vector<CParameterData*> All()
    {
        // The order shows in the saved file: position stands before homing, so the position keys
        // come before the homing keys in their common section. The round trip also relies on it to
        // pair block i of the written store with block i of the read one.
        return {&positionValues, &position, &aux,           &auxValues, &homing,    &feedback, &brake,
                &access,         &capture,  &captureValues, &pwm,       &pwmValues, &switches, &switchValues};
    }
    void Apply(uint32_t level)
    {
        // The level decides which keys a block has, so the tests apply it to the whole store
        // before they fill, save or read anything.
        for (CParameterData* b : All())
            ApplyFirmwareLevel(*b, level);
    }
    // Values of their own, inside every rule.
    void Fill()
    {
        // It differs from the fresh value 0 on purpose. A value block that leaked into the file
        // would bring 123 into the read store, where 0 is expected.
        positionValues.positionMeasured = 123;
        position.presetPositionValue = -17;
        position.homePositionValue = 2147483647;
        position.inPositionWindow = 55;
        position.positionLimitsControl = 32767;
        position.integratorDecayWindow = -2147483647;
        // The highest value the range 1 - 65535 allows, so a save must leave it as it is.
        aux.auxiliaryInputOneCounts = 65535;
        // Fits 16 bits without a sign but not with one (the signed limit is 32767), so a path that
        // treated this member as signed would change it.
        aux.auxiliaryOutputOneCounts = 40000;
        aux.auxiliaryInputPolarity = 1;
        aux.auxiliaryInputPreloadEnum = 2;
        aux.auxiliaryInputPresetCommandValue = -5;
        aux.auxiliaryInputOneCountsMode1 = 7;
        aux.auxiliaryUnsignedOutputOneCountsMode1 = 8;
        aux.auxiliaryInputOneCountsMode3 = 9;
        aux.auxiliaryInputPresetCommandValueMode2 = 10;
        // From level 49 on, the key Auxiliary_Output_One_Counts belongs to this signed member, and
        // up to level 48 to auxiliaryOutputOneCounts. Both are filled, with different values, so a
        // mix-up at either level shows.
        aux.auxiliarySignedOutputOneCounts = -32768;
        aux.auxiliaryOutputOneCountsMode1 = 30000;
        // The fresh value is 1, so 99 in the read store would mean that this value block had been
        // written to the file.
        auxValues.auxiliaryInputValue = 99;
        homing.speedDuringSearchForSwitch = 1234.5;
        // One step of 2^-16 below 65536, about 65535.9999847. A text with four decimals would
        // already round it up to 65536.0000, so this value shows whether the text keeps enough
        // digits.
        homing.speedDuringSearchForZero = 65536.0 - 0x1p-16;
        homing.homingMethod = 17;
        // It has no finite binary form, so the decimal text has to lead back to the same stored
        // value and not to a neighbour.
        homing.acceleration = 0.1;
        feedback.encoderWiringPolarity = 1;
        feedback.maximumPhaseDetectionCurrent = 12.345678;
        // The largest 32-bit value without a sign; reading it through a signed 32-bit number would
        // not give it back.
        feedback.maximumPhaseDetectionTimeLimit = 4294967295u;
        feedback.maximumPhaseDetectionBrakeLimit = 100;
        feedback.positionInterpolation = 12;
        // A third ends neither in binary nor in decimal, so the text is rounded in any case and
        // the reader must still arrive at the same value.
        feedback.torqueConstantOverInertia = 1.0 / 3.0;
        // The highest divide that a save leaves alone; 33 is brought down to 32.
        feedback.encoderEmulationDivide = 32;
        feedback.encoderSinCosErrorWindow = 0.75;
        feedback.encoderEmulationMode = 2;
        feedback.emulatedCountsPerEmulatedIndex = 1073741824;
        feedback.positionOfEmulatedIndex = -1000;
        feedback.serialEncoderResolution = 0x8F10;
        feedback.serialEncoderFormat = 0x00FE;
        brake.delayAfterApplyingBrakes = 65535;
        brake.delayBeforeDisengagingBrakes = 0;
        brake.quickStopDecelerationLimit = 0.5;
        // About 2.3e-10. A text with a fixed handful of decimals would turn it into 0.
        brake.quickStopDecelerationLimitVelocityMode = 0x1p-32;
        brake.stopJerkLimitTorqueMode = 0.3;
        access.accessValue = 0xA5;
        for (uint32_t n = 0; n < CCaptureConfigurationParameters::kChannels; ++n) {
            // The channels get 3, 2 and 1, all inside 0 to 3 and all different, so values swapped
            // between channels can't go unnoticed. The low sources below work the same way with
            // 161, 160 and 159, starting at the highest value allowed.
            capture.edgeConfiguration[n] = 3 - n;
            capture.trigger[n] = n % 2;
            capture.sourceLow[n] = 161 - n;
            capture.sourceHigh[n] = n;
        }
        // The highest value of the range 0 - 3, which holds at level 31 as well as at level 48.
        pwm.configuration = 3;
        pwm.offsetCustomMode = -10.0;
        pwm.scaleFactorCustomMode = -2147483647;
        pwm.offsetTorqueMode = 0.5;
        pwm.scaleFactorTorqueMode = 8191.9999;
        pwm.offsetVelocityMode = 9.75;
        pwm.scaleFactorVelocityMode = -1.25;
        pwm.offsetPositionMode = -0.25;
        pwm.scaleFactorPositionMode = 1000;
        pwm.offsetConfig1 = 2.5;
        pwm.scaleFactorConfig1 = -4;
        switches.configuration = 0x8002;
        switches.rolloverPositionCount = -20000;
        switches.pulseOneConfig = 0xFF2F;
        // One above the fresh value 1750, so a key that was silently skipped on reading would
        // still be seen.
        switches.pulseOneUpperPosition = 1751;
        switches.pulseTwoConfig = 0x0111;
        switches.pulseTwoWidth = 65535;
    }
};

// Picks the lines of one section out of "section, tab, key" lines and keeps their order. The tab
// belongs to the compared prefix, so a section whose name merely begins with the wanted name does
// not match.
std::vector<std::string> SectionOf(const std::vector<std::string>& keys, const std::string& section)
{
    std::vector<std::string> lines;
    for (const std::string& k : keys)
        if (k.compare(0, section.size() + 1, section + "\t") == 0)
            lines.push_back(k);
    return lines;
}

// Builds lines in the shape SectionOf returns, so that one comparison covers names, number and
// order of the keys.
std::vector<std::string> Lines(const std::string& section, const std::vector<std::string>& keys)
{
    std::vector<std::string> lines;
    for (const std::string& key : keys)
        lines.push_back(section + "\t" + key);
    return lines;
}

// The keys a drive of `level` has in each section, in the order its
// fields travel.
std::map<std::string, std::vector<std::string>> ExpectedKeys(uint32_t level)
{
    // A section that a level does not have gets no entry here. The test finds such an unwanted
    // section through the total number of keys, not through this map.
    std::map<std::string, std::vector<std::string>> keys;
    std::vector<std::string> position = {"Preset_Position_Value",         "Home_Position_Value",
                                         "Upper_Measured_Position_Limit", "Lower_Measured_Position_Limit",
                                         "In_Home_Position_Window",       "In_Position_Window",
                                         "Following_Error_Window",        "Upper_Target_position_Limit",
                                         "Lower_Target_Position_Limit",   "Position_Limits_Control"};
    // The key is expected in exactly this spelling, because that is what a save writes. The reader
    // also takes the spelling with "Decay", as the accepted values further down show.
    if (level >= 31)
        position.push_back("Position_Loop_Integrator_Decat_Window");
    // The homing keys close the position section because the homing block is written after the
    // position block.
    for (const char* k :
         {"Speed_During_Search_for_Switch", "Speed_During_Search_for_Zero", "Homing_Method", "Acceleration"})
        position.push_back(k);
    keys[kPosition] = position;

    const std::string in = "Auxiliary_Input_One_Counts";
    const std::string out = "Auxiliary_Output_One_Counts";
    const std::string preload = "Auxiliary_Input_Preload_Enum";
    const std::string preset = "Auxiliary_Input_Preset_Command_Value";
    // The tests run from the highest level down, so the first match is the right one. The section
    // grows and shrinks again: 5 keys below level 29, 17 from 29 to 47, 5 at 48, and 4 from 49 on,
    // where the polarity is dropped.
    if (level >= 49) {
        keys[kAux] = {in, out, in + "_Mode1", out + "_Mode1"};
    } else if (level >= 48) {
        keys[kAux] = {in, out, "Auxiliary_Input_Polarity", in + "_Mode1", out + "_Mode1"};
    } else if (level >= 29) {
        keys[kAux] = {in, out, "Auxiliary_Input_Polarity", preload, preset};
        // The mode is the outer loop: all four keys of _Mode1 come first, then those of _Mode2 and
        // _Mode3. That makes 3 x 4 = 12 keys after the five plain ones.
        for (const char* mode : {"_Mode1", "_Mode2", "_Mode3"})
            for (const std::string& k : {in, out, preload, preset})
                keys[kAux].push_back(k + mode);
    } else {
        keys[kAux] = {in, out, "Auxiliary_Input_Polarity", preload, preset};
    }

    std::vector<std::string> motor = {"Encoder_Wiring_Polarity",
                                      "Maximum_Phase_Detection_Current",
                                      "Maximum_Phase_Detection_Time_Limit",
                                      "Maximum_Phase_Detection_Brake_Limit",
                                      "Maximum_Phase_Detection_Motion",
                                      "Resolver_Resolution",
                                      "Serial_Encoder_Type",
                                      "Position_Interpolation",
                                      "Encoder_Steps_Per_Encoder_Sine_Period",
                                      "Secondary_Encoder_Position_Interpolation",
                                      "Torque_Constant_Over_Inertia"};
    if (level >= 14)
        motor.push_back("Encoder_Emulation_Divide");
    // This key is not simply "from a level on": level 23 has it, 24 to 28 do not, and it returns
    // at 29. Writing the condition as a single lower bound would be wrong for one side or the
    // other.
    if (level == 23 || level >= 29)
        motor.push_back("Encoder_SinCos_Error_Window");
    if (level >= 29)
        for (const char* k : {"Encoder_Emulation_Mode", "Encoder_Position_Of_Emulated_Index",
                              "Encoder_Emulated_Counts_Per_Emulated_Index"})
            motor.push_back(k);
    if (level >= 52)
        for (const char* k : {"Serial_Encoder_Resolution", "Serial_Encoder_Format"})
            motor.push_back(k);
    keys[kMotor] = motor;

    std::vector<std::string> drive = {"Delay_After_Applying_Brakes", "Delay_Before_Disengaging_Brakes"};
    if (level >= 4)
        drive.push_back("Quick_Stop_Deacceleration_Limit");
    if (level >= 29)
        drive.push_back("Quick_Stop_Deacceleration_Limit_Velocity_Mode");
    if (level >= 50)
        drive.push_back("Stop_Jerk_Limit_Torque_Mode");
    keys[kDrive] = drive;

    // Below level 10 there is no capture section at all; levels 10 and 11 have the four keys of
    // channel One, and from 12 on there are twelve keys for three channels.
    if (level >= 10) {
        std::vector<std::string> capture;
        for (const char* channel : {"One", "Two", "Three"}) {
            // Channel One comes first in the list, so leaving the loop at the second name keeps
            // exactly its four keys.
            if (level < 12 && std::strcmp(channel, "One") != 0)
                break;
            for (const char* k : {" Edge Configuration", " Trigger", " Source Low", " Source High"})
                capture.push_back(std::string("Capture ") + channel + k);
        }
        keys[kCapture] = capture;
    }
    // The newer layout is shorter: five keys for two numbered configurations replace the nine keys
    // of levels 31 to 47. The higher level must be asked first, since 48 also satisfies the second
    // condition.
    if (level >= 48) {
        keys[kPwm] = {"Pwm_And_Direction_Configuration", "Pwm_Input_Offset_Config0", "Pwm_Input_Scale_Factor_Config0",
                      "Pwm_Input_Offset_Config1", "Pwm_Input_Scale_Factor_Config1"};
    } else if (level >= 31) {
        keys[kPwm] = {"Pwm_And_Direction_Configuration",      "Pwm_Input_Offset_Custom_Mode",
                      "Pwm_Input_Scale_Factor_Custom_mode",   "Pwm_Input_Offset_Torque_Mode",
                      "Pwm_Input_Scale_Factor_Torque_mode",   "Pwm_Input_Offset_Velocity_Mode",
                      "Pwm_Input_Scale_Factor_Velocity_Mode", "Pwm_Input_Offset_Position_Mode",
                      "Pwm_Input_Scale_Factor_Position_mode"};
    }
    // The spelling "Pusle" for the upper edge of pulse one is part of the file format tested here.
    // Correcting it in this list would make the comparison fail, and the reader does not take the
    // other spelling.
    if (level >= 53)
        keys[kSwitch] = {"Configuration",
                         "RolloverPositionCount",
                         "Pulse_Generator_One_Config",
                         "Pulse_One_Lower_Position_Value",
                         "Pusle_One_Upper_Position_Value",
                         "Pulse_One_Repeat_Delta_Value",
                         "Pulse_One_Pulse_Width_Time_Window",
                         "Pulse_Generator_Two_Config",
                         "Pulse_Two_Lower_Position_Value",
                         "Pulse_Two_Upper_Position_Value",
                         "Pulse_Two_Repeat_Delta_Value",
                         "Pulse_Two_Width_Time_Window"};
    return keys;
}

TEST(PositionBlocksProjectText, KeysPerLevelAndValuesReadBackUnchanged)
{
    // The levels sit around the changes of layout: 23 and 24 lie on both sides of the gap in the
    // SinCos window, 48 and 49 on both sides of the change to the signed output counts. Keys that
    // arrive at 4, 10, 12 or 14 are first met at 23, and the one of level 50 at 52.
    for (const uint32_t level : {1u, 23u, 24u, 29u, 31u, 48u, 49u, 52u, 53u}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        TempFolder folder;
        const std::string path = folder.Path("blocks.kdf");
        Blocks written;
        written.Apply(level);
        written.Fill();
        {
            // This file object lives in its own scope, so the reading below starts from a new
            // object and the text on disk, not from values still held in memory.
            CProjectIniFile file;
            file.Open(path);
            // The blocks without keys are asked too: having nothing to write must count as
            // success.
            for (CParameterData* b : written.All())
                ASSERT_TRUE(b->FormatTextEntries(file, kUnits));
            ASSERT_TRUE(file.Save().ok);
        }

        // When ran comes back false, the comparison of the keys is left out, and the round trip
        // below is still tested.
        bool ran = false;
        const std::vector<std::string> keys = IndependentKeys(path, ran);
        if (ran) {
            // Adding up the expected keys catches lines in sections nobody asked for. Level 1, for
            // example, expects 14 position, 5 auxiliary, 11 motor and 2 drive keys, 32 in all, and
            // a 33rd line anywhere fails the test.
            std::size_t count = 0;
            for (const auto& [section, expected] : ExpectedKeys(level)) {
                EXPECT_EQ(SectionOf(keys, section), Lines(section, expected)) << section;
                count += expected.size();
            }
            // Nothing else: no value block, no access words.
            EXPECT_EQ(keys.size(), count);
        }

        CProjectIniFile file;
        file.Open(path);
        ASSERT_TRUE(file.Load());
        Blocks read;
        read.Apply(level);
        std::vector<CParameterData*> w = written.All();
        std::vector<CParameterData*> r = read.All();
        for (std::size_t i = 0; i < w.size(); ++i) {
            std::string messages;
            // Reading must succeed without any message, also for the blocks that have no keys in
            // the file.
            EXPECT_TRUE(r[i]->ReadTextEntries(file, messages, kUnits)) << messages;
            EXPECT_TRUE(messages.empty()) << messages;
            const std::map<uint32_t, uint64_t> before = Values(*w[i]);
            const std::map<uint32_t, uint64_t> after = Values(*r[i]);
            // Entries without an address, a section or a key name are left out of the comparison.
            // A value that does not travel through the file rightly differs, as positionMeasured
            // does with 123 in the written store and 0 in the read one.
            for (const auto& [id, entry] : r[i]->Entries()) {
                if (entry.address == 0 || entry.binding.section.empty() || entry.binding.keyNames.empty())
                    continue;
                EXPECT_EQ(after.at(id), before.at(id)) << std::hex << id;
            }
        }
        // The value blocks and the access words took nothing from the file.
        EXPECT_EQ(read.positionValues.positionMeasured, 0);
        EXPECT_EQ(read.auxValues.auxiliaryInputValue, 1);
        EXPECT_EQ(read.access.accessValue, 0u);
    }
}

// Makes a file in memory that holds a single key and never touches the disk. All other keys of the
// blocks are therefore missing when it is read.
CProjectIniFile FileOf(const std::string& section, const std::string& key, const std::string& value)
{
    CProjectIniFile file;
    file.SetValue(section, key, value);
    return file;
}

TEST(PositionBlocksProjectText, ValuesTheReaderAcceptsOrRefuses)
{
    struct Case {
        uint32_t level;
        std::string section;
        std::string key;
        std::string text;
        std::function<double(Blocks&)> member;
        // NaN can't be a real expectation, since it equals nothing, so it is free to mark a
        // refusal.
        double accepted;  // the member after an accepted read; NaN: refused
        // Without a text of its own, a refused case checks just the start of the range message and
        // leaves the limits open.
        std::string why = "Out of range(";
    };
    const double refused = std::numeric_limits<double>::quiet_NaN();
    const std::string notAccepted = "Not an accepted value.\n";
    auto inputCounts = [](Blocks& b) { return static_cast<double>(b.aux.auxiliaryInputOneCounts); };
    auto outputCounts = [](Blocks& b) { return static_cast<double>(b.aux.auxiliaryOutputOneCounts); };
    // Shares its key with outputCounts. Which of the two members the key fills depends on the
    // level.
    auto signedCounts = [](Blocks& b) { return static_cast<double>(b.aux.auxiliarySignedOutputOneCounts); };
    auto limitsControl = [](Blocks& b) { return static_cast<double>(b.position.positionLimitsControl); };
    auto decay = [](Blocks& b) { return static_cast<double>(b.position.integratorDecayWindow); };
    auto method = [](Blocks& b) { return static_cast<double>(b.homing.homingMethod); };
    auto trigger = [](Blocks& b) { return static_cast<double>(b.capture.trigger[1]); };
    auto edge = [](Blocks& b) { return static_cast<double>(b.capture.edgeConfiguration[2]); };
    auto source = [](Blocks& b) { return static_cast<double>(b.capture.sourceLow[0]); };
    auto pwmWord = [](Blocks& b) { return static_cast<double>(b.pwm.configuration); };
    auto upperEdge = [](Blocks& b) { return static_cast<double>(b.switches.pulseOneUpperPosition); };
    // Most cases stand in pairs at a limit, such as 35 accepted and 36 refused for the homing
    // method. The text "-5" for the auxiliary output is an invalid character at level 48, where
    // the key is unsigned, and a plain value at 49, where it is signed.
    const Case cases[] = {
        {1, kAux, "Auxiliary_Input_One_Counts", "70000", inputCounts, refused, "Out of range(1 - 65535).\n"},
        {49, kAux, "Auxiliary_Input_One_Counts", "0", inputCounts, refused, "Out of range(1 - 65535).\n"},
        {49, kAux, "Auxiliary_Input_One_Counts", "65535", inputCounts, 65535},
        {48, kAux, "Auxiliary_Output_One_Counts", "65535", outputCounts, 65535},
        {48, kAux, "Auxiliary_Output_One_Counts", "-5", outputCounts, refused, "Invalid character in value.\n"},
        {49, kAux, "Auxiliary_Output_One_Counts", "-5", signedCounts, -5},
        {49, kAux, "Auxiliary_Output_One_Counts", "-65536", signedCounts, refused},
        {1, kPosition, "Position_Limits_Control", "0", limitsControl, 0},
        {1, kPosition, "Position_Limits_Control", "32767", limitsControl, 32767},
        {1, kPosition, "Position_Limits_Control", "32768", limitsControl, refused, "Out of range(0 - 32767).\n"},
        {1, kPosition, "Position_Limits_Control", "-1", limitsControl, refused},
        {31, kPosition, "Position_Loop_Integrator_Decay_Window", "-12", decay, -12},
        {31, kPosition, "Position_Loop_Integrator_Decat_Window", "12", decay, 12},
        {1, kPosition, "Homing_Method", "35", method, 35},
        {1, kPosition, "Homing_Method", "36", method, refused, "Out of range(0 - 35).\n"},
        {12, kCapture, "Capture Two Trigger", "0", trigger, 0},
        {12, kCapture, "Capture Two Trigger", "1", trigger, 1},
        {12, kCapture, "Capture Two Trigger", "2", trigger, refused, notAccepted},
        {12, kCapture, "Capture Three Edge Configuration", "3", edge, 3},
        {12, kCapture, "Capture Three Edge Configuration", "4", edge, refused, notAccepted},
        {10, kCapture, "Capture One Source Low", "161", source, 161},
        {10, kCapture, "Capture One Source Low", "162", source, refused, "Out of range(0 - 161).\n"},
        {31, kPwm, "Pwm_And_Direction_Configuration", "3", pwmWord, 3},
        {31, kPwm, "Pwm_And_Direction_Configuration", "4", pwmWord, refused, "Out of range(0 - 3).\n"},
        {48, kPwm, "Pwm_And_Direction_Configuration", "4", pwmWord, refused, "Out of range(0 - 3).\n"},
        {53, kSwitch, "Pusle_One_Upper_Position_Value", "-9", upperEdge, -9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " = " << c.text << " at level " << c.level);
        Blocks blocks;
        blocks.Apply(c.level);
        // Taken after the level is applied and before the read, since a refused text must leave
        // the member exactly at this value.
        const double before = c.member(blocks);
        CProjectIniFile file = FileOf(c.section, c.key, c.text);
        std::string messages;
        // The return value is not looked at: with a single key in the file, the missing ones are
        // reported as well. For the same reason the checks search the messages for this key
        // instead of expecting them to be empty.
        for (CParameterData* b : blocks.All())
            b->ReadTextEntries(file, messages, kUnits);
        // NaN compares unequal even to itself, so a plain comparison with refused would never be
        // true.
        if (std::isnan(c.accepted)) {
            // The message quotes the line and then gives the reason, for instance
            // "Homing_Method=36",Out of range(0 - 35).
            EXPECT_NE(messages.find("\"" + c.key + "=" + c.text + "\"," + c.why), std::string::npos) << messages;
            EXPECT_EQ(c.member(blocks), before);
        } else {
            EXPECT_EQ(messages.find("\"" + c.key + "="), std::string::npos) << messages;
            EXPECT_EQ(c.member(blocks), c.accepted);
        }
    }

    // The correctly spelt upper edge is not the key of the upper edge.
    Blocks blocks;
    blocks.Apply(53);
    CProjectIniFile file = FileOf(kSwitch, "Pulse_One_Upper_Position_Value", "-9");
    std::string messages;
    EXPECT_FALSE(blocks.switches.ReadTextEntries(file, messages, kUnits));
    // The member still has its fresh value 1750: the unknown key was passed over, and the missing
    // one was reported without changing anything.
    EXPECT_EQ(blocks.switches.pulseOneUpperPosition, 1750);
    EXPECT_NE(messages.find("Pusle_One_Upper_Position_Value parameter was not found.\n"), std::string::npos)
        << messages;

    // The fresh store's values.
    EXPECT_EQ(blocks.position.positionLimitsControl, 3);
    EXPECT_EQ(blocks.homing.homingMethod, 35u);
}

// A save first brings each whole-number value into its rule, in the block
// as well as in the file.
TEST(PositionBlocksProjectText, ASaveCorrectsValuesOutsideTheirRules)
{
    struct Case {
        uint32_t level;
        std::string section;
        std::string key;
        // A reference, because the test both plants the wrong value through it and looks at the
        // corrected one after the save.
        std::function<uint32_t&(Blocks&)> member;
        uint32_t held;
        uint32_t written;
    };
    // The written-out return type matters: without it the lambda would return a copy, and nothing
    // could be set in the block.
    auto method = [](Blocks& b) -> uint32_t& { return b.homing.homingMethod; };
    auto inputCounts = [](Blocks& b) -> uint32_t& { return b.aux.auxiliaryInputOneCounts; };
    auto mode3Counts = [](Blocks& b) -> uint32_t& { return b.aux.auxiliaryInputOneCountsMode3; };
    auto trigger = [](Blocks& b) -> uint32_t& { return b.capture.trigger[1]; };
    auto edge = [](Blocks& b) -> uint32_t& { return b.capture.edgeConfiguration[0]; };
    auto source = [](Blocks& b) -> uint32_t& { return b.capture.sourceLow[2]; };
    auto divide = [](Blocks& b) -> uint32_t& { return b.feedback.encoderEmulationDivide; };
    // The correction is not always the nearest allowed value. A homing method of 40 becomes 35 and
    // a source of 200 becomes 161, but an edge configuration of 4 becomes 0, although 3 is
    // allowed.
    const Case cases[] = {
        {1, kPosition, "Homing_Method", method, 40, 35},
        {1, kAux, "Auxiliary_Input_One_Counts", inputCounts, 0, 1},
        {49, kAux, "Auxiliary_Input_One_Counts", inputCounts, 70000, 65535},
        {29, kAux, "Auxiliary_Input_One_Counts_Mode3", mode3Counts, 0, 1},
        {12, kCapture, "Capture Two Trigger", trigger, 3, 1},
        {10, kCapture, "Capture One Edge Configuration", edge, 4, 0},
        {12, kCapture, "Capture Three Source Low", source, 200, 161},
        {14, kMotor, "Encoder_Emulation_Divide", divide, 33, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " holding " << c.held << " at level " << c.level);
        Blocks blocks;
        blocks.Apply(c.level);
        // Set directly in the block, since the reader would refuse such a text and the value would
        // never get in.
        c.member(blocks) = c.held;
        CProjectIniFile file;
        // Formatting alone makes the correction; no file is opened or saved here.
        for (CParameterData* b : blocks.All())
            ASSERT_TRUE(b->FormatTextEntries(file, kUnits));
        std::string text;
        ASSERT_TRUE(file.GetValue(c.section, c.key, text));
        EXPECT_EQ(text, std::to_string(c.written));
        // The block itself must hold the corrected value, or the store and its file would disagree
        // after a save.
        EXPECT_EQ(c.member(blocks), c.written);
    }
}

}  // namespace
