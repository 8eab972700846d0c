#pragma once

#include <cstdint>

#include "server/blocks/UserInterface.h"

class CCommutationParameters;

// The commutation user view (key 0x8002). 0x80020000 is the commutation
// configuration, 0x80020001 the commutation option flag. While the layout
// of the commutation block addresses its commutation mode, the view packs
// and unpacks the separate mode values (configuration = mode in bits 0-3,
// synchronization mode from bit 4; flag in bit 8); otherwise it reads and
// writes the block's packed words unchanged.
class CCommutationParametersInterface : public CUserInterface {
public:
    static constexpr uint32_t kConfigurationId = 0x80020000;
    static constexpr uint32_t kFlagId = 0x80020001;

    void Link(CCommutationParameters* block) { commutation = block; }

    int32_t GetRawValue(uint32_t id, uint32_t& value, const UnitScalingTable& units) override;
    int32_t SetRawValue(uint32_t id, uint32_t value, const UnitScalingTable& units) override;

private:
    bool IsAddressable(uint32_t id) const;

    CCommutationParameters* commutation = nullptr;
};
