/*
 * Describes the CANopen targets, control word, guarding and cyclic period to CParameterData. The
 * member table is fixed, while ten layouts, some built from shared row arrays at compile time, say
 * which values have an address at a family level. On serial links the values share one index and
 * are told apart by a running sub-index, which is renumbered when a layout drops rows, so one id
 * can have different serial addresses at different levels.
 */
#include "server/blocks/CanOpenParameters.h"

#include "server/params/ParameterTables.h"

namespace {
namespace can_open_parameters {

using B = CCanOpenParameters;

// 0x47000B and 0x47000C both use canOptions: layout D has the first, without a project key, and
// layouts E to J the second, with one. Setting either id changes the same member.
constexpr MemberDecl kMembers[] = {
    {0x470000, wire::kS32, wire::kS32, Member<&B::targetPosition>},
    {0x470001, wire::kS32, wire::kS32, Member<&B::targetVelocity>},
    {0x470002, wire::kS16, wire::kS16, Member<&B::targetTorque>},
    {0x470003, wire::kU16, wire::kU16, Member<&B::controlWord>},
    {0x470004, wire::kU16, wire::kU16, Member<&B::serialWord5>},
    {0x470005, wire::kU16, wire::kU16, Member<&B::serialWord6>},
    {0x470006, wire::kU8, wire::kU8, Member<&B::modeOfOperation>},
    {B::kNodeIdId, wire::kU16, wire::kU16, Member<&B::nodeId>},
    {0x470008, wire::kU16, wire::kU16, Member<&B::guardTime>},
    {0x470009, wire::kU8, wire::kU8, Member<&B::lifeTimeFactor>},
    {0x47000A, wire::kU16, wire::kU16, Member<&B::vendorObject2111>},
    {0x47000B, wire::kU16, wire::kU16, Member<&B::canOptions>},
    {0x47000C, wire::kU16, wire::kU16, Member<&B::canOptions>},
    {0x47000D, wire::kU8, wire::kU8, Member<&B::cyclicPeriodMantissa>},
    {0x47000E, wire::kS8, wire::kS8, Member<&B::cyclicPeriodExponent>},
    {0x47000F, wire::kS16, wire::kS16, Member<&B::torqueActualValue>},
};

// The serial index of every value the serial links carry; 0 marks a value
// carried on CAN and Powerlink links only.
constexpr uint32_t kSerial = 0xE6;

constexpr LayoutRow kCommon = Row().Access(3).Section("CanOpen Mode Of Operation");

constexpr LayoutRow kModeOfOperation = Row(0x470006).Object(0x6060, kSerial).Keys("Mode_Of_Operation");

// Layout A: no value of the block has an address.
constexpr auto kLayoutA = MakeLayout(kCommon, {Row(0x470000).Object(0, 0).Subs(0, 0)});

// Serial sub-indices run from 1 to 11 in row order. serialWord5 and serialWord6 have a serial
// index but no object, so they have no CAN address.
constexpr LayoutRow kTargetsAndGuarding[] = {
    Row(0x470000).Object(0x607A, kSerial).Subs(0, 1),  Row(0x470001).Object(0x60FF, kSerial).Subs(0, 2),
    Row(0x470002).Object(0x6071, kSerial).Subs(0, 3),  Row(0x470003).Object(0x6040, kSerial).Subs(0, 4),
    Row(0x470004).Object(0, kSerial).Subs(0, 5),       Row(0x470005).Object(0, kSerial).Subs(0, 6),
    Row(0x470006).Object(0x6060, kSerial).Subs(0, 7),  Row(0x470007).Object(0x100B, kSerial).Subs(0, 8),
    Row(0x470008).Object(0x100C, kSerial).Subs(0, 9),  Row(0x470009).Object(0x100D, kSerial).Subs(0, 10),
    Row(0x47000A).Object(0x2111, kSerial).Subs(0, 11),
};

consteval std::array<LayoutRow, 11> WithModeKey()
{
    // This is a copy, so layout B, made from the original array, stays without the key.
    std::array<LayoutRow, 11> rows = std::to_array(kTargetsAndGuarding);
    // Position 6 is id 0x470006; a row inserted before it would pass the key to another id.
    rows[6] = rows[6].Keys("Mode_Of_Operation");
    return rows;
}

constexpr auto kLayoutB = MakeLayout(kCommon, kTargetsAndGuarding);
constexpr auto kLayoutC = MakeLayout(kCommon, WithModeKey());
// Levels 6 and 7 address the option word alone.
constexpr auto kLayoutD = MakeLayout(kCommon, {Row(0x47000B).Object(0x20E6, kSerial).Subs(12, 12)});

// Appends the options to layout C's rows at serial sub-index 12, the next after 11. The declared
// size must equal the 11 + 1 rows joined.
consteval std::array<LayoutRow, 12> LayoutRowsE()
{
    std::array<LayoutRow, 11> base = WithModeKey();
    base[0] = base[0].PdoMappable().Describe("Target Position");
    base[1] = base[1].PdoMappable().Describe("Target Velocity");
    return JoinRows(base, {Row(0x47000C).Object(0x20E6, kSerial).Subs(12, 12).Keys("Can_Options")});
}
constexpr auto kLayoutE = MakeLayout(kCommon, LayoutRowsE());

// Without the three targets and the two serial words, the serial sub-indices close up to 1 to 7.
// For object 0x20E6 the CAN sub-index moves along with the serial one, from 12 to 7.
constexpr auto kLayoutF = MakeLayout(kCommon, {
                                                  Row(0x470003).Object(0x6040, kSerial).Subs(0, 1),
                                                  kModeOfOperation.Subs(0, 2),
                                                  Row(0x470007).Object(0x100B, kSerial).Subs(0, 3),
                                                  Row(0x470008).Object(0x100C, kSerial).Subs(0, 4),
                                                  Row(0x470009).Object(0x100D, kSerial).Subs(0, 5),
                                                  Row(0x47000A).Object(0x2111, kSerial).Subs(0, 6),
                                                  Row(0x47000C).Object(0x20E6, kSerial).Subs(7, 7).Keys("Can_Options"),
                                              });

// The control word has serial index 0 and so leaves the serial links; the rows after it move down
// to 1 to 6.
constexpr LayoutRow kRowsG[] = {
    Row(0x470003).Object(0x6040, 0).Subs(0, 0),
    kModeOfOperation.Subs(0, 1),
    Row(0x470007).Object(0x100B, kSerial).Subs(0, 2),
    Row(0x470008).Object(0x100C, kSerial).Subs(0, 3),
    Row(0x470009).Object(0x100D, kSerial).Subs(0, 4),
    Row(0x47000A).Object(0x2111, kSerial).Subs(0, 5),
    Row(0x47000C).Object(0x20E6, kSerial).Subs(6, 6).Keys("Can_Options"),
};
constexpr auto kLayoutG = MakeLayout(kCommon, kRowsG);
// The two period rows continue at 7 and 8, so a serial row added to kRowsG would collide with
// them. In CiA 402 the period is mantissa times ten to the exponent, in seconds: 2 and -3 give 2
// ms.
constexpr auto kLayoutH = MakeLayout(
    kCommon,
    JoinRows(kRowsG, {
                         Row(0x47000D).Object(0x60C2, kSerial).Subs(1, 7).Keys("Cyclic_Period_Mantissa").Range(0, 255),
                         Row(0x47000E).Object(0x60C2, kSerial).Subs(2, 8).Keys("Cyclic_Period_Exponent").Range(-128, 0),
                     }));

// With node id and guarding gone, the options move from sub-index 6 to 2.
constexpr auto kLayoutI = MakeLayout(kCommon, {
                                                  Row(0x470003).Object(0x6040, 0).Subs(0, 0),
                                                  kModeOfOperation.Subs(0, 1),
                                                  Row(0x47000C).Object(0x20E6, kSerial).Subs(2, 2).Keys("Can_Options"),
                                              });

// Torque values are added for CAN and Powerlink only, so the period rows take serial sub-indices 3
// and 4, against 7 and 8 in layout H.
constexpr auto kLayoutJ = MakeLayout(
    kCommon, {
                 Row(0x470003).Object(0x6040, 0).Subs(0, 0).PdoMappable().Describe("Control Word"),
                 Row(0x470002).Object(0x6071, 0).Subs(0, 0).PdoMappable().Describe("Target Torque"),
                 Row(0x47000F).Object(0x6077, 0).Subs(0, 0).PdoMappable().Describe("Torque Actual Value"),
                 kModeOfOperation.Subs(0, 1).PdoMappable().Describe("Modes Of Operation"),
                 Row(0x47000C).Object(0x20E6, kSerial).Subs(2, 2).Keys("Can_Options"),
                 Row(0x47000D).Object(0x60C2, kSerial).Subs(1, 3).Keys("Cyclic_Period_Mantissa").Range(0, 255),
                 Row(0x47000E).Object(0x60C2, kSerial).Subs(2, 4).Keys("Cyclic_Period_Exponent").Range(-128, 0),
             });

constexpr LayoutLevel kLevels[] = {
    {2, kLayoutB},  {3, kLayoutC},  {6, kLayoutD},  {8, kLayoutE},  {9, kLayoutF},  {10, kLayoutG}, {12, kLayoutH},
    {14, kLayoutG}, {15, kLayoutI}, {16, kLayoutJ}, {17, kLayoutA}, {19, kLayoutG}, {21, kLayoutI}, {22, kLayoutJ},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
    .usesFamilyLevels = 1,
});

}  // namespace can_open_parameters
}  // namespace

CCanOpenParameters::CCanOpenParameters() : CParameterData(can_open_parameters::kTables) {}
