/*
 * Presents one 16-bit configuration word both whole and as bit fields of object 0x20C8. All the
 * ids point at configWord, so a change through one id shows in the others. The layouts add fields,
 * and finally a project key, as the feature level rises.
 */
#include "server/blocks/MotionEngineConfCommand.h"

#include "server/params/ParameterTables.h"

namespace {
namespace motion_engine_conf_command {

using B = CMotionEngineConfCommand;

constexpr MemberDecl kMembers[] = {
    {0x6D0000, wire::kU16, wire::kBitField, Member<&B::configWord>},
    {0x6D0001, wire::kU16, wire::kBitField, Member<&B::configWord>},
    {0x6D0002, wire::kU16, wire::kBitField, Member<&B::configWord>},
    {0x6D0003, wire::kU16, wire::kBitField, Member<&B::configWord>},
    {0x6D0004, wire::kU16, wire::kBitField, Member<&B::configWord>},
};

constexpr LayoutRow kValue = Row().Scale(1).Unit(1).Range(0u, 65535u);

// Level 46: only the motion select source is declared, without an address.
constexpr auto kLevel46 = MakeLayout(kValue, {Row(0x6D0002).Object(0, 0).Sub(0).Access(1)});

constexpr LayoutRow kWord = kValue.Object(0x20C8, 0xC8).Access(3);
// The first row owns the sub-index, and the SameField rows are views into it. For example, 0x2BA
// holds default mode 2, source 3, sequence 5 and the first enable bit set.
constexpr LayoutRow kSourceFields[] = {
    Row(0x6D0000).Sub(1),
    Row(0x6D0001).SameField().Bits(0, 2),
    Row(0x6D0002).SameField().Bits(3, 4),
};
// Kept apart because level 47 lacks these two fields; levels 49 and 53 append them to the source
// fields.
constexpr LayoutRow kSequenceFields[] = {
    Row(0x6D0003).SameField().Bits(5, 8),
    Row(0x6D0004).SameField().Bits(9, 9),
};

constexpr auto kLevel47 = MakeLayout(kWord, kSourceFields);
constexpr auto kLevel49 = MakeLayout(kWord, JoinRows(kSourceFields, kSequenceFields));
constexpr auto kLevel53 = MakeLayout(kWord.Section("Motion Engine Configuration").Keys("Motion_Engine_Config_Word"),
                                     JoinRows(kSourceFields, kSequenceFields));

// Each entry holds until the next one starts, so level 48 still uses the level 47 layout.
constexpr LayoutLevel kLevels[] = {{46, kLevel46}, {47, kLevel47}, {49, kLevel49}, {53, kLevel53}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace motion_engine_conf_command
}  // namespace

CMotionEngineConfCommand::CMotionEngineConfCommand() : CParameterData(motion_engine_conf_command::kTables) {}

CMotionEngineConfCommand::~CMotionEngineConfCommand() = default;
