/*
 * Carries the limit switch settings between the drive and two model records, and answers range,
 * scale, format and display queries for the same codes. Two row tables tie each code to its
 * getter, setter and travel kind; writing and reading both walk the switch rows once, then the
 * pattern rows once per pattern with offsets turned into full codes. Queries go the other way and
 * split a full code into pattern and offset. Fetching from the drive is separate from filling a
 * record, so ReadFromDrive has to come before ReadIntoModel if fresh values are wanted.
 */
#include "app/model/transfer/ProgLimitSwitchTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/ProgLimitSwitchSettings.h"
#include "app/model/transfer/FieldTravel.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace qvx_drive {

namespace {
namespace prog_limit_switch_transfer {

constexpr int kTransferClass = 35;
constexpr int kSwitchClass = 0x7A;
constexpr int kSignal = 0x7A0001;
constexpr int kMode = 0x7A0003;
constexpr int kRollover = 0x7A0004;
// The bases lie 12 apart while offsets run from 0 to 10, so the patterns cover 0x7A0006 to
// 0x7A0010 and 0x7A0012 to 0x7A001C without overlap. A new offset above 11 would run into the
// second pattern.
constexpr int kPatternBase[ProgLimitSwitchSettings::kPatternCount] = {0x7A0006, 0x7A0012};

// A pattern's codes relative to its base.
enum PatternOffset {
    kEnable = 0,
    kLevel = 1,
    kTrigger = 2,
    kRepeatFlag = 3,
    kWidth = 4,
    // Offset 5 has no name and no row, yet it lies inside the span PatternOf accepts, so lookups
    // by offset need a default result.
    kRepeats = 6,
    kLowerEdge = 7,
    kUpperEdge = 8,
    kRepeatDelta = 9,
    // Must stay the largest offset, because PatternOf uses it as the end of a pattern's code span.
    kPulseWidth = 10,
};

using Settings = ProgLimitSwitchSettings;

// A flag the drive holds as 1 or 0; any other value reads as off.
template <bool (PLSPattern::*Getter)() const, void (PLSPattern::*Setter)(bool)>
constexpr FieldRow<PLSPattern> Flag(int offset)
{
    // The accessors are template arguments, so the lambdas capture nothing and the row can be
    // built at compile time.
    return {offset, Travel::kInt, [](const PLSPattern& p) { return (p.*Getter)() ? 1.0 : 0.0; },
            [](PLSPattern& p, double value) { (p.*Setter)(value == 1.0); }};
}

// A pattern's fields in the order they are written and read; the row's code
// is its offset from the pattern's base.
constexpr std::array<FieldRow<PLSPattern>, 10> kPatternRows = {
    Flag<&PLSPattern::GetEnable, &PLSPattern::SetEnable>(kEnable),
    Row<&PLSPattern::GetLevel, &PLSPattern::SetLevel>(kLevel, Travel::kInt),
    Row<&PLSPattern::GetTrigger, &PLSPattern::SetTrigger>(kTrigger, Travel::kInt),
    Row<&PLSPattern::GetWidth, &PLSPattern::SetWidth>(kWidth, Travel::kInt),
    Row<&PLSPattern::GetLowerEdge, &PLSPattern::SetLowerEdge>(kLowerEdge, Travel::kCount),
    Row<&PLSPattern::GetUpperEdge, &PLSPattern::SetUpperEdge>(kUpperEdge, Travel::kCount),
    Row<&PLSPattern::GetPulseWidth, &PLSPattern::SetPulseWidth>(kPulseWidth, Travel::kCount),
    Flag<&PLSPattern::GetRepeatFlag, &PLSPattern::SetRepeatFlag>(kRepeatFlag),
    // Widened without sign; read back as its low 16 bits.
    FieldRow<PLSPattern>{kRepeats, Travel::kInt,
                         [](const PLSPattern& p) { return static_cast<double>(p.GetRepeats()); },
                         [](PLSPattern& p, double value) {
                             // Going through int32_t first keeps a negative value defined, since
                             // converting a negative double straight to an unsigned type is not.
                             // So -1 becomes 65535 and 65536 wraps to 0.
                             p.SetRepeats(static_cast<uint16_t>(static_cast<uint32_t>(static_cast<int32_t>(value))));
                         }},
    Row<&PLSPattern::GetRepeatDelta, &PLSPattern::SetRepeatDelta>(kRepeatDelta, Travel::kCount),
};

constexpr std::array<FieldRow<Settings>, 3> kSwitchRows = {
    Row<&Settings::GetSignal, &Settings::SetSignal>(kSignal, Travel::kInt),
    Row<&Settings::GetMode, &Settings::SetMode>(kMode, Travel::kInt),
    Row<&Settings::GetRollover, &Settings::SetRollover>(kRollover, Travel::kCount),
};

// Works on a copy of the row, so the shared table keeps its offsets for the next pattern. The
// width row, offset 4, becomes 0x7A0016 for pattern 1.
FieldRow<PLSPattern> OfPattern(FieldRow<PLSPattern> row, int pattern)
{
    row.code += kPatternBase[pattern];
    return row;
}

// The pattern of a code and its offset; false for a code of no pattern.
bool PatternOf(int code, int* pattern, int* offset)
{
    for (int p = 0; p < ProgLimitSwitchSettings::kPatternCount; ++p) {
        // Both ends are inclusive. Code 0x7A0015 fails the first span and gives pattern 1, offset
        // 3; 0x7A0011 falls between the spans and matches neither.
        if (code >= kPatternBase[p] && code <= kPatternBase[p] + kPulseWidth) {
            *pattern = p;
            *offset = code - kPatternBase[p];
            return true;
        }
    }
    // The outputs are left untouched here, which is why callers set them to 0 beforehand.
    return false;
}

}  // namespace prog_limit_switch_transfer
}  // namespace

