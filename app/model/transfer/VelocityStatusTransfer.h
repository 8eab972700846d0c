#pragma once

#include "app/model/StatusWindowSettings.h"
#include "app/model/transfer/StatusRecordTransfer.h"

namespace qvx_drive {

// Transfer class 48: the seven live velocity values, in engineering units
// through the velocity feedback scale (the loop rate of scale and divisor
// cancels).
class VelocityStatusTransfer : public StatusRecordTransfer<StatusWindowSettings> {
public:
    VelocityStatusTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    double GetScale(int code) override;
    double GetScaleDivisor(int code) override;

protected:
    double ReadFactor(int code) override;
};

}  // namespace qvx_drive
