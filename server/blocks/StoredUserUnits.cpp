/*
 * Describes the unit settings of the 0x1D set, meaning unit codes, scale factors and labels, and
 * moves them between the user and load fields. The tables bind ids to fields and give each feature
 * level its rows; two naming schemes, split at level 24, share many of the same ids and fields.
 * The constructor hands the tables to CParameterData and then fills in the factory values.
 * NormalizeUnits works later on whatever the fields hold: it either resets the position and
 * velocity units or hands the user scaling over to the load side, and it changes the fields in
 * place.
 */
#include "server/blocks/StoredUserUnits.h"

#include "server/params/ParameterTables.h"

namespace {
namespace stored_user_units {

using B = CStoredUserUnits;

// One field serves an id under both naming schemes: 0x1D0003 is userPositionUnit whether a layout
// calls it Motor/Load_Distance_Unit or User/Aux_Position_Unit. The ids have gaps (0x1D000A,
// 0x1D0047 and 0x1D0048 have no field), so don't derive a position in this table from an id.
constexpr MemberDecl kMembers[] = {
    {0x1D0000, wire::kS16, wire::kS16, Member<&B::baseDistanceMass>},
    {0x1D0001, wire::kS16, wire::kS16, Member<&B::baseTemperatureTime>},
    {0x1D0002, wire::kS16, wire::kS16, Member<&B::loadCoordinateSystem>},
    {0x1D0003, wire::kS16, wire::kS16, Member<&B::userPositionUnit>},
    {0x1D0004, wire::kS16, wire::kS16, Member<&B::userVelocityDistanceUnit>},
    {0x1D0005, wire::kS16, wire::kS16, Member<&B::userVelocityTimeUnit>},
    {0x1D0006, wire::kS16, wire::kS16, Member<&B::userTorqueForce>},
    {0x1D0007, wire::kS16, wire::kS16, Member<&B::userAccelerationVelocityDistanceUnit>},
    {0x1D0008, wire::kS16, wire::kS16, Member<&B::userAccelerationVelocityTimeUnit>},
    {0x1D0009, wire::kS16, wire::kS16, Member<&B::userAccelerationTimeUnit>},
    {0x1D000B, wire::kS16, wire::kS16, Member<&B::userTorqueDistanceUnit>},
    {0x1D000C, wire::kDouble, wire::kDouble, Member<&B::loadPositionScaleFactor>},
    {0x1D000D, wire::kDouble, wire::kDouble, Member<&B::loadVelocityScaleFactor>},
    {0x1D000E, wire::kDouble, wire::kDouble, Member<&B::loadAccelerationScaleFactor>},
    {0x1D000F, wire::kDouble, wire::kDouble, Member<&B::loadTorqueScaleFactor>},
    {0x1D0010, wire::kS16, wire::kS16, Member<&B::userTemperatureUnit>},
    {0x1D0011, wire::kS16, wire::kS16, Member<&B::customDistanceMassConversionUnit>},
    {0x1D0012, wire::kText, wire::kText, Member<&B::customTimeUnit>},
    {0x1D0013, wire::kDouble, wire::kDouble, Member<&B::customTimeScaleFactor>},
    {0x1D0014, wire::kText, wire::kText, Member<&B::customMassUnit>},
    {0x1D0015, wire::kDouble, wire::kDouble, Member<&B::customMassScaleFactor>},
    {0x1D0016, wire::kText, wire::kText, Member<&B::userTemperatureLabel>},
    {0x1D0017, wire::kDouble, wire::kDouble, Member<&B::userTemperatureScaleFactor>},
    {0x1D0018, wire::kText, wire::kText, Member<&B::customDistanceUnit>},
    {0x1D0019, wire::kDouble, wire::kDouble, Member<&B::customDistanceScaleFactor>},
    {0x1D001A, wire::kText, wire::kText, Member<&B::loadPositionAndVelocityLabels>},
    {0x1D001B, wire::kText, wire::kText, Member<&B::loadAccelerationAndTorqueLabels>},
    {0x1D001C, wire::kText, wire::kText, Member<&B::customTorqueUnit>},
    {0x1D001D, wire::kDouble, wire::kDouble, Member<&B::customTorqueScaleFactor>},
    {0x1D001E, wire::kDouble, wire::kDouble, Member<&B::customDistancePreScaleFactor>},
    {0x1D001F, wire::kDouble, wire::kDouble, Member<&B::customTimePreScaleFactor>},
    {0x1D0020, wire::kDouble, wire::kDouble, Member<&B::customTorquePreScaleFactor>},
    {0x1D0021, wire::kDouble, wire::kDouble, Member<&B::customMassPreScaleFactor>},
    {0x1D0022, wire::kDouble, wire::kDouble, Member<&B::userTemperaturePreScaling>},
    {0x1D0023, wire::kDouble, wire::kDouble, Member<&B::loadPositionPreScaleFactor>},
    {0x1D0024, wire::kDouble, wire::kDouble, Member<&B::loadVelocityPreScaleFactor>},
    {0x1D0025, wire::kDouble, wire::kDouble, Member<&B::loadAccelerationPreScaleFactor>},
    {0x1D0026, wire::kDouble, wire::kDouble, Member<&B::loadTorquePreScaleFactor>},
    {0x1D0027, wire::kS16, wire::kS16, Member<&B::customTorqueConversionUnit>},
    {0x1D0028, wire::kS16, wire::kS16, Member<&B::customTorqueBaseConversionUnit>},
    {0x1D0029, wire::kS16, wire::kS16, Member<&B::useCustomUserValues>},
    {0x1D002A, wire::kText, wire::kText, Member<&B::userPositionAndVelocityLabels>},
    {0x1D002B, wire::kText, wire::kText, Member<&B::userAccelerationAndTorqueLabels>},
    {0x1D002C, wire::kDouble, wire::kDouble, Member<&B::userPositionPreScaling>},
    {0x1D002D, wire::kDouble, wire::kDouble, Member<&B::userVelocityPreScaling>},
    {0x1D002E, wire::kDouble, wire::kDouble, Member<&B::userAccelerationPreScaling>},
    {0x1D002F, wire::kDouble, wire::kDouble, Member<&B::userTorquePreScaling>},
    {0x1D0030, wire::kDouble, wire::kDouble, Member<&B::userPositionScaleFactor>},
    {0x1D0031, wire::kDouble, wire::kDouble, Member<&B::userVelocityScaleFactor>},
    {0x1D0032, wire::kDouble, wire::kDouble, Member<&B::userAccelerationScaleFactor>},
    {0x1D0033, wire::kDouble, wire::kDouble, Member<&B::userTorqueScaleFactor>},
    {0x1D0034, wire::kText, wire::kText, MemberAt<&B::spareTexts>(0)},
    {0x1D0035, wire::kText, wire::kText, MemberAt<&B::spareTexts>(1)},
    {0x1D0036, wire::kText, wire::kText, MemberAt<&B::spareTexts>(2)},
    {0x1D0037, wire::kText, wire::kText, MemberAt<&B::spareTexts>(3)},
    {0x1D0038, wire::kText, wire::kText, MemberAt<&B::spareTexts>(4)},
    {0x1D0039, wire::kText, wire::kText, MemberAt<&B::spareTexts>(5)},
    {0x1D003A, wire::kText, wire::kText, MemberAt<&B::spareTexts>(6)},
    {0x1D003B, wire::kS16, wire::kS16, MemberAt<&B::spareWords>(0)},
    {0x1D003C, wire::kS16, wire::kS16, MemberAt<&B::spareWords>(1)},
    {0x1D003D, wire::kS16, wire::kS16, MemberAt<&B::spareWords>(2)},
    {0x1D003E, wire::kS16, wire::kS16, MemberAt<&B::spareWords>(3)},
    {0x1D003F, wire::kS16, wire::kS16, MemberAt<&B::spareWords>(4)},
    {0x1D0040, wire::kS16, wire::kS16, MemberAt<&B::spareWords>(5)},
    {0x1D0041, wire::kS16, wire::kS16, MemberAt<&B::spareWords>(6)},
    {0x1D0042, wire::kS16, wire::kS16, MemberAt<&B::spareWords>(7)},
    {0x1D0043, wire::kS16, wire::kS16, MemberAt<&B::spareWords>(8)},
    {0x1D0044, wire::kS16, wire::kS16, MemberAt<&B::spareWords>(9)},
    {0x1D0045, wire::kS16, wire::kS16, MemberAt<&B::spareWords>(10)},
    {0x1D0046, wire::kS16, wire::kS16, MemberAt<&B::spareWords>(11)},
    {0x1D0049, wire::kU16, wire::kU16, Member<&B::crcValue>},
    {0x1D004A, wire::kS16, wire::kS16, Member<&B::motorPageTemperature>},
    {0x1D004B, wire::kS16, wire::kS16, Member<&B::motorPageVelocityDistanceAndTime>},
    {0x1D004C, wire::kS16, wire::kS16, Member<&B::motorPageDistance>},
    {0x1D004D, wire::kU16, wire::kU16, Member<&B::versionId>},
};

// Just under the largest finite double, about 1.797E308, so the upper bound leaves out infinity
// but hardly any usable factor.
constexpr double kFactorMax = 1.7E308;

// A unit code: the range is the non-negative half of the signed 16-bit wire type. These helpers
// must stay constexpr, because the row arrays built from them are compile-time constants.
constexpr LayoutRow Code(uint32_t id, const char* key)
{
    return Row(id).Keys(key).Range(0, 32767);
}
// A scale or pre-scale factor. The declared range includes 0, so code that divides by one of these
// fields can't rely on the range to exclude it.
constexpr LayoutRow Factor(uint32_t id, const char* key)
{
    return Row(id).Keys(key).Range(0.0, kFactorMax);
}
// A single unit name of up to 16 characters.
constexpr LayoutRow Name(uint32_t id, const char* key)
{
    return Row(id).Keys(key).MaxLength(16);
}
// Room for two 16-character labels in one text, as the factory labels in SetDefaults show.
// 0x1D0016 is a Name in the old scheme and a Labels row in the new one, so its permitted length
// depends on the level.
constexpr LayoutRow Labels(uint32_t id, const char* key)
{
    return Row(id).Keys(key).MaxLength(32);
}

// Levels 1 to 7: the Motor/Load and Custom scheme, in wire order.
constexpr LayoutRow kOldHead[] = {
    Code(0x1D0000, "Base_Distance_Mass"),
    Code(0x1D0001, "Base_Temperature_Time"),
    Row(0x1D0002).Keys("Load_Coordinate_System").Range(0, 1),
    Code(0x1D0003, "Motor/Load_Distance_Unit"),
    Code(0x1D0004, "Motor/Load_Velocity_Distance_Unit"),
    Code(0x1D0005, "Motor/Load_Velocity_Time_Unit"),
    Code(0x1D0007, "Motor/Load_Acceleration_Velocity_Distance_Unit"),
    Code(0x1D0008, "Motor/Load_Acceleration_Velocity_Time_Unit"),
    Code(0x1D0009, "Motor/Load_Acceleration_Time_Unit"),
    Code(0x1D0006, "Motor/Load_Torque_Force"),
    Code(0x1D000B, "Motor/Load_Torque_Distance_Unit"),
    Factor(0x1D000C, "Load_Distance_Scale_Factor"),
    Factor(0x1D000D, "Load_Velocity_Scale_Factor"),
    Factor(0x1D000E, "Load_Acceleration_Scale_Factor"),
    Factor(0x1D000F, "Load_Torque_Scale_Factor"),
    Code(0x1D0010, "Custom_Temperature/Time_Conversion_Unit"),
    Code(0x1D0011, "CustomDistance/Mass_Conversion_Unit"),
    Name(0x1D0012, "Custom_Time_Unit"),
    Factor(0x1D0013, "Custom_Time_Scale_Factor"),
    Name(0x1D0014, "Custom_Mass_Unit"),
    Factor(0x1D0015, "Custom_Mass_Scale_Factor"),
    Name(0x1D0016, "Custom_Temperature_unit"),
    Factor(0x1D0017, "Custom_Temperature_Scale_Factor"),
    Name(0x1D0018, "Custom_Distance_Unit"),
    Factor(0x1D0019, "Custom_Distance_Scale_Factor"),
    Labels(0x1D001A, "Load_Units_distance_and_velocity_labels"),
    Labels(0x1D001B, "Load_Units_acceleration_and_torque_labels"),
};
// The pre-scale factors and custom torque items of levels 6 and 7.
constexpr LayoutRow kOldCustomTail[] = {
    Factor(0x1D001E, "Custom_Distance_Pre_Scale_Factor"),    Factor(0x1D001F, "Custom_Time_Pre_Scale_Factor"),
    Factor(0x1D0021, "Custom_Mass_Pre_Scale_Factor"),        Factor(0x1D0020, "Custom_Torque_Pre_Scale_Factor"),
    Factor(0x1D0022, "Custom_Temperature_Pre_Scale_Factor"), Factor(0x1D0023, "Load_Distance_Pre_Scale_Factor"),
    Factor(0x1D0024, "Load_Velocity_Pre_Scale_Factor"),      Factor(0x1D0025, "Load_Acceleration_Pre_Scale_Factor"),
    Factor(0x1D0026, "Load_Torque_Pre_Scale_Factor"),        Name(0x1D001C, "Custom_Torque_Unit"),
    Factor(0x1D001D, "Custom_Torque_Scale_Factor"),          Code(0x1D0027, "Custom_Torque_Conversion_Unit"),
    Code(0x1D0028, "Custom_Torque_Base_Conversion_Unit"),
};

// From level 24: the User/Aux scheme, in wire order.
constexpr LayoutRow kNewHead[] = {
    Code(0x1D0003, "User/Aux_Position_Unit"),
    Code(0x1D0004, "User/Aux_Velocity_Distance_Unit"),
    Code(0x1D0005, "User/Aux_Velocity_Time_Unit"),
    Code(0x1D0007, "User/Aux_Acceleration_Velocity_Distance_Unit"),
    Code(0x1D0008, "User/Aux_Acceleration_Velocity_Time_Unit"),
    Code(0x1D0009, "User/Aux_Acceleration_Time_Unit"),
    Code(0x1D0006, "User/Aux_Torque_Force"),
    Code(0x1D000B, "User/Aux_Torque_Distance_Unit"),
    Code(0x1D0010, "User_Temperature_Unit"),
    Factor(0x1D0023, "Load_Position_Pre_Scale_Factor"),
    Factor(0x1D0024, "Load_Velocity_Pre_Scale_Factor"),
    Factor(0x1D0025, "Load_Acceleration_Pre_Scale_Factor"),
    Factor(0x1D0026, "Load_Torque_Pre_Scale_Factor"),
    Factor(0x1D000C, "Load_Position_Scale_Factor"),
    Factor(0x1D000D, "Load_Velocity_Scale_Factor"),
    Factor(0x1D000E, "Load_Acceleration_Scale_Factor"),
    Factor(0x1D000F, "Load_Torque_Scale_Factor"),
    Labels(0x1D001A, "Load_Units_Position_and_velocity_labels"),
    Labels(0x1D001B, "Load_Units_acceleration_and_torque_labels"),
    Factor(0x1D002C, "User_Position_PreScaling"),
    Factor(0x1D002D, "User_Velocity_PreScaling"),
    Factor(0x1D002E, "User_Acceleration_PreScaling"),
    Factor(0x1D002F, "User_Torque_PreScaling"),
    Factor(0x1D0022, "User_Temperature_PreScaling"),
    Factor(0x1D0030, "User_Position_Scale_Factor"),
    Factor(0x1D0031, "User_Velocity_Scale_Factor"),
    Factor(0x1D0032, "User_Acceleration_Scale_Factor"),
    Factor(0x1D0033, "User_Torque_Scale_Factor"),
    Factor(0x1D0017, "User_Temp_Scale_Factor"),
    Labels(0x1D002A, "User_Units_Position_And_Velocity_Labels"),
    Labels(0x1D002B, "User_Units_Acceleration_And_Torque_Labels"),
    Labels(0x1D0016, "User_Units_Temperature_label"),
    Code(0x1D0029, "Use_Custom_User/Aux_Values"),
    Row(0x1D0002).Keys("Load_Coordinate_System").Range(0, 1),
};
// From level 29.
constexpr LayoutRow kMotorPage[] = {
    Code(0x1D004A, "Motor_Page_Temperature"),
    Code(0x1D004B, "Motor_Page_Velocity_Distance_And_Time"),
    Code(0x1D004C, "Motor_Page_Distance"),
};

// What the drive keeps for itself, without keys.
constexpr LayoutRow kTexts34To36[] = {Row(0x1D0034), Row(0x1D0035), Row(0x1D0036)};
// 0x1D0037 and 0x1D0038 also have fragments of their own, because levels 24 to 30 take the first
// without the second and levels 36 and 53 take both without 0x1D0039 and 0x1D003A.
constexpr LayoutRow kText37[] = {Row(0x1D0037)};
constexpr LayoutRow kText38[] = {Row(0x1D0038)};
constexpr LayoutRow kTexts37To3A[] = {Row(0x1D0037), Row(0x1D0038), Row(0x1D0039), Row(0x1D003A)};
// The words are split where the levels differ: levels 29 and 30 carry 0x1D003D and 0x1D003E
// without their neighbours.
constexpr LayoutRow kWords3BTo3C[] = {Row(0x1D003B), Row(0x1D003C)};
constexpr LayoutRow kWords3DTo3E[] = {Row(0x1D003D), Row(0x1D003E)};
constexpr LayoutRow kWord3F[] = {Row(0x1D003F)};
constexpr LayoutRow kWords40To41[] = {Row(0x1D0040), Row(0x1D0041)};
// Kept apart from 0x1D0041 because levels 7 and 53 put another word in its place.
constexpr LayoutRow kWord42[] = {Row(0x1D0042)};

// One id in two forms: levels 7, 24 and 29 list the checksum without a key, and from level 30 it
// has one.
constexpr LayoutRow kCrcUnkeyed[] = {Row(0x1D0049)};
constexpr LayoutRow kCrc[] = {Row(0x1D0049).Keys("Stored_User_Units_Data_Crc_Value")};
constexpr LayoutRow kVersion[] = {Row(0x1D004D).Keys("Stored_User_Units_Version_id")};

// What the rows of a layout have in common. Level 1 uses it as it stands, levels 3 and 6 add block
// transfer, and level 7 onwards adds the whole-block rule.
constexpr LayoutRow kCommon = Row().Object(0x20E2, 0xE2).Access(3).Section("Software Parameters Section");
constexpr LayoutRow kCommonBlock = kCommon.BlockTransfer();
constexpr LayoutRow kCommonChecked = kCommonBlock.WholeBlock();

constexpr auto kLevel1 = MakeLayout(kCommon, kOldHead);
// The seven spare texts and the first two spare words join the old scheme; the custom tail is not
// there yet.
constexpr auto kLevel3 = MakeLayout(kCommonBlock, JoinRows(kOldHead, kTexts34To36, kTexts37To3A, kWords3BTo3C));
// The custom tail goes between the head and the spare items, which moves the sub-index of each
// spare row that stays. Texts 0x1D0037 to 0x1D003A drop out and words 0x1D003D to 0x1D0042 come
// in.
constexpr auto kLevel6 = MakeLayout(kCommonBlock, JoinRows(kOldHead, kOldCustomTail, kTexts34To36, kWords3BTo3C,
                                                           kWords3DTo3E, kWord3F, kWords40To41, kWord42));
// The same rows as level 6 except the last: the checksum takes the place of 0x1D0042. Both are 16
// bits wide, so the row count and the image size stay the same.
constexpr auto kLevel7 = MakeLayout(kCommonChecked, JoinRows(kOldHead, kOldCustomTail, kTexts34To36, kWords3BTo3C,
                                                             kWords3DTo3E, kWord3F, kWords40To41, kCrcUnkeyed));
// The new scheme starts here. The base units (0x1D0000, 0x1D0001) and the custom time, mass,
// distance and torque items have no row any more, though their fields remain and still get factory
// values.
constexpr auto kLevel24 = MakeLayout(
    kCommonChecked, JoinRows(kNewHead, kTexts34To36, kText37, kWords3BTo3C, kWords3DTo3E, kWord3F, kCrcUnkeyed));
// The three motor page codes come in, and the spare words 0x1D003B, 0x1D003C and 0x1D003F leave.
constexpr auto kLevel29 =
    MakeLayout(kCommonChecked, JoinRows(kNewHead, kMotorPage, kTexts34To36, kText37, kWords3DTo3E, kCrcUnkeyed));
// The rows match level 29; the one difference is the key on the checksum.
constexpr auto kLevel30 =
    MakeLayout(kCommonChecked, JoinRows(kNewHead, kMotorPage, kTexts34To36, kText37, kWords3DTo3E, kCrc));
// The widest layout of the new scheme in spare items: 0x1D0038 joins, the words dropped at level
// 29 return and 0x1D0040 to 0x1D0042 follow them.
constexpr auto kLevel36 =
    MakeLayout(kCommonChecked, JoinRows(kNewHead, kMotorPage, kTexts34To36, kText37, kText38, kWords3BTo3C,
                                        kWords3DTo3E, kWord3F, kWords40To41, kWord42, kCrc));
// The version word replaces 0x1D0042 directly before the checksum, so no other row changes its
// sub-index and the checksum stays last.
constexpr auto kLevel53 =
    MakeLayout(kCommonChecked, JoinRows(kNewHead, kMotorPage, kTexts34To36, kText37, kText38, kWords3BTo3C,
                                        kWords3DTo3E, kWord3F, kWords40To41, kVersion, kCrc));

// Listed by rising level; a new entry belongs at its place in that order, not simply at the end.
constexpr LayoutLevel kLevels[] = {
    {1, kLevel1},   {3, kLevel3},   {6, kLevel6},   {7, kLevel7},   {24, kLevel24},
    {29, kLevel29}, {30, kLevel30}, {36, kLevel36}, {53, kLevel53},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
    .hasDefaults = true,
});

// The position unit an auxiliary encoder's label names: the first token
// found anywhere in the label, in this order, wins.
struct LabelUnit {
    // Matched as a plain, case-sensitive substring, so "rev" does not match "Rev".
    const char* token;
    // Both bytes are equal, the form NormalizeUnits also builds by multiplying a one-byte code by
    // 0x101.
    int32_t unit;
};
// The order matters because tokens contain or collide with each other. "m" is part of "mm", "cm"
// and "mil" and so has to follow them. "Rev" must precede "in": the label "Lines / Rev" has "in"
// inside "Lines", and gives 0x202 only because "Rev" is tried first.
constexpr LabelUnit kLabelUnits[] = {
    {"Rev", 0x202}, {"mm", 0x303}, {"cm", 0x202}, {"mil", 0x707},
    {"m", 0x101},   {"in", 0x606}, {"ft", 0x505}, {"cnt", 0x101},
};

}  // namespace stored_user_units
}  // namespace

