#pragma once

#include "app/model/RecordFields.h"

#include <cstdint>
#include <string_view>
#include <tuple>

namespace qvx_drive {

// The motion engine's state as the drive reports it: three control-board
// values, the engine word in two parts, two engine values and the status.
class MotionEngineSettings {
public:
    MotionEngineSettings() = default;
    MotionEngineSettings(const MotionEngineSettings&) = delete;
    MotionEngineSettings& operator=(const MotionEngineSettings&) = delete;

    bool Equals(const MotionEngineSettings& other) const;
    void CopyFrom(const MotionEngineSettings& other);

    // The text the program shows for the status; empty for a status outside
    // 0 to 15.
    static std::string_view GetStatusText(int32_t status);
    std::string_view GetStatusText() const { return GetStatusText(m_status); }

    // Ready or bad program.
    bool IsIdle() const { return m_status == 1 || m_status == 4; }
    bool IsExecuting() const { return m_status == 2; }
    // Single step or break point.
    bool IsPaused() const { return m_status == 12 || m_status == 13; }
    // Stopped by a fault of the program, its parameters, its functions, the
    // homing or the bridge.
    bool IsStopped() const;
    // The engine word's high part is 0.
    bool HasNoError() const { return m_engineWordHigh == 0; }

    int32_t GetBoardByte16() const { return m_boardByte16; }
    void SetBoardByte16(int32_t value) { m_boardByte16 = value; }
    int32_t GetBoardByte17() const { return m_boardByte17; }
    void SetBoardByte17(int32_t value) { m_boardByte17 = value; }
    int32_t GetBoardValue18() const { return m_boardValue18; }
    void SetBoardValue18(int32_t value) { m_boardValue18 = value; }
    int32_t GetEngineWordHigh() const { return m_engineWordHigh; }
    void SetEngineWordHigh(int32_t value) { m_engineWordHigh = value; }
    int32_t GetEngineWordLow() const { return m_engineWordLow; }
    void SetEngineWordLow(int32_t value) { m_engineWordLow = value; }
    int32_t GetEngineValue1() const { return m_engineValue1; }
    void SetEngineValue1(int32_t value) { m_engineValue1 = value; }
    int32_t GetEngineValue6() const { return m_engineValue6; }
    void SetEngineValue6(int32_t value) { m_engineValue6 = value; }
    int32_t GetStatus() const { return m_status; }
    void SetStatus(int32_t value) { m_status = value; }

private:
    static constexpr auto Fields()
    {
        return std::tuple{&MotionEngineSettings::m_boardByte16,   &MotionEngineSettings::m_boardByte17,
                          &MotionEngineSettings::m_boardValue18,  &MotionEngineSettings::m_engineWordHigh,
                          &MotionEngineSettings::m_engineWordLow, &MotionEngineSettings::m_engineValue1,
                          &MotionEngineSettings::m_engineValue6,  &MotionEngineSettings::m_status};
    }

    int32_t m_boardByte16 = 0;
    int32_t m_boardByte17 = 0;
    int32_t m_boardValue18 = 0;
    int32_t m_engineWordHigh = 0;
    int32_t m_engineWordLow = 0;
    int32_t m_engineValue1 = 0;
    int32_t m_engineValue6 = 0;
    int32_t m_status = 0;
};

inline bool MotionEngineSettings::Equals(const MotionEngineSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void MotionEngineSettings::CopyFrom(const MotionEngineSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
