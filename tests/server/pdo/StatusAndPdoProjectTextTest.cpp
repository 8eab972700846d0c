// The project text of the TPDO, fault log, status, history reset, SinCos
// and network I/O blocks by firmware: the layout chosen through the
// firmware feature table (the family column for the TPDO blocks, named by
// the firmware text), each block's values saved through the project file,
// the sections and keys as Python's configparser finds them, and the values
// read back into fresh blocks unchanged.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/blocks/EventUserHistoryResetData.h"
#include "server/blocks/FaultLogCountersData.h"
#include "server/blocks/FaultLogData.h"
#include "server/blocks/FaultLogPageData.h"
#include "server/blocks/FirmwareFeatureTable.h"
#include "server/blocks/NetworkAnalogInputValues.h"
#include "server/blocks/NetworkAnalogOutputValues.h"
#include "server/blocks/NetworkDigitalInputValues.h"
#include "server/blocks/NetworkDigitalOutputValues.h"
#include "server/blocks/NetworkIOConfigurationParameters.h"
#include "server/blocks/PdoChangeParameters.h"
#include "server/blocks/PdoConfigurationParameters.h"
#include "server/blocks/ProgrammableStatusParameters.h"
#include "server/blocks/SinCosEncoder.h"
#include "server/blocks/TpdoTimerParameters.h"
#include "server/params/UnitScalingTable.h"
#include "server/projectfiles/ProjectIniFile.h"
#include "tests/server/projectfiles/ProjectTextReader.h"
#include "tests/server/projectfiles/TempFolder.h"

