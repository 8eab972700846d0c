#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class PhaseDetectSettings;

// Transfer class 29: the phase-detection current, motion and time limits
// and its control word. The current and time scales come from the power
// board's ratings.
class PhaseDetectTransfer : public ClassTransfer {
public:
    PhaseDetectTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;
    void GetRange(int code, double* resolution, double* minimum, double* maximum) override;
    double GetValue(int code, double displayFactor) override;
    double GetScale(int code) override;
    const FixedPointFormat* GetFormat(int code) override;
    double GetScaleDivisor(int code) override;

private:
    // Sends an integer limit scaled by the code's scale; false, sending
    // nothing and keeping both records, when the scale cannot carry a value.
    bool WriteScaledInt(int code, double (PhaseDetectSettings::*get)() const, void (PhaseDetectSettings::*set)(double),
                        bool immediate, bool verified);

    PhaseDetectSettings* m_drive;
    PhaseDetectSettings* m_edited;
};

}  // namespace qvx_drive
