/*
 * Builds a slider's value table and looks it up in both directions. Values never fall from one
 * position to the next, which the search in PositionOf relies on.
 */
#include "app/editors/LogScaleTable.h"

#include <algorithm>
#include <cmath>

void LogScaleTable::Build(double step, double maximum, int count)
{
    m_usable = false;
    m_count = count >= 0 && count <= kMaxCount ? count : 0;
    m_values.assign(static_cast<std::size_t>(m_count) + 1, 0.0);
    if (!(step > 0.0) || !std::isfinite(step) || !(maximum > step) || !std::isfinite(maximum) || count < 2 ||
        count > kMaxCount) {
        return;
    }
    const double low = std::log10(step);
    const double span = std::log10(maximum) - low;
    for (int p = 1; p <= m_count; ++p) {
        const double exponent = low + (p - 1) * span / (m_count - 1);
        const double gain = std::pow(10.0, exponent);
        // The nearest whole number of steps, halves upward.
        const double steps = std::floor(gain / step + 0.5);
        // With step 1, maximum 10 and count 10, position 2 comes to 1.29 and rounds to 1; the
        // lower bound lifts it to 2, so low positions do not share a value.
        m_values[static_cast<std::size_t>(p)] = std::max(steps * step, p * step);
    }
    m_usable = true;
}

double LogScaleTable::ValueAt(int position) const
{
    if (m_values.empty() || position < 0) {
        return 0.0;
    }
    return m_values[static_cast<std::size_t>(std::min(position, m_count))];
}

int LogScaleTable::PositionOf(double x) const
{
    if (!m_usable || std::isnan(x)) {
        return 0;
    }
    const std::vector<double>& v = m_values;
    const int n = m_count;
    if (x < v[0] || 2 * x < v[0] + v[1]) {
        return 0;
    }
    if (2 * x > v[n - 1] + v[n]) {
        return n;
    }
    const double guess = n * (std::log10(x) - std::log10(v[1])) / (std::log10(v[n]) - std::log10(v[1]));
    // The clamp keeps g - 1 and g + 1 inside the table.
    int g = static_cast<int>(std::clamp(guess, 1.0, static_cast<double>(n - 1)));
    // Walks from the guess to the nearest value: among 0, 1, 3, 10, 32, 100, x = 6 starts at 1 and
    // ends at 2, as 12 lies between 4 and 13.
    for (;;) {
        if (v[g - 1] + v[g] <= 2 * x && 2 * x < v[g] + v[g + 1]) {
            return g;
        }
        if (x < v[g]) {
            if (--g == 0) {
                return 0;
            }
        } else if (++g == n) {
            return n;
        }
    }
}
