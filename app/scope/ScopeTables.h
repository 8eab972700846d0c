#pragma once

// Fixed tables of the oscilloscope view and its settings page: the factors of
// the unit prefixes and the three quick-settings presets.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/scope/ScopeChannel.h"

// Factor of each unit prefix letter ('u', 'm', blank, 'k', 'M').
const std::map<char, double>& SiPrefixFactors();

// One quick-settings preset of the oscilloscope view. The saved channels'
// own settings join the record with the scope's channel list.
struct ScopePreset {
    int32_t triggerSource;  // signal id
    std::string triggerLevelText;
    int32_t triggerModeIndex;
    int32_t triggerSlopeIndex;
    std::string name;
    int32_t timeBaseIndex;
    int32_t acquisitionRange;
    std::vector<int32_t> signalIds;      // of the saved channels, in channel-list order
    std::vector<ScopeChannel> channels;  // the saved channels' settings, same order
};

inline constexpr int ScopePresetCount = 3;
// "Current", "Velocity" and "Position"; the view fills and saves them for the
// program run only.
std::array<ScopePreset, ScopePresetCount>& ScopePresets();
