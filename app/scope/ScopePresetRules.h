#pragma once

// What the oscilloscope's presets keep of the channel list and the signal
// table: the default channels of the first set-up, the saved layout, and the
// copy of saved channels back into the signal table when a preset is
// loaded. The records are the program's three `ScopePresets()`; they live in
// memory for the program run only.

#include <cstdint>
#include <string>
#include <vector>

#include "app/scope/ScopeSignalTable.h"
#include "app/scope/ScopeTables.h"

class ScopeChannelList;

namespace kv_scope {

// The settings page's values a saved preset keeps.
struct PresetPageSettings {
    int32_t triggerSourceId = 0;
    std::string levelText;
    int32_t modeIndex = 0;
    int32_t slopeIndex = 0;
    int32_t timeBaseIndex = 0;
    int32_t acquisitionRange = 0;
};

// Whether the first set-up of the run has filled the presets' channels.
bool& ScopePresetChannelsFilled();

// On the first call of the run (the flag then set): slot 0 gets the
// signals 75 and 76, slot 1 the signals 1 and 3, slot 2 the signals 48 and
// 50, each with a copy of its table entry as it is now.
void FillDefaultPresetChannels(std::vector<ScopePreset*> slots, const ScopeSignalMap& table, bool& filled);

// Saves the layout into the preset: the name when the dialog's name differs
// from the menu text (true then: the menu item takes the new name), the page's
// values, and the signal ids and settings of every plotted channel in list
// order.
bool SavePreset(ScopePreset& preset, const std::string& dialogName, const std::string& menuText,
                const PresetPageSettings& page, ScopeChannelList& channels);

// Copies the preset's saved channels over their table entries, keeping each
// entry's availability, conversion kind and ladder unit: slot 0 puts the
// kept unit back as text only, slots 1 and 2 rebuild the ladder in the kept
// unit when the saved one differs. Answers the ids of the entries the drive
// offers, in the saved order: the channels the view adds.
std::vector<int32_t> CopyPresetChannelsIntoTable(int slot, const ScopePreset& preset, ScopeSignalMap& table);

}  // namespace kv_scope
