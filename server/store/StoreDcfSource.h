/*
 * Adapts one parameter store to the export's source interface by plain forwarding. The store class
 * is only declared here, so including this header does not bring in the store's own.
 */
#pragma once

// The parameter store as the CANopen device configuration export sees it.

#include "server/projectfiles/DcfExportSource.h"

class CDriveParameterStore;

class CStoreDcfSource : public IDcfExportSource {
public:
    explicit CStoreDcfSource(CDriveParameterStore& store) : store_(store) {}

    std::recursive_mutex& StoreLock() const override;
    uint32_t BlockSlotCount() const override;
    CParameterData* BlockAt(uint32_t index) override;
    UnitScalingTable UnitScaling() const override;
    std::string CurrentVersionText() const override;
    const TypeDefinitions& GetTypeDefinitions() const override;
    std::string GetProductName() const override;
    std::string GetDriveAddressText() const override;
    std::string GetBaudRateText() const override;
    std::string GetDriveName() const override;

private:
    // Not owned: the store must outlive this object, which holds no other state.
    CDriveParameterStore& store_;
};
