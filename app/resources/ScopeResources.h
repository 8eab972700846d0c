#pragma once
// The resources of the oscilloscope's presets: the dialog "Custom Preset
// Options" (535) that loads the chosen preset or saves the present layout
// into it under a name.

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_CUSTOM_PRESET_OPTIONS = 535;
// "Load Preset" (index 0 of the group) and "Save Layout as" (index 1).
constexpr int IDC_PRESET_LOAD = 3127;
constexpr int IDC_PRESET_SAVE = 1027;
constexpr int IDC_PRESET_NAME = 1031;

// Adds the template to the resource table once.
void EnsureScopeResources();

}  // namespace kv_resources
