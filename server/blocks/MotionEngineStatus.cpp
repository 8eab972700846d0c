/*
 * Binds the ids 0x6F0000 to 0x6F000E to the members of CMotionEngineStatus and places them in
 * drive object 0x2029. The member table says how each id is carried and where its value is stored.
 * The two layouts choose which ids exist at a firmware level and at which sub-index. The level
 * table ties the layouts to their first levels, and the constructor hands the whole set to
 * CParameterData.
 */
#include "server/blocks/MotionEngineStatus.h"

#include "server/params/ParameterTables.h"

namespace {
namespace motion_engine_status {

using B = CMotionEngineStatus;

// The last nine ids share the one member statusBits, so a change through one shows in the others.
// With statusBits at 5 (binary 101), 0x6F0007 and 0x6F0009 stand for set bits and the other bit
// ids for clear ones.
constexpr MemberDecl kMembers[] = {
    {0x6F0000, wire::kU16, wire::kU16, Member<&B::statusWord>},
    {0x6F0001, wire::kU32, wire::kU32, Member<&B::statusValue>},
    {0x6F0002, wire::kU16, wire::kU16, Member<&B::statusWord2>},
    {0x6F0003, wire::kU16, wire::kU16, Member<&B::statusWord3>},
    {0x6F0004, wire::kU16, wire::kU16, Member<&B::statusWord4>},
    {0x6F0005, wire::kU16, wire::kU16, Member<&B::stateCode>},
    {0x6F0006, wire::kU16, wire::kBitField, Member<&B::statusBits>},
    {0x6F0007, wire::kU16, wire::kBitField, Member<&B::statusBits>},
    {0x6F0008, wire::kU16, wire::kBitField, Member<&B::statusBits>},
    {0x6F0009, wire::kU16, wire::kBitField, Member<&B::statusBits>},
    {0x6F000A, wire::kU16, wire::kBitField, Member<&B::statusBits>},
    {0x6F000B, wire::kU16, wire::kBitField, Member<&B::statusBits>},
    {0x6F000C, wire::kU16, wire::kBitField, Member<&B::statusBits>},
    {0x6F000D, wire::kU16, wire::kBitField, Member<&B::statusBits>},
    {0x6F000E, wire::kU16, wire::kBitField, Member<&B::statusBits>},
};

constexpr LayoutRow kCommon = Row().Object(0x2029, 0x29).Access(1).Scale(1).Unit(1);

constexpr auto kLevel47 = MakeLayout(kCommon, {
                                                  Row(0x6F0000).Sub(1),
                                                  Row(0x6F0001).Sub(2),
                                                  Row(0x6F0002).Sub(3),
                                                  Row(0x6F0003).Sub(4),
                                                  Row(0x6F0004).Sub(5),
                                                  Row(0x6F0005).Sub(6),
                                              });

// The ids of status words 2 to 4 have no row here, so their members get no value from this layout.
// The bit rows repeat sub-index 3 because they are parts of the word in 0x6F0006.
constexpr auto kLevel49 = MakeLayout(kCommon, {
                                                  Row(0x6F0000).Sub(1),
                                                  Row(0x6F0001).Sub(2),
                                                  Row(0x6F0005).Sub(4),
                                                  Row(0x6F0006).Sub(3),
                                                  Row(0x6F0007).Sub(3).Bits(0, 0),
                                                  Row(0x6F0008).Sub(3).Bits(1, 1),
                                                  Row(0x6F0009).Sub(3).Bits(2, 2),
                                                  Row(0x6F000A).Sub(3).Bits(3, 3),
                                                  Row(0x6F000B).Sub(3).Bits(4, 4),
                                                  Row(0x6F000C).Sub(3).Bits(5, 5),
                                                  Row(0x6F000D).Sub(3).Bits(6, 6),
                                                  Row(0x6F000E).Sub(3).Bits(7, 7),
                                              });

// Each entry holds from its level up to the next one, so level 48 uses the layout of 47.
constexpr LayoutLevel kLevels[] = {{47, kLevel47}, {49, kLevel49}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
    .marksProjectModified = false,
});

}  // namespace motion_engine_status
}  // namespace

CMotionEngineStatus::CMotionEngineStatus() : CParameterData(motion_engine_status::kTables) {}

CMotionEngineStatus::~CMotionEngineStatus() = default;
