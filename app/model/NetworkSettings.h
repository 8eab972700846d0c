#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// The network settings. A settings record: its fields join the field list
// below as the transfer that moves them is built.
class NetworkSettings {
public:
    NetworkSettings() = default;
    NetworkSettings(const NetworkSettings&) = delete;
    NetworkSettings& operator=(const NetworkSettings&) = delete;

    bool Equals(const NetworkSettings& other) const;
    void CopyFrom(const NetworkSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
};

inline bool NetworkSettings::Equals(const NetworkSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void NetworkSettings::CopyFrom(const NetworkSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
