#pragma once

#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TableTransfer.h"

namespace qvx_drive {

class ClassTransfer;
class DriveModel;

// Lists 0 and 1 are the two command configurations; list 2 holds the slots
// both share.
constexpr bool IsCommandConfiguration(int list)
{
    return list == 0 || list == 1;
}

// The rate the loops run at: half the switching frequency of the model's
// power board (hertz); 0 until the board has been read.
double LoopRateOf(DriveModel& model);

// The base range (the format's bounds times GetScale), all 0 when the code
// has no format or its scale cannot carry a value.
void ScaledRange(ClassTransfer& transfer, int code, double* resolution, double* minimum, double* maximum);

// Hands the range to the caller's outputs, each when given.
void StoreRange(double resolution, double minimum, double maximum, double* resolutionOut, double* minimumOut,
                double* maximumOut);

// The value rule: the edited value quantised for display through the code's
// format and scale; 0 without a format or with a scale that cannot carry it.
double DisplayValue(ClassTransfer& transfer, int code, double edited, double displayFactor);

// How one field's value travels between a record and the server's cache.
enum class Travel {
    kInt,            // an integer, flag or enumeration, unscaled
    kDouble,         // scaled, quantised to the code's format, times the divisor
    kFloat,          // a 32-bit float in the drive, unscaled
    kCount,          // a double the drive holds as an integer: scaled and quantised
                     // as kDouble, then rounded half away from zero
    kUnsignedCount,  // as kCount, read back as an unsigned value
};

// Puts the edited value of one field into the server's cache, writes it at
// once in per-parameter mode and reads it back. True when the value read
// back (engineering units) is in *stored for both records to take. A value
// that cannot travel (its scale or divisor not usable, NaN, a float the
// drive cannot hold) sets nothing and makes *ok false, as a failed write does.
bool SendField(ClassTransfer& transfer, IParamTransfer& params, int code, Travel travel, double edited,
               bool perParameter, bool verified, bool* ok, double* stored);

// The server's value of one field in engineering units; false when the get
// fails or the value cannot be scaled.
bool FetchField(ClassTransfer& transfer, IParamTransfer& params, int code, Travel travel, double* stored);

// The value a field travels as, as the drive would hold it: the edited value
// scaled, quantised and multiplied by the divisor. False when it cannot
// travel (see SendField).
bool DriveValueOf(ClassTransfer& transfer, int code, Travel travel, double edited, double* value);

// One row of a transfer's field table.
template <class Record>
struct FieldRow {
    int code;
    Travel travel;
    double (*get)(const Record&);
    void (*set)(Record&, double);
};

// A row from a record's getter and setter.
template <auto Getter, auto Setter>
constexpr auto Row(int code, Travel travel)
{
    using Record = decltype(table_detail::RecordOf(Setter));
    using Value = std::decay_t<decltype(table_detail::ValueOf(Setter))>;
    return FieldRow<Record>{code, travel, &table_detail::Get<Getter, Record>,
                            &table_detail::Set<Setter, Record, Value>};
}

// The common write of one row: nothing when the two records hold the same
// value (exact comparison; NaN differs); otherwise SendField, and both
// records take the value read back. True when something was sent.
template <class Record>
bool WriteRow(ClassTransfer& transfer, IParamTransfer& params, const FieldRow<Record>& row, Record& drive,
              Record& edited, bool perParameter, bool verified, bool* ok)
{
    const double value = row.get(edited);
    if (value == row.get(drive))
        return false;
    double stored = 0.0;
    if (SendField(transfer, params, row.code, row.travel, value, perParameter, verified, ok, &stored)) {
        row.set(drive, stored);
        row.set(edited, stored);
    }
    return true;
}

// The common read of one row into the target record; a failed get leaves
// the field.
template <class Record>
void ReadRow(ClassTransfer& transfer, IParamTransfer& params, const FieldRow<Record>& row, Record& target)
{
    double stored = 0.0;
    if (FetchField(transfer, params, row.code, row.travel, &stored))
        row.set(target, stored);
}

// The read of a class whose rows end in an integrator decay window that not
// every drive has: the rows, then the window when the drive has it. Whether
// it has the window is the drive's record's, whichever model is read. True
// when the edited record then differs from the drive's.
template <class Rows, class Record>
bool ReadRowsWithDecayWindow(ClassTransfer& transfer, IParamTransfer& params, const Rows& rows,
                             const FieldRow<Record>& decay, Record& target, Record& drive, const Record& edited)
{
    for (const auto& row : rows)
        ReadRow(transfer, params, row, target);
    drive.SetDecayWindowAvailable(params.IsAvailable(decay.code));
    if (drive.GetDecayWindowAvailable())
        ReadRow(transfer, params, decay, target);
    return !drive.Equals(edited);
}

}  // namespace qvx_drive
