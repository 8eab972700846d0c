/*
 * Supplies the run-time class definition through which the framework can create
 * CCommandSource1View dynamically; the view's behaviour comes from CCommandSourceView, to which
 * the class adds only the index 1 it passes on.
 */
#include "app/loops/CommandSource1View.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/framework/controls/DisableOrvaneDialog.h"
#include "app/framework/editing/EditingServices.h"
#include "app/loops/CSAnalogInputDialog.h"
#include "app/loops/CSConfigPane.h"
#include "app/loops/CSEncoderFollowingDialog.h"
#include "app/loops/CSInterfaceInputDialog.h"
#include "app/loops/CSMessageDialog.h"
#include "app/loops/CSPWMAndDirectionDialog.h"
#include "app/loops/CSResourceConflictDialog.h"
#include "app/loops/CSStepAndDirectionDialog.h"
#include "app/loops/CommandProfilerPropPage.h"
#include "app/loops/CommandSourceServices.h"
#include "app/loops/CommandSourceViewSupport.h"
#include "app/loops/ConfigForOrvane.h"
#include "app/loops/DriveConfigEditor.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSignal.h"
#include "app/model/ControlSource.h"
#include "app/model/Device.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/PowerStageSection.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/CommandSourceResources.h"
#include "app/resources/ControlResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;
using qvx_drive::ControlSource;

using namespace command_source_view;

// Counterpart of DECLARE_DYNCREATE in the class. It belongs in exactly one source file: left out,
// the declared members would have no definition, and repeated elsewhere they would be defined
// twice at link time. Creation passes no arguments, so the class must keep a default constructor.
IMPLEMENT_DYNCREATE(CCommandSource1View)
