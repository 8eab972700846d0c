// The device configuration export of the real parameter store, saved
// through the store's project dispatch: the gear ratio record, the blocks
// that travel whole, and a whole file per firmware level that the
// independent checker accepts.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "server/blocks/FirmwareFeatureTable.h"
#include "server/store/DriveParameterStore.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tests/server/projectfiles/DcfFileReader.h"
#include "tests/server/projectfiles/TempFolder.h"

namespace {

// A version text the store recognises for a firmware of the level ("X n.0"
// for a numbered version).
std::string StoreVersionText(uint32_t level)
{
    std::string text = FirmwareTextOfLevel(level);
    // Cuts at the space after the number: "X 12 abc" becomes "X 12.0". With no second space, find
    // returns npos and the whole text is kept before ".0" is added.
    if (text.rfind("X ", 0) == 0)
        text = text.substr(0, text.find(' ', 2)) + ".0";
    return text;
}

// Level 0 returns the store as constructed, with no firmware version applied. For other levels a
// refused version is recorded as a failure, but the store is still returned.
std::unique_ptr<CDriveParameterStore> StoreOfLevel(uint32_t level)
{
    auto store = std::make_unique<CDriveParameterStore>();
    if (level != 0) {
        EXPECT_EQ(store->ApplyFirmwareVersion(StoreVersionText(level), false), 1) << level;
    }
    return store;
}

// The file object ends with this call, so the tests read the path back only after it is gone.
ProjectSaveResult Save(CDriveParameterStore& store, const std::string& path)
{
    CProjectIniFile file;
    file.Open(path);
    return store.SaveProject(file, 0);
}

// Takes the highest level in any row of the feature table, so the newest level under test follows
// the table. An empty table would give 0.
uint32_t NewestLevel()
{
    FirmwareFeatureTable table;
    BuildFirmwareFeatureTable(table);
    uint32_t newest = 0;
    for (const auto& [key, row] : table)
        newest = std::max(newest, row.level);
    return newest;
}

// Turns hex pairs with one separator between them into bytes: "0A 1F" reads at 0 and 3 and gives
// 10 and 31. Empty text gives no bytes; a pair that does not start as hex makes stoul throw.
ByteList Bytes(const std::string& spaced)
{
    ByteList bytes;
    for (std::size_t at = 0; at + 1 < spaced.size(); at += 3)
        bytes.push_back(static_cast<uint8_t>(std::stoul(spaced.substr(at, 2), nullptr, 16)));
    return bytes;
}

class DcfStoreExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running. Without it a missing interpreter would
        // look like an export failure, since Read returns no entries when its command fails.
        if (!dcffile::PythonAvailable())
            GTEST_SKIP() << "python3 is needed to read the files back";
    }
    TempFolder folder;
};

TEST_F(DcfStoreExport, TheGearRatioIsOneRecordOfManufacturerObjects)
{
    const auto store = StoreOfLevel(49);
    store->nextGearRatio.inputCount = 3;
    // A negative count shows that the sign survives and that the two members get different data
    // types.
    store->nextGearRatio.signedOutputCount = -12;
    const ProjectSaveResult saved = Save(*store, folder.Path("gear.dcf"));
    EXPECT_EQ(saved.format, ProjectSaveFormat::DeviceConfiguration);
    ASSERT_TRUE(saved.result.ok) << saved.result.messages;

    const std::string path = folder.Path("gear.dcf");
    EXPECT_EQ(dcffile::Check(path), "OK\n");
    const std::vector<dcffile::Entry> file = dcffile::Read(path);
    const std::vector<std::string> sections = dcffile::Sections(file);
    const auto at = std::find(sections.begin(), sections.end(), "2041");
    ASSERT_LE(at + 4, sections.end());
    // Comparing a run of four names also proves that the record, its count and its members are
    // adjacent and in this order.
    EXPECT_EQ(std::vector<std::string>(at, at + 4),
              (std::vector<std::string>{"2041", "2041sub0", "2041sub1", "2041sub2"}));
    // The record lies among the manufacturer objects' sections.
    const auto manufacturer = std::find(sections.begin(), sections.end(), "ManufacturerObjects");
    EXPECT_LT(manufacturer, at);

    // The search goes by value, as the object may be listed under any key.
    bool listed = false;
    for (const dcffile::Entry& e : file)
        listed = listed || (e.section == "ManufacturerObjects" && e.value == "0x2041");
    EXPECT_TRUE(listed);
    // SubNumber counts sub0 as well, so two members give 0x3, while the value of sub0 itself is 2.
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } expected[] = {
        {"2041", "SubNumber", "0x3"},
        {"2041", "ParameterName", "Next Gear Ratio"},
        {"2041sub0", "ParameterValue", "2"},
        {"2041sub1", "ParameterName", "Input_Count"},
        {"2041sub1", "DataType", "0x0006"},
        {"2041sub1", "ParameterValue", "3"},
        {"2041sub2", "ParameterName", "Output_Count"},
        {"2041sub2", "DataType", "0x0003"},
        {"2041sub2", "ParameterValue", "-12"},
    };
    // A missing key yields an empty optional, which never equals a text, so it fails here like a
    // wrong value.
    for (const auto& e : expected)
        EXPECT_EQ(dcffile::Value(file, e.section, e.key), e.value) << e.section << " " << e.key;
}

