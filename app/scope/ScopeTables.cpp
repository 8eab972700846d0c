/*
 * Both accessors return a function-local static by reference, built on first use; the factors are
 * read-only, while a changed preset keeps its changes until the program ends.
 */
#include "app/scope/ScopeTables.h"

const std::map<char, double>& SiPrefixFactors()
{
    static const std::map<char, double> factors{
        {'u', 1e-6}, {'m', 0.001}, {' ', 1.0}, {'k', 1000.0}, {'M', 1000000.0},
    };
    return factors;
}

std::array<ScopePreset, ScopePresetCount>& ScopePresets()
{
    static std::array<ScopePreset, ScopePresetCount> presets{{
        {75, "0", 0, 0, "Current", 1, 0, {}},
        {1, "0", 0, 0, "Velocity", 4, 0, {}},
        {48, "0", 0, 0, "Position", 4, 0, {}},
    }};
    return presets;
}
