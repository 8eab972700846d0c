/*
 * Translates two view ids to and from the commutation block, choosing on each call between
 * separate fields and packed words by what the block's layout addresses at that moment. Both
 * accessors test the link before they ask, since the question dereferences the block.
 */
#include "server/blocks/CommutationParametersInterface.h"

#include "server/blocks/CommutationParameters.h"

bool CCommutationParametersInterface::IsAddressable(uint32_t id) const
{
    return commutation->GetRequestInfo(id, true).subIndex != 0;
}

int32_t CCommutationParametersInterface::GetRawValue(uint32_t id, uint32_t& value, const UnitScalingTable&)
{
    // An unlinked block or a foreign id returns 1 and leaves the caller's value untouched.
    if (commutation == nullptr || (id != kConfigurationId && id != kFlagId))
        return 1;
    const bool separate = IsAddressable(CCommutationParameters::kCommutationModeId);
    if (id == kConfigurationId) {
        if (!separate) {
            value = commutation->packedCommutationMode;
        } else {
            const bool synchronization = IsAddressable(CCommutationParameters::kSynchronizationModeId);
            // Mode 3 with synchronization mode 2 gives 3 + (2 << 4) = 35. If the synchronization
            // mode is not addressed, its part is 0.
            value =
                (commutation->commutationMode & 0xF) + (synchronization ? commutation->synchronizationMode << 4 : 0);
        }
    } else {
        value = separate ? commutation->commutationOptionFlag << 8 : commutation->packedCommutationOptions;
    }
    return 0;
}

int32_t CCommutationParametersInterface::SetRawValue(uint32_t id, uint32_t value, const UnitScalingTable&)
{
    if (commutation == nullptr || (id != kConfigurationId && id != kFlagId))
        return 1;
    const bool separate = IsAddressable(CCommutationParameters::kCommutationModeId);
    // The shifts are arithmetic: the value is taken as a signed word.
    const int32_t signedValue = static_cast<int32_t>(value);
    if (id == kConfigurationId) {
        if (separate) {
            commutation->commutationMode = value & 0xF;
            // Takes everything above bit 3 without a mask: 35 gives 2, and 0xFFFFFFF5 gives
            // 0xFFFFFFFF because the sign is carried down.
            commutation->synchronizationMode = static_cast<uint32_t>(signedValue >> 4);
        } else {
            commutation->packedCommutationMode = value;
        }
    } else if (separate) {
        // The low eight bits are dropped: 0x100 gives flag 1, 0xFF gives 0.
        commutation->commutationOptionFlag = static_cast<uint32_t>(signedValue >> 8);
    } else {
        commutation->packedCommutationOptions = value;
    }
    return 0;
}