TEST_F(DcfStoreExport, EveryLevelGivesAFileTheCheckerAcceptsWithItsWholeBlocks)
{
    // A failed ASSERT leaves the whole test, so the levels after it are not tried.
    for (const uint32_t level : {3u, 26u, 49u, NewestLevel()}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const auto store = StoreOfLevel(level);
        store->controlBoardValues.productName = "Servo 9";
        store->controlBoardValues.boardName = "CB-1";
        const std::string path = folder.Path("level" + std::to_string(level) + ".dcf");
        const ProjectSaveResult saved = Save(*store, path);
        ASSERT_TRUE(saved.result.ok) << saved.result.messages;
        EXPECT_EQ(dcffile::Check(path), "OK\n");
        const std::vector<dcffile::Entry> file = dcffile::Read(path);
        EXPECT_EQ(dcffile::Value(file, "DeviceInfo", "ProductName"), "Servo 9");

        // Each block that travels whole is one record with one member,
        // typed by its definition.
        int wholeBlocks = 0;
        // Maps an object index to its type number and type name; both are expected in the file
        // below.
        for (const auto& [object, type] : store->typeDefinitions) {
            char key[8];
            // Sections are named in lower-case hex without a prefix, so 0x208C is looked up as
            // "208c". The data type below is upper case with 0x and no padding, as in "0x47".
            std::snprintf(key, sizeof key, "%x", object);
            // A block without a section at this level is passed over; the count after the loop
            // makes sure that not all of them were.
            if (!dcffile::HasSection(file, key))
                continue;
            ++wholeBlocks;
            const std::string k = key;
            char dataType[8];
            std::snprintf(dataType, sizeof dataType, "0x%X", type.first);
            EXPECT_EQ(dcffile::Value(file, k, "SubNumber"), "0x2") << k;
            EXPECT_EQ(dcffile::Value(file, k + "sub0", "ParameterValue"), "1") << k;
            const std::vector<std::string> sections = dcffile::Sections(file);
            const auto at = std::find(sections.begin(), sections.end(), k);
            ASSERT_LE(at + 3, sections.end());
            // The third name is taken as it comes, after the record and its sub0, because the
            // member's sub-index is not assumed to be 1.
            const std::string member = at[2];
            EXPECT_EQ(member.rfind(k + "sub", 0), 0u) << member;
            EXPECT_EQ(dcffile::Value(file, member, "DataType"), dataType) << k;
            EXPECT_EQ(dcffile::Value(file, member, "ParameterName"), type.second) << k;
            EXPECT_EQ(dcffile::Value(file, member, "AccessType"), object == 0x208C ? "ro" : "rw") << k;
            // The record may be the last in the file, so the next name is read only if there is
            // one.
            if (at + 3 < sections.end()) {
                EXPECT_NE(at[3].rfind(k + "sub", 0), 0u) << "a second member of " << k;
            }
        }
        EXPECT_GE(wholeBlocks, 1);

        // The control board's image gives its texts back.
        const std::optional<std::string> image = dcffile::Value(file, "208csub1", "ParameterValue");
        ASSERT_TRUE(image.has_value());
        CControlBoardValues board;
        // The fresh board needs the store's level before it can unpack; a zero result stops the
        // test ahead of that.
        ASSERT_NE(ApplyFirmwareLevel(board, level), 0u);
        // The texts were never set on this board, so they can only have come from the file's
        // image.
        board.UnpackBlockParts(Bytes(*image), 0x230001, 0, UnitScalingTable{});
        EXPECT_EQ(board.GetProductName(), "Servo 9");
        EXPECT_EQ(board.GetName(), "CB-1");
    }
}

TEST_F(DcfStoreExport, BeforeAnyFirmwareIsKnownNoBlockObjectIsWritten)
{
    const auto store = StoreOfLevel(0);
    const std::string path = folder.Path("fresh.dcf");
    const ProjectSaveResult saved = Save(*store, path);
    ASSERT_TRUE(saved.result.ok) << saved.result.messages;
    EXPECT_EQ(dcffile::Check(path), "OK\n");
    const std::vector<dcffile::Entry> file = dcffile::Read(path);
    EXPECT_EQ(dcffile::Value(file, "MandatoryObjects", "SupportedObjects"), "3");
    EXPECT_EQ(dcffile::Value(file, "OptionalObjects", "SupportedObjects"), "0");
    EXPECT_EQ(dcffile::Value(file, "ManufacturerObjects", "SupportedObjects"), "0");
    // In the gear ratio test the object's sections come after this one; here nothing may follow
    // it.
    EXPECT_EQ(dcffile::Sections(file).back(), "ManufacturerObjects");
}

}  // namespace
