/*
 * Describes the followed position and the two pulse status words to the parameter base class
 * through compile-time tables. Each status word has one variable, shared by the id of the whole
 * word and the ids of its fields. The layout rows then assign every field its bits, using one
 * helper for both generators so that their words divide alike. The constructor passes the result
 * on, and the class adds no processing of its own.
 */
#include "server/blocks/ProgrammableLimitSwitchValues.h"

#include "server/params/ParameterTables.h"

namespace {
namespace programmable_limit_switch_values {

using B = CProgrammableLimitSwitchValues;

// Used for the word and its fields alike, so the ids that name one variable differ only in their
// layout rows.
consteval MemberDecl Status(uint32_t id, MemberRef word)
{
    return {id, wire::kU16, wire::kBitField, word};
}

constexpr MemberDecl kMembers[] = {
    {0x7B0000, wire::kS32, wire::kS32, Member<&B::plsInput>},
    Status(0x7B0001, Member<&B::pulseOneStatus>),
    Status(0x7B0002, Member<&B::pulseOneStatus>),
    Status(0x7B0003, Member<&B::pulseOneStatus>),
    Status(0x7B0004, Member<&B::pulseOneStatus>),
    Status(0x7B0005, Member<&B::pulseOneStatus>),
    Status(0x7B0006, Member<&B::pulseOneStatus>),
    Status(0x7B0007, Member<&B::pulseTwoStatus>),
    Status(0x7B0008, Member<&B::pulseTwoStatus>),
    Status(0x7B0009, Member<&B::pulseTwoStatus>),
    Status(0x7B000A, Member<&B::pulseTwoStatus>),
    Status(0x7B000B, Member<&B::pulseTwoStatus>),
    Status(0x7B000C, Member<&B::pulseTwoStatus>),
};

// A status word and its fields; bit 0 is the output's state.
constexpr LayoutRow StatusRow(uint32_t word, uint32_t fieldRow)
{
    // Here the ids follow the order of the bits, unlike those of the pulse configuration words.
    // Word 0x7B0007 with row 4 gives id 0x7B000B, bits 3 to 7. A status of 0x0309 therefore reads
    // as output on, bits 1 and 2 clear, 1 in bits 3 to 7 and 3 in bits 8 to 15.
    switch (fieldRow) {
    case 0:
        return Row(word);
    case 1:
        return Row(word + 1).SameField().Bits(0, 0);
    case 2:
        return Row(word + 2).SameField().Bits(1, 1);
    case 3:
        return Row(word + 3).SameField().Bits(2, 2);
    case 4:
        return Row(word + 4).SameField().Bits(3, 7);
    // Takes row 5 and anything above it, so a larger fieldRow would repeat this row.
    default:
        return Row(word + 5).SameField().Bits(8, 15);
    }
}

// Six rows per generator match the distance between the word ids 0x7B0001 and 0x7B0007; another
// field in the first word would run into the second word's id.
constexpr auto kLevel53 = MakeLayout(Row().Object(0x2018, 0x18).Access(1), {
                                                                               Row(0x7B0000),
                                                                               StatusRow(0x7B0001, 0),
                                                                               StatusRow(0x7B0001, 1),
                                                                               StatusRow(0x7B0001, 2),
                                                                               StatusRow(0x7B0001, 3),
                                                                               StatusRow(0x7B0001, 4),
                                                                               StatusRow(0x7B0001, 5),
                                                                               StatusRow(0x7B0007, 0),
                                                                               StatusRow(0x7B0007, 1),
                                                                               StatusRow(0x7B0007, 2),
                                                                               StatusRow(0x7B0007, 3),
                                                                               StatusRow(0x7B0007, 4),
                                                                               StatusRow(0x7B0007, 5),
                                                                           });

// As with the switches' configuration, no layout is declared below level 53.
constexpr LayoutLevel kLevels[] = {{53, kLevel53}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace programmable_limit_switch_values
}  // namespace

CProgrammableLimitSwitchValues::CProgrammableLimitSwitchValues()
    : CParameterData(programmable_limit_switch_values::kTables)
{
}
