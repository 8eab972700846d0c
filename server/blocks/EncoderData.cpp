/*
 * Describes to the parameter layer how the encoder settings map onto wire and project values, and
 * updates the few that follow from a feedback choice. The member table ties codes to members, row
 * constants give keys and ranges, and the level layouts join those rows in wire order. The
 * constructor hands the finished tables to the base class, so a new code has to be added to the
 * member table and to the layouts that carry it. The other methods only change members in memory.
 */
#include "server/blocks/EncoderData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace encoder_data {

using B = CEncoderData;

// The arrays start at their first code: words09To14[n] is 0x180009 + n, so 0x180014 lands on
// element 11. The 16-bit codes are kept in 32-bit members, so memory can hold values that do not
// fit the wire type.
constexpr MemberDecl kMembers[] = {
    {0x180000, wire::kS32, wire::kS32, Member<&B::encoderResolution>},
    {0x180001, wire::kS32, wire::kS32, Member<&B::encoderIndexOffset>},
    {0x180002, wire::kText, wire::kText, MemberAt<&B::texts>(0)},
    {0x180003, wire::kText, wire::kText, MemberAt<&B::texts>(1)},
    {0x180004, wire::kText, wire::kText, MemberAt<&B::texts>(2)},
    {0x180005, wire::kText, wire::kText, MemberAt<&B::texts>(3)},
    {0x180006, wire::kText, wire::kText, MemberAt<&B::texts>(4)},
    {0x180007, wire::kText, wire::kText, MemberAt<&B::texts>(5)},
    {0x180008, wire::kText, wire::kText, MemberAt<&B::texts>(6)},
    {0x180009, wire::kS16, wire::kS16, MemberAt<&B::words09To14>(0)},
    {0x18000A, wire::kS16, wire::kS16, MemberAt<&B::words09To14>(1)},
    {0x18000B, wire::kS16, wire::kS16, MemberAt<&B::words09To14>(2)},
    {0x18000C, wire::kS16, wire::kS16, MemberAt<&B::words09To14>(3)},
    {0x18000D, wire::kS16, wire::kS16, MemberAt<&B::words09To14>(4)},
    {0x18000E, wire::kS16, wire::kS16, MemberAt<&B::words09To14>(5)},
    {0x18000F, wire::kS16, wire::kS16, MemberAt<&B::words09To14>(6)},
    {0x180010, wire::kS16, wire::kS16, MemberAt<&B::words09To14>(7)},
    {0x180011, wire::kS16, wire::kS16, MemberAt<&B::words09To14>(8)},
    {0x180012, wire::kS16, wire::kS16, MemberAt<&B::words09To14>(9)},
    {0x180013, wire::kS16, wire::kS16, MemberAt<&B::words09To14>(10)},
    {0x180014, wire::kS16, wire::kS16, MemberAt<&B::words09To14>(11)},
    {0x180015, wire::kU16, wire::kU16, Member<&B::crcValue>},
    {0x180016, wire::kFloat, wire::kFloat, Member<&B::encoderResF>},
    {0x180017, wire::kFloat, wire::kFloat, Member<&B::analogFeedbackPositionScaling>},
    {0x180018, wire::kFloat, wire::kFloat, Member<&B::analogFeedbackVelocityScaling>},
    {0x180019, wire::kU16, wire::kU16, Member<&B::analogFeedbackPositionCoord>},
    {0x18001A, wire::kU16, wire::kU16, Member<&B::analogFeedbackVelocityCoord>},
    {0x18001B, wire::kU16, wire::kU16, Member<&B::analogFeedbackPositionGeometry>},
    {0x18001C, wire::kU16, wire::kU16, Member<&B::analogFeedbackVelocityGeometry>},
    {0x18001D, wire::kU16, wire::kU16, Member<&B::analogFeedbackPositionUnitId>},
    {0x18001E, wire::kU16, wire::kU16, Member<&B::analogFeedbackVelocityUnitId>},
    {0x18001F, wire::kS16, wire::kS16, Member<&B::word1F>},
    {0x180020, wire::kS16, wire::kS16, Member<&B::word20>},
    {0x180021, wire::kS16, wire::kS16, Member<&B::word21>},
    {0x180022, wire::kU16, wire::kU16, Member<&B::encoderMultiTurnCount>},
    {0x180023, wire::kU16, wire::kU16, Member<&B::versionId>},
};

