#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// The position loop's gains. A settings record: its fields join the field list
// below as the transfer that moves them is built.
class PositionLoopSettings {
public:
    PositionLoopSettings() = default;
    PositionLoopSettings(const PositionLoopSettings&) = delete;
    PositionLoopSettings& operator=(const PositionLoopSettings&) = delete;

    bool Equals(const PositionLoopSettings& other) const;
    void CopyFrom(const PositionLoopSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
};

inline bool PositionLoopSettings::Equals(const PositionLoopSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void PositionLoopSettings::CopyFrom(const PositionLoopSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
