/*
 * Moves parameter values between the parameter server and a pair of records, one with the drive's
 * values and one with the edits, by walking the bound field tables. A write sends the fields that
 * differ and reads each one back into both records; a read request and the copy into a model are
 * separate steps. Sending is either field by field or, after all fields are set, as whole classes
 * followed by single codes. The selection in selectEdited is set before the fields are walked.
 */
#include "app/model/transfer/TableTransfer.h"

#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"

#include <cmath>

namespace qvx_drive {

namespace {
namespace table_transfer {

constexpr int kDriveValues = 0;
constexpr int kEdited = 1;

// A scale or divisor that can carry a value: finite and not 0. A rating or
// calibration not read yet is 0; a value divided by it would go out as the
// format's limit.
bool IsUsableFactor(double factor)
{
    return std::isfinite(factor) && factor != 0.0;
}

}  // namespace table_transfer
}  // namespace

TableTransfer::TableTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_, DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_)
{
}

// Answers whether the field differed, not whether it was sent; a failure is reported only through
// sendFailed, which is set and never reset here.
bool TableTransfer::WriteField(BindingBase& binding, int i, bool perParameter, bool verified, bool* sendFailed)
{
    const int code = binding.Code(i);
    const double edited = binding.Get(table_transfer::kEdited, i);
    const double drive = binding.Get(table_transfer::kDriveValues, i);
    // Exact comparison: a NaN counts as different.
    if (edited == drive)
        return false;

    // Integer fields carry no scale, and the cast cuts toward zero: 7.9 goes out as 7.
    if (binding.Type(i) == FieldType::kInt) {
        paramTransfer->SetParameterValueInt(code, static_cast<int>(edited));
    } else {
        const double scale = GetScale(code);
        const double divisor = GetScaleDivisor(code);
        // Nothing is sent for a value that cannot be scaled or is not a
        // number: the drive would get the format's limit, 0 or NaN.
        if (std::isnan(edited) || !table_transfer::IsUsableFactor(scale) || !table_transfer::IsUsableFactor(divisor)) {
            *sendFailed = true;
            return true;
        }
        // The format applies to the value before the divisor, so rounding has to come first. With
        // a scale of 1.5 and a divisor of 4, an edited 3.0 becomes 2.0, is quantised as 2.0 and is
        // set as 8.0.
        double value = edited / scale;
        if (const FixedPointFormat* format = GetFormat(code))
            value = format->Quantize(value);
        value *= divisor;
        paramTransfer->SetParameterValueDouble(code, value);
    }

    // In block mode the value is only set here, and WriteBlocks sends it later.
    if (perParameter && !paramTransfer->WriteParameterToDrive(code, verified))
        *sendFailed = true;

    // Model -1 stores the value as it was set, rounding included, in both records. Without this
    // the edited record would keep its unrounded number and the field would look changed at the
    // next write.
    ReadField(binding, i, -1);
    return true;
}

// Reads one field from the server's cache into the model (model -1: both).
void TableTransfer::ReadField(BindingBase& binding, int i, int model)
{
    const int code = binding.Code(i);
    double stored = 0.0;
    if (binding.Type(i) == FieldType::kInt) {
        int value = 0;
        // A failed read leaves the model's previous value in place, as does a scale that is not
        // finite further down.
        if (!paramTransfer->GetParameterValueInt(code, value))
            return;
        stored = value;
    } else {
        double value = 0.0;
        if (!paramTransfer->GetParameterValueDouble(code, value))
            return;
        const double scale = GetEffectiveScale(code);
        if (!std::isfinite(scale))
            return;
        stored = value * scale;
    }
    if (model < 0) {
        binding.Set(table_transfer::kDriveValues, i, stored);
        binding.Set(table_transfer::kEdited, i, stored);
    } else {
        binding.Set(model, i, stored);
    }
}

