/*
 * Moves the CANopen settings between the two model records and the server's parameters. A write
 * compares the drive-values record with the edited one field by field, sets the parameters that
 * differ, and sends them one at a time or as one class block at the end. For the initial mode,
 * guard time and lifetime factor both records then take the value read back, so they agree on what
 * the parameter holds. A read goes the other way and fills the record picked by the selection. The
 * cyclic period travels as a mantissa and a decimal exponent, two parameters that belong together.
 */
#include "app/model/transfer/CANOpenTransfer.h"

#include "app/model/CANOpenSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/ParameterCodes.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/ParameterConversion.h"
#include "app/model/transfer/TransferClass.h"

#include <cmath>
#include <limits>

namespace qvx_drive {

namespace {
namespace can_open_transfer {

// The settings are read from class 0x47 and written with class 0x46.
constexpr int kBlockClass = 0x46;
constexpr int kInitialMode = 0x470006;
// The guard time in milliseconds, unsigned 16 bits; the lifetime factor in
// the unsigned 16-bit format, offered up to 255.
using codes::kGuardTime;
using codes::kLifetimeFactor;
constexpr int kCanOptions = 0x47000C;      // bit 0 automatic recovery, bit 1 COB-ID filtering
constexpr int kPeriodMantissa = 0x47000D;
constexpr int kPeriodExponent = 0x47000E;
constexpr double kGuardTimeScale = 0.001;
constexpr double kMaximumLifetimeFactor = 255.0;
constexpr int kCobIdFilteringBit = 2;
constexpr int kAutomaticRecoveryBit = 1;

const FixedPointFormat* UnsignedSixteen()
{
    return GetFixedPointFormat(false, 16, 0);
}

}  // namespace can_open_transfer
}  // namespace

// The record pointers are taken once from the models, so both models must outlive the transfer and
// keep these records in place.
CANOpenTransfer::CANOpenTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_, DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetNetwork().GetCANOpen()),
      m_edited(&editedModel_->GetNetwork().GetCANOpen())
{
}

bool CANOpenTransfer::EncodeCyclicPeriod(double seconds, int32_t* mantissa, int32_t* exponent)
{
    // Adding 0.5 before the floor rounds to the nearest microsecond, so 0.0000004 s counts as 0
    // and is refused below.
    const double microseconds = std::floor(seconds * 1e6 + 0.5);
    // Also false for NaN. A count of 0 would never leave the reduction.
    if (!(microseconds >= 1.0) || microseconds > static_cast<double>(std::numeric_limits<int32_t>::max()))
        return false;
    // The range check above is what makes this conversion well defined.
    auto m = static_cast<int32_t>(microseconds);
    int32_t e = -6;
    // Each division moves one decimal digit into the exponent: 0.01 s is 10000 microseconds and
    // ends as 1 with exponent -2, 0.0015 s as 15 with exponent -4. Digits cut off while the count
    // is above 256 are lost, so 0.001234 s becomes 123 with exponent -5, which is 0.00123 s.
    while (m > 256 || m % 10 == 0) {
        m /= 10;
        ++e;
    }
    *mantissa = m;
    *exponent = e;
    return true;
}

