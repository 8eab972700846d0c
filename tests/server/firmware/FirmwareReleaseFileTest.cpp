// The grammar of firmware files: lines, value lines, comma lists, layouts,
// image kinds, byte counts and the segment header with its identifiers.

#include <gtest/gtest.h>

#include <sstream>

#include "server/firmware/FirmwareReleaseFile.h"
#include "tests/server/firmware/FirmwareBurnProbe.h"
#include "tests/server/firmware/FirmwareFileTest.h"
#include "tests/server/firmware/KffWriter.h"

// The value starts two characters after the first "=" and stops before the first CR. In "A = B =
// C" the "=" is at index 2, so the value starts at index 4 and keeps the second "=". The blank
// after "=" is skipped by position, not by checking it, which is why "=MAIN" loses its M.
TEST(FirmwareReleaseFile, ValueLines)
{
    struct Case {
        std::string line;
        std::string value;
    };
    const Case cases[] = {
        {"IMAGE TYPE = MAIN\r", "MAIN"},
        {"IMAGE TYPE = MAIN", "MAIN"},  // no CR: the rest after "=" and one more character
        {"IMAGE TYPE =MAIN", "AIN"},
        {"NO EQUALS SIGN", "O EQUALS SIGN"},  // no "=": from the second character on
        {"NO EQUALS\r TAIL", "O EQUALS"},
        {"A", ""},  // shorter than two characters
        {"", ""},
        {"\r", ""},
        {"KEY =", ""},  // "=" at the end
        {"KEY = ", ""},
        {"KEY\r = VALUE", ""},  // the first CR stands before the value
        {"A = B = C", "B = C"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetLineValue(c.line), c.value) << "line '" << c.line << "'";
}

// Entries starting with X in either case are dropped, and an entry starting with C is followed by
// a twin with "X" in front. So "A, XB, C1" yields three entries: A, C1 and XC1. In "A,, B" the
// comma at index 1 puts the next start at index 3, past the second comma, and the blank stays in "
// B".
TEST(FirmwareReleaseFile, CommaLists)
{
    struct Case {
        std::string text;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"A, XB, C1", {"A", "C1", "XC1"}},
        {"QB-200, 12", {"QB-200", "12"}},
        {"x1, c2", {"c2", "Xc2"}},
        {"", {}},
        {"A,, B", {"A", " B"}},  // the next entry starts two characters after a comma
        {"A, , B", {"A", "B"}},  // an empty entry is dropped
        {"A, B,", {"A", "B"}},   // a trailing comma: the next entry would start past the end
        {"A, B, ", {"A", "B"}},
        {",", {}},
        {", ", {}},
        {"A,B", {"A"}},  // without the blank the next entry loses its first character
    };
    for (const Case& c : cases) {
        // The old entry shows that the call replaces the list's contents rather than appending.
        // The returned count equals the final size, X twins included.
        std::vector<std::string> list{"stale"};
        EXPECT_EQ(SplitCommaList(c.text, list), static_cast<int32_t>(c.entries.size())) << "'" << c.text << "'";
        EXPECT_EQ(list, c.entries) << "'" << c.text << "'";
    }
}

