/*
 * Supplies the defaults a transfer falls back on, and works out ranges from the format and scale
 * that a derived class reports.
 */
#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

ClassTransfer::ClassTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_, DriveModel* editedModel_)
    : paramTransfer(paramTransfer_),
      driveModel(driveModel_),
      editedModel(editedModel_)
{
}

ClassTransfer::~ClassTransfer() = default;

int ClassTransfer::GetDependencies(const int** classes)
{
    if (classes)
        *classes = nullptr;
    return 0;
}

void ClassTransfer::GetRange(int code, double* resolution, double* minimum, double* maximum)
{
    // Both calls are virtual, so a derived class gets its ranges by overriding GetFormat and
    // GetScale alone. The scale is asked for only when there is a format, and each output pointer
    // may be null.
    const FixedPointFormat* format = GetFormat(code);
    const double scale = format ? GetScale(code) : 0.0;
    if (resolution)
        *resolution = format ? format->resolution * scale : 0.0;
    if (minimum)
        *minimum = format ? format->minimum * scale : 0.0;
    if (maximum)
        *maximum = format ? format->maximum * scale : 0.0;
}

double ClassTransfer::GetValue(int, double)
{
    return 0.0;
}
double ClassTransfer::GetScale(int)
{
    return 1.0;
}
const FixedPointFormat* ClassTransfer::GetFormat(int)
{
    return nullptr;
}
double ClassTransfer::GetScaleDivisor(int)
{
    return 1.0;
}

}  // namespace qvx_drive
