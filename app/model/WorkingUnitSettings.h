#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// The units the program shows drive values in. A settings record: its fields join the field list
// below as the transfer that moves them is built.
class WorkingUnitSettings {
public:
    WorkingUnitSettings() = default;
    WorkingUnitSettings(const WorkingUnitSettings&) = delete;
    WorkingUnitSettings& operator=(const WorkingUnitSettings&) = delete;

    bool Equals(const WorkingUnitSettings& other) const;
    void CopyFrom(const WorkingUnitSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
};

inline bool WorkingUnitSettings::Equals(const WorkingUnitSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void WorkingUnitSettings::CopyFrom(const WorkingUnitSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
