/*
 * Supplies the runtime-class definition for the gain set 1 view; its behaviour lives in the base
 * view.
 */
#include "app/loops/LoopGains1View.h"

#include <memory>
#include <string>

#include "app/editors/PositionLoopEditor.h"
#include "app/editors/PositionStatusPublisher.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/QVXInfoPane.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/loops/CurrentLoopGroup.h"
#include "app/loops/LoopGainsViewSupport.h"
#include "app/loops/PositionLoop.h"
#include "app/loops/VelocityLoop.h"
#include "app/loops/VelocityLoopEditor.h"
#include "app/resources/LoopResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/FrameWnd.h"

using namespace kv_resources;

using namespace loop_gains_view_support;

// Pairs with DECLARE_DYNCREATE in the header, so the framework can build the view from its runtime
// class.
IMPLEMENT_DYNCREATE(CLoopGains1View)
