#pragma once

// Test helper: applies to a block the layout that the firmware feature table
// chooses for a firmware of a given plain feature level.

#include <cstdint>
#include <string>
#include <vector>

#include "server/blocks/FirmwareFeatureTable.h"
#include "server/params/ParameterData.h"

// A firmware text that the feature table gives the plain level `level`.
inline std::string FirmwareTextOfLevel(uint32_t level)
{
    FirmwareFeatureTable table;
    BuildFirmwareFeatureTable(table);
    for (const auto& [key, row] : table) {
        if (row.level != level)
            continue;
        if (key.versionNumber != 0)
            return "X " + std::to_string(key.versionNumber) + " 0 0";
        return "TK " + std::to_string(key.major) + "." + std::to_string(key.minor);
    }
    return {};
}

// Applies the layout the feature table picks (serial column) and returns the
// registered level it chose; 0 clears the layout.
inline uint32_t ApplyFirmwareLevel(CParameterData& block, uint32_t level)
{
    FirmwareFeatureTable table;
    BuildFirmwareFeatureTable(table);
    std::vector<uint32_t> levels;
    const uint32_t mode = block.ListSectionTables(levels);
    const uint32_t chosen =
        GetFirmwareFeatureLevel(table, levels, static_cast<int32_t>(mode), FirmwareTextOfLevel(level));
    if (chosen == 0)
        block.ClearLayout();
    else
        block.ApplySectionLayout(chosen, true);
    return chosen;
}
