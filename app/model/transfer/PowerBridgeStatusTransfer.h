#pragma once

#include "app/model/PowerBridgeStatusSettings.h"
#include "app/model/transfer/StatusRecordTransfer.h"

namespace qvx_drive {

// Transfer class 34: the five live power bridge values, stored unscaled;
// the bus voltage (value 0) scales the other four for display.
class PowerBridgeStatusTransfer : public StatusRecordTransfer<PowerBridgeStatusSettings> {
public:
    PowerBridgeStatusTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    double GetScale(int code) override;
    double GetScaleDivisor(int code) override;

protected:
    double ReadFactor(int code) override;
};

}  // namespace qvx_drive
