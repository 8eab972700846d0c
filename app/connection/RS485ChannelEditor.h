#pragma once

// The editor of an RS-485 channel: address code 2, baud code 3, all eight
// serial rates.

#include "app/connection/RSChannelEditor.h"

class RS485ChannelEditor : public RSChannelEditor {
public:
    // The rate of a channel whose remembered or read rate is not offered.
    static constexpr int kFallbackRate = 230400;

    RS485ChannelEditor() : RSChannelEditor(kRs485AddressCode, kRs485BaudCode) {}

    // Address 63, the first port, 9600 baud.
    bool Revert() override;
    bool ReadFromDrive() override;

protected:
    void LoadBaudFromProfile() override;
};
