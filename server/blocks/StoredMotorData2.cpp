/*
 * Describes the second stored motor block: unit texts, feedback and commutation choices,
 * synchronization data and a long list of signal selections, laid out differently for seven ranges
 * of firmware levels. The row arrays are building blocks that JoinRows strings together in wire
 * order and MakeLayout completes with the common settings. The constructor hands the resulting
 * tables to CParameterData and then loads the factory values. The remaining methods work on the
 * live members: one replaces a speed unit text that holds unexpected bytes, the other turns a
 * feedback type into the stored device code.
 */
#include "server/blocks/StoredMotorData2.h"

#include <algorithm>

#include "server/params/ParameterTables.h"

namespace {
namespace stored_motor_data2 {

using B = CStoredMotorData2;

// For the array members the index is the id minus the first id of the array. The bases are
// 0x2D0009 for phaseAngleErrors, 0x2D000D for signalSelections, 0x2D004B for auxEncoderSelections,
// 0x2D0063 for texts and 0x2D006A for words. For example, 0x2D0048 - 0x2D000D = 0x3B, which is
// index 59, the last of the selections. A wrong index that is still within the array would compile
// and quietly tie two ids to one element, so check this sum when adding a line.
constexpr MemberDecl kMembers[] = {
    {0x2D0000, wire::kText, wire::kText, Member<&B::motorTorqueConstantUnits>},
    {0x2D0001, wire::kText, wire::kText, Member<&B::motorPolePitchUnits>},
    {0x2D0002, wire::kText, wire::kText, Member<&B::motorMaximumSpeedUnits>},
    {0x2D0003, wire::kU16, wire::kU16, Member<&B::motorFeedbackDevice>},
    {0x2D0004, wire::kU16, wire::kU16, Member<&B::motorCommutationType>},
    {0x2D0005, wire::kS32, wire::kS32, Member<&B::hallsClockwiseSynchronizationCount>},
    {0x2D0006, wire::kS32, wire::kS32, Member<&B::hallCounterClockwiseSynchronizationCount>},
    {0x2D0007, wire::kS32, wire::kS32, Member<&B::encoderClockwiseSynchronizationCount>},
    {0x2D0008, wire::kS32, wire::kS32, Member<&B::encoderCounterClockwiseSynchronizationCount>},
    {0x2D0009, wire::kU16, wire::kU16, MemberAt<&B::phaseAngleErrors>(0)},
    {0x2D000A, wire::kU16, wire::kU16, MemberAt<&B::phaseAngleErrors>(1)},
    {0x2D000B, wire::kU16, wire::kU16, MemberAt<&B::phaseAngleErrors>(2)},
    {0x2D000C, wire::kU16, wire::kU16, MemberAt<&B::phaseAngleErrors>(3)},
    {0x2D000D, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(0)},
    {0x2D000E, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(1)},
    {0x2D000F, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(2)},
    {0x2D0010, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(3)},
    {0x2D0011, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(4)},
    {0x2D0012, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(5)},
    {0x2D0013, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(6)},
    {0x2D0014, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(7)},
    {0x2D0015, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(8)},
    {0x2D0016, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(9)},
    {0x2D0017, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(10)},
    {0x2D0018, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(11)},
    {0x2D0019, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(12)},
    {0x2D001A, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(13)},
    {0x2D001B, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(14)},
    {0x2D001C, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(15)},
    {0x2D001D, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(16)},
    {0x2D001E, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(17)},
    {0x2D001F, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(18)},
    {0x2D0020, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(19)},
    {0x2D0021, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(20)},
    {0x2D0022, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(21)},
    {0x2D0023, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(22)},
    {0x2D0024, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(23)},
    {0x2D0025, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(24)},
    {0x2D0026, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(25)},
    {0x2D0027, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(26)},
    {0x2D0028, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(27)},
    {0x2D0029, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(28)},
    {0x2D002A, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(29)},
    {0x2D002B, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(30)},
    {0x2D002C, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(31)},
    {0x2D002D, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(32)},
    {0x2D002E, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(33)},
    {0x2D002F, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(34)},
    {0x2D0030, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(35)},
    {0x2D0031, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(36)},
    {0x2D0032, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(37)},
    {0x2D0033, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(38)},
    {0x2D0034, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(39)},
    {0x2D0035, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(40)},
    {0x2D0036, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(41)},
    {0x2D0037, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(42)},
    {0x2D0038, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(43)},
    {0x2D0039, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(44)},
    {0x2D003A, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(45)},
    {0x2D003B, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(46)},
    {0x2D003C, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(47)},
    {0x2D003D, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(48)},
    {0x2D003E, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(49)},
    {0x2D003F, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(50)},
    {0x2D0040, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(51)},
    {0x2D0041, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(52)},
    {0x2D0042, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(53)},
    {0x2D0043, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(54)},
    {0x2D0044, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(55)},
    {0x2D0045, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(56)},
    {0x2D0046, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(57)},
    {0x2D0047, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(58)},
    {0x2D0048, wire::kU16, wire::kU16, MemberAt<&B::signalSelections>(59)},
    {0x2D0049, wire::kU16, wire::kU16, Member<&B::motorNumberOfIndices>},
    {0x2D004A, wire::kFloat, wire::kFloat, Member<&B::motorMaximumTemperature>},
    {0x2D004B, wire::kU16, wire::kU16, MemberAt<&B::auxEncoderSelections>(0)},
    {0x2D004C, wire::kU16, wire::kU16, MemberAt<&B::auxEncoderSelections>(1)},
    {0x2D004D, wire::kU16, wire::kU16, MemberAt<&B::auxEncoderSelections>(2)},
    {0x2D004E, wire::kU16, wire::kU16, MemberAt<&B::auxEncoderSelections>(3)},
    {0x2D004F, wire::kU16, wire::kU16, MemberAt<&B::auxEncoderSelections>(4)},
    {0x2D0050, wire::kU16, wire::kU16, MemberAt<&B::auxEncoderSelections>(5)},
    {0x2D0051, wire::kU16, wire::kU16, MemberAt<&B::auxEncoderSelections>(6)},
    {0x2D0052, wire::kU16, wire::kU16, MemberAt<&B::auxEncoderSelections>(7)},
    {0x2D0053, wire::kU16, wire::kU16, MemberAt<&B::auxEncoderSelections>(8)},
    {0x2D0054, wire::kU16, wire::kU16, MemberAt<&B::auxEncoderSelections>(9)},
    {0x2D0055, wire::kU16, wire::kU16, MemberAt<&B::auxEncoderSelections>(10)},
    {0x2D0056, wire::kU16, wire::kU16, MemberAt<&B::auxEncoderSelections>(11)},
    {0x2D0057, wire::kU16, wire::kU16, MemberAt<&B::auxEncoderSelections>(12)},
    {0x2D0058, wire::kU16, wire::kU16, MemberAt<&B::auxEncoderSelections>(13)},
    {0x2D0059, wire::kU16, wire::kU16, MemberAt<&B::auxEncoderSelections>(14)},
    {0x2D005A, wire::kU16, wire::kU16, MemberAt<&B::auxEncoderSelections>(15)},
    {0x2D005B, wire::kU16, wire::kU16, MemberAt<&B::auxEncoderSelections>(16)},
    {0x2D005C, wire::kU16, wire::kU16, MemberAt<&B::auxEncoderSelections>(17)},
    {0x2D005D, wire::kU16, wire::kU16, MemberAt<&B::auxEncoderSelections>(18)},
    {0x2D005E, wire::kU16, wire::kU16, MemberAt<&B::auxEncoderSelections>(19)},
    {0x2D005F, wire::kU16, wire::kU16, MemberAt<&B::auxEncoderSelections>(20)},
    {0x2D0060, wire::kU16, wire::kU16, MemberAt<&B::auxEncoderSelections>(21)},
    {0x2D0061, wire::kU16, wire::kU16, MemberAt<&B::auxEncoderSelections>(22)},
    {0x2D0062, wire::kU16, wire::kU16, MemberAt<&B::auxEncoderSelections>(23)},
    {0x2D0063, wire::kText, wire::kText, MemberAt<&B::texts>(0)},
    {0x2D0064, wire::kText, wire::kText, MemberAt<&B::texts>(1)},
    {0x2D0065, wire::kText, wire::kText, MemberAt<&B::texts>(2)},
    {0x2D0066, wire::kText, wire::kText, MemberAt<&B::texts>(3)},
    {0x2D0067, wire::kText, wire::kText, MemberAt<&B::texts>(4)},
    {0x2D0068, wire::kText, wire::kText, MemberAt<&B::texts>(5)},
    {0x2D0069, wire::kText, wire::kText, MemberAt<&B::texts>(6)},
    {0x2D006A, wire::kU16, wire::kU16, MemberAt<&B::words>(0)},
    {0x2D006B, wire::kU16, wire::kU16, MemberAt<&B::words>(1)},
    {0x2D006C, wire::kU16, wire::kU16, MemberAt<&B::words>(2)},
    {0x2D006D, wire::kU16, wire::kU16, MemberAt<&B::words>(3)},
    {0x2D006E, wire::kU16, wire::kU16, MemberAt<&B::words>(4)},
    {0x2D006F, wire::kU16, wire::kU16, MemberAt<&B::words>(5)},
    {0x2D0070, wire::kU16, wire::kU16, MemberAt<&B::words>(6)},
    {0x2D0071, wire::kU16, wire::kU16, MemberAt<&B::words>(7)},
    {0x2D0072, wire::kU16, wire::kU16, MemberAt<&B::words>(8)},
    {0x2D0073, wire::kU16, wire::kU16, MemberAt<&B::words>(9)},
    {0x2D0074, wire::kU16, wire::kU16, MemberAt<&B::words>(10)},
    {0x2D0075, wire::kU16, wire::kU16, MemberAt<&B::words>(11)},
    {0x2D0076, wire::kU16, wire::kU16, Member<&B::crcValue>},
    {0x2D0077, wire::kU16, wire::kU16, Member<&B::resolverCyclesPerRev>},
    {0x2D0078, wire::kU16, wire::kU16, Member<&B::resolverMultiSpeed>},
    {0x2D0079, wire::kU16, wire::kU16, Member<&B::versionId>},
};

// Rows by id; the layouts below list them in wire order.
constexpr LayoutRow kUnitsAndDevice[] = {
    Row(0x2D0000).Keys("Motor_Torque_Constant_Units"),
    Row(0x2D0001).Keys("Motor_Pole_Pitch_Units"),
    Row(0x2D0002).Keys("Motor_Maximum_Speed_Units"),
    Row(0x2D0003).Keys("Motor_Feedback_Device").Range(0, 4),
};
// Used by level 1 only, where the commutation type ends at 3; the row below allows up to 5 and
// serves every later level. The id and key are the same, so only the check differs.
constexpr LayoutRow kCommutationOld[] = {Row(0x2D0004).Keys("Motor_Commutation_Type").Range(0, 3)};
constexpr LayoutRow kCommutation[] = {Row(0x2D0004).Keys("Motor_Commutation_Type").Range(0, 5)};
// The synchronization counts and phase-angle errors: the long names alone
// on the oldest firmware, then the short names written and the long ones
// still read.
constexpr LayoutRow kSynchronizationLong[] = {
    Row(0x2D0005).Keys("Halls_Clockwise_Synchronization_Count").Range(-1, 65535),
    Row(0x2D0006).Keys("Hall_Counter-Clockwise_Synchronization_Count").Range(-1, 65535),
    Row(0x2D0007).Keys("Encoder_Clockwise_Synchronization_Count").Range(-1, 65535),
    Row(0x2D0008).Keys("Encoder_Counter-Clockwise_Synchronization_Count").Range(-1, 65535),
    Row(0x2D0009).Keys("Hall_Synchronization_Phase_Angle_Error").Range(0, 65535),
    Row(0x2D000A).Keys("Hall_Synchronization_Phase_Angle_Error_Adjustment").Range(0, 65535),
    Row(0x2D000B).Keys("Encoder_Synchronization_Phase_Angle_Error").Range(0, 65535),
    Row(0x2D000C).Keys("Encoder_Synchronization_Phase_Angle_Error_Adjustment").Range(0, 65535),
};
// The order of the keys matters: the first is the one written and the second is accepted when
// reading. The short names do not follow one pattern (E_C_S_Count beside E_CCW_S_Count), and since
// projects are saved under them, their spelling is part of the stored format. The counts allow -1
// as well as 65535, a span that no 16-bit type can hold, which is why their members are declared
// kS32.
constexpr LayoutRow kSynchronization[] = {
    Row(0x2D0005).Keys("H_CW_S_Count", "Halls_Clockwise_Synchronization_Count").Range(-1, 65535),
    Row(0x2D0006).Keys("H_CCW_S_Count", "Hall_Counter-Clockwise_Synchronization_Count").Range(-1, 65535),
    Row(0x2D0007).Keys("E_C_S_Count", "Encoder_Clockwise_Synchronization_Count").Range(-1, 65535),
    Row(0x2D0008).Keys("E_CCW_S_Count", "Encoder_Counter-Clockwise_Synchronization_Count").Range(-1, 65535),
    Row(0x2D0009).Keys("H_S_P_A_Error", "Hall_Synchronization_Phase_Angle_Error").Range(0, 65535),
    Row(0x2D000A).Keys("H_S_P_A_Error_Adj", "Hall_Synchronization_Phase_Angle_Error_Adjustment").Range(0, 65535),
    Row(0x2D000B).Keys("E_S_P_A_Error", "Encoder_Synchronization_Phase_Angle_Error").Range(0, 65535),
    Row(0x2D000C).Keys("E_S_P_A_Error_Adj", "Encoder_Synchronization_Phase_Angle_Error_Adjustment").Range(0, 65535),
};
// The selections follow a fixed scheme. Each hall or encoder signal has eight ids, plus and minus
// in turn for selections one to four, so the index in signalSelections is 8 * signal + 2 *
// (selection - 1), plus 1 for minus. With the halls as signals 0 to 2 and the encoder as 3 to 5,
// Encoder_Two_Minus_Selection_Three gives 8 * 4 + 4 + 1 = 37, which is id 0x2D0032.
constexpr LayoutRow kSelections0DTo1D[] = {
    Row(0x2D000D).Keys("Hall_One_Plus_Selection_One").Range(0, 22),
    Row(0x2D000E).Keys("Hall_One_Minus_Selection_One").Range(0, 22),
    Row(0x2D000F).Keys("Hall_One_Plus_Selection_Two").Range(0, 22),
    Row(0x2D0010).Keys("Hall_One_Minus_Selection_Two").Range(0, 22),
    Row(0x2D0011).Keys("Hall_One_Plus_Selection_Three").Range(0, 22),
    Row(0x2D0012).Keys("Hall_One_Minus_Selection_Three").Range(0, 22),
    Row(0x2D0013).Keys("Hall_One_Plus_Selection_Four").Range(0, 22),
    Row(0x2D0014).Keys("Hall_One_Minus_Selection_Four").Range(0, 22),
    Row(0x2D0015).Keys("Hall_Two_Plus_Selection_One").Range(0, 22),
    Row(0x2D0016).Keys("Hall_Two_Minus_Selection_One").Range(0, 22),
    Row(0x2D0017).Keys("Hall_Two_Plus_Selection_Two").Range(0, 22),
    Row(0x2D0018).Keys("Hall_Two_Minus_Selection_Two").Range(0, 22),
    Row(0x2D0019).Keys("Hall_Two_Plus_Selection_Three").Range(0, 22),
    Row(0x2D001A).Keys("Hall_Two_Minus_Selection_Three").Range(0, 22),
    Row(0x2D001B).Keys("Hall_Two_Plus_Selection_Four").Range(0, 22),
    Row(0x2D001C).Keys("Hall_Two_Minus_Selection_Four").Range(0, 22),
    Row(0x2D001D).Keys("Hall_Three_Plus_Selection_One").Range(0, 22),
};
// Kept apart from its neighbours because some levels give it a field of its own and others let it
// share one; the two forms are made further down from this one row.
constexpr LayoutRow kSelection1E = Row(0x2D001E).Keys("Hall_Three_Minus_Selection_One").Range(0, 22);
// The motor phases A, B and C have no plus and minus, so from 0x2D003D each takes four ids instead
// of eight. A few keys use small letters where their neighbours have capitals, such as
// Selection_four and encoder_Index. They are the names under which values are stored, so evening
// them out would change the project format.
constexpr LayoutRow kSelections1FTo47[] = {
    Row(0x2D001F).Keys("Hall_Three_Plus_Selection_Two").Range(0, 22),
    Row(0x2D0020).Keys("Hall_Three_Minus_Selection_Two").Range(0, 22),
    Row(0x2D0021).Keys("Hall_Three_Plus_Selection_Three").Range(0, 22),
    Row(0x2D0022).Keys("Hall_Three_Minus_Selection_Three").Range(0, 22),
    Row(0x2D0023).Keys("Hall_Three_Plus_Selection_four").Range(0, 22),
    Row(0x2D0024).Keys("Hall_Three_Minus_Selection_four").Range(0, 22),
    Row(0x2D0025).Keys("Encoder_One_Plus_Selection_One").Range(0, 22),
    Row(0x2D0026).Keys("Encoder_One_Minus_Selection_One").Range(0, 22),
    Row(0x2D0027).Keys("Encoder_One_Plus_Selection_Two").Range(0, 22),
    Row(0x2D0028).Keys("Encoder_One_Minus_Selection_Two").Range(0, 22),
    Row(0x2D0029).Keys("Encoder_One_Plus_Selection_Three").Range(0, 22),
    Row(0x2D002A).Keys("Encoder_One_Minus_Selection_Three").Range(0, 22),
    Row(0x2D002B).Keys("Encoder_One_Plus_Selection_Four").Range(0, 22),
    Row(0x2D002C).Keys("Encoder_One_Minus_Selection_Four").Range(0, 22),
    Row(0x2D002D).Keys("Encoder_Two_Plus_Selection_One").Range(0, 22),
    Row(0x2D002E).Keys("Encoder_Two_Minus_Selection_One").Range(0, 22),
    Row(0x2D002F).Keys("Encoder_Two_Plus_Selection_Two").Range(0, 22),
    Row(0x2D0030).Keys("Encoder_Two_Minus_Selection_Two").Range(0, 22),
    Row(0x2D0031).Keys("Encoder_Two_Plus_Selection_Three").Range(0, 22),
    Row(0x2D0032).Keys("Encoder_Two_Minus_Selection_Three").Range(0, 22),
    Row(0x2D0033).Keys("Encoder_Two_Plus_Selection_Four").Range(0, 22),
    Row(0x2D0034).Keys("Encoder_Two_Minus_Selection_Four").Range(0, 22),
    Row(0x2D0035).Keys("Encoder_Index_Plus_Selection_One").Range(0, 22),
    Row(0x2D0036).Keys("Encoder_Index_Minus_Selection_One").Range(0, 22),
    Row(0x2D0037).Keys("Encoder_Index_Plus_Selection_Two").Range(0, 22),
    Row(0x2D0038).Keys("Encoder_Index_Minus_Selection_Two").Range(0, 22),
    Row(0x2D0039).Keys("Encoder_Index_Plus_Selection_Three").Range(0, 22),
    Row(0x2D003A).Keys("encoder_Index_Minus_Selection_Three").Range(0, 22),
    Row(0x2D003B).Keys("Encoder_Index_Plus_Selection_Four").Range(0, 22),
    Row(0x2D003C).Keys("Encoder_Index_Minus_Selection_Four").Range(0, 22),
    Row(0x2D003D).Keys("Motor_A_Selection_One").Range(0, 22),
    Row(0x2D003E).Keys("Motor_A_Selection_Two").Range(0, 22),
    Row(0x2D003F).Keys("Motor_A_Selection_Three").Range(0, 22),
    Row(0x2D0040).Keys("Motor_A_Selection_Four").Range(0, 22),
    Row(0x2D0041).Keys("Motor_B_Selection_One").Range(0, 22),
    Row(0x2D0042).Keys("Motor_B_Selection_Two").Range(0, 22),
    Row(0x2D0043).Keys("Motor_B_Selection_Three").Range(0, 22),
    Row(0x2D0044).Keys("Motor_B_Selection_Four").Range(0, 22),
    Row(0x2D0045).Keys("Motor_C_Selection_One").Range(0, 22),
    Row(0x2D0046).Keys("Motor_C_Selection_Two").Range(0, 22),
    Row(0x2D0047).Keys("Motor_C_Selection_Three").Range(0, 22),
};
// Separate for the same reason as 0x2D001E: level 1 shares its field and the later levels do not.
constexpr LayoutRow kSelection48 = Row(0x2D0048).Keys("Motor_C_Selection_Four").Range(0, 22);
// The lower bound of 1 for the number of indices matches the factory value, so 0 is outside the
// range.
constexpr LayoutRow kIndicesAndTemperature[] = {
    Row(0x2D0049).Keys("Motor_number_of_Indices").Range(1, 2000000),
    Row(0x2D004A).Keys("Motor_Maximum_temperature").Range(0.0f, 99999.0f),
};
// The scheme of eight ids per signal again, with the index counted from 0x2D004B: encoder one has
// 0 to 7, encoder two 8 to 15 and the index signal 16 to 23. Aux_Encoder_Index_Plus_Selection_Two
// is 16 + 2 = 18, so its id is 0x2D005D. These rows are part of the layouts from level 21 on.
constexpr LayoutRow kAuxEncoderSelections[] = {
    Row(0x2D004B).Keys("Aux_Encoder_One_Plus_Selection_One").Range(0, 22),
    Row(0x2D004C).Keys("Aux_Encoder_One_Minus_Selection_One").Range(0, 22),
    Row(0x2D004D).Keys("Aux_Encoder_One_Plus_Selection_Two").Range(0, 22),
    Row(0x2D004E).Keys("Aux_Encoder_One_Minus_Selection_Two").Range(0, 22),
    Row(0x2D004F).Keys("Aux_Encoder_One_Plus_Selection_Three").Range(0, 22),
    Row(0x2D0050).Keys("Aux_Encoder_One_Minus_Selection_Three").Range(0, 22),
    Row(0x2D0051).Keys("Aux_Encoder_One_Plus_Selection_Four").Range(0, 22),
    Row(0x2D0052).Keys("Aux_Encoder_One_Minus_Selection_Four").Range(0, 22),
    Row(0x2D0053).Keys("Aux_Encoder_Two_Plus_Selection_One").Range(0, 22),
    Row(0x2D0054).Keys("Aux_Encoder_Two_Minus_Selection_One").Range(0, 22),
    Row(0x2D0055).Keys("Aux_Encoder_Two_Plus_Selection_Two").Range(0, 22),
    Row(0x2D0056).Keys("Aux_Encoder_Two_Minus_Selection_Two").Range(0, 22),
    Row(0x2D0057).Keys("Aux_Encoder_Two_Plus_Selection_Three").Range(0, 22),
    Row(0x2D0058).Keys("Aux_Encoder_Two_Minus_Selection_Three").Range(0, 22),
    Row(0x2D0059).Keys("Aux_Encoder_Two_Plus_Selection_Four").Range(0, 22),
    Row(0x2D005A).Keys("Aux_Encoder_Two_Minus_Selection_Four").Range(0, 22),
    Row(0x2D005B).Keys("Aux_Encoder_Index_Plus_Selection_One").Range(0, 22),
    Row(0x2D005C).Keys("Aux_Encoder_Index_Minus_Selection_One").Range(0, 22),
    Row(0x2D005D).Keys("Aux_Encoder_Index_Plus_Selection_Two").Range(0, 22),
    Row(0x2D005E).Keys("Aux_Encoder_Index_Minus_Selection_Two").Range(0, 22),
    Row(0x2D005F).Keys("Aux_Encoder_Index_Plus_Selection_Three").Range(0, 22),
    Row(0x2D0060).Keys("Aux_encoder_Index_Minus_Selection_Three").Range(0, 22),
    Row(0x2D0061).Keys("Aux_Encoder_Index_Plus_Selection_Four").Range(0, 22),
    Row(0x2D0062).Keys("Aux_Encoder_Index_Minus_Selection_Four").Range(0, 22),
};
// Carried from level 53 only. On the wire the pair follows the auxiliary encoder selections,
// although its ids are higher than those of the texts and words that come after it.
constexpr LayoutRow kResolver[] = {
    Row(0x2D0077).Keys("Resolver_Cycles_Per_Rev").Range(0, 22),
    Row(0x2D0078).Keys("Resolver_Multi_Speed").Range(0, 22),
};
// The texts and words from here to 0x2D0075 have no project key. The groups are cut where a
// firmware level drops or adds something, so that the layouts can be put together from whole
// groups.
constexpr LayoutRow kTexts63To67[] = {Row(0x2D0063), Row(0x2D0064), Row(0x2D0065), Row(0x2D0066), Row(0x2D0067)};
constexpr LayoutRow kText68[] = {Row(0x2D0068)};
constexpr LayoutRow kText69[] = {Row(0x2D0069)};
constexpr LayoutRow kWords6ATo6F[] = {Row(0x2D006A), Row(0x2D006B), Row(0x2D006C),
                                      Row(0x2D006D), Row(0x2D006E), Row(0x2D006F)};
constexpr LayoutRow kWords70To72[] = {Row(0x2D0070), Row(0x2D0071), Row(0x2D0072)};
constexpr LayoutRow kWords73To74[] = {Row(0x2D0073), Row(0x2D0074)};
constexpr LayoutRow kWord75[] = {Row(0x2D0075)};
constexpr LayoutRow kCrcUnkeyed[] = {Row(0x2D0076)};
// The keyed form of the checksum row, for levels from 30. Levels 7 to 29 use kCrcUnkeyed, with the
// same id and place but no project key.
constexpr LayoutRow kCrc[] = {Row(0x2D0076).Keys("Stored_Motor_2_Parameters_Data_Crc_Value")};
constexpr LayoutRow kVersion[] = {Row(0x2D0079).Keys("Stored_Motor_2_Parameters_Version_Id")};

// The oldest firmware reads Motor_C_Selection_Four from the place of
// Motor_C_Selection_Three, and the firmware of levels 2 to 20
// Hall_Three_Minus_Selection_One from that of Hall_Three_Plus_Selection_One:
// the second of each pair travels with no field of its own.
constexpr LayoutRow kSharedC4[] = {kSelection48.SameField()};
constexpr LayoutRow kSharedHall3[] = {kSelection1E.SameField()};
// The plain forms of the two rows, with a field of their own. They are wrapped as one-row arrays
// so that they can be passed to JoinRows beside the other groups.
constexpr LayoutRow kSelection1EOwn[] = {kSelection1E};
constexpr LayoutRow kSelection48Own[] = {kSelection48};

// The signal part for levels 2 to 20: 0x2D001E shares the field of 0x2D001D, which is why
// kSharedHall3 has to come directly after the group that ends in that row. There are no auxiliary
// encoder rows yet.
constexpr auto kSignalsShared =
    JoinRows(kSelections0DTo1D, kSharedHall3, kSelections1FTo47, kSelection48Own, kIndicesAndTemperature);
// The signal part from level 21: each selection has its own field, and the auxiliary encoder rows
// follow the temperature.
constexpr auto kSignals = JoinRows(kSelections0DTo1D, kSelection1EOwn, kSelections1FTo47, kSelection48Own,
                                   kIndicesAndTemperature, kAuxEncoderSelections);

constexpr LayoutRow kCommon = Row().Object(0x20E4, 0xE4).Access(3).Section("Motor Parameters Section");
// Built from kCommon step by step, so object, access and section are given once. In this block
// BlockTransfer starts with level 2, and WholeBlock is set on the layouts that end in the
// checksum.
constexpr LayoutRow kCommonBlock = kCommon.BlockTransfer();
constexpr LayoutRow kCommonChecked = kCommonBlock.WholeBlock();

// The sharing is the other way round here: 0x2D001E has its own field and 0x2D0048 uses that of
// 0x2D0047, so kSharedC4 has to follow kSelections1FTo47 directly. Only this layout uses the long
// synchronization names alone, and it has no unkeyed texts or words and no checksum.
constexpr auto kLevel1 =
    MakeLayout(kCommon, JoinRows(kUnitsAndDevice, kCommutationOld, kSynchronizationLong, kSelections0DTo1D,
                                 kSelection1EOwn, kSelections1FTo47, kSharedC4, kIndicesAndTemperature));
// Brings the short synchronization names, the wider commutation range and all the unkeyed texts
// and words. The image ends in word 0x2D0075.
constexpr auto kLevel2 =
    MakeLayout(kCommonBlock, JoinRows(kUnitsAndDevice, kCommutation, kSynchronization, kSignalsShared, kTexts63To67,
                                      kText68, kText69, kWords6ATo6F, kWords70To72, kWords73To74, kWord75));
// The checksum takes over the last place from word 0x2D0075. Both are 16-bit words, so everything
// before them stays where it was at level 2.
constexpr auto kLevel7 =
    MakeLayout(kCommonChecked, JoinRows(kUnitsAndDevice, kCommutation, kSynchronization, kSignalsShared, kTexts63To67,
                                        kText68, kText69, kWords6ATo6F, kWords70To72, kWords73To74, kCrcUnkeyed));
// The auxiliary encoder selections come in and texts 0x2D0068 and 0x2D0069 go out, which moves all
// the fields behind the temperature.
constexpr auto kLevel21 =
    MakeLayout(kCommonChecked, JoinRows(kUnitsAndDevice, kCommutation, kSynchronization, kSignals, kTexts63To67,
                                        kWords6ATo6F, kWords70To72, kWords73To74, kCrcUnkeyed));
// The same wire order as level 21; the checksum only gains its project key.
constexpr auto kLevel30 =
    MakeLayout(kCommonChecked, JoinRows(kUnitsAndDevice, kCommutation, kSynchronization, kSignals, kTexts63To67,
                                        kWords6ATo6F, kWords70To72, kWords73To74, kCrc));
// Text 0x2D0068 is back, and words 0x2D0073 and 0x2D0074 are gone.
constexpr auto kLevel36 = MakeLayout(kCommonChecked, JoinRows(kUnitsAndDevice, kCommutation, kSynchronization, kSignals,
                                                              kTexts63To67, kText68, kWords6ATo6F, kWords70To72, kCrc));
// Three 16-bit words leave (0x2D0070 to 0x2D0072) and three arrive: the resolver pair and the
// version id. The word count is the same as at level 36, but the texts and the words after them
// move back by the two resolver words. Any row added here has to go before kCrc, which ends the
// image.
constexpr auto kLevel53 =
    MakeLayout(kCommonChecked, JoinRows(kUnitsAndDevice, kCommutation, kSynchronization, kSignals, kResolver,
                                        kTexts63To67, kText68, kWords6ATo6F, kVersion, kCrc));

// Each layout serves its own level and those after it up to the next entry: level 6 uses the level
// 2 layout, level 20 that of level 7 and level 35 that of level 30. Keep the levels ascending when
// adding one.
constexpr LayoutLevel kLevels[] = {
    {1, kLevel1}, {2, kLevel2}, {7, kLevel7}, {21, kLevel21}, {30, kLevel30}, {36, kLevel36}, {53, kLevel53},
};

// The hasDefaults flag goes together with the SetDefaults override below, as in the first stored
// motor block.
constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
    .hasDefaults = true,
});

}  // namespace stored_motor_data2
}  // namespace

