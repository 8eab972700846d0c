#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "server/blocks/UserInterface.h"

class CAmplifierEnableData;

// The user-inhibit view (key 0x8004). 0x80040000 reads and sets the user
// inhibit flag (0 or 1, initially 0). A set hands the flag on to the
// amplifier enable block, which changes the control word and queues it for
// the drive; that hand-over queues a request, so it runs once the store lock
// is released, with the flag as it then stands.
class CCommandedUserInhibit : public CUserInterface {
public:
    static constexpr uint32_t kInhibitId = 0x80040000;

    void Link(CAmplifierEnableData* block) { amplifierEnable = block; }

    int32_t GetRawValue(uint32_t id, uint32_t& value, const UnitScalingTable& units) override;
    int32_t SetRawValue(uint32_t id, uint32_t value, const UnitScalingTable& units) override;
    void CompleteOutsideStoreLock() override;

    uint8_t GetInhibitFlag() const { return inhibitFlag.load(); }

private:
    CAmplifierEnableData* amplifierEnable = nullptr;
    std::atomic<uint8_t> inhibitFlag{0};
    std::atomic<bool> handOverPending{false};
    // Held from taking the pending hand-over to the block's answer; taken
    // after the store lock is released, before the block's own lock.
    std::mutex handOverLock;
};
