/*
 * Takes a value the user leaves in a field through to the drive: a handler checks the text, loads
 * the page's members, compares with the old value, then restores it or passes it on to be written,
 * and refreshes the controls. The writers set values in the server first, send the generator's
 * block to the drive afterwards and mark the project as modified. Amplitude and offset reach them
 * in drive units and are divided by the page's scales, so those scales must already match the
 * chosen target. Frequency and symmetry share one writer, because period, compare count and slopes
 * are derived together.
 */
#include "app/loops/WaveFormGeneratorPage.h"

// The waveform generator page's edits: frequency, symmetry, amplitude and
// offset as the user leaves them, the writes they make and the buttons that
// zero the amplitude or take the measured position as the offset.

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

#include "app/connection/DriveModeCalls.h"
#include "app/loops/WaveformPageServices.h"
#include "app/model/commander/DriveCommander.h"
#include "app/model/commander/IDriveClock.h"
#include "app/resources/LoopResources.h"
#include "app/units/NumberFormatter.h"
#include "platform/com/ComError.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/VirtualKeys.h"

using namespace kv_resources;

namespace {
namespace wave_form_generator_page_edits {

// Both bounds are themselves accepted, since the edit refuses only values strictly outside them.
constexpr double kMinimumFrequency = 0.061;
constexpr double kMaximumFrequency = 999.3935;
constexpr int kMeasuredPositionPauseMs = 200;

// Turns a failed call into an exception, so the steps that follow it in the same method do not
// run.
void Check(HRESULT hr)
{
    qvx::com::ThrowIfFailed(hr, IID_IPellix);
}

// A count the server takes as a 32-bit value, from a quotient that may lie
// beyond it.
LONG ToCount(double value)
{
    // Written as a negated test so that a NaN gives 0, as zero and negative values do.
    if (!(value > 0.0))
        return 0;
    // The limit is tested before the cast, because casting a double beyond the range of LONG is
    // undefined. 3e9 gives INT_MAX and 12.9 gives 12.
    return value >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<LONG>(value);
}

}  // namespace wave_form_generator_page_edits
}  // namespace

// ---------------------------------------------------------------- writes

void CWaveFormGeneratorPage::WriteAmplitude(double driveValue)
{
    PARAMETER_ERRORS error{};
    // A scale of zero gives 0 instead of a division by zero, and a quotient that overflows or is
    // NaN is sent as 0 as well. A drive value of 500 with a scale of 2000 becomes 0.25. The limit
    // is not tested here; that is left to the caller.
    const double normalised = m_amplitudeScale != 0.0 ? driveValue / m_amplitudeScale : 0.0;
    wave_form_generator_page_edits::Check(
        Pellix().SetParameterValueDouble(kAmplitude, std::isfinite(normalised) ? normalised : 0.0, &error));
    LONG result = 0;
    wave_form_generator_page_edits::Check(Pellix().WriteParameterToDrive(kGeneratorBlock, &result));
    SetProjectModified();
}

void CWaveFormGeneratorPage::WriteOffset(double driveValue)
{
    PARAMETER_ERRORS error{};
    // Same rule as for the amplitude, but the sign is kept: -250 with a scale of 1000 becomes
    // -0.25.
    const double normalised = m_offsetScale != 0.0 ? driveValue / m_offsetScale : 0.0;
    wave_form_generator_page_edits::Check(
        Pellix().SetParameterValueDouble(kOffset, std::isfinite(normalised) ? normalised : 0.0, &error));
    LONG result = 0;
    wave_form_generator_page_edits::Check(Pellix().WriteParameterToDrive(kGeneratorBlock, &result));
    SetProjectModified();
}

