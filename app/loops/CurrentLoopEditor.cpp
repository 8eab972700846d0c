/*
 * Gives the gain editors their shared access to the current loop's settings and converts between
 * Kp and Ki and the total gain with its pole. Values are read from and stored in the edited model,
 * then written through the transfer manager as one class. The loop number given at construction
 * decides whether the torque or the flux gains are used. Field weakening is stored as electrical
 * speed and shown as motor speed, with GetSpeedFactor linking the two. Missing models or a missing
 * manager give null, 0 or false.
 */
#include "app/loops/CurrentLoopEditor.h"

#include <cmath>
#include <numbers>

#include "app/editors/LogScaleTable.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/CurrentLoopSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/transfer/TransferManager.h"
#include "app/units/Quantity.h"
#include "app/units/UnitDefinitions.h"
#include "app/units/UnitRegistry.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

}  // namespace

CurrentLoopEditor::CurrentLoopEditor(IDriveAdapter* adapter_, qvx_drive::TransferManager* manager, int loop)
    : TransferEditor(adapter_, manager),
      m_loop(loop)
{
}

CurrentLoopEditor::~CurrentLoopEditor() = default;

bool CurrentLoopEditor::GetFieldLabel(int field, std::string& text)
{
    text = GetFieldLabel(field);
    return !text.empty();
}

int CurrentLoopEditor::GetTransferId(int)
{
    return kTransferClass;
}

int CurrentLoopEditor::MapFieldToCode(int field)
{
    return ParameterCode(m_loop, field);
}

// The torque loop has no field-weakening code. The 0 returned for an unknown loop or field makes
// TransferRange leave its three results at 0.
int CurrentLoopEditor::ParameterCode(int loop, int field)
{
    if (loop == kTorqueLoop) {
        switch (field) {
        case kGainField:
            return kTorqueKpCode;
        case kLagField:
            return kTorqueKiCode;
        default:
            return 0;
        }
    }
    if (loop == kFluxLoop) {
        switch (field) {
        case kGainField:
            return kFluxKpCode;
        case kLagField:
            return kFluxKiCode;
        case kFieldWeakeningField:
            return kFieldWeakeningCode;
        default:
            return 0;
        }
    }
    return 0;
}

qvx_drive::CurrentLoopSettings* CurrentLoopEditor::Edited() const
{
    return editedModel != nullptr ? &editedModel->GetControl().GetCurrentLoop() : nullptr;
}

const qvx_drive::CurrentLoopSettings* CurrentLoopEditor::GetDriveValues() const
{
    return driveModel != nullptr ? &driveModel->GetControl().GetCurrentLoop() : nullptr;
}

double CurrentLoopEditor::RawGain(int field) const
{
    const qvx_drive::CurrentLoopSettings* settings = Edited();
    if (settings == nullptr) {
        return 0.0;
    }
    const bool torque = m_loop == kTorqueLoop;
    switch (field) {
    case kGainField:
        return torque ? settings->GetTorqueProportionalGain() : settings->GetFluxProportionalGain();
    case kLagField:
        return torque ? settings->GetTorqueIntegralGain() : settings->GetFluxIntegralGain();
    default:
        return 0.0;
    }
}

bool CurrentLoopEditor::SetRawGain(int field, double value)
{
    qvx_drive::CurrentLoopSettings* settings = Edited();
    if (settings == nullptr || (field != kGainField && field != kLagField)) {
        return false;
    }
    const bool torque = m_loop == kTorqueLoop;
    if (field == kGainField) {
        torque ? settings->SetTorqueProportionalGain(value) : settings->SetFluxProportionalGain(value);
    } else {
        torque ? settings->SetTorqueIntegralGain(value) : settings->SetFluxIntegralGain(value);
    }
    return true;
}

double CurrentLoopEditor::SwitchingFrequency() const
{
    return driveModel != nullptr ? driveModel->GetPowerStage().GetPowerBoard().GetSwitchingFrequency() : 0.0;
}

void CurrentLoopEditor::TransferRange(int code, double& resolution, double& minimum, double& maximum)
{
    resolution = 0.0;
    minimum = 0.0;
    maximum = 0.0;
    if (transferManager != nullptr && code != 0) {
        transferManager->GetRange(kTransferClass, code, &resolution, &minimum, &maximum);
    }
}

// The resolution and maximum are scaled to the displayed motor speed, while the minimum is fixed
// at 1 in that unit. With a factor of 15, a maximum of 400 cycles per second becomes 6000. A
// factor of 0 makes the maximum 0, below the minimum, so SetFieldWeakening then refuses every
// value.
void CurrentLoopEditor::FieldWeakeningRange(double& resolution, double& minimum, double& maximum)
{
    TransferRange(kFieldWeakeningCode, resolution, minimum, maximum);
    const double factor = GetSpeedFactor();
    resolution *= factor;
    maximum *= factor;
    minimum = 1.0;
}

double CurrentLoopEditor::FieldWeakeningDisplay()
{
    return transferManager != nullptr ? transferManager->GetValue(kTransferClass, kFieldWeakeningCode, GetSpeedFactor())
                                      : 0.0;
}

