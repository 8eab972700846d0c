#include "app/connection/FirmwareFileHeader.h"
#include "FirmwareFixtures.h"

#include <gtest/gtest.h>

using namespace kv_firmware;

namespace {

// The header lines 0 to 8 of a release, ending in the given id line.
std::string HeaderLines(const std::string& idLine)
{
    std::string text = "[HEADER BEGIN]\npvr-7.3.1.0.kff\n";
    for (int line = 2; line < 8; ++line)
        text += "KEY " + std::to_string(line) + " = x\n";
    return text + idLine + "\n";
}

// A block of exactly 1024 bytes beginning with `text`, filled with 'Z'.
std::string Block(const std::string& text)
{
    std::string block = text;
    // Pads short text, but would also cut longer text, so a case's text has to fit into one block.
    block.resize(FirmwareBlockSize, 'Z');
    return block;
}

}  // namespace

TEST(FirmwareFileHeader, KindOfTheFirstLine)
{
    FirmwareFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        int kind;
    };
    // The marker counts only on the first line, and text may follow it. The binary case needs its
    // explicit length of 18 because the literal holds NULs, and it is split after \x7f because the
    // E would otherwise be read as another hex digit.
    const Case cases[] = {
        {"header.kff", "[HEADER BEGIN] release 7\nname\n", FirmwareHeaderFile},
        {"segment.dff", "[FILE BEGIN]\n", FirmwareSegmentFile},
        {"empty.kff", "", FirmwareFileUnknown},
        {"binary.kff",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0 BEGIN]\n",
                     18),
         FirmwareFileUnknown},
        {"text.kff", "just text\n[HEADER BEGIN]\n", FirmwareFileUnknown},
    };
    for (const Case& c : cases) {
        const std::string path = folder.Write(c.name, c.bytes);
        EXPECT_EQ(ReadFirmwareHeaderKind(path), c.kind) << c.name;
    }
    // A file that does not exist is told apart from an empty one, which is merely of unknown kind.
    EXPECT_EQ(ReadFirmwareHeaderKind(folder.PathOf("missing.kff")), FirmwareFileUnreadable);
}

TEST(FirmwareFileHeader, HeaderLines)
{
    FirmwareFolder folder;
    const std::string segment = folder.Write("boot.dff", FirmwareFolder::SegmentFile("[BOOTLOADER SEGMENT BEGIN]"));
    std::string line;
    EXPECT_EQ(ReadFirmwareHeaderLine(segment, 0, line), FirmwareSegmentFile);
    EXPECT_EQ(line, "[BOOTLOADER SEGMENT BEGIN]");

    const std::string release = folder.Write("pvr.kff", FirmwareFolder::Release("pvr-7.3.1.0.kff"));
    EXPECT_EQ(ReadFirmwareHeaderLine(release, 1, line), FirmwareHeaderFile);
    EXPECT_EQ(line, "pvr-7.3.1.0.kff");

    // A line longer than one read continues in the next read.
    const std::string longLine = folder.Write("long.kff", "[HEADER BEGIN]\n" + std::string(1500, 'a') + "\nname\n");
    // The index therefore counts reads, not lines of text: the 1500 characters fill index 1 up to
    // the maximum length, and the remainder comes back as index 2.
    EXPECT_EQ(ReadFirmwareHeaderLine(longLine, 1, line), FirmwareHeaderFile);
    EXPECT_EQ(line, std::string(MaxFirmwareLineLength, 'a'));
    EXPECT_EQ(ReadFirmwareHeaderLine(longLine, 2, line), FirmwareHeaderFile);
    EXPECT_EQ(line, std::string(1500 - MaxFirmwareLineLength, 'a'));

    // Neither an unknown kind nor an unreadable file may touch the caller's string.
    line = "kept";
    EXPECT_EQ(ReadFirmwareHeaderLine(folder.Write("plain.txt", "hello\n"), 1, line), FirmwareFileUnknown);
    EXPECT_EQ(ReadFirmwareHeaderLine(folder.PathOf("gone.kff"), 1, line), FirmwareFileUnreadable);
    EXPECT_EQ(line, "kept");
}

