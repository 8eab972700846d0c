#pragma once

namespace qvx_drive {

class CommandConfiguration;
class DriveModel;
class Gearing;

// What the following and step-and-direction transfers share about the
// electronic gearing of the two command configurations.

// The model's command configuration of that number (0 or 1).
CommandConfiguration* CommandConfigurationOf(DriveModel& model, int configuration);

// Both terms equal; a missing gearing counts as two zero terms.
bool GearingTermsEqual(const Gearing* a, const Gearing* b);

// For configurations 0 and 1 the edited configuration's gearing becomes a
// copy of the drive-values one: units and terms copied when both have one,
// removed when the drive-values configuration has none, a copy set when only
// it has one.
void SyncGearing(DriveModel& drive, DriveModel& edited);

}  // namespace qvx_drive
