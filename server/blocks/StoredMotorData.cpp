/*
 * Describes the stored motor block to the parameter code: which id belongs to which member, which
 * project key and limits it has, and which ids each firmware level carries in what order. Small
 * row arrays are joined into one layout per level, and the constructor passes the finished tables
 * to CParameterData before loading the factory values. The getters at the end are more than reads,
 * since they also repair a member that holds no number.
 */
#include "server/blocks/StoredMotorData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace stored_motor_data {

using B = CStoredMotorData;

// Ids 0x1E000C and 0x1E000F both bind to motorNumberOfPoles, the first as a 16-bit word and the
// second as a float, so a change through one shows in the other. For the array members the index
// is the id minus the first id of the array: 0x1E002E - 0x1E0022 = 12, the last of the 13 words.
// The ids skip 0x1E002F.
constexpr MemberDecl kMembers[] = {
    {0x1E0000, wire::kText, wire::kText, Member<&B::motorManufacturer>},
    {0x1E0001, wire::kText, wire::kText, Member<&B::motorModel>},
    {0x1E0002, wire::kFloat, wire::kFloat, Member<&B::motorBackEmfConstant>},
    {0x1E0003, wire::kFloat, wire::kFloat, Member<&B::motorTorqueConstant>},
    {0x1E0004, wire::kFloat, wire::kFloat, Member<&B::motorResistance>},
    {0x1E0005, wire::kFloat, wire::kFloat, Member<&B::motorInductance>},
    {0x1E0006, wire::kFloat, wire::kFloat, Member<&B::motorThermalConstant>},
    {0x1E0007, wire::kFloat, wire::kFloat, Member<&B::motorMaximumCurrent>},
    {0x1E0008, wire::kFloat, wire::kFloat, Member<&B::motorMaximumSpeed>},
    {0x1E0009, wire::kFloat, wire::kFloat, Member<&B::motorMaximumCurrentAtMaximumVelocity>},
    {0x1E000A, wire::kFloat, wire::kFloat, Member<&B::motorContinuousRatedCurrent>},
    {0x1E000B, wire::kText, wire::kText, Member<&B::motorFeedbackModel>},
    {0x1E000C, wire::kU16, wire::kFloat, Member<&B::motorNumberOfPoles>},
    {0x1E000D, wire::kText, wire::kText, Member<&B::motorHallPhasing>},
    {0x1E000E, wire::kText, wire::kText, Member<&B::motorPhasePair>},
    {0x1E000F, wire::kFloat, wire::kFloat, Member<&B::motorNumberOfPoles>},
    {0x1E0010, wire::kText, wire::kText, Member<&B::motorBackEmfConstantUnits>},
    {0x1E0011, wire::kU16, wire::kU16, Member<&B::motorPower>},
    {0x1E0012, wire::kFloat, wire::kFloat, Member<&B::tModelR2>},
    {0x1E0013, wire::kFloat, wire::kFloat, Member<&B::tModelX1>},
    {0x1E0014, wire::kFloat, wire::kFloat, Member<&B::tModelX2>},
    {0x1E0015, wire::kFloat, wire::kFloat, Member<&B::tModelXm>},
    {0x1E0016, wire::kFloat, wire::kFloat, Member<&B::motorPowerFactor>},
    {0x1E0017, wire::kFloat, wire::kFloat, Member<&B::motorEfficiency>},
    {0x1E0018, wire::kS16, wire::kS16, Member<&B::acInductionMotorModel>},
    {0x1E0019, wire::kS16, wire::kS16, Member<&B::motorPowerUnits>},
    {0x1E001A, wire::kS16, wire::kS16, Member<&B::motorWinding>},
    {0x1E001B, wire::kS16, wire::kS16, Member<&B::ratedBusVoltage>},
    {0x1E001C, wire::kText, wire::kText, MemberAt<&B::texts1CTo21>(0)},
    {0x1E001D, wire::kText, wire::kText, MemberAt<&B::texts1CTo21>(1)},
    {0x1E001E, wire::kText, wire::kText, MemberAt<&B::texts1CTo21>(2)},
    {0x1E001F, wire::kText, wire::kText, MemberAt<&B::texts1CTo21>(3)},
    {0x1E0020, wire::kText, wire::kText, MemberAt<&B::texts1CTo21>(4)},
    {0x1E0021, wire::kText, wire::kText, MemberAt<&B::texts1CTo21>(5)},
    {0x1E0022, wire::kS16, wire::kS16, MemberAt<&B::words22To2E>(0)},
    {0x1E0023, wire::kS16, wire::kS16, MemberAt<&B::words22To2E>(1)},
    {0x1E0024, wire::kS16, wire::kS16, MemberAt<&B::words22To2E>(2)},
    {0x1E0025, wire::kS16, wire::kS16, MemberAt<&B::words22To2E>(3)},
    {0x1E0026, wire::kS16, wire::kS16, MemberAt<&B::words22To2E>(4)},
    {0x1E0027, wire::kS16, wire::kS16, MemberAt<&B::words22To2E>(5)},
    {0x1E0028, wire::kS16, wire::kS16, MemberAt<&B::words22To2E>(6)},
    {0x1E0029, wire::kS16, wire::kS16, MemberAt<&B::words22To2E>(7)},
    {0x1E002A, wire::kS16, wire::kS16, MemberAt<&B::words22To2E>(8)},
    {0x1E002B, wire::kS16, wire::kS16, MemberAt<&B::words22To2E>(9)},
    {0x1E002C, wire::kS16, wire::kS16, MemberAt<&B::words22To2E>(10)},
    {0x1E002D, wire::kS16, wire::kS16, MemberAt<&B::words22To2E>(11)},
    {0x1E002E, wire::kS16, wire::kS16, MemberAt<&B::words22To2E>(12)},
    {0x1E0030, wire::kU16, wire::kU16, Member<&B::crcValue>},
    {0x1E0031, wire::kText, wire::kText, Member<&B::text31>},
    {0x1E0032, wire::kU16, wire::kU16, Member<&B::versionId>},
};