// Keeps plain pointers into both models' records, so the models must outlive this object.
ProgLimitSwitchTransfer::ProgLimitSwitchTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                                 DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetControlBoard().GetLimitSwitches()),
      m_edited(&editedModel_->GetControlBoard().GetLimitSwitches())
{
}

int ProgLimitSwitchTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(prog_limit_switch_transfer::kTransferClass, classes);
}

bool ProgLimitSwitchTransfer::WriteToDrive(bool perParameter, bool verified)
{
    // Equal records, or one record serving as both, need no traffic and count as success.
    if (m_drive == m_edited || m_drive->Equals(*m_edited))
        return true;
    selectEdited = 1;
    bool ok = true;
    // The loops do not stop at a failed row; every row gets the same ok flag.
    for (const auto& row : prog_limit_switch_transfer::kSwitchRows)
        WriteRow(*this, *paramTransfer, row, *m_drive, *m_edited, perParameter, verified, &ok);
    for (int pattern = 0; pattern < ProgLimitSwitchSettings::kPatternCount; ++pattern) {
        for (const auto& row : prog_limit_switch_transfer::kPatternRows)
            WriteRow(*this, *paramTransfer, prog_limit_switch_transfer::OfPattern(row, pattern),
                     *m_drive->GetSwitch(pattern), *m_edited->GetSwitch(pattern), perParameter, verified, &ok);
    }
    // Per-parameter mode is finished once the rows are done. Otherwise one write of the whole
    // class follows, and its result is the one returned.
    if (perParameter)
        return ok;
    return paramTransfer->WriteParameterToDrive(WholeClassCode(prog_limit_switch_transfer::kSwitchClass), verified);
}

bool ProgLimitSwitchTransfer::ReadIntoModel(int select)
{
    // Set before the record is looked up, because the lookup goes through the selected model.
    selectEdited = select;
    prog_limit_switch_transfer::Settings& record = GetSelectedModel()->GetControlBoard().GetLimitSwitches();
    for (const auto& row : prog_limit_switch_transfer::kSwitchRows)
        ReadRow(*this, *paramTransfer, row, record);
    for (int pattern = 0; pattern < ProgLimitSwitchSettings::kPatternCount; ++pattern) {
        for (const auto& row : prog_limit_switch_transfer::kPatternRows)
            ReadRow(*this, *paramTransfer, prog_limit_switch_transfer::OfPattern(row, pattern),
                    *record.GetSwitch(pattern));
    }
    // Compares the two records whichever one was just filled, so true means that they differ.
    return !m_drive->Equals(*m_edited);
}

// Requests the whole class but changes neither record; ReadIntoModel moves the values into one.
bool ProgLimitSwitchTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(prog_limit_switch_transfer::kSwitchClass), verified);
}

void ProgLimitSwitchTransfer::RevertEdits()
{
    m_edited->CopyFrom(*m_drive);
}

