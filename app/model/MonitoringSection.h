/*
 * Gathers the drive's monitoring records under one owner and works out which events are active.
 * The records are created with the section, and callers read and change them in place through the
 * references it returns. CollectActiveEvents is the one method that combines records: it matches
 * each event's configured action with its current status.
 */
#pragma once

#include "app/model/CurrentIndicationSettings.h"
#include "app/model/EventActionSettings.h"
#include "app/model/EventSettings.h"
#include "app/model/PositionIndicationSettings.h"
#include "app/model/SignalSettings.h"
#include "app/model/TemperatureIndicationSettings.h"
#include "app/model/TraceSettings.h"
#include "app/model/VelocityIndicationSettings.h"
#include "app/model/VoltageIndicationSettings.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qvx_drive {

// The indications, events, scope signals and trace.
// It owns each record, made in this order with its defaults.
class MonitoringSection {
public:
    MonitoringSection() = default;
    // With copying deleted there is no implicit move either, so the pointers stay filled for the
    // section's whole life and the getters need no null check.
    MonitoringSection(const MonitoringSection&) = delete;
    MonitoringSection& operator=(const MonitoringSection&) = delete;

    // The reference stays valid as long as the section lives, since no method replaces a record.
    // The same holds for the other getters.
    CurrentIndicationSettings& GetCurrentIndication() { return *m_currentIndication; }
    // The const overloads return const records because unique_ptr alone would still allow changes
    // through a const section.
    const CurrentIndicationSettings& GetCurrentIndication() const { return *m_currentIndication; }
    EventActionSettings& GetEventActions() { return *m_eventActions; }
    const EventActionSettings& GetEventActions() const { return *m_eventActions; }
    EventSettings& GetEvents() { return *m_events; }
    const EventSettings& GetEvents() const { return *m_events; }
    PositionIndicationSettings& GetPositionIndication() { return *m_positionIndication; }
    const PositionIndicationSettings& GetPositionIndication() const { return *m_positionIndication; }
    SignalSettings& GetSignals() { return *m_signals; }
    const SignalSettings& GetSignals() const { return *m_signals; }
    TemperatureIndicationSettings& GetTemperatureIndication() { return *m_temperatureIndication; }
    const TemperatureIndicationSettings& GetTemperatureIndication() const { return *m_temperatureIndication; }
    TraceSettings& GetTrace() { return *m_trace; }
    const TraceSettings& GetTrace() const { return *m_trace; }
    VelocityIndicationSettings& GetVelocityIndication() { return *m_velocityIndication; }
    const VelocityIndicationSettings& GetVelocityIndication() const { return *m_velocityIndication; }
    VoltageIndicationSettings& GetVoltageIndication() { return *m_voltageIndication; }
    const VoltageIndicationSettings& GetVoltageIndication() const { return *m_voltageIndication; }

    // The events 0 to 79, ascending, that have an action and are active now.
    void CollectActiveEvents(std::vector<int32_t>& out) const
    {
        // Cleared first, so a reused vector holds only this call's result and is empty when
        // nothing is active.
        out.clear();
        // The event number indexes both tables, and counting upward is what keeps the result
        // ascending.
        for (int event = 0; event < EventActionSettings::kEventCount; ++event) {
            const EventActionEntry* action = m_eventActions->GetEntry(event);
            const EventStatusEntry* status = m_events->GetEntry(event);
            // The null tests must come before the calls on the entries. If event 3 has action 2
            // and is active, event 5 is active with action 0, and event 7 has action 1 but is
            // inactive, only 3 is added.
            if (action != nullptr && status != nullptr && action->GetAction() != 0 && status->GetActive())
                out.push_back(event);
        }
    }

private:
    // Members are initialised in the order they are declared and destroyed in reverse, so moving a
    // line changes both orders.
    std::unique_ptr<CurrentIndicationSettings> m_currentIndication = std::make_unique<CurrentIndicationSettings>();
    std::unique_ptr<EventActionSettings> m_eventActions = std::make_unique<EventActionSettings>();
    std::unique_ptr<EventSettings> m_events = std::make_unique<EventSettings>();
    std::unique_ptr<PositionIndicationSettings> m_positionIndication = std::make_unique<PositionIndicationSettings>();
    std::unique_ptr<SignalSettings> m_signals = std::make_unique<SignalSettings>();
    std::unique_ptr<TemperatureIndicationSettings> m_temperatureIndication =
        std::make_unique<TemperatureIndicationSettings>();
    std::unique_ptr<TraceSettings> m_trace = std::make_unique<TraceSettings>();
    std::unique_ptr<VelocityIndicationSettings> m_velocityIndication = std::make_unique<VelocityIndicationSettings>();
    std::unique_ptr<VoltageIndicationSettings> m_voltageIndication = std::make_unique<VoltageIndicationSettings>();
};

}  // namespace qvx_drive
