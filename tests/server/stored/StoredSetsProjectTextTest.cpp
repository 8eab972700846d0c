// The stored user units, set-up data and user parameters in a saved text
// project at the levels where their keys change: the section holds exactly
// the keys of the level, each once, an independent INI reader finds them,
// and opening the project again restores every keyed value.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "server/store/DriveParameterStore.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tests/server/projectfiles/ProjectTextReader.h"
#include "tests/server/projectfiles/TempFolder.h"
#include "tests/server/stored/StoredSetTestSupport.h"

namespace {
namespace stored_sets_project_text_test {

// The independent reader lists a key as section, tab, key, so this text plus a tab picks out the
// lines of the section, and its length tells where the key starts.
const std::string kSection = "Software Parameters Section";

// Shapes the level's firmware text into the version given to ApplyFirmwareVersion. A text that
// starts with "X " is cut at its next space and gets ".0", so "X 5 7" becomes "X 5.0". Without a
// further space the whole text is kept and ".0" added; other texts pass unchanged.
std::string StoreVersionText(uint32_t level)
{
    std::string text = FirmwareTextOfLevel(level);
    if (text.rfind("X ", 0) == 0)
        text = text.substr(0, text.find(' ', 2)) + ".0";
    return text;
}

// The keyed values of a block, floating values and texts exactly.
std::map<uint32_t, std::string> KeyedValues(CParameterData& block)
{
    std::map<uint32_t, std::string> values;
    for (const auto& [id, entry] : block.Entries()) {
        // An id without an address is not in the applied layout, and one without a key has no line
        // in the project, so neither can be expected to come back.
        if (entry.address == 0 || entry.binding.keyNames.empty())
            continue;
        std::string text;
        double d = 0.0;
        float f = 0.0f;
        uint32_t raw = 0;
        uint64_t bits = 0;
        // Each branch needs both the wire type and a successful read. A typed read that fails
        // drops to the raw read and at last to "(no value)", so the id stays in the map and a
        // value readable in only one store shows as a difference.
        if (entry.binding.wireType == wire::kText && block.GetTextValue(id, text) == kBlockOk) {
            values[id] = "text " + text;
        } else if (entry.binding.wireType == wire::kDouble && block.GetDoubleValue(id, d) == kBlockOk) {
            // The bit pattern is kept because std::to_string prints six decimals: 2.5e-7 would
            // become 0.000000 and hide a loss.
            std::memcpy(&bits, &d, sizeof d);
            values[id] = "double " + std::to_string(bits);
        } else if (entry.binding.wireType == wire::kFloat && block.GetFloatValue(id, f) == kBlockOk) {
            // Only four bytes are copied. bits starts at 0 for each entry, so the other four stay
            // zero and equal floats give equal numbers.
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

bool Save(CDriveParameterStore& store, const std::string& path)
{
    CProjectIniFile file;
    file.Open(path);
    // The store fills the file object first; if that fails, && leaves file.Save uncalled, so false
    // covers either step.
    const ProjectSaveResult saved = store.SaveProject(file, 0);
    return saved.result.ok && file.Save().ok;
}

// Values of the project's own, inside every rule of every level.
void SetProjectValues(CDriveParameterStore& store)
{
    // The guard ends with this function, before the test formats and saves. A value outside its
    // rule would be corrected in the source block during formatting, and the comparison would then
    // no longer be about the value set here.
    std::lock_guard guard(store.StoreLock());
    CStoredUserUnits& units = store.storedUserUnits;
    units.baseDistanceMass = 0x302;
    units.userPositionUnit = 0x303;
    units.userVelocityTimeUnit = 0x404;
    units.userTorqueForce = 0x202;
    units.loadCoordinateSystem = 1;
    // One third has no finite binary or decimal form, so it comes back equal only if the text
    // keeps enough digits.
    units.loadTorqueScaleFactor = 1.0 / 3.0;
    units.userPositionScaleFactor = 2.5e-7;
    units.userTemperaturePreScaling = 1e300;
    units.customTorquePreScaleFactor = 0.1;
    units.customTorqueUnit = "lbf\xB7in";
    units.customTimeUnit = "Hour";
    // The literal is split because F is a hex digit: written together, the escape would take it in
    // as part of one character code.
    units.userTemperatureLabel = "\xB0"
                                 "F";
    // Two halves of 16 characters, filled up with spaces: 13 + 3 and 11 + 5. The spaces belong to
    // the value.
    units.loadPositionAndVelocityLabels = "Spindle turns   Spindle rpm     ";
    units.motorPageDistance = 5;
    units.versionId = 3;
    units.crcValue = 0xBEEF;
    CStoredSetupSoftwareData& setup = store.storedSetupSoftwareData;
    setup.nominalBusVoltage = 48.25f;
    setup.configuratorValue = 22;
    setup.motorCommutationValue = 33;
    setup.feedbackAvailability = 3;
    setup.enableExternalBrake = 1;
    setup.captureSignals = 9;
    setup.captureOneSetResetSource = 4;
    setup.customHallsDeviation = 12.5f;
    setup.auxEncoderPresent = 1;
    setup.auxEncoderLineCount = 4096.5;
    setup.auxEncoderLabel = "Counts / mm";
    setup.auxIndexCount = 60000;  // the project text reads 16 bits of it
    setup.orvaneOption = 2;
    setup.gainConfigSwitchStateWord = 5;
    setup.digitalAbsoluteEncoderManufacturer = "Maker";
    setup.crcValue = 0x1234;
    store.storedUserParameters.driveName = "Axis 3";
}

// mustHave is looked up among the keys the blocks write, mustLack in the text of the whole file,
// so a lacking key may not turn up in another section either.
struct ProjectLevel {
    uint32_t level;
    std::vector<std::string> mustHave;
    std::vector<std::string> mustLack;
};

}  // namespace stored_sets_project_text_test
}  // namespace

TEST(StoredSetsProjectText, EachLevelSavesItsKeysOnceAndOpensToTheSameValues)
{
    // The levels lie on both sides of key changes: the gain word's key is missing at 30 and there
    // at 53. Custom_Time_Unit must be missing at 53 although customTimeUnit is set at each level.
    const stored_sets_project_text_test::ProjectLevel cases[] = {
        {1,
         {"Base_Distance_Mass", "Custom_Temperature_unit", "configurator_value", "Drive_Name"},
         {"Caputre_Signals", "Stored_User_Units_Data_Crc_Value", "User/Aux_Position_Unit"}},
        {24,
         {"User/Aux_Position_Unit", "Caputre_Signals", "Caputre_Signals_2", "Caputre_One_Set_Reset_Source",
          "Caputre_Two_Set_Reset_Source", "Caputre_Three_Set_Reset_Source", "AuxIndexCount"},
         {"Base_Distance_Mass", "Motor_Page_Distance", "Stored_Setup_Software_Data_Crc_Value",
          "Stored_User_Units_Data_Crc_Value"}},
        {30,
         {"Motor_Page_Distance", "Stored_User_Units_Data_Crc_Value", "Stored_Setup_Software_Data_Crc_Value",
          "Stored_User_Parameters_Data_Crc_Value", "Orvane_Option"},
         {"Gain_Config_Switch_State_Word", "Stored_User_Units_Version_id"}},
        {53,
         {"Stored_User_Units_Version_id", "Gain_Config_Switch_State_Word", "Digital_Absolute_Encoder_Manufacturer",
          "Stored_User_Parameters_Version_Id"},
         {"Selected_Network_Protocol", "Custom_Time_Unit"}},
    };
    for (const stored_sets_project_text_test::ProjectLevel& c : cases) {
        const std::string version = stored_sets_project_text_test::StoreVersionText(c.level);
        SCOPED_TRACE("level " + std::to_string(c.level) + ", " + version);
        ASSERT_FALSE(version.empty());
        TempFolder folder;
        const std::string path = folder.Path("stored.kdf");
        CDriveParameterStore source;
        // The version comes before the values and the formatting, because the layout it selects
        // decides which keys are written.
        ASSERT_EQ(source.ApplyFirmwareVersion(version, false), 1);
        stored_sets_project_text_test::SetProjectValues(source);

        // The keys the three blocks write under the level's layouts.
        std::vector<std::string> expected;
        for (CParameterData* block : std::initializer_list<CParameterData*>{
                 &source.storedUserUnits, &source.storedSetupSoftwareData, &source.storedUserParameters}) {
            // A new project for each block, since its key list only grows; a shared one would add
            // the earlier blocks' keys to expected again.
            storedset::MemoryProject keys;
            ASSERT_TRUE(block->FormatTextEntries(keys, UnitScalingTable{}));
            expected.insert(expected.end(), keys.keys.begin(), keys.keys.end());
        }
        ASSERT_TRUE(stored_sets_project_text_test::Save(source, path));

        // Each key once in the file.
        const std::string text = folder.Read("stored.kdf");
        for (const std::string& key : expected) {
            std::size_t count = 0;
            // The newline and the "=" frame the whole key, so Caputre_Signals does not also count
            // Caputre_Signals_2. The search covers the full file and goes on one character after
            // each hit.
            for (std::size_t at = text.find("\n" + key + "="); at != std::string::npos;
                 at = text.find("\n" + key + "=", at + 1))
                ++count;
            EXPECT_EQ(count, 1u) << key;
        }
        for (const std::string& key : c.mustHave) {
            EXPECT_NE(std::find(expected.begin(), expected.end(), key), expected.end()) << key;
        }
        for (const std::string& key : c.mustLack) {
            EXPECT_EQ(text.find("\n" + key + "="), std::string::npos) << key;
        }

        // What an independent reader finds in the section.
        bool ran = false;
        // When ran stays false there is no listing to judge, and the test goes on with the
        // reopening alone.
        const std::vector<std::string> listing = projecttext::IndependentKeys(path, ran);
        if (ran) {
            std::vector<std::string> found;
            for (const std::string& line : listing)
                if (line.rfind(stored_sets_project_text_test::kSection + "\t", 0) == 0)
                    found.push_back(line.substr(stored_sets_project_text_test::kSection.size() + 1));
            // The two lists may differ in order, so both are sorted. Sorting keeps duplicates, and
            // equality also fails on a key in the section that none of the three blocks wrote.
            std::vector<std::string> sortedExpected = expected;
            std::sort(found.begin(), found.end());
            std::sort(sortedExpected.begin(), sortedExpected.end());
            EXPECT_EQ(found, sortedExpected);
        }

        // Opening the project restores every keyed value.
        CDriveParameterStore reader;
        // The reader gets the same version before opening, so both stores have the same ids and
        // keys to compare.
        ASSERT_EQ(reader.ApplyFirmwareVersion(version, false), 1);
        {
            CProjectIniFile file;
            file.Open(path);
            const ProjectResult read = reader.OpenProject(file);
            ASSERT_TRUE(read.ok) << read.messages;
        }
        // The blocks are read directly from here on, so both stores stay locked until the
        // comparisons are done.
        std::lock_guard sourceGuard(source.StoreLock());
        std::lock_guard readerGuard(reader.StoreLock());
        EXPECT_EQ(stored_sets_project_text_test::KeyedValues(reader.storedUserUnits),
                  stored_sets_project_text_test::KeyedValues(source.storedUserUnits));
        EXPECT_EQ(stored_sets_project_text_test::KeyedValues(reader.storedSetupSoftwareData),
                  stored_sets_project_text_test::KeyedValues(source.storedSetupSoftwareData));
        EXPECT_EQ(stored_sets_project_text_test::KeyedValues(reader.storedUserParameters),
                  stored_sets_project_text_test::KeyedValues(source.storedUserParameters));
        // Two empty maps would also be equal; this makes sure that the comparison had values to
        // work on.
        EXPECT_GT(stored_sets_project_text_test::KeyedValues(reader.storedUserUnits).size(), 20u);
    }
}
