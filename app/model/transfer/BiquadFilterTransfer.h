#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class BiquadFilterSettings;

// Transfer class 4: the six bi-quad filter sections, six coefficients each,
// in one parameter class.
class BiquadFilterTransfer : public ClassTransfer {
public:
    BiquadFilterTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;
    void GetRange(int code, double* resolution, double* minimum, double* maximum) override;
    double GetValue(int code, double displayFactor) override;
    const FixedPointFormat* GetFormat(int code) override;

private:
    BiquadFilterSettings* m_drive;
    BiquadFilterSettings* m_edited;
};

}  // namespace qvx_drive
