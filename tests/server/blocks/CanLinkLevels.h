#pragma once

// Test helper: the layout that ApplyFirmwareLevel chooses, applied with the
// CAN address column, as a session on a CAN link applies it.

#include <cstdint>

#include "BlockLevels.h"
#include "server/params/LinkTypeSource.h"

class FixedLinkType : public ILinkTypeSource {
public:
    explicit FixedLinkType(PELLIX_COMMUNICATION_INTERFACES type) : type_(type) {}
    PELLIX_COMMUNICATION_INTERFACES GetLinkInterfaceType() const override { return type_; }

private:
    PELLIX_COMMUNICATION_INTERFACES type_;
};

inline uint32_t ApplyFirmwareLevelOverCan(CParameterData& block, uint32_t level)
{
    static const FixedLinkType can(CAN_KVASER);
    const uint32_t chosen = ApplyFirmwareLevel(block, level);
    if (chosen != 0)
        block.ApplySectionLayout(chosen, false, &can);
    return chosen;
}