CStoredUserUnits::CStoredUserUnits() : CParameterData(stored_user_units::kTables)
{
    // Gives the fields their factory values from the start, so the factors are 1.0 before anything
    // is read. A virtual call in a constructor runs this class's own version, even when a derived
    // class overrides it.
    SetDefaults(0, 0, 0);
}

// Sets each field that kMembers binds, including those that only some levels carry, and ignores
// its arguments. A field added to the table needs a value here as well, or it keeps its old one
// when defaults are restored.
void CStoredUserUnits::SetDefaults(uint32_t, uint32_t, uint32_t)
{
    baseDistanceMass = baseTemperatureTime = 0x101;
    loadCoordinateSystem = 0;
    userPositionUnit = userVelocityDistanceUnit = 0x101;
    userVelocityTimeUnit = 0x202;
    userAccelerationVelocityDistanceUnit = 0x101;
    userAccelerationVelocityTimeUnit = userAccelerationTimeUnit = 0x202;
    userTorqueForce = userTorqueDistanceUnit = 0x101;
    userTemperatureUnit = customDistanceMassConversionUnit = 0x101;
    customTorqueConversionUnit = customTorqueBaseConversionUnit = 0x101;
    useCustomUserValues = 0;
    motorPageTemperature = 2;
    // Two codes in one word: the high byte, 2, is the distance and the low byte, 1, the time.
    // NormalizeUnits takes them apart again.
    motorPageVelocityDistanceAndTime = 0x201;
    motorPageDistance = 2;

    // The neutral factor is 1.0: a field left at 0 would turn whatever is multiplied by it into 0.
    // The list holds addresses so that the loop writes to the fields themselves; a list of plain
    // doubles would only change copies.
    for (double* factor : {&loadPositionScaleFactor,        &loadVelocityScaleFactor,      &loadAccelerationScaleFactor,
                           &loadTorqueScaleFactor,          &loadPositionPreScaleFactor,   &loadVelocityPreScaleFactor,
                           &loadAccelerationPreScaleFactor, &loadTorquePreScaleFactor,     &userTemperatureScaleFactor,
                           &userTemperaturePreScaling,      &userPositionPreScaling,       &userVelocityPreScaling,
                           &userAccelerationPreScaling,     &userTorquePreScaling,         &userPositionScaleFactor,
                           &userVelocityScaleFactor,        &userAccelerationScaleFactor,  &userTorqueScaleFactor,
                           &customTimeScaleFactor,          &customMassScaleFactor,        &customDistanceScaleFactor,
                           &customTorqueScaleFactor,        &customDistancePreScaleFactor, &customTimePreScaleFactor,
                           &customTorquePreScaleFactor,     &customMassPreScaleFactor})
        *factor = 1.0;

    customTimeUnit = "Minute";
    customMassUnit = "Gram";
    customDistanceUnit = "Count";
    // The escape is a single byte, 0xB7, the middle dot in Latin-1, not UTF-8. It ends before the
    // m because m is no hex digit; a following letter from a to f would become part of the escape.
    customTorqueUnit = "n\xB7m";
    userTemperatureLabel = "Celsius";
    // Each label text is two halves padded with blanks to 16 characters, 32 in all, which is
    // exactly the limit Labels declares. Keep the trailing blanks: "Load Distance" needs three to
    // make the second half start at offset 16.
    loadPositionAndVelocityLabels = "Load Distance   Load Velocity   ";
    loadAccelerationAndTorqueLabels = "Ld Acceleration Load Torque     ";
    userPositionAndVelocityLabels = "Custom Distance Custom Velocity ";
    userAccelerationAndTorqueLabels = "Custom Accel    Custom Torque   ";

    for (std::string& text : spareTexts)
        text.clear();
    for (int32_t& word : spareWords)
        word = 0;
    crcValue = 0;
    versionId = 0;
}

