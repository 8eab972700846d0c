/*
 * Describes the limit switch settings to the parameter base class through compile-time tables. The
 * member table ties each id to a variable and a wire type, while the layout gives the rows of the
 * drive object with their project keys and bit ranges. A configuration word and its fields share
 * one variable, so the layout's bit ranges are what tell their ids apart. Both pulse generators
 * get their word and field rows from one helper, which keeps their bit assignments identical. The
 * class itself adds no behaviour beyond passing the finished tables to its base.
 */
#include "server/blocks/ProgrammableLimitSwitchConfig.h"

#include "server/params/ParameterTables.h"

namespace {
namespace programmable_limit_switch_config {

using B = CProgrammableLimitSwitchConfig;

// Serves the whole word as well as its fields: the declaration is the same for both, and only the
// layout row of an id says which bits it covers.
consteval MemberDecl Field(uint32_t id, MemberRef word)
{
    return {id, wire::kU16, wire::kBitField, word};
}
// Signed on both sides, so positions and deltas below zero keep their sign.
consteval MemberDecl Position(uint32_t id, MemberRef member)
{
    return {id, wire::kS32, wire::kS32, member};
}

// Eight ids in a row name pulseOneConfig and eight name pulseTwoConfig; no field has storage of
// its own, so a changed field is a changed word.
constexpr MemberDecl kMembers[] = {
    Field(0x7A0000, Member<&B::configuration>),
    Field(0x7A0001, Member<&B::configuration>),
    Field(0x7A0002, Member<&B::configuration>),
    Field(0x7A0003, Member<&B::configuration>),
    Position(0x7A0004, Member<&B::rolloverPositionCount>),
    Field(0x7A0005, Member<&B::pulseOneConfig>),
    Field(0x7A0006, Member<&B::pulseOneConfig>),
    Field(0x7A0007, Member<&B::pulseOneConfig>),
    Field(0x7A0008, Member<&B::pulseOneConfig>),
    Field(0x7A0009, Member<&B::pulseOneConfig>),
    Field(0x7A000A, Member<&B::pulseOneConfig>),
    Field(0x7A000B, Member<&B::pulseOneConfig>),
    Field(0x7A000C, Member<&B::pulseOneConfig>),
    Position(0x7A000D, Member<&B::pulseOneLowerPosition>),
    Position(0x7A000E, Member<&B::pulseOneUpperPosition>),
    Position(0x7A000F, Member<&B::pulseOneRepeatDelta>),
    {0x7A0010, wire::kU16, wire::kU16, Member<&B::pulseOneWidth>},
    Field(0x7A0011, Member<&B::pulseTwoConfig>),
    Field(0x7A0012, Member<&B::pulseTwoConfig>),
    Field(0x7A0013, Member<&B::pulseTwoConfig>),
    Field(0x7A0014, Member<&B::pulseTwoConfig>),
    Field(0x7A0015, Member<&B::pulseTwoConfig>),
    Field(0x7A0016, Member<&B::pulseTwoConfig>),
    Field(0x7A0017, Member<&B::pulseTwoConfig>),
    Field(0x7A0018, Member<&B::pulseTwoConfig>),
    Position(0x7A0019, Member<&B::pulseTwoLowerPosition>),
    Position(0x7A001A, Member<&B::pulseTwoUpperPosition>),
    Position(0x7A001B, Member<&B::pulseTwoRepeatDelta>),
    {0x7A001C, wire::kU16, wire::kU16, Member<&B::pulseTwoWidth>},
};

// Access is 3 here, where the read-only blocks use 1; the rows add only their id, key and bits to
// these shared settings.
constexpr LayoutRow kCommon = Row().Object(0x2040, 0x40).Access(3).Section("Programmable limit Switch");

// A pulse generator's configuration word and its fields, whose ids do not
// follow the order of their bits.
constexpr LayoutRow PulseGenerator(uint32_t word, const char* key, uint32_t fieldRow)
{
    // The id is the word's id plus fieldRow, so word 0x7A0011 with row 4 gives 0x7A0015, bit 2.
    // The seven ranges cover bits 0 to 15 without a gap or overlap. A word of 0x0513 reads as
    // enable 1, level 1, trigger 1, infinite repeats 0, width type 0, bits 6 to 7 as 0 and repeats
    // 5.
    switch (fieldRow) {
    case 0:
        return Row(word).Keys(key);
    case 1:
        return Row(word + 1).SameField().Keys(key).Bits(0, 0);  // enable
    case 2:
        return Row(word + 2).SameField().Keys(key).Bits(1, 1);  // level
    case 3:
        return Row(word + 3).SameField().Keys(key).Bits(4, 5);  // trigger
    case 4:
        return Row(word + 4).SameField().Keys(key).Bits(2, 2);  // infinite repeats
    case 5:
        return Row(word + 5).SameField().Keys(key).Bits(3, 3);  // width type
    case 6:
        return Row(word + 6).SameField().Keys(key).Bits(6, 7);
    // A fieldRow above 7 would also land in the default below and repeat the row of 7 instead of
    // failing, so callers must stay within 0 to 7.
    default:
        return Row(word + 7).SameField().Keys(key).Bits(8, 15);  // repeats
    }
}

// The word and its seven fields carry this same key.
constexpr const char* kPulseOne = "Pulse_Generator_One_Config";
constexpr const char* kPulseTwo = "Pulse_Generator_Two_Config";

// The keys stand as the drive's files have always spelt them.
constexpr auto kLevel53 =
    MakeLayout(kCommon, {
                            Row(0x7A0000).Keys("Configuration"),
                            Row(0x7A0001).SameField().Keys("Configuration").Bits(0, 3),  // followed signal
                            Row(0x7A0002).SameField().Keys("Configuration").Bits(4, 14),
                            Row(0x7A0003).SameField().Keys("Configuration").Bits(15, 15),  // mode
                            Row(0x7A0004).Keys("RolloverPositionCount"),
                            PulseGenerator(0x7A0005, kPulseOne, 0),
                            PulseGenerator(0x7A0005, kPulseOne, 1),
                            PulseGenerator(0x7A0005, kPulseOne, 2),
                            PulseGenerator(0x7A0005, kPulseOne, 3),
                            PulseGenerator(0x7A0005, kPulseOne, 4),
                            PulseGenerator(0x7A0005, kPulseOne, 5),
                            PulseGenerator(0x7A0005, kPulseOne, 6),
                            PulseGenerator(0x7A0005, kPulseOne, 7),
                            Row(0x7A000D).Keys("Pulse_One_Lower_Position_Value"),
                            Row(0x7A000E).Keys("Pusle_One_Upper_Position_Value"),
                            Row(0x7A000F).Keys("Pulse_One_Repeat_Delta_Value"),
                            Row(0x7A0010).Keys("Pulse_One_Pulse_Width_Time_Window"),
                            PulseGenerator(0x7A0011, kPulseTwo, 0),
                            PulseGenerator(0x7A0011, kPulseTwo, 1),
                            PulseGenerator(0x7A0011, kPulseTwo, 2),
                            PulseGenerator(0x7A0011, kPulseTwo, 3),
                            PulseGenerator(0x7A0011, kPulseTwo, 4),
                            PulseGenerator(0x7A0011, kPulseTwo, 5),
                            PulseGenerator(0x7A0011, kPulseTwo, 6),
                            PulseGenerator(0x7A0011, kPulseTwo, 7),
                            Row(0x7A0019).Keys("Pulse_Two_Lower_Position_Value"),
                            Row(0x7A001A).Keys("Pulse_Two_Upper_Position_Value"),
                            Row(0x7A001B).Keys("Pulse_Two_Repeat_Delta_Value"),
                            Row(0x7A001C).Keys("Pulse_Two_Width_Time_Window"),
                        });

// The single entry starts at level 53; no layout is declared for lower levels.
constexpr LayoutLevel kLevels[] = {{53, kLevel53}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace programmable_limit_switch_config
}  // namespace

// The tables are compile-time constants, so they are ready even for an object constructed during
// static initialisation.
CProgrammableLimitSwitchConfig::CProgrammableLimitSwitchConfig()
    : CParameterData(programmable_limit_switch_config::kTables)
{
}
