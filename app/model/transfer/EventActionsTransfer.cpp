/*
 * Carries the event action settings between the model's records and the drive, using a table that
 * gives each event one parameter code per column. ReadFromDrive fetches the column blocks, and
 * ReadIntoModel then turns the values into entries and notes which columns each event has.
 * WriteToDrive relies on those notes: it compares the drive record with the edited one and sends
 * just the differing columns, either parameter by parameter or as whole column blocks. Both
 * records belong to the models; this class only points to them.
 */
#include "app/model/transfer/EventActionsTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/EventActionSettings.h"
#include "app/model/transfer/EventParameterTable.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/ParameterConversion.h"

#include <array>

namespace qvx_drive {

namespace {
namespace event_actions_transfer {

// The values index EventParameters::columns, kEventColumnBlocks and the option bytes of an entry,
// so their order must stay that of the table.
enum Column { kAction, kStatus, kResponseTime, kTimeoutWindow, kRecoveryTime, kMaximumRecoveries };

constexpr int kBrakeOption = 0x24002D;
constexpr int kResponseTimeOff = 0x8000;
constexpr int kStatusBit14 = 1 << 14;
constexpr int kStatusBit15 = 1 << 15;

// Seconds to the drive's whole milliseconds, half up.
int ToMilliseconds(double seconds)
{
    // Adding 0.5 before truncating does the rounding: 0.0126 s gives 13.1 and so 13, 0.0123 s
    // gives 12.8 and so 12.
    return ToParameterInt(seconds * 1000.0 + 0.5, Rounding::kTruncate);
}

bool ColumnDiffers(int column, const EventActionEntry& a, const EventActionEntry& b)
{
    switch (column) {
    case kAction:
        return a.GetAction() != b.GetAction();
    case kStatus:
        // Both flags share one parameter, so a change of either one makes the column differ.
        return a.GetStatusBit14() != b.GetStatusBit14() || a.GetStatusBit15() != b.GetStatusBit15();
    case kResponseTime:
        return a.GetResponseTime() != b.GetResponseTime();
    case kTimeoutWindow:
        return a.GetTimeoutWindow() != b.GetTimeoutWindow();
    case kRecoveryTime:
        return a.GetRecoveryTime() != b.GetRecoveryTime();
    default:
        return a.GetMaximumRecoveries() != b.GetMaximumRecoveries();
    }
}

}  // namespace event_actions_transfer
}  // namespace

EventActionsTransfer::EventActionsTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                           DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetMonitoring().GetEventActions()),
      m_edited(&editedModel_->GetMonitoring().GetEventActions())
{
}

bool EventActionsTransfer::SetColumn(int column, int code, const EventActionEntry& edited)
{
    int value = 0;
    switch (column) {
    case event_actions_transfer::kAction:
        value = edited.GetAction();
        break;
    case event_actions_transfer::kStatus: {
        // Only bits 14 and 15 are the event's; the others come from the
        // drive's value, without which nothing can be sent.
        int current = 0;
        if (!paramTransfer->GetParameterValueInt(code, current))
            return false;
        // With a drive value of 0xC005, bit 14 wanted and bit 15 not, clearing both gives 0x0005
        // and the result is 0x4005.
        value = current & ~(event_actions_transfer::kStatusBit14 | event_actions_transfer::kStatusBit15);
        if (edited.GetStatusBit14())
            value |= event_actions_transfer::kStatusBit14;
        if (edited.GetStatusBit15())
            value |= event_actions_transfer::kStatusBit15;
        break;
    }
    case event_actions_transfer::kResponseTime:
        value = event_actions_transfer::ToMilliseconds(edited.GetResponseTime());
        // The switch-off bit lies above the time: 0.25 s with the flag cleared gives 250 + 32768 =
        // 33018.
        if (!edited.GetResponseTimeFlag())
            value |= event_actions_transfer::kResponseTimeOff;
        break;
    case event_actions_transfer::kTimeoutWindow:
        value = event_actions_transfer::ToMilliseconds(edited.GetTimeoutWindow());
        break;
    case event_actions_transfer::kRecoveryTime:
        value = event_actions_transfer::ToMilliseconds(edited.GetRecoveryTime());
        break;
    default:
        value = edited.GetMaximumRecoveries();
        break;
    }
    paramTransfer->SetParameterValueInt(code, value);
    return true;
}

bool EventActionsTransfer::WriteToDrive(bool perParameter, bool verified)
{
    // The brake flag belongs to the motor's brake settings; it is never
    // written here.
    m_drive->StoreBrakeActionsEnabled(m_edited->GetBrakeActionsEnabled());
    if (m_drive->Equals(*m_edited))
        return true;
    selectEdited = 1;

    bool ok = true;
    // Remembers the columns that had at least one value set, so that block mode sends each of them
    // once, after all events are done.
    std::array<bool, kEventColumnCount> changed{};
    for (int event = 0; event < EventActionSettings::kEventCount; ++event) {
        const EventActionEntry& drive = *m_drive->GetEntry(event);
        const EventActionEntry& edited = *m_edited->GetEntry(event);
        if (drive.Equals(edited))
            continue;
        const EventParameters& parameters = GetEventParameters(event);
        for (int column = 0; column < kEventColumnCount; ++column) {
            // Three things keep a column from being sent: the event has no code for it, the option
            // byte stored by ReadEntry says the drive lacks it, or its value is unchanged.
            const int code = parameters.columns[static_cast<std::size_t>(column)];
            if (code == 0 || !drive.GetOptionByte(column) ||
                !event_actions_transfer::ColumnDiffers(column, drive, edited))
                continue;
            // A value that could not be composed makes the result false and leaves the column
            // unmarked, but the remaining columns and events are still handled.
            if (!SetColumn(column, code, edited)) {
                ok = false;
                continue;
            }
            if (perParameter && !paramTransfer->WriteParameterToDrive(code, verified))
                ok = false;
            changed[static_cast<std::size_t>(column)] = true;
        }
    }
    if (!perParameter) {
        // If the actions of two events changed, the action block goes out once here instead of two
        // single parameters.
        for (int column = 0; column < kEventColumnCount; ++column) {
            if (changed[static_cast<std::size_t>(column)] &&
                !paramTransfer->WriteParameterToDrive(kEventColumnBlocks[static_cast<std::size_t>(column)], verified))
                ok = false;
        }
    }
    // Has to follow the loops, which find the changes by comparing the two records.
    m_drive->CopyFrom(*m_edited);
    return ok;
}

