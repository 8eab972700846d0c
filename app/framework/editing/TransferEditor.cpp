/*
 * Gives parameter editors a shared base that checks values against the transfer manager's ranges
 * and passes loading, writing and reverting of transfers to that manager. Floating-point fields
 * are held in display units and ranges in the manager's units, so ToDisplay and FromDisplay bridge
 * the two; by default both leave a value unchanged. A failed range check leaves its sentence
 * through SetError. The methods test the manager and the model for null before using them.
 */
#include "app/framework/editing/TransferEditor.h"

#include <cmath>
#include <utility>

#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferManager.h"
#include "app/units/NumberText.h"

namespace {

// A bound as "%g" with trailing zeros and the exponent's leading zeros gone.
std::string PrintBound(double value)
{
    std::string text = FormatGeneral(value, 6);
    TrimTrailingZeros(text);
    TrimExponentZeros(text);
    return text;
}

// The printed bound read back (the text came from the formatter, so it reads).
double ReadBack(const std::string& text, double fallback)
{
    double value = 0.0;
    return ParseDecimal(text, value) ? value : fallback;
}

}  // namespace

TransferEditor::TransferEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager)
    : adapter(adapter),
      transferManager(manager),
      driveModel(qvx_drive::GetDriveModel(adapter, 0)),
      editedModel(qvx_drive::GetDriveModel(adapter, 1))
{
}

void TransferEditor::Cancel() {}

int TransferEditor::MapFieldToCode(int field)
{
    return field;
}

double TransferEditor::ToDisplay(int, double value)
{
    return value;
}

double TransferEditor::FromDisplay(int, double value)
{
    return value;
}

bool TransferEditor::GetFieldRange(int field, double& minimum, double& maximum)
{
    double value = 0.0;
    // Only the answer counts here: a field without a readable value has no range, and the outputs
    // stay untouched.
    if (!GetDouble(field, value)) {
        return false;
    }
    double resolution = 0.0;
    double low = 0.0;
    double high = 0.0;
    if (transferManager != nullptr) {
        transferManager->GetRange(GetTransferId(field), MapFieldToCode(field), &resolution, &low, &high);
    }
    minimum = ToDisplay(field, low);
    maximum = ToDisplay(field, high);
    return true;
}

bool TransferEditor::CheckValueInRange(int field, double value)
{
    double resolution = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    if (transferManager != nullptr) {
        transferManager->GetRange(GetTransferId(field), MapFieldToCode(field), &resolution, &minimum, &maximum);
    }
    // Both bounds are allowed values, and a NaN value passes because both comparisons are false
    // for it.
    if (!(value < minimum) && !(value > maximum)) {
        return true;
    }
    std::string label;
    std::string units;
    GetFieldLabel(field, label);
    GetFieldUnits(field, units);
    double low = ToDisplay(field, minimum);
    double high = ToDisplay(field, maximum);
    // A conversion with a negative factor turns the bounds round: 2 and 5 times -1 give -2 and -5,
    // printed as -5 and -2.
    if (low > high) {
        std::swap(low, high);
    }
    const std::string lowText = PrintBound(low);
    const std::string highText = PrintBound(high);
    const double quarter = resolution / 4.0;
    // A bound rounded to six digits can fall outside the range, and then < is printed because the
    // shown number itself is not allowed. With no conversion and a resolution of 0.000001, a
    // maximum of 1.234567 prints as 1.23457, which exceeds it by more than 0.00000025, so the
    // right sign is <; a maximum of 100 keeps <=.
    const char* left = ReadBack(lowText, low) < low - quarter ? " < " : " <= ";
    const char* right = ReadBack(highText, high) > high + quarter ? " < " : " <= ";
    std::string text = "Allowed range is " + lowText + left + label + right + highText;
    if (!units.empty()) {
        text += " " + units;
    }
    text += ".";
    SetError(text);
    return false;
}

bool TransferEditor::CheckDoubleRange(int field)
{
    double value = 0.0;
    if (!GetDouble(field, value)) {
        return false;
    }
    // The field holds a display value and the range does not, so it is converted first;
    // CheckIntRange compares its integer as it is.
    return CheckValueInRange(field, FromDisplay(field, value));
}

bool TransferEditor::CheckIntRange(int field)
{
    int value = 0;
    if (!GetInt(field, value)) {
        return false;
    }
    return CheckValueInRange(field, static_cast<double>(value));
}

bool TransferEditor::IsConnected()
{
    // The editor's manager reads and writes through the adapter's parameter
    // access, which answers for the adapter's connection: the framework needs
    // no more of the adapter's class (app/connection) than its name.
    if (adapter == nullptr || transferManager == nullptr) {
        return false;
    }
    qvx_drive::IParamTransfer* access = transferManager->GetParamTransfer();
    return access != nullptr && access->IsConnected();
}

qvx_drive::WorkingUnitSettings* TransferEditor::GetWorkingUnitSettings()
{
    return driveModel != nullptr ? &driveModel->GetSoftware().GetWorkingUnits() : nullptr;
}

qvx_drive::UnitConversionTable* TransferEditor::GetUnitConversionTable()
{
    qvx_drive::WorkingUnitSettings* settings = GetWorkingUnitSettings();
    return settings != nullptr ? settings->GetConversionTable() : nullptr;
}

void TransferEditor::EnsureTransfers(std::initializer_list<int> classes)
{
    if (transferManager == nullptr) {
        return;
    }
    for (int cls : classes) {
        transferManager->EnsureTransfer(cls);
    }
}

bool TransferEditor::WriteTransfers(std::initializer_list<int> classes, bool perParameter, bool verified)
{
    if (transferManager == nullptr) {
        return false;
    }
    for (int cls : classes) {
        // The first failure ends the run: for classes 3, 5 and 7 with 5 failing, 3 stays written
        // and 7 is not tried. An empty list answers true.
        if (!transferManager->WriteTransfer(cls, perParameter, verified)) {
            return false;
        }
    }
    return true;
}

void TransferEditor::RevertTransfers(std::initializer_list<int> classes)
{
    if (transferManager == nullptr) {
        return;
    }
    for (int cls : classes) {
        transferManager->RevertTransfer(cls);
    }
}

bool TransferEditor::ReloadTransfer(int cls)
{
    if (transferManager == nullptr) {
        return false;
    }
    // The three calls run before their answers are combined, so a failed read of one model does
    // not keep the other read or the drive request from running.
    const bool drive = transferManager->ReadTransfer(cls, 0);
    const bool edited = transferManager->ReadTransfer(cls, 1);
    const bool requested = transferManager->ReadFromDrive(cls, false);
    return drive && edited && requested;
}
