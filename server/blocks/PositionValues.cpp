/*
 * Declares the live position signals as signed 32-bit values and lists which of them each firmware
 * level provides. The rows carry no file keys, ranges or scales, since the values are read from
 * the drive and not set.
 */
#include "server/blocks/PositionValues.h"

#include "server/params/ParameterTables.h"

namespace {
namespace position_values {

using B = CPositionValues;

constexpr MemberDecl kMembers[] = {
    {0x3B0000, wire::kS32, wire::kS32, Member<&B::positionMeasured>},
    {0x3B0001, wire::kS32, wire::kS32, Member<&B::positionTarget>},
    {0x3B0002, wire::kS32, wire::kS32, Member<&B::positionDemand>},
    {0x3B0003, wire::kS32, wire::kS32, Member<&B::positionError>},
    {0x3B0004, wire::kS32, wire::kS32, Member<&B::positionReference>},
    {0x3B0005, wire::kS32, wire::kS32, Member<&B::positionOffset>},
    {0x3B0006, wire::kS32, wire::kS32, Member<&B::positionCaptureValue>},
};

// Access is 1 here, where the blocks with settable values use 3.
constexpr LayoutRow kCommon = Row().Object(0x2012, 0x12).Access(1);

constexpr LayoutRow kFirstFour[] = {
    Row(0x3B0000).PdoMappable().Describe("Position Measured"),
    Row(0x3B0001),
    Row(0x3B0002),
    Row(0x3B0003),
};
// These rows have to stay out of kFirstFour, which level 1 uses unchanged: firmware below level 50
// does not send them.
constexpr LayoutRow kLevel50Rows[] = {Row(0x3B0004), Row(0x3B0005), Row(0x3B0006)};

constexpr auto kLevel1 = MakeLayout(kCommon, kFirstFour);
constexpr auto kLevel50 = MakeLayout(kCommon, JoinRows(kFirstFour, kLevel50Rows));

constexpr LayoutLevel kLevels[] = {{1, kLevel1}, {50, kLevel50}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace position_values
}  // namespace

CPositionValues::CPositionValues() : CParameterData(position_values::kTables) {}