void EventActionsTransfer::ReadEntry(EventActionEntry& entry)
{
    const int event = entry.GetIndex();
    const EventParameters& parameters = GetEventParameters(event);
    std::array<bool, kEventColumnCount> available{};
    for (int column = 0; column < kEventColumnCount; ++column) {
        const int code = parameters.columns[static_cast<std::size_t>(column)];
        // The code is tested first, so the drive is not asked about code 0. The result is also
        // kept in the entry, where WriteToDrive looks it up.
        available[static_cast<std::size_t>(column)] = code != 0 && paramTransfer->IsAvailable(code);
        entry.SetOptionByte(column, available[static_cast<std::size_t>(column)]);
    }
    auto code = [&](int column) { return parameters.columns[static_cast<std::size_t>(column)]; };

    if (available[event_actions_transfer::kAction]) {
        int mask = 0;
        if (paramTransfer->GetFaultActionsAvailable(code(event_actions_transfer::kAction), mask))
            entry.SetAllowedActions(static_cast<uint32_t>(mask));
        int action = 0;
        if (paramTransfer->GetParameterValueInt(code(event_actions_transfer::kAction), action))
            entry.SetAction(action);
    } else {
        // Without an action parameter the reaction is fixed, so the mask allows that action alone:
        // action 3 gives 1 << 3 = 8.
        const int action = GetEventFixedValue(event, event_actions_transfer::kAction);
        entry.SetAction(action);
        entry.SetAllowedActions(1u << action);
    }

    // Shared by the reads below; each setter runs only after its own read succeeded, so a failed
    // read leaves the entry's earlier value in place.
    int value = 0;
    if (available[event_actions_transfer::kStatus] &&
        paramTransfer->GetParameterValueInt(code(event_actions_transfer::kStatus), value)) {
        entry.SetStatusBit14(value != 0);
        entry.SetStatusBit15(value != 0);
    }

    if (!available[event_actions_transfer::kResponseTime]) {
        entry.SetResponseTime(0.0);
        entry.SetResponseTimeFlag(true);
    } else if (paramTransfer->GetParameterValueInt(code(event_actions_transfer::kResponseTime), value)) {
        entry.SetResponseTime(value / 1000.0);
        entry.SetResponseTimeFlag((value & event_actions_transfer::kResponseTimeOff) == 0);
    }

    // A column the drive lacks takes its fixed value from the table, in milliseconds: 500 becomes
    // 0.5 s.
    if (!available[event_actions_transfer::kTimeoutWindow])
        entry.SetTimeoutWindow(GetEventFixedValue(event, event_actions_transfer::kTimeoutWindow) / 1000.0);
    else if (paramTransfer->GetParameterValueInt(code(event_actions_transfer::kTimeoutWindow), value))
        entry.SetTimeoutWindow(value / 1000.0);

    if (!available[event_actions_transfer::kRecoveryTime])
        entry.SetRecoveryTime(GetEventFixedValue(event, event_actions_transfer::kRecoveryTime) / 1000.0);
    else if (paramTransfer->GetParameterValueInt(code(event_actions_transfer::kRecoveryTime), value))
        entry.SetRecoveryTime(value / 1000.0);

    if (!available[event_actions_transfer::kMaximumRecoveries])
        entry.SetMaximumRecoveries(GetEventFixedValue(event, event_actions_transfer::kMaximumRecoveries));
    else if (paramTransfer->GetParameterValueInt(code(event_actions_transfer::kMaximumRecoveries), value))
        entry.SetMaximumRecoveries(value);
}

bool EventActionsTransfer::ReadIntoModel(int select)
{
    // Must be set before GetSelectedModel is called, as it chooses the record to fill.
    selectEdited = select;
    EventActionSettings& record = GetSelectedModel()->GetMonitoring().GetEventActions();
    for (int event = 0; event < EventActionSettings::kEventCount; ++event)
        ReadEntry(*record.GetEntry(event));
    int brake = 0;
    if (paramTransfer->GetParameterValueInt(event_actions_transfer::kBrakeOption, brake)) {
        // The flag alone: switching it would change the actions just read.
        m_drive->StoreBrakeActionsEnabled(brake == 1);
    }
    // True means that the drive record and the edited record differ after the read.
    return !m_drive->Equals(*m_edited);
}

bool EventActionsTransfer::ReadFromDrive(bool verified)
{
    bool ok = true;
    for (int block : kEventColumnBlocks)
        ok = paramTransfer->ReadParameterFromDrive(block, verified) && ok;
    return ok;
}

void EventActionsTransfer::RevertEdits()
{
    m_edited->CopyFrom(*m_drive);
}

}  // namespace qvx_drive
