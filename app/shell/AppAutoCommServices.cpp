/*
 * Asks the application object afresh at each call and keeps no answer. A missing commander counts
 * as engine off, a missing model as no active events.
 */
#include "app/shell/AppAutoCommServices.h"

#include "app/model/DriveModel.h"
#include "app/model/MonitoringSection.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/shell/Kavelin300App.h"

// The drive's active mode is the motion engine's.
bool CAppAutoCommServices::IsMotionEngineOn()
{
    qvx_drive::MotionEngineCommander* engine = app_.GetMotionEngineCommander();
    return engine != nullptr && engine->IsMotionEngineActive();
}

std::vector<int> CAppAutoCommServices::GetActiveEvents()
{
    // The model fills a list of int32_t while the interface returns int, so the result is built
    // element by element.
    std::vector<int32_t> events;
    if (qvx_drive::DriveModel* model = app_.GetDriveValuesModel())
        model->GetMonitoring().CollectActiveEvents(events);
    return {events.begin(), events.end()};
}
