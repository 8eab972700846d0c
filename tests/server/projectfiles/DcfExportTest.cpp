// The device configuration export over a store of test blocks: the fixed
// part as a golden text, the objects and values of each wire type at and
// beyond its range, records, whole-block objects and the texts that could
// break a line. Every written file is read back by the independent checker.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <thread>

#include "server/projectfiles/DcfExport.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tests/server/projectfiles/DcfFileReader.h"
#include "tests/server/projectfiles/DcfImageProbeBlock.h"
#include "tests/server/projectfiles/DcfProbeBlock.h"
#include "tests/server/projectfiles/TempFolder.h"

namespace {

// A store of a few blocks in chosen slots.
class FakeDcfSource : public IDcfExportSource {
public:
    // Slot number to block. The blocks belong to the test, and a slot that is not listed answers
    // with a null pointer.
    std::map<uint32_t, CParameterData*> blocks;
    // While this is empty no firmware is known, and the export leaves the blocks out even though
    // their slots are filled.
    std::string version;
    // Gives object 0x208C the type 0x47 and its name. With this entry the object is written as one
    // member holding the whole image; object 0x2300, which has no entry, keeps its single members.
    TypeDefinitions types{{0x208C, {0x47, "CONTROL BOARD PARAMETERS"}}};
    // This text and the three below appear word for word in the expected fixed part, so a new
    // default here needs the same change there.
    std::string productName = "QVX-300";
    std::string driveAddress = "7";
    std::string baudRate = "500";
    std::string driveName = "Axis 7";
    // Block reads made while no other thread was kept out by the lock.
    mutable std::atomic<int> unguardedReads{0};
    // Shows that blocks were read at all; without it, a count of zero unguarded reads would prove
    // nothing.
    mutable std::atomic<int> reads{0};

    std::recursive_mutex& StoreLock() const override { return lock_; }
    uint32_t BlockSlotCount() const override { return 130; }
    CParameterData* BlockAt(uint32_t index) override
    {
        ++reads;
        // Checked at each call, so a single read outside the lock is counted even if all others
        // are guarded.
        if (!HeldByThisThread())
            ++unguardedReads;
        const auto found = blocks.find(index);
        return found != blocks.end() ? found->second : nullptr;
    }
    UnitScalingTable UnitScaling() const override { return {}; }
    std::string CurrentVersionText() const override { return version; }
    const TypeDefinitions& GetTypeDefinitions() const override { return types; }
    std::string GetProductName() const override { return productName; }
    std::string GetDriveAddressText() const override { return driveAddress; }
    std::string GetBaudRateText() const override { return baudRate; }
    std::string GetDriveName() const override { return driveName; }

private:
    // Finds out whether the lock is taken by letting a second thread try it. The calling thread
    // can't ask for itself: a recursive mutex lets its owner in again, so the attempt would
    // succeed with or without the lock.
    bool HeldByThisThread() const
    {
        bool taken = false;
        std::thread other([&] {
            taken = lock_.try_lock();
            // A lock obtained by the attempt must be given back by the same thread, before that
            // thread ends.
            if (taken)
                lock_.unlock();
        });
        // Waiting for the thread makes its result visible here, so the plain bool needs no
        // protection.
        other.join();
        return !taken;
    }

    // Mutable because StoreLock() is const but must hand out a lock that can be changed.
    mutable std::recursive_mutex lock_;
};

// Turns calendar numbers into the counts std::tm uses: years since 1900 and months from 0, so
// March 2026 becomes 126 and 2. The remaining fields stay zero.
std::tm Clock(int year, int month, int day, int hour, int minute)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return t;
}

