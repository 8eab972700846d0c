#pragma once

#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSource.h"
#include "app/model/SourceSlotInfo.h"

#include <array>
#include <cstdint>
#include <memory>
#include <tuple>

namespace qvx_drive {

// The drive's two command configurations, the inputs both share (slots 1 to
// 5: current limit, motor temperature, position, velocity and current
// feedback) and the device functions the configuration switches on.
class DriveConfigurationSettings {
public:
    static constexpr int kDeviceFunctions = 17;

    // The three flags set, configurations 0 and 1 with their defaults, shared
    // sources of kind 0, every function off.
    DriveConfigurationSettings();
    DriveConfigurationSettings(const DriveConfigurationSettings&) = delete;
    DriveConfigurationSettings& operator=(const DriveConfigurationSettings&) = delete;
    ~DriveConfigurationSettings();

    // Shared sources, functions, flags and both configurations; the slot tags
    // take no part.
    bool Equals(const DriveConfigurationSettings& other) const;
    // The flags, both configurations, the shared sources and the functions.
    void CopyFrom(const DriveConfigurationSettings& other);

    // Configuration 0 or 1, null for any other number.
    CommandConfiguration* GetConfiguration(int index);
    const CommandConfiguration* GetConfiguration(int index) const;

    // Shared slots 0 to 9 (the shared inputs are 1 to 5); null (ignored,
    // false) outside.
    const ControlSource* GetSource(int slot) const;
    void SetSource(int slot, const ControlSource& source);
    bool SourceEquals(int slot, const ControlSource& source) const;
    // The shared slot's quantity tag, null for an untagged slot.
    const SourceSlotInfo* GetOption(int slot) const;

    // The first slot whose source has the source's kind and index: among the
    // shared sources for a configuration above 1, otherwise among that
    // configuration's; kSourceSlotCount when none matches.
    int FindSourceSlot(const ControlSource& source, int configuration) const;

    // Functions 0 to 16; others read false and are not stored.
    void SetDeviceFlag(int function, bool on);
    bool GetDeviceFlag(int function) const;

    bool IsSecondConfigurationEnabled() const { return m_secondConfigurationEnabled; }
    void SetSecondConfigurationEnabled(bool enabled) { m_secondConfigurationEnabled = enabled; }
    bool IsSecondGainSetEnabled() const { return m_secondGainSetEnabled; }
    void SetSecondGainSetEnabled(bool enabled) { m_secondGainSetEnabled = enabled; }
    bool IsStandAloneMode() const { return m_standAloneMode; }
    void SetStandAloneMode(bool standAlone) { m_standAloneMode = standAlone; }

private:
    static constexpr auto Fields()
    {
        return std::tuple{&DriveConfigurationSettings::m_secondConfigurationEnabled,
                          &DriveConfigurationSettings::m_secondGainSetEnabled,
                          &DriveConfigurationSettings::m_standAloneMode,
                          &DriveConfigurationSettings::m_configurations,
                          &DriveConfigurationSettings::m_sources,
                          &DriveConfigurationSettings::m_deviceFunctions};
    }

    bool m_secondConfigurationEnabled;
    bool m_secondGainSetEnabled;
    bool m_standAloneMode;
    std::array<CommandConfiguration, 2> m_configurations;
    std::array<ControlSource, kSourceSlotCount> m_sources;
    std::array<std::unique_ptr<SourceSlotInfo>, kSourceSlotCount> m_slotTags;
    std::array<uint8_t, kDeviceFunctions> m_deviceFunctions{};
};

}  // namespace qvx_drive
