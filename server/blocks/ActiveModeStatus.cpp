/*
 * Binds sixteen parameter ids to four 16-bit status words, whole or as bit fields. Level 48 has
 * the first two words; level 50 adds the other two by joining a second row list to the first. The
 * constructor hands the finished tables to the base class.
 */
#include "server/blocks/ActiveModeStatus.h"

#include "server/params/ParameterTables.h"

namespace {
namespace active_mode_status {

using B = CActiveModeStatus;

// An id names its word here and its bits in the layout rows. With activeModeWord at 0x4325,
// 0x710001 covers bit 0 with value 1, 0x710002 bits 1 to 3 with value 2, 0x710003 bits 4 to 7 with
// value 2, 0x710004 bits 8 to 12 with value 3 and 0x710005 bits 13 to 14 with value 2.
constexpr MemberDecl kMembers[] = {
    {0x710000, wire::kU16, wire::kBitField, Member<&B::activeModeWord>},
    {0x710001, wire::kU16, wire::kBitField, Member<&B::activeModeWord>},
    {0x710002, wire::kU16, wire::kBitField, Member<&B::activeModeWord>},
    {0x710003, wire::kU16, wire::kBitField, Member<&B::activeModeWord>},
    {0x710004, wire::kU16, wire::kBitField, Member<&B::activeModeWord>},
    {0x710005, wire::kU16, wire::kBitField, Member<&B::activeModeWord>},
    {0x710006, wire::kU16, wire::kBitField, Member<&B::commandSourceWord>},
    {0x710007, wire::kU16, wire::kBitField, Member<&B::commandSourceWord>},
    {0x710008, wire::kU16, wire::kBitField, Member<&B::activeModeStatusWord>},
    {0x710009, wire::kU16, wire::kBitField, Member<&B::parameterSetWord>},
    {0x71000A, wire::kU16, wire::kBitField, Member<&B::parameterSetWord>},
    {0x71000B, wire::kU16, wire::kBitField, Member<&B::parameterSetWord>},
    {0x71000C, wire::kU16, wire::kBitField, Member<&B::parameterSetWord>},
    {0x71000D, wire::kU16, wire::kBitField, Member<&B::parameterSetWord>},
    {0x71000E, wire::kU16, wire::kBitField, Member<&B::parameterSetWord>},
    {0x71000F, wire::kU16, wire::kBitField, Member<&B::parameterSetWord>},
};

constexpr LayoutRow kCommon = Row().Object(0x20D3, 0xD3).Access(1).Range(0, 65535);

// Words 1 and 2: the whole word first, then its bit fields on the same field.
constexpr LayoutRow kModeAndSourceWords[] = {
    Row(0x710000),
    Row(0x710001).SameField().Bits(0, 0),
    Row(0x710002).SameField().Bits(1, 3),
    Row(0x710003).SameField().Bits(4, 7),
    Row(0x710004).SameField().Bits(8, 12),
    Row(0x710005).SameField().Bits(13, 14),
    Row(0x710006),
    Row(0x710007).SameField().Bits(0, 7),
};

// Words 3 and 4.
constexpr LayoutRow kStatusAndParameterSetWords[] = {
    Row(0x710008),
    Row(0x710009),
    Row(0x71000A).SameField().Bits(0, 0),
    Row(0x71000B).SameField().Bits(1, 1),
    Row(0x71000C).SameField().Bits(2, 2),
    Row(0x71000D).SameField().Bits(3, 3),
    Row(0x71000E).SameField().Bits(4, 4),
    Row(0x71000F).SameField().Bits(5, 5),
};

constexpr auto kLevel48 = MakeLayout(kCommon, kModeAndSourceWords);
// The shared rows come first, so words 1 and 2 keep their places and words 3 and 4 follow them.
// The rows give no sub index, so those without SameField have to stand in word order.
constexpr auto kLevel50 = MakeLayout(kCommon, JoinRows(kModeAndSourceWords, kStatusAndParameterSetWords));

constexpr LayoutLevel kLevels[] = {{48, kLevel48}, {50, kLevel50}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = 0x40710000,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace active_mode_status
}  // namespace

CActiveModeStatus::CActiveModeStatus() : CParameterData(active_mode_status::kTables) {}
