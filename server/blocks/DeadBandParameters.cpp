/*
 * Declares the deadband parameters at compile time and hands the finished tables to the base
 * class. kMembers binds each parameter code to a field and its wire types, while two layouts say
 * which codes a firmware level uses and under which keys. Codes 0x53000C to 0x53000E bind to the
 * same fields as 0x530000 to 0x530002, so a set and a configuration share one storage. kLevels
 * picks the layout by level, and DeclareBlock joins it all for the constructor.
 */
#include "server/blocks/DeadBandParameters.h"

#include "server/params/ParameterTables.h"

namespace {
namespace dead_band_parameters {

using B = CDeadBandParameters;

// T travels as a signed 16-bit count, W and S as signed 32-bit counts.
consteval MemberDecl T(uint32_t id, MemberRef member)
{
    // Both wire types are 16-bit although the field is an int32_t, so only values that fit 16 bits
    // can travel.
    return {id, wire::kS16, wire::kS16, member};
}
consteval MemberDecl WS(uint32_t id, MemberRef member)
{
    return {id, wire::kS32, wire::kS32, member};
}

// Every code used by either layout needs an entry here. t1, w1 and s1 appear twice on purpose: a
// value stored through T1 is the one read as T_config0.
constexpr MemberDecl kMembers[] = {
    T(0x530000, Member<&B::t1>),       WS(0x530001, Member<&B::w1>),       WS(0x530002, Member<&B::s1>),
    T(0x530003, Member<&B::t2>),       WS(0x530004, Member<&B::w2>),       WS(0x530005, Member<&B::s2>),
    T(0x530006, Member<&B::t3>),       WS(0x530007, Member<&B::w3>),       WS(0x530008, Member<&B::s3>),
    T(0x530009, Member<&B::t4>),       WS(0x53000A, Member<&B::w4>),       WS(0x53000B, Member<&B::s4>),
    T(0x53000C, Member<&B::t1>),       WS(0x53000D, Member<&B::w1>),       WS(0x53000E, Member<&B::s1>),
    T(0x53000F, Member<&B::tConfig1>), WS(0x530010, Member<&B::wConfig1>), WS(0x530011, Member<&B::sConfig1>),
};

constexpr ValueCell kOffOrOn[] = {0, 1};

// The upper limit is the largest signed 32-bit number, which suits W and S. It is far beyond a
// 16-bit T, so the T rows add their own list of accepted values.
constexpr LayoutRow kCommon =
    Row().Object(0x203D, 0x3D).Access(3).Scale(1.0).Unit(1).Section("DeadBand Section").Range(0, 2147483647);

constexpr auto kSets = MakeLayout(kCommon, {
                                               Row(0x530000).Keys("T1").Accept(kOffOrOn),
                                               Row(0x530001).Keys("W1"),
                                               Row(0x530002).Keys("S1"),
                                               Row(0x530003).Keys("T2").Accept(kOffOrOn),
                                               Row(0x530004).Keys("W2"),
                                               Row(0x530005).Keys("S2"),
                                               Row(0x530006).Keys("T3").Accept(kOffOrOn),
                                               Row(0x530007).Keys("W3"),
                                               Row(0x530008).Keys("S3"),
                                               Row(0x530009).Keys("T4").Accept(kOffOrOn),
                                               Row(0x53000A).Keys("W4"),
                                               Row(0x53000B).Keys("S4"),
                                           });

// Sets 2 to 4 have no rows here, so t2 to s4 stay in the class but take no part in this layout.
constexpr auto kConfigurations = MakeLayout(kCommon, {
                                                         Row(0x53000C).Keys("T_config0").Accept(kOffOrOn),
                                                         Row(0x53000D).Keys("W_Config0"),
                                                         Row(0x53000E).Keys("S_Config0"),
                                                         Row(0x53000F).Keys("T_Config1").Accept(kOffOrOn),
                                                         Row(0x530010).Keys("W_Config1"),
                                                         Row(0x530011).Keys("S_Config1"),
                                                     });

// Firmware below level 20 has no deadband.
constexpr LayoutLevel kLevels[] = {{20, kSets}, {48, kConfigurations}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace dead_band_parameters
}  // namespace

CDeadBandParameters::CDeadBandParameters() : CParameterData(dead_band_parameters::kTables) {}
