#pragma once

// Bit views of a signed integer member. A signed value whose single bits
// are also addressable (member type 9) is one object seen two ways: as its
// own signed value, and through its bit views as the unsigned word of the
// same width, which may alias it. SignedWordBits<&Block::member> is the
// member reference the bit views bind to.

#include <cstdint>

#include "server/params/ParameterDescriptors.h"

namespace signed_word_detail {

template <class>
struct Owner;
template <class C>
struct Owner<int32_t C::*> {
    using Block = C;
};

template <auto M>
void* Locate(CParameterData& block)
{
    using Block = typename Owner<decltype(M)>::Block;
    return &(static_cast<Block&>(block).*M);
}

}  // namespace signed_word_detail

template <auto M>
inline constexpr MemberRef SignedWordBits{MemberKind::Uint32, &signed_word_detail::Locate<M>, 0};
