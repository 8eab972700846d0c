#pragma once

// The transmit PDO (the values the drive returns) of an EtherCAT drive, with its presets.

#include "app/connection/EtherCatPDOObjectDataContainer.h"

class CEtherCatTxPDOObjectDataContainer : public CEtherCatPDOObjectDataContainer {
public:
    using CEtherCatPDOObjectDataContainer::CEtherCatPDOObjectDataContainer;

    void LoadCatalogues() override;
    void LoadPdos() override;

protected:
    const char* PdoName() const override;
    const PresetTable& Presets() const override;
};
