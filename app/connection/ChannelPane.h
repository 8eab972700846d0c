#pragma once

// The child dialog that shows one interface's channel settings inside the
// connect dialog. It edits its channel editor (lent by the dialog) directly
// and tells the dialog of a changed link setting by posting it
// WM_CHANNEL_SETTING_CHANGED; nothing goes to the drive or the profile from
// here. A key released in a pane reaches the dialog as well: key messages
// pass every window from the focus up to the dialog.

#include <string>

#include "app/framework/editing/QVXEditPane.h"

namespace qvx::com {
class _com_error;
}

class CChannelPane : public CQVXEditPane {
    DECLARE_MESSAGE_MAP()

public:
    CChannelPane(UINT templateId, CWnd* parent);

    // Set by the connect dialog before the window is made: a drive is
    // connected and only its address and rate may change.
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly ? 1 : 0; }
    bool IsReadOnly() const { return m_readOnly != 0; }

    int GetTemplateId() override { return m_templateId; }
    void ShowData() override;
    BOOL OnInitDialog() override;

protected:
    void OnAddressKillFocus();
    void OnRestoreDefaults();
    // WM_CHANNEL_SETTING_CHANGED to the parent.
    void PostSettingChanged();
    // A failed server call: its text in a message box; the pane stays usable.
    static void ReportComError(const qvx::com::_com_error& error);
    void HideAndDisable(int controlId);

private:
    unsigned char m_readOnly = 0;
    int m_templateId;
};