TEST(FirmwareFileHeader, HardwareIdsOfLineEight)
{
    FirmwareFolder folder;
    struct Case {
        const char* idLine;
        int result;
        std::vector<int> ids;
    };
    // Comma and dot both separate ids, and an empty first id reads as 0. Without the space after
    // the equals sign the result is unknown, yet the list still receives a single 0.
    const Case cases[] = {
        {"HARDWARE ID = 12,7", FirmwareHeaderFile, {12, 7}}, {"HARDWARE ID = 12.7", FirmwareHeaderFile, {12, 7}},
        {"HARDWARE ID = 12", FirmwareHeaderFile, {12}},      {"HARDWARE ID = ,7", FirmwareHeaderFile, {0, 7}},
        {"HARDWARE ID =12", FirmwareFileUnknown, {0}},
    };
    for (const Case& c : cases) {
        const std::string path = folder.Write("ids.kff", FirmwareFolder::Release("pvr-7.3.1.0.kff", c.idLine));
        std::vector<int> ids;
        EXPECT_EQ(ReadHardwareRequirements(path, ids, 8), c.result) << c.idLine;
        EXPECT_EQ(ids, c.ids) << c.idLine;
    }
}

TEST(FirmwareFileHeader, RequirementsOfTheSecondSegmentBlock)
{
    FirmwareFolder folder;
    const std::string marker = "HARDWARE REQUIREMENTS = ";
    struct Case {
        const char* what;
        std::string rest;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"second block with a segment", Block("[A BEGIN]\n") + Block("[B BEGIN]\n" + marker + "3.4\n"), {12, 7, 3, 4}},
        {"first block with a segment", Block("[A BEGIN]\n" + marker + "3.4\n") + Block("[B BEGIN]\n"), {12, 7}},
        {"block without a segment in between",
         Block("[A BEGIN]\n") + Block("no segment " + marker + "5.6\n") + Block("[B BEGIN]\n" + marker + "8,9\n"),
         {12, 7, 8, 9}},
        {"ids only in the first token", Block("[A BEGIN]\n") + Block("[B BEGIN]\n" + marker + "3\n"), {12, 7, 3}},
        // The marker ends its block: only what the block holds is read, the
        // next block's bytes are not taken as the ids.
        {"marker at the end of a block",
         Block("[A BEGIN]\n") +
             [&] {
                 std::string block = Block("[B BEGIN]\n");
                 const std::string tail = marker + "3";
                 // Overwrites the last 25 bytes, from offset 999, so the block keeps its 1024
                 // bytes and the 3 is its final byte.
                 block.replace(block.size() - tail.size(), tail.size(), tail);
                 return block;
             }() +
             ".4444444\n",
         {12, 7, 3}},
        {"block cut at a NUL",
         Block("[A BEGIN]\n") + Block("[B BEGIN]\n" + marker + std::string("3\0.4\n", 5)),
         {12, 7, 3}},
        {"only one segment block", Block("[A BEGIN]\n" + marker + "3.4\n"), {12, 7}},
    };
    for (const Case& c : cases) {
        const std::string path = folder.Write("req.kff", HeaderLines("HARDWARE ID = 12,7") + c.rest);
        std::vector<int> ids;
        EXPECT_EQ(ReadHardwareRequirements(path, ids, 8), FirmwareHeaderFile) << c.what;
        EXPECT_EQ(ids, c.ids) << c.what;
    }
}

TEST(FirmwareFileHeader, LeadingIntegers)
{
    // Leading blanks and a sign are accepted, parsing stops at the first other character, no
    // digits give 0, and a value too large is clamped instead of wrapping.
    EXPECT_EQ(LeadingInteger(" 12abc"), 12);
    EXPECT_EQ(LeadingInteger("-3"), -3);
    EXPECT_EQ(LeadingInteger("x1"), 0);
    EXPECT_EQ(LeadingInteger("99999999999999"), INT_MAX);
}