// The largest finite float: a range of 0 to kFloatMax rules out negative values but no finite
// positive one.
constexpr float kFloatMax = 3.4028235e38f;

// Rows by id; the layouts below list them in wire order.
constexpr LayoutRow kResolutionLong = Row(0x180000).Keys("Encoder_Resolution").Range(0, 2147483647);
// The first key is the one written and all are read, so the short name is saved here while the
// long name of level 1 is still recognised.
constexpr LayoutRow kResolution = Row(0x180000).Keys("E_Res", "Encoder_Resolution").Range(0, 2147483647);
constexpr LayoutRow kIndexOffsetLong = Row(0x180001).Keys("Encoder_Index_Offset").Range(-2147483647, 2147483647);
constexpr LayoutRow kIndexOffset =
    Row(0x180001).Keys("E_Index_Offset", "Encoder_Index_Offset").Range(-2147483647, 2147483647);
constexpr LayoutRow kResF = Row(0x180016).Keys("Encoder_Res_F").Range(0.0f, kFloatMax);
constexpr LayoutRow kAnalogRows[] = {
    Row(0x180017).Keys("Analog_Feedback_Position_Scaling").Range(0.0f, kFloatMax),
    Row(0x180018).Keys("Analog_Feedback_Velocity_Scaling").Range(0.0f, kFloatMax),
    Row(0x180019).Keys("Analog_Feedback_Position_Coord").Range(0, 65535),
    Row(0x18001A).Keys("Analog_Feedback_Velocity_Coord").Range(0, 65535),
    Row(0x18001B).Keys("Analog_Feedback_Position_Geometry").Range(0, 65535),
    Row(0x18001C).Keys("Analog_Feedback_Velocity_Geometry").Range(0, 65535),
    Row(0x18001D).Keys("Analog_Feedback_Position_Unit_ID").Range(0, 65535),
    Row(0x18001E).Keys("Analog_Feedback_Velocity_Unit_ID").Range(0, 65535),
    Row(0x180022).Keys("Encoder_Multi_Turn_Count").Range(0, 65535),
};
// Level 7 carries the checksum on the wire without a key; the keyed row takes over from level 30.
constexpr LayoutRow kCrcUnkeyed = Row(0x180015);
constexpr LayoutRow kCrc = Row(0x180015).Keys("Encoder_Data_Crc_Value");
constexpr LayoutRow kVersion = Row(0x180023).Keys("Encoder_Version_Id");

// 0x180008 is left out because levels 52 and 53 carry these six texts without it.
constexpr LayoutRow kTexts02To07[] = {Row(0x180002), Row(0x180003), Row(0x180004),
                                      Row(0x180005), Row(0x180006), Row(0x180007)};
// The ten words that every layout from level 3 on has. 0x180013 and 0x180014 are added per level,
// since level 7 has only the first of them and level 51 neither.
constexpr LayoutRow kWords09To12[] = {Row(0x180009), Row(0x18000A), Row(0x18000B), Row(0x18000C), Row(0x18000D),
                                      Row(0x18000E), Row(0x18000F), Row(0x180010), Row(0x180011), Row(0x180012)};

constexpr LayoutRow kCommon = Row().Object(0x20E5, 0xE5).Access(3).Section("Commutation Section");
constexpr LayoutRow kCommonBlock = kCommon.BlockTransfer();
// Used by the layouts that end in the checksum row, level 7 onwards.
constexpr LayoutRow kCommonChecked = kCommonBlock.WholeBlock();

constexpr auto kLevel1 = MakeLayout(kCommon, {kResolutionLong, kIndexOffsetLong});

constexpr auto kLevel3 = MakeLayout(
    kCommonBlock,
    JoinRows(JoinRows(JoinRows(JoinRows({kResolution, kIndexOffset}, kTexts02To07), {Row(0x180008)}), kWords09To12),
             {Row(0x180013), Row(0x180014)}));

constexpr auto kRows7Head =
    JoinRows(JoinRows(JoinRows(JoinRows({kResolution, kIndexOffset}, kTexts02To07), {Row(0x180008)}), kWords09To12),
             {Row(0x180013)});