bool TableTransfer::WriteToDrive(bool perParameter, bool verified)
{
    // A binding whose two pointers are the same record cannot hold an edit. If that is so for all
    // bindings, or none is bound, the write succeeds without changing the selection or the derived
    // fields.
    bool allSame = true;
    for (const auto& binding : m_bindings)
        allSame = allSame && binding->SameRecords();
    if (allSame)
        return true;

    selectEdited = 1;
    bool sendFailed = false;
    for (const auto& binding : m_bindings) {
        if (binding->SameRecords())
            continue;
        // Fields go out in table order, and one that fails does not stop those after it.
        for (int i = 0; i < binding->Count(); ++i)
            WriteField(*binding, i, perParameter, verified, &sendFailed);
    }
    UpdateDerivedFields();

    if (perParameter)
        return !sendFailed;
    return WriteBlocks(verified);
}

bool TableTransfer::WriteBlocks(bool verified)
{
    bool ok = true;
    // The call stands to the left of the && so that it is made even after an earlier block failed;
    // swapping the operands would skip the remaining blocks.
    for (int parameterClass : m_parameterClasses)
        ok = paramTransfer->WriteParameterToDrive(WholeClassCode(parameterClass), verified) && ok;
    for (int code : m_singleCodes)
        ok = paramTransfer->WriteParameterToDrive(code, verified) && ok;
    return ok;
}

bool TableTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    const int model = select != 0 ? table_transfer::kEdited : table_transfer::kDriveValues;
    for (const auto& binding : m_bindings) {
        for (int i = 0; i < binding->Count(); ++i)
            ReadField(*binding, i, model);
    }
    UpdateDerivedFields();

    // From here on the answer tells about differences, not about read failures: fields that could
    // not be read were skipped silently.
    if (m_readResult == ReadResult::kAlways)
        return true;
    // Compares the two records of each binding whichever model was just read; one differing pair
    // is enough for true.
    for (const auto& binding : m_bindings) {
        if (!binding->RecordsEqual())
            return true;
    }
    return false;
}

bool TableTransfer::ReadFromDrive(bool verified)
{
    // Only asks the drive for the values; the models change when ReadIntoModel is called
    // afterwards.
    return RequestBlocks(verified);
}

bool TableTransfer::RequestBlocks(bool verified)
{
    bool ok = true;
    for (int parameterClass : m_parameterClasses)
        ok = paramTransfer->ReadParameterFromDrive(WholeClassCode(parameterClass), verified) && ok;
    for (int code : m_singleCodes)
        ok = paramTransfer->ReadParameterFromDrive(code, verified) && ok;
    return ok;
}

void TableTransfer::RevertEdits()
{
    for (const auto& binding : m_bindings)
        binding->Revert();
}

bool TableTransfer::FindEditedValue(int code, double* value) const
{
    // The first match wins if a code is bound more than once, and value is left untouched when
    // there is none.
    for (const auto& binding : m_bindings) {
        for (int i = 0; i < binding->Count(); ++i) {
            if (binding->Code(i) == code) {
                *value = binding->Get(table_transfer::kEdited, i);
                return true;
            }
        }
    }
    return false;
}

double TableTransfer::GetValue(int code, double displayFactor)
{
    selectEdited = 1;
    const FixedPointFormat* format = GetFormat(code);
    double edited = 0.0;
    // A code without a format shows as 0 even if it has a field.
    if (!format || !GetModelValue(code, displayFactor, &edited))
        return 0.0;
    return format->QuantizeScaled(edited, GetScale(code), displayFactor);
}

bool TableTransfer::GetModelValue(int code, double, double* value)
{
    return FindEditedValue(code, value);
}

const FixedPointFormat* TableTransfer::GetFormat(int code)
{
    for (const auto& binding : m_bindings) {
        for (int i = 0; i < binding->Count(); ++i) {
            if (binding->Code(i) == code) {
                const FieldFormat& f = binding->Format(i);
                // Null has two effects: WriteField sends the value without rounding it, and
                // GetValue answers 0.
                return f.present ? GetFixedPointFormat(f.isSigned, f.totalBits, f.fractionBits) : nullptr;
            }
        }
    }
    return nullptr;
}

}  // namespace qvx_drive
