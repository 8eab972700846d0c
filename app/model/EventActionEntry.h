#pragma once

#include "app/model/RecordFields.h"

#include <array>
#include <cstdint>
#include <tuple>

namespace qvx_drive {

// The action the drive takes on one event, the actions it allows, which of
// the event's parameters exist, and the event's times and recoveries.
class EventActionEntry {
public:
    static constexpr int kColumnCount = 6;
    static constexpr uint32_t kAllActions = 0x3FFFF;

    EventActionEntry() = default;
    EventActionEntry(const EventActionEntry&) = delete;
    EventActionEntry& operator=(const EventActionEntry&) = delete;

    bool Equals(const EventActionEntry& other) const;
    void CopyFrom(const EventActionEntry& other);

    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }

    int32_t GetAction() const { return m_action; }
    // Selects the action when the allowed-actions mask has its bit; any other
    // action, including one outside 0 to 31, leaves the action as it was.
    void SetAction(int32_t action)
    {
        if (IsActionAllowed(action))
            m_action = action;
    }
    bool IsActionAllowed(int32_t action) const
    {
        return action >= 0 && action <= 31 && ((m_allowedActions >> action) & 1u) != 0;
    }
    uint32_t GetAllowedActions() const { return m_allowedActions; }
    void SetAllowedActions(uint32_t mask) { m_allowedActions = mask; }

    // Whether the parameter of a column (0 to 5) exists for this event;
    // false outside the columns, where setting is ignored.
    bool GetOptionByte(int column) const { return column >= 0 && column < kColumnCount && m_available[column]; }
    void SetOptionByte(int column, bool available)
    {
        if (column >= 0 && column < kColumnCount)
            m_available[column] = available;
    }

    bool GetResponseTimeFlag() const { return m_responseTimeFlag; }
    void SetResponseTimeFlag(bool value) { m_responseTimeFlag = value; }
    // The response time matters only for the actions that wait for it.
    bool UsesResponseTime() const
    {
        switch (m_action) {
        case 1:
        case 4:
        case 8:
        case 9:
        case 10:
        case 11:
            return m_responseTimeFlag;
        default:
            return false;
        }
    }
    bool GetStatusBit14() const { return m_statusBit14; }
    void SetStatusBit14(bool value) { m_statusBit14 = value; }
    bool GetStatusBit15() const { return m_statusBit15; }
    void SetStatusBit15(bool value) { m_statusBit15 = value; }
    // Seconds.
    double GetResponseTime() const { return m_responseTime; }
    void SetResponseTime(double value) { m_responseTime = value; }
    double GetTimeoutWindow() const { return m_timeoutWindow; }
    void SetTimeoutWindow(double value) { m_timeoutWindow = value; }
    double GetRecoveryTime() const { return m_recoveryTime; }
    void SetRecoveryTime(double value) { m_recoveryTime = value; }
    int32_t GetMaximumRecoveries() const { return m_maximumRecoveries; }
    void SetMaximumRecoveries(int32_t value) { m_maximumRecoveries = value; }

private:
    static constexpr auto Fields()
    {
        return std::tuple{&EventActionEntry::m_index,
                          &EventActionEntry::m_available,
                          &EventActionEntry::m_allowedActions,
                          &EventActionEntry::m_action,
                          &EventActionEntry::m_responseTimeFlag,
                          &EventActionEntry::m_statusBit14,
                          &EventActionEntry::m_statusBit15,
                          &EventActionEntry::m_responseTime,
                          &EventActionEntry::m_timeoutWindow,
                          &EventActionEntry::m_recoveryTime,
                          &EventActionEntry::m_maximumRecoveries};
    }

    int32_t m_index = 0;
    std::array<bool, kColumnCount> m_available{};
    uint32_t m_allowedActions = kAllActions;
    int32_t m_action = 0;
    bool m_responseTimeFlag = false;
    bool m_statusBit14 = false;
    bool m_statusBit15 = false;
    double m_responseTime = 0.0;
    double m_timeoutWindow = 0.0;
    double m_recoveryTime = 0.0;
    int32_t m_maximumRecoveries = 0;
};

inline bool EventActionEntry::Equals(const EventActionEntry& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void EventActionEntry::CopyFrom(const EventActionEntry& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
