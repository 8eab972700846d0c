#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The restore command block (structure index 0x0F, write-only): the drive
// reloads its parameters from non-volatile memory when it receives the
// command words in their fixed sequence. Each write of 0x0F0002 sends the
// oldest queued word. Only the countdown and the queue are declared yet,
// without a layout.
class CRestoreDriveParametersData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x400F0000;
    static constexpr uint32_t kCountdownId = 0x0F0001;
    static constexpr uint32_t kQueueId = 0x0F0002;

    CRestoreDriveParametersData();

    uint32_t countdown = 0;                // 0x0F0001
    uint32_t repeatCount = 4;
    ValueQueue<uint32_t> commandQueue;     // 0x0F0002
};