// The only values accepted for the induction model, power unit and winding rows, in place of a
// range.
constexpr ValueCell kZeroOne[] = {0, 1};

// Rows by id; the layouts below list them in wire order. Keys, checks,
// scale and unit class of an id are the same at every level that carries it.
constexpr LayoutRow kHead[] = {
    Row(0x1E0000).Keys("Motor_Manufacturer"),
    Row(0x1E0001).Keys("Motor_Model"),
    Row(0x1E0002).Keys("Motor_Back_EMF_Constant").Range(0.0f, 99999.0f),
    Row(0x1E0003).Keys("Motor_Torque_Constant").Range(0.0f, 99999.0f),
    Row(0x1E0004).Keys("Motor_resistance").Range(0.0f, 9999.0f),
    Row(0x1E0005).Keys("Motor_Inductance").Range(0.0f, 99999.0f),
    Row(0x1E0006).Keys("Motor_Thermal_Constant").Range(0.0f, 9999.0f),
    Row(0x1E0007).Keys("Motor_Maximum_Current").Range(0.0f, 99999.0f),
    Row(0x1E0008).Keys("Motor_Maximum_Speed").Range(0.0f, 1e16f),
    Row(0x1E0009).Keys("Motor_Maximum_Current_At_Maximum_Velocity").Range(0.0f, 99999.0f),
    Row(0x1E000A).Keys("Motor_Continuous_Rated_Current").Range(0.0f, 99999.0f),
    Row(0x1E000B).Keys("Motor_Feedback_Model"),
    Row(0x1E000F).Keys("Motor_Number_of_Poles").Range(0.0f, 99999.9f),
    Row(0x1E000D).Keys("Motor_Hall_Phasing"),
    Row(0x1E000E).Keys("Motor_Phase_Pair"),
    Row(0x1E0010).Keys("Motor_Back_EMF_Constant_Units"),
};
constexpr LayoutRow kPower[] = {Row(0x1E0011).Keys("Motor_Power").Range(0, 65535)};
constexpr LayoutRow kInductionModel[] = {
    Row(0x1E0012).Keys("TModel_R2").Range(0.000001f, 1e10f),
    Row(0x1E0013).Keys("TModel_X1").Range(0.000001f, 1e10f),
    Row(0x1E0014).Keys("TModel_X2").Range(0.000001f, 1e10f),
    Row(0x1E0015).Keys("TModel_Xm").Range(0.000001f, 1e10f),
    Row(0x1E0016).Keys("Motor_Power_Factor").Range(0.0f, 1e10f),
    Row(0x1E0017).Keys("Motor_Efficiency").Range(0.01f, 99.99f),
    Row(0x1E0018).Keys("ACInduction_Motor_Model").Accept(kZeroOne),
    Row(0x1E0019).Keys("Motor_Power_Units").Accept(kZeroOne),
    Row(0x1E001A).Keys("Motor_Winding").Accept(kZeroOne),
    Row(0x1E001B).Keys("Rated_Bus_Voltage").Range(0, 65535),
};
// These rows and the word rows below have no key. They are cut into groups at the points where
// some firmware level drops or adds an id, so a layout can leave out one group without restating
// the others.
constexpr LayoutRow kTexts1CTo20[] = {Row(0x1E001C), Row(0x1E001D), Row(0x1E001E), Row(0x1E001F), Row(0x1E0020)};
constexpr LayoutRow kText21[] = {Row(0x1E0021)};
constexpr LayoutRow kText31[] = {Row(0x1E0031)};
constexpr LayoutRow kWords22To29[] = {Row(0x1E0022), Row(0x1E0023), Row(0x1E0024), Row(0x1E0025),
                                      Row(0x1E0026), Row(0x1E0027), Row(0x1E0028), Row(0x1E0029)};
