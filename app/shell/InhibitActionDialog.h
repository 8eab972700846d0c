#pragma once
// "Hot Key Settings" (template 250): what the disable hot key does (bridge
// disable, dynamic braking or quick stop; in software mode disable or stop)
// and which function key it is (F2 to F11, or none). The action goes to the
// application's disable-bridge option and hot-key-stop byte, only when the
// dialog closes with OK; the key moves the frame's registration and goes to
// the profile value "DisableHotKey" of section "Settings".

#include <cstdint>
#include <string>

#include "platform/ui/Dialog.h"

class CMainFrame;
class CWinApp;

// The profile value "DisableHotKey" of section "Settings": 4 bytes, a
// little-endian word with the modifiers in the low 16 bits and the key in the
// high 16 bits. Reading answers false without a value of 4 bytes.
bool ReadDisableHotKeyValue(const CWinApp* app, uint32_t& word);
void WriteDisableHotKeyValue(CWinApp* app, uint32_t word);

class CInhibitActionDialog : public CDialog {
    DECLARE_MESSAGE_MAP()

public:
    explicit CInhibitActionDialog(CWnd* parent = nullptr);

    // The window that owns the registration, its identifier and the name of
    // the current key.
    void SetHotKeyTarget(CMainFrame* owner, WORD id, const std::string& keyName);
    // The chosen key and its modifiers (the registration's bits) after OK.
    void GetHotKey(WORD& key, WORD& modifiers) const;

    bool IsSoftwareMode() const { return m_softwareMode; }
    int GetCommandedAction() const { return m_commandedAction; }
    int GetSoftwareAction() const { return m_softwareAction; }

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void ApplyAction();
    void RestorePreviousKey();

    CMainFrame* m_owner = nullptr;
    WORD m_id = 0;
    std::string m_keyName;
    int m_commandedAction = 0;
    int m_softwareAction = 0;
    bool m_softwareMode = false;
    WORD m_key = 0;
    WORD m_modifiers = 0;
};
