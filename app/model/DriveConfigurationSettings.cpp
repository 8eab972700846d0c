/*
 * Holds what the two command configurations share and answers lookups by slot, configuration or
 * function number. The numbered accessors test the range before they index an array, so a number
 * outside it gives null or false, or leaves the state alone. Equality and copying both walk the
 * member list from Fields(), so they agree on which members count. FindSourceSlot searches either
 * the shared sources or one configuration's own, depending on the configuration number.
 */
#include "app/model/DriveConfigurationSettings.h"

#include "app/model/RecordFields.h"

namespace qvx_drive {

namespace {

bool IsSlot(int slot)
{
    return slot >= 0 && slot < kSourceSlotCount;
}

}  // namespace

DriveConfigurationSettings::DriveConfigurationSettings()
    : m_secondConfigurationEnabled(true),
      m_secondGainSetEnabled(true),
      m_standAloneMode(true),
      m_configurations{CommandConfiguration(0), CommandConfiguration(1)}
{
    for (ControlSource& source : m_sources)
        source = ControlSource(kSourceNone, 0);
    // Slots without an entry here keep a null tag, which is what GetOption then returns. The
    // constructor builds the same tags for every object, so copying can leave them out.
    const std::pair<int32_t, int32_t> tags[] = {{kSlotCurrentLimitInput, kQuantityCurrent},
                                                {kSlotMotorTemperatureInput, kQuantityTemperature},
                                                {kSlotPositionFeedback, kQuantityPosition},
                                                {kSlotVelocityFeedback, kQuantityVelocity},
                                                {kSlotCurrentFeedback, kQuantityCurrent}};
    for (const auto& [slot, quantity] : tags)
        m_slotTags[static_cast<std::size_t>(slot)] = std::make_unique<SourceSlotInfo>(SourceSlotInfo{slot, quantity});
}

DriveConfigurationSettings::~DriveConfigurationSettings() = default;

bool DriveConfigurationSettings::Equals(const DriveConfigurationSettings& other) const
{
    // A new member takes part in comparison and copying only once it is listed in Fields().
    return RecordEquals(*this, other, Fields());
}

void DriveConfigurationSettings::CopyFrom(const DriveConfigurationSettings& other)
{
    RecordCopy(*this, other, Fields());
}

CommandConfiguration* DriveConfigurationSettings::GetConfiguration(int index)
{
    // Casting const away is valid because this overload runs on a non-const object.
    return const_cast<CommandConfiguration*>(
        static_cast<const DriveConfigurationSettings*>(this)->GetConfiguration(index));
}

const CommandConfiguration* DriveConfigurationSettings::GetConfiguration(int index) const
{
    if (index < 0 || index > 1)
        return nullptr;
    return &m_configurations[static_cast<std::size_t>(index)];
}

const ControlSource* DriveConfigurationSettings::GetSource(int slot) const
{
    return IsSlot(slot) ? &m_sources[static_cast<std::size_t>(slot)] : nullptr;
}

void DriveConfigurationSettings::SetSource(int slot, const ControlSource& source)
{
    if (IsSlot(slot))
        m_sources[static_cast<std::size_t>(slot)] = source;
}

bool DriveConfigurationSettings::SourceEquals(int slot, const ControlSource& source) const
{
    return IsSlot(slot) && m_sources[static_cast<std::size_t>(slot)].Equals(source);
}

const SourceSlotInfo* DriveConfigurationSettings::GetOption(int slot) const
{
    return IsSlot(slot) ? m_slotTags[static_cast<std::size_t>(slot)].get() : nullptr;
}

int DriveConfigurationSettings::FindSourceSlot(const ControlSource& source, int configuration) const
{
    // Must come before the loop, where a negative number would become a huge array index. The
    // result is one past the last slot, so callers compare it with kSourceSlotCount before using
    // it as a slot.
    if (configuration < 0)
        return kSourceSlotCount;
    for (int slot = 0; slot < kSourceSlotCount; ++slot) {
        // With configuration 1 this reads m_configurations[1]; with 2 or more it reads the shared
        // sources.
        const bool found = configuration > 1
                               ? SourceEquals(slot, source)
                               : m_configurations[static_cast<std::size_t>(configuration)].SourceEquals(slot, source);
        if (found)
            return slot;
    }
    return kSourceSlotCount;
}

void DriveConfigurationSettings::SetDeviceFlag(int function, bool on)
{
    if (function >= 0 && function < kDeviceFunctions)
        m_deviceFunctions[static_cast<std::size_t>(function)] = on ? 1 : 0;
}

bool DriveConfigurationSettings::GetDeviceFlag(int function) const
{
    return function >= 0 && function < kDeviceFunctions && m_deviceFunctions[static_cast<std::size_t>(function)] != 0;
}

}  // namespace qvx_drive
