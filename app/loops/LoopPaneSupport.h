#pragma once

// What the loop panes and views share: the application's drive-values model
// and transfer manager, the firmware's loop support, the slider set-up and
// the report of a failed server call.

namespace qvx_drive {
class DriveModel;
class IDriveClock;
class TransferManager;
}  // namespace qvx_drive
class CSliderCtrl;

namespace loop_panes {

// The slider notification of the End key: it applies nothing.
constexpr unsigned kEndKeyCode = 7;

qvx_drive::TransferManager* Manager();
// The drive-values model, null without a drive adapter.
qvx_drive::DriveModel* DriveValues();
qvx_drive::DriveModel* Edited();
// True unless the drive's firmware lacks the feature (0 velocity loop, 1
// position loop); makes sure the firmware transfer (9) exists.
bool HasLoopFeature(int feature);
// Range 0 to count, ticks every count / 10, page 20, line 1.
void ConfigureSlider(CSliderCtrl& slider, int count);
// The application's drive clock, the steady clock without one.
qvx_drive::IDriveClock& Clock();

}  // namespace loop_panes
