/*
 * Finds, compares and copies the electronic gearing of the two command configurations, in models
 * that the caller passes in.
 */
#include "app/model/transfer/CommandGearing.h"

#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSection.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/Gearing.h"

namespace qvx_drive {

CommandConfiguration* CommandConfigurationOf(DriveModel& model, int configuration)
{
    return model.GetControl().GetDriveConfiguration().GetConfiguration(configuration);
}

bool GearingTermsEqual(const Gearing* a, const Gearing* b)
{
    // The zeros make a missing gearing equal to one whose terms are both 0. The comparison below
    // is exact, with no tolerance.
    const double aInput = a ? a->GetInputCounts() : 0.0;
    const double aOutput = a ? a->GetOutputCounts() : 0.0;
    const double bInput = b ? b->GetInputCounts() : 0.0;
    const double bOutput = b ? b->GetOutputCounts() : 0.0;
    return aInput == bInput && aOutput == bOutput;
}

void SyncGearing(DriveModel& drive, DriveModel& edited)
{
    for (int c = 0; c < 2; ++c) {
        const CommandConfiguration* from = CommandConfigurationOf(drive, c);
        CommandConfiguration* to = CommandConfigurationOf(edited, c);
        if (from == nullptr || to == nullptr)
            continue;
        // Copying into the existing object keeps pointers to it valid. In the other branch a null
        // is passed on as well, which removes the edited gearing.
        if (from->GetGearing() != nullptr && to->GetGearing() != nullptr)
            to->GetGearing()->CopyFrom(*from->GetGearing());
        else
            to->SetGearing(from->GetGearing());
    }
}

}  // namespace qvx_drive