bool CurrentLoopEditor::SetFieldWeakening(double value)
{
    double resolution = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    FieldWeakeningRange(resolution, minimum, maximum);
    const double factor = GetSpeedFactor();
    qvx_drive::CurrentLoopSettings* settings = Edited();
    if (settings == nullptr || !std::isfinite(value) || value < minimum || value > maximum || factor == 0.0) {
        return false;
    }
    // The typed motor speed is turned back into the stored electrical speed: 1500 with a factor of
    // 15 is stored as 100. A very small factor can overflow the division, hence the second finite
    // test.
    const double speed = value / factor;
    if (!std::isfinite(speed)) {
        return false;
    }
    settings->SetFieldWeakeningSpeed(speed);
    return WriteCurrentLoop();
}

bool CurrentLoopEditor::WriteCurrentLoop()
{
    return transferManager != nullptr && transferManager->WriteTransfer(kTransferClass, true, false);
}

bool CurrentLoopEditor::ReloadFromDrive()
{
    if (transferManager == nullptr || !transferManager->ReadTransfer(kTransferClass, 0)) {
        return false;
    }
    // The edited values are replaced only after ReadTransfer has answered true; otherwise edits
    // stay untouched.
    transferManager->RevertTransfer(kTransferClass);
    return true;
}

bool CurrentLoopEditor::RequestDriveRead()
{
    return transferManager != nullptr && transferManager->ReadFromDrive(kTransferClass, false);
}

void CurrentLoopEditor::RestoreSettings(const qvx_drive::CurrentLoopSettings* saved)
{
    qvx_drive::CurrentLoopSettings* settings = Edited();
    if (saved == nullptr || settings == nullptr) {
        return;
    }
    // All five values are set before the single write, so the drive is not sent a mix of saved and
    // current settings by separate transfers.
    settings->SetTorqueProportionalGain(saved->GetTorqueProportionalGain());
    settings->SetTorqueIntegralGain(saved->GetTorqueIntegralGain());
    settings->SetFluxProportionalGain(saved->GetFluxProportionalGain());
    settings->SetFluxIntegralGain(saved->GetFluxIntegralGain());
    settings->SetFieldWeakeningSpeed(saved->GetFieldWeakeningSpeed());
    WriteCurrentLoop();
}

double CurrentLoopEditor::GetSpeedFactor()
{
    if (driveModel == nullptr) {
        return 0.0;
    }
    const double polePairs = driveModel->GetPowerStage().GetMotor().GetPoleQuantity();
    CUserUnitsTranslation* translation = m_translation != nullptr ? m_translation : GetUserUnitsTranslation();
    const Unit* rpm = UnitRegistry::Instance().GetUnit(LookupUnitId("rpm", kDimensionAngularVelocity));
    // Written as a negated comparison so that a NaN pole count is refused along with 0 and
    // negative ones, before it is used as a divisor.
    if (translation == nullptr || rpm == nullptr || !(polePairs > 0.0)) {
        return 0.0;
    }
    Unit driveUnit;
    translation->BuildDriveUnit(driveUnit);
    Quantity speed(driveUnit);
    // One electrical cycle per second is 60 / polePairs rpm, so 4 pole pairs give 15 rpm, which is
    // then converted to the drive's velocity unit.
    speed.ConvertFrom(Quantity(60.0 / polePairs, *rpm));
    return std::isfinite(speed.value) ? speed.value : 0.0;
}

void CurrentLoopEditor::BuildSliderTable(int field, LogScaleTable& table, int count)
{
    double resolution = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    GetRange(field, resolution, minimum, maximum);
    // The scale starts at the resolution, not at the field's minimum, because a logarithmic scale
    // cannot start at 0.
    table.Build(resolution, maximum, count);
}

GainAndPole GainsToPole(double kp, double ki, double fsw)
{
    GainAndPole result;
    if (kp == 0.0 && ki == 0.0) {
        return result;
    }
    result.total = kp + ki;
    // Gains of opposite signs that cancel have no pole.
    if (result.total == 0.0) {
        return result;
    }
    // c is the proportional share of the total gain. A kp of 0 has no logarithm, so the total is
    // returned with a pole of 0.
    const double c = kp / result.total;
    if (c == 0.0) {
        return result;
    }
    // With kp 1, ki 1 and fsw 20000, c is 0.5 and the pole about 2206 Hz.
    result.pole = fsw * std::log(std::fabs(c)) / -kTwoPi;
    return result;
}

// The inverse of GainsToPole: total 2 with a pole of about 2206 Hz at 20000 Hz gives c 0.5, so kp
// and ki are 1 each. A pole of 0 puts the whole total into kp. The caller must pass an fsw above
// 0, since it is a divisor.
void PoleToGains(double total, double pole, double fsw, double& kp, double& ki)
{
    const double c = std::exp(-kTwoPi * pole / fsw);
    kp = c * total;
    ki = total - c * total;
}
