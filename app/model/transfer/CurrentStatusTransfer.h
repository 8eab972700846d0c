#pragma once

#include "app/model/CurrentStatusSettings.h"
#include "app/model/transfer/StatusRecordTransfer.h"

namespace qvx_drive {

// Transfer class 12: the nineteen live current-loop values, stored as the
// server holds them; the scale only sets the quantisation of GetValue and
// GetRange.
class CurrentStatusTransfer : public StatusRecordTransfer<CurrentStatusSettings> {
public:
    CurrentStatusTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    double GetScale(int code) override;
    double GetScaleDivisor(int code) override;

protected:
    double ReadFactor(int code) override;
};

}  // namespace qvx_drive