// Order matters where a line carries several marks: "[HEADER BEGIN]" wins over "HARDWARE
// REQUIREMENTS", and so does a bare "BEGIN]". Because "[HEADER BEGIN]" itself ends in "BEGIN]",
// the release mark has to be decided first.
TEST(FirmwareReleaseFile, FirstLineLayouts)
{
    struct Case {
        std::string line;
        FirmwareFileLayout layout;
    };
    const Case cases[] = {
        {"[HEADER BEGIN]", FIRMWARE_LAYOUT_RELEASE},
        {"HARDWARE REQUIREMENTS [HEADER BEGIN]", FIRMWARE_LAYOUT_RELEASE},
        {"[SEGMENT BEGIN]", FIRMWARE_LAYOUT_SINGLE_SEGMENT},
        {"BEGIN] HARDWARE REQUIREMENTS", FIRMWARE_LAYOUT_SINGLE_SEGMENT},
        {"HARDWARE REQUIREMENTS", FIRMWARE_LAYOUT_HARDWARE_REQUIREMENTS},
        {"[HEADER BEGIN", FIRMWARE_LAYOUT_NONE},
        {"", FIRMWARE_LAYOUT_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyFirmwareFirstLine(c.line), c.layout) << c.line;
}

TEST_F(FirmwareFileTest, AFirstLineOfNoLayoutPostsCode7)
{
    CFirmwareBurnProbe burn;
    // The error text names this file, so it is set before the line is classified.
    burn.downgradeName_ = "drive.kff";
    EXPECT_EQ(burn.ClassifyFirstLine("HARDWARE REQUIREMENTS [HEADER BEGIN]"), FIRMWARE_LAYOUT_RELEASE);
    // A recognised layout posts no error, so the code seen after the second call comes from that
    // call alone.
    EXPECT_EQ(burn.CurrentStatus().code, ERRORS_NO_ERROR);
    EXPECT_EQ(burn.ClassifyFirstLine("some text"), FIRMWARE_LAYOUT_NONE);
    EXPECT_EQ(burn.CurrentStatus().code, ERRORS_ALTERED_FILE_FORMAT);
    EXPECT_EQ(burn.CurrentStatus().text, "Error: drive.kff file format is altered.");
}

// A line may hold exactly kMaxFirmwareLineLength characters. One more sets the stream's fail
// state, which stays until cleared, so callers have to check the stream: an empty string alone may
// be a blank line, the end or a failure.
TEST(FirmwareReleaseFile, LinesKeepTheirCarriageReturnAndLongLinesFailTheStream)
{
    const std::string longest(kMaxFirmwareLineLength, 'a');
    const std::string tooLong(kMaxFirmwareLineLength + 1, 'b');
    std::istringstream stream("one\r\ntwo\n" + longest + "\nlast");
    EXPECT_EQ(ReadFirmwareLine(stream), "one\r");
    EXPECT_EQ(ReadFirmwareLine(stream), "two");
    EXPECT_EQ(ReadFirmwareLine(stream), longest);
    EXPECT_EQ(ReadFirmwareLine(stream), "last");
    EXPECT_EQ(ReadFirmwareLine(stream), "");

    std::istringstream failing("head\n" + tooLong + "\nnext\n");
    EXPECT_EQ(ReadFirmwareLine(failing), "head");
    // The overlong line still returns its first kMaxFirmwareLineLength characters, so the text
    // alone does not show that it was cut.
    EXPECT_EQ(ReadFirmwareLine(failing).size(), kMaxFirmwareLineLength);
    EXPECT_TRUE(failing.fail());
    // "next" is never delivered, because reads on a failed stream extract nothing.
    EXPECT_EQ(ReadFirmwareLine(failing), "");
    EXPECT_EQ(ReadFirmwareLine(failing), "");
}

TEST(FirmwareReleaseFile, ImageKinds)
{
    struct Case {
        const char* name;
        int32_t chunk;
        uint16_t bits;
    };
    // Rows stand in the order of the kind numbers, as the loop uses the kind as index. The bits
    // may overlap: CORE's 0x06 is MAIN's 0x02 together with DRIVER's 0x04, and DOWNGRADE shares
    // 0x01 with BOOTLOADER.
    const Case table[] = {{"BOOTLOADER", 72, 0x01}, {"MAIN", 72, 0x02},        {"DRIVER", 72, 0x04},
                          {"FPGA", 136, 0x08},      {"CORE", 72, 0x06},        {"COPROC", 136, 0x10},
                          {"DOWNGRADE", 72, 0x01},  {"APPLICATION", 136, 0x20}};
    for (int32_t kind = 0; kind < 8; ++kind) {
        EXPECT_STREQ(FirmwareImageKindNames[static_cast<std::size_t>(kind)], table[kind].name);
        EXPECT_EQ(FirmwareImageChunkSize(kind), table[kind].chunk) << table[kind].name;
        EXPECT_EQ(FirmwareImageKindBits(kind), table[kind].bits) << table[kind].name;
        EXPECT_EQ(FindImageKindAtStart(std::string(table[kind].name) + " 7.3"), kind);
    }
    EXPECT_EQ(FirmwareImageKindBits(IMAGE_KIND_NONE), 0);
    // The validation's lookup needs the name at the start, the burn's anywhere.
    EXPECT_EQ(FindImageKindAtStart("QB MAIN"), IMAGE_KIND_NONE);
    EXPECT_EQ(FindImageKindAnywhere("QB MAIN"), IMAGE_KIND_MAIN);
    // BOOTLOADER is found although MAIN comes first in the text, so the position in the text does
    // not decide.
    EXPECT_EQ(FindImageKindAnywhere("MAIN BOOTLOADER"), IMAGE_KIND_BOOTLOADER);
    EXPECT_EQ(FindImageKindAnywhere("nothing"), IMAGE_KIND_NONE);
}

// Blanks and tabs around the digits are ignored, but a sign, a hex prefix or a blank between
// digits refuses the text. The largest signed 64-bit value passes and one more is refused instead
// of wrapping.
TEST(FirmwareReleaseFile, ImageByteCounts)
{
    struct Case {
        std::string text;
        bool accepted;
        std::streamoff count;
    };
    const Case cases[] = {
        {"144", true, 144},
        {"  144 ", true, 144},
        {"\t0", true, 0},
        {"9223372036854775807", true, 9223372036854775807},
        {"9223372036854775808", false, 0},
        {"-100", false, 0},
        {"+100", false, 0},
        {"12abc", false, 0},
        {"1 2", false, 0},
        {"0x90", false, 0},
        {"", false, 0},
        {"   ", false, 0},
    };
    for (const Case& c : cases) {
        // No row expects -7, so finding it afterwards proves that a refused text leaves the output
        // untouched.
        std::streamoff count = -7;
        EXPECT_EQ(ParseImageByteCount(c.text, count), c.accepted) << "'" << c.text << "'";
        EXPECT_EQ(count, c.accepted ? c.count : -7) << "'" << c.text << "'";
    }
}

// Reads one segment header from a file holding just that segment.
class SegmentHeaderTest : public FirmwareFileTest {
protected:
    // The probe is passed by reference so that the caller can inspect the fields the header
    // filled. Closing the file at the end lets one probe read several headers in turn.
    bool ReadHeader(CFirmwareBurnProbe& burn, const KffSegment& segment)
    {
        burn.downgradeName_ = CKffWriter::Write(PathOf("segment.kff"), CKffWriter::Segment(segment));
        EXPECT_EQ(burn.OpenFirmwareFile(0, 0), 1);
        // Consumes the "[SEGMENT BEGIN]" line, since ReadSegmentHeader expects to start on the
        // line after it.
        ReadFirmwareLine(burn.firmwareFile_);
        const bool read = burn.ReadSegmentHeader();
        // Taken before the file is closed; after a successful read this is the offset of the first
        // image byte.
        imageStart_ = burn.firmwareFile_.tellg();
        burn.CloseFirmwareFile();
        return read;
    }
    std::streamoff imageStart_ = -1;
};

// Without identifier lines the required level is 0x8001 for FPGA and co-processor images and 1 for
// the others. Only the exact types BOOTLOADER and DOWNGRADE also set the provided ids, to 0x8001
// and 1, which pack into 0x80010001.
TEST_F(SegmentHeaderTest, DefaultIdentifiers)
{
    struct Case {
        std::string imageType;
        int32_t required;
        uint32_t provided;  // 0x12345678 = kept from before
    };
    const Case cases[] = {
        {"BOOTLOADER", 1, 0x80010001},  {"DOWNGRADE", 1, 0x80010001}, {"BOOTLOADER 2", 1, 0x12345678},
        {"MAIN", 1, 0x12345678},        {"FPGA", 0x8001, 0x12345678}, {"QB COPROC", 0x8001, 0x12345678},
        {"APPLICATION", 1, 0x12345678},
    };
    for (const Case& c : cases) {
        CFirmwareBurnProbe burn;
        // These two seeds pack into 0x12345678, so a row expecting that value shows that neither
        // id was written.
        burn.providedBootLoaderId_ = 0x5678;
        burn.providedFpgaBootLoaderId_ = 0x1234;
        KffSegment segment;
        segment.imageType = c.imageType;
        ASSERT_TRUE(ReadHeader(burn, segment)) << c.imageType;
        EXPECT_EQ(burn.requiredLevel_, c.required) << c.imageType;
        // Widening to uint32_t before the shift keeps 0x8001 << 16 out of signed int.
        EXPECT_EQ((uint32_t{burn.providedFpgaBootLoaderId_} << 16) | burn.providedBootLoaderId_, c.provided)
            << c.imageType;
        EXPECT_EQ(burn.versionTexts_[CFirmwareBurnProbe::IMAGE_TYPE], c.imageType);
    }
}

TEST_F(SegmentHeaderTest, IdentifierLines)
{
    CFirmwareBurnProbe burn;
    KffSegment segment;
    segment.imageType = "BOOTLOADER";
    // Identifiers are read as hexadecimal. Of the second, the low 16 bits 0x0028 become the
    // boot-loader id, the next 16 bits 0x8002 the FPGA boot-loader id, and the leading FFFF is
    // dropped.
    segment.identifierLines = {"IDENTIFIER 1 = 0028", "IDENTIFIER 2 = FFFF80020028"};
    ASSERT_TRUE(ReadHeader(burn, segment));
    EXPECT_EQ(burn.requiredLevel_, 0x28);
    EXPECT_EQ(burn.providedBootLoaderId_, 0x28);
    EXPECT_EQ(burn.providedFpgaBootLoaderId_, 0x8002);
    // The search finds the image itself, as no header line holds a run of 144 'Z' (0x5A) bytes.
    EXPECT_EQ(imageStart_, static_cast<std::streamoff>(CKffWriter::Segment(segment).find(segment.image)));
    EXPECT_EQ(burn.imageByteCount_, 144);

    // A single identifier line: the line after it is read unexamined, the
    // provided levels keep their value, and "[FILE BEGIN]" must follow.
    CFirmwareBurnProbe single;
    single.providedBootLoaderId_ = 7;
    // All 32 bits set read back as -1 in the signed level.
    segment.identifierLines = {"IDENTIFIER 1 = FFFFFFFF"};
    ASSERT_TRUE(ReadHeader(single, segment));
    EXPECT_EQ(single.requiredLevel_, -1);
    EXPECT_EQ(single.providedBootLoaderId_, 7);
    // One identifier line and no further line: "[FILE BEGIN]" is taken as
    // the unexamined line and the header is altered.
    KffSegment missing = segment;
    missing.identifierLines = {"IDENTIFIER 1 = 1"};
    missing.furtherLine = "[FILE BEGIN]";
    // Stands where "[FILE BEGIN]" is required once the line before it has been used up.
    missing.fileBeginLine = "payload follows";
    EXPECT_FALSE(ReadHeader(single, missing));
}

TEST_F(SegmentHeaderTest, ByteCountsOtherThanPlainDecimalsAlterTheHeader)
{
    // The empty string is a set value and writes a line without a number, unlike an unset
    // byteCount, which writes the image's size. The last text has twenty digits and exceeds 64
    // bits.
    for (const char* count : {"-100", "abc", "12abc", "", "99999999999999999999"}) {
        CFirmwareBurnProbe burn;
        KffSegment segment;
        segment.byteCount = count;
        EXPECT_FALSE(ReadHeader(burn, segment)) << count;
    }
    CFirmwareBurnProbe burn;
    KffSegment segment;
    segment.byteCount = " 144 ";
    EXPECT_TRUE(ReadHeader(burn, segment));
    EXPECT_EQ(burn.imageByteCount_, 144);
}
