/*
 * Declares the auxiliary input and output settings as compile-time tables, one layout per span of
 * feature levels. Small helper functions give rows of one kind the same range, row groups collect
 * the rows that come and go together, and the layouts join those groups. The set of rows grows at
 * level 29 and shrinks after it, so the member table lists more ids than any single layout uses.
 * The constructor passes the result to the base class.
 */
#include "server/blocks/AuxiliaryInputs.h"

#include "server/params/ParameterTables.h"

namespace {
namespace auxiliary_inputs {

using B = CAuxiliaryInputs;

// Signed and unsigned output counts are separate members with separate ids. The naming differs
// between the pairs: the plain name is the unsigned value for output one (0x3D0001) but the signed
// value for its mode 1 form (0x3D0012), so go by the id and type here.
constexpr MemberDecl kMembers[] = {
    {0x3D0000, wire::kU16, wire::kU16, Member<&B::auxiliaryInputOneCounts>},
    {0x3D0001, wire::kU16, wire::kU16, Member<&B::auxiliaryOutputOneCounts>},
    {0x3D0002, wire::kU16, wire::kU16, Member<&B::auxiliaryInputPolarity>},
    {0x3D0003, wire::kU16, wire::kU16, Member<&B::auxiliaryInputPreloadEnum>},
    {0x3D0004, wire::kS32, wire::kS32, Member<&B::auxiliaryInputPresetCommandValue>},
    {0x3D0005, wire::kU16, wire::kU16, Member<&B::auxiliaryInputOneCountsMode1>},
    {0x3D0006, wire::kU16, wire::kU16, Member<&B::auxiliaryUnsignedOutputOneCountsMode1>},
    {0x3D0007, wire::kU16, wire::kU16, Member<&B::auxiliaryInputPreloadEnumMode1>},
    {0x3D0008, wire::kS32, wire::kS32, Member<&B::auxiliaryInputPresetCommandValueMode1>},
    {0x3D0009, wire::kU16, wire::kU16, Member<&B::auxiliaryInputOneCountsMode2>},
    {0x3D000A, wire::kU16, wire::kU16, Member<&B::auxiliaryOutputOneCountsMode2>},
    {0x3D000B, wire::kU16, wire::kU16, Member<&B::auxiliaryInputPreloadEnumMode2>},
    {0x3D000C, wire::kS32, wire::kS32, Member<&B::auxiliaryInputPresetCommandValueMode2>},
    {0x3D000D, wire::kU16, wire::kU16, Member<&B::auxiliaryInputOneCountsMode3>},
    {0x3D000E, wire::kU16, wire::kU16, Member<&B::auxiliaryOutputOneCountsMode3>},
    {0x3D000F, wire::kU16, wire::kU16, Member<&B::auxiliaryInputPreloadEnumMode3>},
    {0x3D0010, wire::kS32, wire::kS32, Member<&B::auxiliaryInputPresetCommandValueMode3>},
    {0x3D0011, wire::kS16, wire::kS16, Member<&B::auxiliarySignedOutputOneCounts>},
    {0x3D0012, wire::kS16, wire::kS16, Member<&B::auxiliaryOutputOneCountsMode1>},
};

constexpr LayoutRow kCommon = Row().Object(0x2046, 0x46).Access(3).Section("Auxiliary Section");

constexpr LayoutRow InputCounts(uint32_t id, const char* key)
{
    // Input counts start at 1, so 0 is out of range, while output counts may be 0.
    return Row(id).Keys(key).Range(1, 65535);
}
constexpr LayoutRow OutputCounts(uint32_t id, const char* key)
{
    return Row(id).Keys(key).Range(0, 65535);
}
constexpr LayoutRow Preload(uint32_t id, const char* key)
{
    return Row(id).Keys(key).Range(0, 2);
}
constexpr LayoutRow Preset(uint32_t id, const char* key)
{
    // The range is symmetric and leaves out -2147483648, whose negation does not fit in 32 bits.
    return Row(id).Keys(key).Range(-2147483647, 2147483647);
}
// The signed counts carry the keys of the unsigned ones they replace.
constexpr LayoutRow SignedOutputCounts(uint32_t id, const char* key)
{
    return Row(id).Keys(key).Range(-65535, 65535);
}

constexpr LayoutRow kInputAndOutput[] = {
    InputCounts(0x3D0000, "Auxiliary_Input_One_Counts"),
    OutputCounts(0x3D0001, "Auxiliary_Output_One_Counts"),
    Row(0x3D0002).Keys("Auxiliary_Input_Polarity").Range(0, 1),
};
constexpr LayoutRow kPreloadAndPreset[] = {
    Preload(0x3D0003, "Auxiliary_Input_Preload_Enum"),
    Preset(0x3D0004, "Auxiliary_Input_Preset_Command_Value"),
};
// Each mode is split into counts and the rest because levels 45 and 48 keep counts rows but drop
// the preload and preset rows.
constexpr LayoutRow kMode1Counts[] = {
    InputCounts(0x3D0005, "Auxiliary_Input_One_Counts_Mode1"),
    OutputCounts(0x3D0006, "Auxiliary_Output_One_Counts_Mode1"),
};
constexpr LayoutRow kMode1Rest[] = {
    Preload(0x3D0007, "Auxiliary_Input_Preload_Enum_Mode1"),
    Preset(0x3D0008, "Auxiliary_Input_Preset_Command_Value_Mode1"),
};
constexpr LayoutRow kMode2Counts[] = {
    InputCounts(0x3D0009, "Auxiliary_Input_One_Counts_Mode2"),
    OutputCounts(0x3D000A, "Auxiliary_Output_One_Counts_Mode2"),
};
constexpr LayoutRow kMode2Rest[] = {
    Preload(0x3D000B, "Auxiliary_Input_Preload_Enum_Mode2"),
    Preset(0x3D000C, "Auxiliary_Input_Preset_Command_Value_Mode2"),
};
constexpr LayoutRow kMode3Counts[] = {
    InputCounts(0x3D000D, "Auxiliary_Input_One_Counts_Mode3"),
    OutputCounts(0x3D000E, "Auxiliary_Output_One_Counts_Mode3"),
};
constexpr LayoutRow kMode3Rest[] = {
    Preload(0x3D000F, "Auxiliary_Input_Preload_Enum_Mode3"),
    Preset(0x3D0010, "Auxiliary_Input_Preset_Command_Value_Mode3"),
};

constexpr auto kLevel1 = MakeLayout(kCommon, JoinRows(kInputAndOutput, kPreloadAndPreset));
constexpr auto kLevel29 = MakeLayout(kCommon, JoinRows(kInputAndOutput, kPreloadAndPreset, kMode1Counts, kMode1Rest,
                                                       kMode2Counts, kMode2Rest, kMode3Counts, kMode3Rest));
// Without the preload and preset rows, 17 rows become 9, and the mode 1 counts move up from the
// sixth and seventh place to the fourth and fifth.
constexpr auto kLevel45 = MakeLayout(kCommon, JoinRows(kInputAndOutput, kMode1Counts, kMode2Counts, kMode3Counts));
constexpr auto kLevel48 = MakeLayout(kCommon, JoinRows(kInputAndOutput, kMode1Counts));
// Written out row by row because the shared group holds the polarity and the unsigned output row,
// and neither belongs here. With the polarity gone, the mode 1 rows move up to third and fourth
// place. No layout holds both the signed and the unsigned row of one key, so a key stands for one
// id at any level.
constexpr auto kLevel49 = MakeLayout(kCommon, {
                                                  InputCounts(0x3D0000, "Auxiliary_Input_One_Counts"),
                                                  SignedOutputCounts(0x3D0011, "Auxiliary_Output_One_Counts"),
                                                  InputCounts(0x3D0005, "Auxiliary_Input_One_Counts_Mode1"),
                                                  SignedOutputCounts(0x3D0012, "Auxiliary_Output_One_Counts_Mode1"),
                                              });

// Each entry applies from its level up to the next one: level 47 still uses the level 45 layout,
// and mode 2 and mode 3 have no rows from level 48.
constexpr LayoutLevel kLevels[] = {{1, kLevel1}, {29, kLevel29}, {45, kLevel45}, {48, kLevel48}, {49, kLevel49}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace auxiliary_inputs
}  // namespace

CAuxiliaryInputs::CAuxiliaryInputs() : CParameterData(auxiliary_inputs::kTables) {}
