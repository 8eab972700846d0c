/*
 * Moves the position record between the parameter server and two copies in the models, the drive's
 * state and the edits. ReadFromDrive has the server fetch the class, ReadIntoModel then fills one
 * copy, and WriteToDrive refreshes the drive's copy before it compares and sends the edits. The
 * same rows, which pair a code with its accessors, serve reading, writing and display. The
 * selectEdited member picks the model behind GetSelectedModel and with it the feedback scale, so
 * reading, writing and display set it before they convert a value.
 */
#include "app/model/transfer/PositionIndicationTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/PositionIndicationSettings.h"
#include "app/model/transfer/FieldTravel.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"

#include <array>

namespace qvx_drive {

namespace {
namespace position_indication_transfer {

constexpr int kTransferClass = 30;
constexpr int kIndicationClass = 0x3C;
constexpr int kLimitsControl = 0x3C0009;
constexpr int kDecayWindow = 0x3C000A;

using Settings = PositionIndicationSettings;

// The drive switches both limit pairs on with 3 and reads either bit as on.
constexpr FieldRow<Settings> kLimitsRow = {
    kLimitsControl, Travel::kInt, [](const Settings& s) { return s.GetPositionLimitsEnabled() ? 3.0 : 0.0; },
    [](Settings& s, double value) { s.SetPositionLimitsEnabled((static_cast<int>(value) & 3) != 0); }};

// Builds the row of a field held in feedback counts. The accessors are template arguments, so the
// row can be a compile-time constant. A getter and a setter of different fields would still
// compile, so keep the pairs matched.
template <double (Settings::*Getter)() const, void (Settings::*Setter)(double)>
constexpr FieldRow<Settings> Counts(int code)
{
    return Row<Getter, Setter>(code, Travel::kCount);
}

constexpr auto kFollowingError =
    Counts<&Settings::GetFollowingErrorWindow, &Settings::SetFollowingErrorWindow>(0x3C0006);
constexpr auto kInPosition = Counts<&Settings::GetInPositionWindow, &Settings::SetInPositionWindow>(0x3C0005);
constexpr auto kInHome = Counts<&Settings::GetInHomeWindow, &Settings::SetInHomeWindow>(0x3C0004);
constexpr auto kUpperMeasured = Counts<&Settings::GetUpperMeasuredLimit, &Settings::SetUpperMeasuredLimit>(0x3C0002);
constexpr auto kLowerMeasured = Counts<&Settings::GetLowerMeasuredLimit, &Settings::SetLowerMeasuredLimit>(0x3C0003);
constexpr auto kUpperTarget = Counts<&Settings::GetUpperTargetLimit, &Settings::SetUpperTargetLimit>(0x3C0007);
constexpr auto kLowerTarget = Counts<&Settings::GetLowerTargetLimit, &Settings::SetLowerTargetLimit>(0x3C0008);
constexpr auto kHome = Counts<&Settings::GetHomePosition, &Settings::SetHomePosition>(0x3C0001);
constexpr auto kPreset = Counts<&Settings::GetPresetPosition, &Settings::SetPresetPosition>(0x3C0000);
constexpr auto kDecay = Counts<&Settings::GetIntegratorDecayWindow, &Settings::SetIntegratorDecayWindow>(kDecayWindow);

// Every field but the decay window, in the order the read takes them.
constexpr std::array<FieldRow<Settings>, 10> kReadRows = {kLimitsRow,     kFollowingError, kInPosition,  kInHome,
                                                          kUpperMeasured, kLowerMeasured,  kUpperTarget, kLowerTarget,
                                                          kHome,          kPreset};

// Tells codes that carry a position or a distance from the rest. 0x3C0009, the limits switch, lies
// between the two tests and is left out because it holds flags: it gets scale 1 and no count
// format.
bool IsPositionCode(int code)
{
    return (code >= 0x3C0000 && code <= 0x3C0008) || code == kDecayWindow;
}

}  // namespace position_indication_transfer
}  // namespace

// Keeps pointers into both models, which must outlive this object. Passing the same model twice
// makes the pointers equal, and WriteToDrive then returns at once.
PositionIndicationTransfer::PositionIndicationTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                                       DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetMonitoring().GetPositionIndication()),
      m_edited(&editedModel_->GetMonitoring().GetPositionIndication())
{
}

int PositionIndicationTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(position_indication_transfer::kTransferClass, classes);
}

