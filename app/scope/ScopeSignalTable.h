#pragma once

// The oscilloscope's process-wide catalogue of plottable drive signals: the
// default channel settings of every signal by signal id (also the command id
// of its menu item), in ascending id. The first build of a program run fills
// it; later builds refresh the rows whose unit follows the user's units;
// entries are never removed. Which signals the connected drive offers is
// marked in each entry's `available` flag.
//
// The build and the availability update read the drive through IPellix; a
// failed call raises the program's COM error exception and stops them where
// they are, with the entries already changed left changed.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "app/scope/ScopeChannel.h"
#include "interfaces/IPellix.h"

namespace qvx_drive {
class DriveModel;
class TransferManager;
}  // namespace qvx_drive

using ScopeSignalMap = std::map<int32_t, ScopeChannel>;
using ScopeSignalEntry = ScopeSignalMap::value_type;

// The one table of the process, and whether it has been built.
ScopeSignalMap& ScopeSignalTable();
bool& ScopeSignalTableBuilt();

namespace kv_scope {

// The four unit names of the user's units the table labels signals with.
struct ScopeUnitLabels {
    std::string velocity;
    std::string workingUnit;  // CUserUnitsTranslation::GetMotorVelocityUnitLabel
    std::string position;
    std::string temperature;
};

// What one build or availability update needs besides the labels.
struct ScopeDrive {
    IPellix* pellix = nullptr;
    // DRIVE_CONTROL_LOOP_MODES bits: 1 velocity, 2 torque, 4 position.
    int32_t driveModeState = 0;
    bool optionCode2Or3 = false;
    bool engineeringMode = false;
    // Transfer classes 8 and 9 are made sure of before the model is read.
    qvx_drive::TransferManager* transfers = nullptr;
    // The drive-values model; null: no auxiliary feedback, no thermistor.
    qvx_drive::DriveModel* driveValues = nullptr;
};

// Builds the table on the first call of the run (the built flag then set),
// refreshes its unit-dependent rows on every later call.
void BuildScopeSignalTable(ScopeSignalMap& table, bool& built, const ScopeUnitLabels& labels, const ScopeDrive& drive);
// Clears every entry's availability and marks what the connected drive
// offers; retargets the bi-quad input and pre-filtered reference rows.
void UpdateScopeSignalAvailability(ScopeSignalMap& table, const ScopeUnitLabels& labels, const ScopeDrive& drive);
void MarkSignalAvailable(ScopeSignalMap& table, int32_t id);
void ClearSignalAvailability(ScopeSignalMap& table);

}  // namespace kv_scope
