#pragma once

// The channel pane of a serial port (RS-232, RS-485: template 1066) or of a
// CAN adapter (template 1069): address, port or channel, and rate.

#include "app/connection/ChannelPane.h"

class CSerialChannelPane : public CChannelPane {
    DECLARE_MESSAGE_MAP()

public:
    CSerialChannelPane(UINT templateId, CWnd* parent);

    void ShowData() override;
    BOOL OnInitDialog() override;

protected:
    // The selected item's text as the port name, else its data as the
    // field's value; nothing is posted.
    void OnPortSelChange();
    void OnRateSelChange();
    void OnAutoDetect();
};
