#pragma once

#include "app/model/Calibration.h"
#include "app/units/Unit.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace qvx_drive {

// One stored unit set: whether it is linear, per quantity (0 position, 1
// velocity, 2 acceleration, 3 torque) an optional calibration, a unit, a
// pre-scale, a scale and a label, and whether the set's custom values are in
// use. Calibrations and units are owned copies.
class UnitDefinition {
public:
    static constexpr int kQuantityCount = 4;

    // Kind 1 is linear, any other kind rotary.
    explicit UnitDefinition(int32_t kind);
    UnitDefinition(const UnitDefinition&) = delete;
    UnitDefinition& operator=(const UnitDefinition&) = delete;

    int32_t GetKind() const { return m_kind; }
    bool IsLinear() const { return m_kind == 1; }

    // Null without one, or outside 0 to 3.
    const Calibration* GetCalibration(int index) const;
    // Replaces the slot's calibration by a copy (null removes it).
    void SetCalibration(int index, const Calibration* calibration);
    const Unit* GetUnit(int index) const;
    // Stores a copy (null removes it).
    void SetUnit(int index, const Unit* unit);
    double GetPreScale(int index) const;
    double GetScale(int index) const;
    // Empty outside 0 to 3.
    const std::string& GetLabel(int index) const;
    void SetLabelAndScales(int index, const std::string& label, double preScale, double scale);

    bool GetCustomValues() const { return m_customValues; }
    void SetCustomValues(bool inUse) { m_customValues = inUse; }

    // The kind, the custom-values flag and, per index, calibrations and units
    // (both absent or equal), pre-scales, scales and labels.
    bool Equals(const UnitDefinition& other) const;
    // The same fields; calibrations as new ones of the other's kind.
    void CopyFrom(const UnitDefinition& other);

private:
    static bool IsIndex(int index) { return index >= 0 && index < kQuantityCount; }

    int32_t m_kind;
    std::array<std::unique_ptr<Calibration>, kQuantityCount> m_calibrations;
    bool m_customValues = false;
    std::array<std::unique_ptr<Unit>, kQuantityCount> m_units;
    std::array<double, kQuantityCount> m_preScales{};
    std::array<double, kQuantityCount> m_scales{};
    std::array<std::string, kQuantityCount> m_labels;
};

}  // namespace qvx_drive
