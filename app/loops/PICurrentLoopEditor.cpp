/*
 * Routes each field of a current loop either to the field-weakening functions (flux loop, field 2)
 * or to the gain's transfer, and calculates starting gains. SetValue checks the range, puts the
 * gain in the model and then writes the loop. CalculateGains takes resistance and inductance from
 * the derived class and stores its results through SetValue, so calculated gains pass the same
 * range check as entered ones.
 */
#include "app/loops/PICurrentLoopEditor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/framework/editing/EditingServices.h"
#include "app/model/DriveModel.h"
#include "app/model/transfer/TransferManager.h"
#include "platform/com/ComError.h"

namespace {

constexpr int kPowerBoardClass = 33;
constexpr int kMotorClass = 26;

}  // namespace

PICurrentLoopEditor::PICurrentLoopEditor(IDriveAdapter* adapter_, qvx_drive::TransferManager* manager, int loop)
    : CurrentLoopEditor(adapter_, manager, loop)
{
    EnsureTransfers({kPowerBoardClass, kMotorClass});
}

std::string PICurrentLoopEditor::GetFieldLabel(int field)
{
    return field == kLagField ? "Ki:" : "";
}

int PICurrentLoopEditor::GetParameterCode(int field)
{
    return ParameterCode(GetLoop(), field);
}

void PICurrentLoopEditor::GetRange(int field, double& resolution, double& minimum, double& maximum)
{
    if (GetLoop() == kFluxLoop && field == kFieldWeakeningField) {
        FieldWeakeningRange(resolution, minimum, maximum);
        return;
    }
    TransferRange(GetParameterCode(field), resolution, minimum, maximum);
}

bool PICurrentLoopEditor::SetValue(int field, double value)
{
    // Has to come before the gain test below, which refuses field 2; for a loop other than the
    // flux loop, field 2 ends there with false.
    if (GetLoop() == kFluxLoop && field == kFieldWeakeningField) {
        return SetFieldWeakening(value);
    }
    if (field != kGainField && field != kLagField) {
        return false;
    }
    double resolution = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    GetRange(field, resolution, minimum, maximum);
    // A value that is not a number fails both comparisons: it is refused by
    // name, so that it never reaches the model.
    if (!std::isfinite(value) || value < minimum || value > maximum) {
        return false;
    }
    // The model takes the gain before the write, so a gain it refuses causes no write.
    if (!SetRawGain(field, value)) {
        return false;
    }
    return WriteCurrentLoop();
}

double PICurrentLoopEditor::GetValue(int field)
{
    if (GetLoop() == kFluxLoop && field == kFieldWeakeningField) {
        const qvx_drive::CurrentLoopSettings* settings = Edited();
        return settings != nullptr ? settings->GetFieldWeakeningSpeed() : 0.0;
    }
    return RawGain(field);
}

double PICurrentLoopEditor::GetDisplayValue(int field)
{
    if (GetLoop() == kFluxLoop && field == kFieldWeakeningField) {
        return FieldWeakeningDisplay();
    }
    const int code = GetParameterCode(field);
    if (transferManager == nullptr || code == 0 || field == kFieldWeakeningField) {
        return 0.0;
    }
    return transferManager->GetValue(kTransferClass, code, 1.0);
}

// Splits a total gain f by q = exp(-R / (L * fsw)), the decay of an RL circuit over one switching
// period: Kp = q * f and Ki = (1 - q) * f. With R = 1, L = 0.001, fsw = 10000, a peak of 10 and a
// bus of 48, q is 0.905 and f is 5 * 1.6 * 0.283 / (48 * 0.0952) = 0.496, so Kp is about 0.449 and
// Ki about 0.047.
bool PICurrentLoopEditor::CalculateGains()
{
    const double r = GetLoopResistance();
    const double l = GetLoopInductance();
    const qvx_drive::PowerBoard* board = driveModel != nullptr ? &driveModel->GetPowerStage().GetPowerBoard() : nullptr;
    const double peak = board != nullptr ? board->GetRatedPeakCurrent() : 0.0;
    const double fsw = board != nullptr ? board->GetSwitchingFrequency() : 0.0;

    CComPtr<IPellix> pellix;
    if (IEditingServices* services = GetEditingServices()) {
        services->GetPellix(pellix);
    }
    if (!pellix) {
        qvx::com::_com_issue_errorex(E_POINTER, nullptr, IID_IPellix);
    }
    FLOAT busVoltage = 0.0f;
    PARAMETER_ERRORS error{};
    qvx::com::ThrowIfFailed(pellix->GetParameterValueFloat(kNominalBusVoltageCode, &busVoltage, &error), IID_IPellix);
    const double v = busVoltage;
    // Without a switching frequency the exponentials below are 0: Kp would
    // be 0 and Ki all of the gain, a pure integrator. Nothing is set.
    if (!(fsw > 0.0)) {
        // The negated test also holds for a frequency that is not a number, and for a missing
        // model, which left fsw at 0.
        return false;
    }

    double q = 0.0;
    double c = 0.0;
    // Guards the divisions: with an inductance of 0, q stays 0 and all of f goes to Ki. An
    // inductance that is not a number passes this test, makes q NaN and is refused by SetValue.
    if (l != 0.0) {
        q = std::exp(-r / (l * fsw));
        c = std::exp(-v / (l * fsw));
    }
    // Keeps m at 0.717 or more, so the factor 1 - m below is at most 0.283. The bus voltage term c
    // takes over only when v / (l * fsw) is under 1/3.
    const double m = std::max(c, std::exp(-1.0 / 3.0));
    double f = 0.0;
    if (v != 0.0) {
        f = (0.5 * peak) * (1.6 * r) * (1.0 - m) / (v * (1.0 - q));
    }
    // Both gains are always set; a motor resistance of 0 (q = 1) gives
    // values that are not numbers, which the editor refuses.
    const bool kpSet = SetValue(kGainField, q * f);
    const bool kiSet = SetValue(kLagField, (1.0 - q) * f);
    return kpSet && kiSet;
}
