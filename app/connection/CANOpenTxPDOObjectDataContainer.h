#pragma once

// The transmit PDOs of a CANopen drive with the objects their events observe
// and their event settings, and their presets.

#include "app/connection/PDOObjectDataContainer.h"

class CCANOpenTxPDOObjectDataContainer : public CPDOObjectDataContainer {
public:
    using CPDOObjectDataContainer::CPDOObjectDataContainer;

    void LoadPreset(int mode) override;
    void LoadCatalogues() override;
    void LoadPdos() override;
};
