#pragma once

// The receive PDOs of a CANopen drive, with their presets.

#include "app/connection/PDOObjectDataContainer.h"

class CCANOpenRxPDOObjectDataContainer : public CPDOObjectDataContainer {
public:
    using CPDOObjectDataContainer::CPDOObjectDataContainer;

    void LoadPreset(int mode) override;
    void LoadCatalogues() override;
    void LoadPdos() override;
};
