#pragma once

// The reader of ".pvt" files: one point a line, position, velocity and time
// in milliseconds separated by ";" (empty fields skipped, anything after the
// third ignored). Position and velocity are in the user's units and are
// converted to drive units; a fractional time is cut toward zero. Each field
// is a complete decimal number of the C locale with leading blanks at most;
// a missing velocity or time is 0. The first line without a position ends
// the file.

#include <functional>
#include <string>

#include "app/model/commander/PVTCommander.h"

namespace kv_motion {

enum class PvtReadResult {
    kRead,        // every point up to the end was taken
    kCannotOpen,  // the file could not be opened for reading
    kBadNumber,   // a field is not a complete number, or a line is too long
    kRefused,     // the receiver refused a point (or there are too many)
};

struct PvtUnits {
    std::function<double(double)> toDrivePosition;
    std::function<double(double)> toDriveVelocity;
};

// Hands each point to `add` (answering 0 for a point taken, as
// PVTCommander::AddPoint does) until the end; stops at the first failure.
PvtReadResult ReadPvtFile(const std::string& path, const PvtUnits& units,
                          const std::function<int(const qvx_drive::PVTCommander::Point&)>& add);

// One field as the file format reads it; false for anything else.
bool ParsePvtNumber(const std::string& field, double& value);

// The most points one file may hold and the longest line read.
constexpr int kMaxPvtPoints = 1000000;
constexpr std::size_t kMaxPvtLine = 4096;

}  // namespace kv_motion