bool PositionIndicationTransfer::WriteToDrive(bool perParameter, bool verified)
{
    if (m_drive == m_edited)
        return true;
    // Compare with what the server holds now, not with the last read.
    ReadIntoModel(0);
    // Equal records end the write here, so the block write further down is skipped as well.
    if (m_drive->Equals(*m_edited))
        return true;
    // ReadIntoModel(0) left the drive's model selected. The values sent are the edited ones, so
    // their scale has to come from the edited model.
    selectEdited = 1;
    bool ok = true;
    auto write = [&](const FieldRow<position_indication_transfer::Settings>& row) {
        WriteRow(*this, *paramTransfer, row, *m_drive, *m_edited, perParameter, verified, &ok);
    };
    // The upper limit first while it stays above the drive's lower limit,
    // otherwise the lower limit first.
    auto writePair = [&](const FieldRow<position_indication_transfer::Settings>& upper,
                         const FieldRow<position_indication_transfer::Settings>& lower) {
        // With -100 to 100 in the drive, an edit to 200 to 300 gives 300 >= -100, so the upper
        // limit goes first and the pair passes through -100 to 300. An edit to -300 to -200 gives
        // -200 < -100, so the lower limit goes first. The choice is fixed before the first write,
        // so both calls follow the same decision.
        const bool upperFirst = upper.get(*m_edited) >= lower.get(*m_drive);
        write(upperFirst ? upper : lower);
        write(upperFirst ? lower : upper);
    };
    write(position_indication_transfer::kLimitsRow);
    write(position_indication_transfer::kFollowingError);
    write(position_indication_transfer::kInPosition);
    write(position_indication_transfer::kInHome);
    writePair(position_indication_transfer::kUpperMeasured, position_indication_transfer::kLowerMeasured);
    writePair(position_indication_transfer::kUpperTarget, position_indication_transfer::kLowerTarget);
    write(position_indication_transfer::kHome);
    write(position_indication_transfer::kPreset);
    // The drive's own record decides, not the edited one, so a drive without this parameter is not
    // sent it.
    if (m_drive->GetDecayWindowAvailable())
        write(position_indication_transfer::kDecay);

    // Written one by one, the rows report through ok. Otherwise the class goes out as one block
    // and the result of that write is the answer.
    if (perParameter)
        return ok;
    return paramTransfer->WriteParameterToDrive(WholeClassCode(position_indication_transfer::kIndicationClass),
                                                verified);
}

bool PositionIndicationTransfer::ReadIntoModel(int select)
{
    // The selection must come first, because the record to fill is taken from the selected model
    // and GetScale looks at the same model.
    selectEdited = select;
    position_indication_transfer::Settings& record = GetSelectedModel()->GetMonitoring().GetPositionIndication();
    return ReadRowsWithDecayWindow(*this, *paramTransfer, position_indication_transfer::kReadRows,
                                   position_indication_transfer::kDecay, record, *m_drive, *m_edited);
}

bool PositionIndicationTransfer::ReadFromDrive(bool verified)
{
    // Fetches the class for the server only. The two records stay as they are until ReadIntoModel
    // is called.
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(position_indication_transfer::kIndicationClass),
                                                 verified);
}

void PositionIndicationTransfer::RevertEdits()
{
    m_edited->CopyFrom(*m_drive);
}

void PositionIndicationTransfer::GetRange(int code, double* resolution, double* minimum, double* maximum)
{
    double r = 0.0;
    double lo = 0.0;
    double hi = 0.0;
    ScaledRange(*this, code, &r, &lo, &hi);
    // These three codes are the in-home, in-position and following error windows. A window is a
    // distance, so its range starts at 0, while limits and positions may be negative.
    if (code >= 0x3C0004 && code <= 0x3C0006)
        lo = 0.0;
    StoreRange(r, lo, hi, resolution, minimum, maximum);
}

double PositionIndicationTransfer::GetValue(int code, double displayFactor)
{
    // Display shows the edited record, so the edited model's scale has to be selected as well.
    selectEdited = 1;
    // The decay window is not in this table and is looked up after the loop. A code that matches
    // neither shows as 0.
    for (const auto& row : position_indication_transfer::kReadRows) {
        if (row.code == code)
            return DisplayValue(*this, code, row.get(*m_edited), displayFactor);
    }
    return code == position_indication_transfer::kDecayWindow
               ? DisplayValue(*this, code, position_indication_transfer::kDecay.get(*m_edited), displayFactor)
               : 0.0;
}

double PositionIndicationTransfer::GetScale(int code)
{
    // The answer depends on selectEdited: the two models may have different feedback settings, and
    // then the same code scales differently.
    return position_indication_transfer::IsPositionCode(code)
               ? GetSelectedModel()->GetSourceScale(kSlotPositionFeedback, 2)
               : 1.0;
}

const FixedPointFormat* PositionIndicationTransfer::GetFormat(int code)
{
    // Counts are signed whole numbers of 32 bits without fraction bits. The null for other codes
    // means that no fixed-point format applies.
    return position_indication_transfer::IsPositionCode(code) ? GetFixedPointFormat(true, 32, 0) : nullptr;
}

}  // namespace qvx_drive
