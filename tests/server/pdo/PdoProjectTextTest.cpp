// The CANopen parameter, COB-ID and PDO blocks in a text project: written
// at family level 13, read back into fresh blocks, saved again byte for
// byte, and read by an independent INI reader.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "server/blocks/CanOpenParameters.h"
#include "server/blocks/CobIdControlParameters.h"
#include "server/blocks/PdoChangeParameters.h"
#include "server/blocks/PdoConfigurationParameters.h"
#include "server/blocks/TpdoTimerParameters.h"
#include "server/params/UnitScalingTable.h"
#include "server/projectfiles/ProjectIniFile.h"
#include "tests/server/projectfiles/TempFolder.h"

namespace {

// The tests take five parameter blocks through the text project format and back. Blocks bundles
// them with their layouts applied, since a block's sections and keys follow from its layout, and
// Save formats all five into one file. The first test saves, loads into a fresh bundle, compares
// values, saves again and compares the two files, then has a Python script list the same file. The
// second test loads a hand-written file whose values must be refused. No unit scaling is involved,
// so an empty table is passed throughout.
const UnitScalingTable kNoUnits{};

// Runs the Python script on the file and returns what it prints. ran is false only when the
// interpreter is not found, which lets the caller tell a missing tool from a failing script; the
// latter adds a marker text to the listing. The path is put in single quotes for the shell, so it
// must not contain one.
std::string IndependentListing(const std::string& path, bool& ran)
{
    ran = std::system("command -v '" QVX_PYTHON3 "' >/dev/null 2>&1") == 0;
    if (!ran)
        return {};
    const std::string command = "'" QVX_PYTHON3 "' '" QVX_READ_INI_SCRIPT "' '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    // The null test comes first, so a pipe that could not be opened skips the loop and is reported
    // below.
    for (std::size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    if (pipe == nullptr || ::pclose(pipe) != 0)
        out += "(the reader failed)";
    return out;
}

struct Blocks {
    CCanOpenParameters canOpen;
    CCobIdControlParameters cobIds;
    CTpdoTimerParameters timers;
    CPdoChangeParameters change;
    CPdoConfigurationParameters mapping;

    // The layouts of family level 13.
    Blocks()
    {
        // The level passed is the one a block's layout is registered under, not the family level
        // itself, which is why the numbers differ.
        canOpen.ApplySectionLayout(12, true);
        cobIds.ApplySectionLayout(10, true);
        timers.ApplySectionLayout(13, true);
        change.ApplySectionLayout(13, true);
        mapping.ApplySectionLayout(13, true);
    }
    // The order here is the order in which the blocks are written, so the byte comparison of two
    // saves relies on it. The pointers are valid only as long as this object.
    std::vector<CParameterData*> All() { return {&canOpen, &cobIds, &timers, &change, &mapping}; }
};

// Stops at the first block that cannot be formatted, before anything is written to disk.
bool Save(Blocks& blocks, const std::string& path)
{
    CProjectIniFile file;
    file.Open(path);
    for (CParameterData* block : blocks.All())
        if (!block->FormatTextEntries(file, kNoUnits))
            return false;
    return file.Save().ok;
}

TEST(PdoProjectText, SectionsRoundTripByteForByteAndReadIndependently)
{
    TempFolder folder;
    Blocks source;
    source.canOpen.modeOfOperation = 0xFD;  // -3 as its byte
    source.canOpen.canOptions = 3;
    source.canOpen.cyclicPeriodMantissa = 5;
    // The lowest value of a signed byte, to show that the sign survives the text.
    source.canOpen.cyclicPeriodExponent = -128;
    source.cobIds.rpdo1 = 0x201;
    // The two top bits are tried in different combinations: both here, bit 31 alone in rpdo25, bit
    // 30 alone in rpdo26 and neither in rpdo1.
    source.cobIds.tpdo26 = 0xC00001A5;
    source.cobIds.rpdo25 = 0x80000541;
    source.cobIds.rpdo26 = 0x40000305;
    // The remaining COB-IDs get a value that reading accepts, so that the whole block can be
    // expected to read without a refusal.
    for (uint32_t* w :
         {&source.cobIds.rpdo2, &source.cobIds.rpdo3, &source.cobIds.rpdo4, &source.cobIds.rpdo5, &source.cobIds.rpdo21,
          &source.cobIds.rpdo22, &source.cobIds.rpdo23, &source.cobIds.rpdo24, &source.cobIds.tpdo1,
          &source.cobIds.tpdo3, &source.cobIds.tpdo4, &source.cobIds.tpdo5, &source.cobIds.tpdo21,
          &source.cobIds.tpdo22, &source.cobIds.tpdo23, &source.cobIds.tpdo24, &source.cobIds.tpdo25})
        *w = 0x80000181;
    source.timers.tpdo1CycleTime = 250;
    source.change.valueReachedThreshold = 5000;
    source.mapping.objects[0] = 0x20010310;
    source.mapping.objectCount = 1;
    source.mapping.tpdo26TransmissionType = 200;
    ASSERT_TRUE(Save(source, folder.Path("pdo.kdf")));

    CProjectIniFile file;
    // A second file object loads from disk, so nothing can be carried over in memory from the
    // save.
    file.Open(folder.Path("pdo.kdf"));
    ASSERT_TRUE(file.Load());
    Blocks reader;
    for (CParameterData* block : reader.All()) {
        std::string messages;
        EXPECT_TRUE(block->ReadTextEntries(file, messages, kNoUnits)) << messages;
    }
    EXPECT_EQ(reader.canOpen.modeOfOperation, 0xFDu);
    EXPECT_EQ(reader.canOpen.canOptions, 3u);
    EXPECT_EQ(reader.canOpen.cyclicPeriodExponent, -128);
    EXPECT_EQ(reader.cobIds.tpdo26, 0xC00001A5u);
    EXPECT_EQ(reader.cobIds.rpdo26, 0x40000305u);
    EXPECT_EQ(reader.timers.tpdo1CycleTime, 250u);
    EXPECT_EQ(reader.change.valueReachedThreshold, 5000u);
    EXPECT_EQ(reader.mapping.objects[0], 0x20010310u);
    EXPECT_EQ(reader.mapping.tpdo26TransmissionType, 200u);
    ASSERT_TRUE(Save(reader, folder.Path("again.kdf")));
    // This also covers the values that are not compared one by one above.
    EXPECT_EQ(folder.Read("again.kdf"), folder.Read("pdo.kdf"));

    bool ran = false;
    const std::string listing = IndependentListing(folder.Path("pdo.kdf"), ran);
    // By now the round trip has been checked, so without Python only the independent listing is
    // left out.
    if (!ran)
        GTEST_SKIP() << "python3 is not installed: the independent INI reader was not run";
    // Keys are compared as they stand in the file, including the spelling Value_Reached_Theshold.
    // The line end added below makes the whole key match, not just its beginning.
    for (const char* line : {"CanOpen Mode Of Operation\tMode_Of_Operation", "CanOpen Mode Of Operation\tCan_Options",
                             "CanOpen Mode Of Operation\tCyclic_Period_Exponent", "CanOpen Commands\tRpdo 1",
                             "CanOpen Commands\tRpdo 26", "CanOpen Commands\tTpdo 26", "TPDO Timers\tTPDO_1_Cycle_Time",
                             "TPDO Change\tValue_Reached_Theshold", "CanOpen Tpdo 26 Mapping\tObject_Count"})
        EXPECT_NE(listing.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << listing;
}

TEST(PdoProjectText, RefusedValuesKeepTheBlock)
{
    TempFolder folder;
    // 384 is 0x180 and 1073742209 is 0x40000181, which has bit 30 set. The exponent of 1 is
    // refused as well.
    folder.Write("bad.kdf", "[CanOpen Mode Of Operation]\r\nCyclic_Period_Exponent=1\r\n"
                            "[CanOpen Commands]\r\nRpdo 1=384\r\nTpdo 1=1073742209\r\n");
    CProjectIniFile file;
    file.Open(folder.Path("bad.kdf"));
    ASSERT_TRUE(file.Load());
    CCanOpenParameters canOpen;
    canOpen.ApplySectionLayout(12, true);
    std::string messages;
    EXPECT_FALSE(canOpen.ReadTextEntries(file, messages, kNoUnits));
    // -3 is what a fresh block holds; the refused 1 has not replaced it.
    EXPECT_EQ(canOpen.cyclicPeriodExponent, -3);
    CCobIdControlParameters cobIds;
    cobIds.ApplySectionLayout(7, true);  // layout C: no bit 30
    EXPECT_FALSE(cobIds.ReadTextEntries(file, messages, kNoUnits));
    EXPECT_EQ(cobIds.rpdo1, 0u);  // 0x180
    EXPECT_EQ(cobIds.tpdo1, 0u);  // 0x40000181
}

}  // namespace
