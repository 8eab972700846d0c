#pragma once

#include "app/model/transfer/ClassTransfer.h"

#include <cstdint>

namespace qvx_drive {

class CANOpenSettings;

// Transfer class 5: the CANopen settings (initial mode, guard time, lifetime
// factor, cyclic period, option bits).
class CANOpenTransfer : public ClassTransfer {
public:
    CANOpenTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;
    void GetRange(int code, double* resolution, double* minimum, double* maximum) override;
    double GetScale(int code) override;
    const FixedPointFormat* GetFormat(int code) override;

    // A cyclic period in seconds as the drive's mantissa and decimal
    // exponent: the microseconds, divided by 10 while above 256 or a multiple
    // of 10. False, leaving both untouched, for a period that is not a number,
    // rounds to no microsecond, is negative, or whose microsecond count does
    // not fit 32 bits.
    static bool EncodeCyclicPeriod(double seconds, int32_t* mantissa, int32_t* exponent);

private:
    CANOpenSettings* m_drive;
    CANOpenSettings* m_edited;
};

}  // namespace qvx_drive
