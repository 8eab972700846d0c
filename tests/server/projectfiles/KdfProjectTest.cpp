// Text projects through the store: a project of every block round trips
// byte for byte and an independent INI reader sees its sections and keys;
// broken projects fail with their log lines and leave the store as it was;
// the header sections as the writer puts them out.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TempFolder.h"
#include "TestProjectStore.h"
#include "server/blocks/CommutationParameters.h"
#include "server/projectfiles/KdfProjectReader.h"
#include "server/projectfiles/KdfProjectWriter.h"
#include "tests/server/blocks/BlockLevels.h"

namespace {

// The text is built once and kept in a function-local static, so the returned reference stays
// valid for the whole run. The same text is the version a filled store applies and the
// Config_Version value that the wrong-version case looks for in the saved file.
const std::string& Version()
{
    static const std::string text = FirmwareTextOfLevel(53);
    return text;
}

// A store whose blocks hold values of their own, among them texts that
// carry the characters of the file's own syntax.
std::unique_ptr<CTestProjectStore> FilledStore()
{
    // EXPECT is used here because ASSERT macros return without a value and so do not compile in a
    // function that returns the store. A firmware version that is not accepted therefore marks the
    // test as failed, but the filling goes on.
    auto s = std::make_unique<CTestProjectStore>();
    EXPECT_EQ(s->ApplyFirmwareVersion(Version(), false), 1);
    s->projectVersion = Version();
    // The round trip depends on this number: a peak current of 400 in the header makes the
    // reopened store scale with 40.0, and its cell 7 is then expected to be 0.5 / 40.0.
    s->PowerBoard().ratedPeakCurrent = 400;
    s->PowerBoard().ratedContinuousCurrent = 200;
    s->PowerBoard().busOverVoltage = 4000;
    s->PowerBoard().internalShuntInductance = 12;
    s->PowerBoard().internalShuntRegulatorMaximumFrequency = 0;
    s->PowerBoard().name = "PB-400 [rev;2]";
    s->PowerBoard().serialNumber = " 12=34";
    s->ControlBoard().boardName = "CB \"one\"";
    s->ControlBoard().productName = "line\nbreak";
    s->Firmware().bootLoaderVersion = "BootLoader 2.0.1";
    s->Firmware().fpgaVersion = "Config 5.1";
    s->Firmware().firmwareVersion = Version();
    s->Firmware().microBlazeVersion = "MB 1";
    s->Firmware().motionEngineVersion = 7;
    s->Firmware().motionEngineProgramPageSize = 256;
    for (uint32_t i = 0; i < CDriveConfigurationData::kSlotCount; ++i)
        s->DriveConfiguration().slots[i] = i % 5;
    // Sources that the control-loop rules accept (in either layout), and a
    // commutation mode that suits its synchronization mode.
    const std::pair<uint32_t, uint32_t> sources[] = {
        {0x00, 27}, {0x01, 0},  {0x02, 27}, {0x03, 4}, {0x04, 0}, {0x05, 0},  {0x06, 7},
        {0x07, 0},  {0x08, 0},  {0x09, 0},  {0x0A, 0}, {0x0B, 0}, {0x0C, 0},  {0x0D, 2},
        {0x0E, 0},  {0x0F, 31}, {0x12, 0},  {0x13, 4}, {0x17, 7}, {0x1B, 27}, {0x27, 0}};
    for (const auto& [code, value] : sources)
        s->DriveConfiguration().SetRawValue(0x2F0000 + code, value, s->UnitScaling());
    s->At<CCommutationParameters>(0x0B).commutationMode = 1;
    s->NextGearRatio().inputCount = 3;
    s->NextGearRatio().signedOutputCount = -7;
    // Every word holds its own index, so two words swapped on the way through the file would show
    // up as a difference.
    for (uint32_t i = 0; i < CFunctionalityIdValues::kWordCount; ++i)
        s->Functionality().words[i] = i;
    // The length 6 has to be given: built from the bare literal, the string would end at the NUL
    // and hold four characters, and the test would no longer cover a NUL inside a value. The index
    // is the member's id less kRangeS32, where the probe's ids start.
    s->Probe().text[CTextProbeBlock::kText - CTextProbeBlock::kRangeS32] = std::string("a\r\nb\0c", 6);
    s->Probe().text[CTextProbeBlock::kLongText - CTextProbeBlock::kRangeS32] = " [Firmware]\n;x=\"y\" \\";
    // 0.1 has no exact binary form and is later compared with EXPECT_EQ, so the text in the file
    // must carry enough digits to give back the same double.
    s->Probe().d[CTextProbeBlock::kPlainD - CTextProbeBlock::kRangeS32] = 0.1;
    // The cast keeps the low eight bits: index 1 gives 7, and index 37 gives 259, stored as 3. A
    // later test relies on byte 1 being 7.
    for (std::size_t i = 0; i < kAutoCommutationSize; ++i)
        s->autoCommutation[i] = static_cast<uint8_t>(i * 7);
    return s;
}

// Fills a new container from the store and then writes it to disk; if the filling fails, its
// messages are returned and the file on disk is not touched. The container must be new for each
// save, because setting a value appends a line and the first line wins on lookup, so a reused one
// would keep old values. The last argument, 0, saves without the check for an update.
ProjectResult Save(IKdfProjectStore& store, const std::string& path)
{
    CProjectIniFile file;
    file.Open(path);
    ProjectResult written = SaveKdfProject(store, file, 0);
    if (!written.ok)
        return written;
    return file.Save();
}

// The container is handed over with a path but not loaded; OpenKdfProject does the loading itself.
// That is how a failed load can end up in the messages and in the log next to the project.
ProjectResult Open(IKdfProjectStore& store, const std::string& path)
{
    CProjectIniFile file;
    file.Open(path);
    return OpenKdfProject(store, file);
}

// "section<TAB>key" for every key of the file, as our container reads it.
std::string OurKeys(const std::string& path)
{
    CProjectIniFile file;
    file.Open(path);
    file.Load();
    std::string out;
    for (const std::string& section : file.SectionNames()) {
        std::vector<std::string> lines;
        file.HasSection(section, lines);
        // A key that two blocks write has two lines; a reader lists it once.
        std::set<std::string> listed;
        // The key is the text before the first '=', so "K=1" in section S gives "S", a tab and
        // "K". A line without '=' is listed whole, since substr accepts npos as its length. The
        // set starts empty for each section, so the same key in two sections is listed twice.
        for (const std::string& line : lines)
            if (listed.insert(line.substr(0, line.find('='))).second)
                out += section + "\t" + line.substr(0, line.find('=')) + "\n";
    }
    return out;
}

// The same as Python's configparser sees it; empty when python3 is absent.
std::string IndependentKeys(const std::string& path, bool& ran)
{
    // The shell looks for the interpreter first, with its output thrown away, so that a machine
    // without python3 is told apart from a reader that ran and failed. The caller must look at
    // `ran` before it uses the text, as an empty result alone does not say which it was.
    ran = std::system("command -v '" QVX_PYTHON3 "' >/dev/null 2>&1") == 0;
    if (!ran)
        return {};
    const std::string command = "'" QVX_PYTHON3 "' '" QVX_READ_INI_SCRIPT "' '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    // A pipe that did not open or a reader that ended with an error adds a line that our own
    // listing does not have. The comparison then fails instead of passing on output that was cut
    // short.
    if (pipe == nullptr || ::pclose(pipe) != 0)
        out += "(the reader failed)";
    return out;
}

// The line a log block starts with: "\r\n;MM/DD/YY HH:MM:SS\r\n".
constexpr std::string_view kDateLine = "\r\n;00/00/00 00:00:00\r\n";

// A '0' in kDateLine stands for any digit, and the other characters must match exactly. Just the
// shape is checked: "99/99/99 99:99:99" would pass too. The size is compared first, so that the
// loop can index both texts with the same counter.
bool IsDateLine(std::string_view text)
{
    if (text.size() != kDateLine.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kDateLine[i] == '0' ? !digit : text[i] != kDateLine[i])
            return false;
    }
    return true;
}

