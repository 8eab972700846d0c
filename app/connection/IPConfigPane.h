#pragma once

// The network pane of the Ethernet-based networks (kinds 3 to 7): the
// network's name, the drive's address on it and its IP address, edited
// through the view's ConnectionEditor, which the pane owns.

#include <cstdint>

#include "app/framework/editing/QVXEditPane.h"

class ConnectionEditor;

class CIPConfigPane : public CQVXEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CIPConfigPane(CWnd* parent);

    int GetTemplateId() override;
    // The labels from the editor; a field the network has no use for is
    // hidden and disabled with its label.
    void OnInitPane() override;
    void ShowData() override;
    // The IP control only for Ethernet and Modbus (Powerlink derives its
    // address from the node id); the address edit as the editor allows.
    bool IsControlEnabled(int controlId) override;

    void OnAddressKillFocus();
    void OnIpAddressKillFocus();

private:
    ConnectionEditor* Editor() const;
    std::uint32_t m_ipAddress = 0;
};
