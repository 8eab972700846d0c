#pragma once

// The helpers the CommandLimiterEditor files share.

#include <array>
#include <cmath>
#include <limits>

#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/CurrentFDLimiter.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/PositionSCLimiter.h"
#include "app/model/UnitConversionTable.h"
#include "app/model/VelocityFDLimiter.h"
#include "app/model/transfer/TransferManager.h"

namespace command_limiter_editor_support {

constexpr int kLimiterClass = 7;
constexpr int kWorkingUnitsClass = 50;
constexpr int kPositionQuantity = 0;
constexpr int kVelocityQuantity = 1;

// The codes of each field, configuration 0 then configuration 1.
constexpr std::array<std::array<int, 2>, 4> kRateCodes = {{
    {0x37001A, 0x37001E},  // positive velocity: acceleration (current: positive slope)
    {0x37001B, 0x37001F},  // positive velocity: deceleration (current: negative slope)
    {0x37001D, 0x370021},  // negative velocity: acceleration
    {0x37001C, 0x370020},  // negative velocity: deceleration
}};
constexpr std::array<std::array<int, 2>, 3> kProfileCodes = {{
    {0x370022, 0x370025},  // maximum velocity
    {0x370023, 0x370026},  // maximum acceleration
    {0x370024, 0x370027},  // maximum deceleration
}};

constexpr std::array<const char*, 2> kCurrentLabels = {"Max. Positive Slope:", "Max. Negative Slope:"};
constexpr const char* kCurrentUnits = "A/s";
constexpr std::array<const char*, 4> kVelocityLabels = {"Max. Acceleration", "Max. Deceleration", "Max. Acceleration",
                                                        "Max. Deceleration"};
constexpr std::array<const char*, 3> kProfileLabels = {"Max. Velocity:", "Max. Acceleration:", "Max. Deceleration:"};

inline int CodeOf(const auto& table, int field, int configuration)
{
    return table[static_cast<std::size_t>(field)][static_cast<std::size_t>(configuration)];
}

}  // namespace command_limiter_editor_support
