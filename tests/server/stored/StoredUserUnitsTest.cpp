// The stored user units: the nine layouts with their fields, bytes, entries
// and keys, the level the feature table chooses, the factory values, the
// checksummed image and the checks of the project text.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "server/blocks/StoredUserUnits.h"
#include "server/store/DriveParameterStore.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tests/server/stored/StoredSetTestSupport.h"

namespace {
namespace stored_user_units_test {

using storedset::Join;
using storedset::MemoryProject;
using storedset::Span;
using storedset::WireOrder;

// With an empty scaling table the images and project texts hold the members' own values, so the
// expected bytes can be written down directly.
const UnitScalingTable kNoUnits;
// All keys of the block go into this one section, and the tests also use it to look up and replace
// single lines.
const std::string kSection = "Software Parameters Section";

// Field order of the Motor/Load and Custom scheme (levels 1 to 7) and of the
// User/Aux scheme (from level 24), by low byte.
const std::vector<uint32_t> kOldHead = Join({Span(0x00, 0x05), Span(0x07, 0x09), {0x06}, Span(0x0B, 0x1B)});
// The order here is that of the wire, not of the ids: 0x21 comes before 0x20, and 0x1C and 0x1D
// follow 0x26. The nine leading fields are all 8-byte factors, so swapping two of them would keep
// every size and only the comparison of the order would notice.
const std::vector<uint32_t> kOldCustomTail = {0x1E, 0x1F, 0x21, 0x20, 0x22, 0x23, 0x24,
                                              0x25, 0x26, 0x1C, 0x1D, 0x27, 0x28};
// Some ids live on from the old scheme with a new place and a new key. 0x16 was the custom
// temperature unit and is now the temperature label, 0x17 and 0x22 stay temperature factors, and
// 0x02, the coordinate system, moves from third place to the end of this head.
const std::vector<uint32_t> kNewHead = Join({Span(0x03, 0x05),
                                             Span(0x07, 0x09),
                                             {0x06, 0x0B, 0x10},
                                             Span(0x23, 0x26),
                                             Span(0x0C, 0x0F),
                                             {0x1A, 0x1B},
                                             Span(0x2C, 0x2F),
                                             {0x22},
                                             Span(0x30, 0x33),
                                             {0x17, 0x2A, 0x2B, 0x16, 0x29, 0x02}});

// What one layout must look like. In each row the entry is the last id of the wire order, so
// addressing it covers the whole set; from level 7 on that last field is the CRC word.
struct UnitsLevel {
    uint32_t level;
    std::vector<uint32_t> wireOrder;
    std::size_t fields;
    uint32_t bytes;
    uint32_t entry;      // read and write entry
    bool blockTransfer;  // option byte 0
    bool checked;        // option byte 3, the CRC flag
};

TEST(StoredUserUnits, EachLevelHasItsFieldsBytesAndEntry)
{
    // The sizes follow from 2 bytes for a word, 8 for a factor and 32 for a text. Level 1 has 13
    // words, 8 factors and 6 texts: 26 + 64 + 192 = 282. Level 29 replaces three spare words of
    // level 24 by the three motor page words, so it stays at 44 fields and 466 bytes. Level 30 has
    // the same wire order as 29 and differs in its project keys.
    const UnitsLevel cases[] = {
        {1, kOldHead, 27, 282, 0x1D001B, false, false},
        {3, Join({kOldHead, Span(0x34, 0x3C)}), 36, 510, 0x1D003C, true, false},
        {6, Join({kOldHead, kOldCustomTail, Span(0x34, 0x36), Span(0x3B, 0x42)}), 51, 510, 0x1D0042, true, false},
        {7, Join({kOldHead, kOldCustomTail, Span(0x34, 0x36), Span(0x3B, 0x41), {0x49}}), 51, 510, 0x1D0049, true,
         true},
        {24, Join({kNewHead, Span(0x34, 0x37), Span(0x3B, 0x3F), {0x49}}), 44, 466, 0x1D0049, true, true},
        {29, Join({kNewHead, Span(0x4A, 0x4C), Span(0x34, 0x37), {0x3D, 0x3E, 0x49}}), 44, 466, 0x1D0049, true, true},
        {30, Join({kNewHead, Span(0x4A, 0x4C), Span(0x34, 0x37), {0x3D, 0x3E, 0x49}}), 44, 466, 0x1D0049, true, true},
        {36, Join({kNewHead, Span(0x4A, 0x4C), Span(0x34, 0x38), Span(0x3B, 0x42), {0x49}}), 51, 510, 0x1D0049, true,
         true},
        {53, Join({kNewHead, Span(0x4A, 0x4C), Span(0x34, 0x38), Span(0x3B, 0x41), {0x4D, 0x49}}), 51, 510, 0x1D0049,
         true, true},
    };
    for (const UnitsLevel& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        CStoredUserUnits block;
        // Sets exactly the level named, without going through the firmware table, so a missing
        // layout cannot be hidden by a lower one.
        block.ApplySectionLayout(c.level, true);
        EXPECT_EQ(WireOrder(block), c.wireOrder);
        EXPECT_EQ(block.FieldList().size(), c.fields);
        EXPECT_EQ(block.GetDataSize(CStoredUserUnits::kBlockId), c.bytes);
        // The packed length is compared as well as the computed size, since the two could
        // otherwise drift apart.
        EXPECT_EQ(block.PackValues(CStoredUserUnits::kBlockId, kNoUnits).size(), c.bytes);
        EXPECT_EQ(block.ReadEntryId(), c.entry);
        EXPECT_EQ(block.WriteEntryId(), c.entry);
        for (const auto& [id, entry] : block.Entries()) {
            // Ids outside the current layout have the address 0 and none of the values checked
            // below.
            if (entry.address == 0)
                continue;
            SCOPED_TRACE(id);
            EXPECT_EQ(entry.address, 0xE2u);
            EXPECT_EQ(entry.access, 3u);
            EXPECT_EQ(entry.firstBit, 16u);
            EXPECT_EQ(entry.blockTransfer != 0, c.blockTransfer);
            EXPECT_EQ(entry.wholeBlock != 0, c.checked);
            EXPECT_EQ(entry.binding.section, kSection);
        }
        // The CANopen column: the same sub-indices under object 0x20E2.
        for (const LayoutEntry& row : block.Layouts().at(c.level)) {
            EXPECT_EQ(row.canObject, 0x20E2u) << std::hex << row.id;
            EXPECT_EQ(row.canSubIndex, row.serialSubIndex) << std::hex << row.id;
        }
    }
    // Four spare words are carried by no layout.
    CStoredUserUnits block;
    for (const auto& [level, layout] : block.Layouts())
        for (const LayoutEntry& row : layout)
            EXPECT_TRUE(row.id < 0x1D0043 || row.id > 0x1D0046) << level << " " << std::hex << row.id;
    // 71 ids occur in at least one of the orders above, and the four spare words that are never
    // sent bring the entries to 75.
    EXPECT_EQ(block.Entries().size(), 75u);
}

TEST(StoredUserUnits, FeatureTableChoosesTheRegisteredLevel)
{
    // A firmware between two layouts gets the nearest lower one: 5 falls back to 3, 28 to 24 and
    // 52 to 36. The pairs sit mostly just below the next layout, where an error by one would show.
    const std::pair<uint32_t, uint32_t> cases[] = {{1, 1},   {2, 1},   {5, 3},   {6, 6},   {21, 7},
                                                   {28, 24}, {29, 29}, {35, 30}, {52, 36}, {54, 53}};
    for (const auto& [firmware, chosen] : cases) {
        CStoredUserUnits block;
        EXPECT_EQ(ApplyFirmwareLevel(block, firmware), chosen) << firmware;
    }
}

TEST(StoredUserUnits, KeysFollowTheGenerationOfTheLevel)
{
    // One key for each of the 27 fields of level 1, in wire order. The comparison is exact, so
    // spelling and letter case are part of the expected value.
    const std::vector<std::string> oldKeys = {
        "Base_Distance_Mass",
        "Base_Temperature_Time",
        "Load_Coordinate_System",
        "Motor/Load_Distance_Unit",
        "Motor/Load_Velocity_Distance_Unit",
        "Motor/Load_Velocity_Time_Unit",
        "Motor/Load_Acceleration_Velocity_Distance_Unit",
        "Motor/Load_Acceleration_Velocity_Time_Unit",
        "Motor/Load_Acceleration_Time_Unit",
        "Motor/Load_Torque_Force",
        "Motor/Load_Torque_Distance_Unit",
        "Load_Distance_Scale_Factor",
        "Load_Velocity_Scale_Factor",
        "Load_Acceleration_Scale_Factor",
        "Load_Torque_Scale_Factor",
        "Custom_Temperature/Time_Conversion_Unit",
        "CustomDistance/Mass_Conversion_Unit",
        "Custom_Time_Unit",
        "Custom_Time_Scale_Factor",
        "Custom_Mass_Unit",
        "Custom_Mass_Scale_Factor",
        "Custom_Temperature_unit",
        "Custom_Temperature_Scale_Factor",
        "Custom_Distance_Unit",
        "Custom_Distance_Scale_Factor",
        "Load_Units_distance_and_velocity_labels",
        "Load_Units_acceleration_and_torque_labels",
    };
    // Level 6 adds thirteen keys in the order of the custom fields on the wire, with mass before
    // torque among the pre-scale factors.
    std::vector<std::string> level6Keys = oldKeys;
    level6Keys.insert(level6Keys.end(), {
                                            "Custom_Distance_Pre_Scale_Factor",
                                            "Custom_Time_Pre_Scale_Factor",
                                            "Custom_Mass_Pre_Scale_Factor",
                                            "Custom_Torque_Pre_Scale_Factor",
                                            "Custom_Temperature_Pre_Scale_Factor",
                                            "Load_Distance_Pre_Scale_Factor",
                                            "Load_Velocity_Pre_Scale_Factor",
                                            "Load_Acceleration_Pre_Scale_Factor",
                                            "Load_Torque_Pre_Scale_Factor",
                                            "Custom_Torque_Unit",
                                            "Custom_Torque_Scale_Factor",
                                            "Custom_Torque_Conversion_Unit",
                                            "Custom_Torque_Base_Conversion_Unit",
                                        });
    // From level 24 on, the base and custom keys are gone and the 34 keys match the 34 fields of
    // the new head one for one.
    const std::vector<std::string> newKeys = {
        "User/Aux_Position_Unit",
        "User/Aux_Velocity_Distance_Unit",
        "User/Aux_Velocity_Time_Unit",
        "User/Aux_Acceleration_Velocity_Distance_Unit",
        "User/Aux_Acceleration_Velocity_Time_Unit",
        "User/Aux_Acceleration_Time_Unit",
        "User/Aux_Torque_Force",
        "User/Aux_Torque_Distance_Unit",
        "User_Temperature_Unit",
        "Load_Position_Pre_Scale_Factor",
        "Load_Velocity_Pre_Scale_Factor",
        "Load_Acceleration_Pre_Scale_Factor",
        "Load_Torque_Pre_Scale_Factor",
        "Load_Position_Scale_Factor",
        "Load_Velocity_Scale_Factor",
        "Load_Acceleration_Scale_Factor",
        "Load_Torque_Scale_Factor",
        "Load_Units_Position_and_velocity_labels",
        "Load_Units_acceleration_and_torque_labels",
        "User_Position_PreScaling",
        "User_Velocity_PreScaling",
        "User_Acceleration_PreScaling",
        "User_Torque_PreScaling",
        "User_Temperature_PreScaling",
        "User_Position_Scale_Factor",
        "User_Velocity_Scale_Factor",
        "User_Acceleration_Scale_Factor",
        "User_Torque_Scale_Factor",
        "User_Temp_Scale_Factor",
        "User_Units_Position_And_Velocity_Labels",
        "User_Units_Acceleration_And_Torque_Labels",
        "User_Units_Temperature_label",
        "Use_Custom_User/Aux_Values",
        "Load_Coordinate_System",
    };
    // Takes the list by value, so each call extends a copy and level29Keys stays the same for the
    // next row.
    auto with = [](std::vector<std::string> keys, std::initializer_list<std::string> more) {
        keys.insert(keys.end(), more);
        return keys;
    };
    const std::vector<std::string> page = {"Motor_Page_Temperature", "Motor_Page_Velocity_Distance_And_Time",
                                           "Motor_Page_Distance"};
    std::vector<std::string> level29Keys = newKeys;
    level29Keys.insert(level29Keys.end(), page.begin(), page.end());
    // A field on the wire does not always have a key. Level 3 sends nine spare fields more than
    // level 1 but writes the same keys, and levels 7, 24 and 29 send a CRC word that only appears
    // in the project from level 30 on. At level 53 the version key comes before the CRC key, as on
    // the wire.
    const std::pair<uint32_t, std::vector<std::string>> cases[] = {
        {1, oldKeys},
        {3, oldKeys},
        {6, level6Keys},
        {7, level6Keys},
        {24, newKeys},
        {29, level29Keys},
        {30, with(level29Keys, {"Stored_User_Units_Data_Crc_Value"})},
        {36, with(level29Keys, {"Stored_User_Units_Data_Crc_Value"})},
        {53, with(level29Keys, {"Stored_User_Units_Version_id", "Stored_User_Units_Data_Crc_Value"})},
    };
    for (const auto& [level, keys] : cases) {
        SCOPED_TRACE("level " + std::to_string(level));
        CStoredUserUnits block;
        block.ApplySectionLayout(level, true);
        MemoryProject file;
        ASSERT_TRUE(block.FormatTextEntries(file, kNoUnits));
        EXPECT_EQ(file.keys, keys);
        // MemoryProject groups its lines by section, so a key written under another heading would
        // make a second one here.
        ASSERT_EQ(file.sections.size(), 1u);
        EXPECT_EQ(file.sections.begin()->first, kSection);
    }
}

TEST(StoredUserUnits, FromLevelTwentyFourTheCustomItemsStayUnsentButKeepTheirValues)
{
    CStoredUserUnits block;
    // The values have to be set while level 7 is active and then survive the switch to 24 and
    // back. A layout decides what is sent, not what the members hold.
    block.ApplySectionLayout(7, true);
    block.baseDistanceMass = 0x0302;
    block.customTimeUnit = "Hour";
    block.customTorqueScaleFactor = 2.5;
    block.customTorqueBaseConversionUnit = 0x404;
    block.ApplySectionLayout(24, true);
    // These ids are known to the block but not carried at level 24, which the address 0 tells a
    // caller.
    for (const uint32_t id : {0x1D0000u, 0x1D0001u, 0x1D0011u, 0x1D0012u, 0x1D001Du, 0x1D0028u}) {
        EXPECT_EQ(block.GetRequestInfo(id, true).address, 0u) << std::hex << id;
    }
    MemoryProject file;
    ASSERT_TRUE(block.FormatTextEntries(file, kNoUnits));
    EXPECT_EQ(file.Value(kSection, "Base_Distance_Mass"), "");
    EXPECT_EQ(file.Value(kSection, "Custom_Time_Unit"), "");
    // The 466 bytes hold none of them, and the members keep their values.
    const ByteList image = block.PackValues(CStoredUserUnits::kBlockId, kNoUnits);
    ASSERT_EQ(image.size(), 466u);
    EXPECT_EQ(block.baseDistanceMass, 0x0302);
    EXPECT_EQ(block.customTimeUnit, "Hour");
    EXPECT_EQ(block.customTorqueScaleFactor, 2.5);
    block.ApplySectionLayout(7, true);
    const ByteList old = block.PackValues(CStoredUserUnits::kBlockId, kNoUnits);
    ASSERT_EQ(old.size(), 510u);
    // The base unit is the first field of the old layout and little-endian, so the bytes 02 03
    // give 0x0302. Its return in the image shows that the earlier value is sent again, not a
    // default.
    EXPECT_EQ(old[0] | (old[1] << 8), 0x0302);
}

TEST(StoredUserUnits, FactoryValuesByteForByte)
{
    CStoredUserUnits block;
    EXPECT_TRUE(block.HasDefaults());
    const int32_t codes[] = {0x101, 0x101, 0, 0x101, 0x101, 0x202, 0x101, 0x101, 0x202, 0x202};
    // The two arrays are matched by index, so an entry added or moved in one needs the same change
    // in the other. The index printed on failure points into both.
    const int32_t* members[] = {&block.baseDistanceMass,
                                &block.baseTemperatureTime,
                                &block.loadCoordinateSystem,
                                &block.userPositionUnit,
                                &block.userVelocityDistanceUnit,
                                &block.userVelocityTimeUnit,
                                &block.userTorqueForce,
                                &block.userAccelerationVelocityDistanceUnit,
                                &block.userAccelerationVelocityTimeUnit,
                                &block.userAccelerationTimeUnit};
    for (std::size_t i = 0; i < std::size(codes); ++i)
        EXPECT_EQ(*members[i], codes[i]) << i;
    EXPECT_EQ(block.userTorqueDistanceUnit, 0x101);
    EXPECT_EQ(block.userTemperatureUnit, 0x101);
    EXPECT_EQ(block.customDistanceMassConversionUnit, 0x101);
    EXPECT_EQ(block.customTorqueConversionUnit, 0x101);
    EXPECT_EQ(block.customTorqueBaseConversionUnit, 0x101);
    EXPECT_EQ(block.useCustomUserValues, 0);
    EXPECT_EQ(block.motorPageTemperature, 2);
    EXPECT_EQ(block.motorPageVelocityDistanceAndTime, 0x201);
    EXPECT_EQ(block.motorPageDistance, 2);
    EXPECT_EQ(block.customTimeUnit, "Minute");
    EXPECT_EQ(block.customMassUnit, "Gram");
    EXPECT_EQ(block.customDistanceUnit, "Count");
    // Three single bytes, with 0xB7 in the middle as one byte and not as a UTF-8 pair. The image
    // check at the end of this test relies on that length.
    EXPECT_EQ(block.customTorqueUnit, std::string("\x6E\xB7\x6D"));
    EXPECT_EQ(block.userTemperatureLabel, "Celsius");
    // Each of these texts holds two labels of 16 characters, filled up with blanks. "Load
    // Distance" has 13 characters and needs three of them. Together they fill the 32-byte slot, so
    // a lost blank would shift the second label.
    EXPECT_EQ(block.loadPositionAndVelocityLabels, "Load Distance   Load Velocity   ");
    EXPECT_EQ(block.loadAccelerationAndTorqueLabels, "Ld Acceleration Load Torque     ");
    EXPECT_EQ(block.userPositionAndVelocityLabels, "Custom Distance Custom Velocity ");
    EXPECT_EQ(block.userAccelerationAndTorqueLabels, "Custom Accel    Custom Torque   ");
    for (const std::string* label : {&block.loadPositionAndVelocityLabels, &block.loadAccelerationAndTorqueLabels,
                                     &block.userPositionAndVelocityLabels, &block.userAccelerationAndTorqueLabels})
        EXPECT_EQ(label->size(), 32u);

    // Every double of the block is a factor of 1.0, every spare empty or 0.
    block.ApplySectionLayout(6, true);
    std::size_t doubles = 0;
    // The loop does not look at the address, so it also reaches factors that level 6 does not
    // carry. That layout has 18, and the eight user factors known only from level 24 make 26.
    // Counting them keeps the test from passing when no entry matches the type.
    for (const auto& [id, entry] : block.Entries()) {
        double value = 0.0;
        if (entry.binding.wireType == wire::kDouble) {
            ASSERT_EQ(block.GetDoubleValue(id, value), kBlockOk);
            EXPECT_EQ(value, 1.0) << std::hex << id;
            ++doubles;
        }
    }
    EXPECT_EQ(doubles, 26u);
    for (const std::string& text : block.spareTexts)
        EXPECT_EQ(text, "");
    for (const int32_t word : block.spareWords)
        EXPECT_EQ(word, 0);
    EXPECT_EQ(block.crcValue, 0u);
    EXPECT_EQ(block.versionId, 0u);

    // The image of level 6 carries the torque unit's three bytes and NULs.
    const ByteList image = block.PackValues(CStoredUserUnits::kBlockId, kNoUnits);
    // Nine 8-byte pre-scale factors follow the 282 bytes of the head, so the torque unit starts at
    // byte 354. The byte after its three characters must be NUL.
    const std::size_t torqueUnit = 282 + 9 * 8;  // after the head and nine factors
    EXPECT_EQ(image[torqueUnit], 0x6E);
    EXPECT_EQ(image[torqueUnit + 1], 0xB7);
    EXPECT_EQ(image[torqueUnit + 2], 0x6D);
    EXPECT_EQ(image[torqueUnit + 3], 0x00);
}

TEST(StoredUserUnits, DefaultsResetEveryMember)
{
    const auto store = std::make_unique<CDriveParameterStore>();
    CStoredUserUnits& block = store->storedUserUnits;
    const CStoredUserUnits fresh;
    block.ApplySectionLayout(53, true);
    // The reference never goes through the store, so the expected image comes from the constructor
    // alone. It needs the same layout as the block, because images of different levels cannot be
    // compared.
    CStoredUserUnits reference(fresh);
    reference.ApplySectionLayout(53, true);
    const ByteList factory = reference.PackValues(CStoredUserUnits::kBlockId, kNoUnits);

    block.baseDistanceMass = 0x505;
    block.userTemperatureLabel = "Kelvin";
    block.userAccelerationScaleFactor = 3.0;
    block.customTorqueUnit = "lb-in";
    block.motorPageDistance = 7;
    for (std::string& text : block.spareTexts)
        text = "drive";
    for (int32_t& word : block.spareWords)
        word = 9;
    block.versionId = 4;
    block.crcValue = 0x1234;
    // Makes sure that the changed values show in the image; without this the equality at the end
    // would prove little.
    ASSERT_NE(block.PackValues(CStoredUserUnits::kBlockId, kNoUnits), factory);

    store->LoadEpromParametersDefaults();

    EXPECT_EQ(block.baseDistanceMass, 0x101);
    EXPECT_EQ(block.userTemperatureLabel, "Celsius");
    // The escape ends at B7 because m is not a hexadecimal digit, so this is the same text as the
    // three bytes 6E B7 6D.
    EXPECT_EQ(block.customTorqueUnit, "n\xB7m");
    // The level 53 image carries seven spare words and five spare texts. These two members lie
    // beyond that, so the image comparison cannot see them and they are checked directly.
    EXPECT_EQ(block.spareWords[11], 0);
    EXPECT_EQ(block.spareTexts[6], "");
    // The equality also shows that loading the defaults leaves the layout at level 53, and that
    // the CRC is computed anew on packing, whatever crcValue held before.
    EXPECT_EQ(block.PackValues(CStoredUserUnits::kBlockId, kNoUnits), factory);
}

TEST(StoredUserUnits, ChecksummedImageGoesOutWholeAndComesBackChecked)
{
    CStoredUserUnits sent;
    ApplyFirmwareLevel(sent, 53);
    sent.userPositionUnit = 0x303;
    sent.userPositionAndVelocityLabels = "Millimetre      mm/s            ";
    // One third has no exact binary form, so the exact comparison after unpacking shows that all
    // eight bytes of the double travel unchanged and nothing is rounded on the way.
    sent.loadTorqueScaleFactor = 1.0 / 3.0;
    sent.versionId = 6;
    // At level 53 the spare word 6 is the last one sent, just before the version word. The value
    // -2 also checks that the sign is restored from 16 bits.
    sent.spareWords[6] = -2;
    const ByteList image = sent.PackValues(0x1D0030, kNoUnits);  // any id sends the whole set
    ASSERT_EQ(image.size(), 510u);
    EXPECT_EQ(image[0] | (image[1] << 8), 0x303);
    EXPECT_EQ(image[506] | (image[507] << 8), 6);  // the version word before the CRC
    const uint16_t crc = storedset::Crc16(image, 508);
    EXPECT_EQ(image[508], crc >> 8);
    EXPECT_EQ(image[509], crc & 0xFF);
    // The CRC is sent high byte first, and the member keeps the same two bytes read as a
    // little-endian word, so its value is the CRC with its bytes swapped.
    EXPECT_EQ(sent.GetCrcValue(), static_cast<uint32_t>(image[508] | (image[509] << 8)));

    CStoredUserUnits received;
    ApplyFirmwareLevel(received, 53);
    ASSERT_EQ(received.UnpackValues(image, CStoredUserUnits::kBlockId, 0, kNoUnits), kBlockOk);
    EXPECT_EQ(received.userPositionUnit, 0x303);
    EXPECT_EQ(received.userPositionAndVelocityLabels, sent.userPositionAndVelocityLabels);
    EXPECT_EQ(received.loadTorqueScaleFactor, 1.0 / 3.0);
    EXPECT_EQ(received.versionId, 6u);
    EXPECT_EQ(received.spareWords[6], -2);
    EXPECT_EQ(received.GetCrcValue(), sent.GetCrcValue());

    ByteList corrupted = image;
    // Nine words and eight factors take 82 bytes, so byte 100 falls into the first load label. The
    // position unit in bytes 0 and 1 is intact, and yet the receiver keeps its factory value: the
    // check comes before any field is stored.
    corrupted[100] ^= 0x10;
    CStoredUserUnits refused;
    ApplyFirmwareLevel(refused, 53);
    EXPECT_EQ(refused.UnpackValues(corrupted, CStoredUserUnits::kBlockId, 0, kNoUnits), kBlockChecksumFailed);
    EXPECT_EQ(refused.userPositionUnit, 0x101);
    EXPECT_EQ(refused.userPositionAndVelocityLabels, "Custom Distance Custom Velocity ");

    // Level 1 has no CRC word: the image ends with the last label.
    CStoredUserUnits plain;
    ApplyFirmwareLevel(plain, 1);
    const ByteList level1 = plain.PackValues(CStoredUserUnits::kBlockId, kNoUnits);
    ASSERT_EQ(level1.size(), 282u);
    // Cuts the first half out of the last 32-byte label, which only fits if nothing follows that
    // label.
    EXPECT_EQ(std::string(level1.end() - 32, level1.end() - 16), "Ld Acceleration ");
    EXPECT_EQ(plain.GetCrcValue(), 0u);
}

TEST(StoredUserUnits, ProjectTextChecksByLevel)
{
    struct Case {
        const char* name;
        uint32_t level;
        const char* key;
        std::string text;
        bool accepted;
    };
    const std::string seventeen(17, 'k');
    const std::string thirtyTwo(32, 'k');
    // The temperature text keeps its id and its 32 bytes on the wire, but the project accepts 16
    // characters up to level 7 and 32 from level 24 on, hence the cases on both sides of each
    // limit. Factors may be 0 but not negative, and unit codes must lie between 0 and 32767.
    const Case cases[] = {
        {"temperature unit of 16 at level 1", 1, "Custom_Temperature_unit", std::string(16, 'k'), true},
        {"temperature unit of 17 at level 1", 1, "Custom_Temperature_unit", seventeen, false},
        {"temperature unit of 17 at level 7", 7, "Custom_Temperature_unit", seventeen, false},
        {"temperature label of 17 at level 24", 24, "User_Units_Temperature_label", seventeen, true},
        {"temperature label of 32 at level 53", 53, "User_Units_Temperature_label", thirtyTwo, true},
        {"temperature label of 33 at level 53", 53, "User_Units_Temperature_label", thirtyTwo + "k", false},
        {"custom time unit of 17", 3, "Custom_Time_Unit", seventeen, false},
        {"negative scale factor", 1, "Load_Distance_Scale_Factor", "-1.5", false},
        {"negative pre-scale factor", 6, "Custom_Mass_Pre_Scale_Factor", "-0.001", false},
        {"negative user scale factor", 30, "User_Torque_Scale_Factor", "-2", false},
        {"negative user pre-scaling", 53, "User_Position_PreScaling", "-1", false},
        {"zero factor", 53, "User_Position_PreScaling", "0", true},
        {"coordinate system 2", 30, "Load_Coordinate_System", "2", false},
        {"unit code above 32767", 24, "User/Aux_Torque_Force", "32768", false},
        {"negative unit code", 1, "Base_Distance_Mass", "-1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStoredUserUnits written;
        written.ApplySectionLayout(c.level, true);
        MemoryProject file;
        // Each case starts from a complete project with factory values and changes one line. A
        // refusal can then only come from that line.
        ASSERT_TRUE(written.FormatTextEntries(file, kNoUnits));
        bool replaced = false;
        for (std::string& line : file.sections[kSection]) {
            // The comparison includes the equals sign, so a key that merely begins with the wanted
            // name does not match. The line is edited in place, and EncodeProjectValue puts the
            // text into the form that the reader expects.
            if (line.compare(0, std::strlen(c.key) + 1, std::string(c.key) + "=") == 0) {
                line = std::string(c.key) + "=" + EncodeProjectValue(c.text);
                replaced = true;
            }
        }
        // A key that the level does not write would leave the project unchanged, and an accepting
        // case would then pass without testing its value.
        ASSERT_TRUE(replaced);
        CStoredUserUnits read;
        read.ApplySectionLayout(c.level, true);
        std::string messages;
        EXPECT_EQ(read.ReadTextEntries(file, messages, kNoUnits), c.accepted) << messages;
        // Messages and result must agree: a refusal has to give a reason, and an accepted project
        // must leave the text empty.
        EXPECT_EQ(messages.empty(), c.accepted) << messages;
    }
}

TEST(StoredUserUnits, ACopyKeepsItsValuesAndAssigningItBackRestoresThem)
{
    CStoredUserUnits original;
    ApplyFirmwareLevel(original, 53);
    original.userPositionUnit = 0x404;
    original.userTemperatureLabel = "F";
    // The image is taken before the copy, so it stands for the state that the assignment has to
    // bring back. It covers the CRC as well, which is computed from the other 508 bytes.
    const ByteList before = original.PackValues(CStoredUserUnits::kBlockId, kNoUnits);
    CStoredUserUnits copy(original);
    original.userPositionUnit = 0x101;
    original.userTemperatureLabel = "C";
    original = copy;
    EXPECT_EQ(original.userPositionUnit, 0x404);
    EXPECT_EQ(original.PackValues(CStoredUserUnits::kBlockId, kNoUnits), before);
}

}  // namespace stored_user_units_test
}  // namespace