bool CANOpenTransfer::WriteToDrive(bool immediate, bool verified)
{
    // Equal records end the call before anything is sent, so not even the block goes out.
    if (m_drive->Equals(*m_edited))
        return true;
    bool ok = true;
    selectEdited = 1;
    int value = 0;

    if (m_drive->GetInitialMode() != m_edited->GetInitialMode()) {
        paramTransfer->SetParameterValueInt(can_open_transfer::kInitialMode, m_edited->GetInitialMode());
        if (immediate)
            ok = paramTransfer->WriteParameterToDrive(can_open_transfer::kInitialMode, verified);
        // Storing the read-back value in both records ends the edit of this field. If the
        // read-back fails, both keep their values and the field still differs.
        if (paramTransfer->GetParameterValueInt(can_open_transfer::kInitialMode, value)) {
            m_drive->SetInitialMode(value);
            m_edited->SetInitialMode(value);
        }
    }

    // The model keeps seconds and the parameter counts milliseconds: 0.25 s is set as 250, and the
    // count read back becomes seconds again.
    if (m_drive->GetGuardTime() != m_edited->GetGuardTime()) {
        const double milliseconds = can_open_transfer::UnsignedSixteen()->Quantize(m_edited->GetGuardTime() /
                                                                                   can_open_transfer::kGuardTimeScale);
        paramTransfer->SetParameterValueInt(can_open_transfer::kGuardTime, ToParameterInt(milliseconds));
        // The write stands left of the && so that it is still tried after an earlier parameter has
        // failed.
        if (immediate)
            ok = paramTransfer->WriteParameterToDrive(can_open_transfer::kGuardTime, verified) && ok;
        if (paramTransfer->GetParameterValueInt(can_open_transfer::kGuardTime, value)) {
            m_drive->SetGuardTime(value * can_open_transfer::kGuardTimeScale);
            m_edited->SetGuardTime(value * can_open_transfer::kGuardTimeScale);
        }
    }

    if (m_drive->GetLifetimeFactor() != m_edited->GetLifetimeFactor()) {
        paramTransfer->SetParameterValueInt(can_open_transfer::kLifetimeFactor, m_edited->GetLifetimeFactor());
        if (immediate)
            ok = paramTransfer->WriteParameterToDrive(can_open_transfer::kLifetimeFactor, verified) && ok;
        if (paramTransfer->GetParameterValueInt(can_open_transfer::kLifetimeFactor, value)) {
            m_drive->SetLifetimeFactor(value);
            m_edited->SetLifetimeFactor(value);
        }
    }

    if (m_drive->GetCyclicPeriod() != m_edited->GetCyclicPeriod()) {
        int32_t mantissa = 0;
        int32_t exponent = 0;
        if (EncodeCyclicPeriod(m_edited->GetCyclicPeriod(), &mantissa, &exponent)) {
            paramTransfer->SetParameterValueInt(can_open_transfer::kPeriodMantissa, mantissa);
            paramTransfer->SetParameterValueInt(can_open_transfer::kPeriodExponent, exponent);
            if (immediate) {
                // Both writes run before their results are combined; a chained && would skip the
                // exponent after a failed mantissa.
                const bool mantissaWritten =
                    paramTransfer->WriteParameterToDrive(can_open_transfer::kPeriodMantissa, verified);
                const bool exponentWritten =
                    paramTransfer->WriteParameterToDrive(can_open_transfer::kPeriodExponent, verified);
                ok = ok && mantissaWritten && exponentWritten;
            }
            m_drive->SetCyclicPeriod(m_edited->GetCyclicPeriod());
        } else {
            // A period the drive cannot hold: nothing is set and the drive
            // record keeps its period.
            ok = false;
        }
    }

    if (m_drive->GetCobIdFiltering() != m_edited->GetCobIdFiltering() ||
        m_drive->GetAutomaticRecovery() != m_edited->GetAutomaticRecovery()) {
        if (paramTransfer->GetParameterValueInt(can_open_transfer::kCanOptions, value)) {
            value = m_edited->GetCobIdFiltering() ? (value | can_open_transfer::kCobIdFilteringBit)
                                                  : (value & ~can_open_transfer::kCobIdFilteringBit);
            paramTransfer->SetParameterValueInt(can_open_transfer::kCanOptions, value);
            if (immediate)
                ok = paramTransfer->WriteParameterToDrive(can_open_transfer::kCanOptions, verified) && ok;
            m_drive->SetCobIdFiltering(m_edited->GetCobIdFiltering());
            m_drive->SetAutomaticRecovery(m_edited->GetAutomaticRecovery());
        } else {
            // Without the current options their other bits cannot be kept.
            ok = false;
        }
    }

    // Otherwise the block write comes first in the expression, so the parameters already set still
    // go out when ok is false.
    if (immediate)
        return ok;
    // A refused period or unread options fail the block write as well.
    return paramTransfer->WriteParameterToDrive(WholeClassCode(can_open_transfer::kBlockClass), verified) && ok;
}

bool CANOpenTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    CANOpenSettings& record = GetSelectedModel()->GetNetwork().GetCANOpen();
    int value = 0;
    // Here and below, a parameter the server cannot give leaves its field as it was.
    if (paramTransfer->GetParameterValueInt(can_open_transfer::kInitialMode, value))
        record.SetInitialMode(value);
    if (paramTransfer->GetParameterValueInt(can_open_transfer::kGuardTime, value))
        record.SetGuardTime(value * can_open_transfer::kGuardTimeScale);
    if (paramTransfer->GetParameterValueInt(can_open_transfer::kLifetimeFactor, value))
        record.SetLifetimeFactor(value);
    int mantissa = 0;
    int exponent = 0;
    if (paramTransfer->GetParameterValueInt(can_open_transfer::kPeriodMantissa, mantissa) &&
        paramTransfer->GetParameterValueInt(can_open_transfer::kPeriodExponent, exponent)) {
        // A mantissa of 15 with exponent -4 gives 0.0015 s. A huge exponent makes the power
        // infinite, and a mantissa of 0 then gives NaN; the finite check keeps the old period in
        // both cases.
        const double seconds = mantissa * std::pow(10.0, exponent);
        if (std::isfinite(seconds))
            record.SetCyclicPeriod(seconds);
    }
    if (paramTransfer->GetParameterValueInt(can_open_transfer::kCanOptions, value)) {
        record.SetAutomaticRecovery((value & can_open_transfer::kAutomaticRecoveryBit) != 0);
        record.SetCobIdFiltering((value & can_open_transfer::kCobIdFilteringBit) != 0);
    }
    // Reports whether the two records differ after the read, not whether a parameter was found.
    return !m_drive->Equals(*m_edited);
}

bool CANOpenTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(can_open_transfer::kBlockClass), verified);
}

void CANOpenTransfer::RevertEdits()
{
    m_edited->CopyFrom(*m_drive);
}

void CANOpenTransfer::GetRange(int code, double* resolution, double* minimum, double* maximum)
{
    ClassTransfer::GetRange(code, resolution, minimum, maximum);
    if (code == can_open_transfer::kLifetimeFactor && maximum)
        *maximum = can_open_transfer::kMaximumLifetimeFactor;
}

// The base GetRange multiplies the format's limits by this, so a guard time count of 65535 shows
// as 65.535 s.
double CANOpenTransfer::GetScale(int code)
{
    return code == can_open_transfer::kGuardTime ? can_open_transfer::kGuardTimeScale : 1.0;
}

// For the other codes the null format makes the base GetRange answer 0 throughout.
const FixedPointFormat* CANOpenTransfer::GetFormat(int code)
{
    return code == can_open_transfer::kGuardTime || code == can_open_transfer::kLifetimeFactor
               ? can_open_transfer::UnsignedSixteen()
               : nullptr;
}

}  // namespace qvx_drive
