// The project text of the cam, bi-quad filter, gear ratio and voltage mode
// blocks (and the absence of the trigger, time-stamp, live value and second
// cam command blocks): the keys an independent INI reader finds at each
// firmware level and their order, values read back bit for bit, and the
// values a reader refuses.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "server/blocks/AuxiliaryEncoderValue.h"
#include "server/blocks/BiQuadFilterOutputValues.h"
#include "server/blocks/BiquadFilterParameters.h"
#include "server/blocks/CamConfiguration.h"
#include "server/blocks/CamModuleInputValues.h"
#include "server/blocks/CamTableEntryCommandOne.h"
#include "server/blocks/CamTableEntryCommandTwo.h"
#include "server/blocks/CanTimeStampParameters.h"
#include "server/blocks/NextGearRatio.h"
#include "server/blocks/RealTimeTriggerConfiguration.h"
#include "server/blocks/SummationNodeInputValues.h"
#include "server/blocks/VoltageModeParameters.h"
#include "server/blocks/VoltageModeValues.h"
#include "server/projectfiles/ProjectIniFile.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tests/server/projectfiles/ProjectTextReader.h"
#include "tests/server/projectfiles/TempFolder.h"

namespace {

using projecttext::IndependentKeys;
using projecttext::Values;

const UnitScalingTable kUnits;

// Section names. The helpers below join them to a key name with a tab, the form in which
// IndependentKeys returns its lines.
const std::string kCamOne = "Cam Table Entry One";
const std::string kCamConfig = "Cam Configuration";
const std::string kBiquad = "BiQuad Filter Parameters";
const std::string kGear = "Next Gear Ratio";
const std::string kVolts = "Voltage Mode Parameters";

// Holds the thirteen blocks by value, so that a whole set can be laid out, filled, written and
// read together. All() hands out pointers into this object, valid as long as it lives.
struct Blocks {
    CCamModuleInputValues camModule;
    CCamConfiguration camConfig;
    CCamTableEntryCommandOne camOne;
    CCamTableEntryCommandTwo camTwo;
    CBiquadFilterParameters biquad;
    CBiQuadFilterOutputValues biquadOut;
    CNextGearRatio gear;
    CRealTimeTriggerConfiguration trigger;
    CCanTimeStampParameters stamp;
    CAuxiliaryEncoderValue aux;
    CVoltageModeValues voltValues;
    CVoltageModeParameters volts;
    CSummationNodeInputValues sum;

