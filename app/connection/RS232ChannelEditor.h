#pragma once

// The editor of an RS-232 channel: address code 0, baud code 1, the first
// five serial rates (9600 to 115200).

#include "app/connection/RSChannelEditor.h"

class RS232ChannelEditor : public RSChannelEditor {
public:
    RS232ChannelEditor() : RSChannelEditor(kRs232AddressCode, kRs232BaudCode) {}

    bool GetEnumEntries(int field, EnumEntries& entries) override;
    // Address 63, the first port, 115200 baud.
    bool Revert() override;
    bool ReadFromDrive() override;

protected:
    void LoadBaudFromProfile() override;
};
