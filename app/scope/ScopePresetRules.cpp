/*
 * Moves channel settings between the presets, the signal table and the channel list. The first
 * set-up fills the presets from the table, saving takes a snapshot of the plotted channels, and
 * loading writes a snapshot back over the table entries and returns the ids to plot. In a preset,
 * signalIds and channels run in parallel: index i in both describes one channel.
 */
#include "app/scope/ScopePresetRules.h"

#include <algorithm>

#include "app/scope/ScopeChannelList.h"

namespace kv_scope {

bool& ScopePresetChannelsFilled()
{
    static bool filled = false;
    return filled;
}

void FillDefaultPresetChannels(std::vector<ScopePreset*> slots, const ScopeSignalMap& table, bool& filled)
{
    if (filled)
        return;
    // Set before the lookups, so a signal missing from the table now is not tried again later.
    filled = true;
    const int32_t defaults[3][2] = {{75, 76}, {1, 3}, {48, 50}};
    for (std::size_t slot = 0; slot < slots.size() && slot < 3; ++slot) {
        for (int32_t id : defaults[slot]) {
            const auto found = table.find(id);
            if (found == table.end())
                continue;
            slots[slot]->signalIds.push_back(id);
            slots[slot]->channels.push_back(found->second);
        }
    }
}

bool SavePreset(ScopePreset& preset, const std::string& dialogName, const std::string& menuText,
                const PresetPageSettings& page, ScopeChannelList& channels)
{
    const bool renamed = dialogName != menuText;
    if (renamed)
        preset.name = dialogName;
    preset.acquisitionRange = page.acquisitionRange;
    preset.triggerLevelText = page.levelText;
    preset.triggerModeIndex = page.modeIndex;
    preset.triggerSlopeIndex = page.slopeIndex;
    preset.timeBaseIndex = page.timeBaseIndex;
    preset.triggerSource = page.triggerSourceId;

    std::vector<int32_t> ids;
    channels.CollectSignalIds(ids);
    preset.signalIds.clear();
    preset.channels.clear();
    for (int32_t id : ids) {
        if (const ScopeChannel* channel = channels.FindChannelBySignal(id)) {
            preset.signalIds.push_back(id);
            preset.channels.push_back(*channel);
        }
    }
    return renamed;
}

std::vector<int32_t> CopyPresetChannelsIntoTable(int slot, const ScopePreset& preset, ScopeSignalMap& table)
{
    std::vector<int32_t> offered;
    // The shorter length wins, so an id without settings, or settings without an id, is ignored.
    const std::size_t count = std::min(preset.signalIds.size(), preset.channels.size());
    for (std::size_t i = 0; i < count; ++i) {
        const int32_t id = preset.signalIds[i];
        const auto found = table.find(id);
        if (found == table.end())
            continue;
        ScopeChannel& entry = found->second;
        // These three are set aside because the assignment below overwrites the whole entry.
        const bool available = entry.available;
        const int32_t unitKind = entry.unitKind;
        const std::string keptUnit = entry.scale.GetUnit();
        entry = preset.channels[i];
        entry.available = available;
        entry.unitKind = unitKind;
        if (slot == 0) {
            entry.scale.SetUnitText(keptUnit);
        } else if (entry.scale.GetUnit() != keptUnit) {
            // When the units agree, neither call runs and the saved scale stays as it was copied.
            entry.scale.SetUnitText(keptUnit);
            entry.scale.SetUnit(keptUnit, 1, ' ');
        }
        // An unavailable signal still gets its saved settings in the table; it is only left out of
        // the answer.
        if (entry.available)
            offered.push_back(id);
    }
    return offered;
}

}  // namespace kv_scope
