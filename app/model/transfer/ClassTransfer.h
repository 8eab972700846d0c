#pragma once

#include "app/units/FixedPointFormat.h"

namespace qvx_drive {

class DriveModel;
class IParamTransfer;

// Base of every transfer: owns one group of settings, bound as records of
// the drive-values model (0) and the edited model (1), and moves them
// between the models and the drive's parameters. Owns none of the records.
class ClassTransfer {
public:
    ClassTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);
    ClassTransfer(const ClassTransfer&) = delete;
    ClassTransfer& operator=(const ClassTransfer&) = delete;
    virtual ~ClassTransfer();

    // Null and 0 in the base.
    virtual int GetDependencies(const int** classes);
    // Writes the edited values that differ from the drive values.
    virtual bool WriteToDrive(bool perParameter, bool verified) = 0;
    // Takes the server's values into the selected model; true when the
    // subscribers are to be told of the read.
    virtual bool ReadIntoModel(int selectEdited) = 0;
    // Asks the server to read the transfer's parameters from the drive.
    virtual bool ReadFromDrive(bool verified) = 0;
    // The edited records become copies of the drive-values records.
    virtual void RevertEdits() = 0;
    // The format's resolution, minimum and maximum times GetScale; all 0
    // without a format.
    virtual void GetRange(int code, double* resolution, double* minimum, double* maximum);
    // 0 in the base.
    virtual double GetValue(int code, double displayFactor);
    // Drive units to engineering units; 1.0 in the base.
    virtual double GetScale(int code);
    // Null in the base.
    virtual const FixedPointFormat* GetFormat(int code);
    // Divisor applied to raw values before they are sent; 1.0 in the base.
    virtual double GetScaleDivisor(int code);

    DriveModel* GetSelectedModel() const { return selectEdited != 0 ? editedModel : driveModel; }
    void SetSelectEdited(int select) { selectEdited = select; }
    int GetSelectEdited() const { return selectEdited; }
    double GetEffectiveScale(int code) { return GetScale(code) / GetScaleDivisor(code); }

protected:
    IParamTransfer* paramTransfer;
    DriveModel* driveModel;
    DriveModel* editedModel;
    int selectEdited = 0;
};

}  // namespace qvx_drive