// The checksum takes the last place, which 0x180014 has at level 3, so both layouts have 21 rows.
constexpr auto kLevel7 = MakeLayout(kCommonChecked, JoinRows(kRows7Head, {kCrcUnkeyed}));
constexpr auto kLevel30 = MakeLayout(kCommonChecked, JoinRows(kRows7Head, {kCrc}));

// The float resolution replaces the integer in first place, and 0x180013 drops out.
constexpr auto kLevel51 = MakeLayout(
    kCommonChecked,
    JoinRows(JoinRows(JoinRows(JoinRows({kResF, kIndexOffset}, kTexts02To07), {Row(0x180008)}), kWords09To12), {kCrc}));

// Levels 52 and 53 share everything up to 0x180020; the texts follow the words here instead of
// preceding them.
constexpr auto kRows52Head = JoinRows(JoinRows(JoinRows({kResF, kIndexOffset}, kAnalogRows), kWords09To12),
                                      {Row(0x180013), Row(0x180014), Row(0x18001F), Row(0x180020)});
constexpr auto kLevel52 =
    MakeLayout(kCommonChecked, JoinRows(JoinRows(JoinRows(kRows52Head, {Row(0x180021)}), kTexts02To07), {kCrc}));
// 0x180021 gives way to the version id, which stands after the texts. A further row has to go
// before kCrc to keep the checksum last.
constexpr auto kLevel53 = MakeLayout(kCommonChecked, JoinRows(JoinRows(kRows52Head, kTexts02To07), {kVersion, kCrc}));

constexpr LayoutLevel kLevels[] = {
    {1, kLevel1}, {3, kLevel3}, {7, kLevel7}, {30, kLevel30}, {51, kLevel51}, {52, kLevel52}, {53, kLevel53},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
    .hasDefaults = true,
});

}  // namespace encoder_data
}  // namespace

CEncoderData::CEncoderData() : CParameterData(encoder_data::kTables) {}

// Covers every member of the table with the same values as the initialisers in the class, so a new
// member needs both. The three arguments have no effect on the result.
void CEncoderData::SetDefaults(uint32_t, uint32_t, uint32_t)
{
    for (std::string& text : texts)
        text.clear();
    encoderResolution = 5000;
    encoderIndexOffset = 0;
    for (int32_t& word : words09To14)
        word = 0;
    word1F = word20 = word21 = 0;
    crcValue = 0;
    analogFeedbackPositionCoord = analogFeedbackVelocityCoord = 0;
    analogFeedbackPositionGeometry = analogFeedbackVelocityGeometry = 0;
    analogFeedbackPositionUnitId = analogFeedbackVelocityUnitId = 0;
    encoderMultiTurnCount = 0;
    versionId = 0;
    encoderResF = 5000.0f;
    analogFeedbackPositionScaling = analogFeedbackVelocityScaling = 0.0f;
}

// A source outside 20 to 23 keeps its geometry and unit, while the scalings are cleared
// regardless. With linear = 1, position source 21 and velocity source 5, position gets geometry 1
// and unit 2, and velocity keeps what it had.
void CEncoderData::UpdateFeedbackSelection(uint32_t linear, uint32_t positionSource, uint32_t velocitySource)
{
    const auto analogInput = [](uint32_t source) { return source >= 20 && source <= 23; };
    analogFeedbackPositionScaling = 0.0f;
    analogFeedbackVelocityScaling = 0.0f;
    if (analogInput(positionSource)) {
        analogFeedbackPositionGeometry = linear;
        // Only exactly 1 selects unit 2; another value gives 13, although it is stored unchanged
        // as the geometry.
        analogFeedbackPositionUnitId = linear == 1 ? 2 : 13;
    }
    if (analogInput(velocitySource)) {
        analogFeedbackVelocityGeometry = linear;
        analogFeedbackVelocityUnitId = linear == 1 ? 34 : 24;
    }
}

// Changes only the float, so the layouts up to level 30, which carry the integer, do not show the
// new resolution.
void CEncoderData::SetResolutionFromFeedbackType(uint32_t feedbackType)
{
    switch (feedbackType) {
    case 0:
        encoderResF = 4000.0f;
        break;
    case 2:
    case 3:
        encoderResF = 4096.0f;
        break;
    case 6:
    case 7:
        encoderResF = 65536.0f;
        break;
    default:
        break;
    }
}
