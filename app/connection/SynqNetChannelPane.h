#pragma once

// The channel pane of a motion-network controller (template 1068): node,
// local or remote controller, its number and, for a remote one, port and
// address.

#include "app/connection/ChannelPane.h"

class CSynqNetChannelPane : public CChannelPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CSynqNetChannelPane(CWnd* parent);

    void ShowData() override;
    BOOL OnInitDialog() override;

protected:
    void OnNumberKillFocus();
    void OnPortKillFocus();
    void OnAddressKillFocus();
    void OnControllerClicked();

private:
    void ShowMode();
    void ShowRemoteField(int field, int controlId);

    // 0 "Local", 1 "Remote".
    int m_controller = 0;
};
