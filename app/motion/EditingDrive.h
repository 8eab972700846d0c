#pragma once

// The drive the motion editors work on: the editing services' adapter and
// its drive-values model, read at the moment of each call.

namespace qvx_drive {
class DriveModel;
class IDataRequester;
}  // namespace qvx_drive

namespace kv_ii {

// Null without editing services or a connected adapter.
qvx_drive::IDataRequester* EditingDriveAdapter();
qvx_drive::DriveModel* EditingDriveModel();
// A position between the drive's units and the user's working units; the
// value unchanged without a drive or a conversion table.
double ConvertEditingPosition(double value, bool toUser);

}  // namespace kv_ii
