#include "server/blocks/DigitalInputData.h"

#include <array>
#include <utility>

#include "server/params/ParameterTables.h"

namespace {

using B = CDigitalInputData;

template <std::size_t... I>
consteval std::array<MemberDecl, sizeof...(I)> MaskMembers(std::index_sequence<I...>)
{
    return {MemberDecl{0x120000 + static_cast<uint32_t>(I), wire::kU16, wire::kU16, MemberAt<&B::masks>(I)}...};
}

constexpr auto kMembers = MaskMembers(std::make_index_sequence<B::kMaskCount>());

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
});

}  // namespace

CDigitalInputData::CDigitalInputData() : CParameterData(kTables) {}