// Ends each line with CR and LF, the last one included. An empty string therefore stands for a
// blank line, and two joined texts can be put together without a separator.
std::string Joined(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

// The fixed part for the fake store's texts, "Axis One.dcf" and the clock
// 07 March 2026 13:45.
const std::string kFixedPart = Joined({
    "[FileInfo]",
    "CreationTime=01:45PM",
    "CreationDate=03-07-2026",
    "CreatedBy=Kavelin 7.3.2.0",
    "EDSVersion=4.0",
    "FileName=Axis One.dcf",
    "FileVersion=1",
    "FileRevision=1",
    "Description=Device Configuration File",
    "ModificationTime=01:45PM",
    "ModificationDate=03-07-2026",
    "ModifiedBy=Kavelin",
    "",
    "[Comments]",
    "Lines=0",
    "",
    "[DummyUsage]",
    "Dummy0001=0",
    "Dummy0002=0",
    "Dummy0003=0",
    "Dummy0004=0",
    "Dummy0005=0",
    "Dummy0006=0",
    "Dummy0007=0",
    "",
    "[DeviceInfo]",
    "VendorName=Quivex",
    "VendorNumber=2119633935",
    "ProductName=QVX-300",
    "BaudRate_10=0",
    "BaudRate_20=0",
    "BaudRate_50=1",
    "BaudRate_125=1",
    "BaudRate_250=1",
    "BaudRate_500=1",
    "BaudRate_800=1",
    "BaudRate_1000=1",
    "SimpleBootUpMaster=0",
    "SimpleBootUpSlave=0",
    "Granularity=9",
    "DynamicChannelsSupported=0",
    "CompactPDO=0",
    "GroupMessaging=0",
    "NrOfRXPDO=11",
    "NrOfTXPDO=10",
    "LSS_Supported=0",
    "",
    "[DeviceComissioning]",
    "NodeID=7",
    "NodeName=Axis 7",
    "Baudrate=500",
    "NetNumber=0",
    "",
    "[TypeDefinitions]",
    "SupportedObjects=8",
    "1=0x40",
    "2=0x41",
    "3=0x42",
    "4=0x43",
    "5=0x44",
    "6=0x45",
    "7=0x46",
    "8=0x47",
    "",
    "[40]",
    "ParameterName=CONTROL LOOP PARAMETERS",
    "ObjectType=0x5",
    "DataType=0x0007",
    "AccessType=const",
    "DefaultValue=784",
    "PDOMapping=0",
    "ObjFlags=0x2",
    "",
    "[41]",
    "ParameterName=SOFTWARE PARAMETERS 1",
    "ObjectType=0x5",
    "DataType=0x0007",
    "AccessType=const",
    "DefaultValue=2048",
    "PDOMapping=0",
    "ObjFlags=0x2",
    "",
    "[42]",
    "ParameterName=SOFTWARE PARAMETERS 2",
    "ObjectType=0x5",
    "DataType=0x0007",
    "AccessType=const",
    "DefaultValue=2048",
    "PDOMapping=0",
    "ObjFlags=0x2",
    "",
    "[43]",
    "ParameterName=MOTOR PARAMETERS 1",
    "ObjectType=0x5",
    "DataType=0x0007",
    "AccessType=const",
    "DefaultValue=4080",
    "PDOMapping=0",
    "ObjFlags=0x2",
    "",
    "[44]",
    "ParameterName=MOTOR PARAMETERS 2",
    "ObjectType=0x5",
    "DataType=0x0007",
    "AccessType=const",
    "DefaultValue=4080",
    "PDOMapping=0",
    "ObjFlags=0x2",
    "",
    "[45]",
    "ParameterName=ENCODER PARAMETERS",
    "ObjectType=0x5",
    "DataType=0x0007",
    "AccessType=const",
    "DefaultValue=2048",
    "PDOMapping=0",
    "ObjFlags=0x2",
    "",
    "[46]",
    "ParameterName=USER UNITS",
    "ObjectType=0x5",
    "DataType=0x0007",
    "AccessType=const",
    "DefaultValue=4080",
    "PDOMapping=0",
    "ObjFlags=0x2",
    "",
    "[47]",
    "ParameterName=CONTROL BOARD PARAMETERS",
    "ObjectType=0x5",
    "DataType=0x0007",
    "AccessType=const",
    "DefaultValue=3072",
    "PDOMapping=0",
    "ObjFlags=0x2",
    "",
    "[MandatoryObjects]",
    "SupportedObjects=3",
    "1=0x1000",
    "2=0x1001",
    "3=0x1018",
    "",
    "[1000]",
    "ParameterName=Device Type",
    "ObjectType=0x7",
    "DataType=0x0007",
    "AccessType=ro",
    "PDOMapping=0",
    "",
    "[1001]",
    "ParameterName=Error Register",
    "ObjectType=0x7",
    "DataType=0x0005",
    "AccessType=ro",
    "PDOMapping=0",
    "",
    "[1018]",
    "ParameterName=Identity Object",
    "ObjectType=0x9",
    "SubNumber=5",
    "",
    "[1018sub0]",
    "ParameterName=Number of entries",
    "ObjectType=0x7",
    "DataType=0x0005",
    "AccessType=ro",
    "DefaultValue=4",
    "PDOMapping=0",
    "LowLimit=1",
    "HighLimit=4",
    "",
    "[1018sub1]",
    "ParameterName=Vendor Id",
    "ObjectType=0x7",
    "DataType=0x0007",
    "AccessType=ro",
    "DefaultValue=2119633935",
    "PDOMapping=0",
    "ParameterValue=2119633935",
    "",
    "[1018sub2]",
    "ParameterName=Product Code",
    "ObjectType=0x7",
    "DataType=0x0007",
    "AccessType=ro",
    "PDOMapping=0",
    "",
    "[1018sub3]",
    "ParameterName=Revision number",
    "ObjectType=0x7",
    "DataType=0x0007",
    "AccessType=ro",
    "PDOMapping=0",
    "",
    "[1018sub4]",
    "ParameterName=Serial number",
    "ObjectType=0x7",
    "DataType=0x0007",
    "AccessType=ro",
    "PDOMapping=0",
    "",
});

// The object lists of a file without block objects.
const std::string kEmptyLists = Joined({
    "[OptionalObjects]",
    "SupportedObjects=0",
    "",
    "[ManufacturerObjects]",
    "SupportedObjects=0",
    "",
});

class DcfExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here keeps the test body from running at all, so no test sees the blocks
        // unfilled.
        if (!dcffile::PythonAvailable())
            GTEST_SKIP() << "python3 is needed to read the files back";
        // Many of the values lie outside the type they are written as, to show that the export
        // limits them: 40000 is more than the 32767 of a signed 16-bit value.
        probe.s16 = 40000;
        probe.scaled = 10.7;
        // Five below -2^47, the lowest signed 48-bit value.
        probe.s48 = -(int64_t{1} << 47) - 5;
        // Above 2^63 - 1, about 9.22e18, and so too large for a signed 64-bit value; the 2e19
        // below likewise exceeds the unsigned limit of about 1.84e19.
        probe.s64High = 1e19;
        probe.s64Low = -1e19;
        probe.u64High = 2e19;
        // Fits the unsigned type, but would come out negative if it passed through a signed 64-bit
        // number on the way.
        probe.u64Top = uint64_t{1} << 63;
        probe.notANumber = std::numeric_limits<double>::quiet_NaN();
        // The length is given because a string made from the bare literal would end at the NUL,
        // and the text behind it would never reach the export.
        probe.text = std::string("one\r\ntwo\0three", 13);
        probe.tenth = 4000000000u;
        probe.rawFloat = 1.5f;
        probe.cobId = 0x181;
        // Written into an unsigned 8-bit object, so 255 is expected in the file.
        probe.transmissionType = 300;
        probe.otherCobId = 0x281;
        probe.mapping = 0x60410010;
        probe.readOnly = 7;
        probe.s8 = -200;
        probe.u48 = uint64_t{1} << 50;
        probe.lowObject = 11;
        probe.deviceType = 12;
        probe.untypedOne = 5;
        probe.untypedTwo = 6;
        probe.s32 = -40000;
        // Each byte of the two numbers differs from the others, so the image shows the byte order
        // as well as the order of the members.
        image.first = 0x1234;
        image.second = 0xA1B2C3D4;
        image.third = "AB";
        // The source keeps plain pointers to the two members above it. They are declared before it
        // and so are destroyed after it.
        source.blocks = {{0x10, &probe}, {0x11, &image}};
        // Without a firmware text the blocks would be left out, so the tests that expect objects
        // need this line.
        source.version = FirmwareTextOfLevel(1);
    }

    ProjectResult Export(const std::string& name)
    {
        // The clock is passed in, so the time and date lines are the same in each run and whole
        // files can be compared with a fixed text.
        return ExportDcfFile(source, folder.Path(name), Clock(2026, 3, 7, 13, 45));
    }

    TempFolder folder;
    CDcfProbeBlock probe;
    CDcfImageProbeBlock image;
    FakeDcfSource source;
};

