/*
 * Declares a parameter block with one member per case the device configuration export has to
 * handle. The member table ties each id to a wire type and a field, and the layout ties the same
 * id to a CANopen object, its sub-indexes and a key. Both meet in the block tables, which the
 * constructor passes to CParameterData before it applies the layout. An id therefore has to appear
 * in the enum, the member table and the layout alike.
 */
#include "DcfProbeBlock.h"

#include "server/params/ParameterTables.h"

namespace {

using T = CDcfProbeBlock;

// The first number is the wire type; the second differs from it where the field is a double.
// kScaled, for example, is 2 and 6: a double that goes out as wire 2. kS16 and kS8 sit in int32_t
// fields, so a test can store values beyond what the narrower names suggest.
constexpr MemberDecl kMembers[] = {
    {T::kS16, 0, 0, Member<&T::s16>},
    {T::kScaled, 2, 6, Member<&T::scaled>},
    {T::kS48, 10, 10, Member<&T::s48>},
    {T::kS64High, 20, 6, Member<&T::s64High>},
    {T::kS64Low, 20, 6, Member<&T::s64Low>},
    {T::kU64High, 21, 6, Member<&T::u64High>},
    {T::kU64Top, 21, 21, Member<&T::u64Top>},
    {T::kNotANumber, 2, 6, Member<&T::notANumber>},
    {T::kText, 7, 7, Member<&T::text>},
    {T::kTenth, 3, 3, Member<&T::tenth>},
    {T::kRawFloat, 5, 5, Member<&T::rawFloat>},
    {T::kCobId, 3, 3, Member<&T::cobId>},
    {T::kTransmissionType, 17, 17, Member<&T::transmissionType>},
    {T::kOtherCobId, 3, 3, Member<&T::otherCobId>},
    {T::kMapping, 3, 3, Member<&T::mapping>},
    {T::kReadOnly, 1, 1, Member<&T::readOnly>},
    {T::kS8, 18, 18, Member<&T::s8>},
    {T::kU48, 11, 11, Member<&T::u48>},
    {T::kLowObject, 3, 3, Member<&T::lowObject>},
    {T::kDeviceType, 3, 3, Member<&T::deviceType>},
    {T::kUntypedOne, 1, 1, Member<&T::untypedOne>},
    {T::kUntypedTwo, 1, 1, Member<&T::untypedTwo>},
    {T::kS32, 2, 2, Member<&T::s32>},
    {T::kTypeObject, 3, 3, Member<&T::typeObject>},
};

// The serial sub-indexes count up row by row; the CANopen ones are set.
constexpr auto kLayout =
    MakeLayout(Row().SerialIndex(0x7A).Access(3).Section("Dcf Probe"),
               {
                   Row(T::kS16).CanObject(0x2100).Subs(1, 1).Keys("S16_Value"),
                   Row(T::kScaled).CanObject(0x2100).Subs(2, 2).Keys("Scaled_Value").Scale(0.5),
                   Row(T::kS48).CanObject(0x2100).Subs(3, 3).Keys("S48_Value"),
                   Row(T::kS64High).CanObject(0x2100).Subs(4, 4).Keys("S64_High"),
                   Row(T::kS64Low).CanObject(0x2100).Subs(5, 5).Keys("S64_Low"),
                   Row(T::kU64High).CanObject(0x2100).Subs(6, 6).Keys("U64_High"),
                   Row(T::kU64Top).CanObject(0x2100).Subs(7, 7).Keys("U64_Top"),
                   Row(T::kNotANumber).CanObject(0x2100).Subs(8, 8).Keys("Not_A_Number"),
                   Row(T::kText).CanObject(0x2100).Subs(9, 9).Keys("Text_Value"),
                   Row(T::kTenth).CanObject(0x2100).Subs(10, 10).Keys("Tenth_Value"),
                   Row(T::kRawFloat).CanObject(0x2101).Subs(0, 11).Keys("Raw_Float"),
                   Row(T::kCobId).CanObject(0x1800).Subs(1, 12).Keys("Cob_Id"),
                   Row(T::kTransmissionType).CanObject(0x1800).Subs(2, 13).Keys("Transmission_Type"),
                   Row(T::kOtherCobId).CanObject(0x1801).Subs(1, 14).Keys("Other_Cob_Id"),
                   Row(T::kMapping).CanObject(0x1A19).Subs(1, 15).Keys("Mapping_Entry"),
                   Row(T::kReadOnly).CanObject(0x20D8).Subs(0, 16).Keys("Read_Only_Value"),
                   Row(T::kS8).CanObject(0x2102).Subs(0, 17).Keys("S8_Value"),
                   Row(T::kU48).CanObject(0x2103).Subs(0, 18).Keys("U48_Value"),
                   Row(T::kLowObject).CanObject(0x0FF0).Subs(0, 19).Keys("Low_Object"),
                   Row(T::kDeviceType).CanObject(0x1000).Subs(0, 20).Keys("Device_Type_Copy"),
                   Row(T::kUntypedOne).CanObject(0x2300).Subs(1, 21).Keys("Untyped_One").BlockTransfer(),
                   Row(T::kUntypedTwo).CanObject(0x2300).Subs(2, 22).Keys("Untyped_Two").BlockTransfer(),
                   Row(T::kS32).CanObject(0x2104).Subs(0, 23).Keys("S32_Value"),
                   Row(T::kTypeObject).CanObject(0x0041).Subs(0, 24).Keys("Type_Object"),
               });

// The 1 is the level the constructor asks for; the two have to agree.
constexpr LayoutLevel kLevels[] = {{1, kLayout}};

// The number 0x7A ties the block together: it is in blockId, in the ids from 0x7A0000 on and in
// the layout's serial index. Being constexpr at namespace scope, the tables exist before any block
// is constructed and outlive them all.
constexpr BlockTables kTables = DeclareBlock({
    .blockId = 0x407A0000,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace

CDcfProbeBlock::CDcfProbeBlock() : CParameterData(kTables)
{
    // Called in the body, after the base has its tables and the fields have their initial values.
    ApplySectionLayout(1, true);
}
