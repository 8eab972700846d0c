/*
 * Builds the ladder of division sizes for a unit and turns the rung in use into texts, a factor
 * and a gain. SetUnit fills the ladder by decades from a starting prefix or by copying one of two
 * centimetre tables that the constructor builds. The getters go through Current, which yields null
 * when the index has no rung, so they return neutral values until a unit is set. Stepping moves
 * the index and leaves the ladder alone.
 */
#include "app/scope/ChannelScale.h"

#include <array>
#include <string_view>

namespace {

// The prefixes in ascending size.
constexpr std::string_view kPrefixes = "pnum kMGT";
// Nine counts make one decade, so a rung of an appended ladder is 9 x decade + place in this
// table.
constexpr std::array<uint32_t, 9> kCounts = {1, 2, 5, 10, 20, 50, 100, 200, 500};
constexpr std::array<double, 5> kDecadeFactors = {1e-6, 1e-3, 1.0, 1e3, 1e6};
// Five decades upwards from 'u' for a plain unit.
constexpr std::size_t kPlainFirstPrefix = 2;
// In an appended ladder 17 = 9 + 8, the 500 of the second decade: 500 um for "mm". In the
// centimetre ladder 5 + 9 + 3 rungs come before it, so it is 1 cm.
constexpr int32_t kPrefixedStartRung = 17;

constexpr std::array<std::string_view, 17> kPrefixedUnits = {"um",   "mm",   "cm",   "km",   "um/s", "mm/s",
                                                             "cm/s", "km/s", "uN-m", "mN-m", "kN-m", "uNm",
                                                             "mNm",  "kNm",  "uN",   "mN",   "kN"};

bool IsPrefixed(const std::string& unit)
{
    for (std::string_view candidate : kPrefixedUnits) {
        if (candidate == unit)
            return true;
    }
    return false;
}

// The fixed ladder of the centimetre units: factors in centimetres.
std::vector<ScaleStep> MetreLadder(const std::string& unitText)
{
    struct Decade {
        char prefix;
        std::vector<uint32_t> counts;
        double factor;
    };
    // Sizes rise without a repeat: 'm' stops at 5 because 10 mm is the 1 of 'c', and 'c' stops at
    // 50 because 100 cm is the 1 of ' '.
    const Decade decades[] = {
        {'n', {20, 50, 100, 200, 500}, 1e-7},
        {'u', {1, 2, 5, 10, 20, 50, 100, 200, 500}, 1e-4},
        {'m', {1, 2, 5}, 0.1},
        {'c', {1, 2, 5, 10, 20, 50}, 1.0},
        {' ', {1, 2, 5, 10, 20, 50, 100, 200, 500}, 100.0},
        {'k', {1, 2, 5, 10, 20, 50, 100, 200, 500}, 1e5},
        {'M', {1, 2, 5}, 1e8},
    };
    std::vector<ScaleStep> steps;
    for (const Decade& decade : decades) {
        for (uint32_t count : decade.counts)
            steps.push_back({count, decade.factor, unitText, decade.prefix});
    }
    return steps;
}

}  // namespace

ChannelScale::ChannelScale() : m_metreSteps(MetreLadder("m")), m_metrePerSecondSteps(MetreLadder("m/s")) {}

// Reads five prefixes from firstPrefix on, so firstPrefix must be at most 4; the largest one
// passed is 3, for 'k'.
void ChannelScale::AppendDecades(std::size_t firstPrefix, const std::string& unitText)
{
    for (std::size_t decade = 0; decade < kDecadeFactors.size(); ++decade) {
        const char prefix = kPrefixes[firstPrefix + decade];
        for (uint32_t count : kCounts)
            m_steps.push_back({count, kDecadeFactors[decade], unitText, prefix});
    }
}

void ChannelScale::SetUnit(const std::string& unit, int count, char prefix)
{
    m_steps.clear();
    m_unit = unit;
    if (!IsPrefixed(unit)) {
        AppendDecades(kPlainFirstPrefix, unit);
        for (std::size_t i = 0; i < m_steps.size(); ++i) {
            // For example 200 with 'm' selects rung 9 + 7 = 16. The cast keeps a negative count
            // from matching a large unsigned one.
            if (m_steps[i].prefix == prefix && static_cast<int64_t>(m_steps[i].count) == count)
                m_stepIndex = static_cast<int32_t>(i);
        }
        return;
    }
    if (unit == "cm/s") {
        m_steps = m_metrePerSecondSteps;
    } else if (unit == "cm") {
        m_steps = m_metreSteps;
    } else {
        // Two prefixes below the unit's own; every prefixed unit but the
        // centimetre ones starts with 'u', 'm' or 'k'.
        const std::size_t own = kPrefixes.find(unit[0]);
        // For "kN" the place of 'k' is 5, so the ladder starts at 3 with 1 mN, which is 1e-6 kN.
        AppendDecades(own - 2, unit.substr(1));
    }
    m_stepIndex = kPrefixedStartRung;
}

const ScaleStep* ChannelScale::Current() const
{
    if (m_stepIndex < 0 || static_cast<std::size_t>(m_stepIndex) >= m_steps.size())
        return nullptr;
    return &m_steps[static_cast<std::size_t>(m_stepIndex)];
}

std::string ChannelScale::GetUnitText() const
{
    const ScaleStep* step = Current();
    return step == nullptr ? std::string() : std::string(1, step->prefix) + step->unit;
}

std::string ChannelScale::GetStepText() const
{
    const ScaleStep* step = Current();
    return step == nullptr ? std::string()
                           : std::to_string(step->count) + " " + std::string(1, step->prefix) + step->unit;
}

double ChannelScale::GetStepFactor() const
{
    const ScaleStep* step = Current();
    return step == nullptr ? 1.0 : step->factor;
}

uint32_t ChannelScale::GetStepCount() const
{
    const ScaleStep* step = Current();
    return step == nullptr ? 0 : step->count;
}

double ChannelScale::GetGain() const
{
    const ScaleStep* step = Current();
    if (step == nullptr || step->count == 0 || step->factor == 0.0)
        return 1.0;
    // A rung of 200 with factor 1e-3 gives 1 / 0.2 = 5 divisions per unit.
    return 1.0 / (static_cast<double>(step->count) * step->factor);
}

void ChannelScale::StepDown()
{
    if (m_stepIndex > 0)
        --m_stepIndex;
}

void ChannelScale::StepUp()
{
    // Compared as signed numbers; an empty ladder leaves the index where it is.
    if (m_stepIndex + 1 < static_cast<int32_t>(m_steps.size()))
        ++m_stepIndex;
}
