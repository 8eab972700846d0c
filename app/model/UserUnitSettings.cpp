/*
 * Manages the two owned unit sets and a borrowed temperature unit. A set stays null until
 * ResetDefinition or CopyFrom creates it, so callers of GetDefinition must test for null.
 */
#include "app/model/UserUnitSettings.h"

#include "app/units/UnitRegistry.h"

namespace qvx_drive {

namespace {

constexpr int kCelsiusUnitId = 9;

}  // namespace

UserUnitSettings::UserUnitSettings() : m_temperatureUnit(UnitRegistry::Instance().GetUnit(kCelsiusUnitId)) {}

UnitDefinition* UserUnitSettings::GetDefinition(int set)
{
    return IsSet(set) ? m_definitions[static_cast<std::size_t>(set)].get() : nullptr;
}

const UnitDefinition* UserUnitSettings::GetDefinition(int set) const
{
    return IsSet(set) ? m_definitions[static_cast<std::size_t>(set)].get() : nullptr;
}

void UserUnitSettings::ResetDefinition(int set, int32_t kind)
{
    // Destroys the previous definition, so pointers obtained earlier from GetDefinition for this
    // set become invalid.
    if (IsSet(set))
        m_definitions[static_cast<std::size_t>(set)] = std::make_unique<UnitDefinition>(kind);
}

bool UserUnitSettings::Equals(const UserUnitSettings& other) const
{
    // Compares addresses: two units with equal contents but different objects count as different.
    if (m_temperatureUnit != other.m_temperatureUnit)
        return false;
    for (std::size_t set = 0; set < kSetCount; ++set) {
        const UnitDefinition* mine = m_definitions[set].get();
        const UnitDefinition* theirs = other.m_definitions[set].get();
        if (mine == nullptr || theirs == nullptr) {
            // At least one pointer is null here, so they match only when both are.
            if (mine != theirs)
                return false;
        } else if (!mine->Equals(*theirs)) {
            return false;
        }
    }
    return true;
}

void UserUnitSettings::CopyFrom(const UserUnitSettings& other)
{
    if (&other == this)
        return;
    m_temperatureUnit = other.m_temperatureUnit;
    for (std::size_t set = 0; set < kSetCount; ++set) {
        const UnitDefinition* theirs = other.m_definitions[set].get();
        if (theirs == nullptr) {
            m_definitions[set].reset();
            continue;
        }
        if (m_definitions[set] == nullptr)
            m_definitions[set] = std::make_unique<UnitDefinition>(theirs->GetKind());
        // This overwrites the kind too, so an existing definition is reused whatever its kind, and
        // pointers to it stay valid.
        m_definitions[set]->CopyFrom(*theirs);
    }
}

}  // namespace qvx_drive
