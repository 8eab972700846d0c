// The project container: the bytes it saves, the lines it loads back, its
// lookups and byte arrays, the names it refuses, and saving by replacement.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "TempFolder.h"
#include "server/projectfiles/ProjectIniFile.h"

namespace {

std::vector<std::string> SectionLines(const CProjectIniFile& file, const std::string& name)
{
    std::vector<std::string> lines;
    if (!file.HasSection(name, lines))
        lines.push_back("(no section)");
    return lines;
}

using Lines = std::vector<std::string>;

TEST(ProjectIniFile, SavesKnownSectionsInOrderWithBannersAndCrLf)
{
    TempFolder folder;
    CProjectIniFile file;
    file.Open(folder.Path("layout.kdf"));
    file.SaveWithBanners();
    file.SetValue("zeta", "z", "1");
    file.SetValue("Access Control", "A", "1");
    file.SetValue("Functionality ID Values", "F0", "1");
    file.SetValue("Controlboard Section", "Name", "C");
    file.SetValue("Powerboard Section", "Name", "P");
    file.SetValue("Drive Configuration Parameters", "Config_Version", "X");
    file.AddSection("Firmware");  // no lines: not written
    ASSERT_TRUE(file.Save().ok);

    const std::string expected = "[Drive Configuration Parameters]\r\nConfig_Version=X\r\n\r\n"
                                 ";******************************************;\r\n"
                                 ";* BEGIN READ-ONLY SECTIONS - DO NOT EDIT *;\r\n"
                                 ";******************************************;\r\n"
                                 "\r[Powerboard Section]\r\nName=P\r\n\r\n"
                                 "[Controlboard Section]\r\nName=C\r\n\r\n"
                                 "\r;**************************;\r\n"
                                 ";* END READ-ONLY SECTIONS *;\r\n"
                                 ";**************************;\r\n\r\n"
                                 ";**************************************************;\r\n"
                                 ";* BEGIN INTERNAL USE ONLY SECTIONS - DO NOT EDIT *;\r\n"
                                 ";**************************************************;\r\n"
                                 "\r[Functionality ID Values]\r\nF0=1\r\n\r\n"
                                 "\r;**********************************;\r\n"
                                 ";* END INTERNAL USE ONLY SECTIONS *;\r\n"
                                 ";**********************************;\r\n\r\n"
                                 "[Access Control]\r\nA=1\r\n\r\n"
                                 "[zeta]\r\nz=1\r\n\r\n";
    EXPECT_EQ(folder.Read("layout.kdf"), expected);

    // Saving is repeatable and reads back to the same sections.
    ASSERT_TRUE(file.Save().ok);
    EXPECT_EQ(folder.Read("layout.kdf"), expected);
    CProjectIniFile again;
    again.Open(folder.Path("layout.kdf"));
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(SectionLines(again, "Powerboard Section"), Lines{"Name=P"});
    EXPECT_EQ(SectionLines(again, "Functionality ID Values"), Lines{"F0=1"});
    EXPECT_EQ(SectionLines(again, "zeta"), Lines{"z=1"});
    EXPECT_EQ(SectionLines(again, "Additional Data"), Lines{"(no section)"});
}

TEST(ProjectIniFile, LoadsSectionLinesOnly)
{
    TempFolder folder;
    folder.Write("in.kdf", "text before any section\r\n"
                           "Key=dropped\r\n"
                           "[Motor Parameters Section]\r\n"
                           "A=1\r\n"
                           "\r\n"
                           "B=2\r\n"
                           "; a comment\r\n"
                           "C=[Firmware];y\r\n"
                           "\r;a comment after a lone CR\r\n"
                           "\r[Firmware]\r\n"
                           "Main=1\r\n"
                           "[Firmware]\n"
                           "Main=2\n"
                           "[Name with ] inside]\r\n"
                           " X = 1 \r\n"
                           "[Unclosed\r\n"
                           "Y=2");
    CProjectIniFile file;
    file.Open(folder.Path("in.kdf"));
    ASSERT_TRUE(file.Load());
    EXPECT_EQ(file.LoadMessages(), "");
    EXPECT_EQ(SectionLines(file, "Motor Parameters Section"), (Lines{"A=1", "B=2", "C=[Firmware];y"}));
    EXPECT_EQ(SectionLines(file, "Firmware"), Lines{"Main=2"});
    EXPECT_EQ(SectionLines(file, "Name with "), Lines{" X = 1 "});
    EXPECT_EQ(SectionLines(file, "Unclosed"), Lines{"Y=2"});
    std::string value;
    EXPECT_TRUE(file.GetValue("Motor Parameters Section", "C", value));
    EXPECT_EQ(value, "[Firmware];y");

    // A file that cannot be opened leaves the container empty.
    CProjectIniFile missing;
    missing.Open(folder.Path("missing.kdf"));
    EXPECT_FALSE(missing.Load());
    EXPECT_NE(missing.LoadMessages().find("could not be opened"), std::string::npos);
    EXPECT_EQ(SectionLines(missing, "Firmware"), Lines{"(no section)"});
}

TEST(ProjectIniFile, SkipsAnOverlongLineAndReadsOn)
{
    TempFolder folder;
    const std::string longest(CProjectIniFile::kMaxLineLength, 'a');
    folder.Write("long.kdf", "[S]\r\nK=1\r\n" + longest + "b\r\n" + longest + "\r\nL=2\r\n[T]\r\nM=3\r\n");
    CProjectIniFile file;
    file.Open(folder.Path("long.kdf"));
    ASSERT_TRUE(file.Load());
    EXPECT_EQ(file.LoadMessages(), "Line 3 of the project file is longer than 1048576 characters and was skipped.\n");
    EXPECT_EQ(SectionLines(file, "S"), (Lines{"K=1", longest, "L=2"}));
    EXPECT_EQ(SectionLines(file, "T"), Lines{"M=3"});

    // The same limit holds when a value is set.
    EXPECT_TRUE(file.SetValue("S", "K", std::string(CProjectIniFile::kMaxLineLength - 2, 'v')));
    EXPECT_FALSE(file.SetValue("S", "K", std::string(CProjectIniFile::kMaxLineLength - 1, 'v')));
}

TEST(ProjectIniFile, LookupsAndByteArrays)
{
    CProjectIniFile file;
    EXPECT_TRUE(file.SetValue("Motor Parameters Section", "Speed", "1"));
    EXPECT_TRUE(file.SetValue("Motor Parameters Section", "Speed", "2"));
    EXPECT_TRUE(file.SetValue("Motor Parameters Section", "Bare", ""));
    std::string value = "untouched";
    EXPECT_TRUE(file.GetValue("Motor Parameters Section", "Speed", value));
    EXPECT_EQ(value, "1") << "setting appends; the first line wins";
    EXPECT_EQ(SectionLines(file, "Motor Parameters Section"), (Lines{"Speed=1", "Speed=2", "Bare="}));
    value = "untouched";
    EXPECT_FALSE(file.GetValue("Motor Parameters Section", "speed", value));
    EXPECT_FALSE(file.GetValue("motor parameters section", "Speed", value));
    EXPECT_EQ(value, "untouched");
    EXPECT_EQ(SectionLines(file, "MOTOR PARAMETERS SECTION").size(), 3u) << "sections match ignoring case";

    EXPECT_TRUE(file.SetByteArray("Additional Data", "Ctn_Data", {0x0A, 0x1B}));
    EXPECT_TRUE(file.GetValue("Additional Data", "Ctn_Data", value));
    EXPECT_EQ(value, "0a1b");
    struct Case {
        const char* text;
        std::size_t count;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"0a1b", 8, {0x0A, 0x1B}}, {"0a1b", 1, {0x0A}}, {"0a1", 4, {0x0A}},
        {"zz1z", 4, {0x00, 0x01}}, {"FF", 4, {0xFF}},   {"", 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CProjectIniFile bytes;
        bytes.SetValue("Additional Data", "Ctn_Data", c.text);
        std::vector<uint8_t> read{0x55};
        EXPECT_TRUE(bytes.GetByteArray("additional data", "Ctn_Data", read, c.count));
        EXPECT_EQ(read, c.bytes);
    }
    std::vector<uint8_t> read{0x55};
    EXPECT_FALSE(file.GetByteArray("Additional Data", "Commutation_Data", read, 4));
    EXPECT_EQ(read, std::vector<uint8_t>{0x55});
}

TEST(ProjectIniFile, RefusesNamesThatWouldNotReadBackAndQuotesOddValues)
{
    struct Refused {
        std::string section;
        std::string key;
    };
    const Refused refused[] = {
        {"", "K"},   {"A]B", "K"}, {"A\nB", "K"}, {std::string("A\0B", 3), "K"}, {"S", ""}, {"S", "A=B"}, {"S", "[K"},
        {"S", ";K"}, {"S", "K "},  {"S", "K\r"},
    };
    CProjectIniFile file;
    for (const Refused& r : refused) {
        EXPECT_FALSE(file.SetValue(r.section, r.key, "1")) << r.section << "/" << r.key;
        EXPECT_EQ(SectionLines(file, r.section), Lines{"(no section)"});
    }

    const std::string values[] = {
        "plain",       " leading blank", "\"quoted\"", "line\nfeed", "carriage\rreturn", std::string("nul\0byte", 8),
        "back\\slash", "\"C:\\Data\\\"", "[Firmware]", ";comment",   "trailing ",        "",
    };
    TempFolder folder;
    CProjectIniFile writer;
    writer.Open(folder.Path("values.kdf"));
    for (std::size_t i = 0; i < std::size(values); ++i)
        ASSERT_TRUE(writer.SetValue("S", "K" + std::to_string(i), values[i]));
    ASSERT_TRUE(writer.Save().ok);
    CProjectIniFile reader;
    reader.Open(folder.Path("values.kdf"));
    ASSERT_TRUE(reader.Load());
    ASSERT_EQ(SectionLines(reader, "S").size(), std::size(values));
    for (std::size_t i = 0; i < std::size(values); ++i) {
        std::string value;
        EXPECT_TRUE(reader.GetValue("S", "K" + std::to_string(i), value));
        EXPECT_EQ(value, values[i]);
    }
    EXPECT_EQ(SectionLines(reader, "S")[3], "K3=\"line\\nfeed\"");

    // A quoted value of an older file that this quoting would never write
    // (its unquoted form needs no quotes) keeps its bytes; one it writes is
    // unquoted.
    folder.Write("older.kdf", "[S]\r\n"
                              "Path=\"C:\\\\Data\"\r\n"
                              "Own=\"a\\\\b\\nc\\\\\"\r\n");
    CProjectIniFile older;
    older.Open(folder.Path("older.kdf"));
    ASSERT_TRUE(older.Load());
    const std::pair<const char*, std::string> kept[] = {
        {"Path", "\"C:\\\\Data\""},
        {"Own", "a\\b\nc\\"},
    };
    for (const auto& [key, expected] : kept) {
        std::string value;
        EXPECT_TRUE(older.GetValue("S", key, value));
        EXPECT_EQ(value, expected) << key;
    }
}

TEST(ProjectIniFile, SavingReplacesTheFileWholeOrReportsWhyNot)
{
    TempFolder folder;
    CProjectIniFile unnamed;
    unnamed.SetValue("S", "K", "1");
    EXPECT_FALSE(unnamed.Save().ok);

    CProjectIniFile file;
    file.Open(folder.Path("no such folder/p.kdf"));
    file.SetValue("S", "K", "1");
    const ProjectResult failed = file.Save();
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.messages.find("could not be created"), std::string::npos) << failed.messages;

    folder.Write("p.kdf", "old content that is longer than the new one\r\n");
    ASSERT_EQ(::chmod(folder.Path("p.kdf").c_str(), 0640), 0);
    file.Open(folder.Path("p.kdf"));
    ASSERT_TRUE(file.Save().ok);
    EXPECT_EQ(folder.Read("p.kdf"), "[S]\r\nK=1\r\n\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(folder.Path("p.kdf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"p.kdf"}) << "no temporary file is left";
}

}  // namespace
