#pragma once

// The editor of a motion-network channel: the node as address, the
// controller mode (field 3: 1 local, 0 remote), its number (4), port (5) and
// address (6), -1 meaning none.

#include "app/connection/ChannelEditor.h"

namespace qvx_host {
class SynqNetChannel;
}

class SynqNetChannelEditor : public ChannelEditor {
public:
    bool Open() override;
    bool IsFieldEnabled(int field) override;
    bool GetInt(int field, int& value) override;
    bool SetInt(int field, int value) override;
    // Node 0, controller 0, local.
    bool Revert() override;
    bool Apply() override;
    bool ReadFromDrive() override;

private:
    qvx_host::SynqNetChannel* SynqNet() const;
};