    std::vector<CParameterData*> All()
    {
        // The order must be the same for every instance, because the round-trip test pairs written
        // and read blocks by index. A block added to the struct but not here would be neither laid
        // out nor written nor read.
        return {&camModule, &camConfig, &camOne, &camTwo,     &biquad, &biquadOut, &gear,
                &trigger,   &stamp,     &aux,    &voltValues, &volts,  &sum};
    }
    void Apply(uint32_t level)
    {
        for (CParameterData* b : All())
            ApplyFirmwareLevel(*b, level);
    }
    // Values of their own; one cam term lies outside its rule, which the
    // writer corrects before it writes.
    void Fill()
    {
        camModule.values[0] = -3;
        camConfig.configuration = 5;
        camConfig.maxTableEntries = 100;
        camConfig.initialTablePosition = 1000;
        camConfig.moduloLength = 2000000;
        camConfig.transitionTime = 30;
        // Alternating signs and a large step make a swapped or truncated term show: term 1 becomes
        // -1000003 and term 3 becomes -3000009.
        for (uint32_t n = 0; n < CCamTableEntryCommandOne::kValueCount; ++n)
            camOne.values[n] = static_cast<int32_t>(n * 1000003) * (n % 2 == 0 ? 1 : -1);
        // Index 2 is the linear term of segment 0, since that segment starts with its scale and
        // constant terms.
        camOne.values[2] = 2000000000;
        for (uint32_t n = 0; n < CCamTableEntryCommandTwo::kValueCount; ++n)
            camTwo.values[n] = static_cast<int32_t>(n) + 11;
        // Six stages of six terms, from about -0.473 to 0.473. A fraction over 37 has no finite
        // decimal form, so the doubles use their full precision and a writer that printed too few
        // digits would fail the exact comparison.
        for (uint32_t n = 0; n < 36; ++n)
            biquad.coefficients[n] = (n + 1) / 37.0 - 0.5;
        gear.inputCount = 7;
        gear.outputCount = 9;
        gear.signedOutputCount = -9;
        trigger.configuration = 0x1234;
        stamp.milliseconds = 86399999;
        stamp.count = 5;
        stamp.selector = 2;
        volts.irCompensation = 1234.5678 / 3;
        volts.voltageConstant = 0.3;
        volts.compensationDeadBand = 17;
        volts.compensationGain = 5;
    }
};

// Builds 36 keys in the order of the coefficient array, at index 6 * (stage - 1) + term. Within
// stage 1, Gain is index 0, B1 is 2 and A2 is 5.
std::vector<std::string> BiquadKeys()
{
    std::vector<std::string> keys;
    for (int stage = 1; stage <= 6; ++stage)
        for (const char* term : {"Gain", "B0", "B1", "B2", "A1", "A2"})
            keys.push_back(kBiquad + "\tBiQuad_Stage_" + std::to_string(stage) + "_" + term);
    return keys;
}

// Segment 0 has no start position, so the list holds 4 * 6 - 1 = 23 keys. That shifts the indices:
// segment 0 fills 0 to 4, and segment 1 begins at 5 with its start position.
std::vector<std::string> CamOneKeys()
{
    std::vector<std::string> keys;
    for (int segment = 0; segment <= 3; ++segment)
        for (const char* term :
             {"Start_Position", "Scale_Term", "Constant_Term", "Linear_Term", "Quadratic_Term", "Cubic_Term"})
            if (segment != 0 || std::strcmp(term, "Start_Position") != 0)
                keys.push_back(kCamOne + "\tSegment_" + std::to_string(segment) + "_" + term);
    return keys;
}

// The lines of one section, in order.
std::vector<std::string> SectionOf(const std::vector<std::string>& keys, const std::string& section)
{
    std::vector<std::string> lines;
    // The tab is part of the compared prefix, so a section whose name merely begins with this one
    // is not taken in.
    for (const std::string& k : keys)
        if (k.compare(0, section.size() + 1, section + "\t") == 0)
            lines.push_back(k);
    return lines;
}

// One pass per level: fill the blocks, format them into a file, save it, list its keys with the
// independent reader, then load it into fresh blocks and compare the entries by id.
TEST(CamFilterAndVoltageProjectText, KeysPerLevelAndValuesReadBackBitForBit)
{
    struct Case {
        uint32_t level;
        bool cam;  // cam table one and bi-quad filter
        bool gear;
        int voltKeys;  // 0, 2 or 4
        bool camConfig;
    };
    // Neighbouring levels show where keys appear: cam table one and the filter at 25, the gear
    // ratio at 26, two voltage keys at 31 and the other two at 32. The cam configuration is there
    // at 37, and level 49 checks that the keys stay.
    const Case cases[] = {
        {24, false, false, 0, false}, {25, true, false, 0, false}, {26, true, true, 0, false},
        {30, true, true, 0, false},   {31, true, true, 2, false},  {32, true, true, 4, false},
        {37, true, true, 4, true},    {49, true, true, 4, true},
    };
    // The order matters: a case with voltKeys = 2 takes the first two of these, the IR
    // compensation and the voltage constant.
    const std::vector<std::string> voltKeys = {kVolts + "\tIR Compensation", kVolts + "\tVoltage Constant",
                                               kVolts + "\tPower Board Compensation Dead Band",
                                               kVolts + "\tPower Board Compensation Gain"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        TempFolder folder;
        const std::string path = folder.Path("blocks.kdf");
        Blocks written;
        written.Apply(c.level);
        written.Fill();
        {
            // The scope ends the writing object before the file is opened again, so the readers
            // work from what Save() left on disk.
            CProjectIniFile file;
            file.Open(path);
            for (CParameterData* b : written.All())
                ASSERT_TRUE(b->FormatTextEntries(file, kUnits));
            ASSERT_TRUE(file.Save().ok);
        }

        bool ran = false;
        // The key checks depend on ran. When it is false they are passed over, and the read-back
        // further down still runs.
        const std::vector<std::string> keys = IndependentKeys(path, ran);
        if (ran) {
            std::vector<std::string> expected;
            auto append = [&](const std::vector<std::string>& more) {
                expected.insert(expected.end(), more.begin(), more.end());
            };
            if (c.camConfig)
                append({kCamConfig + "\tCam_Configuration", kCamConfig + "\tMax_Number_Of_Table_Entries",
                        kCamConfig + "\tInitial_Table_Position", kCamConfig + "\tCam_Modulo_Length",
                        kCamConfig + "\tCam_Transition_Time"});
            if (c.cam)
                append(CamOneKeys());
            if (c.cam)
                append(BiquadKeys());
            if (c.gear)
                append({kGear + "\tInput_Count", kGear + "\tOutput_Count"});
            append(std::vector<std::string>(voltKeys.begin(), voltKeys.begin() + c.voltKeys));
            // Every section in its own order; nothing of any other block.
            for (const std::string& section : {kCamConfig, kCamOne, kBiquad, kGear, kVolts})
                EXPECT_EQ(SectionOf(keys, section), SectionOf(expected, section)) << section;
            // The loop above looks at five sections, so a key written under another one would go
            // unnoticed there; the total count catches it.
            EXPECT_EQ(keys.size(), expected.size());
        }

        // A new file object and new blocks, so that what is compared has come through the file and
        // is not left over in memory.
        CProjectIniFile file;
        file.Open(path);
        ASSERT_TRUE(file.Load());
        Blocks read;
        read.Apply(c.level);
        std::vector<CParameterData*> w = written.All();
        std::vector<CParameterData*> r = read.All();
        for (std::size_t i = 0; i < w.size(); ++i) {
            std::string messages;
            EXPECT_TRUE(r[i]->ReadTextEntries(file, messages, kUnits)) << messages;
            EXPECT_TRUE(messages.empty()) << messages;
            // Taken after the write, so a value that the writer corrected is compared in its
            // corrected form.
            const std::map<uint32_t, uint64_t> before = Values(*w[i]);
            const std::map<uint32_t, uint64_t> after = Values(*r[i]);
            for (const auto& [id, entry] : r[i]->Entries()) {
                // Entries without an address or a section at this level have no line to come back
                // from. At level 24, for example, no key is expected, so the 7 in
                // written.gear.inputCount cannot reach the fresh block.
                if (entry.address == 0 || entry.binding.section.empty())
                    continue;
                EXPECT_EQ(after.at(id), before.at(id)) << std::hex << id;
            }
        }
        if (c.cam) {
            // The out-of-range term was corrected to a value inside the
            // rule before it was written, and that value came back.
            EXPECT_GE(written.camOne.values[2], -1073741823);
            EXPECT_LE(written.camOne.values[2], 1073741823);
            EXPECT_EQ(read.camOne.values[2], written.camOne.values[2]);
        }
    }
}

CProjectIniFile FileOf(const std::vector<std::array<std::string, 3>>& lines)
{
    // Filled in memory only; these cases need neither a folder nor a save.
    CProjectIniFile file;
    for (const auto& [section, key, value] : lines)
        file.SetValue(section, key, value);
    return file;
}

// Feeds one key at a time to a full set of blocks and checks two things, the message about that
// key and the member behind it.
TEST(CamFilterAndVoltageProjectText, ValuesTheReaderAcceptsOrRefuses)
{
    struct Case {
        uint32_t level;
        std::string section;
        std::string key;
        std::string text;
        // Widened to double so that one column serves integer and floating members; the integers
        // in the table convert without loss.
        std::function<double(Blocks&)> member;
        double accepted;  // the member after an accepted read; NaN: refused
    };
    // NaN can mark a refusal because no case expects it as a value. It is unequal even to itself,
    // which is why the loop asks isnan instead of comparing.
    const double refused = std::numeric_limits<double>::quiet_NaN();
    auto a2 = [](Blocks& b) { return b.biquad.coefficients[5]; };
    auto b1 = [](Blocks& b) { return b.biquad.coefficients[2]; };
    auto input = [](Blocks& b) { return static_cast<double>(b.gear.inputCount); };
    auto constant = [](Blocks& b) { return b.volts.voltageConstant; };
    auto ir = [](Blocks& b) { return b.volts.irCompensation; };
    auto gain = [](Blocks& b) { return static_cast<double>(b.volts.compensationGain); };
    auto deadBand = [](Blocks& b) { return static_cast<double>(b.volts.compensationDeadBand); };
    // Index 1 is the constant term of segment 0. Index 6 in the next line is the scale term of
    // segment 1: five terms of segment 0 come first, then the start position of segment 1 at index
    // 5.
    auto term = [](Blocks& b) { return static_cast<double>(b.camOne.values[1]); };
    auto scale = [](Blocks& b) { return static_cast<double>(b.camOne.values[6]); };
    // Many limits are tested from both sides. A2 takes 1 - 2^-30 but not 1.0, while B1 takes 1.5.
    // The constant term stops at 2^30 - 1 in both directions; the scale term reaches 2^31 - 1 but
    // refuses -2^31.
    const Case cases[] = {
        {25, kBiquad, "BiQuad_Stage_1_A2", "0.9999999990686774", a2, 0.9999999990686774},
        {25, kBiquad, "BiQuad_Stage_1_A2", "1.0", a2, refused},
        {25, kBiquad, "BiQuad_Stage_1_B1", "1.5", b1, 1.5},
        {26, kGear, "Input_Count", "0", input, refused},
        {26, kGear, "Input_Count", "1", input, 1},
        {49, kGear, "Input_Count", "65535", input, 65535},
        {31, kVolts, "Voltage Constant", "0", constant, refused},
        {31, kVolts, "Voltage Constant", "1.0", constant, refused},
        {31, kVolts, "Voltage Constant", "0.0000152587890625", constant, 0x1p-16},
        {32, kVolts, "Voltage Constant", "0.999969482421875", constant, 32767.0 / 32768.0},
        {31, kVolts, "IR Compensation", "-0.5", ir, refused},
        {31, kVolts, "IR Compensation", "32767.99998", ir, 32767.99998},
        {32, kVolts, "Power Board Compensation Gain", "0", gain, refused},
        {32, kVolts, "Power Board Compensation Dead Band", "0", deadBand, 0},
        {25, kCamOne, "Segment_0_Constant_Term", "1073741823", term, 1073741823},
        {25, kCamOne, "Segment_0_Constant_Term", "-1073741823", term, -1073741823},
        {25, kCamOne, "Segment_0_Constant_Term", "1073741824", term, refused},
        {25, kCamOne, "Segment_0_Constant_Term", "-1073741824", term, refused},
        {25, kCamOne, "Segment_1_Scale_Term", "2147483647", scale, 2147483647},
        {25, kCamOne, "Segment_1_Scale_Term", "-2147483647", scale, -2147483647},
        {25, kCamOne, "Segment_1_Scale_Term", "-2147483648", scale, refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " = " << c.text << " at level " << c.level);
        Blocks blocks;
        blocks.Apply(c.level);
        // The first time the value holds something else; the file's value
        // is the one a read must bring or refuse.
        CProjectIniFile file = FileOf({{c.section, c.key, c.text}});
        std::string messages;
        // The file holds a single key, and other blocks may have messages of their own about it.
        // The checks below therefore search for the text of this key and do not ask for an empty
        // string or a successful return.
        for (CParameterData* b : blocks.All())
            b->ReadTextEntries(file, messages, kUnits);
        const std::string range = "Out of range(";
        if (std::isnan(c.accepted)) {
            EXPECT_NE(messages.find("\"" + c.key + "=" + c.text + "\"," + range), std::string::npos) << messages;
            // A refused number must not reach the member either. This tells something only while
            // the member's start value differs from the text, so keep that in mind when adding a
            // case.
            EXPECT_NE(c.member(blocks), std::stod(c.text));
        } else {
            // A message about this key for whatever reason fails the case. The opening quote and
            // the equals sign keep a longer key name from matching.
            EXPECT_EQ(messages.find("\"" + c.key + "="), std::string::npos) << messages;
            EXPECT_EQ(c.member(blocks), c.accepted);
        }
    }
}

}  // namespace
