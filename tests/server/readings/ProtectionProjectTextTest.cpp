// The project text of the voltage protection and temperature settings: the
// keys an independent INI reader finds at the levels where the layouts
// change, the text checks of the temperature levels, and the values read
// back bit for bit.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "server/blocks/AmplifierTemperatureData.h"
#include "server/blocks/VoltageProtectionData.h"
#include "server/projectfiles/ProjectIniFile.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tests/server/projectfiles/ProjectTextReader.h"
#include "tests/server/projectfiles/TempFolder.h"

namespace {

using projecttext::IndependentKeys;
using projecttext::Values;

// Two settings blocks go through a project file and back. In the first test they are filled,
// written with FormatTextEntries and Save, listed by a separate key reader, then loaded into fresh
// blocks at the same firmware level and compared id by id. The second test saves a block, replaces
// one value in the file's text and checks whether ReadTextEntries accepts it. A level has to be
// applied to the written and the read block alike, because it decides which fields have a place in
// the layout and a key in the file.
const UnitScalingTable kUnits;
const std::string kVoltage = "Voltage Section";
const std::string kTemperature = "Drive Parameters Section";

// The reader gives each key as section, tab, key. Comparing with the tab included keeps out a
// section whose name merely begins with the wanted one. "Voltage Section" has 15 characters, so
// the key name starts at offset 16. The order of the input is kept, which matters because the
// callers compare whole vectors.
std::vector<std::string> SectionOf(const std::vector<std::string>& keys, const std::string& section)
{
    std::vector<std::string> lines;
    for (const std::string& k : keys)
        if (k.compare(0, section.size() + 1, section + "\t") == 0)
            lines.push_back(k.substr(section.size() + 1));
    return lines;
}

TEST(ProtectionProjectText, KeysPerLevelAndValuesReadBackBitForBit)
{
    const std::vector<std::string> voltageKeys = {
        "Over-Voltage_Limit",
        "Under-Voltage_Limit",
        "Shunt_Regulator_Enable_Threshold",
        "Shunt_Regulator_Configuration",
        "External_Shunt_Resistance",
        "External_Shunt_Power",
        "External_Shunt_Inductance",
    };
    const std::vector<std::string> external = {"External_Analog_Temperature_Disable_Level",
                                               "External_Analog_Temperature_Enable_Level"};
    std::vector<std::string> level1 = {"Drive_Analog_Temperature_Disable_Level",
                                       "Drive_Analog_Temperature_Enable_Level"};
    level1.insert(level1.end(), external.begin(), external.end());
    std::vector<std::string> level34 = external;
    level34.insert(level34.end(), {"Thermistor_Disable_Resistance", "Thermistor_Enable_Resistance",
                                   "Thermistor_Configuration_Option"});
    // Levels 16 and 17 stand on either side of the change that drops the two drive sensor keys,
    // and level 34 adds three thermistor keys behind the external pair. The voltage keys are
    // expected to be the same at all four levels.
    const std::map<uint32_t, std::vector<std::string>> temperatureKeys = {
        {1, level1}, {16, level1}, {17, external}, {34, level34}};

    for (const auto& [level, expectedTemperature] : temperatureKeys) {
        SCOPED_TRACE("level " + std::to_string(level));
        TempFolder folder;
        const std::string path = folder.Path("protection.kdf");
        CVoltageProtectionData voltage;
        CAmplifierTemperatureData temperature;
        ApplyFirmwareLevel(voltage, level);
        ApplyFirmwareLevel(temperature, level);
        // Values of their own inside their rules, doubles with bits a short
        // decimal text would lose.
        voltage.overVoltageLimit = 1000.0 / 3.0;
        voltage.underVoltageLimit = 90.0 / 7.0;
        voltage.shuntRegulatorEnableThreshold = 370.1;
        voltage.shuntRegulatorConfiguration = 2;
        voltage.externalShuntResistance = 47;
        voltage.externalShuntPower = 300;
        voltage.externalShuntInductance = 65535;
        // About 0.633, inside the drive sensor's range, which ends below 2. A value outside its
        // range would spoil the round trip, since reading refuses such texts.
        temperature.driveAnalogTemperatureDisableLevel = 1.9 / 3.0;
        temperature.driveAnalogTemperatureEnableLevel = 0.1;
        temperature.externalAnalogTemperatureDisableLevel = -40.0 / 3.0;
        temperature.externalAnalogTemperatureEnableLevel = -32767.9;
        // The thermistor values are set at each level, although only level 34 has keys for them.
        // At the other levels the comparison below passes over them.
        temperature.thermistorEnableResistance = 1200;
        temperature.thermistorDisableResistance = 3300;
        temperature.thermistorConfigurationOption = 5;
        {
            // The writing object ends with this scope, so the values checked later come from the
            // saved file through a second object.
            CProjectIniFile file;
            file.Open(path);
            ASSERT_TRUE(voltage.FormatTextEntries(file, kUnits));
            ASSERT_TRUE(temperature.FormatTextEntries(file, kUnits));
            ASSERT_TRUE(file.Save().ok);
        }
        bool ran = false;
        const std::vector<std::string> keys = IndependentKeys(path, ran);
        // When `ran` stays false there is no independent key list to compare, and only the round
        // trip below is checked.
        if (ran) {
            EXPECT_EQ(SectionOf(keys, kVoltage), voltageKeys);
            EXPECT_EQ(SectionOf(keys, kTemperature), expectedTemperature);
        }

        CProjectIniFile file;
        file.Open(path);
        ASSERT_TRUE(file.Load());
        CVoltageProtectionData voltageRead;
        CAmplifierTemperatureData temperatureRead;
        ApplyFirmwareLevel(voltageRead, level);
        ApplyFirmwareLevel(temperatureRead, level);
        // Base class pointers let one loop body serve both blocks: `w` is the block that was
        // written, `r` the one filled from the file.
        for (auto [w, r] : {std::pair<CParameterData*, CParameterData*>{&voltage, &voltageRead},
                            std::pair<CParameterData*, CParameterData*>{&temperature, &temperatureRead}}) {
            std::string messages;
            EXPECT_TRUE(r->ReadTextEntries(file, messages, kUnits)) << messages;
            EXPECT_EQ(messages, "");
            const std::map<uint32_t, uint64_t> before = Values(*w);
            const std::map<uint32_t, uint64_t> after = Values(*r);
            std::size_t compared = 0;
            for (const auto& [id, entry] : r->Entries()) {
                // Address 0 marks a field without a place at this level. The file holds no key for
                // it, so the two blocks may differ: at level 17 the drive disable level is still
                // the constructor's 0.8 in the read block, but 1.9 / 3.0 in the written one.
                if (entry.address == 0)
                    continue;
                EXPECT_EQ(after.at(id), before.at(id)) << std::hex << id;
                ++compared;
            }
            // Ties the number of compared ids to the field list, and the next check keeps an empty
            // block from passing without a comparison.
            EXPECT_EQ(compared, r->FieldList().size());
            EXPECT_GT(compared, 0u);
        }
    }
}

// The drive sensor's levels are fractions below 2, the external sensor's
// any 16.16 value.
TEST(ProtectionProjectText, TemperatureLevelsOutsideTheirRangeAreRefused)
{
    struct Case {
        const char* key;
        const char* text;
        bool accepted;
    };
    // The drive limit of 2 is itself excluded, and a negative fraction is refused. The external
    // sensor takes -40, but 40000 exceeds the largest whole part of a signed 16.16 value, 32767.
    const Case cases[] = {
        {"Drive_Analog_Temperature_Disable_Level", "2.0", false},
        {"Drive_Analog_Temperature_Disable_Level", "1.5", true},
        {"Drive_Analog_Temperature_Enable_Level", "-0.5", false},
        {"External_Analog_Temperature_Disable_Level", "-40", true},
        {"External_Analog_Temperature_Enable_Level", "40000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        TempFolder folder;
        const std::string path = folder.Path("levels.kdf");
        CAmplifierTemperatureData written;
        // Level 16 still has both the drive and the external keys. From level 17 on the drive keys
        // are gone and the search below would find nothing.
        ApplyFirmwareLevel(written, 16);
        {
            CProjectIniFile file;
            file.Open(path);
            ASSERT_TRUE(written.FormatTextEntries(file, kUnits));
            ASSERT_TRUE(file.Save().ok);
        }
        // The one line replaced by the case's text.
        std::string text;
        {
            // Binary mode leaves the line ends as they are, so the rewritten file differs from the
            // saved one only in the replaced value.
            FILE* f = std::fopen(path.c_str(), "rb");
            ASSERT_NE(f, nullptr);
            char buffer[4096];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
                text.append(buffer, n);
            std::fclose(f);
        }
        const std::string key = std::string(c.key) + "=";
        const std::size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos);
        // The value runs from behind the equals sign up to the first CR or LF, and the line end
        // itself stays in place.
        const std::size_t end = text.find_first_of("\r\n", at);
        text.replace(at + key.size(), end - at - key.size(), c.text);
        {
            FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        CProjectIniFile file;
        file.Open(path);
        ASSERT_TRUE(file.Load());
        CAmplifierTemperatureData read;
        ApplyFirmwareLevel(read, 16);
        std::string messages;
        EXPECT_EQ(read.ReadTextEntries(file, messages, kUnits), c.accepted) << messages;
        // The return value and the message have to agree: a refused text leaves an "Out of range("
        // message, an accepted one does not.
        EXPECT_EQ(messages.find("Out of range(") != std::string::npos, !c.accepted) << messages;
    }
}

}  // namespace
