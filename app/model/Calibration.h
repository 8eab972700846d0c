#pragma once

#include "app/units/Unit.h"

#include <array>
#include <cstdint>
#include <memory>

namespace qvx_drive {

enum CalibrationKind : int32_t {
    kCalibrationGearing = 0,
    kCalibrationLinear = 1,
    kCalibrationLinearDeadband = 2,
};

// Directions of Calibration::Apply.
enum CalibrationDirection : int {
    kCalibrationForward = 0,  // raw value to engineering value
    kCalibrationInverse = 1,  // engineering value to raw value
};

// Turns a raw value into an engineering value and back. It owns copies of
// its input unit (index 0) and output unit (index 1); either may be absent.
// A division by zero yields 0.
class Calibration {
public:
    Calibration(const Calibration&) = delete;
    Calibration& operator=(const Calibration&) = delete;
    virtual ~Calibration() = default;

    int32_t GetKind() const { return m_kind; }

    // Same kind, each unit absent in both or equal in both, and (in the
    // concrete classes) the same values.
    virtual bool Equals(const Calibration& other) const;
    // Only between calibrations of one kind: the units (created, assigned or
    // deleted as the other has them) and the values. Other kinds: nothing.
    virtual void CopyFrom(const Calibration& other);
    // Direction kCalibrationForward, or any other value for the inverse.
    virtual double Apply(double value, int direction) const = 0;

    // Stores a copy of the unit (null deletes it); indexes other than 0 and 1
    // are ignored.
    virtual void SetUnit(int index, const Unit* unit);
    virtual const Unit* GetUnit(int index) const;
    bool HasUnit(int index) const { return GetUnit(index) != nullptr; }

protected:
    explicit Calibration(int32_t kind);

private:
    int32_t m_kind;
    std::array<std::unique_ptr<Unit>, 2> m_units;  // input, output
};

// A new calibration of the kind with its defaults, null for an unknown kind.
std::unique_ptr<Calibration> CreateCalibration(int32_t kind);

}  // namespace qvx_drive
