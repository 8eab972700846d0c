#include "tools/drivesim/CanObjectTable.h"

#include <algorithm>

#include "tools/drivesim/DriveProfile.h"

namespace drivesim {

namespace {

// Blocks read and written in one transfer: the operational mode, the control
// board, the store and restore commands, the stored user parameters (their
// names and words, sealed by one checksum), the encoder data (sealed too),
// the control-loop configuration and the waveform generator.
constexpr std::uint16_t kWholeObjects[] = {0x2081, 0x208C, 0x2009, 0x200A, 0x200B, 0x20E5, 0x20D0, 0x20C0};

}  // namespace

bool TravelsWhole(std::uint16_t object)
{
    return std::find(std::begin(kWholeObjects), std::end(kWholeObjects), object) != std::end(kWholeObjects);
}

std::optional<std::uint16_t> ProfileBlockOf(std::uint16_t object)
{
    // Identity blocks sit at 0x2000 plus their serial index.
    constexpr std::uint16_t kProfileBlocks[] = {
        DriveProfile::kAmplifierEnableIndex, DriveProfile::kOperationalModeIndex, DriveProfile::kControlBoardIndex,
        DriveProfile::kFirmwareIndex,        DriveProfile::kPowerBoardIndex,      DriveProfile::kNextGearRatioIndex,
    };
    for (const std::uint16_t serialIndex : kProfileBlocks)
        if (object == 0x2000 + serialIndex)
            return serialIndex;
    return std::nullopt;
}

const std::vector<CanOwnObject>& CanOwnObjects()
{
    static const std::vector<CanOwnObject> objects = {
        {0x6040, 0, 2},  // control word
        {0x6041, 0, 2},  // status word
        {0x6060, 0, 1},  // modes of operation
        {0x6061, 0, 1},  // modes of operation display
        {0x60C4, 1, 4},  // interpolation buffer: maximum size
        {0x60C4, 2, 4},  // actual size
        {0x60C4, 3, 1},  // organisation
        {0x60C4, 4, 2},  // position
        {0x60C4, 5, 1},  // size of data record
        {0x60C4, 6, 1},  // buffer clear
    };
    return objects;
}

}  // namespace drivesim
