#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class MotorSettings;

// Transfer class 26: the motor's identity and ratings (written), its type,
// poles, pitch, electrical model and velocity unit (read only).
class MotorTransfer : public ClassTransfer {
public:
    MotorTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;
    void GetRange(int code, double* resolution, double* minimum, double* maximum) override;
    double GetScale(int code) override;

private:
    void ReadDynamics(MotorSettings& record);
    void ReadVelocityUnit(MotorSettings& record, int word);
    // Stores the value the drive holds for the code into the setter when the
    // get succeeds.
    template <class Target>
    void ReadFloat(int code, Target& target, void (Target::*set)(double), double scale = 1.0);
    template <class Target>
    void ReadDouble(int code, Target& target, void (Target::*set)(double), double scale = 1.0);
    template <class Target>
    void ReadInt(int code, Target& target, void (Target::*set)(double), double scale = 1.0);

    MotorSettings* m_drive;
    MotorSettings* m_edited;
};

}  // namespace qvx_drive
