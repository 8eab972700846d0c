#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// The temperature indications. A settings record: its fields join the field list
// below as the transfer that moves them is built.
class TemperatureIndicationSettings {
public:
    TemperatureIndicationSettings() = default;
    TemperatureIndicationSettings(const TemperatureIndicationSettings&) = delete;
    TemperatureIndicationSettings& operator=(const TemperatureIndicationSettings&) = delete;

    bool Equals(const TemperatureIndicationSettings& other) const;
    void CopyFrom(const TemperatureIndicationSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
};

inline bool TemperatureIndicationSettings::Equals(const TemperatureIndicationSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void TemperatureIndicationSettings::CopyFrom(const TemperatureIndicationSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