CStoredMotorData2::CStoredMotorData2() : CParameterData(stored_motor_data2::kTables)
{
    // The bytes from 0x80 up that GetMaximumSpeedUnits lets through. Byte 0xB7, which the default
    // torque constant unit contains, is one of them.
    acceptedCharacters = {0xB7, 0xB2, 0xB3, 0xB0};
    // The zeros are placeholders, as SetDefaults does not read its arguments. During construction
    // the virtual call stays in this class.
    SetDefaults(0, 0, 0);
}

// Resets all the members that the tables bind, including the unkeyed texts and words and the
// checksum. This differs from CStoredMotorData, whose defaults leave its unkeyed texts and its
// checksum as they were. A member added to the block needs a line here, or it would keep its old
// value through a reset.
void CStoredMotorData2::SetDefaults(uint32_t, uint32_t, uint32_t)
{
    // One raw byte 0xB7 stands between N and m. The m is not a hex digit, so it ends the escape; a
    // letter from a to f in its place would be taken into it.
    motorTorqueConstantUnits = "N\xB7m/A";
    motorPolePitchUnits.clear();
    motorMaximumSpeedUnits = "RPM";
    motorFeedbackDevice = 0;
    // Type 1 is valid under both commutation ranges, 0 to 3 at level 1 and 0 to 5 later, so the
    // default suits every level.
    motorCommutationType = 1;
    hallsClockwiseSynchronizationCount = 0;
    hallCounterClockwiseSynchronizationCount = 0;
    encoderClockwiseSynchronizationCount = 0;
    encoderCounterClockwiseSynchronizationCount = 0;
    // Indices 0 and 2 are the hall and encoder phase-angle errors, and 1 and 3 their adjustments.
    // Each adjustment starts at half its error: 3640 / 2 = 1820.
    phaseAngleErrors[0] = phaseAngleErrors[2] = 3640;
    phaseAngleErrors[1] = phaseAngleErrors[3] = 1820;
    for (uint32_t& selection : signalSelections)
        selection = 0;
    // Starts at 1 and not 0, because 1 is the lowest number its row accepts.
    motorNumberOfIndices = 1;
    motorMaximumTemperature = 100.0f;
    for (uint32_t& selection : auxEncoderSelections)
        selection = 0;
    for (std::string& text : texts)
        text.clear();
    for (uint32_t& word : words)
        word = 0;
    crcValue = 0;
    resolverCyclesPerRev = 1;
    resolverMultiSpeed = 0;
    versionId = 0;
}

