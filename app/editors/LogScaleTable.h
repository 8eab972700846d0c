#pragma once

// The value table of a logarithmic gain slider: slider positions 0 to n, each
// with the gain it stands for, spaced logarithmically from the parameter's
// resolution up to its maximum. Position 0 is always 0; every other value is
// a whole number of resolution steps, at least position x step.

#include <cstdint>
#include <vector>

class LogScaleTable {
public:
    // The most slider positions a table holds; a larger count builds none.
    static constexpr int kMaxCount = 100000;

    LogScaleTable() = default;

    // Refills the table for positions 0 to count. A step that is not positive,
    // a maximum not above the step (or not finite) and a count below 2 or
    // above kMaxCount give a table of zeros (count 0 for a count out of that
    // range).
    void Build(double step, double maximum, int count);
    // 0 below position 0, the last value above the last position.
    double ValueAt(int position) const;
    // The position whose value is nearest (a value on a midpoint belongs to
    // the upper position); 0 for zero, negative and not-a-number values and
    // for a table of zeros.
    int PositionOf(double value) const;
    int GetCount() const { return m_count; }

private:
    std::vector<double> m_values;
    int32_t m_count = 0;
    bool m_usable = false;
};
