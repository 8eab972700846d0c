/*
 * Builds the constant tables behind four small parameter blocks and passes each set to the
 * CParameterData constructor. A member table ties every id to a wire type, a member type and the
 * C++ member that holds the value. Layout rows put ids in field order and add addresses, keys, bit
 * ranges or rules, and a level table maps the number given to ApplySectionLayout to one of those
 * layouts. DeclareBlock joins these with the block id. The tables are constexpr at namespace
 * scope, so they exist before any block is constructed and outlive it.
 */
#include "TestBlocks.h"

#include "server/params/ParameterTables.h"

namespace {

// ---- CProbeBlock ----

using P = CProbeBlock;

// Columns are id, wire type, member type and accessor. Many ids share one member: kS16D travels as
// type 0, a signed 16-bit value, but is held as type 6 in the double d. A write through one id is
// therefore visible through every other id bound to the same member.
constexpr MemberDecl kProbeMembers[] = {
    {P::kS16, 0, 0, Member<&P::s32>},
    {P::kU16, 1, 1, Member<&P::u32>},
    {P::kS32, 2, 2, Member<&P::s32>},
    {P::kU32, 3, 3, Member<&P::u32>},
    {P::kU8, 17, 17, Member<&P::u32>},
    {P::kS8, 18, 18, Member<&P::s32>},
    {P::kS48, 10, 10, Member<&P::s64>},
    {P::kU48, 11, 11, Member<&P::u64>},
    {P::kS64, 20, 20, Member<&P::s64>},
    {P::kU64, 21, 21, Member<&P::u64>},
    {P::kS16D, 0, 6, Member<&P::d>},
    {P::kU16D, 1, 6, Member<&P::d>},
    {P::kS32D, 2, 6, Member<&P::d>},
    {P::kU32D, 3, 6, Member<&P::d>},
    {P::kU8D, 17, 6, Member<&P::d>},
    {P::kS8D, 18, 6, Member<&P::d>},
    {P::kS48D, 10, 6, Member<&P::d>},
    {P::kU48D, 11, 6, Member<&P::d>},
    {P::kS64D, 20, 6, Member<&P::d>},
    {P::kU64D, 21, 6, Member<&P::d>},
    {P::kU16F, 1, 5, Member<&P::f>},
    {P::kFloat, 5, 5, Member<&P::f>},
    {P::kDouble, 6, 6, Member<&P::d>},
    {P::kText, 7, 7, Member<&P::text>},
    {P::kBytes, 8, 8, Member<&P::bytes>},
    {P::kWords, 12, 1, Member<&P::words>},
    {P::kInts, 13, 2, Member<&P::ints>},
    {P::kDoubles, 15, 15, Member<&P::doubles>},
    {P::kPvtSerial, 19, 19, Member<&P::points>},
    {P::kPvtCan, 16, 16, Member<&P::points>},
    {P::kTrace, 24, 24, Member<&P::bytes>},
    {P::kUnitD, 2, 6, Member<&P::d>},
    {P::kNotify, 2, 6, Member<&P::d>},
};

constexpr LayoutRow kProbeCommon = Row().Object(0x2100, 0x10).Access(3).Section("Probe");

// A variable template makes a separate one-row array for each id, so a single-field layout needs
// no table written by hand.
template <uint32_t Id>
constexpr LayoutRow kAloneRows[] = {Row(Id).Keys("Value")};
template <uint32_t Id>
constexpr auto kAlone = MakeLayout(kProbeCommon, kAloneRows<Id>);

// Special rows replace the plain single-field layout for three ids, because scale, unit and unpack
// action are properties of a layout row and not of the member. PowerOfTwo(-14) is 1/16384, worked
// out at compile time.
constexpr auto kScaled = MakeLayout(kProbeCommon, {Row(P::kS32D).Scale(PowerOfTwo(-14))});
constexpr auto kWithUnit = MakeLayout(kProbeCommon, {Row(P::kUnitD).Unit(5).Scale(0.5)});
constexpr auto kNotifying = MakeLayout(kProbeCommon, {Row(P::kNotify).UnpackAction(2)});
// Two fields where the first ends the serial image.
constexpr auto kBytesThenWord = MakeLayout(kProbeCommon, {Row(P::kBytes), Row(P::kU16)});
// The whole probe as one block transfer on CAN: a byte and a word.
constexpr auto kCanPair = MakeLayout(kProbeCommon.BlockTransfer(), {Row(P::kS8), Row(P::kU16)});

// Pairs the one-field layout with the level derived from the id: kU8 ends in 4, so it gets level
// 5. Tests find the level again with LevelOf.
template <uint32_t Id>
constexpr LayoutLevel Alone()
{
    return {P::LevelOf(Id), kAlone<Id>};
}

// Levels 1 to 33 come from the ids; 100 and 101 are chosen by hand for the two-field layouts. An
// added id ending in 0x63 would collide, since 99 + 1 = 100.
constexpr LayoutLevel kProbeLevels[] = {
    Alone<P::kS16>(),
    Alone<P::kU16>(),
    Alone<P::kS32>(),
    Alone<P::kU32>(),
    Alone<P::kU8>(),
    Alone<P::kS8>(),
    Alone<P::kS48>(),
    Alone<P::kU48>(),
    Alone<P::kS64>(),
    Alone<P::kU64>(),
    Alone<P::kS16D>(),
    Alone<P::kU16D>(),
    {P::LevelOf(P::kS32D), kScaled},
    Alone<P::kU32D>(),
    Alone<P::kU8D>(),
    Alone<P::kS8D>(),
    Alone<P::kS48D>(),
    Alone<P::kU48D>(),
    Alone<P::kS64D>(),
    Alone<P::kU64D>(),
    Alone<P::kU16F>(),
    Alone<P::kFloat>(),
    Alone<P::kDouble>(),
    Alone<P::kText>(),
    Alone<P::kBytes>(),
    Alone<P::kWords>(),
    Alone<P::kInts>(),
    Alone<P::kDoubles>(),
    Alone<P::kPvtSerial>(),
    Alone<P::kPvtCan>(),
    Alone<P::kTrace>(),
    {P::LevelOf(P::kUnitD), kWithUnit},
    {P::LevelOf(P::kNotify), kNotifying},
    {100, kBytesThenWord},
    {101, kCanPair},
};

// The block id is the common upper part of the member ids with 0x40000000 added: 0x7C0000 becomes
// 0x407C0000. The other blocks follow the same pattern.
constexpr BlockTables kProbeTables = DeclareBlock({
    .blockId = 0x407C0000,
    .members = kProbeMembers,
    .levels = kProbeLevels,
});

// ---- CBitFieldBlock ----

using F = CBitFieldBlock;

// Five ids are bound to the one member flags with member type 9, which makes access depend on the
// applied layout. The bit positions are not here but in the layout rows, so the same id has no
// bits until a layout lists it.
constexpr MemberDecl kBitMembers[] = {
    {F::kBefore, 1, 1, Member<&F::before>}, {F::kWord, 1, 9, Member<&F::flags>}, {F::kHigh, 1, 9, Member<&F::flags>},
    {F::kLow, 1, 9, Member<&F::flags>},     {F::kBit3, 1, 9, Member<&F::flags>}, {F::kTop, 1, 9, Member<&F::flags>},
    {F::kAfter, 1, 1, Member<&F::after>},
};

constexpr LayoutRow kBitCommon = Row().Object(0x2070, 0x70).Access(3).Section("Bits");

// SameField keeps a row on the field of the row before it, so the four ranges must follow kWord
// directly. The seven rows then make three fields: Before, Word and After. Ranges may overlap: bit
// 3 lies within 0..7, and 9..15 within 8..15.
constexpr auto kOneWord = MakeLayout(kBitCommon, {
                                                     Row(F::kBefore).Keys("Before"),
                                                     Row(F::kWord).Keys("Word"),
                                                     Row(F::kHigh).SameField().Bits(8, 15),
                                                     Row(F::kLow).SameField().Bits(0, 7),
                                                     Row(F::kBit3).SameField().Bits(3, 3),
                                                     Row(F::kTop).SameField().Bits(9, 15),
                                                     Row(F::kAfter).Keys("After"),
                                                 });

// Without SameField, kHigh and kLow are separate fields on one word. Tests rely on kWord, kBit3
// and kTop being absent here, so adding one of them would change what those tests cover.
constexpr auto kSpreadWord = MakeLayout(kBitCommon, {
                                                        Row(F::kBefore),
                                                        Row(F::kHigh).Bits(8, 15),
                                                        Row(F::kLow).Bits(0, 7),
                                                        Row(F::kAfter),
                                                    });

constexpr LayoutLevel kBitLevels[] = {{1, kOneWord}, {2, kSpreadWord}};

constexpr BlockTables kBitTables = DeclareBlock({
    .blockId = 0x407D0000,
    .members = kBitMembers,
    .levels = kBitLevels,
});

// ---- CStoredBlock ----

using S = CStoredBlock;

constexpr MemberDecl kStoredMembers[] = {
    {S::kSpeed, 1, 1, Member<&S::speed>},
    {S::kOffset, 2, 2, Member<&S::offset>},
    {S::kChecksum, 1, 1, Member<&S::checksum>},
};

// The checksum row has to stay last because the block ends in its checksum. It is also the only
// row without a key.
constexpr auto kStoredLayout =
    MakeLayout(Row().Object(0x20E6, 0xE6).Access(3).BlockTransfer().WholeBlock().Section("Stored"),
               {
                   Row(S::kSpeed).Keys("Speed"),
                   Row(S::kOffset).Keys("Offset"),
                   Row(S::kChecksum),
               });

constexpr LayoutLevel kStoredLevels[] = {{1, kStoredLayout}};

constexpr BlockTables kStoredTables = DeclareBlock({
    .blockId = S::kBlockId,
    .members = kStoredMembers,
    .levels = kStoredLevels,
    .hasDefaults = true,
});

// ---- CColumnBlock ----

using C = CColumnBlock;

// The array index equals the low part of the id, and slots starts as 10 plus the index. A value
// thus tells which slot it came from: kTwinHigh, ending in 4, starts at 14.
constexpr MemberDecl kColumnMembers[] = {
    {C::kBoth, 1, 1, MemberAt<&C::slots>(0)},         {C::kSerialOnly, 1, 1, MemberAt<&C::slots>(1)},
    {C::kReadOnly, 1, 1, MemberAt<&C::slots>(2)},     {C::kTwinLow, 1, 1, MemberAt<&C::slots>(3)},
    {C::kTwinHigh, 1, 1, MemberAt<&C::slots>(4)},     {C::kWriteOnly, 1, 1, MemberAt<&C::slots>(5)},
    {C::kOnlyInLevel1, 1, 1, MemberAt<&C::slots>(6)},
};

constexpr ValueCell kAccepted[] = {1, 2, 4};

constexpr LayoutRow kColumnCommon = Row().Object(0x2051, 0x51).Access(3).Section("Columns");

// Row order fixes the sub-indices. kTwinHigh stays on sub-index 4 with kTwinLow, so kWriteOnly
// gets 5 and not 6. Settings on a row, such as CAN object 0, replace those of the common row.
constexpr LayoutRow kColumnRows[] = {
    Row(C::kBoth).Keys("Both", "B").Range(1, 100),
    Row(C::kSerialOnly).CanObject(0).Keys("Serial_Only"),
    Row(C::kReadOnly).Access(1).Accept(kAccepted).Describe("Read Only"),
    Row(C::kTwinLow).Keys("Twin"),
    Row(C::kTwinHigh).SameField().Keys("Twin_High"),
    Row(C::kWriteOnly).Access(2).PdoMappable(),
};

// The extra row is joined at the end so that the shared rows keep the same sub-indices at both
// levels; placed earlier, it would shift those after it.
constexpr auto kColumnLevel1 = MakeLayout(kColumnCommon, JoinRows(kColumnRows, {Row(C::kOnlyInLevel1)}));
constexpr auto kColumnLevel2 = MakeLayout(kColumnCommon, kColumnRows);

constexpr LayoutLevel kColumnLevels[] = {{1, kColumnLevel1}, {2, kColumnLevel2}};

constexpr BlockTables kColumnTables = DeclareBlock({
    .blockId = C::kBlockId,
    .members = kColumnMembers,
    .levels = kColumnLevels,
    .usesFamilyLevels = 1,
    .marksProjectModified = false,
});

}  // namespace

// The constructors only hand over the tables. No layout is in force afterwards, so a test applies
// a level before it uses anything that depends on one.
CProbeBlock::CProbeBlock() : CParameterData(kProbeTables) {}
CBitFieldBlock::CBitFieldBlock() : CParameterData(kBitTables) {}
CStoredBlock::CStoredBlock() : CParameterData(kStoredTables) {}
CColumnBlock::CColumnBlock() : CParameterData(kColumnTables) {}
