// Dialog 535: "Custom Preset Options".

#include "app/resources/ScopeResources.h"

namespace kv_resources {

namespace {

constexpr DlgControl kPresetControls[] = {
    dlg::AUTORADIOBUTTON("Load Preset", IDC_PRESET_LOAD, 14, 12, 70, 10, WS_GROUP | WS_TABSTOP),
    dlg::AUTORADIOBUTTON("Save Layout as", IDC_PRESET_SAVE, 14, 32, 66, 10),
    dlg::EDITTEXT(IDC_PRESET_NAME, 84, 30, 90, 13, ES_AUTOHSCROLL | WS_GROUP | WS_TABSTOP),
    dlg::DEFPUSHBUTTON("OK", IDOK, 40, 60, 50, 14, WS_GROUP | WS_TABSTOP),
    dlg::PUSHBUTTON("Cancel", IDCANCEL, 96, 60, 50, 14, WS_TABSTOP),
};
constexpr DlgTemplate kPresetOptions{IDD_CUSTOM_PRESET_OPTIONS,
                                     "Custom Preset Options",
                                     0,
                                     0,
                                     186,
                                     82,
                                     DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                     "MS Shell Dlg",
                                     8,
                                     kPresetControls};

}  // namespace

void EnsureScopeResources()
{
    if (CResourceTable::Instance().FindDialog(IDD_CUSTOM_PRESET_OPTIONS) == nullptr) {
        CResourceTable::Instance().AddDialog(kPresetOptions);
    }
}

}  // namespace kv_resources