void CWaveFormGeneratorPage::WriteFrequency()
{
    IPellix& pellix = Pellix();
    PARAMETER_ERRORS error{};
    // The period in whole update ticks, rounded down: an update rate of 10000 and a frequency of
    // 10 give 1000. A frequency of 0 gives 0.
    const LONG a =
        m_frequency != 0.0 ? wave_form_generator_page_edits::ToCount(std::trunc(m_updateRate / m_frequency)) : 0;
    wave_form_generator_page_edits::Check(pellix.SetParameterValueInt(kPeriodCount, a, &error));
    // The count that splits the period by symmetry. A period of 1000 at 50 percent gives 1000 -
    // 500 + 1 = 501; at 0 percent it gives 1001, one above the period, which the a > c tests below
    // have to catch.
    LONG c = wave_form_generator_page_edits::ToCount(std::trunc(a - a * m_symmetry * 0.01 + 1.0));
    // The formula would give 1 here. With 0 the upper slope stays 0 and the lower one is spread
    // over the whole period.
    if (m_symmetry == 100.0)
        c = 0;
    wave_form_generator_page_edits::Check(pellix.SetParameterValueInt(kDutyCycleCompareCount, c, &error));

    double lower = 0.0;
    double upper = 0.0;
    // What is left of the period beyond the compare count. For a triangle of 1000 ticks split at
    // 501 the slopes are 1/499 and 1/501. The tests keep a zero or negative divisor out, and types
    // other than triangle and sine leave both slopes at 0.
    const double span = static_cast<double>(a) - static_cast<double>(c);
    if (m_type == kTriangle) {
        lower = a > c ? 1.0 / span : 0.0;
        upper = c != 0 ? 1.0 / c : 0.0;
    } else if (m_type == kSinusoidal) {
        // The same divisors as the triangle, multiplied by 512 / 16384 = 0.03125.
        lower = a > c ? 512.0 / span / 16384.0 : 0.0;
        upper = c != 0 ? 512.0 / c / 16384.0 : 0.0;
    }
    wave_form_generator_page_edits::Check(pellix.SetParameterValueDouble(kLowerHalfSlope, lower, &error));
    wave_form_generator_page_edits::Check(pellix.SetParameterValueDouble(kUpperHalfSlope, upper, &error));
    LONG result = 0;
    // Sent once all four values are set, so that the new period does not go out with the slopes of
    // the old one.
    wave_form_generator_page_edits::Check(pellix.WriteParameterToDrive(kGeneratorBlock, &result));
    SetProjectModified();
}

void CWaveFormGeneratorPage::ReadFrequencyBack()
{
    IPellix& pellix = Pellix();
    PARAMETER_ERRORS error{};
    LONG period = 0;
    wave_form_generator_page_edits::Check(pellix.GetParameterValueInt(kPeriodCount, &period, &error));
    // A period of 0 is taken as 1 to keep both divisions below defined.
    const double p = period == 0 ? 1.0 : static_cast<double>(period);
    // A count is taken as 0.0001 here, and the result is cut, not rounded, to two decimals: 3
    // counts give 3333.33.
    m_frequency = std::trunc(1.0 / (p * 0.0001) * 100.0) / 100.0;
    LONG compare = 0;
    wave_form_generator_page_edits::Check(pellix.GetParameterValueInt(kDutyCycleCompareCount, &compare, &error));
    const double d = static_cast<double>(compare);
    // Reverses the compare formula of WriteFrequency: 501 out of 1000 gives 50.0005, cut to 50.0.
    // The added 0.0005 keeps a result just under a tenth from dropping to the tenth below.
    m_symmetry = std::trunc(10.0 * (0.0005 - ((d - 1.0) / p - 1.0) / 0.01)) / 10.0;
}

// ---------------------------------------------------------------- edits

void CWaveFormGeneratorPage::OnKillFocusFrequency()
{
    Guarded([&] {
        if (!CheckNumberText(IDC_WAVEFORM_FREQUENCY))
            return;
        const double old = m_frequency;
        if (!UpdateData(TRUE))
            return;
        // Leaving the field unchanged writes nothing to the drive.
        if (m_frequency != old) {
            // An entry out of range is replaced by the old value. One in range stays on the page
            // even without exclusive access, but is then not written.
            if (m_frequency < wave_form_generator_page_edits::kMinimumFrequency ||
                m_frequency > wave_form_generator_page_edits::kMaximumFrequency)
                m_frequency = old;
            else if (HasExclusiveAccess())
                WriteFrequency();
        }
        UpdateData(FALSE);
    });
}

void CWaveFormGeneratorPage::OnKillFocusSymmetry()
{
    Guarded([&] {
        if (!CheckNumberText(IDC_WAVEFORM_SYMMETRY))
            return;
        const double old = m_symmetry;
        if (!UpdateData(TRUE))
            return;
        if (m_symmetry != old) {
            // The symmetry is a percentage; WriteFrequency derives the compare count and both
            // slopes from it.
            if (m_symmetry < 0.0 || m_symmetry > 100.0)
                m_symmetry = old;
            else if (HasExclusiveAccess())
                WriteFrequency();
        }
        UpdateData(FALSE);
    });
}

