#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The store command block (structure index 0x0E, write-only): the drive
// copies its working parameters into non-volatile memory when it receives
// the command words in their fixed sequence. The session appends the words
// to the queue; each write of 0x0E0002 sends the oldest one. Only the
// countdown and the queue are declared yet, without a layout.
class CStoreDriveParametersData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x400E0000;
    static constexpr uint32_t kCountdownId = 0x0E0001;
    static constexpr uint32_t kQueueId = 0x0E0002;

    CStoreDriveParametersData();

    // Removes every pending command word; the countdown stays.
    void ClearQueuedCommands() { commandQueue.items.clear(); }

    uint32_t repeatCount = 4;
    uint32_t countdown = 0;                // 0x0E0001
    ValueQueue<uint32_t> commandQueue;     // 0x0E0002
};
