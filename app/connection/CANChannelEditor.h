#pragma once

// The editor of a CAN channel: the node id as address, the bus speed as
// field 1 and the adapter's channel number as field 2 (settable, not
// offered for editing). A changed node id or bus speed of a connected drive
// takes effect after the drive's communication reset.

#include "app/connection/ChannelEditor.h"

namespace qvx_host {
class CANChannel;
}

class CANChannelEditor : public ChannelEditor {
public:
    static constexpr int kDefaultBitRate = 1000000;

    bool Open() override;
    bool IsFieldEnabled(int field) override;
    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    // Node 1, 1000 kbit/s, channel 0.
    bool Revert() override;
    bool Apply() override;
    bool ReadFromDrive() override;

private:
    qvx_host::CANChannel* Can() const;
};
