#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// The scope trace configuration. A settings record: its fields join the field list
// below as the transfer that moves them is built.
class TraceSettings {
public:
    TraceSettings() = default;
    TraceSettings(const TraceSettings&) = delete;
    TraceSettings& operator=(const TraceSettings&) = delete;

    bool Equals(const TraceSettings& other) const;
    void CopyFrom(const TraceSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
};

inline bool TraceSettings::Equals(const TraceSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void TraceSettings::CopyFrom(const TraceSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
