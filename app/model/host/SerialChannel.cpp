/*
 * Adds the baud rate to the base comparison and copy, for the derived descriptors to call before
 * handling their own fields.
 */
#include "app/model/host/SerialChannel.h"

namespace qvx_host {

bool SerialChannel::Equals(const Channel& other) const
{
    if (!Channel::Equals(other))
        return false;
    const auto* serial = dynamic_cast<const SerialChannel*>(&other);
    return serial != nullptr && baudRate_ == serial->baudRate_;
}

Channel& SerialChannel::AssignFrom(const Channel& other)
{
    // The qualified call avoids virtual dispatch; a derived override would also compare the fields
    // that are about to be copied.
    if (SerialChannel::Equals(other)) {
        Channel::AssignFrom(other);
        baudRate_ = static_cast<const SerialChannel&>(other).baudRate_;
    }
    return *this;
}

}  // namespace qvx_host
