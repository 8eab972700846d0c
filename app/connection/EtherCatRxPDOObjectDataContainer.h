#pragma once

// The receive PDO (the commands the master sends) of an EtherCAT drive, with its presets.

#include "app/connection/EtherCatPDOObjectDataContainer.h"

class CEtherCatRxPDOObjectDataContainer : public CEtherCatPDOObjectDataContainer {
public:
    using CEtherCatPDOObjectDataContainer::CEtherCatPDOObjectDataContainer;

    void LoadCatalogues() override;
    void LoadPdos() override;

protected:
    const char* PdoName() const override;
    const PresetTable& Presets() const override;
};
