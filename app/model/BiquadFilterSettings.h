#pragma once

#include "app/model/RecordFields.h"

#include <tuple>

namespace qvx_drive {

// The biquad filters of the control loops. A settings record: its fields join the field list
// below as the transfer that moves them is built.
class BiquadFilterSettings {
public:
    BiquadFilterSettings() = default;
    BiquadFilterSettings(const BiquadFilterSettings&) = delete;
    BiquadFilterSettings& operator=(const BiquadFilterSettings&) = delete;

    bool Equals(const BiquadFilterSettings& other) const;
    void CopyFrom(const BiquadFilterSettings& other);

private:
    static constexpr auto Fields() { return std::tuple{}; }
};

inline bool BiquadFilterSettings::Equals(const BiquadFilterSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void BiquadFilterSettings::CopyFrom(const BiquadFilterSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