// Returns the speed unit, replacing it first if it looks like a bad read. The replacement is
// stored in the member too, so the original bytes are lost and a later write of the block would
// carry the message. The message is plain ASCII, so the next call finds it acceptable and returns
// it unchanged.
std::string CStoredMotorData2::GetMaximumSpeedUnits()
{
    const auto acceptable = [this](char c) {
        // The cast is needed because char may be signed: byte 0xFF would then be -1, which is
        // below 0x80 and would pass the test. As uint8_t it is 255 and has to be in the accepted
        // list.
        const auto byte = static_cast<uint8_t>(c);
        return byte < 0x80 ||
               std::find(acceptedCharacters.begin(), acceptedCharacters.end(), byte) != acceptedCharacters.end();
    };
    // One unaccepted byte is enough to replace the whole text. An empty text passes, since all_of
    // is true for an empty range, and is returned empty. Control characters pass as well, because
    // they are below 0x80.
    if (!std::all_of(motorMaximumSpeedUnits.begin(), motorMaximumSpeedUnits.end(), acceptable))
        motorMaximumSpeedUnits = "Bad EE prom read";
    return motorMaximumSpeedUnits;
}

// Translates a feedback type into the device code kept in motorFeedbackDevice, which is a
// different numbering: type 3 stays 3, but type 1 becomes 4 and type 6 becomes 1. Several types
// share one code, so the type cannot be recovered from the member afterwards.
void CStoredMotorData2::SetFeedbackDeviceFromType(uint32_t feedbackType)
{
    switch (feedbackType) {
    case 0:
    case 3:
        motorFeedbackDevice = 3;
        break;
    case 1:
    case 4:
    case 5:
        motorFeedbackDevice = 4;
        break;
    case 6:
        motorFeedbackDevice = 1;
        break;
    default:
        // Type 2 and types above 6 set no code of their own; the mask keeps bits 0 and 2 of the
        // present one. A stored 3 becomes 1 and a 2 becomes 0, while 0, 1 and 4 stay as they are.
        // The result therefore depends on what was set before, unlike in the cases above.
        motorFeedbackDevice &= 5;
        break;
    }
}
