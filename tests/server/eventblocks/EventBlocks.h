#pragma once

// Test helper: the five event-handling blocks by kind, with what a test
// needs to reach each generically.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/blocks/FaultElapsedTimeData.h"
#include "server/blocks/FaultHandlerDelayParamData.h"
#include "server/blocks/FaultHandlerParamData.h"
#include "server/blocks/FaultRecoveryTimeData.h"
#include "server/blocks/FaultRetryParamData.h"

namespace eventblocks {

enum Kind { kResponseTime, kTimeoutWindow, kRecoveryTime, kMaximumRecoveries, kAction, kKindCount };

struct KindInfo {
    const char* name;
    uint32_t firstId;
    uint32_t object;
    uint32_t members;  // number of codes
};

inline const KindInfo& Info(Kind kind)
{
    static const KindInfo kInfo[] = {
        {"response time", 0x350000, 0x2064, 44}, {"time-out window", 0x310000, 0x2067, 41},
        {"recovery time", 0x300000, 0x2066, 47}, {"maximum recoveries", 0x2B0000, 0x2068, 52},
        {"event action", 0x280000, 0x2065, 57},
    };
    return kInfo[kind];
}

inline std::unique_ptr<CParameterData> Make(Kind kind)
{
    switch (kind) {
    case kResponseTime:
        return std::make_unique<CFaultHandlerDelayParamData>();
    case kTimeoutWindow:
        return std::make_unique<CFaultElapsedTimeData>();
    case kRecoveryTime:
        return std::make_unique<CFaultRecoveryTimeData>();
    case kMaximumRecoveries:
        return std::make_unique<CFaultRetryParamData>();
    default:
        return std::make_unique<CFaultHandlerParamData>();
    }
}

// The parameter code of member index `index` of the block.
inline uint32_t Id(Kind kind, uint32_t index)
{
    return Info(kind).firstId + index;
}

}  // namespace eventblocks