constexpr LayoutRow kWord2A[] = {Row(0x1E002A)};
constexpr LayoutRow kWords2BTo2D[] = {Row(0x1E002B), Row(0x1E002C), Row(0x1E002D)};
constexpr LayoutRow kWord2E[] = {Row(0x1E002E)};
constexpr LayoutRow kCrcUnkeyed[] = {Row(0x1E0030)};
// The same id as kCrcUnkeyed, with a project key; layouts from level 30 use this one.
constexpr LayoutRow kCrc[] = {Row(0x1E0030).Keys("Stored_Motor_Parameters_Data_Crc_Value")};
constexpr LayoutRow kVersion[] = {Row(0x1E0032).Keys("Stored_Motor_Parameters_Version_Id")};

constexpr LayoutRow kCommon = Row().Object(0x20E3, 0xE3).Access(3).Section("Motor Parameters Section");
// Each setting is added to a copy of the constant before it, so the object number, access and
// section are stated once and hold for every level.
constexpr LayoutRow kCommonBlock = kCommon.BlockTransfer();
constexpr LayoutRow kCommonChecked = kCommonBlock.WholeBlock();

// Level 1 carries the keyed head rows only, and its common row has no BlockTransfer.
constexpr auto kLevel1 = MakeLayout(kCommon, kHead);
constexpr auto kLevel3 = MakeLayout(
    kCommonBlock, JoinRows(kHead, kPower, kTexts1CTo20, kText21, kWords22To29, kWord2A, kWords2BTo2D, kWord2E));
// Compared with level 3, the induction model rows come in after the power row and text 0x1E0021
// goes out.
constexpr auto kLevel6 = MakeLayout(
    kCommonBlock, JoinRows(kHead, kPower, kInductionModel, kTexts1CTo20, kWords22To29, kWord2A, kWords2BTo2D, kWord2E));
// The checksum takes the last place, where level 6 had word 0x1E002E. Both are 16 bits wide, so
// the fields before it keep their positions.
constexpr auto kLevel7 = MakeLayout(kCommonChecked, JoinRows(kHead, kPower, kInductionModel, kTexts1CTo20, kWords22To29,
                                                             kWord2A, kWords2BTo2D, kCrcUnkeyed));
constexpr auto kLevel30 = MakeLayout(
    kCommonChecked, JoinRows(kHead, kPower, kInductionModel, kTexts1CTo20, kWords22To29, kWord2A, kWords2BTo2D, kCrc));
