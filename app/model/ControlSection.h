/*
 * Gathers the control-related records into one object that allocates them all on construction.
 * Apart from the gain sets, which are reached by index and may come back null, each record is
 * handed out by reference. Edits through those references change the section's own records
 * directly, with no setter or notification in between. The pointers are not replaced here, so a
 * reference stays valid for the section's lifetime.
 */
#pragma once

#include "app/model/BiquadFilterSettings.h"
#include "app/model/CurrentLoopSettings.h"
#include "app/model/CurrentStatusSettings.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/LoopGainSet.h"
#include "app/model/PowerBridgeStatusSettings.h"
#include "app/model/StartupOptionsSettings.h"
#include "app/model/StatusWindowSettings.h"

#include <array>
#include <memory>

namespace qvx_drive {

// The loops, filters, drive configuration, the two gain sets, the status
// windows and the start-up options. It owns each record, made in this order
// with its defaults.
class ControlSection {
public:
    // Sizes the array and bounds both GetGainSet overloads, so a change here must be matched in
    // the m_gainSets initializer.
    static constexpr int kGainSetCount = 2;

    ControlSection() = default;
    // The records sit behind unique_ptr, which cannot be copied; contents have to be transferred
    // record by record.
    ControlSection(const ControlSection&) = delete;
    ControlSection& operator=(const ControlSection&) = delete;

    // Gain set 0 or 1, null for any other index.
    LoopGainSet* GetGainSet(int index);
    const LoopGainSet* GetGainSet(int index) const;

    // Accessors come in pairs because unique_ptr does not pass constness on to its target; the
    // const overload is what keeps a const section read-only.
    BiquadFilterSettings& GetBiquadFilters() { return *m_biquadFilters; }
    const BiquadFilterSettings& GetBiquadFilters() const { return *m_biquadFilters; }
    CurrentLoopSettings& GetCurrentLoop() { return *m_currentLoop; }
    const CurrentLoopSettings& GetCurrentLoop() const { return *m_currentLoop; }
    CurrentStatusSettings& GetCurrentStatus() { return *m_currentStatus; }
    const CurrentStatusSettings& GetCurrentStatus() const { return *m_currentStatus; }
    DriveConfigurationSettings& GetDriveConfiguration() { return *m_driveConfiguration; }
    const DriveConfigurationSettings& GetDriveConfiguration() const { return *m_driveConfiguration; }
    // Shares its type with GetVelocityStatus but returns a different object, so the compiler will
    // not catch a mix-up of the two.
    StatusWindowSettings& GetPositionStatus() { return *m_positionStatus; }
    const StatusWindowSettings& GetPositionStatus() const { return *m_positionStatus; }
    PowerBridgeStatusSettings& GetPowerBridgeStatus() { return *m_powerBridgeStatus; }
    const PowerBridgeStatusSettings& GetPowerBridgeStatus() const { return *m_powerBridgeStatus; }
    StartupOptionsSettings& GetStartupOptions() { return *m_startupOptions; }
    const StartupOptionsSettings& GetStartupOptions() const { return *m_startupOptions; }
    StatusWindowSettings& GetVelocityStatus() { return *m_velocityStatus; }
    const StatusWindowSettings& GetVelocityStatus() const { return *m_velocityStatus; }

private:
    std::unique_ptr<BiquadFilterSettings> m_biquadFilters = std::make_unique<BiquadFilterSettings>();
    std::unique_ptr<CurrentLoopSettings> m_currentLoop = std::make_unique<CurrentLoopSettings>();
    std::unique_ptr<CurrentStatusSettings> m_currentStatus = std::make_unique<CurrentStatusSettings>();
    std::unique_ptr<DriveConfigurationSettings> m_driveConfiguration = std::make_unique<DriveConfigurationSettings>();
    // Each set needs its own make_unique: an array element without an initializer would be a null
    // pointer, and GetGainSet would return null for a valid index.
    std::array<std::unique_ptr<LoopGainSet>, kGainSetCount> m_gainSets = {std::make_unique<LoopGainSet>(),
                                                                          std::make_unique<LoopGainSet>()};
    std::unique_ptr<StatusWindowSettings> m_positionStatus = std::make_unique<StatusWindowSettings>();
    std::unique_ptr<PowerBridgeStatusSettings> m_powerBridgeStatus = std::make_unique<PowerBridgeStatusSettings>();
    std::unique_ptr<StartupOptionsSettings> m_startupOptions = std::make_unique<StartupOptionsSettings>();
    std::unique_ptr<StatusWindowSettings> m_velocityStatus = std::make_unique<StatusWindowSettings>();
};

}  // namespace qvx_drive
