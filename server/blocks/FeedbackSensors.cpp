/*
 * Binds four sensor readings to the sub-indices of one drive object through constant tables:
 * member declarations, one layout and one level list. The constructor hands the finished tables to
 * the base class, and the class adds no behaviour of its own here.
 */
#include "server/blocks/FeedbackSensors.h"

#include "server/params/ParameterTables.h"

namespace {
namespace feedback_sensors {

using B = CFeedbackSensors;

constexpr MemberDecl kMembers[] = {
    {0x80000, wire::kS32, wire::kS32, Member<&B::primaryFeedbackPosition>},
    {0x80001, wire::kU16, wire::kU16, Member<&B::hallState>},
    {0x80002, wire::kS32, wire::kS32, Member<&B::synchronizationError>},
    {0x80003, wire::kU32, wire::kU32, Member<&B::fourthFeedbackReading>},
};

// Rows stand in id order while Sub gives the place in the object: sub-indices 1 to 4 are ids
// 0x80000, 0x80003, 0x80002 and 0x80001. A row's position must not be taken for its sub-index.
constexpr auto kLayout = MakeLayout(Row().Object(0x200E, 0x0E).Access(1).Scale(1.0).Unit(1), {
                                                                                                 Row(0x80000).Sub(1),
                                                                                                 Row(0x80001).Sub(4),
                                                                                                 Row(0x80002).Sub(3),
                                                                                                 Row(0x80003).Sub(2),
                                                                                             });

constexpr LayoutLevel kLevels[] = {{1, kLayout}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace feedback_sensors
}  // namespace

CFeedbackSensors::CFeedbackSensors() : CParameterData(feedback_sensors::kTables) {}
