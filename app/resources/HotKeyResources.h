#pragma once
// The Hot Key Settings dialog (template 250) and the warning shown when the
// disable hot key cannot be registered (string 283).

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_HOT_KEY_SETTINGS = 250;
constexpr UINT IDS_HOT_KEY_WARNING = 283;

constexpr int IDC_COMMANDED_INHIBIT = 1718;
constexpr int IDC_COMMANDED_DYNAMIC_BRAKE = 1027;
constexpr int IDC_COMMANDED_QUICK_STOP = 2846;
constexpr int IDC_SOFTWARE_DISABLE = 3081;
constexpr int IDC_SOFTWARE_STOP = 3083;
constexpr int IDC_HOT_KEY_LABEL = 3091;
constexpr int IDC_HOT_KEY = 2487;
constexpr int IDC_HOT_KEY_PROMPT = 3135;

const DlgTemplate& HotKeySettingsTemplate();
// Template 250 and string 283 into CResourceTable.
void RegisterHotKeyResources();

}  // namespace kv_resources