// Texts 0x1E0021 and 0x1E0031 come in ahead of the words, and words 0x1E002B to 0x1E002D go out.
constexpr auto kLevel36 = MakeLayout(kCommonChecked, JoinRows(kHead, kPower, kInductionModel, kTexts1CTo20, kText21,
                                                              kText31, kWords22To29, kWord2A, kCrc));
// The version id replaces word 0x1E002A, one 16-bit word for another, and stands before the
// checksum, which has to stay last.
constexpr auto kLevel53 = MakeLayout(kCommonChecked, JoinRows(kHead, kPower, kInductionModel, kTexts1CTo20, kText21,
                                                              kText31, kWords22To29, kVersion, kCrc));

// An entry is in force from its level until the next one, so firmware of level 29 uses the level 7
// layout and level 52 the one of level 36. The levels stand in ascending order.
constexpr LayoutLevel kLevels[] = {
    {1, kLevel1}, {3, kLevel3}, {6, kLevel6}, {7, kLevel7}, {30, kLevel30}, {36, kLevel36}, {53, kLevel53},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
    .hasDefaults = true,
});

}  // namespace stored_motor_data
}  // namespace

CStoredMotorData::CStoredMotorData() : CParameterData(stored_motor_data::kTables)
{
    // The arguments are ignored by SetDefaults. Being called from the constructor, the virtual
    // call runs this class's own version even when a derived object is being built.
    SetDefaults(0, 0, 0);
}

// Repeats the numeric start values of the header, because it can also be called later, on a block
// that already holds other values. A default changed in one place has to be changed in the other.
void CStoredMotorData::SetDefaults(uint32_t, uint32_t, uint32_t)
{
    motorManufacturer = "QVX Default Motors";
    motorModel = "Default";
    // \xB0 puts one single byte in the text, not a UTF-8 sequence. The space after it ends the
    // escape; a hex digit there would be read as part of it.
    motorFeedbackModel = "120\xB0 Halls, 5000 Line Encoder";
    motorBackEmfConstant = motorTorqueConstant = motorResistance = motorInductance = 1.0f;
    motorThermalConstant = motorMaximumCurrent = motorMaximumSpeed = 1.0f;
    motorMaximumCurrentAtMaximumVelocity = motorContinuousRatedCurrent = 1.0f;
    motorNumberOfPoles = 8.0f;
    // Cleared rather than left alone, so that a phasing text read earlier does not survive a reset
    // to defaults.
    motorHallPhasing.clear();
    motorPhasePair = "A and B";
    motorBackEmfConstantUnits = "V/Krpm";
    motorPower = 750;
    tModelR2 = tModelX1 = tModelX2 = tModelXm = 0.0f;
    motorPowerFactor = motorEfficiency = 0.0f;
    acInductionMotorModel = 1;
    motorPowerUnits = 0;
    motorWinding = 0;
    ratedBusVoltage = 1;
    for (int32_t& word : words22To2E)
        word = 0;
    versionId = 0;
}

namespace {
namespace stored_motor_data {

// A value that is not a number becomes -1 in the member as well.
float Repaired(float& member)
{
    // Only a NaN compares unequal to itself, so infinities and negative numbers pass unchanged.
    // The test depends on IEEE comparison and would be lost under compiler options that assume
    // there are no NaNs.
    if (member != member)
        member = -1.0f;
    return member;
}

}  // namespace stored_motor_data
}  // namespace

// Not const, because the repair writes through the reference into the member: after one call a
// later write of the block would carry -1 instead of the NaN.
float CStoredMotorData::GetMaximumCurrent()
{
    return stored_motor_data::Repaired(motorMaximumCurrent);
}

// The matching setter stores its argument unchecked, so a NaN put in there stays until this getter
// is called.
float CStoredMotorData::GetContinuousRatedCurrent()
{
    return stored_motor_data::Repaired(motorContinuousRatedCurrent);
}

float CStoredMotorData::GetMaximumSpeed()
{
    return stored_motor_data::Repaired(motorMaximumSpeed);
}
