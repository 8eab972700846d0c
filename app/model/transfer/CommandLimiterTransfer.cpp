/*
 * Moves the limits of each command configuration's limiter between the models and the server's
 * parameters. The limiter's kind selects a table of rows, each pairing a code offset with a getter
 * and a setter, and the same tables serve reading, writing and display. A write first refreshes
 * the drive-values limiter from the server and then compares the edited one with it row by row.
 * Scales come from the selected model, so the selection must be set before rows are read or
 * written. Two configurations share the tables and differ only in their first code.
 */
#include "app/model/transfer/CommandLimiterTransfer.h"

#include "app/model/CommandConfiguration.h"
#include "app/model/CurrentFDLimiter.h"
#include "app/model/DriveModel.h"
#include "app/model/PositionSCLimiter.h"
#include "app/model/VelocityFDLimiter.h"
#include "app/model/transfer/FieldTravel.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"

#include <array>
#include <span>

namespace qvx_drive {

namespace {
namespace command_limiter_transfer {

constexpr int kTransferClass = 7;
constexpr int kLimiterClass = 0x37;
// Per configuration: the four rate codes (positive target / positive change,
// positive target / negative change, negative target / negative change,
// negative target / positive change), then the three S-curve codes.
constexpr int kRateCodes[2] = {0x37001A, 0x37001E};
// The first code of each configuration; 0x370025 plus kMaxDeceleration gives 0x370027, the last
// code of configuration 1.
constexpr int kSCurveCodes[2] = {0x370022, 0x370025};

// These values are code offsets, so their order is fixed by the parameter layout: in configuration
// 0, kNegPos is 0x37001A + 3 = 0x37001D.
enum RateOffset { kPosPos = 0, kPosNeg = 1, kNegNeg = 2, kNegPos = 3 };
enum SCurveOffset { kMaxVelocity = 0, kMaxAcceleration = 1, kMaxDeceleration = 2 };

// Builds a row whose lambdas cast the base limiter down to its concrete type. The cast is
// unchecked, so a row may be used only with a limiter of the matching kind; choosing the table by
// GetKind ensures that.
template <class Limiter, double (Limiter::*Getter)() const, void (Limiter::*Setter)(double)>
constexpr FieldRow<CommandLimiter> LimiterRow(int offset)
{
    return {offset, Travel::kDouble,
            [](const CommandLimiter& limiter) { return (static_cast<const Limiter&>(limiter).*Getter)(); },
            [](CommandLimiter& limiter, double value) { (static_cast<Limiter&>(limiter).*Setter)(value); }};
}

// Each kind's fields in the order they are read and written; the row's code
// is its offset from the configuration's first rate or S-curve code.
constexpr std::array<FieldRow<CommandLimiter>, 2> kCurrentRows = {
    LimiterRow<CurrentFDLimiter, &CurrentFDLimiter::GetPositiveChangeLimit, &CurrentFDLimiter::SetPositiveChangeLimit>(
        kPosPos),
    LimiterRow<CurrentFDLimiter, &CurrentFDLimiter::GetNegativeChangeLimit, &CurrentFDLimiter::SetNegativeChangeLimit>(
        kPosNeg),
};
// The array order sets only the order of processing. The offset ties a row to its code, which is
// why kNegPos can stand before kNegNeg.
constexpr std::array<FieldRow<CommandLimiter>, 4> kVelocityRows = {
    LimiterRow<VelocityFDLimiter, &VelocityFDLimiter::GetPositiveTargetPositiveChange,
               &VelocityFDLimiter::SetPositiveTargetPositiveChange>(kPosPos),
    LimiterRow<VelocityFDLimiter, &VelocityFDLimiter::GetPositiveTargetNegativeChange,
               &VelocityFDLimiter::SetPositiveTargetNegativeChange>(kPosNeg),
    LimiterRow<VelocityFDLimiter, &VelocityFDLimiter::GetNegativeTargetPositiveChange,
               &VelocityFDLimiter::SetNegativeTargetPositiveChange>(kNegPos),
    LimiterRow<VelocityFDLimiter, &VelocityFDLimiter::GetNegativeTargetNegativeChange,
               &VelocityFDLimiter::SetNegativeTargetNegativeChange>(kNegNeg),
};
// The maximum velocity always first: the accelerations scale with it.
constexpr std::array<FieldRow<CommandLimiter>, 3> kSCurveRows = {
    LimiterRow<PositionSCLimiter, &PositionSCLimiter::GetMaxVelocity, &PositionSCLimiter::SetMaxVelocity>(kMaxVelocity),
    LimiterRow<PositionSCLimiter, &PositionSCLimiter::GetMaxAcceleration, &PositionSCLimiter::SetMaxAcceleration>(
        kMaxAcceleration),
    LimiterRow<PositionSCLimiter, &PositionSCLimiter::GetMaxDeceleration, &PositionSCLimiter::SetMaxDeceleration>(
        kMaxDeceleration),
};

// The rows of a kind with their codes for the configuration; empty for an
// unknown kind.
std::span<const FieldRow<CommandLimiter>> RowsOf(int32_t kind, int* base, int configuration)
{
    // The configuration indexes the code tables directly and must be 0 or 1. The returned span
    // refers to the constant tables, so it stays valid after the call.
    switch (kind) {
    case kLimiterCurrentFD:
        *base = kRateCodes[configuration];
        return kCurrentRows;
    case kLimiterVelocityFD:
        *base = kRateCodes[configuration];
        return kVelocityRows;
    case kLimiterPositionSC:
        *base = kSCurveCodes[configuration];
        return kSCurveRows;
    default:
        *base = 0;
        return {};
    }
}

// Works on a copy of the row, because the tables are shared by both configurations and hold bare
// offsets.
FieldRow<CommandLimiter> WithCode(FieldRow<CommandLimiter> row, int base)
{
    row.code += base;
    return row;
}

// The configuration a code belongs to, -1 for none.
int ConfigurationOf(int code)
{
    // Each configuration owns two separate runs of codes, four rates and three S-curve limits, and
    // the runs of the two configurations alternate.
    if ((code >= 0x37001A && code <= 0x37001D) || (code >= 0x370022 && code <= 0x370024))
        return 0;
    if ((code >= 0x37001E && code <= 0x370021) || (code >= 0x370025 && code <= 0x370027))
        return 1;
    return -1;
}

}  // namespace command_limiter_transfer
}  // namespace

CommandLimiterTransfer::CommandLimiterTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                               DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_)
{
}

int CommandLimiterTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(command_limiter_transfer::kTransferClass, classes);
}

// Null when the model has no such configuration or the configuration has no limiter; callers must
// check.
CommandLimiter* CommandLimiterTransfer::LimiterOf(DriveModel& model, int configuration)
{
    CommandConfiguration* commands = model.GetControl().GetDriveConfiguration().GetConfiguration(configuration);
    return commands ? commands->GetLimiter() : nullptr;
}

// Fills the limiter of the selected model. The result tells only that a limiter exists: one of
// unknown kind has no rows and still gives true.
bool CommandLimiterTransfer::ReadLimiter(int configuration)
{
    CommandLimiter* limiter = LimiterOf(*GetSelectedModel(), configuration);
    if (!limiter)
        return false;
    int base = 0;
    for (const auto& row : command_limiter_transfer::RowsOf(limiter->GetKind(), &base, configuration))
        ReadRow(*this, *paramTransfer, command_limiter_transfer::WithCode(row, base), *limiter);
    return true;
}

// Copies one parameter's value to another, and does nothing when either cannot be read or both
// already agree. No scaling is needed, since the codes it is used for share one format and one
// scale.
void CommandLimiterTransfer::Mirror(int from, int to, bool perParameter, bool verified)
{
    double source = 0.0;
    double target = 0.0;
    if (!paramTransfer->GetParameterValueDouble(from, source) || !paramTransfer->GetParameterValueDouble(to, target) ||
        source == target)
        return;
    paramTransfer->SetParameterValueDouble(to, source);
    if (perParameter)
        paramTransfer->WriteParameterToDrive(to, verified);
}