// Settles the position and velocity units for a feedback source and returns 1 if the user scaling
// was handed to the load side, 0 if everything concerned was reset. Acceleration, torque and
// temperature settings stay as they are in both cases. The hand-over is not repeatable: it leaves
// 1.0 in the user factors, so a second converting call would copy those ones over the load
// factors. The label counts only for source 18.
int32_t CStoredUserUnits::NormalizeUnits(uint32_t feedbackSource, uint32_t coordinateFlag, std::string auxLabel)
{
    // Source 7 converts whatever the flag says; source 18 does so only if the flag equals the
    // stored coordinate system. With the factory value 0, source 18 converts for flag 0 and resets
    // for flag 1.
    const bool convert =
        feedbackSource == 7 || (feedbackSource == 18 && coordinateFlag == static_cast<uint32_t>(loadCoordinateSystem));
    if (!convert) {
        // The same codes and factors as SetDefaults gives these fields, so this path forgets any
        // scaling they held. The labels are not touched.
        userPositionUnit = 0x101;
        userVelocityDistanceUnit = 0x101;
        userVelocityTimeUnit = 0x202;
        userPositionPreScaling = userVelocityPreScaling = 1.0;
        userPositionScaleFactor = userVelocityScaleFactor = 1.0;
        loadPositionPreScaleFactor = loadVelocityPreScaleFactor = 1.0;
        loadPositionScaleFactor = loadVelocityScaleFactor = 1.0;
        return 0;
    }
    // The factory word 0x0201 gives distance 2 and time 1. The masks keep each code within one
    // byte, which the multiplication below relies on.
    const int32_t distance = (motorPageVelocityDistanceAndTime >> 8) & 0xFF;
    const int32_t time = motorPageVelocityDistanceAndTime & 0xFF;
    // Multiplying by 0x101 repeats the byte in both halves of the code: distance 2 becomes 0x202
    // and time 1 becomes 0x101.
    userPositionUnit = distance * 0x101;
    userVelocityDistanceUnit = distance * 0x101;
    userVelocityTimeUnit = time * 0x101;
    // The label text has to move with the factors, since it names the quantities they scale. It is
    // copied, so the user side keeps its text too.
    loadPositionAndVelocityLabels = userPositionAndVelocityLabels;
    // These four copies must come before the user factors are set to 1.0. With a user pre-scale of
    // 4.0 and a scale of 0.5, the load side ends with 4.0 and 0.5 and the user side with 1.0 and
    // 1.0; the other way round, both sides would hold 1.0.
    loadPositionPreScaleFactor = userPositionPreScaling;
    loadVelocityPreScaleFactor = userVelocityPreScaling;
    loadPositionScaleFactor = userPositionScaleFactor;
    loadVelocityScaleFactor = userVelocityScaleFactor;
    userPositionPreScaling = userVelocityPreScaling = 1.0;
    userPositionScaleFactor = userVelocityScaleFactor = 1.0;
    // For source 18 the encoder's label overrides the position unit taken from the motor page. The
    // velocity units keep the motor page codes, and a label without a known token, an empty one
    // included, leaves the position unit as set above.
    if (feedbackSource == 18) {
        for (const stored_user_units::LabelUnit& candidate : stored_user_units::kLabelUnits) {
            if (auxLabel.find(candidate.token) != std::string::npos) {
                userPositionUnit = candidate.unit;
                // Stops at the first match; going on would let a later token win, such as "m"
                // (0x101) after "mm" (0x303).
                break;
            }
        }
    }
    return 1;
}
