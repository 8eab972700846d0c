#pragma once

#include "app/model/MotorDynamics.h"
#include "app/units/Unit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

namespace qvx_drive {

// The motor's identity and ratings and its electrical model, chosen by motor
// type. Texts are the drive's single-byte texts.
class MotorSettings {
public:
    // Rotary, commutated, 2 pole pairs per revolution, a permanent-magnet
    // model, no velocity unit.
    MotorSettings();
    MotorSettings(const MotorSettings&) = delete;
    MotorSettings& operator=(const MotorSettings&) = delete;
    ~MotorSettings();

    // Every field equal (the velocity units both absent or equal) and the
    // models equal.
    bool Equals(const MotorSettings& other) const;
    // Every field, the model switched to the other's kind first and then
    // copied, and an own copy of the velocity unit.
    void CopyFrom(const MotorSettings& other);

    // Replaces the model by a new one of kind 0 to 2 that takes the values
    // both kinds share; the kind in place, or any other kind, changes nothing.
    void SetDynamicsKind(int32_t kind);
    int32_t GetDynamicsKind() const { return m_dynamics->GetKind(); }
    // Never null.
    Motor::Dynamics& GetDynamics() { return *m_dynamics; }
    const Motor::Dynamics& GetDynamics() const { return *m_dynamics; }

    // Keeps a copy of the unit; null clears it.
    void SetVelocityUnit(const Unit* unit);
    const Unit* GetVelocityUnit() const { return m_velocityUnit.get(); }

    const std::string& GetManufacturer() const { return m_manufacturer; }
    void SetManufacturer(const std::string& text) { m_manufacturer = text; }
    const std::string& GetModel() const { return m_model; }
    void SetModel(const std::string& text) { m_model = text; }
    int32_t GetLinear() const { return m_linear; }
    void SetLinear(int32_t linear) { m_linear = linear; }
    int32_t GetPitchUnit() const { return m_pitchUnit; }
    void SetPitchUnit(int32_t unitId) { m_pitchUnit = unitId; }
    double GetPoleQuantity() const { return m_poleQuantity; }
    void SetPoleQuantity(double value) { m_poleQuantity = value; }
    int32_t GetCommutated() const { return m_commutated; }
    void SetCommutated(int32_t commutated) { m_commutated = commutated; }
    double GetMaximumCurrent() const { return m_maximumCurrent; }
    void SetMaximumCurrent(double value) { m_maximumCurrent = value; }
    double GetContinuousCurrent() const { return m_continuousCurrent; }
    void SetContinuousCurrent(double value) { m_continuousCurrent = value; }
    double GetMaximumSpeed() const { return m_maximumSpeed; }
    void SetMaximumSpeed(double value) { m_maximumSpeed = value; }
    double GetMaximumTemperature() const { return m_maximumTemperature; }
    void SetMaximumTemperature(double value) { m_maximumTemperature = value; }

private:
    // The fields Equals and CopyFrom treat alike; the model is handled by hand.
    static constexpr auto Fields()
    {
        return std::tuple{&MotorSettings::m_manufacturer,
                          &MotorSettings::m_model,
                          &MotorSettings::m_linear,
                          &MotorSettings::m_pitchUnit,
                          &MotorSettings::m_poleQuantity,
                          &MotorSettings::m_commutated,
                          &MotorSettings::m_maximumCurrent,
                          &MotorSettings::m_continuousCurrent,
                          &MotorSettings::m_maximumSpeed,
                          &MotorSettings::m_velocityUnit,
                          &MotorSettings::m_maximumTemperature};
    }

    std::string m_manufacturer;
    std::string m_model;
    int32_t m_linear;
    int32_t m_pitchUnit;  // unit-registry id of the pole measure
    double m_poleQuantity;
    int32_t m_commutated;
    std::unique_ptr<Motor::Dynamics> m_dynamics;
    double m_maximumCurrent;
    double m_continuousCurrent;
    double m_maximumSpeed;
    std::unique_ptr<Unit> m_velocityUnit;
    double m_maximumTemperature;
};

}  // namespace qvx_drive
