/*
 * Gives the loop panes access to the application's models, transfer manager and clock. The editing
 * services are looked up on each call and no pointer is kept here, so callers must expect null
 * from the model and manager getters.
 */
#include "app/loops/LoopPaneSupport.h"

#include "app/framework/editing/EditingServices.h"
#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/commander/IDriveClock.h"
#include "app/model/transfer/TransferManager.h"
#include "platform/ui/SliderCtrl.h"

namespace loop_panes {

namespace {

constexpr int kFirmwareClass = 9;
constexpr int kPageSize = 20;

// Index 0 is the model of the drive's values, index 1 the edited one.
qvx_drive::DriveModel* Model(int index)
{
    IEditingServices* services = GetEditingServices();
    IDriveAdapter* adapter = services != nullptr ? services->GetDriveAdapter() : nullptr;
    return adapter != nullptr ? qvx_drive::GetDriveModel(adapter, index) : nullptr;
}

}  // namespace

qvx_drive::TransferManager* Manager()
{
    IEditingServices* services = GetEditingServices();
    return services != nullptr ? services->GetTransferManager() : nullptr;
}

qvx_drive::DriveModel* DriveValues()
{
    return Model(0);
}

qvx_drive::DriveModel* Edited()
{
    return Model(1);
}

// The transfer is ensured before the firmware settings are read. Without a model the feature
// counts as present.
bool HasLoopFeature(int feature)
{
    if (qvx_drive::TransferManager* manager = Manager()) {
        manager->EnsureTransfer(kFirmwareClass);
    }
    qvx_drive::DriveModel* model = DriveValues();
    return model == nullptr || !model->GetControlBoard().GetFirmware().LacksFeature(feature);
}

void ConfigureSlider(CSliderCtrl& slider, int count)
{
    if (slider.GetSafeHwnd() == nullptr) {
        return;
    }
    slider.SetRange(0, count, FALSE);
    // Integer division: a count of 5001 gives a tick every 500 positions.
    slider.SetTicFreq(count / 10);
    slider.SetPageSize(kPageSize);
    slider.SetLineSize(1);
}

qvx_drive::IDriveClock& Clock()
{
    IEditingServices* services = GetEditingServices();
    qvx_drive::IDriveClock* clock = services != nullptr ? services->GetDriveClock() : nullptr;
    return clock != nullptr ? *clock : qvx_drive::GetSteadyDriveClock();
}

}  // namespace loop_panes
