#pragma once

// What the two containers of an EtherCAT drive share: the drive maps exactly
// one PDO each way, measured in 16-bit words, and a preset replaces it by the
// objects of one of seven operating modes.

#include <array>
#include <cstdint>
#include <vector>

#include "app/connection/PDOObjectDataContainer.h"

class CEtherCatPDOObjectDataContainer : public CPDOObjectDataContainer {
public:
    static constexpr int kPresetCount = 7;
    static constexpr uint32_t kPdoSizeInWords = 16;
    using PresetTable = std::array<std::vector<int32_t>, kPresetCount>;

    using CPDOObjectDataContainer::CPDOObjectDataContainer;

    // Fills the seven preset lists from the derived container's table.
    void PreparePresets() override;
    // Frees the PDOs and makes the one PDO of the drive, empty, then adds the
    // objects of the preset list of `mode` (0 to 6) that the catalogue has;
    // another mode leaves it empty.
    void LoadPreset(int mode) override;

    // The preset list of a mode (empty before PreparePresets or out of range).
    const std::vector<int32_t>& PresetList(int mode) const;

protected:
    virtual const char* PdoName() const = 0;
    virtual const PresetTable& Presets() const = 0;

private:
    PresetTable m_presets;
};