// Lines sorted, so that two listings compare whatever their section order.
std::vector<std::string> Sorted(const std::string& text)
{
    std::vector<std::string> lines;
    // The last line may lack its line feed: `end` is then npos, substr takes the rest of the text,
    // and `at` is set to the size to end the loop. "b\na\n" gives "a", "b", with no empty line
    // after the final line feed.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(KdfProject, OpenSaveOpenIsByteIdenticalAndReadableByAnotherReader)
{
    TempFolder folder;
    auto original = FilledStore();
    ProjectResult saved = Save(*original, folder.Path("first.kdf"));
    ASSERT_TRUE(saved.ok) << saved.messages;
    const std::string first = folder.Read("first.kdf");
    // The names with a leading "\r" are the sections that the writer puts after a lone carriage
    // return; the search text holds it, so losing that byte fails here.
    for (const char* section :
         {"[Drive Configuration Parameters]", "[Drive Parameters Section]", "[Drive Connection Section]",
          "[Control Loops Configuration Section]", "[Commutation Section]", "\r[Powerboard Section]",
          "[Controlboard Section]", "\r[Functionality ID Values]", "\r[Additional Data]", "[Firmware]",
          "[Next Gear Ratio]", "[Drive Signature Parameters]", "[Other Probe]", "[Text Probe]"})
        EXPECT_NE(first.find(std::string(section) + "\r\n"), std::string::npos) << section;

    CTestProjectStore opened;
    // The store starts at another level than the project's, so the checks below pass only if the
    // open takes the version from the file before it reads the values.
    opened.ApplyFirmwareVersion(FirmwareTextOfLevel(20), false);
    ProjectResult read = Open(opened, folder.Path("first.kdf"));
    ASSERT_TRUE(read.ok) << read.messages;
    EXPECT_FALSE(folder.Exists("first.log"));
    EXPECT_EQ(opened.projectVersion, Version());
    EXPECT_EQ(opened.projectFormat, 0u);
    EXPECT_EQ(opened.PowerBoard().name, "PB-400 [rev;2]");
    EXPECT_EQ(opened.PowerBoard().serialNumber, " 12=34");
    EXPECT_EQ(opened.PowerBoard().ratedPeakCurrent, 400u);
    EXPECT_EQ(opened.PowerBoard().internalShuntInductance, 12);
    EXPECT_DOUBLE_EQ(opened.cells[7], 0.5 / 40.0) << "the peak-current factor follows the header";
    EXPECT_EQ(opened.projectHeader.powerBoardName, "PB-400 [rev;2]");
    EXPECT_EQ(opened.ControlBoard().boardName, "CB \"one\"");
    EXPECT_EQ(opened.ControlBoard().productName, "line\nbreak");
    EXPECT_EQ(opened.Firmware().motionEngineProgramPageSize, 256u);
    EXPECT_EQ(opened.NextGearRatio().signedOutputCount, -7);
    EXPECT_EQ(opened.Probe().text[CTextProbeBlock::kText - CTextProbeBlock::kRangeS32], std::string("a\r\nb\0c", 6));
    EXPECT_EQ(opened.Probe().d[CTextProbeBlock::kPlainD - CTextProbeBlock::kRangeS32], 0.1);
    EXPECT_TRUE(opened.autoCommutationFromProject);
    // The last byte is left out of the comparison, because a save can put a check byte there in
    // place of the stored one, as HeaderSectionsAsWritten shows.
    EXPECT_TRUE(std::equal(opened.autoCommutation.begin(), opened.autoCommutation.end() - 1,
                           original->autoCommutation.begin()));

    ASSERT_TRUE(Save(opened, folder.Path("second.kdf")).ok);
    EXPECT_EQ(folder.Read("second.kdf"), first);
    // This store has had no version applied, unlike `opened`, which began at level 20. The same
    // bytes from both show that the saved text does not depend on what the store was set to before
    // the open.
    CTestProjectStore again;
    ASSERT_TRUE(Open(again, folder.Path("second.kdf")).ok);
    ASSERT_TRUE(Save(again, folder.Path("third.kdf")).ok);
    EXPECT_EQ(folder.Read("third.kdf"), first);

    bool ran = false;
    const std::string independent = IndependentKeys(folder.Path("first.kdf"), ran);
    // The skip stands at the end so that the round trip has been checked in full even where
    // python3 is absent.
    if (!ran)
        GTEST_SKIP() << "python3 is not installed: the independent INI reader was not run";
    EXPECT_EQ(Sorted(independent), Sorted(OurKeys(folder.Path("first.kdf"))));
}

// The board sections are the drive's, written back as they were read: a
// number there that its field cannot hold opens with a line in the log (as
// a refused value's) and goes back into the next save as it was read; one it
// holds opens and saves without a word.
TEST(KdfProject, ABoardValueItsFieldCannotHoldIsLoggedAndWrittenBackAsRead)
{
    TempFolder folder;
    auto original = FilledStore();
    original->ControlBoard().digitalInputs = 12;
    ASSERT_TRUE(Save(*original, folder.Path("board.kdf")).ok);
    const std::string saved = folder.Read("board.kdf");
    const std::string key = "Number_of_Digital_Inputs=";
    const std::size_t at = saved.find(key + "12\r\n");
    ASSERT_NE(at, std::string::npos);
    // 4294967296 is 2^32, one more than 32 unsigned bits can hold, and the 10000 nines are far
    // beyond any integer type while still under the container's line limit. 70000 needs more than
    // 16 bits and is still accepted. "0040" is read as the number 40 and so is saved without its
    // leading zeros.
    const struct {
        std::string value;
        bool logged;
    } cases[] = {
        {std::string(10000, '9'), true},
        {"4294967296", true},
        {"70000", false},
        {"0040", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.substr(0, 20));
        std::string edited = saved;
        // `at` is where the key starts, so the value begins key.size() further on; the 2 is the
        // length of the "12" that was saved.
        edited.replace(at + key.size(), 2, c.value);
        folder.Write("edited.kdf", edited);
        // Opening a project appends to an existing log, so a log left by the previous case would
        // make the Exists check true for a value that should pass without a word.
        std::filesystem::remove(folder.Path("edited.log"));
        CTestProjectStore opened;
        const ProjectResult read = Open(opened, folder.Path("edited.kdf"));
        // The open succeeds even for the logged values: a board value out of range is reported but
        // does not refuse the project. The messages are cut to 200 characters because one case
        // carries 10000 digits.
        ASSERT_TRUE(read.ok) << read.messages.substr(0, 200);
        const std::string line = "Controlboard Section: \"" + key + c.value + "\",Out of range(0 - 2147483647)";
        EXPECT_EQ(folder.Exists("edited.log"), c.logged);
        if (c.logged) {
            EXPECT_NE(folder.Read("edited.log").find(line), std::string::npos);
            EXPECT_NE(read.messages.find(line), std::string::npos);
        }
        ASSERT_TRUE(Save(opened, folder.Path("again.kdf")).ok);
        const std::string again = folder.Read("again.kdf");
        const std::string written = c.value == "0040" ? "40" : c.value;
        EXPECT_NE(again.find("\r\n" + key + written + "\r\n"), std::string::npos) << "written back as read";
        // Once the member holds another value (the drive's), that is what a
        // save writes.
        opened.ControlBoard().digitalInputs = 16;
        ASSERT_TRUE(Save(opened, folder.Path("drive.kdf")).ok);
        EXPECT_NE(folder.Read("drive.kdf").find("\r\n" + key + "16\r\n"), std::string::npos);
    }
}

TEST(KdfProject, BrokenProjectsFailWithTheirLogLinesAndLeaveTheStore)
{
    TempFolder folder;
    auto source = FilledStore();
    ASSERT_TRUE(Save(*source, folder.Path("good.kdf")).ok);
    const std::string good = folder.Read("good.kdf");
    // Replaces the first occurrence only. If the text is not found, the test is marked as failed
    // and the good project is returned unchanged, since a lambda that returns a string cannot use
    // ASSERT.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const std::string header = "Drive Configuration Parameters: parameter ";
    // With the header section gone, the reader reports its keys one by one, so the keys here must
    // stay in the order in which it looks them up.
    std::string headerMissing;
    for (const char* key :
         {"Config_Version", "Rated_Peak_Current", "Rated_Continuous_Current", "Bus_Over_Voltage", "Bus_Under_Voltage",
          "Max_Switching_Freq", "Rated_Shunt_Power", "Internal_Shunt_Resistance", "Internal_Shunt_Inductance",
          "Max_Shunt_Freq", "Internal_Shunt_Max_Cont_Current", "Shunt_Configuration", "Controlboard", "Powerboard"})
        headerMissing += header + "\"" + key + "\" was not found.\n";
    // The cut leaves "Bootl" as the last line, five characters into the key and without '='.
    // Bootloader and the Firmware keys after it are therefore missing, and so are the sections
    // that would have followed, which the log names one by one.
    const std::size_t cut = good.find("Bootloader=") + 5;
    const std::string overlong(CProjectIniFile::kMaxLineLength + 10, 'x');
    std::string garbage;
    // The seed is fixed, so the bytes are the same in every run and a failure can be repeated. The
    // arithmetic is unsigned and wraps by definition; bits 16 to 23 are taken because the low bits
    // of such a generator repeat after short periods.
    for (uint32_t i = 0, x = 12345; i < 4000; ++i, x = x * 1103515245u + 12345u)
        garbage += static_cast<char>((x >> 16) & 0xFF);

    struct Case {
        const char* name;
        std::string content;
        std::string log;  // the messages after the date line; a prefix when `prefixOnly`
        bool prefixOnly;
    };
    const Case cases[] = {
        {"bad header", replaced("[Drive Configuration Parameters]", "Drive Configuration Parameters]"), headerMissing,
         true},
        {"wrong version", replaced("Config_Version=" + Version(), "Config_Version=NOT A DRIVE 9.9"),
         header + "\"Config_Version\" unknown version.\n", false},
        {"garbage", garbage, header + "\"Config_Version\" was not found.\n", true},
        {"truncated", good.substr(0, cut),
         "Firmware: parameter \"Bootloader\" was not found.\n"
         "Firmware: parameter \"FPGA\" was not found.\n"
         "Firmware: parameter \"Main\" was not found.\n"
         "Text Probe was not found.\n"
         "Other Probe was not found.\n"
         "Pwm And Direction Input Parameters was not found.\n"
         "Cam Configuration was not found.\n"
         "Cam Table Entry One was not found.\n"
         "BiQuad Filter Parameters was not found.\n"
         "Next Gear Ratio was not found.\n"
         "Voltage Mode Parameters was not found.\n"
         "Drive Signature Parameters was not found.\n"
         "Motion Engine Configuration was not found.\n"
         "Jog Parameters was not found.\n"
         "Network IO Configuration was not found.\n"
         "Programmable limit Switch was not found.\n",
         false},
        {"oversized line", replaced("[Next Gear Ratio]\r\n", "[Next Gear Ratio]\r\n" + overlong + "\r\n"),
         "Line " + std::to_string(std::count(good.begin(), good.begin() + good.find("[Next Gear Ratio]"), '\n') + 2) +
             " of the project file is longer than 1048576 characters and was skipped.\n",
         false},
        {"section header inside a value", replaced("Input_Count=3", "Input_Count=3[Firmware]"),
         "Next Gear Ratio: \"Input_Count=3[Firmware]\",Invalid character in value.\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ".kdf";
        folder.Write(name, c.content);

        auto store = FilledStore();
        // These values differ from what the good project would bring, so anything taken over from
        // a broken one would show. They are set before before.kdf is saved, which makes that file
        // the reference for the comparison at the end.
        store->spoolerPollingInterval = 55;
        store->projectFormat = 1;
        store->projectVersion = "TK 3.1";  // a version other than the one the store applies
        ASSERT_TRUE(Save(*store, folder.Path("before.kdf")).ok);
        // The store is moved to a third level before the open. If the failed open applied the
        // project's version, or did not put the old one back, the version and the level noted here
        // would no longer match.
        store->ApplyFirmwareVersion(FirmwareTextOfLevel(30), false);
        const std::string version = store->currentVersion;
        const uint32_t gearLevel = store->LevelOf(0x5F);

        const ProjectResult result = Open(*store, folder.Path(name));
        EXPECT_FALSE(result.ok);
        if (c.prefixOnly)
            EXPECT_EQ(result.messages.substr(0, c.log.size()), c.log);
        else
            EXPECT_EQ(result.messages, c.log);

        // The log holds a date line and the messages, as Windows text.
        std::string expectedLog = result.messages;
        // After the insert, `at` points to the new carriage return and at + 1 to the line feed, so
        // the search goes on at + 2. A step of one would find the same line feed again and never
        // end. "a\nb" becomes "a\r\nb", and the next search starts at the b.
        for (std::size_t at = 0; (at = expectedLog.find('\n', at)) != std::string::npos; at += 2)
            expectedLog.insert(at, "\r");
        const std::string log = folder.Read(std::string(c.name) + ".log");
        ASSERT_TRUE(IsDateLine(log.substr(0, kDateLine.size()))) << log.substr(0, kDateLine.size());
        EXPECT_EQ(log.substr(kDateLine.size()), expectedLog);

        // Nothing of the project reached the store.
        EXPECT_EQ(store->spoolerPollingInterval, 55);
        EXPECT_EQ(store->projectFormat, 1u);
        EXPECT_EQ(store->currentVersion, version);
        EXPECT_EQ(store->LevelOf(0x5F), gearLevel);
        // The store goes back to the version that before.kdf was saved with; at level 30 the two
        // files could differ without the failed open having changed a thing.
        store->ApplyFirmwareVersion(Version(), false);
        ASSERT_TRUE(Save(*store, folder.Path("after.kdf")).ok);
        EXPECT_EQ(folder.Read("after.kdf"), folder.Read("before.kdf"));
    }

    // A second failed open adds a second dated block.
    CTestProjectStore store;
    const std::string once = folder.Read("wrong version.log");
    EXPECT_FALSE(Open(store, folder.Path("wrong version.kdf")).ok);
    const std::string twice = folder.Read("wrong version.log");
    EXPECT_EQ(twice.substr(0, once.size()), once);
    // The two blocks may carry different times, so the second is checked by its size alone. This
    // works because the date line has a fixed width and the same project gives the same messages.
    EXPECT_EQ(twice.size(), 2 * once.size());
}

TEST(KdfProject, HeaderSectionsAsWritten)
{
    struct Case {
        const char* name;
        uint32_t release;
        int32_t checkForUpdate;
        const char* projectVersion;
        const char* configVersion;  // "" for the current version
        uint8_t lastByte;           // of Ctn_Data
    };
    // The record's bytes 0, 1, ... sum to 216 * 215 / 2 = 23220 = 0x5AB4.
    const Case cases[] = {
        {"old release: check byte", 0x500, 0, "tk 3.1", "TK 3.1", 0xB4},
        {"new release: kept byte", 0x501, 0, "", "", 0x99},
        {"check for update", 0x501, 1, "tk 3.1", "", 0x99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestProjectStore store;
        store.ApplyFirmwareVersion(Version(), false);
        store.Firmware().releaseNumber = c.release;
        store.Firmware().firmwareVersion = Version();
        // The two 0xFF bytes at the end are expected to be gone from the file, where the line
        // reads "Bootloader=BL 1".
        store.Firmware().bootLoaderVersion = std::string("BL 1\xFF\xFF", 6);
        store.Firmware().fpgaVersion.clear();
        store.Firmware().microBlazeVersion.clear();
        store.projectVersion = c.projectVersion;
        for (std::size_t i = 0; i < kAutoCommutationSize; ++i)
            store.autoCommutation[i] = static_cast<uint8_t>(i);
        store.autoCommutation.back() = 0x99;
        CProjectIniFile file;
        // The container has no path here; the sections are looked up in memory and nothing is
        // written to disk.
        ASSERT_TRUE(SaveKdfProject(store, file, c.checkForUpdate).ok);
        std::string value;
        ASSERT_TRUE(file.GetValue("Drive Configuration Parameters", "Config_Version", value));
        EXPECT_EQ(value, std::string(c.configVersion).empty() ? store.currentVersion : c.configVersion);
        // The flag doubles as the expected count: one migration with the check for an update, none
        // without it.
        EXPECT_EQ(store.migrations, c.checkForUpdate);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(file.GetByteArray("Additional Data", "Ctn_Data", bytes, 1000));
        ASSERT_EQ(bytes.size(), kAutoCommutationSize + 1);
        EXPECT_EQ(bytes.back(), c.lastByte);
        std::vector<std::string> lines;
        ASSERT_TRUE(file.HasSection("Firmware", lines));
        // A text that is empty still gets its line, "FPGA=" and "MicroBlaze=", so that the key is
        // present when the project is read again.
        EXPECT_EQ(lines, (std::vector<std::string>{"Bootloader=BL 1", "FPGA=", "Main=" + Version(), "MicroBlaze=",
                                                   "Motion Engine Version=0", "Motion Engine Program Page Size=0"}));
        EXPECT_EQ(store.currentVersion, Version()) << "the store's own layouts are restored";
    }
}

TEST(KdfProject, LibrarySettingsAndShortRecordsOnASuccessfulOpen)
{
    TempFolder folder;
    auto source = FilledStore();
    ASSERT_TRUE(Save(*source, folder.Path("good.kdf")).ok);
    const std::string good = folder.Read("good.kdf");
    const std::size_t ctn = good.find("Ctn_Data=");
    // Everything from the key up to its line end is replaced by a record of two bytes; the rest of
    // the project stays as saved.
    const std::string shortRecord = good.substr(0, ctn) + "Ctn_Data=0102" + good.substr(good.find("\r\n", ctn));
    struct Case {
        const char* name;
        std::string content;
        std::string settings;
        int32_t interval;
    };
    // The settings are taken from "Lib" only when the section is complete. With one key or more
    // missing, the defaults stand whole, so even the given Port=COM4 is not used. The interval
    // tells the cases apart: -1 without Interface, 20 when Interface is there but other keys are
    // not, and the file's 45 when all are present.
    const Case cases[] = {
        {"no Lib", good, "-0 -COM1 -9600 -50 -20 -20 -c:\\", -1},
        {"Lib without Interface", good + "[Lib]\r\nPort=COM4\r\n", "-0 -COM1 -9600 -50 -20 -20 -c:\\", -1},
        {"Lib with a key missing", good + "[Lib]\r\nInterface=3\r\nPort=COM4\r\n", "-0 -COM1 -9600 -50 -20 -20 -c:\\",
         20},
        {"Lib whole",
         good + "[Lib]\r\nInterface=3\r\nPort=COM4\r\nBaudRate=115200\r\nPVT_Step_Size=10\r\n"
                "Lib_Polling_Interval=30\r\nSpooler_Polling_Interval=45\r\nNetwork_File_Path=d:\\net\\a.xml\r\n",
         "-3 -COM4 -115200 -10 -30 -45 -d:\\net\\a.xml", 45},
        {"short record", shortRecord, "-0 -COM1 -9600 -50 -20 -20 -c:\\", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("p.kdf", c.content);
        CTestProjectStore store;
        // The record is filled with 0xEE first, so the zeros expected after a short record prove
        // that the open clears the bytes the file does not give.
        store.autoCommutation.fill(0xEE);
        const ProjectResult result = Open(store, folder.Path("p.kdf"));
        ASSERT_TRUE(result.ok) << result.messages;
        EXPECT_EQ(store.librarySettings, c.settings);
        EXPECT_EQ(store.spoolerPollingInterval, c.interval);
        const AutoCommutationBytes& record = store.autoCommutation;
        if (c.content == shortRecord) {
            EXPECT_EQ(record[0], 1);
            EXPECT_EQ(record[1], 2);
            EXPECT_TRUE(std::all_of(record.begin() + 2, record.end(), [](uint8_t b) { return b == 0; }));
        } else {
            EXPECT_EQ(record[1], 7);
        }
    }
    // A saved project has no "Lib" section.
    CTestProjectStore store;
    // The index 3 is the "Lib whole" case; a case added before it would change which project is
    // opened here. The result must equal the project without the section, byte for byte.
    folder.Write("lib.kdf", cases[3].content);
    ASSERT_TRUE(Open(store, folder.Path("lib.kdf")).ok);
    ASSERT_TRUE(Save(store, folder.Path("saved.kdf")).ok);
    EXPECT_EQ(folder.Read("saved.kdf"), good);
}

TEST(KdfProject, VersionNumbersAndLogNames)
{
    struct Numbers {
        const char* text;
        std::array<uint32_t, 4> words;  // 0x2C000A, 0x2C0009, 0x2C000B, 0x2C000C
    };
    // All four numbers are needed: with three, or with a first word that is no number, the fields
    // keep the 9 they were given beforehand. A fifth number is ignored.
    const Numbers numbers[] = {
        {"1 1536 3 7", {1, 1536, 3, 7}},
        {"1 1536 3", {9, 9, 9, 9}},
        {"TK 1 2 3", {9, 9, 9, 9}},
        {"1 2 3 4 5", {1, 2, 3, 4}},
    };
    for (const Numbers& n : numbers) {
        SCOPED_TRACE(n.text);
        CTestProjectStore store;
        store.Firmware().word0A = store.Firmware().releaseNumber = store.Firmware().variant = store.Firmware().word0C =
            9;
        ParseConfigVersionNumbers(store, n.text);
        EXPECT_EQ((std::array<uint32_t, 4>{store.Firmware().word0A, store.Firmware().releaseNumber,
                                           store.Firmware().variant, store.Firmware().word0C}),
                  n.words);
    }
    // The extension is looked for in the last part of the path and in any case of letters, so a
    // folder named old.kdf is left alone and p.KDF becomes p.log. In "p.kdf.bak" the last
    // extension is the one replaced, and a file named just ".kdf" counts as having none, so ".log"
    // is added.
    const std::pair<const char*, const char*> names[] = {
        {"/data/p.kdf", "/data/p.log"},
        {"/data/old.kdf/p.KDF", "/data/old.kdf/p.log"},
        {"/data/old.kdf/p", "/data/old.kdf/p.log"},
        {"p.kdf.bak", "p.kdf.log"},
        {"/data/.kdf", "/data/.kdf.log"},
    };
    for (const auto& [project, log] : names)
        EXPECT_EQ(ProjectLogName(project), log);
}

}  // namespace
