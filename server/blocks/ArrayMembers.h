#pragma once

// Member declarations for blocks that keep one value per parameter id in an
// array: ids firstId, firstId + 1, ... bound to elements 0, 1, ... of the
// array member, all of one wire and member type.
//
//     constexpr auto kMembers = ArrayMembers<&CBlock::values, 41>(0x310000, wire::kU16, wire::kU16);

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "server/params/ParameterTables.h"

namespace array_members_detail {

template <auto M, std::size_t... I>
consteval std::array<MemberDecl, sizeof...(I)> Declare(uint32_t firstId, uint32_t wireType, uint32_t memberType,
                                                       std::index_sequence<I...>)
{
    return {MemberDecl{firstId + static_cast<uint32_t>(I), wireType, memberType, MemberAt<M>(I)}...};
}

}  // namespace array_members_detail

template <auto M, std::size_t N>
consteval std::array<MemberDecl, N> ArrayMembers(uint32_t firstId, uint32_t wireType, uint32_t memberType)
{
    return array_members_detail::Declare<M>(firstId, wireType, memberType, std::make_index_sequence<N>());
}
