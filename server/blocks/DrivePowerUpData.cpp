/*
 * Exposes a start-up control word and a phase-detection setting through layouts that grow with the
 * feature level. Six ids are bound to the same word, so a change through one of them shows in the
 * others. The layout in force decides whether an id means the whole word or a single bit of it.
 */
#include "server/blocks/DrivePowerUpData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace drive_power_up_data {

using B = CDrivePowerUpData;

constexpr MemberDecl kMembers[] = {
    {0x2A0000, wire::kU16, wire::kBitField, Member<&B::startUpSequenceControl>},
    {0x2A0001, wire::kU16, wire::kU16, Member<&B::startUpPhaseDetectConfig>},
    {0x2A0002, wire::kU16, wire::kBitField, Member<&B::startUpSequenceControl>},
    {0x2A0003, wire::kU16, wire::kBitField, Member<&B::startUpSequenceControl>},
    {0x2A0004, wire::kU16, wire::kBitField, Member<&B::startUpSequenceControl>},
    {0x2A0005, wire::kU16, wire::kBitField, Member<&B::startUpSequenceControl>},
    {0x2A0006, wire::kU16, wire::kBitField, Member<&B::startUpSequenceControl>},
};

// 0 to 31 is what five bits can hold, matching option bits 0 to 4, so a sixth option bit would
// need a wider range. kPhaseDetect narrows its own row to 0 and 1.
constexpr LayoutRow kCommon =
    Row().Object(0x2008, 0x08).Access(3).Scale(1.0).Unit(1).Section("Drive Parameters Section").Range(0, 31);

constexpr LayoutRow kWord = Row(0x2A0000).Sub(1).Keys("Start_Up_Sequence_Control");
constexpr LayoutRow kPhaseDetect = Row(0x2A0001).Sub(2).Keys("Start_Up_PhaseDetect_Config").Range(0, 1);

constexpr auto kLayout1 = MakeLayout(kCommon, {kWord});
constexpr auto kLayout14 = MakeLayout(kCommon, {kWord, kPhaseDetect});
// The word travels once, as the field of its lowest code 0x2A0000, whose
// member is the whole word.
constexpr auto kLayout48 = MakeLayout(kCommon, {
                                                   kWord.Bits(0, 0),
                                                   kPhaseDetect,
                                                   Row(0x2A0002).Sub(1).Keys("Start_Up_Sequence_Control"),
                                                   Row(0x2A0003).Sub(1).Bits(1, 1).Keys("Start_Up_Sequence_Control"),
                                                   Row(0x2A0004).Sub(1).Bits(2, 2).Keys("Start_Up_Sequence_Control"),
                                                   Row(0x2A0005).Sub(1).Bits(3, 3).Keys("Start_Up_Sequence_Control"),
                                                   Row(0x2A0006).Sub(1).Bits(4, 4).Keys("Start_Up_Sequence_Control"),
                                               });

// With the word at 5, binary 00101, id 0x2A0000 reads 5 up to level 47. From level 48 it reads 1,
// 0x2A0002 reads 5, 0x2A0003 reads 0 and 0x2A0004 reads 1.
constexpr LayoutLevel kLevels[] = {{1, kLayout1}, {14, kLayout14}, {48, kLayout48}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace drive_power_up_data
}  // namespace

CDrivePowerUpData::CDrivePowerUpData() : CParameterData(drive_power_up_data::kTables) {}
