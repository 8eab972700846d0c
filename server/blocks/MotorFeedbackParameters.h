#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The motor feedback settings.
// Structure index 0x42. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CMotorFeedbackParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40420000;

    CMotorFeedbackParameters();
};
