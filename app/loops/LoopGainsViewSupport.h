#pragma once

// The helpers the LoopGainsView files share.

#include <memory>
#include <string>

#include "app/editors/PositionLoopEditor.h"
#include "app/editors/PositionStatusPublisher.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/QVXInfoPane.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/loops/CurrentLoopGroup.h"
#include "app/loops/PositionLoop.h"
#include "app/loops/VelocityLoop.h"
#include "app/loops/VelocityLoopEditor.h"
#include "app/resources/LoopResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/FrameWnd.h"

namespace loop_gains_view_support {

using namespace kv_resources;

constexpr UINT kHelpArticle = 840;
constexpr UINT kHelpGroup = 780;
// The view's values reach the drive as they are entered; keeping them only
// marks the project.
constexpr int kProjectOnly = 1;

// Places a created pane over the placeholder's rectangle and shows it.
inline void Place(CWnd& view, CWnd& pane, int placeholderId)
{
    if (CWnd* place = view.GetDlgItem(placeholderId)) {
        CRect rect;
        place->GetWindowRect(&rect);
        view.ScreenToClient(&rect);
        pane.MoveWindow(rect);
    }
    pane.ShowWindow(SW_SHOW);
}

}  // namespace loop_gains_view_support
