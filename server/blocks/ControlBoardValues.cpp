/*
 * Gives the control board's identity, input and output counts, product data and storage sizes
 * their ids, wire types and project keys. Small row lists are joined into five layouts, one for
 * each level at which the set of fields changes, and the constructor registers them with the base
 * class. A list used by several layouts changes all of them at once, so a field that differs from
 * some level on needs a list of its own.
 */
#include "server/blocks/ControlBoardValues.h"

#include "server/params/ParameterTables.h"

namespace {
namespace control_board_values {

using B = CControlBoardValues;

// The 34 rows cover ids 0x230000 to 0x230021, each once, though not in numerical order. Element n
// of words16To1C belongs to id 0x230016 + n, so 0x23001C is element 6.
constexpr MemberDecl kMembers[] = {
    {0x230001, wire::kText, wire::kText, Member<&B::boardName>},
    {0x230002, wire::kText, wire::kText, Member<&B::version>},
    {0x230003, wire::kText, wire::kText, Member<&B::serialNumber>},
    {0x230004, wire::kText, wire::kText, Member<&B::buildDate>},
    {0x230005, wire::kText, wire::kText, Member<&B::buildTime>},
    {0x23000F, wire::kText, wire::kText, Member<&B::productName>},
    {0x230010, wire::kText, wire::kText, Member<&B::productVersion>},
    {0x230011, wire::kText, wire::kText, Member<&B::productSerialNumber>},
    {0x230012, wire::kText, wire::kText, Member<&B::productBuildDate>},
    {0x230013, wire::kText, wire::kText, Member<&B::productBuildTime>},
    {0x230000, wire::kU16, wire::kU16, Member<&B::hardwareId>},
    {0x230006, wire::kU16, wire::kU16, Member<&B::digitalInputs>},
    {0x230007, wire::kU16, wire::kU16, Member<&B::digitalOutputs>},
    {0x230008, wire::kU16, wire::kU16, Member<&B::analogInputs>},
    {0x230009, wire::kU16, wire::kU16, Member<&B::analogOutputs>},
    {0x23000A, wire::kU16, wire::kU16, Member<&B::word0A>},
    {0x23000B, wire::kU16, wire::kU16, Member<&B::word0B>},
    {0x23000C, wire::kU16, wire::kU16, Member<&B::word0C>},
    {0x23000D, wire::kDouble, wire::kDouble, Member<&B::value0D>},
    {0x23000E, wire::kDouble, wire::kDouble, Member<&B::value0E>},
    {0x230014, wire::kText, wire::kText, Member<&B::text14>},
    {0x230015, wire::kU32, wire::kU32, Member<&B::fileStorageAreaSize>},
    {0x230016, wire::kU32, wire::kU32, MemberAt<&B::words16To1C>(0)},
    {0x230017, wire::kU32, wire::kU32, MemberAt<&B::words16To1C>(1)},
    {0x230018, wire::kU32, wire::kU32, MemberAt<&B::words16To1C>(2)},
    {0x230019, wire::kU32, wire::kU32, MemberAt<&B::words16To1C>(3)},
    {0x23001A, wire::kU32, wire::kU32, MemberAt<&B::words16To1C>(4)},
    {0x23001B, wire::kU32, wire::kU32, MemberAt<&B::words16To1C>(5)},
    {0x23001C, wire::kU32, wire::kU32, MemberAt<&B::words16To1C>(6)},
    {0x23001D, wire::kU32, wire::kU32, Member<&B::motionEngineScriptStorageAreaSize>},
    {0x23001E, wire::kU32, wire::kU32, Member<&B::gainSchedulingTableStorageAreaSize>},
    {0x23001F, wire::kU32, wire::kU32, Member<&B::cammingTableStorageAreaSize>},
    {0x230020, wire::kU32, wire::kU32, Member<&B::featureKeyOne>},
    {0x230021, wire::kU32, wire::kU32, Member<&B::featureKeyTwo>},
};

// Levels 1 and 2 send the block field by field on a CAN link; from level 3
// the block travels whole.
constexpr LayoutRow kCommonBeforeLevel3 = Row().Object(0x208C, 0x8C).Access(3).Section("Controlboard Section");
// Adds block transfer to a copy; the earlier row stays as it is for levels 1 and 2. A change to
// its object, access or section therefore reaches all levels.
constexpr LayoutRow kCommon = kCommonBeforeLevel3.BlockTransfer();

// Codes 00 to 05.
constexpr LayoutRow kBoardTexts[] = {
    Row(0x230000).Keys("Hardware_ID"),   Row(0x230001).Keys("Name"),       Row(0x230002).Keys("Version"),
    Row(0x230003).Keys("Serial_Number"), Row(0x230004).Keys("build_Date"), Row(0x230005).Keys("Build_Time"),
};

// Codes 06 to 09: levels 1 and 2 carry the long names alone.
constexpr LayoutRow kCountsLongNames[] = {
    Row(0x230006).Keys("Number_of_Digital_Inputs"),
    Row(0x230007).Keys("Number_of_Digital_Outputs"),
    Row(0x230008).Keys("Number_of_Analog_Inputs"),
    Row(0x230009).Keys("Number_of_Analog_Outputs"),
};

// Has the ids and first names of the long-name list plus a short second name. A change to a first
// name has to be made in both lists to hold at every level.
constexpr LayoutRow kCounts[] = {
    Row(0x230006).Keys("Number_of_Digital_Inputs", "N_D_I"),
    Row(0x230007).Keys("Number_of_Digital_Outputs", "N_D_O"),
    Row(0x230008).Keys("Number_of_Analog_Inputs", "N_A_I"),
    Row(0x230009).Keys("Number_of_Analog_Outputs", "N_A_O"),
};

// Codes 0A to 13.
constexpr LayoutRow kProduct[] = {
    Row(0x23000A),
    Row(0x23000B),
    Row(0x23000C),
    Row(0x23000D),
    Row(0x23000E),
    Row(0x23000F).Keys("Product Name"),
    Row(0x230010).Keys("Product Version"),
    Row(0x230011).Keys("Product Serial Number"),
    Row(0x230012).Keys("Product Build Date"),
    Row(0x230013).Keys("Product Build Time"),
};

// Has a row at levels 3 to 35 only; from level 36 the storage rows follow the product rows in its
// place.
constexpr LayoutRow kText14[] = {Row(0x230014)};

constexpr LayoutRow kStorageLevel36[] = {
    Row(0x230015).Keys("File Storage Area Size"),
    Row(0x230016),
    Row(0x230017),
    Row(0x230018),
    Row(0x230019),
    Row(0x23001A),
    Row(0x23001B),
    Row(0x23001C),
};

// Has eight rows like the level 36 list, but only the first keeps its place: the second is
// 0x23001D here and 0x230016 there, and 0x230016 moves to fifth. Ids 0x230018 to 0x23001C have no
// row from level 47 on, though their members remain. The rows are deliberately not in id order, so
// sorting them would give a different layout.
constexpr LayoutRow kStorageLevel47[] = {
    Row(0x230015).Keys("File Storage Area Size"),
    Row(0x23001D).Keys("Motion Engine Script Storage Area Size"),
    Row(0x23001E).Keys("Gain Scheduling Table Storage Area Size"),
    Row(0x23001F).Keys("Camming Table Storage Area Size"),
    Row(0x230016),
    Row(0x230017),
    Row(0x230020).Keys("Feature Key One"),
    Row(0x230021).Keys("Feature Key Two"),
};

constexpr auto kIdentityLongNames = JoinRows(kBoardTexts, kCountsLongNames);
constexpr auto kIdentity = JoinRows(kBoardTexts, kCounts);

constexpr auto kLevel1 = MakeLayout(kCommonBeforeLevel3, kIdentityLongNames);
constexpr auto kLevel2 = MakeLayout(kCommonBeforeLevel3, JoinRows(kIdentityLongNames, kProduct));
// Ten identity rows, ten product rows and text 14 make 21; the inner join comes first, so text 14
// is last.
constexpr auto kLevel3 = MakeLayout(kCommon, JoinRows(JoinRows(kIdentity, kProduct), kText14));
constexpr auto kLevel36 = MakeLayout(kCommon, JoinRows(JoinRows(kIdentity, kProduct), kStorageLevel36));
constexpr auto kLevel47 = MakeLayout(kCommon, JoinRows(JoinRows(kIdentity, kProduct), kStorageLevel47));

// Level 35 uses the entry that starts at 3, level 46 the one that starts at 36. The row counts are
// 10, 20, 21, 28 and 28, so the last two layouts cannot be told apart by their size.
constexpr LayoutLevel kLevels[] = {
    {1, kLevel1}, {2, kLevel2}, {3, kLevel3}, {36, kLevel36}, {47, kLevel47},
};

// The 0x23 in the block id is the same index that heads the member ids, as in 0x230015.
constexpr BlockTables kTables = DeclareBlock({
    .blockId = 0x40230000,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace control_board_values
}  // namespace

CControlBoardValues::CControlBoardValues() : CParameterData(control_board_values::kTables) {}