namespace {

// The tests check which text keys a block writes for a given firmware and that its values survive
// the file. For each case ApplyFirmware turns the firmware text into a layout, Fill gives the
// block values, and SavedKeys writes the file and has Python list it. A second block of the same
// type and firmware then reads the file and is compared with the first. Cases that expect no key
// share one file, which must turn out empty at the end. The last test looks at key names that
// contain blanks.
const UnitScalingTable kUnits{};

// Applies the layout the feature table picks for `firmware`; the chosen
// registered level, 0 when none.
uint32_t ApplyFirmware(CParameterData& block, const std::string& firmware)
{
    FirmwareFeatureTable table;
    BuildFirmwareFeatureTable(table);
    std::vector<uint32_t> levels;
    // One call delivers both things the lookup needs: the levels the block has layouts for, and
    // the mode that says how to choose among them.
    const uint32_t mode = block.ListSectionTables(levels);
    const uint32_t chosen = GetFirmwareFeatureLevel(table, levels, static_cast<int32_t>(mode), firmware);
    // No matching level means the block has no layout for this firmware, so it is cleared and
    // writes no key.
    if (chosen == 0)
        block.ClearLayout();
    else
        block.ApplySectionLayout(chosen, true);
    return chosen;
}

// Values of their own for every keyed value of the block: byte-wide
// values stay within a byte.
void Fill(CParameterData& block, uint32_t seed)
{
    // The result is between 1 and 200, so it fits a byte and is never 0. With seed 18, ID bytes 0,
    // 1 and 5 give 19, 56 and 4. Since 37 and 200 share no factor, nearby IDs get different values
    // and a mix-up between keys shows.
    for (const auto& [id, entry] : block.Entries())
        block.SetRawValue(id, (seed + 37 * (id & 0xFF)) % 200 + 1, kUnits);
}

using Factory = std::function<std::unique_ptr<CParameterData>()>;

// The cases keep a way to create a block and not a block itself, because each keyed case needs
// two: one to save and an untouched one to read into.
template <class T>
Factory Make()
{
    return [] { return std::make_unique<T>(); };
}

// One firmware and block pairing with its expected outcome. keys is the exact number of keys in
// the file, while someKeys is a sample that must be among them. With keys at 0 the section and
// sample are not looked at.
struct Case {
    const char* name;
    Factory make;
    std::string firmware;
    std::string section;  // empty: no key at all
    std::size_t keys;
    std::vector<std::string> someKeys;
};

// "<section>\t<key>" lines of the saved file as configparser reads them.
std::vector<std::string> SavedKeys(TempFolder& folder, CParameterData& block, bool& ran)
{
    // The test opens the file again under this name, so the two must agree.
    const std::string path = folder.Path("blocks.kdf");
    CProjectIniFile file;
    file.Open(path);
    // Non-fatal checks, since a fatal one cannot be used in a function that returns a value.
    EXPECT_TRUE(block.FormatTextEntries(file, kUnits));
    EXPECT_TRUE(file.Save().ok);
    return projecttext::IndependentKeys(path, ran);
}

TEST(StatusAndPdoProjectText, SectionsAndKeysByFirmwareAsAnIndependentReaderFindsThem)
{
    // Family A firmware named by version number and selector 1, B by 5, C
    // by 0 and D by 3; the first family's dotted texts carry its code.
    const std::string family2 = "SSL300 2.6", family3 = "SSL300 3.1", family7 = "QVX300 25.0 1",
                      family10 = "QVX300 43.0 1", family12 = "QVX300 49.0 1", family13 = "QVX300 512.0 1",
                      family14 = "QVX300 45.0 5", family17 = "QVX300 43.0 0", family19 = "QVX300 43.0 3",
                      family20 = "QVX300 45.0 3";
    // A higher family number does not mean more keys: the timers have four at 13 and none at 14.
    // The Tpdo 26 section grows from 28 to 30 keys between 3 and 10. The other mapping section has
    // 16 objects for each direction, 32 keys, and families 14 and 20 add a Sub_Index_0 for each,
    // which makes 34.
    const Case cases[] = {
        {"timers 2", Make<CTpdoTimerParameters>(), family2, "", 0, {}},
        {"timers 12", Make<CTpdoTimerParameters>(), family12, "", 0, {}},
        {"timers 13",
         Make<CTpdoTimerParameters>(),
         family13,
         "TPDO Timers",
         4,
         {"TPDO_1_Cycle_Time", "TPDO_2_Assigned"}},
        {"timers 14", Make<CTpdoTimerParameters>(), family14, "", 0, {}},
        {"change 10", Make<CPdoChangeParameters>(), family10, "", 0, {}},
        {"change 13",
         Make<CPdoChangeParameters>(),
         family13,
         "TPDO Change",
         13,
         {"Object_Id", "Value_Reached_Theshold", "Value_Reached_Reached_Direction"}},
        {"change 19", Make<CPdoChangeParameters>(), family19, "", 0, {}},
        {"mapping 2", Make<CPdoConfigurationParameters>(), family2, "", 0, {}},
        {"mapping 3",
         Make<CPdoConfigurationParameters>(),
         family3,
         "CanOpen Tpdo 26 Mapping",
         28,
         {"Object_1", "Object_Count", "TPdo_2_Transmission_Type", "RPdo_24_Transmission_Type"}},
        {"mapping 7",
         Make<CPdoConfigurationParameters>(),
         family7,
         "CanOpen Tpdo 26 Mapping",
         29,
         {"RPdo_25_Transmission_Type", "TPdo_2_Transmission_Type"}},
        {"mapping 10",
         Make<CPdoConfigurationParameters>(),
         family10,
         "CanOpen Tpdo 26 Mapping",
         30,
         {"RPdo_26_Transmission_Type", "TPdo_26_Transmission_Type"}},
        {"mapping 13",
         Make<CPdoConfigurationParameters>(),
         family13,
         "CanOpen Tpdo 26 Mapping",
         30,
         {"TPdo_23_Transmission_Type", "TPdo_24_Transmission_Type"}},
        {"mapping 14",
         Make<CPdoConfigurationParameters>(),
         family14,
         "CanOpen Pdo Mapping",
         34,
         {"RPDO_1_Sub_Index_0", "RPDO_1_Object_16", "TPDO_1_Sub_Index_0", "TPDO_1_Object_1"}},
        {"mapping 17", Make<CPdoConfigurationParameters>(), family17, "", 0, {}},
        {"mapping 19",
         Make<CPdoConfigurationParameters>(),
         family19,
         "CanOpen Pdo Mapping",
         32,
         {"RPDO_1_Object_1", "TPDO_1_Object_16"}},
        {"mapping 20",
         Make<CPdoConfigurationParameters>(),
         family20,
         "CanOpen Pdo Mapping",
         34,
         {"RPDO_1_Sub_Index_0", "TPDO_1_Sub_Index_0"}},
        // Plain levels from here: 12 and 13, 51 and 52, 54.
        {"history reset 12", Make<CEventUserHistoryResetData>(), "QVX300 4.0 0", "", 0, {}},
        {"history reset 13", Make<CEventUserHistoryResetData>(), "QVX300 5.0 0", "Reset Status History Events", 6, {}},
        {"network configuration 51", Make<CNetworkIOConfigurationParameters>(), "QVX300 1537.0 0", "", 0, {}},
        {"network configuration 52",
         Make<CNetworkIOConfigurationParameters>(),
         "QVX300 1792.0 0",
         "Network IO Configuration",
         4,
         {}},
        {"fault counters", Make<CFaultLogCountersData>(), "QVX300 2304.0 0", "", 0, {}},
        {"fault page", Make<CFaultLogPageData>(), "QVX300 2304.0 0", "", 0, {}},
        {"fault records", Make<CFaultLogData>(), "QVX300 2304.0 0", "", 0, {}},
        {"programmable status", Make<CProgrammableStatusParameters>(), "QVX300 2304.0 0", "", 0, {}},
        {"sincos", Make<CSinCosEncoder>(), "QVX300 2304.0 0", "", 0, {}},
        {"network analog inputs", Make<CNetworkAnalogInputValues>(), "QVX300 2304.0 0", "", 0, {}},
        {"network digital outputs", Make<CNetworkDigitalOutputValues>(), "QVX300 2304.0 0", "", 0, {}},
        {"network digital inputs", Make<CNetworkDigitalInputValues>(), "QVX300 2304.0 0", "", 0, {}},
        {"network analog outputs", Make<CNetworkAnalogOutputValues>(), "QVX300 2304.0 0", "", 0, {}},
    };
    uint32_t seed = 11;
    // The blocks that must write no key go into one file together.
    TempFolder keyless;
    CProjectIniFile keylessFile;
    keylessFile.Open(keyless.Path("keyless.kdf"));
    // Holds the keyless blocks until their common file has been saved, so that nothing the file
    // object may still refer to is gone by then.
    std::vector<std::unique_ptr<CParameterData>> keptAlive;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CParameterData> block = c.make();
        const uint32_t chosen = ApplyFirmware(*block, c.firmware);
        // The seed moves on by 7 for every case, so neighbouring cases do not use the same values.
        Fill(*block, seed += 7);
        if (c.keys == 0) {
            // The chosen level is not checked here: a block may have no layout for the firmware or
            // a layout without keys, and both must write nothing.
            EXPECT_TRUE(block->FormatTextEntries(keylessFile, kUnits));
            keptAlive.push_back(std::move(block));
            continue;
        }
        ASSERT_NE(chosen, 0u) << c.firmware;
        // A folder for each case, so a file left by an earlier case cannot be read by mistake.
        TempFolder folder;
        bool ran = false;
        const std::vector<std::string> keys = SavedKeys(folder, *block, ran);
        // Skipping leaves the whole test, so without Python it ends at the first case with keys.
        if (!ran)
            GTEST_SKIP() << "python3 is not installed: the independent INI reader was not run";
        // The exact count catches keys that are too many, which the sample below would not. The
        // list may be empty when this fails, hence the guard around front().
        ASSERT_EQ(keys.size(), c.keys) << (keys.empty() ? std::string() : keys.front());
        for (const std::string& line : keys)
            EXPECT_EQ(line.substr(0, line.find('\t')), c.section) << line;
        for (const std::string& key : c.someKeys)
            EXPECT_NE(std::find(keys.begin(), keys.end(), c.section + "\t" + key), keys.end()) << key;

        // Read back into a fresh block of the same firmware: every value
        // the file carries as it was saved.
        CProjectIniFile file;
        file.Open(folder.Path("blocks.kdf"));
        ASSERT_TRUE(file.Load());
        std::unique_ptr<CParameterData> reader = c.make();
        // The layout has to be in place before reading, because it tells the block which keys to
        // look for.
        ApplyFirmware(*reader, c.firmware);
        std::string messages;
        EXPECT_TRUE(reader->ReadTextEntries(file, messages, kUnits)) << messages;
        const std::map<uint32_t, uint64_t> read = projecttext::Values(*reader);
        const std::map<uint32_t, uint64_t> saved = projecttext::Values(*block);
        std::size_t compared = 0;
        for (const auto& [id, entry] : block->Entries()) {
            // A value without a key never reaches the file, so the fresh block cannot have it and
            // it is left out.
            if (entry.binding.keyNames.empty())
                continue;
            EXPECT_EQ(read.at(id), saved.at(id)) << std::hex << id;
            ++compared;
        }
        // Shows that the loop compared something, and that there is one value for each key found
        // in the file.
        EXPECT_EQ(compared, c.keys);
    }
    ASSERT_TRUE(keylessFile.Save().ok);
    bool ran = false;
    const std::vector<std::string> none = projecttext::IndependentKeys(keyless.Path("keyless.kdf"), ran);
    if (!ran)
        GTEST_SKIP() << "python3 is not installed: the independent INI reader was not run";
    // The message is built only when the check fails, and then the list has at least one element.
    EXPECT_TRUE(none.empty()) << none.front();
}

