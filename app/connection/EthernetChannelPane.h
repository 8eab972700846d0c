#pragma once

// The channel pane of a drive on the network (template 1067): address and
// the drive's IPv4 address.

#include <cstdint>

#include "app/connection/ChannelPane.h"

class CEthernetChannelPane : public CChannelPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CEthernetChannelPane(CWnd* parent);

    void ShowData() override;
    BOOL OnInitDialog() override;

protected:
    void OnIpKillFocus();

private:
    std::uint32_t m_ipAddress = 0;
};
