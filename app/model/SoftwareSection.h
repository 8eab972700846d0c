/*
 * Groups three settings records under one owner and hands them out by reference. The member
 * initialisers create the records and nothing here reseats the pointers, so the getters
 * dereference without a null check and the references hold for as long as the section lives.
 */
#pragma once

#include "app/model/UserParameterSettings.h"
#include "app/model/UserUnitSettings.h"
#include "app/model/WorkingUnitSettings.h"

#include <memory>

namespace qvx_drive {

// The drive model's user parameters and units.
// It owns each record, made in this order with its defaults.
class SoftwareSection {
public:
    SoftwareSection() = default;
    SoftwareSection(const SoftwareSection&) = delete;
    SoftwareSection& operator=(const SoftwareSection&) = delete;

    UserParameterSettings& GetUserParameters() { return *m_userParameters; }
    const UserParameterSettings& GetUserParameters() const { return *m_userParameters; }
    UserUnitSettings& GetUserUnits() { return *m_userUnits; }
    const UserUnitSettings& GetUserUnits() const { return *m_userUnits; }
    WorkingUnitSettings& GetWorkingUnits() { return *m_workingUnits; }
    const WorkingUnitSettings& GetWorkingUnits() const { return *m_workingUnits; }

private:
    // Members are initialised in the order of declaration, so moving one of these lines changes
    // the order of construction.
    std::unique_ptr<UserParameterSettings> m_userParameters = std::make_unique<UserParameterSettings>();
    std::unique_ptr<UserUnitSettings> m_userUnits = std::make_unique<UserUnitSettings>();
    std::unique_ptr<WorkingUnitSettings> m_workingUnits = std::make_unique<WorkingUnitSettings>();
};

}  // namespace qvx_drive
