/*
 * Describes a parameter block in which 100 codes reach 81 value slots. Each code is bound to a
 * slot once, and for each feature level a layout picks the codes that exist there, their key names
 * and the values they accept. Codes that replace one another in later layouts share a slot, so the
 * value stays in place when the level changes. The constructor passes the finished tables to the
 * base class and then fills the slots that do not start at 0. ResetValues can later put a fixed
 * subset of them back.
 */
#include "server/blocks/DriveConfigurationData.h"

#include <string_view>

#include "server/params/ParameterTables.h"

namespace {
namespace drive_configuration_data {

using B = CDriveConfigurationData;

// An id is this base plus the code, so code 4A has id 0x2F004A. The block id in kTables is the
// same number plus 0x40000000 and has to change with it.
constexpr uint32_t kBase = 0x2F0000;

// The code's value lives in slot `slot` (1-based) of the slot table.
consteval MemberDecl Slot(uint32_t code, uint32_t slot)
{
    // Slot numbers count from 1 and array elements from 0: Slot(0x4A, 13) gives id 0x2F004A and
    // slots[12]. Valid numbers run from 1 to 81; a 0 would wrap in the unsigned subtraction to
    // 0xFFFFFFFF.
    return {kBase + code, wire::kU16, wire::kU16, MemberAt<&B::slots>(slot - 1)};
}

// Slots in declaration order with the codes bound to each; codes of one
// slot never stand in the same layout.
constexpr MemberDecl kMembers[] = {
    Slot(0x00, 1),  Slot(0x01, 2),  Slot(0x02, 3),  Slot(0x05, 4),  Slot(0x07, 5),  Slot(0x08, 6),  Slot(0x09, 7),
    Slot(0x0A, 8),  Slot(0x0B, 9),  Slot(0x0C, 10), Slot(0x03, 11), Slot(0x13, 12), Slot(0x49, 12), Slot(0x4A, 13),
    Slot(0x14, 14), Slot(0x15, 15), Slot(0x16, 16), Slot(0x06, 17), Slot(0x17, 18), Slot(0x4B, 18), Slot(0x4C, 19),
    Slot(0x18, 20), Slot(0x19, 21), Slot(0x1A, 22), Slot(0x04, 23), Slot(0x0D, 24), Slot(0x0E, 25), Slot(0x0F, 26),
    Slot(0x10, 27), Slot(0x11, 28), Slot(0x12, 29), Slot(0x27, 30), Slot(0x47, 31), Slot(0x48, 32), Slot(0x1B, 33),
    Slot(0x4D, 33), Slot(0x4E, 34), Slot(0x1C, 35), Slot(0x1D, 36), Slot(0x1E, 37), Slot(0x1F, 38), Slot(0x23, 38),
    Slot(0x41, 38), Slot(0x20, 39), Slot(0x24, 39), Slot(0x42, 39), Slot(0x21, 40), Slot(0x25, 40), Slot(0x43, 40),
    Slot(0x22, 41), Slot(0x26, 41), Slot(0x44, 41), Slot(0x28, 42), Slot(0x4F, 42), Slot(0x50, 43), Slot(0x29, 44),
    Slot(0x2A, 45), Slot(0x2B, 46), Slot(0x2C, 47), Slot(0x51, 47), Slot(0x52, 48), Slot(0x2D, 49), Slot(0x2E, 50),
    Slot(0x2F, 51), Slot(0x30, 52), Slot(0x53, 52), Slot(0x54, 53), Slot(0x31, 54), Slot(0x32, 55), Slot(0x33, 56),
    Slot(0x34, 57), Slot(0x55, 57), Slot(0x56, 58), Slot(0x35, 59), Slot(0x36, 60), Slot(0x37, 61), Slot(0x38, 62),
    Slot(0x57, 62), Slot(0x58, 63), Slot(0x39, 64), Slot(0x3A, 65), Slot(0x3B, 66), Slot(0x59, 66), Slot(0x5A, 67),
    Slot(0x3C, 68), Slot(0x3D, 69), Slot(0x3E, 70), Slot(0x3F, 71), Slot(0x40, 72), Slot(0x45, 73), Slot(0x5D, 73),
    Slot(0x5E, 74), Slot(0x46, 75), Slot(0x5F, 75), Slot(0x60, 76), Slot(0x5B, 77), Slot(0x5C, 78), Slot(0x61, 79),
    Slot(0x62, 80), Slot(0x63, 81),
};

// Initial values of the slots that do not start at 0 (slot, value).
constexpr std::pair<uint32_t, uint32_t> kInitialValues[] = {
    {1, 20}, {2, 22}, {11, 4}, {12, 4}, {13, 4}, {14, 4}, {15, 4},  {16, 4},   {17, 7},
    {18, 7}, {19, 7}, {20, 7}, {21, 7}, {22, 7}, {24, 2}, {26, 31}, {31, 274}, {32, 274},
};

// The slots that a conversion to project version 7.0 puts back to their
// initial values: the second-configuration codes 4A, 4C, 48, 50, 52, 54, 56,
// 58, 5A, 5E and 5C. Codes 4E, 60 and 62 keep their values.
constexpr std::pair<uint32_t, uint32_t> kProjectVersion70Values[] = {
    {13, 4}, {19, 7}, {32, 274}, {43, 0}, {48, 0}, {53, 0}, {58, 0}, {63, 0}, {67, 0}, {74, 0}, {78, 0},
};

// Long key names of codes 00 to 10; the later codes have a short name only.
constexpr std::string_view kLongNames[] = {
    "Current_Loop_Source",          // 00
    "Motor_Temp_Feedback",          // 01
    "Velocity_Loop_Source",         // 02
    "Velocity_Loop_Feedback",       // 03
    "Trajectory_Generator_Source",  // 04
    "Position_Loop_Source",         // 05
    "Position_Loop_Feedback",       // 06
    "Bi-quad_1_Input",              // 07
    "Bi-quad_2_Input",              // 08
    "Bi-quad_3_Input",              // 09
    "Bi-quad_4_Input",              // 0A
    "Bi-quad_5_Input",              // 0B
    "Bi-quad_6_Input",              // 0C
    "Commutation_Angle_Source",     // 0D
    "Current_Limit_Source",         // 0E
    "Flux Reference Current Loop",  // 0F
    "S Curve Source",               // 10
};

// Indexed by the code itself, so the position is the only link between a name and its code. An
// entry inserted in the middle would move each later name to the next code.
constexpr std::string_view kShortNames[] = {
    "C_L_S",           // 00
    "M_T_F",           // 01
    "V_L_S",           // 02
    "V_L_F",           // 03
    "T_G_S",           // 04
    "P_L_S",           // 05
    "P_L_F",           // 06
    "B4_1_In",         // 07
    "B4_2_In",         // 08
    "B4_3_In",         // 09
    "B4_4_In",         // 0A
    "B4_5_In",         // 0B
    "B4_6_In",         // 0C
    "C_A_S",           // 0D
    "C_LMT_S",         // 0E
    "F_R_C_L",         // 0F
    "S_C",             // 10
    "P_H_A",           // 11
    "D_B",             // 12
    "V_L_F_C",         // 13
    "V_L_F_T",         // 14
    "V_L_F_V",         // 15
    "V_L_F_P",         // 16
    "P_L_F_C",         // 17
    "P_L_F_T",         // 18
    "P_L_F_V",         // 19
    "P_L_F_P",         // 1A
    "C_S_C",           // 1B
    "C_S_T",           // 1C
    "C_S_V",           // 1D
    "C_S_P",           // 1E
    "P_S_C",           // 1F
    "P_S_T",           // 20
    "P_S_V",           // 21
    "P_S_P",           // 22
    "P_S_C_E",         // 23
    "P_S_T_E",         // 24
    "P_S_V_E",         // 25
    "P_S_P_E",         // 26
    "D_C_M",           // 27
    "B_V_F_C",         // 28
    "B_V_F_T",         // 29
    "B_V_F_V",         // 2A
    "B_V_F_P",         // 2B
    "B_P_F_C",         // 2C
    "B_P_F_T",         // 2D
    "B_P_F_V",         // 2E
    "B_P_F_P",         // 2F
    "B_S_C",           // 30
    "B_S_T",           // 31
    "B_S_V",           // 32
    "B_S_P",           // 33
    "B_C_I_C",         // 34
    "B_C_I_T",         // 35
    "B_C_I_V",         // 36
    "B_C_I_P",         // 37
    "B_V_I_C",         // 38
    "B_V_I_V",         // 39
    "B_V_I_P",         // 3A
    "B_P_I_C",         // 3B
    "B_P_I_P",         // 3C
    "S_N_S_C",         // 3D
    "S_N_S_T",         // 3E
    "S_N_S_V",         // 3F
    "S_N_S_P",         // 40
    "P_S_C_E",         // 41
    "P_S_T_E",         // 42
    "P_S_V_E",         // 43
    "P_S_P_E",         // 44
    "D_C_T_C_O_S",     // 45
    "D_C_V_O_S",       // 46
    "D_C_M_C0",        // 47
    "D_C_M_C1",        // 48
    "V_L_F_C0",        // 49
    "V_L_F_C1",        // 4A
    "P_L_F_C0",        // 4B
    "P_L_F_C1",        // 4C
    "C_S_C0",          // 4D
    "C_S_C1",          // 4E
    "B_V_F_C0",        // 4F
    "B_V_F_C1",        // 50
    "B_P_F_C0",        // 51
    "B_P_F_C1",        // 52
    "B_S_C0",          // 53
    "B_S_C1",          // 54
    "B_C_I_C0",        // 55
    "B_C_I_C1",        // 56
    "B_V_I_C0",        // 57
    "B_V_I_C1",        // 58
    "B_P_I_C0",        // 59
    "B_P_I_C1",        // 5A
    "S_N_O_S_C0",      // 5B
    "S_N_O_S_C1",      // 5C
    "D_C_T_C_O_S_C0",  // 5D
    "D_C_T_C_O_S_C1",  // 5E
    "D_C_V_O_S_C0",    // 5F
    "D_C_V_O_S_C1",    // 60
    "D_C_P_O_S_C0",    // 61
    "D_C_P_O_S_C1",    // 62
    "D_C_D_I_C_A",     // 63
};
// The codes run from 00 to 63 in hexadecimal, which makes 0x64 = 100 names. This catches a missing
// or an extra entry, but not two entries that have changed places.
static_assert(std::size(kShortNames) == 100);

// Rows of one code: the long name alone (level 1), long and short name
// (levels 3 to 20), the short name alone (codes 11 and 12, and from level 21).
constexpr LayoutRow LongKey(uint32_t code)
{
    // Only codes 00 to 10 have a long name. The layouts are constexpr, so a higher code here reads
    // past the array during constant evaluation and stops the build.
    return Row(kBase + code).Keys(kLongNames[code]);
}
// Takes codes 00 to 10 only, because the long-name array is the shorter of the two. Code 10 itself
// has the long name alone at levels 8 and 10 and gets both names at level 20.
constexpr LayoutRow BothKeys(uint32_t code)
{
    return Row(kBase + code).Keys(kLongNames[code], kShortNames[code]);
}
// Takes the whole range 00 to 63. The argument is the bare code, not the full id: ShortKey(0x4A)
// gives the row with id 0x2F004A and the key V_L_F_C1.
constexpr LayoutRow ShortKey(uint32_t code)
{
    return Row(kBase + code).Keys(kShortNames[code]);
}

// Accepted values, in their stored order: the first is the value a project
// is written with when the slot holds a value outside the list.
// 0-7, 18-30 (codes 00-0E at level 1)
constexpr ValueCell kSelectorsLevel1[] = {0, 1, 2, 3, 4, 5, 6, 7, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
// 0-7, 18-31 (levels 3 to 10)
constexpr ValueCell kSelectorsLevel3[] = {0,  1,  2,  3,  4,  5,  6,  7,  18, 19, 20,
                                          21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
// 0-7, 18-31, 33 (level 20)
constexpr ValueCell kSelectorsLevel20[] = {0,  1,  2,  3,  4,  5,  6,  7,  18, 19, 20, 21,
                                           22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 33};
// 0, 1, 8-11, 20-28, 30 (codes 01 and 0E, levels 21 to 45)
constexpr ValueCell kTempFeedbackAndLimitSources[] = {0, 1, 8, 9, 10, 11, 20, 21, 22, 23, 24, 25, 26, 27, 28, 30};
// 1, 2
constexpr ValueCell kCommutationAngleSources[] = {1, 2};
// 1, 31
constexpr ValueCell kFluxReferenceSources[] = {1, 31};
// 4, 8-11, 20-30 (codes 13-16, levels 21 to 27)
constexpr ValueCell kVelocityFeedbackLevel21[] = {4, 8, 9, 10, 11, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
// 4, 8-11, 20-30, 34 (codes 13-16 from level 32)
constexpr ValueCell kVelocityFeedbackLevel32[] = {4, 8, 9, 10, 11, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 34};
// 7-11, 18, 20-28, 30 (codes 17-1A)
constexpr ValueCell kPositionFeedback[] = {7, 8, 9, 10, 11, 18, 20, 21, 22, 23, 24, 25, 26, 27, 28, 30};
// 0, 1, 8-11, 20-28, 30, 19, 18 (codes 1B-1E at levels 21 and 26, codes 3D-40)
constexpr ValueCell kCommandSourcesLevel21[] = {0, 1, 8, 9, 10, 11, 20, 21, 22, 23, 24, 25, 26, 27, 28, 30, 19, 18};
// 0, 1, 8-11, 20-28, 30, 19, 18, 16, 17 (codes 1B-1E from level 27)
constexpr ValueCell kCommandSourcesLevel27[] = {0,  1,  8,  9,  10, 11, 20, 21, 22, 23,
                                                24, 25, 26, 27, 28, 30, 19, 18, 16, 17};
// 0-5
constexpr ValueCell kZeroToFive[] = {0, 1, 2, 3, 4, 5};
// 0-3
constexpr ValueCell kZeroToThree[] = {0, 1, 2, 3};
// 0-13
constexpr ValueCell kZeroToThirteen[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
// 0-3, 8-11
constexpr ValueCell kZeroToThreeAndEightToEleven[] = {0, 1, 2, 3, 8, 9, 10, 11};
// 0-31
constexpr ValueCell kZeroToThirtyOne[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                          16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
// 0-3, 8-11, 16-18, 20-27, 30 (codes 42 and 43)
constexpr ValueCell kProfilerTorqueAndVelocity[] = {0,  1,  2,  3,  8,  9,  10, 11, 16, 17,
                                                    18, 20, 21, 22, 23, 24, 25, 26, 27, 30};
// 0-13, 16-18, 20-27, 30 (code 44)
constexpr ValueCell kProfilerPosition[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                           13, 16, 17, 18, 20, 21, 22, 23, 24, 25, 26, 27, 30};
// 0, 1, 8-11, 20-27, 30, 18, 35, 36 (codes 45, 5D and 5E)
constexpr ValueCell kTorqueOffsetSources[] = {0, 1, 8, 9, 10, 11, 20, 21, 22, 23, 24, 25, 26, 27, 30, 18, 35, 36};
// 0, 1, 8-11, 20-27, 30, 18, 37 (code 46)
constexpr ValueCell kVelocityOffsetSources[] = {0, 1, 8, 9, 10, 11, 20, 21, 22, 23, 24, 25, 26, 27, 30, 18, 37};
// 0, 1, 8-11, 20-27, 30, 18, 37, 16, 17 (codes 5F and 60)
constexpr ValueCell kVelocityOffsetSourcesLevel48[] = {0,  1,  8,  9,  10, 11, 20, 21, 22, 23,
                                                       24, 25, 26, 27, 30, 18, 37, 16, 17};
// 0, 1, 8-11, 20-27, 30, 18, 16, 19, 17 (codes 61 and 62)
constexpr ValueCell kPositionOffsetSources[] = {0, 1, 8, 9, 10, 11, 20, 21, 22, 23, 24, 25, 26, 27, 30, 18, 16, 19, 17};

// On a CAN link every value travels with the whole block.
constexpr LayoutRow kCommon =
    Row().Object(0x20D0, 0xD0).Access(3).BlockTransfer().Section("Control Loops Configuration Section");

// Fifteen rows, codes 00 to 0E, none with limits of its own: the accepted values are set once on
// the common row. The rows do not follow the code order, since 0D stands third and 0E comes after
// 06, so a row's position cannot be worked out from its code.
constexpr auto kLevel1 = MakeLayout(kCommon.Accept(kSelectorsLevel1), {
                                                                          LongKey(0x00),
                                                                          LongKey(0x01),
                                                                          LongKey(0x0D),
                                                                          LongKey(0x02),
                                                                          LongKey(0x03),
                                                                          LongKey(0x04),
                                                                          LongKey(0x05),
                                                                          LongKey(0x06),
                                                                          LongKey(0x0E),
                                                                          LongKey(0x07),
                                                                          LongKey(0x08),
                                                                          LongKey(0x09),
                                                                          LongKey(0x0A),
                                                                          LongKey(0x0B),
                                                                          LongKey(0x0C),
                                                                      });

// Levels 3, 8, 10 and 20 all take these rows, so an edit here changes four layouts. They keep the
// order of level 1 as far as 0E and add 0F at the end. The slot of 0F starts at 31, a value that
// the level 1 list lacks and the level 3 list holds.
constexpr LayoutRow kSources[] = {
    BothKeys(0x00), BothKeys(0x01), BothKeys(0x0D), BothKeys(0x02), BothKeys(0x03),
    BothKeys(0x04), BothKeys(0x05), BothKeys(0x06), BothKeys(0x0E), BothKeys(0x0F),
};

// Joined into level 3 alone. From level 8 these six codes have no row, and no later code takes
// over their slots 5 to 10.
constexpr LayoutRow kBiquadInputs[] = {
    BothKeys(0x07), BothKeys(0x08), BothKeys(0x09), BothKeys(0x0A), BothKeys(0x0B), BothKeys(0x0C),
};

// Sets limits of 0 to 7 on the row itself, because the common row of levels 10 and 20 carries the
// selector list, which does not fit this code. From level 48 the same code and slot take 0 to 63.
constexpr LayoutRow kPositionHardwareAlignment[] = {ShortKey(0x11).Range(0, 7)};

// Sixteen rows: the fifteen codes of level 1, now with two key names each, and 0F. The bi-quad
// inputs still come last.
constexpr auto kLevel3 = MakeLayout(kCommon.Accept(kSelectorsLevel3), JoinRows(kSources, kBiquadInputs));
// Drops the six bi-quad inputs and adds code 10, which leaves eleven rows. The accepted values
// stay those of level 3.
constexpr auto kLevel8 = MakeLayout(kCommon.Accept(kSelectorsLevel3), JoinRows(kSources, {LongKey(0x10)}));
// Code 11 goes in front of the sources and code 10 stays last, twelve rows in all. JoinRows is
// given two groups at a time, so three groups take a nested call.
constexpr auto kLevel10 = MakeLayout(kCommon.Accept(kSelectorsLevel3),
                                     JoinRows(JoinRows(kPositionHardwareAlignment, kSources), {LongKey(0x10)}));
// The new code 12 stands before code 10 and, unlike code 11, brings no limits of its own. The
// common list gains the value 33 here.
constexpr auto kLevel20 =
    MakeLayout(kCommon.Accept(kSelectorsLevel20),
               JoinRows(JoinRows(kPositionHardwareAlignment, kSources), {ShortKey(0x12), BothKeys(0x10)}));

// From level 21 every code carries its short name alone.
constexpr LayoutRow kHeadLevel21[] = {
    ShortKey(0x11).Range(0, 7),
    ShortKey(0x27).Range(0, 65535),
    ShortKey(0x0F).Accept(kFluxReferenceSources),
    ShortKey(0x01).Accept(kTempFeedbackAndLimitSources),
    ShortKey(0x0E).Accept(kTempFeedbackAndLimitSources),
    ShortKey(0x0D).Accept(kCommutationAngleSources),
};

// These codes use slots 12 and 14 to 16; slot 13 between them belongs to code 4A. All four slots
// start at 4, which is also the first value of the list, so the initial value and the fallback for
// a project agree.
constexpr LayoutRow kVelocityFeedbackLevel21Rows[] = {
    ShortKey(0x13).Accept(kVelocityFeedbackLevel21),
    ShortKey(0x14).Accept(kVelocityFeedbackLevel21),
    ShortKey(0x15).Accept(kVelocityFeedbackLevel21),
    ShortKey(0x16).Accept(kVelocityFeedbackLevel21),
};

// The same codes and slots as the level 21 rows, with 34 added to the list. If a slot holds 34
// while the level 27 layout applies, the value is outside the list and the project is written with
// 4.
constexpr LayoutRow kVelocityFeedbackLevel32Rows[] = {
    ShortKey(0x13).Accept(kVelocityFeedbackLevel32),
    ShortKey(0x14).Accept(kVelocityFeedbackLevel32),
    ShortKey(0x15).Accept(kVelocityFeedbackLevel32),
    ShortKey(0x16).Accept(kVelocityFeedbackLevel32),
};

// These codes use slots 18 and 20 to 22, with 19 left to code 4C. Their initial value 7 is the
// first one of the list as well. The rows are part of each layout registered from level 21 to
// level 45.
constexpr LayoutRow kPositionFeedbackRows[] = {
    ShortKey(0x17).Accept(kPositionFeedback),
    ShortKey(0x18).Accept(kPositionFeedback),
    ShortKey(0x19).Accept(kPositionFeedback),
    ShortKey(0x1A).Accept(kPositionFeedback),
};

// The list ends in 19 and 18, out of numeric order, and has to keep 0 in front as the fallback.
// With 16 in slot 33, a project at level 26 is written with 0 for code 1B, while level 27 accepts
// the 16.
constexpr LayoutRow kCommandSourcesLevel21Rows[] = {
    ShortKey(0x1B).Accept(kCommandSourcesLevel21),
    ShortKey(0x1C).Accept(kCommandSourcesLevel21),
    ShortKey(0x1D).Accept(kCommandSourcesLevel21),
    ShortKey(0x1E).Accept(kCommandSourcesLevel21),
};

// Adds 16 and 17 at the end, so the values accepted before keep their positions. From level 48
// code 4D takes over slot 33 from code 1B with a range of 0 to 65535. A value such as 500 stored
// that way is outside this list, and a project written at level 45 gets 0 instead.
constexpr LayoutRow kCommandSourcesLevel27Rows[] = {
    ShortKey(0x1B).Accept(kCommandSourcesLevel27),
    ShortKey(0x1C).Accept(kCommandSourcesLevel27),
    ShortKey(0x1D).Accept(kCommandSourcesLevel27),
    ShortKey(0x1E).Accept(kCommandSourcesLevel27),
};

// Slots 38 to 41 pass from these codes to 23 to 26 at level 26 and to 41 to 44 at level 27. Each
// later list contains the earlier one, so a value accepted here is still accepted after those two
// steps up. Shortening one of the later lists would break that.
constexpr LayoutRow kProfilerSelectionsLevel21[] = {
    ShortKey(0x1F).Accept(kZeroToFive),
    ShortKey(0x20).Accept(kZeroToThree),
    ShortKey(0x21).Accept(kZeroToThree),
    ShortKey(0x22).Accept(kZeroToFive),
};

// A step down can lose a value from the project. With 12 in slot 38, code 23 accepts it, but at
// level 21 the slot belongs to code 1F, which takes 0 to 5, so the project is written with 0.
constexpr LayoutRow kProfilerSelectionsLevel26[] = {
    ShortKey(0x23).Accept(kZeroToThirteen),
    ShortKey(0x24).Accept(kZeroToThreeAndEightToEleven),
    ShortKey(0x25).Accept(kZeroToThreeAndEightToEleven),
    ShortKey(0x26).Accept(kZeroToThirteen),
};

// Codes 41 to 44, then 28 to 40.
constexpr LayoutRow kBlockInputsLevel27[] = {
    ShortKey(0x41).Accept(kZeroToThirtyOne),
    ShortKey(0x42).Accept(kProfilerTorqueAndVelocity),
    ShortKey(0x43).Accept(kProfilerTorqueAndVelocity),
    ShortKey(0x44).Accept(kProfilerPosition),
    ShortKey(0x28).Range(0, 63),
    ShortKey(0x29).Range(0, 63),
    ShortKey(0x2A).Range(0, 63),
    ShortKey(0x2B).Range(0, 63),
    ShortKey(0x2C).Range(0, 63),
    ShortKey(0x2D).Range(0, 63),
    ShortKey(0x2E).Range(0, 63),
    ShortKey(0x2F).Range(0, 63),
    ShortKey(0x30).Range(0, 63),
    ShortKey(0x31).Range(0, 63),
    ShortKey(0x32).Range(0, 63),
    ShortKey(0x33).Range(0, 63),
    ShortKey(0x34).Range(0, 63),
    ShortKey(0x35).Range(0, 63),
    ShortKey(0x36).Range(0, 63),
    ShortKey(0x37).Range(0, 63),
    ShortKey(0x38).Range(0, 63),
    ShortKey(0x39).Range(0, 63),
    ShortKey(0x3A).Range(0, 63),
    ShortKey(0x3B).Range(0, 63),
    ShortKey(0x3C).Range(0, 63),
    ShortKey(0x3D).Accept(kCommandSourcesLevel21),
    ShortKey(0x3E).Accept(kCommandSourcesLevel21),
    ShortKey(0x3F).Accept(kCommandSourcesLevel21),
    ShortKey(0x40).Accept(kCommandSourcesLevel21),
};

// Fourteen rows shared by levels 21, 26 and 27: six head rows, four for velocity and four for
// position feedback. Level 32 needs other velocity rows from the middle of this list, so it joins
// the pieces again in the same order.
constexpr auto kFeedbackLevel21 = JoinRows(JoinRows(kHeadLevel21, kVelocityFeedbackLevel21Rows), kPositionFeedbackRows);
// 47 rows, 6 + 4 + 4 + 4 + 29. This is a list of rows and not yet a layout, so that levels 35 and
// 40 can append their own rows before MakeLayout is applied.
constexpr auto kLevel32Rows =
    JoinRows(JoinRows(JoinRows(JoinRows(kHeadLevel21, kVelocityFeedbackLevel32Rows), kPositionFeedbackRows),
                      kCommandSourcesLevel27Rows),
             kBlockInputsLevel27);

// 22 rows: fourteen for feedback, four for command sources and four for profiler selections. From
// this level on the common row is passed without accepted values, so each row has to bring its own
// Accept or Range.
constexpr auto kLevel21 =
    MakeLayout(kCommon, JoinRows(JoinRows(kFeedbackLevel21, kCommandSourcesLevel21Rows), kProfilerSelectionsLevel21));
// Differs from level 21 in one group: codes 23 to 26 stand in the place of 1F to 22. Both groups
// use slots 38 to 41, so they must not be joined into one layout.
constexpr auto kLevel26 =
    MakeLayout(kCommon, JoinRows(JoinRows(kFeedbackLevel21, kCommandSourcesLevel21Rows), kProfilerSelectionsLevel26));
// Takes the longer command lists and puts the 29 block inputs in the place of the four profiler
// rows, 47 rows in all. Codes 3D to 40 within that group keep the level 21 command list, without
// 16 and 17.
constexpr auto kLevel27 =
    MakeLayout(kCommon, JoinRows(JoinRows(kFeedbackLevel21, kCommandSourcesLevel27Rows), kBlockInputsLevel27));
// Level 32 differs from level 27 only in the values codes 13 to 16 accept.
constexpr auto kLevel32 = MakeLayout(kCommon, kLevel32Rows);
// Registered under level 35 and again under level 45.
constexpr auto kLevel35 = MakeLayout(kCommon, JoinRows(kLevel32Rows, {ShortKey(0x45).Accept(kTorqueOffsetSources)}));
// The level 35 rows plus code 46. At level 45 that code has no row again, but its slot 75 is left
// alone, and from level 48 code 5F reads the value there.
constexpr auto kLevel40 = MakeLayout(kCommon, JoinRows(kLevel32Rows, {
                                                                         ShortKey(0x45).Accept(kTorqueOffsetSources),
                                                                         ShortKey(0x46).Accept(kVelocityOffsetSources),
                                                                     }));

// From level 48 the codes come in pairs for the two configurations (C0, C1).
constexpr LayoutRow kConfigurationPairs[] = {
    ShortKey(0x47).Range(0, 65535),
    ShortKey(0x48).Range(0, 65535),
    ShortKey(0x01).Range(0, 65535),
    ShortKey(0x0E).Range(0, 65535),
    ShortKey(0x49).Range(0, 65535),
    ShortKey(0x4A).Range(0, 65535),
    ShortKey(0x4B).Range(0, 65535),
    ShortKey(0x4C).Range(0, 65535),
    ShortKey(0x4D).Range(0, 65535),
    ShortKey(0x4E).Range(0, 65535),
    ShortKey(0x4F).Range(0, 63),
    ShortKey(0x50).Range(0, 63),
    ShortKey(0x51).Range(0, 63),
    ShortKey(0x52).Range(0, 63),
    ShortKey(0x53).Range(0, 63),
    ShortKey(0x54).Range(0, 63),
    ShortKey(0x55).Range(0, 63),
    ShortKey(0x56).Range(0, 63),
    ShortKey(0x57).Range(0, 63),
    ShortKey(0x58).Range(0, 63),
    ShortKey(0x59).Range(0, 63),
    ShortKey(0x5A).Range(0, 63),
    ShortKey(0x5B).Range(0, 63),
    ShortKey(0x5C).Range(0, 63),
    ShortKey(0x5D).Accept(kTorqueOffsetSources),
    ShortKey(0x5E).Accept(kTorqueOffsetSources),
    ShortKey(0x5F).Accept(kVelocityOffsetSourcesLevel48),
    ShortKey(0x60).Accept(kVelocityOffsetSourcesLevel48),
    ShortKey(0x61).Accept(kPositionOffsetSources),
    ShortKey(0x62).Accept(kPositionOffsetSources),
};

// Besides 11, 01 and 0E the codes are new, but many reach old slots. Code 49 takes over slot 12
// from code 13, while its partner 4A has slot 13 to itself. So a 9 set through code 13 appears as
// code 49, and 4A still holds its initial 4 until it is set.
constexpr auto kLevel48 = MakeLayout(kCommon, JoinRows({ShortKey(0x11).Range(0, 63)}, kConfigurationPairs));
// Level 48 with code 63 added in second place, right after 11. Its slot 81 is the last one of the
// table and is bound to no other code.
constexpr auto kLevel52 =
    MakeLayout(kCommon, JoinRows({ShortKey(0x11).Range(0, 63), ShortKey(0x63).Range(0, 65535)}, kConfigurationPairs));

// The levels ascend, and a layout holds until the next entry: level 30 uses kLevel27 and level 50
// uses kLevel48. The entry for 45 is what ends the level 40 layout; without it code 46 would stay
// in use up to level 47.
constexpr LayoutLevel kLevels[] = {
    {1, kLevel1},   {3, kLevel3},   {8, kLevel8},   {10, kLevel10}, {20, kLevel20}, {21, kLevel21}, {26, kLevel26},
    {27, kLevel27}, {32, kLevel32}, {35, kLevel35}, {40, kLevel40}, {45, kLevel35}, {48, kLevel48}, {52, kLevel52},
};

// The id is written out because the class has no kBlockId constant to take it from.
constexpr BlockTables kTables = DeclareBlock({
    .blockId = 0x402F0000,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace drive_configuration_data
}  // namespace

// The tables are constexpr objects with static storage, so they exist before an object of this
// class is built and outlive it. The base is constructed first, then the member initializer zeroes
// the slots, and the body runs last. Slots missing from the initial table therefore hold 0.
CDriveConfigurationData::CDriveConfigurationData() : CParameterData(drive_configuration_data::kTables)
{
    // The pairs count slots from 1: {1, 20} stores 20 in slots[0] and {32, 274} stores 274 in
    // slots[31]. The values are written directly and are not compared with a layout's accepted
    // values, so a new one has to be checked against those lists by hand.
    for (const auto& [slot, value] : drive_configuration_data::kInitialValues)
        slots[slot - 1] = value;
}

// Works from a fixed table of eleven slots and does not look at the feature level. Repeating the
// call gives the same result, but values set in those slots before it are lost.
void CDriveConfigurationData::ResetValues(uint32_t projectVersion)
{
    // The argument is an index in which 0 stands for 7.0, not the version number itself: a call
    // with 70 returns here with the slots unchanged.
    if (projectVersion != 0)
        return;
    // On a newly built object this changes nothing, because each pair repeats what the constructor
    // left: slot 13 gets 4, slot 19 gets 7, slot 32 gets 274 and the others 0. A new initial value
    // for one of these slots has to go into both tables.
    for (const auto& [slot, value] : drive_configuration_data::kProjectVersion70Values)
        slots[slot - 1] = value;
}
