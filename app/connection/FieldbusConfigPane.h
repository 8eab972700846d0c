#pragma once

// The network pane of the serial and CAN networks (kinds 0 to 2): the
// network's name, the drive's address and the rate, edited through the
// network settings view's ConnectionEditor.

#include "app/framework/editing/QVXEditPane.h"

class CFieldbusConfigPane : public CQVXEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CFieldbusConfigPane(CWnd* parent);

    int GetTemplateId() override;
    // The network's name and the rate choices (by value), then Refresh.
    void OnInitPane() override;
    void ShowData() override;
    // The address and the rate shown from the editor.
    void Refresh();
    // Nothing may be changed while the program talks to the drive through
    // the very network this pane configures: CANopen over a CAN channel,
    // RS-485 over an RS-485 channel.
    bool IsControlEnabled(int controlId) override;

    void OnAddressKillFocus();
    void OnRateChange();
};