bool CommandLimiterTransfer::WriteLimiter(int configuration, bool perParameter, bool verified)
{
    CommandLimiter* drive = LimiterOf(*driveModel, configuration);
    // A configuration without a limiter has nothing to write and counts as success, while a
    // limiter of unknown kind fails further down.
    if (!drive)
        return true;
    // Selection 0 makes ReadLimiter refresh the drive-values limiter, so the comparison below uses
    // what the server holds now.
    selectEdited = 0;
    if (!ReadLimiter(configuration))
        return true;
    // From here on the scales come from the edited model, whose values are being written.
    selectEdited = 1;
    CommandLimiter* edited = LimiterOf(*editedModel, configuration);
    // The configuration class is written before this one, so both models
    // normally agree on the limiter; when they do not there is nothing to
    // compare with.
    if (!edited || edited->GetKind() != drive->GetKind())
        return true;
    int base = 0;
    const auto rows = command_limiter_transfer::RowsOf(drive->GetKind(), &base, configuration);
    if (rows.empty())
        return false;
    bool ok = true;
    for (const auto& row : rows)
        WriteRow(*this, *paramTransfer, command_limiter_transfer::WithCode(row, base), *drive, *edited, perParameter,
                 verified, &ok);
    // This must follow the row loop, because it copies the limits just set there. In configuration
    // 1, 0x37001E goes to 0x370021 and 0x37001F to 0x370020.
    if (drive->GetKind() == kLimiterCurrentFD) {
        // A current limiter has one limit per direction of change, whatever
        // the sign of the target.
        Mirror(base + command_limiter_transfer::kPosPos, base + command_limiter_transfer::kNegPos, perParameter,
               verified);
        Mirror(base + command_limiter_transfer::kPosNeg, base + command_limiter_transfer::kNegNeg, perParameter,
               verified);
    }
    return ok;
}

bool CommandLimiterTransfer::WriteToDrive(bool perParameter, bool verified)
{
    // Both results are stored before they are combined, so a failure in configuration 0 does not
    // keep configuration 1 from being written.
    const bool first = WriteLimiter(0, perParameter, verified);
    const bool second = WriteLimiter(1, perParameter, verified);
    if (perParameter)
        return first && second;
    // The block is sent even when a configuration failed; the failure still shows in the result.
    const bool blockWritten =
        paramTransfer->WriteParameterToDrive(WholeClassCode(command_limiter_transfer::kLimiterClass), verified);
    return blockWritten && first && second;
}

bool CommandLimiterTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    // Stored separately because || would skip the second read once the first had succeeded.
    const bool first = ReadLimiter(0);
    const bool second = ReadLimiter(1);
    return first || second;
}

bool CommandLimiterTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(command_limiter_transfer::kLimiterClass), verified);
}

void CommandLimiterTransfer::RevertEdits()
{
    for (int configuration = 0; configuration < 2; ++configuration) {
        CommandLimiter* drive = LimiterOf(*driveModel, configuration);
        CommandLimiter* edited = LimiterOf(*editedModel, configuration);
        // Limiters of different kinds have different fields, so the edited one is left alone then.
        // The pointer comparison avoids copying a limiter onto itself.
        if (drive && edited && drive != edited && drive->GetKind() == edited->GetKind())
            edited->CopyFrom(*drive);
    }
}

void CommandLimiterTransfer::GetRange(int code, double* resolution, double* minimum, double* maximum)
{
    double r = 0.0;
    double lo = 0.0;
    double hi = 0.0;
    ScaledRange(*this, code, &r, &lo, &hi);
    // The formats are signed, but the limits are offered from 0 upward, so the scaled minimum in
    // lo is dropped.
    StoreRange(r, 0.0, hi, resolution, minimum, maximum);
}

