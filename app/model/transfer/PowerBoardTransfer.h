#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class PowerBoard;

// Transfer class 33: the power board's ratings and shunt values. Read only:
// a write answers false and sends nothing.
class PowerBoardTransfer : public ClassTransfer {
public:
    PowerBoardTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;
    double GetValue(int code, double displayFactor) override;
    double GetScale(int code) override;
    const FixedPointFormat* GetFormat(int code) override;

private:
    PowerBoard* m_driveBoard;
    PowerBoard* m_editedBoard;
};

}  // namespace qvx_drive