TEST_F(DcfExport, BeforeAnyFirmwareIsKnownTheFileHoldsTheFixedPartAlone)
{
    // The blocks are there, but no firmware names their layouts.
    source.version.clear();
    const ProjectResult result = Export("Axis One.dcf");
    ASSERT_TRUE(result.ok) << result.messages;
    // Compared as raw text, so line ends, blank lines and the order of the sections count too.
    EXPECT_EQ(folder.Read("Axis One.dcf"), kFixedPart + kEmptyLists);
    EXPECT_EQ(dcffile::Check(folder.Path("Axis One.dcf")), "OK\n");
}

TEST_F(DcfExport, StampsAndFileNames)
{
    // Hours above 12 lose 12 and the others stay as they are. Noon is therefore "12:30PM", while
    // the first hour of the day is written as "00:05AM" and not as "12:05AM".
    const struct {
        int hour, minute;
        const char* text;
    } times[] = {{0, 5, "00:05AM"}, {11, 59, "11:59AM"}, {12, 30, "12:30PM"}, {13, 45, "01:45PM"}, {23, 0, "11:00PM"}};
    for (const auto& t : times)
        EXPECT_EQ(DcfTimeText(Clock(2026, 1, 2, t.hour, t.minute)), t.text);
    // Month, day, year, with leading zeros; the second of January makes the order of the first two
    // visible.
    EXPECT_EQ(DcfDateText(Clock(2026, 1, 2, 0, 0)), "01-02-2026");
    EXPECT_EQ(DcfDateText(Clock(1999, 12, 31, 0, 0)), "12-31-1999");

    // Both kinds of slash count as separators on any platform, and the name starts after the last
    // one of either kind. In the mixed path the last separator is a backslash.
    const struct {
        const char* path;
        const char* name;
    } names[] = {
        {"/home/engineer/projects/axis.dcf", "axis.dcf"},
        {"C:\\Projects\\Line 2\\axis.dcf", "axis.dcf"},
        {"axis.dcf", "axis.dcf"},
        {"/mixed\\parts/and\\axis.dcf", "axis.dcf"},
    };
    for (const auto& n : names)
        EXPECT_EQ(DcfFileName(n.path), n.name) << n.path;

    // Through a file: a Linux path leaves the name alone.
    ASSERT_TRUE(Export("axis.dcf").ok);
    EXPECT_EQ(dcffile::Value(dcffile::Read(folder.Path("axis.dcf")), "FileInfo", "FileName"), "axis.dcf");
}

