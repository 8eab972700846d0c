#pragma once

// The channel pane of a USB device (template 1070): address, the device
// found by the search button beside the address, and (in the engineering
// mode only) the rate.

#include "app/connection/SerialChannelPane.h"
#include "platform/ui/ToolTipCtrl.h"

class CUSBChannelPane : public CSerialChannelPane {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr char kSearchTip[] = "Search for USB drives with the current address.";

    explicit CUSBChannelPane(CWnd* parent);

    BOOL OnInitDialog() override;
    const CToolTipCtrl& GetToolTip() const { return m_toolTip; }

protected:
    // A new address forgets the devices found at the old one.
    void OnAddressChange();
    void OnSearch();

private:
    CToolTipCtrl m_toolTip;
};
