/*
 * Supplies what the move configuration views need to start up and arrange themselves: the form
 * template id, the rectangles of placeholder controls, and the messages for failed stores.
 */
#pragma once

// The helpers the move configuration views share.

#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/MotionEngineSettings.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/transfer/MotionProgramSource.h"
#include "app/motion/IndexEditDlg.h"
#include "app/motion/JogEditPane.h"
#include "app/motion/MotionPanelServices.h"
#include "app/motion/MotionViewServices.h"
#include "app/motion/MoveCalcsDlg.h"
#include "app/motion/MoveConditionForm.h"
#include "app/resources/MotionViewResources.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/MessageMap.h"

namespace move_config_view_support {

using namespace kv_resources;

constexpr const char* kProgramFailed = "Could not save the indexing parameters.";
constexpr const char* kStorageFailed = "Could not save display-only data.\nNote: indexes will execute!";
constexpr const char* kPlotTimeFailed = "Could not save display-only data.";

// Meant for a base class initialiser: the resources are ensured before the base constructor
// receives the template id.
inline UINT EnsureTemplate()
{
    EnsureMotionViewResources();
    return IDD_MOVE_CONFIG;
}

// Converts the placeholder's screen rectangle to the view's client coordinates, which MoveWindow
// expects for a child pane. Without the placeholder the default-constructed rectangle is returned.
inline CRect PlaceOf(CWnd& view, int id)
{
    CRect place;
    if (CWnd* placeholder = view.GetDlgItem(id)) {
        placeholder->GetWindowRect(&place);
        view.ScreenToClient(&place);
    }
    return place;
}

}  // namespace move_config_view_support