TEST_F(DcfExport, ValuesOfEveryWireTypeStayInsideTheirTypes)
{
    const ProjectResult result = Export("axis.dcf");
    ASSERT_TRUE(result.ok) << result.messages;
    const std::string path = folder.Path("axis.dcf");
    EXPECT_EQ(dcffile::Check(path), "OK\n");
    const std::vector<dcffile::Entry> file = dcffile::Read(path);
    ASSERT_FALSE(file.empty());

    // Object indexes are written in small hex digits ("1a19"), but sub-indexes in capitals
    // ("subA"). A record's SubNumber counts its sub0 as well: ten members give 0xB. For 1800sub1
    // the default is relative to the node, while the parameter value is the plain number 0x181 =
    // 385.
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } expected[] = {
        {"2100sub1", "DataType", "0x0003"},
        {"2100sub1", "ParameterValue", "32767"},  // 40000 in a 16-bit value
        {"2100sub1", "ParameterName", "S16_Value"},
        {"2100sub2", "ParameterValue", "21"},  // 10.7 / 0.5, cut toward zero
        {"2100sub3", "DataType", "0x0013"},
        {"2100sub3", "ParameterValue", "-140737488355328"},  // -2^47
        {"2100sub4", "DataType", "0x0015"},
        {"2100sub4", "ParameterValue", "9223372036854775807"},
        {"2100sub5", "ParameterValue", "-9223372036854775808"},
        {"2100sub6", "DataType", "0x001B"},
        {"2100sub6", "ParameterValue", "18446744073709551615"},
        {"2100sub7", "ParameterValue", "9223372036854775808"},  // 2^63, not negative
        {"2100sub8", "ParameterValue", "0"},                    // NaN
        {"2100sub9", "DataType", "0x0009"},
        {"2100sub9", "ParameterValue", "one  two"},  // up to the NUL, CR and LF made blanks
        {"2100subA", "ParameterValue", "4000000000"},
        {"2100subA", "ParameterName", "Tenth_Value"},
        {"2100", "SubNumber", "0xB"},
        {"2100", "ParameterName", "Dcf Probe"},
        {"2100", "ObjectType", "9"},
        {"2100sub0", "ParameterValue", "10"},
        {"2100sub0", "AccessType", "ro"},
        {"2102", "ParameterValue", "-128"},
        {"2102", "DataType", "0x0002"},
        {"2103", "ParameterValue", "281474976710655"},  // 2^48 - 1
        {"2103", "DataType", "0x0019"},
        {"2104", "ParameterValue", "-40000"},
        {"1800", "SubNumber", "0x3"},
        {"1800sub0", "DefaultValue", "2"},
        {"1800sub0", "ParameterValue", "2"},
        {"1800sub1", "DefaultValue", "$NODEID+0x80000180"},
        {"1800sub1", "ParameterValue", "385"},
        {"1800sub2", "ParameterValue", "255"},
        {"1800sub2", "DataType", "0x0005"},
        {"1a19sub0", "AccessType", "rw"},
        {"1a19sub0", "DefaultValue", "2"},
        {"1a19sub1", "AccessType", "rw"},
        {"20d8", "AccessType", "ro"},
        {"20d8", "ParameterValue", "7"},
        {"2104", "AccessType", "rw"},
        // A record sent whole without a type definition keeps its members.
        {"2300", "SubNumber", "0x3"},
        {"2300sub0", "ParameterValue", "2"},
        {"2300sub1", "ParameterValue", "5"},
        {"2300sub2", "ParameterValue", "6"},
        {"2300sub2", "DataType", "0x0006"},
        // The whole block: one member typed by its definition.
        {"208c", "SubNumber", "0x2"},
        {"208csub0", "ParameterValue", "1"},
        {"208csub1", "ParameterName", "CONTROL BOARD PARAMETERS"},
        {"208csub1", "DataType", "0x47"},
        {"208csub1", "AccessType", "ro"},
        // Objects below 0x1002 are listed with the fixed three.
        {"MandatoryObjects", "SupportedObjects", "4"},
        {"MandatoryObjects", "4", "0xff0"},
        {"ff0", "ParameterValue", "11"},
        // The fixed part's own 0x1000 and type definition 0x41 stay; the
        // block's objects of these indexes do not repeat them.
        {"1000", "ParameterName", "Device Type"},
        {"41", "ParameterName", "SOFTWARE PARAMETERS 1"},
        {"OptionalObjects", "SupportedObjects", "3"},
        {"OptionalObjects", "1", "0x1800"},
        {"OptionalObjects", "2", "0x1801"},
        {"OptionalObjects", "3", "0x1a19"},
        {"ManufacturerObjects", "SupportedObjects", "8"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(dcffile::Value(file, e.section, e.key), e.value) << e.section << " " << e.key;

    // Keys that must not be there.
    EXPECT_FALSE(dcffile::Value(file, "1801sub1", "DefaultValue"));
    // The probe block has an object of this index with the value 12. A value line here would mean
    // that the block's object had been mixed into the fixed section.
    EXPECT_FALSE(dcffile::Value(file, "1000", "ParameterValue"));
    // The image block has three members, yet its object has one entry besides sub0, since all
    // three travel inside that entry's bytes.
    EXPECT_FALSE(dcffile::HasSection(file, "208csub2"));
    EXPECT_FALSE(dcffile::HasSection(file, "208csub3"));
    // A value without a CANopen type loses its type and its value but stays in the file as an
    // object, as its access line shows.
    EXPECT_FALSE(dcffile::Value(file, "2101", "DataType"));
    EXPECT_FALSE(dcffile::Value(file, "2101", "ParameterValue"));
    EXPECT_EQ(dcffile::Value(file, "2101", "AccessType"), "rw");

    // The record's sections follow each other in this order.
    const std::vector<std::string> sections = dcffile::Sections(file);
    const auto at = std::find(sections.begin(), sections.end(), "1800");
    ASSERT_LE(at + 4, sections.end());
    EXPECT_EQ(std::vector<std::string>(at, at + 4),
              (std::vector<std::string>{"1800", "1800sub0", "1800sub1", "1800sub2"}));

    // The whole block's image: each byte as two digits and a blank, in the
    // order the members travel (16-bit, 32-bit, then 32 text bytes).
    std::string bytes = "34 12 D4 C3 B2 A1 41 42";
    // The text member fills 32 bytes; "AB" uses two of them, and the other 30 are zero. The whole
    // image is 2 + 4 + 32 = 38 bytes long.
    for (int i = 0; i < 30; ++i)
        bytes += " 00";
    EXPECT_EQ(dcffile::Value(file, "208csub1", "ParameterValue"), bytes);
    // The file's raw text is needed for what the reader does not show: the blank after the last
    // byte, and the empty lines that stand in place of a missing type or value.
    const std::string raw = folder.Read("axis.dcf");
    EXPECT_NE(raw.find("ParameterValue=" + bytes + " \r\nPDOMapping=0\r\n"), std::string::npos);
    // The type and value lines of a value without a CANopen type are empty.
    EXPECT_NE(
        raw.find("[2101]\r\nParameterName=Raw_Float\r\nObjectType=0x7\r\n\r\nAccessType=rw\r\n\r\nPDOMapping=0\r\n"),
        std::string::npos);

    // Nothing of the blocks was read without the lock.
    EXPECT_GT(source.reads.load(), 0);
    EXPECT_EQ(source.unguardedReads.load(), 0);
}

TEST_F(DcfExport, SixtyFourBitValuesAtTheirBounds)
{
    // Doubles of exactly 2^63 and 2^64 lie beyond the types' last values,
    // the integers at them.
    probe.s64High = 9223372036854775808.0;
    // The lower bound is a power of two, which a double holds exactly, so this value is in range
    // and must come out unchanged.
    probe.s64Low = -9223372036854775808.0;
    probe.u64High = 18446744073709551616.0;
    // Must be written as an integer: on a detour through double it would round up to 2^64, one
    // beyond the type.
    probe.u64Top = UINT64_MAX;
    // These two are the outermost 48-bit values themselves and pass as they are, whereas the
    // fixture's values lie beyond them.
    probe.s48 = -(int64_t{1} << 47);
    probe.u48 = (uint64_t{1} << 48) - 1;
    // Unlike NaN, which is written as 0, an infinity has a direction and ends at that bound of the
    // type, here -2147483648.
    probe.notANumber = -std::numeric_limits<double>::infinity();
    ASSERT_TRUE(Export("axis.dcf").ok);
    const std::string path = folder.Path("axis.dcf");
    EXPECT_EQ(dcffile::Check(path), "OK\n");
    const std::vector<dcffile::Entry> file = dcffile::Read(path);
    const struct {
        const char* section;
        const char* value;
    } expected[] = {
        {"2100sub4", "9223372036854775807"},  {"2100sub5", "-9223372036854775808"},
        {"2100sub6", "18446744073709551615"}, {"2100sub7", "18446744073709551615"},
        {"2100sub3", "-140737488355328"},     {"2103", "281474976710655"},
        {"2100sub8", "-2147483648"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(dcffile::Value(file, e.section, "ParameterValue"), e.value) << e.section;
}

TEST_F(DcfExport, TextsThatWouldBreakTheirLinesStayOnThem)
{
    // CR and LF are each replaced by a blank, so two blanks stand where each line break was, and
    // the bracketed text stays part of the product name.
    source.productName = "QVX\r\n[Injected]\r\nKey=1";
    // The line feed becomes a blank and the text ends at the NUL, which leaves "Axis 7". The
    // length is given so that the part behind the NUL really is in the string.
    source.driveName = std::string("Axis\n7\0hidden", 13);
    ASSERT_TRUE(Export("axis.dcf").ok);
    const std::string path = folder.Path("axis.dcf");
    EXPECT_EQ(dcffile::Check(path), "OK\n");
    const std::vector<dcffile::Entry> file = dcffile::Read(path);
    EXPECT_EQ(dcffile::Value(file, "DeviceInfo", "ProductName"), "QVX  [Injected]  Key=1");
    EXPECT_EQ(dcffile::Value(file, "DeviceComissioning", "NodeName"), "Axis 7");
    // Together with the values above this shows that the text remained inside its line and did not
    // open a section.
    EXPECT_FALSE(dcffile::HasSection(file, "Injected"));
}

TEST_F(DcfExport, TheWaveformGeneratorSlotContributesNothing)
{
    // The same probe block yields objects from slot 0x10, and the firmware is still known, so the
    // slot number alone makes the difference here.
    source.blocks = {{0x2E, &probe}};
    ASSERT_TRUE(Export("Axis One.dcf").ok);
    EXPECT_EQ(folder.Read("Axis One.dcf"), kFixedPart + kEmptyLists);
}

TEST_F(DcfExport, AFileThatCannotBeWrittenFailsAndLeavesNothing)
{
    // The folder "missing" does not exist and the export is not expected to create it, so opening
    // the file for writing has to fail.
    const std::string path = folder.Path("missing/axis.dcf");
    const ProjectResult result = ExportDcfFile(source, path, Clock(2026, 3, 7, 13, 45));
    EXPECT_FALSE(result.ok);
    // The message must name the full path, so that the user can tell which file was not written.
    EXPECT_NE(result.messages.find(path), std::string::npos) << result.messages;
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