double CommandLimiterTransfer::GetValue(int code, double displayFactor)
{
    // The value comes from the edited model, and the selection stays there after the call.
    selectEdited = 1;
    const int configuration = command_limiter_transfer::ConfigurationOf(code);
    const CommandLimiter* limiter = configuration < 0 ? nullptr : LimiterOf(*editedModel, configuration);
    if (!limiter || !GetFormat(code))
        return 0.0;
    int base = 0;
    const int32_t kind = limiter->GetKind();
    for (const auto& row : command_limiter_transfer::RowsOf(kind, &base, configuration)) {
        int rowCode = row.code + base;
        // A current limiter's mirrored codes show the limit they copy.
        bool matches = rowCode == code;
        // With a current limiter in configuration 0, code 0x37001D shows the limit of 0x37001A,
        // and 0x37001C that of 0x37001B.
        if (kind == kLimiterCurrentFD)
            matches =
                matches ||
                (row.code == command_limiter_transfer::kPosPos && code == base + command_limiter_transfer::kNegPos) ||
                (row.code == command_limiter_transfer::kPosNeg && code == base + command_limiter_transfer::kNegNeg);
        if (matches)
            return DisplayValue(*this, code, row.get(*limiter), displayFactor);
    }
    // Reached when the code does not fit the limiter's kind, such as an S-curve code while a
    // velocity limiter is set.
    return 0.0;
}

double CommandLimiterTransfer::GetScale(int code)
{
    const int configuration = command_limiter_transfer::ConfigurationOf(code);
    DriveModel& model = *GetSelectedModel();
    // A code outside both configurations is looked up in configuration 0. The limiter's kind
    // decides the scale; only the S-curve case also looks at the code.
    const CommandLimiter* limiter = LimiterOf(model, configuration < 0 ? 0 : configuration);
    if (!limiter)
        return 1.0;
    const double rate = LoopRateOf(model);
    switch (limiter->GetKind()) {
    case kLimiterCurrentFD:
        // With a rated peak current of 10 and a loop rate of 20000 this gives 400000.
        return 2.0 * model.GetPowerStage().GetPowerBoard().GetRatedPeakCurrent() * rate;
    case kLimiterVelocityFD:
        // The loop rate enters twice here, once more than in the scale of the S-curve's maximum
        // velocity.
        return model.GetSourceScale(kSlotVelocityFeedback, 2) * rate * rate;
    case kLimiterPositionSC: {
        const int offset = code - command_limiter_transfer::kSCurveCodes[configuration < 0 ? 0 : configuration];
        if (offset == command_limiter_transfer::kMaxVelocity)
            return model.GetSourceScale(kSlotPositionFeedback, 2) * rate;
        // The acceleration scale depends on the limiter's own maximum velocity: 50 at a loop rate
        // of 1000 gives 50000. The velocity must therefore be stored before an acceleration is
        // converted, and a velocity of 0 makes this scale 0.
        if (offset == command_limiter_transfer::kMaxAcceleration ||
            offset == command_limiter_transfer::kMaxDeceleration)
            return static_cast<const PositionSCLimiter*>(limiter)->GetMaxVelocity() * rate;
        return 1.0;
    }
    default:
        return 1.0;
    }
}

// Goes by the code alone, whatever limiter is set. The first range covers the rate codes of both
// configurations, which lie next to each other; a code outside these ranges has no format, and
// GetValue then answers 0.
const FixedPointFormat* CommandLimiterTransfer::GetFormat(int code)
{
    if (code >= 0x37001A && code <= 0x370021)
        return GetFixedPointFormat(true, 48, 32);
    if (code == 0x370022 || code == 0x370025)
        return GetFixedPointFormat(true, 64, 32);
    if (code == 0x370023 || code == 0x370024 || code == 0x370026 || code == 0x370027)
        return GetFixedPointFormat(true, 32, 27);
    return nullptr;
}

}  // namespace qvx_drive
