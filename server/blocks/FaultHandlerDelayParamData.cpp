#include "server/blocks/FaultHandlerDelayParamData.h"

#include <array>
#include <utility>

#include "server/params/ParameterTables.h"

namespace {

using B = CFaultHandlerDelayParamData;

template <std::size_t... I>
consteval std::array<MemberDecl, sizeof...(I)> DelayMembers(std::index_sequence<I...>)
{
    return {MemberDecl{0x350000 + static_cast<uint32_t>(I), wire::kU16, wire::kU16, MemberAt<&B::delays>(I)}...};
}

constexpr auto kMembers = DelayMembers(std::make_index_sequence<B::kIndexCount>());

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
});

}  // namespace

CFaultHandlerDelayParamData::CFaultHandlerDelayParamData() : CParameterData(kTables) {}
