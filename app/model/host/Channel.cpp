/*
 * Base part of a descriptor: it compares and copies only the kind.
 */
#include "app/model/host/Channel.h"

namespace qvx_host {

bool Channel::Equals(const Channel& other) const
{
    return kind_ == other.kind_;
}

Channel& Channel::AssignFrom(const Channel& other)
{
    kind_ = other.kind_;
    return *this;
}

}  // namespace qvx_host
