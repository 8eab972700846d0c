/*
 * Holds the jog values as a record of one count and seven doubles, read and set singly but
 * compared and copied as a whole. Equals and CopyFrom pass the member list from Fields() to the
 * RecordFields helpers, so that list decides what takes part. The setters store what they are
 * given, without a range check and without touching the other values.
 */
#pragma once

#include "app/model/RecordFields.h"

#include <cstdint>
#include <tuple>

namespace qvx_drive {

// Jogging: two or four jog speeds, the acceleration, deceleration and jerk.
class JoggingSettings {
public:
    JoggingSettings() = default;
    JoggingSettings(const JoggingSettings&) = delete;
    JoggingSettings& operator=(const JoggingSettings&) = delete;

    bool Equals(const JoggingSettings& other) const;
    void CopyFrom(const JoggingSettings& other);

    // 4 when the drive offers speeds 2 and 3, else 2.
    int32_t GetJogSpeedCount() const { return m_jogSpeedCount; }
    // Changes the count alone: speeds 2 and 3 keep their values when it drops from 4 to 2, and
    // they still take part in Equals and CopyFrom.
    void SetJogSpeedCount(int32_t value) { m_jogSpeedCount = value; }
    double GetJogSpeed0() const { return m_jogSpeed0; }
    void SetJogSpeed0(double value) { m_jogSpeed0 = value; }
    double GetJogSpeed1() const { return m_jogSpeed1; }
    void SetJogSpeed1(double value) { m_jogSpeed1 = value; }
    double GetJogSpeed2() const { return m_jogSpeed2; }
    void SetJogSpeed2(double value) { m_jogSpeed2 = value; }
    double GetJogSpeed3() const { return m_jogSpeed3; }
    void SetJogSpeed3(double value) { m_jogSpeed3 = value; }
    double GetJogAcceleration() const { return m_jogAcceleration; }
    void SetJogAcceleration(double value) { m_jogAcceleration = value; }
    double GetJogDeceleration() const { return m_jogDeceleration; }
    void SetJogDeceleration(double value) { m_jogDeceleration = value; }
    double GetJogJerk() const { return m_jogJerk; }
    void SetJogJerk(double value) { m_jogJerk = value; }

private:
    // A new member must be listed here too, or Equals and CopyFrom pass over it without a compile
    // error.
    static constexpr auto Fields()
    {
        return std::tuple{&JoggingSettings::m_jogSpeedCount,   &JoggingSettings::m_jogSpeed0,
                          &JoggingSettings::m_jogSpeed1,       &JoggingSettings::m_jogSpeed2,
                          &JoggingSettings::m_jogSpeed3,       &JoggingSettings::m_jogAcceleration,
                          &JoggingSettings::m_jogDeceleration, &JoggingSettings::m_jogJerk};
    }

    int32_t m_jogSpeedCount = 2;
    double m_jogSpeed0 = 0.0;
    double m_jogSpeed1 = 0.0;
    double m_jogSpeed2 = 0.0;
    double m_jogSpeed3 = 0.0;
    double m_jogAcceleration = 0.0;
    double m_jogDeceleration = 0.0;
    double m_jogJerk = 0.0;
};

// Defined below the class because a call to Fields() needs its deduced return type, which is known
// only once its body has been compiled.
inline bool JoggingSettings::Equals(const JoggingSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void JoggingSettings::CopyFrom(const JoggingSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
