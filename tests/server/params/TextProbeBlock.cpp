/*
 * Declares one block whose fields each carry a different validation rule, key form or value type,
 * and puts its only layout in force on construction. Values sit in arrays with one element per id,
 * one array for each common C++ type, so an id leads to its storage by plain subtraction. The
 * member table names the array and the type numbers, while the layout rows hold keys, sections and
 * rules. The three tables have to agree on the ids, and the constructor has to apply a level that
 * the level table lists.
 */
#include "TextProbeBlock.h"

#include "server/params/ParameterTables.h"

namespace {

using T = CTextProbeBlock;

// Gives the array index of an id: kMaskS is the sixth enumerator, so it uses s32[5]. The index is
// the same whichever array is meant, which leaves the other arrays with an idle element there. Ids
// must not be placed before kRangeS32, where the unsigned subtraction would wrap, nor after
// kOtherMissing, which sets the array length.
constexpr uint32_t At(T::Id id)
{
    return id - T::kRangeS32;
}

// The type numbers must match the array chosen: kRangeF uses type 5 with f, kRangeD type 6 with d.
// The u64, s64 and bytes members exist once each and so are bound without an index.
constexpr MemberDecl kMembers[] = {
    {T::kRangeS32, 2, 2, MemberAt<&T::s32>(At(T::kRangeS32))},
    {T::kRangeU32, 3, 3, MemberAt<&T::u32>(At(T::kRangeU32))},
    {T::kRangeF, 5, 5, MemberAt<&T::f>(At(T::kRangeF))},
    {T::kRangeD, 6, 6, MemberAt<&T::d>(At(T::kRangeD))},
    {T::kMinusOne, 3, 3, MemberAt<&T::u32>(At(T::kMinusOne))},
    {T::kMaskS, 2, 2, MemberAt<&T::s32>(At(T::kMaskS))},
    {T::kMaskU, 3, 3, MemberAt<&T::u32>(At(T::kMaskU))},
    {T::kAcceptU, 3, 3, MemberAt<&T::u32>(At(T::kAcceptU))},
    {T::kRejectU, 3, 3, MemberAt<&T::u32>(At(T::kRejectU))},
    {T::kAcceptD, 6, 6, MemberAt<&T::d>(At(T::kAcceptD))},
    {T::kAcceptF, 5, 5, MemberAt<&T::f>(At(T::kAcceptF))},
    {T::kText, 7, 7, MemberAt<&T::text>(At(T::kText))},
    {T::kLongText, 7, 7, MemberAt<&T::text>(At(T::kLongText))},
    {T::kUnit0, 6, 6, MemberAt<&T::d>(At(T::kUnit0))},
    {T::kUnit15, 6, 6, MemberAt<&T::d>(At(T::kUnit15))},
    {T::kS16, 0, 0, MemberAt<&T::s32>(At(T::kS16))},
    {T::kU16, 1, 1, MemberAt<&T::u32>(At(T::kU16))},
    {T::kU8, 17, 17, MemberAt<&T::u32>(At(T::kU8))},
    {T::kS8, 18, 18, MemberAt<&T::s32>(At(T::kS8))},
    {T::kU64, 21, 21, Member<&T::u64>},
    {T::kS64, 20, 20, Member<&T::s64>},
    {T::kBytes, 8, 8, Member<&T::bytes>},
    {T::kAlias, 3, 3, MemberAt<&T::u32>(At(T::kAlias))},
    {T::kNoKey, 2, 2, MemberAt<&T::s32>(At(T::kNoKey))},
    {T::kNoSection, 3, 3, MemberAt<&T::u32>(At(T::kNoSection))},
    {T::kPlainD, 6, 6, MemberAt<&T::d>(At(T::kPlainD))},
    {T::kPlainF, 5, 5, MemberAt<&T::f>(At(T::kPlainF))},
    {T::kOther, 3, 3, MemberAt<&T::u32>(At(T::kOther))},
    {T::kOtherMissing, 3, 3, MemberAt<&T::u32>(At(T::kOtherMissing))},
};

constexpr ValueCell kOneTwoFour[] = {1, 2, 4};
// Both numbers are exact in float as well as double, so one list can serve kAcceptD and kAcceptF
// without a rounding difference.
constexpr ValueCell kHalves[] = {2.5, 5.0};

// Literals follow the member type: 0 for signed, 0u for unsigned, 0.0 for floating point. The
// lower bound of kMinusOne is the 32-bit pattern of -1, so compared as unsigned it is above the
// upper bound of 10. Row order, not id order, sets the field order, which is how kBytes can come
// last although its id lies in the middle.
constexpr auto kLayout = MakeLayout(Row().Object(0x2070, 0x70).Access(3).Section("Text Probe"),
                                    {
                                        Row(T::kRangeS32).Keys("Range_S32").Range(0, 100),
                                        Row(T::kRangeU32).Keys("Range_U32").Range(0u, 100u),
                                        Row(T::kRangeF).Keys("Range_F").Range(0.0, 100.0),
                                        Row(T::kRangeD).Keys("Range_D").Range(0.0, 100.0),
                                        Row(T::kMinusOne).Keys("Minus_One").Range(4294967295u, 10u),
                                        Row(T::kMaskS).Keys("Mask_S").ForbiddenBits(0xF0),
                                        Row(T::kMaskU).Keys("Mask_U").ForbiddenBits(0xF0u),
                                        Row(T::kAcceptU).Keys("Accept_U").Accept(kOneTwoFour),
                                        Row(T::kRejectU).Keys("Reject_U").Reject(kOneTwoFour),
                                        Row(T::kAcceptD).Keys("Accept_D").Accept(kHalves),
                                        Row(T::kAcceptF).Keys("Accept_F").Accept(kHalves),
                                        Row(T::kText).Keys("Text"),
                                        Row(T::kLongText).Keys("Long_Text").MaxLength(64),
                                        Row(T::kUnit0).Keys("Unit_0").Unit(0).Range(0.0, 60.0),
                                        Row(T::kUnit15).Keys("Unit_15").Unit(15).Range(0.0, 5.0),
                                        Row(T::kS16).Keys("S16"),
                                        Row(T::kU16).Keys("U16"),
                                        Row(T::kU8).Keys("U8"),
                                        Row(T::kS8).Keys("S8"),
                                        Row(T::kU64).Keys("U64"),
                                        Row(T::kS64).Keys("S64"),
                                        Row(T::kAlias).Keys("Long_Name", "Alias"),
                                        Row(T::kNoKey).Range(0, 100),
                                        Row(T::kNoSection).Keys("No_Section").Section(""),
                                        Row(T::kPlainD).Keys("Plain_D"),
                                        Row(T::kPlainF).Keys("Plain_F"),
                                        Row(T::kOther).Keys("Other").Section("Other Probe"),
                                        Row(T::kOtherMissing).Keys("Other_Missing").Section("Other Probe"),
                                        // A byte list ends the image: last.
                                        Row(T::kBytes).Keys("Bytes"),
                                    });

constexpr LayoutLevel kLevels[] = {{1, kLayout}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = 0x407B0000,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace

CTextProbeBlock::CTextProbeBlock() : CParameterData(kTables)
{
    // Runs in the constructor body, after the member initialisers, so the arrays are zeroed and
    // bytes already holds its two characters. A test can use the block at once, without choosing a
    // level first.
    ApplySectionLayout(1, true);
}
