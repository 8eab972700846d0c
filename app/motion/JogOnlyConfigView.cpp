/*
 * Supplies the jog variant of the move configuration view: its constructor hands kJog to
 * CMoveConfigView, and the message map adds no entries, so messages fall through to the base
 * class.
 */
#include "app/motion/JogOnlyConfigView.h"

#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/MotionEngineSettings.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/transfer/MotionProgramSource.h"
#include "app/motion/AbsIdxCondForm.h"
#include "app/motion/IndexEditDlg.h"
#include "app/motion/JogCondForm.h"
#include "app/motion/JogEditPane.h"
#include "app/motion/MotionPanelServices.h"
#include "app/motion/MotionViewServices.h"
#include "app/motion/MoveCalcsDlg.h"
#include "app/motion/MoveConditionForm.h"
#include "app/motion/MoveConfigViewSupport.h"
#include "app/motion/RegCondForm.h"
#include "app/resources/MotionViewResources.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/MessageMap.h"

using namespace kv_resources;

using namespace move_config_view_support;

// Creation by runtime class calls the constructor without arguments, so the selection has to be
// fixed there.
IMPLEMENT_DYNCREATE(CJogOnlyConfigView)

BEGIN_MESSAGE_MAP(CJogOnlyConfigView, CMoveConfigView)
END_MESSAGE_MAP()

CJogOnlyConfigView::CJogOnlyConfigView() : CMoveConfigView(kJog) {}
