/*
 * Describes the command word and argument sent to the motion engine through object 0x20C9. Seven
 * ids share commandWord, while the argument has its own storage. The feature level decides whether
 * the word is split into bit fields or paired with the argument.
 */
#include "server/blocks/MotionEngineControlCommands.h"

#include "server/params/ParameterTables.h"

namespace {
namespace motion_engine_control_commands {

using B = CMotionEngineControlCommands;

// Both generations draw on this one table, so it holds ids that a given level does not use: the
// argument has no row at level 47, and the bit fields have none from level 49.
constexpr MemberDecl kMembers[] = {
    {0x6E0000, wire::kU16, wire::kBitField, Member<&B::commandWord>},
    {0x6E0001, wire::kU16, wire::kBitField, Member<&B::commandWord>},
    {0x6E0002, wire::kU16, wire::kBitField, Member<&B::commandWord>},
    {0x6E0003, wire::kU16, wire::kBitField, Member<&B::commandWord>},
    {0x6E0004, wire::kU16, wire::kBitField, Member<&B::commandWord>},
    {0x6E0005, wire::kU16, wire::kBitField, Member<&B::commandWord>},
    {0x6E0006, wire::kU16, wire::kBitField, Member<&B::commandWord>},
    {0x6E0007, wire::kU16, wire::kU16, Member<&B::argument>},
};

constexpr LayoutRow kCommon = Row().Object(0x20C9, 0xC9).Access(3).Scale(1).Unit(1);

// The fields fill bits 0 to 11 without overlap. For example, word 0x194 gives 5 in bits 2 to 4 and
// 3 in bits 7 to 11, with the single-bit fields all 0.
constexpr auto kLevel47 = MakeLayout(kCommon, {
                                                  Row(0x6E0000).Sub(1),
                                                  Row(0x6E0001).SameField().Bits(0, 0),
                                                  Row(0x6E0002).SameField().Bits(1, 1),
                                                  Row(0x6E0003).SameField().Bits(2, 4),
                                                  Row(0x6E0004).SameField().Bits(5, 5),
                                                  Row(0x6E0005).SameField().Bits(6, 6),
                                                  Row(0x6E0006).SameField().Bits(7, 11),
                                              });

// The code and its argument travel as one object on CAN.
constexpr auto kLevel49 = MakeLayout(kCommon.BlockTransfer(), {
                                                                  Row(0x6E0000).Sub(1),
                                                                  Row(0x6E0007).Sub(2),
                                                              });

// Code that sets a command through the bit field ids fits only levels 47 and 48; from 49 it must
// use the whole word and the argument.
constexpr LayoutLevel kLevels[] = {{47, kLevel47}, {49, kLevel49}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace motion_engine_control_commands
}  // namespace

CMotionEngineControlCommands::CMotionEngineControlCommands() : CParameterData(motion_engine_control_commands::kTables)
{
}

CMotionEngineControlCommands::~CMotionEngineControlCommands() = default;
