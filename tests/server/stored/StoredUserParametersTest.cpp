// The stored user parameters and the drive signature: layouts by feature
// level, project keys, defaults, the checksummed image, copies.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/blocks/DriveSignatureParameters.h"
#include "server/blocks/StoredUserParameters.h"
#include "server/params/ProjectTextFile.h"
#include "server/store/DriveParameterStore.h"
#include "tests/server/blocks/BlockLevels.h"

namespace {
namespace stored_user_parameters_test {

// An empty scaling table, passed wherever a call needs one, so that no expected value below
// depends on unit conversion.
const UnitScalingTable kNoUnits;

// The keys a block writes into a project, in order.
class KeyRecorder : public IProjectTextFile {
public:
    // Records every write and accepts it, so a false result from FormatTextEntries cannot come
    // from the project file. A key written twice would appear twice in keys, which lets the order
    // comparison notice it.
    bool SetValue(std::string section, std::string key, std::string value) override
    {
        keys.push_back(key);
        sections.push_back(section);
        values[key] = value;
        return true;
    }
    // The recorder has no text to hand back, so it serves only the writing direction.
    bool HasSection(const std::string&, std::vector<std::string>&) const override { return false; }

    std::vector<std::string> keys;
    std::vector<std::string> sections;
    std::map<std::string, std::string> values;
};

// An id counts as available only when both its address and its sub-index are nonzero. An id that
// the chosen layout leaves out fails this, even though the block may still know it.
bool Available(const CParameterData& block, uint32_t id)
{
    const ParameterEntry e = block.GetRequestInfo(id, true);
    return e.address != 0 && e.subIndex != 0;
}

// A CRC-16 (polynomial 0x1021, initial 0, MSB first) written out here so
// that the test does not rely on the code it checks.
uint16_t Crc16(const ByteList& bytes, std::size_t count)
{
    uint16_t crc = 0;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= static_cast<uint16_t>(bytes[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

// One firmware level with what the block must look like there. The two levels differ when the
// firmware lies between two layouts: level 29 gets layout 14, the highest one that does not exceed
// it.
struct UserLevel {
    uint32_t driveLevel;   // the firmware's feature level
    uint32_t layoutLevel;  // the layout it gets
    uint32_t imageBytes;
    uint32_t entry;  // read and write entry
    std::vector<uint32_t> present;
    std::vector<uint32_t> absent;
    std::vector<std::string> keys;
};

}  // namespace stored_user_parameters_test
}  // namespace

TEST(StoredUserParameters, EachLevelHasItsLayoutEntriesAndKeys)
{
    // The image grows from one 32-byte text at level 1 to 256 bytes at level 3 and keeps that
    // size, while the ids inside it change. From level 14 on, 0x250018 is in and 0x250001 is out,
    // and Firmware_Name joins the project. Level 30 adds the CRC key, and level 53 puts the
    // version key in front of it.
    const stored_user_parameters_test::UserLevel cases[] = {
        {1, 1, 32, 0x250000, {0x250000}, {0x250001, 0x250017, 0x250018}, {"Drive_Name"}},
        {3, 3, 256, 0x250007, {0x250001, 0x250007}, {0x250008, 0x250017, 0x250018}, {"Drive_Name"}},
        {7, 7, 256, 0x250017, {0x250001, 0x250016, 0x250017}, {0x250007, 0x250018, 0x250019}, {"Drive_Name"}},
        {14, 14, 256, 0x250017, {0x250018, 0x250016}, {0x250001, 0x250007, 0x250019}, {"Drive_Name", "Firmware_Name"}},
        {29, 14, 256, 0x250017, {0x250018}, {0x250001}, {"Drive_Name", "Firmware_Name"}},
        {30,
         30,
         256,
         0x250017,
         {0x250018, 0x250016},
         {0x250001, 0x250019},
         {"Drive_Name", "Firmware_Name", "Stored_User_Parameters_Data_Crc_Value"}},
        {53,
         53,
         256,
         0x250017,
         {0x250018, 0x250019, 0x250015},
         {0x250001, 0x250007, 0x250016},
         {"Drive_Name", "Firmware_Name", "Stored_User_Parameters_Version_Id", "Stored_User_Parameters_Data_Crc_Value"}},
    };
    for (const stored_user_parameters_test::UserLevel& c : cases) {
        SCOPED_TRACE(c.driveLevel);
        CStoredUserParameters block;
        // The layout has to be applied before anything else is asked of the block. A wrong level
        // ends the test here, since the sizes, ids and keys below would all be compared with the
        // wrong row.
        ASSERT_EQ(ApplyFirmwareLevel(block, c.driveLevel), c.layoutLevel);
        EXPECT_EQ(block.GetDataSize(CStoredUserParameters::kBlockId), c.imageBytes);
        EXPECT_EQ(block.ReadEntryId(), c.entry);
        EXPECT_EQ(block.WriteEntryId(), c.entry);
        for (uint32_t id : c.present)
            EXPECT_TRUE(stored_user_parameters_test::Available(block, id)) << std::hex << id;
        for (uint32_t id : c.absent)
            EXPECT_FALSE(stored_user_parameters_test::Available(block, id)) << std::hex << id;
        stored_user_parameters_test::KeyRecorder file;
        ASSERT_TRUE(block.FormatTextEntries(file, stored_user_parameters_test::kNoUnits));
        EXPECT_EQ(file.keys, c.keys);
        for (const std::string& section : file.sections)
            EXPECT_EQ(section, "Software Parameters Section");
        // Every row may be read and written.
        for (const auto& [id, entry] : block.Entries()) {
            // An address of 0 marks an id that the current layout does not carry, so its access
            // value is not checked.
            if (entry.address != 0) {
                EXPECT_EQ(entry.access, 3u) << std::hex << id;
            }
        }
    }
}

TEST(StoredUserParameters, DefaultsNameTheAxisAndClearTheRestButTheFirmwareName)
{
    // Every value is first set to something that is not its default, so a member that the defaults
    // skip shows up as a leftover.
    const auto store = std::make_unique<CDriveParameterStore>();
    CStoredUserParameters& block = store->storedUserParameters;
    block.driveName = "Press 4";
    block.firmwareName = "QVX300 2304.0 0";
    for (std::string& text : block.texts)
        text = "x";
    for (int32_t& word : block.words)
        word = 9;
    block.crcValue = 0x1234;
    block.versionId = 3;
    // The name has to be saved after it is set and before the defaults are loaded.
    // RestoreDriveName further down can then bring back "Press 4" over "Axis 0".
    block.SaveDriveName();
    // 77 differs from the signature's initial value of 1, so a reset of this block would be
    // noticed.
    store->driveSignatureParameters.axisParametersSignature = 77;

    store->LoadEpromParametersDefaults();

    EXPECT_EQ(block.GetDriveName(), "Axis 0");
    EXPECT_EQ(block.GetFirmwareName(), "QVX300 2304.0 0");
    for (const std::string& text : block.texts)
        EXPECT_EQ(text, "");
    for (int32_t word : block.words)
        EXPECT_EQ(word, 0);
    EXPECT_EQ(block.crcValue, 0u);
    EXPECT_EQ(block.versionId, 0u);
    block.RestoreDriveName();
    EXPECT_EQ(block.GetDriveName(), "Press 4");  // the saved name is not a default
    // The signature block is not a stored set.
    EXPECT_EQ(store->driveSignatureParameters.axisParametersSignature, 77u);
}

TEST(StoredUserParameters, FreshBlockHasEmptyTextsAndZeroWords)
{
    // A newly built block has no drive name. "Axis 0" appears only once the store has loaded its
    // defaults.
    CStoredUserParameters block;
    EXPECT_EQ(block.GetDriveName(), "");
    EXPECT_EQ(block.GetFirmwareName(), "");
    for (int32_t word : block.words)
        EXPECT_EQ(word, 0);
    EXPECT_TRUE(block.HasDefaults());
}

TEST(StoredUserParameters, ChecksummedImageGoesOutWholeAndComesBackChecked)
{
    CStoredUserParameters sent;
    ApplyFirmwareLevel(sent, 53);
    sent.driveName = "Axis 7";
    sent.firmwareName = "QVX300";
    // The member is 32 bits wide and the wire word 16, so -40000 is limited to -32768 on packing.
    // Plain truncation would have sent 25536 instead.
    sent.words[0] = -40000;  // saturates to the 16-bit wire
    sent.versionId = 5;
    const ByteList image =
        sent.PackValues(0x250000, stored_user_parameters_test::kNoUnits);  // any id sends the whole set
    ASSERT_EQ(image.size(), 256u);
    // The CRC covers bytes 0 to 253, that is, everything but its own two bytes.
    const uint16_t crc = stored_user_parameters_test::Crc16(image, 254);
    EXPECT_EQ(image[254], crc >> 8);
    EXPECT_EQ(image[255], crc & 0xFF);
    // The CRC goes out high byte first, but crcValue holds the same two bytes read as a
    // little-endian word. A CRC of 0x1234 is sent as 12 34 and kept as 0x3412. Packing also
    // updates the sender's crcValue as a side effect.
    EXPECT_EQ(sent.crcValue, static_cast<uint32_t>(((crc & 0xFF) << 8) | (crc >> 8)));
    // Seven 32-byte texts come first, so the words start at byte 224. Up to the version word at
    // 252 there is room for 14 of them.
    EXPECT_EQ(image[7 * 32], 0x00);  // -32768 little-endian
    EXPECT_EQ(image[7 * 32 + 1], 0x80);
    EXPECT_EQ(image[252], 5);  // the version word before the CRC

    CStoredUserParameters received;
    ApplyFirmwareLevel(received, 53);
    // Unpacking stores the fields up to the requested id and leaves later ones alone. The drive
    // name arrives along with the firmware name, while words[0] keeps its 0 until the whole block
    // is requested below.
    ASSERT_EQ(
        received.UnpackValues(image, CStoredUserParameters::kFirmwareNameId, 0, stored_user_parameters_test::kNoUnits),
        kBlockOk);
    EXPECT_EQ(received.driveName, "Axis 7");
    EXPECT_EQ(received.firmwareName, "QVX300");
    EXPECT_EQ(received.words[0], 0);  // beyond the requested sub-index
    ASSERT_EQ(received.UnpackValues(image, CStoredUserParameters::kBlockId, 0, stored_user_parameters_test::kNoUnits),
              kBlockOk);
    EXPECT_EQ(received.words[0], -32768);
    EXPECT_EQ(received.versionId, 5u);

    ByteList corrupted = image;
    // Byte 40 lies in the second 32-byte slot, so the drive name in bytes 0 to 31 is still intact.
    // That "kept" survives shows that a failed check stores nothing at all, not even the undamaged
    // fields.
    corrupted[40] ^= 0x01;
    CStoredUserParameters refused;
    ApplyFirmwareLevel(refused, 53);
    refused.driveName = "kept";
    EXPECT_EQ(
        refused.UnpackValues(corrupted, CStoredUserParameters::kBlockId, 0, stored_user_parameters_test::kNoUnits),
        kBlockChecksumFailed);
    EXPECT_EQ(refused.driveName, "kept");

    // A CRC word of 0x0000 or 0xCDCD switches the check off: the image with the flipped bit is
    // accepted and its values are stored. In both words the two bytes are equal, so the byte order
    // plays no part.
    for (const uint16_t unchecked : {uint16_t{0x0000}, uint16_t{0xCDCD}}) {
        ByteList plain = corrupted;
        plain[254] = static_cast<uint8_t>(unchecked >> 8);
        plain[255] = static_cast<uint8_t>(unchecked & 0xFF);
        CStoredUserParameters taken;
        ApplyFirmwareLevel(taken, 53);
        EXPECT_EQ(taken.UnpackValues(plain, CStoredUserParameters::kBlockId, 0, stored_user_parameters_test::kNoUnits),
                  kBlockOk);
        EXPECT_EQ(taken.driveName, "Axis 7");
    }
}

TEST(StoredUserParameters, BelowLevelSevenNothingIsCheckedOrAppended)
{
    // Level 3 carries the drive name and seven further texts, 8 * 32 = 256 bytes. texts[6]
    // therefore fills the bytes from 224 on, where later layouts keep their words, version and
    // CRC.
    CStoredUserParameters block;
    ApplyFirmwareLevel(block, 3);
    block.driveName = "A";
    block.texts[6] = "last";
    const ByteList image = block.PackValues(CStoredUserParameters::kBlockId, stored_user_parameters_test::kNoUnits);
    ASSERT_EQ(image.size(), 256u);
    EXPECT_EQ(image[7 * 32], 'l');  // the eighth text ends the image, no CRC word
    EXPECT_EQ(block.crcValue, 0u);
    ByteList garbage(256, 0x77);
    EXPECT_EQ(block.UnpackValues(garbage, CStoredUserParameters::kBlockId, 0, stored_user_parameters_test::kNoUnits),
              kBlockOk);
    // A text that fills its slot has no terminating NUL, and unpacking then returns all 32
    // characters.
    EXPECT_EQ(block.texts[6], std::string(32, 0x77));
}

TEST(StoredUserParameters, ACopyKeepsItsValuesAndAssigningItBackRestoresThem)
{
    CStoredUserParameters original;
    ApplyFirmwareLevel(original, 53);
    original.driveName = "Axis 1";
    original.words[3] = 12;
    original.versionId = 2;
    // The packed image is the reference for the whole block. Comparing bytes as well as members
    // shows that each object packs its own values after a copy or an assignment; entries still
    // tied to the other object would give different bytes.
    const ByteList before = original.PackValues(CStoredUserParameters::kBlockId, stored_user_parameters_test::kNoUnits);

    CStoredUserParameters copy(original);
    original.driveName = "Other";
    original.words[3] = -5;
    original.versionId = 9;
    EXPECT_EQ(copy.driveName, "Axis 1");
    EXPECT_EQ(copy.words[3], 12);
    // Shows that the changes reach the image, so the equality after the assignment really means
    // that the values were restored.
    EXPECT_NE(original.PackValues(CStoredUserParameters::kBlockId, stored_user_parameters_test::kNoUnits), before);

    original = copy;
    EXPECT_EQ(original.driveName, "Axis 1");
    EXPECT_EQ(original.words[3], 12);
    EXPECT_EQ(original.versionId, 2u);
    EXPECT_EQ(original.PackValues(CStoredUserParameters::kBlockId, stored_user_parameters_test::kNoUnits), before);
    EXPECT_EQ(copy.PackValues(CStoredUserParameters::kBlockId, stored_user_parameters_test::kNoUnits), before);
}

TEST(DriveSignatureParameters, FreshBlockHoldsOnesAndOnlyLevelThirtyHasIt)
{
    CDriveSignatureParameters block;
    EXPECT_EQ(block.timeStamp, 1u);
    EXPECT_EQ(block.commParametersSignature, 1u);
    EXPECT_EQ(block.commPrimaryParametersSignature, 1u);
    EXPECT_EQ(block.nonAxisParametersSignature, 1u);
    EXPECT_EQ(block.axisParametersSignature, 1u);
    // This fits the store's behaviour: loading the stored defaults leaves the signature block
    // untouched.
    EXPECT_FALSE(block.HasDefaults());

    // Level 0 means that no layout applies, and then none of the block's five ids can be
    // requested.
    EXPECT_EQ(ApplyFirmwareLevel(block, 29), 0u);
    for (uint32_t id = 0x660000; id <= 0x660004; ++id)
        EXPECT_FALSE(stored_user_parameters_test::Available(block, id)) << std::hex << id;

    EXPECT_EQ(ApplyFirmwareLevel(block, 30), 30u);
    // The size counts all fields up to the given id, not just that field. The time stamp takes 8
    // bytes and each signature 2, so 0x660003 gives 8 + 3 * 2 = 14 and the last id gives 16.
    EXPECT_EQ(block.GetDataSize(0x660003), 14u);
    EXPECT_EQ(block.GetDataSize(0x660004), 16u);
    EXPECT_EQ(block.GetDataSize(CDriveSignatureParameters::kBlockId), 16u);
    EXPECT_EQ(block.ReadEntryId(), 0x660004u);
    EXPECT_EQ(block.WriteEntryId(), 0x660004u);

    block.timeStamp = 0x8877665544332211ull;
    block.axisParametersSignature = 0xBEEF;
    const ByteList image = block.PackValues(CDriveSignatureParameters::kBlockId, stored_user_parameters_test::kNoUnits);
    ASSERT_EQ(image.size(), 16u);
    // The time stamp comes first and is little-endian, so its lowest byte 0x11 leads and 0x88 ends
    // the eight bytes.
    EXPECT_EQ(image[0], 0x11);
    EXPECT_EQ(image[7], 0x88);
    CDriveSignatureParameters received;
    // The receiver is at level 54 and the sender at 30, yet the same 16 bytes are understood, so
    // the layout holds beyond level 30.
    ApplyFirmwareLevel(received, 54);
    ASSERT_EQ(
        received.UnpackValues(image, CDriveSignatureParameters::kBlockId, 0, stored_user_parameters_test::kNoUnits),
        kBlockOk);
    EXPECT_EQ(received.timeStamp, 0x8877665544332211ull);
    EXPECT_EQ(received.axisParametersSignature, 0xBEEFu);
}

TEST(DriveSignatureParameters, AChangedProjectMarksBothParameterSetSignatures)
{
    const auto store = std::make_unique<CDriveParameterStore>();
    // Three different values, none of them 1, show exactly which signatures the change resets.
    store->driveSignatureParameters.nonAxisParametersSignature = 40;
    store->driveSignatureParameters.axisParametersSignature = 41;
    store->driveSignatureParameters.commParametersSignature = 42;
    // The change has to go through the store, because the signatures live in another block than
    // the drive name. Renaming the drive puts the axis and non-axis signatures back to 1, the
    // value of a fresh block, and leaves the communication signature as it was.
    EXPECT_EQ(store->SetParameterString(CStoredUserParameters::kDriveNameId, "Renamed"), PARAMETER_OK);
    EXPECT_EQ(store->driveSignatureParameters.nonAxisParametersSignature, 1u);
    EXPECT_EQ(store->driveSignatureParameters.axisParametersSignature, 1u);
    EXPECT_EQ(store->driveSignatureParameters.commParametersSignature, 42u);
}
