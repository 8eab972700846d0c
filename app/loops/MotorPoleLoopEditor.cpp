/*
 * Presents Kp and Ki as a total gain and a pole without storing either: reads convert the raw
 * gains through GainsToPole, and SetValue replaces one half of that pair, converts back through
 * PoleToGains and writes both gains. Changing the total therefore holds the pole, and changing the
 * pole holds the total. The flux loop's field-weakening field is handled first in each method and
 * bypasses the conversion.
 */
#include "app/loops/MotorPoleLoopEditor.h"

#include <cmath>

#include "app/loops/MotorPoleLoopEditorSupport.h"
#include "app/model/CurrentLoopSettings.h"
#include "app/model/transfer/TransferManager.h"

using namespace motor_pole_loop_editor;

MotorPoleLoopEditor::MotorPoleLoopEditor(IDriveAdapter* adapter_, qvx_drive::TransferManager* manager, int loop)
    : CurrentLoopEditor(adapter_, manager, loop)
{
    EnsureTransfers({motor_pole_loop_editor::kPowerBoardClass});
}

std::string MotorPoleLoopEditor::GetFieldLabel(int field)
{
    return field == kLagField ? "Hz:" : "";
}

int MotorPoleLoopEditor::GetParameterCode(int field)
{
    return ParameterCode(GetLoop(), field);
}

bool MotorPoleLoopEditor::SetGain(int field, double value)
{
    return SetRawGain(field, value);
}

double MotorPoleLoopEditor::GetGain(int field)
{
    return RawGain(field);
}

bool MotorPoleLoopEditor::LacksSwitchingFrequency()
{
    // Written as a negated comparison so that a frequency that is not a number also counts as
    // lacking.
    return !(SwitchingFrequency() > 0.0);
}

void MotorPoleLoopEditor::GetRange(int field, double& resolution, double& minimum, double& maximum)
{
    if (GetLoop() == kFluxLoop && field == kFieldWeakeningField) {
        FieldWeakeningRange(resolution, minimum, maximum);
        return;
    }
    // For other fields the three outputs are left untouched, so the caller must have set them.
    if (field != kGainField && field != kLagField) {
        return;
    }
    double rp = 0.0;
    double lop = 0.0;
    double hip = 0.0;
    double ri = 0.0;
    double loi = 0.0;
    double hii = 0.0;
    TransferRange(GetParameterCode(kGainField), rp, lop, hip);
    TransferRange(GetParameterCode(kLagField), ri, loi, hii);
    if (field == kGainField) {
        // The total's limits are the sums of the two gains' limits. Kp from 0 to 10 in steps of
        // 0.1 and Ki from 0 to 2 in steps of 0.01 give 0 to 12 in steps of 0.11.
        resolution = rp + ri;
        minimum = lop + loi;
        maximum = hip + hii;
        return;
    }
    // The highest pole is the one the smallest Kp step and the largest Ki
    // give.
    const double fsw = SwitchingFrequency();
    resolution = 1.0;
    // Without a switching frequency no pole has gains: an empty range.
    if (!(fsw > 0.0)) {
        minimum = 0.0;
        maximum = 0.0;
        return;
    }
    minimum = GainsToPole(lop, loi, fsw).pole;
    // With a Kp step of 0.1 and a largest Ki of 2, the ratio behind this maximum is 0.1 / 2.1,
    // about 0.048.
    maximum = GainsToPole(rp, hii, fsw).pole;
}

bool MotorPoleLoopEditor::SetValue(int field, double value)
{
    if (GetLoop() == kFluxLoop && field == kFieldWeakeningField) {
        return SetFieldWeakening(value);
    }
    if ((field != kGainField && field != kLagField) || !std::isfinite(value)) {
        return false;
    }
    // The gains of a pole need the switching frequency: without it any pole
    // would become Kp 0 and Ki the whole total.
    if (LacksSwitchingFrequency()) {
        return false;
    }
    const double fsw = SwitchingFrequency();
    // The half that is not being set comes from the current gains. With Kp 8 and Ki 2 the ratio is
    // 0.8; a new total of 20 keeps it and gives Kp 16 and Ki 4.
    GainAndPole form = GainsToPole(GetGain(kGainField), GetGain(kLagField), fsw);
    if (field == kGainField) {
        form.total = value;
    } else {
        form.pole = value;
    }
    double kp = 0.0;
    double ki = 0.0;
    PoleToGains(form.total, form.pole, fsw, kp, ki);
    double resolution = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    // Both gains are checked before either is set, so a value out of range leaves the edited model
    // as it was.
    TransferRange(GetParameterCode(kGainField), resolution, minimum, maximum);
    if (!motor_pole_loop_editor::Within(kp, minimum, maximum)) {
        return false;
    }
    TransferRange(GetParameterCode(kLagField), resolution, minimum, maximum);
    if (!motor_pole_loop_editor::Within(ki, minimum, maximum)) {
        return false;
    }
    if (!SetGain(kGainField, kp) || !SetGain(kLagField, ki)) {
        return false;
    }
    // One write after both gains are set, so the drive is not sent a new Kp with an old Ki.
    return WriteCurrentLoop();
}

double MotorPoleLoopEditor::GetValue(int field)
{
    if (GetLoop() == kFluxLoop && field == kFieldWeakeningField) {
        const qvx_drive::CurrentLoopSettings* settings = Edited();
        return settings != nullptr ? settings->GetFieldWeakeningSpeed() : 0.0;
    }
    const GainAndPole form = GainsToPole(GetGain(kGainField), GetGain(kLagField), SwitchingFrequency());
    switch (field) {
    case kGainField:
        return form.total;
    case kLagField:
        return form.pole;
    default:
        return 0.0;
    }
}

double MotorPoleLoopEditor::GetDisplayValue(int field)
{
    if (GetLoop() == kFluxLoop && field == kFieldWeakeningField) {
        return FieldWeakeningDisplay();
    }
    const GainAndPole form = GainsToPole(GetGain(kGainField), GetGain(kLagField), SwitchingFrequency());
    switch (field) {
    case kGainField:
        return form.total;
    case kLagField:
        // Shown in whole hertz, 149.9 as 149. GetValue keeps the fraction, and SetValue works from
        // the gains, so the truncation never feeds back into them.
        return std::trunc(form.pole);
    default:
        return 0.0;
    }
}