void CWaveFormGeneratorPage::OnKillFocusAmplitude()
{
    Guarded([&] {
        if (!CheckNumberText(IDC_WAVEFORM_AMPLITUDE))
            return;
        const double old = m_amplitude;
        if (!UpdateData(TRUE))
            return;
        if (m_amplitude != old) {
            const Kind kind = KindOf(m_target);
            // The limit is held in drive units, so the entry is converted before it is compared.
            const double driveValue = ToDriveUnits(m_amplitude, true);
            if (driveValue < 0.0 || driveValue > m_amplitudeLimit) {
                m_amplitude = old;
            } else {
                WriteAmplitude(driveValue);
                IWaveformPageServices* services = Services();
                // A position is shown as converted back from the drive value, so the field
                // reflects what was sent and not what was typed. A velocity is only reformatted,
                // and other kinds keep the typed number.
                if (services != nullptr && m_target != kNotConnected && kind == Kind::kPosition)
                    m_amplitude = ShownValue(services->ToDisplayPosition(driveValue));
                else if (m_target != kNotConnected && kind == Kind::kVelocity)
                    m_amplitude = ShownValue(m_amplitude);
            }
        }
        UpdateData(FALSE);
    });
}

void CWaveFormGeneratorPage::OnKillFocusOffset()
{
    Guarded([&] {
        if (!CheckNumberText(IDC_WAVEFORM_OFFSET))
            return;
        const double old = m_offset;
        if (!UpdateData(TRUE))
            return;
        if (m_offset != old) {
            const Kind kind = KindOf(m_target);
            const double driveValue = ToDriveUnits(m_offset, true);
            // Unlike the amplitude, the offset may be negative, so its magnitude is tested.
            if (std::fabs(driveValue) > m_offsetLimit) {
                m_offset = old;
            } else {
                WriteOffset(driveValue);
                IWaveformPageServices* services = Services();
                if (services != nullptr && m_target != kNotConnected && kind == Kind::kPosition)
                    m_offset = ShownValue(services->ToDisplayPosition(driveValue));
                else if (m_target != kNotConnected && kind == Kind::kVelocity)
                    m_offset = ShownValue(m_offset);
            }
        }
        UpdateData(FALSE);
    });
}

// ---------------------------------------------------------------- buttons

void CWaveFormGeneratorPage::OnZeroAmplitude()
{
    Guarded([&] {
        m_amplitude = 0.0;
        WriteAmplitude(0.0);
        UpdateData(FALSE);
    });
}

void CWaveFormGeneratorPage::OnOffsetButton()
{
    Guarded([&] {
        // A position target takes the measured position, because an offset of 0 would be a
        // position to move to. The called method writes and refreshes by itself, hence the early
        // return.
        if (IsPositionTarget()) {
            SetOffsetToMeasuredPosition();
            return;
        }
        m_offset = 0.0;
        WriteOffset(0.0);
        UpdateData(FALSE);
    });
}

void CWaveFormGeneratorPage::SetOffsetToMeasuredPosition()
{
    IPellix& pellix = Pellix();
    LONG result = 0;
    // Asks for a fresh value from the drive; the pause gives it time to arrive before the server's
    // copy is read below.
    wave_form_generator_page_edits::Check(
        pellix.ReadParameterFromDrive(static_cast<ULONG>(kMeasuredPosition), &result));
    if (IWaveformPageServices* services = Services())
        services->GetDriveClock().SleepMilliseconds(wave_form_generator_page_edits::kMeasuredPositionPauseMs);
    LONG counts = 0;
    PARAMETER_ERRORS error{};
    wave_form_generator_page_edits::Check(pellix.GetParameterValueInt(kMeasuredPosition, &counts, &error));
    // The counts are already drive units, so they are written without conversion. Only after the
    // write is the member turned into the displayed position; the other order would send display
    // units to the drive.
    m_offset = counts;
    WriteOffset(m_offset);
    if (IWaveformPageServices* services = Services())
        m_offset = ShownValue(services->ToDisplayPosition(m_offset));
    UpdateData(FALSE);
}
