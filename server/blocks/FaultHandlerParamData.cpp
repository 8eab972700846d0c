#include "server/blocks/FaultHandlerParamData.h"

#include <array>
#include <utility>

#include "server/params/ParameterTables.h"

namespace {

using B = CFaultHandlerParamData;

// Index 0x0C is skipped: the member list runs 0x00..0x0B, then 0x0D..0x39.
constexpr uint32_t IndexOf(std::size_t position) { return position < 0x0C ? position : position + 1; }

template <std::size_t... I>
consteval std::array<MemberDecl, sizeof...(I)> ActionMembers(std::index_sequence<I...>)
{
    return {MemberDecl{0x280000 + IndexOf(I), wire::kU16, wire::kU16, MemberAt<&B::actions>(IndexOf(I))}...};
}

constexpr auto kMembers = ActionMembers(std::make_index_sequence<B::kIndexCount - 1>());

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
});

}  // namespace

CFaultHandlerParamData::CFaultHandlerParamData() : CParameterData(kTables) {}

bool CFaultHandlerParamData::UsesExtendedEventActions() const
{
    for (uint32_t index = 0; index < kIndexCount; ++index) {
        // 0x0C belongs to no code; 0x0D does not count.
        if (index == 0x0C || index == 0x0D)
            continue;
        if (actions[index] >= 8 && actions[index] <= 11)
            return true;
    }
    return false;
}