// Starts from the range ScaledRange gives and narrows it by the pattern's other fields, then by
// the rollover distance. The order matters, since the rollover step reads the limits the first
// step set.
void ProgLimitSwitchTransfer::GetRange(int code, double* resolution, double* minimum, double* maximum)
{
    double r = 0.0;
    double lo = 0.0;
    double hi = 0.0;
    ScaledRange(*this, code, &r, &lo, &hi);
    const prog_limit_switch_transfer::Settings& record = GetSelectedModel()->GetControlBoard().GetLimitSwitches();
    int pattern = 0;
    int offset = 0;
    if (code == prog_limit_switch_transfer::kRollover) {
        lo = 0.0;
    } else if (prog_limit_switch_transfer::PatternOf(code, &pattern, &offset)) {
        const PLSPattern& p = *record.GetSwitch(pattern);
        // Edges placed by position bound each other.
        const bool bounded = p.GetTrigger() == 0 || p.GetWidth() == 0;
        switch (offset) {
        // The lower edge may rise only as far as the current upper edge; unbounded edges keep the
        // general limit.
        case prog_limit_switch_transfer::kLowerEdge:
            if (bounded)
                hi = p.GetUpperEdge();
            break;
        case prog_limit_switch_transfer::kUpperEdge:
            if (bounded)
                lo = p.GetLowerEdge();
            break;
        case prog_limit_switch_transfer::kRepeatDelta:
            // The repeat distance must exceed the pattern's own length by at least one position
            // step. Edges at 100 and 250 with a scale of 0.5 give a minimum of 150.5.
            lo = p.GetUpperEdge() - p.GetLowerEdge() + GetSelectedModel()->GetSourceScale(kSlotPositionFeedback, 2);
            break;
        case prog_limit_switch_transfer::kPulseWidth:
            // One resolution step is the minimum, which keeps zero out of the range.
            lo = r;
            break;
        default:
            break;
        }
        if (record.GetMode() == 0) {
            // Rollover mode: positions lie within one rollover distance.
            const double rollover = record.GetRollover();
            switch (offset) {
            case prog_limit_switch_transfer::kLowerEdge:
                lo = 0.0;
                hi = std::min(hi, rollover);
                break;
            case prog_limit_switch_transfer::kUpperEdge:
                // A lower bound of 300 with a rollover of 360 allows 300 to 660, so a pattern can
                // run past the rollover point. A negative bound gives 0 to 360 instead.
                if (lo < 0.0) {
                    lo = 0.0;
                    hi = rollover;
                } else {
                    hi = rollover + lo;
                }
                break;
            case prog_limit_switch_transfer::kRepeatDelta:
                hi = rollover;
                // Caps the minimum so that it cannot pass the maximum: a minimum of 400 with a
                // rollover of 360 becomes 360.
                lo = std::min(lo, rollover);
                break;
            default:
                break;
            }
        }
    }
    StoreRange(r, lo, hi, resolution, minimum, maximum);
}

// Reads the edited record in every case. The signal and mode codes belong to no pattern and give
// 0, although both have rows for travel.
double ProgLimitSwitchTransfer::GetValue(int code, double displayFactor)
{
    selectEdited = 1;
    if (code == prog_limit_switch_transfer::kRollover)
        return DisplayValue(*this, code, m_edited->GetRollover(), displayFactor);
    int pattern = 0;
    int offset = 0;
    if (!prog_limit_switch_transfer::PatternOf(code, &pattern, &offset))
        return 0.0;
    for (const auto& row : prog_limit_switch_transfer::kPatternRows) {
        if (row.code == offset)
            return DisplayValue(*this, code, row.get(*m_edited->GetSwitch(pattern)), displayFactor);
    }
    // Reached for an offset without a row, such as 5.
    return 0.0;
}

double ProgLimitSwitchTransfer::GetScale(int code)
{
    int pattern = 0;
    int offset = 0;
    DriveModel& model = *GetSelectedModel();
    if (code == prog_limit_switch_transfer::kRollover)
        return model.GetSourceScale(kSlotPositionFeedback, 2);
    if (!prog_limit_switch_transfer::PatternOf(code, &pattern, &offset))
        return 1.0;
    switch (offset) {
    case prog_limit_switch_transfer::kLowerEdge:
    case prog_limit_switch_transfer::kUpperEdge:
    case prog_limit_switch_transfer::kRepeatDelta:
        return model.GetSourceScale(kSlotPositionFeedback, 2);
    // A switching frequency of 20000 gives 1 / (0.5 * 20000) = 0.0001 per unit.
    case prog_limit_switch_transfer::kPulseWidth:
        // Two switching periods per unit; infinite until the board is read.
        return 1.0 / (0.5 * model.GetPowerStage().GetPowerBoard().GetSwitchingFrequency());
    default:
        return 1.0;
    }
}

// Only the rollover, the edges, the repeat distance and the pulse width have a format. Other codes
// give null, which callers must expect.
const FixedPointFormat* ProgLimitSwitchTransfer::GetFormat(int code)
{
    int pattern = 0;
    int offset = 0;
    if (code == prog_limit_switch_transfer::kRollover)
        return GetFixedPointFormat(true, 32, 0);
    if (!prog_limit_switch_transfer::PatternOf(code, &pattern, &offset))
        return nullptr;
    switch (offset) {
    case prog_limit_switch_transfer::kLowerEdge:
    case prog_limit_switch_transfer::kUpperEdge:
    case prog_limit_switch_transfer::kRepeatDelta:
        return GetFixedPointFormat(true, 32, 0);
    case prog_limit_switch_transfer::kPulseWidth:
        return GetFixedPointFormat(true, 16, 0);
    default:
        return nullptr;
    }
}

}  // namespace qvx_drive
