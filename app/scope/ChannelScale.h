#pragma once

// The vertical scale of one oscilloscope channel: a ladder of division sizes
// in steps of 1, 2 and 5 over five decade prefixes of the channel's unit, and
// the rung in use. A unit that carries a prefix of its own ("mm", "kN") gets
// a ladder two prefixes below it; "cm" and "cm/s" get a fixed ladder in
// metres. Plain values: copying copies the whole ladder.

#include <cstdint>
#include <string>
#include <vector>

// One rung: `count` units of `prefix` `unit`, where one unit of the prefix is
// `factor` units of the channel's own unit.
struct ScaleStep {
    uint32_t count = 0;
    double factor = 1.0;
    std::string unit;
    char prefix = ' ';
};

class ChannelScale {
public:
    ChannelScale();

    // Rebuilds the ladder for the unit. A plain unit selects the rung of
    // `count` and `prefix` when it has one (else the rung index stays); a
    // prefixed unit and "cm", "cm/s" select rung 17.
    void SetUnit(const std::string& unit, int count, char prefix);
    // The unit only; the ladder stays.
    void SetUnitText(const std::string& unit) { m_unit = unit; }
    std::string GetUnit() const { return m_unit; }

    // "%c%s" of the rung's prefix and unit; empty without a ladder.
    std::string GetUnitText() const;
    // "%u %c%s" of the rung's count, prefix and unit; empty without a ladder.
    std::string GetStepText() const;
    // 1.0 without a ladder.
    double GetStepFactor() const;
    // 0 without a ladder.
    uint32_t GetStepCount() const;
    // Divisions per channel unit: 1 / (count x factor); 1.0 without a ladder.
    double GetGain() const;
    void StepDown();
    void StepUp();

    const std::vector<ScaleStep>& GetSteps() const { return m_steps; }
    int32_t GetStepIndex() const { return m_stepIndex; }

private:
    const ScaleStep* Current() const;
    void AppendDecades(std::size_t firstPrefix, const std::string& unitText);

    std::string m_unit;
    std::vector<ScaleStep> m_steps;
    std::vector<ScaleStep> m_metreSteps;
    std::vector<ScaleStep> m_metrePerSecondSteps;
    int32_t m_stepIndex = 0;
};
