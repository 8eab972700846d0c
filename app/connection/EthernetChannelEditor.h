#pragma once

// The editor of an Ethernet channel: the drive address and the drive's IPv4
// address as one unsigned value (field 2).

#include "app/connection/ChannelEditor.h"

namespace qvx_host {
class EthernetChannel;
}

class EthernetChannelEditor : public ChannelEditor {
public:
    bool Open() override;
    bool IsFieldEnabled(int field) override;
    bool GetInt(int field, int& value) override;
    bool SetInt(int field, int value) override;
    // Address 1, 192.168.100.1.
    bool Revert() override;
    bool Apply() override;
    bool ReadFromDrive() override;

private:
    qvx_host::EthernetChannel* Ethernet() const;
};
