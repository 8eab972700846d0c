#pragma once

#include "app/model/transfer/FieldTravel.h"
#include "app/units/FixedPointFormat.h"

namespace qvx_drive {

class Calibration;
class ClassTransfer;
class DriveModel;
class IParamTransfer;

// The analog, PWM and step-and-direction transfers scale their values
// through a source selection word (PackSourceSelection) rather than through
// the parameter code they set or get. These helpers move one value between
// a model field and a parameter with the scale, divisor and format of the
// word.

// The gain of the configuration's command calibration as a quantity in its
// output unit, in base units; 0 when the configuration has no linear command
// calibration or it has no output unit.
double CommandBaseGain(DriveModel& model, int configuration);

// The field of a source's calibration that a word's field names: 0 the dead
// band (of a dead-band calibration only), 1 the offset, 2 the gain; 0 for
// anything else and without a linear calibration.
double CalibrationField(const Calibration* calibration, int field);

// The divisor a format implies: one over its resolution, 1 without a format.
double FormatDivisor(const FixedPointFormat* format);

// Sets the value at `code` as the word's travel rule gives it (see
// DriveValueOf) and hands back in *stored what the drive now holds in model
// units (the number set times the word's effective scale). False, setting
// nothing, when the value cannot travel through the word; false also when
// the set fails (*stored is then not to be used).
bool SetSelected(ClassTransfer& transfer, IParamTransfer& params, int word, int code, Travel travel, double value,
                 double* stored);

// The value at `code` in model units (the number times the word's effective
// scale); false when the get fails or the word's scale cannot carry it.
bool GetSelected(ClassTransfer& transfer, IParamTransfer& params, int word, int code, Travel travel, double* stored);

}  // namespace qvx_drive
