#pragma once

// The parts of the ".kdf" layout that the reader and the writer share: the
// header sections and keys and the choice of blocks that have a section.

#include <array>
#include <cstdint>

#include "server/params/ParameterData.h"
#include "server/projectfiles/KdfProjectStore.h"

namespace kdf {

inline constexpr char kHeaderSection[] = "Drive Configuration Parameters";
inline constexpr char kAdditionalDataSection[] = "Additional Data";
inline constexpr char kFirmwareSection[] = "Firmware";
inline constexpr char kLibSection[] = "Lib";

inline constexpr char kConfigVersionKey[] = "Config_Version";
inline constexpr char kShuntConfigurationKey[] = "Shunt_Configuration";
inline constexpr char kControlBoardKey[] = "Controlboard";
inline constexpr char kPowerBoardKey[] = "Powerboard";
inline constexpr char kCommutationDataKey[] = "Commutation_Data";
inline constexpr char kCtnDataKey[] = "Ctn_Data";

// The ten ratings of the header, in file order.
struct RatingKey {
    const char* key;
    uint32_t KdfProjectHeader::*field;
};
inline constexpr std::array<RatingKey, 10> kRatingKeys = {{
    {"Rated_Peak_Current", &KdfProjectHeader::ratedPeakCurrent},
    {"Rated_Continuous_Current", &KdfProjectHeader::ratedContinuousCurrent},
    {"Bus_Over_Voltage", &KdfProjectHeader::busOverVoltage},
    {"Bus_Under_Voltage", &KdfProjectHeader::busUnderVoltage},
    {"Max_Switching_Freq", &KdfProjectHeader::maxSwitchingFrequency},
    {"Rated_Shunt_Power", &KdfProjectHeader::ratedShuntPower},
    {"Internal_Shunt_Resistance", &KdfProjectHeader::internalShuntResistance},
    {"Internal_Shunt_Inductance", &KdfProjectHeader::internalShuntInductance},
    {"Max_Shunt_Freq", &KdfProjectHeader::maxShuntFrequency},
    {"Internal_Shunt_Max_Cont_Current", &KdfProjectHeader::internalShuntMaxContinuousCurrent},
}};

// Whether a block's values go into a project as its own section: one whose
// read and write entries agree and whose image is whole, except the
// waveform generator; the functionality table always.
inline bool CarriesSection(CParameterData& block, uint32_t index, const UnitScalingTable& units)
{
    if (index == IKdfProjectStore::kFunctionalityBlock)
        return true;
    if (index == IKdfProjectStore::kWaveformGeneratorBlock || block.ReadEntryId() != block.WriteEntryId())
        return false;
    return block.GetPackedSize(block.WriteEntryId(), units) == block.GetDataSize(block.ReadEntryId());
}

}  // namespace kdf
