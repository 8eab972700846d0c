#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// The current indications. A settings record: its fields join the field list
// below as the transfer that moves them is built.
class CurrentIndicationSettings {
public:
    CurrentIndicationSettings() = default;
    CurrentIndicationSettings(const CurrentIndicationSettings&) = delete;
    CurrentIndicationSettings& operator=(const CurrentIndicationSettings&) = delete;

    bool Equals(const CurrentIndicationSettings& other) const;
    void CopyFrom(const CurrentIndicationSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
};

inline bool CurrentIndicationSettings::Equals(const CurrentIndicationSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void CurrentIndicationSettings::CopyFrom(const CurrentIndicationSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
