/*
 * Ties the ids of the 0x25 set to the fields of CStoredUserParameters and lays out which of them a
 * drive exchanges at each feature level, and in what order. Short row fragments are joined into
 * one layout per level, so a change to a fragment reaches each layout that joins it. The finished
 * tables go to CParameterData through the constructor; the only behaviour added here is
 * SetDefaults.
 */
#include "server/blocks/StoredUserParameters.h"

#include "server/params/ParameterTables.h"

namespace {
namespace stored_user_parameters {

using B = CStoredUserParameters;

// Each id stands here once, whatever levels use it. Array ids map by offset: 0x250001 + i is
// texts[i] and 0x250008 + i is words[i], so 0x250016 is words[14], the last one.
constexpr MemberDecl kMembers[] = {
    {0x250000, wire::kText, wire::kText, Member<&B::driveName>},
    {0x250001, wire::kText, wire::kText, MemberAt<&B::texts>(0)},
    {0x250002, wire::kText, wire::kText, MemberAt<&B::texts>(1)},
    {0x250003, wire::kText, wire::kText, MemberAt<&B::texts>(2)},
    {0x250004, wire::kText, wire::kText, MemberAt<&B::texts>(3)},
    {0x250005, wire::kText, wire::kText, MemberAt<&B::texts>(4)},
    {0x250006, wire::kText, wire::kText, MemberAt<&B::texts>(5)},
    {0x250007, wire::kText, wire::kText, MemberAt<&B::texts>(6)},
    {0x250008, wire::kS16, wire::kS16, MemberAt<&B::words>(0)},
    {0x250009, wire::kS16, wire::kS16, MemberAt<&B::words>(1)},
    {0x25000A, wire::kS16, wire::kS16, MemberAt<&B::words>(2)},
    {0x25000B, wire::kS16, wire::kS16, MemberAt<&B::words>(3)},
    {0x25000C, wire::kS16, wire::kS16, MemberAt<&B::words>(4)},
    {0x25000D, wire::kS16, wire::kS16, MemberAt<&B::words>(5)},
    {0x25000E, wire::kS16, wire::kS16, MemberAt<&B::words>(6)},
    {0x25000F, wire::kS16, wire::kS16, MemberAt<&B::words>(7)},
    {0x250010, wire::kS16, wire::kS16, MemberAt<&B::words>(8)},
    {0x250011, wire::kS16, wire::kS16, MemberAt<&B::words>(9)},
    {0x250012, wire::kS16, wire::kS16, MemberAt<&B::words>(10)},
    {0x250013, wire::kS16, wire::kS16, MemberAt<&B::words>(11)},
    {0x250014, wire::kS16, wire::kS16, MemberAt<&B::words>(12)},
    {0x250015, wire::kS16, wire::kS16, MemberAt<&B::words>(13)},
    {0x250016, wire::kS16, wire::kS16, MemberAt<&B::words>(14)},
    {0x250017, wire::kU16, wire::kU16, Member<&B::crcValue>},
    {0x250018, wire::kText, wire::kText, Member<&B::firmwareName>},
    {0x250019, wire::kU16, wire::kU16, Member<&B::versionId>},
};

// Rows are listed in wire order; sub-indices count up from 1.
constexpr LayoutRow kDriveName = Row(0x250000).Keys("Drive_Name");
constexpr LayoutRow kFirmwareName = Row(0x250018).Keys("Firmware_Name");
constexpr LayoutRow kTexts02To06[] = {Row(0x250002), Row(0x250003), Row(0x250004), Row(0x250005), Row(0x250006)};
constexpr LayoutRow kWords08To15[] = {
    Row(0x250008), Row(0x250009), Row(0x25000A), Row(0x25000B), Row(0x25000C), Row(0x25000D), Row(0x25000E),
    Row(0x25000F), Row(0x250010), Row(0x250011), Row(0x250012), Row(0x250013), Row(0x250014), Row(0x250015),
};
// The checksum has two rows for the same id: levels 7 and 14 list it without a key, levels 30 and
// 53 with one.
constexpr LayoutRow kCrcUnkeyed = Row(0x250017);
constexpr LayoutRow kCrc = Row(0x250017).Keys("Stored_User_Parameters_Data_Crc_Value");
constexpr LayoutRow kVersion = Row(0x250019).Keys("Stored_User_Parameters_Version_Id");

// What the rows of a layout have in common; level 3 adds block transfer and level 7 the
// whole-block rule on top.
constexpr LayoutRow kCommon = Row().Object(0x200B, 0x0B).Access(3).Section("Software Parameters Section");
constexpr LayoutRow kCommonBlock = kCommon.BlockTransfer();
constexpr LayoutRow kCommonChecked = kCommonBlock.WholeBlock();

// The heads differ in their second row: 0x250001 at levels 3 and 7, the firmware name from level
// 14.
constexpr LayoutRow kHead3[] = {kDriveName, Row(0x250001)};
constexpr LayoutRow kHead14[] = {kDriveName, kFirmwareName};
constexpr LayoutRow kText07[] = {Row(0x250007)};
// The checksum has to stay the last row of each tail, since the image ends in it.
constexpr LayoutRow kTail7[] = {Row(0x250016), kCrcUnkeyed};
constexpr LayoutRow kTail30[] = {Row(0x250016), kCrc};
constexpr LayoutRow kTail53[] = {kVersion, kCrc};

constexpr auto kLevel1 = MakeLayout(kCommon, {kDriveName});
constexpr auto kLevel3 = MakeLayout(kCommonBlock, JoinRows(kHead3, kTexts02To06, kText07));
// 0x250007 drops out and the words come in: 2 + 5 + 14 + 2 = 23 rows, a count the later levels
// keep.
constexpr auto kLevel7 = MakeLayout(kCommonChecked, JoinRows(kHead3, kTexts02To06, kWords08To15, kTail7));
constexpr auto kLevel14 = MakeLayout(kCommonChecked, JoinRows(kHead14, kTexts02To06, kWords08To15, kTail7));
constexpr auto kLevel30 = MakeLayout(kCommonChecked, JoinRows(kHead14, kTexts02To06, kWords08To15, kTail30));
// The version word takes the place of 0x250016, so the checksum keeps its sub-index, 23.
constexpr auto kLevel53 = MakeLayout(kCommonChecked, JoinRows(kHead14, kTexts02To06, kWords08To15, kTail53));

constexpr LayoutLevel kLevels[] = {
    {1, kLevel1}, {3, kLevel3}, {7, kLevel7}, {14, kLevel14}, {30, kLevel30}, {53, kLevel53},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
    .hasDefaults = true,
});

}  // namespace stored_user_parameters
}  // namespace

// Factory values are not applied here: the drive name stays empty until SetDefaults or another
// write fills it.
CStoredUserParameters::CStoredUserParameters() : CParameterData(stored_user_parameters::kTables) {}

// The three arguments have no effect on the result.
void CStoredUserParameters::SetDefaults(uint32_t, uint32_t, uint32_t)
{
    driveName = "Axis 0";
    for (std::string& text : texts)
        text.clear();
    for (int32_t& word : words)
        word = 0;
    crcValue = 0;
    versionId = 0;
}
