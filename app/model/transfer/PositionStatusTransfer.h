#pragma once

#include "app/model/StatusWindowSettings.h"
#include "app/model/transfer/StatusRecordTransfer.h"

namespace qvx_drive {

// Transfer class 32: the seven live position values, in engineering units
// through the position feedback scale.
class PositionStatusTransfer : public StatusRecordTransfer<StatusWindowSettings> {
public:
    PositionStatusTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    double GetScale(int code) override;
    double GetScaleDivisor(int code) override;

protected:
    double ReadFactor(int code) override;
};

}  // namespace qvx_drive