TEST(StatusAndPdoProjectText, TheHistoryResetKeysKeepTheirBlanks)
{
    TempFolder folder;
    CEventUserHistoryResetData block;
    ASSERT_NE(ApplyFirmware(block, "QVX300 5.0 0"), 0u);
    bool ran = false;
    const std::vector<std::string> keys = SavedKeys(folder, block, ran);
    if (!ran)
        GTEST_SKIP() << "python3 is not installed: the independent INI reader was not run";
    std::vector<std::string> expected;
    // The expected names come from the block's own layout, so the test compares what the layout
    // says with what Python finds in the file.
    for (const auto& [id, entry] : block.Entries())
        if (!entry.binding.keyNames.empty())
            expected.push_back("Reset Status History Events\t" + std::string(entry.binding.keyNames.front()));
    ASSERT_EQ(expected.size(), 6u);
    std::size_t blanks = 0;
    // The section name contains blanks itself, so the search starts at the tab and sees only the
    // key.
    for (const std::string& e : expected)
        blanks += e.find(' ', e.find('\t')) != std::string::npos ? 1 : 0;
    // If no key had a blank, the comparison below would say nothing about keeping them.
    EXPECT_GT(blanks, 0u);
    // Both lists are sorted because the order of the entries need not be the order of the keys in
    // the file.
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> found = keys;
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
}

}  // namespace
