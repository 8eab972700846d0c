#pragma once

#include "app/model/RecordFields.h"

#include <cstdint>
#include <tuple>

namespace qvx_drive {

// The current loop. Its first field is the motor type word; the loop's other
// fields join the field list as the transfer that moves them is built.
class CurrentLoopSettings {
public:
    CurrentLoopSettings() = default;
    CurrentLoopSettings(const CurrentLoopSettings&) = delete;
    CurrentLoopSettings& operator=(const CurrentLoopSettings&) = delete;

    bool Equals(const CurrentLoopSettings& other) const;
    void CopyFrom(const CurrentLoopSettings& other);

    int32_t GetMotorType() const { return m_motorType; }
    void SetMotorType(int32_t motorType) { m_motorType = motorType; }
    // Bit 2 of the motor type set and its two low bits not both set: 4, 5,
    // 6, 12, 13, 14.
    bool HasMotorTypeBit2() const { return HasBitWithoutBothLowBits(4); }
    // Bit 3 set and the two low bits not both set: 8, 9, 10, 12, 13, 14.
    bool HasMotorTypeBit3() const { return HasBitWithoutBothLowBits(8); }

private:
    static constexpr auto Fields() { return std::tuple{&CurrentLoopSettings::m_motorType}; }

    bool HasBitWithoutBothLowBits(int32_t bit) const
    {
        return m_motorType >= 0 && m_motorType <= 15 && (m_motorType & bit) != 0 && (m_motorType & 3) != 3;
    }

    int32_t m_motorType = 0;
};

inline bool CurrentLoopSettings::Equals(const CurrentLoopSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void CurrentLoopSettings::CopyFrom(const CurrentLoopSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
