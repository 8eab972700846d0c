#pragma once

#include <array>

namespace qvx_drive {

// Four ratings of one shunt regulator of the power board. For the first
// record, value 0 is the regulator's rated power and value 2 the internal
// shunt resistance.
class ShuntRecord {
public:
    ShuntRecord() = default;

    bool Equals(const ShuntRecord& other) const { return m_values == other.m_values; }
    void CopyFrom(const ShuntRecord& other) { m_values = other.m_values; }

    // Indexes outside 0 to 3 read 0 and are not stored.
    double GetValue(int index) const;
    void SetValue(int index, double value);

private:
    std::array<double, 4> m_values{};
};

}  // namespace qvx_drive
