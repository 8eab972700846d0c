#pragma once

// "Custom Preset Options": loads the chosen oscilloscope preset, or saves
// the present layout into it under a name of at most 10 characters. Cancel
// changes nothing.

#include <string>

#include "platform/ui/Dialog.h"

class CCustomPresetOptions : public CDialog {
public:
    static constexpr int kLoad = 0;
    static constexpr int kSave = 1;
    static constexpr int kMaxNameLength = 10;

    explicit CCustomPresetOptions(CWnd* parent = nullptr);

    void SetPresetName(const std::string& name) { m_presetName = name; }
    std::string GetPresetName() const { return m_presetName; }
    // kLoad or kSave, after OK.
    int GetChoice() const { return m_choice; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    std::string m_presetName;
    std::string m_editedName;
    int m_radio = kLoad;
    int m_choice = kLoad;
};
