/*
 * Reads the event counters and the total run time and stores them in both models alike, so there
 * are no edits to write or revert. ReadFromDrive fetches the counter block, and ReadIntoModel
 * distributes the values.
 */
#include "app/model/transfer/EventCountersTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/EventSettings.h"
#include "app/model/ParameterCodes.h"
#include "app/model/transfer/EventParameterTable.h"
#include "app/model/transfer/IParamTransfer.h"

namespace qvx_drive {

namespace {
namespace event_counters_transfer {

constexpr int kCounterBlock = 0x40380000;
using codes::kRunTime;
// Events from 112 on have no counter.
constexpr int kCountedEvents = 112;

}  // namespace event_counters_transfer
}  // namespace

EventCountersTransfer::EventCountersTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                             DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetMonitoring().GetEvents()),
      m_edited(&editedModel_->GetMonitoring().GetEvents())
{
}

bool EventCountersTransfer::WriteToDrive(bool, bool)
{
    return false;
}

bool EventCountersTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    int64_t milliseconds = 0;
    // If the run time cannot be read, both models keep their earlier one.
    if (paramTransfer->GetParameterValueLongLong(event_counters_transfer::kRunTime, milliseconds)) {
        const double seconds = static_cast<double>(milliseconds) / 1000.0;
        m_drive->SetTotalRunTime(seconds);
        m_edited->SetTotalRunTime(seconds);
    }
    for (int event = 0; event < EventSettings::kEventCount; ++event) {
        // Code 0 stands for no counter. Event 112 and those after it get it without a table
        // lookup, and their count becomes 0.
        const int code = event < event_counters_transfer::kCountedEvents ? GetEventParameters(event).counter : 0;
        int count = 0;
        // A failed read also stores 0, so no count from an earlier read remains.
        if (code != 0 && !paramTransfer->GetParameterValueInt(code, count))
            count = 0;
        m_drive->GetEntry(event)->SetCount(count);
        m_edited->GetEntry(event)->SetCount(count);
    }
    return true;
}

bool EventCountersTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(event_counters_transfer::kCounterBlock, verified);
}

void EventCountersTransfer::RevertEdits() {}

}  // namespace qvx_drive
