// The oscilloscope window's three presets: saving the window's channels and
// trigger under a preset's name, and loading a preset's channels, time base
// and trigger.

#include "app/framework/editing/EditingServices.h"
#include "app/model/commander/IDriveClock.h"
#include "app/resources/ScopeResources.h"
#include "app/scope/CustomPresetOptions.h"
#include "app/scope/GraphDisplay.h"
#include "app/scope/ScopePresetRules.h"
#include "app/scope/ScopeSettingsPage.h"

using namespace kv_resources;

namespace {

// The pause that lets the capture thread finish its pass before the
// channels change.
constexpr int kPresetPauseMs = 100;

}  // namespace

// Translates the entry chosen in the button's menu into a preset slot. The command goes along with
// the slot, because ApplyPreset uses it to read and rename that menu entry.
void CGraphDisplay::OnPresetsButton()
{
    switch (m_presets.m_nMenuResult) {
    case ID_SCOPE_PRESET_CURRENT:
        ApplyPreset(0, ID_SCOPE_PRESET_CURRENT);
        break;
    case ID_SCOPE_PRESET_VELOCITY:
        ApplyPreset(1, ID_SCOPE_PRESET_VELOCITY);
        break;
    case ID_SCOPE_PRESET_POSITION:
        ApplyPreset(2, ID_SCOPE_PRESET_POSITION);
        break;
    default:
        break;
    }
}

// Lets the user save to a preset or load it, in one dialog. Slots outside 0 to 2, a missing
// settings page or a cancelled dialog change nothing. Without the popup menu the dialog starts
// with an empty name.
void CGraphDisplay::ApplyPreset(int slot, UINT command)
{
    if (slot < 0 || slot > 2 || !m_page)
        return;
    CMenu* popup = m_presetsMenu ? m_presetsMenu->GetSubMenu(0) : nullptr;
    const std::string menuText = popup ? popup->GetMenuString(command, MF_BYCOMMAND) : std::string();
    CCustomPresetOptions dialog(this);
    dialog.SetPresetName(menuText);
    if (dialog.DoModal() != IDOK)
        return;
    ScopePreset& preset = ScopePresets()[slot];
    CScopeSettingsPage& page = *m_page;
    Guarded("Scope", [&] {
        if (dialog.GetChoice() == CCustomPresetOptions::kSave) {
            // Moves what the controls show into the page's members first; the getters below could
            // otherwise return values from before the last edit.
            page.UpdateData(TRUE);
            kv_scope::PresetPageSettings settings;
            settings.triggerSourceId = page.TriggerSourceId();
            page.GetLevelText(settings.levelText);
            settings.modeIndex = page.TriggerMode();
            settings.slopeIndex = page.SlopeIndex();
            settings.timeBaseIndex = page.TimeBaseIndex();
            settings.acquisitionRange = page.AcquisitionRange();
            // The entry is renamed only when SavePreset reports success. It keeps its command id,
            // so OnPresetsButton goes on finding the same slot under the new name.
            if (kv_scope::SavePreset(preset, dialog.GetPresetName(), menuText, settings, m_list.Channels()) && popup)
                popup->ModifyMenu(command, MF_BYCOMMAND | MF_STRING, command, preset.name);
            return;
        }
        // Load: the capture waits while the channels change.
        m_capture->Pause();
        IEditingServices* services = GetEditingServices();
        qvx_drive::IDriveClock* clock = services ? services->GetDriveClock() : nullptr;
        (clock ? *clock : qvx_drive::GetSteadyDriveClock()).SleepMilliseconds(kPresetPauseMs);
        // The page lets go of its channels and the selection moves to m_emptyChannel before the
        // channels are removed, so that neither still refers to one of them.
        page.DetachChannels();
        m_selected = &m_emptyChannel;
        m_capture->RemoveAllChannels([this](int32_t id) { UncheckSignalMenuItem(id); });
        const int32_t rememberedRange = page.AcquisitionRange();
        // The preset's range applies while its channels are added; the range from before is put
        // back after the loop, ahead of the preset's time base.
        page.ChangeAcquisitionRange(preset.acquisitionRange);
        for (int32_t id : kv_scope::CopyPresetChannelsIntoTable(slot, preset, ScopeSignalTable())) {
            const auto found = ScopeSignalTable().find(id);
            if (found == ScopeSignalTable().end())
                continue;
            const ChannelResult added = m_list.AddChannel(*found);
            // A channel the list refuses, or one that is already there, is skipped, and the rest
            // of the preset still loads.
            if (added.channel == nullptr || added.alreadyPlotted)
                continue;
            // The first channel shown also ends the pause above, through ResumeAfterAdding, unless
            // the scope is offline. If no channel can be added, the capture stays paused.
            ShowAddedChannel(id, *added.channel);
        }
        page.ChangeAcquisitionRange(rememberedRange);
        page.SetTimeBaseIndex(preset.timeBaseIndex);
        page.UpdateData(FALSE);
        // The page's handlers are called by hand here and below, after the controls have been set,
        // so that loaded values take effect as if the user had entered them.
        page.OnTimeBaseChange();
        const auto source = ScopeSignalTable().find(preset.triggerSource);
        // The preset's trigger is applied only if its source exists on this drive and is
        // available. Otherwise the whole trigger part is skipped.
        if (source != ScopeSignalTable().end() && source->second.available) {
            page.SetTriggerSourceId(preset.triggerSource);
            kv_scope::TheLastScopeSettings().triggerSource = preset.triggerSource;
            page.SetLevelText(preset.triggerLevelText);
            page.SetTriggerMode(preset.triggerModeIndex);
            page.UpdateData(FALSE);
            page.SetSlopeIndex(preset.triggerSlopeIndex);
            page.UpdateData(FALSE);
            UpdateData(FALSE);
            page.OnLevelKillFocus();
            page.ApplyTriggerSource();
            page.OnLevelKillFocus();
            page.OnSlopeChange();
            page.OnModeChange();
        }
    });
}
