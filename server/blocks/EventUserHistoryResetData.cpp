/*
 * Ties six reset words to their codes, keys and sub-indices in a single layout, which the
 * constructor passes to the base class.
 */
#include "server/blocks/EventUserHistoryResetData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace event_user_history_reset_data {

using B = CEventUserHistoryResetData;

// The layout below refers to these members by code, so a code changed here has to change there
// too.
constexpr MemberDecl kMembers[] = {
    {0x520000, wire::kU16, wire::kU16, Member<&B::resetActionStatus>},
    {0x520001, wire::kU16, wire::kU16, Member<&B::resetDriveProtection>},
    {0x520002, wire::kU16, wire::kU16, Member<&B::resetSystemProtection>},
    {0x520003, wire::kU16, wire::kU16, Member<&B::resetSystemStatus1>},
    {0x520004, wire::kU16, wire::kU16, Member<&B::resetSystemStatus2>},
    {0x520005, wire::kU16, wire::kU16, Member<&B::resetSystemStatus3>},
};

// The sub-index is the low byte of the code plus 1, so 0x520005 has sub-index 6; the serial index
// 0x69 is the low byte of the object. No row sets a range.
constexpr auto kLayout13 = MakeLayout(Row().Object(0x2069, 0x69).Access(3).Section("Reset Status History Events"),
                                      {
                                          Row(0x520000).Sub(1).Keys("Reset Action Status"),
                                          Row(0x520001).Sub(2).Keys("Reset Drive Protection"),
                                          Row(0x520002).Sub(3).Keys("Reset System Protection"),
                                          Row(0x520003).Sub(4).Keys("Reset System Status 1"),
                                          Row(0x520004).Sub(5).Keys("Reset System Status 2"),
                                          Row(0x520005).Sub(6).Keys("Reset System Status 3"),
                                      });

constexpr LayoutLevel kLevels[] = {{13, kLayout13}};

// hasDefaults is not set here; the starting masks come from the member initialisers in the class.
constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace event_user_history_reset_data
}  // namespace

CEventUserHistoryResetData::CEventUserHistoryResetData() : CParameterData(event_user_history_reset_data::kTables) {}
