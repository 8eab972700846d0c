/*
 * Checks the binary layout of the legacy project file: a header of fixed-width fields closed by an
 * end mark, then the block images, then a trailer of three firmware texts. The tests start from
 * one sample object and encode it, then compare bytes at fixed offsets, decode them again, or cut
 * pieces out to form an older file. The caller tells Decode how many bytes the block images take.
 * Encode and Decode share a report string, which stays empty as long as nothing had to be cut.
 */
#include "server/store/LegacyProjectFile.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

namespace {
namespace legacy_project_file_test {

// Copies by length, so NUL bytes survive into the string. offset + size must not exceed the size
// of the vector.
std::string AsText(const std::vector<uint8_t>& bytes, std::size_t offset, std::size_t size)
{
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                       bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

// The text must not be longer than width, because the unsigned subtraction would wrap. "PB-10"
// becomes five characters and 27 NULs.
std::string Padded(const std::string& text, std::size_t width = 32)
{
    return text + std::string(width - text.size(), '\0');
}

CLegacyProjectFile SampleFile()
{
    CLegacyProjectFile file;
    file.versionText = "TORQUE MODE 5.21.0";
    const uint32_t ratings[] = {300, 150, 3850, 650, 20, 0, 7, 99999, 12, 40};
    // Each kRatingKeys entry names a header member through a pointer to member, so the ratings
    // above must stand in the order of that table.
    for (std::size_t i = 0; i < std::size(ratings); ++i)
        file.header.*kdf::kRatingKeys[i].field = ratings[i];
    file.shuntConfiguration = 2;
    file.header.controlBoardName = "Control Board";
    file.header.powerBoardName = "PB-10";
    file.autoCommutation.emplace();
    // Fills the record with 1, 2, 3 and so on up to 216, so no value repeats and a displaced byte
    // shows.
    std::iota(file.autoCommutation->begin(), file.autoCommutation->end(), uint8_t{1});
    // The images include a NUL and a newline byte, which handling them as text could cut or alter.
    file.blockImages = {0xDE, 0xAD, 0x00, 0x0A, 0xBE, 0xEF};
    file.firmwareTexts =
        CLegacyProjectFile::FirmwareTexts{"BootLoader 1.11.11", "Config 4.44.44", "TORQUE MODE 5.21.0"};
    return file;
}

TEST(LegacyProjectFile, FieldsStandAtTheirOffsets)
{
    std::string report;
    const std::vector<uint8_t> bytes = SampleFile().Encode(report);
    EXPECT_EQ(report, "");
    // The 368 bytes are 32 + 50 + 1 + 32 + 32 + 216 + 5: version text, ratings, shunt digit, two
    // names, commutation record and end mark. After them come 6 bytes of images and three texts of
    // 32 bytes.
    ASSERT_EQ(bytes.size(), 368u + 6 + 96);

    EXPECT_EQ(AsText(bytes, 0, 32), Padded("TORQUE MODE 5.21.0"));
    // Ten right-aligned fields of five characters stand without a separator, which is why 7 and
    // 99999 run together as 799999.
    EXPECT_EQ(AsText(bytes, 32, 50), "  300  150 3850  650   20    0    799999   12   40");
    EXPECT_EQ(AsText(bytes, 82, 1), "2");
    EXPECT_EQ(AsText(bytes, 83, 32), Padded("Control Board"));
    EXPECT_EQ(AsText(bytes, 115, 32), Padded("PB-10"));
    EXPECT_EQ(bytes[147], 1);
    EXPECT_EQ(bytes[362], 216);
    EXPECT_EQ(AsText(bytes, 363, 5), "[End]");
    EXPECT_EQ(AsText(bytes, 368, 6), std::string("\xDE\xAD\x00\x0A\xBE\xEF", 6));
    EXPECT_EQ(AsText(bytes, 374, 32), Padded("BootLoader 1.11.11"));
    EXPECT_EQ(AsText(bytes, 406, 32), Padded("Config 4.44.44"));
    EXPECT_EQ(AsText(bytes, 438, 32), Padded("TORQUE MODE 5.21.0"));
}

TEST(LegacyProjectFile, RoundTrip)
{
    const CLegacyProjectFile written = SampleFile();
    std::string report;
    const std::vector<uint8_t> bytes = written.Encode(report);

    CLegacyProjectFile read;
    ASSERT_TRUE(read.Decode(bytes, written.blockImages.size(), report)) << report;
    EXPECT_EQ(report, "");
    EXPECT_EQ(read.versionText, written.versionText);
    for (const kdf::RatingKey& rating : kdf::kRatingKeys)
        EXPECT_EQ(read.header.*rating.field, written.header.*rating.field) << rating.key;
    EXPECT_EQ(read.shuntConfiguration, 2u);
    // SampleFile does not set this field. Decode derives it from the shunt digit 2.
    EXPECT_EQ(read.header.externalShunt, 1u);
    EXPECT_EQ(read.header.controlBoardName, written.header.controlBoardName);
    EXPECT_EQ(read.header.powerBoardName, written.header.powerBoardName);
    EXPECT_EQ(read.autoCommutation, written.autoCommutation);
    EXPECT_EQ(read.blockImages, written.blockImages);
    ASSERT_TRUE(read.firmwareTexts.has_value());
    EXPECT_EQ(read.firmwareTexts->bootLoader, "BootLoader 1.11.11");
    EXPECT_EQ(read.firmwareTexts->fpga, "Config 4.44.44");
    EXPECT_EQ(read.firmwareTexts->main, "TORQUE MODE 5.21.0");
}

// Version texts whose fill bytes (0xFF) became NULs still hold the bytes
// after them; the file keeps each text up to its first NUL, as a reader
// sees it, so a file read back writes the same bytes again.
TEST(LegacyProjectFile, TextsEndAtTheirFirstNul)
{
    CLegacyProjectFile written = SampleFile();
    // The explicit lengths keep the bytes behind the NULs in these strings. Built from the bare
    // literal, each would end at its first NUL and the test would show nothing.
    written.firmwareTexts->main = std::string("\0ab", 3);
    written.firmwareTexts->bootLoader = std::string("BootLoader 2.1\0\0xy", 18);
    written.header.powerBoardName = std::string("PB\0-10", 6);
    std::string report;
    const std::vector<uint8_t> first = written.Encode(report);
    EXPECT_EQ(report, "");
    EXPECT_EQ(AsText(first, 115, 32), Padded("PB"));
    EXPECT_EQ(AsText(first, 374, 32), Padded("BootLoader 2.1"));
    EXPECT_EQ(AsText(first, 438, 32), Padded(""));

    CLegacyProjectFile read;
    ASSERT_TRUE(read.Decode(first, written.blockImages.size(), report)) << report;
    EXPECT_EQ(read.firmwareTexts->main, "");
    EXPECT_EQ(read.Encode(report), first);
}

TEST(LegacyProjectFile, OlderFilesWithoutRecordOrTrailer)
{
    // The header closes right after the names, and the file ends after the
    // images.
    std::string report;
    std::vector<uint8_t> bytes = SampleFile().Encode(report);
    // Takes out the 216 record bytes at 147 to 362, so that "[End]" directly follows the names.
    // The 96 bytes cut next are the three firmware texts.
    bytes.erase(bytes.begin() + 147, bytes.begin() + 363);
    bytes.resize(bytes.size() - 96);

    CLegacyProjectFile read;
    // A record is put in beforehand, so the check below shows that Decode removes it when the file
    // has none.
    read.autoCommutation.emplace();
    ASSERT_TRUE(read.Decode(bytes, 6, report)) << report;
    EXPECT_FALSE(read.autoCommutation.has_value());
    EXPECT_FALSE(read.firmwareTexts.has_value());
    EXPECT_EQ(read.blockImages.size(), 6u);
    EXPECT_EQ(read.header.powerBoardName, "PB-10");
}

TEST(LegacyProjectFile, ExternalShuntIsBitOneOfTheDigit)
{
    for (uint32_t configuration : {0u, 1u, 2u, 3u}) {
        CLegacyProjectFile file = SampleFile();
        file.shuntConfiguration = configuration;
        std::string report;
        CLegacyProjectFile read;
        ASSERT_TRUE(read.Decode(file.Encode(report), 6, report));
        // For the digits 0 to 3, having bit one set is the same as being at least 2.
        EXPECT_EQ(read.header.externalShunt, configuration >= 2 ? 1u : 0u) << configuration;
    }
}

// Values the fields cannot hold are cut as the format demands, and each cut
// is reported.
TEST(LegacyProjectFile, OversizedValuesAreCutAndReported)
{
    struct Case {
        const char* what;
        void (*change)(CLegacyProjectFile&);
        std::size_t offset;
        std::string written;
        std::string reported;
    };
    const std::string long40(40, 'x');
    // Numbers lose their last digits, not their first: 123456 is saved as 12345 and 12 as 1. The
    // largest rating is the tenth field, which starts at 32 + 9 * 5 = 77.
    const Case cases[] = {
        {"peak current", [](CLegacyProjectFile& f) { f.header.ratedPeakCurrent = 123456; }, 32, "12345",
         "Rated_Peak_Current: 123456 does not fit in 5 digits; 12345 is saved.\n"},
        {"largest rating", [](CLegacyProjectFile& f) { f.header.internalShuntMaxContinuousCurrent = 4294967295u; }, 77,
         "42949", "Internal_Shunt_Max_Cont_Current: 4294967295 does not fit in 5 digits; 42949 is saved.\n"},
        {"shunt configuration", [](CLegacyProjectFile& f) { f.shuntConfiguration = 12; }, 82, "1",
         "Shunt_Configuration: 12 does not fit in 1 digit; 1 is saved.\n"},
        {"version text", [](CLegacyProjectFile& f) { f.versionText = std::string(33, 'V'); }, 0, std::string(32, 'V'),
         "version text: 33 bytes do not fit in 32; the first 32 are saved.\n"},
        {"power-board name", [](CLegacyProjectFile& f) { f.header.powerBoardName = std::string(40, 'P'); }, 115,
         std::string(32, 'P'), "power-board name: 40 bytes do not fit in 32; the first 32 are saved.\n"},
        {"firmware text", [](CLegacyProjectFile& f) { f.firmwareTexts->main = std::string(50, 'M'); }, 438,
         std::string(32, 'M'), "firmware version: 50 bytes do not fit in 32; the first 32 are saved.\n"},
    };
    for (const Case& c : cases) {
        CLegacyProjectFile file = SampleFile();
        c.change(file);
        std::string report;
        const std::vector<uint8_t> bytes = file.Encode(report);
        // A cut must not move the fields behind it, so the size stays 368 + 6 + 96 = 470.
        ASSERT_EQ(bytes.size(), 470u) << c.what;
        EXPECT_EQ(AsText(bytes, c.offset, c.written.size()), c.written) << c.what;
        EXPECT_EQ(report, c.reported) << c.what;
    }

    // A text of exactly 32 bytes fills its field without a NUL and is whole.
    CLegacyProjectFile file = SampleFile();
    file.header.controlBoardName = std::string(32, 'C');
    std::string report;
    CLegacyProjectFile read;
    ASSERT_TRUE(read.Decode(file.Encode(report), 6, report));
    EXPECT_EQ(report, "");
    EXPECT_EQ(read.header.controlBoardName, std::string(32, 'C'));
}

TEST(LegacyProjectFile, VersionTextAlone)
{
    std::string ignored;
    const std::vector<uint8_t> bytes = SampleFile().Encode(ignored);
    EXPECT_EQ(CLegacyProjectFile::DecodeVersionText(bytes), "TORQUE MODE 5.21.0");
    // The version text needs its full field of 32 bytes. One byte less gives no value rather than
    // a shortened text.
    EXPECT_EQ(CLegacyProjectFile::DecodeVersionText(std::span(bytes).first(31)), std::nullopt);
}

}  // namespace legacy_project_file_test
}  // namespace
