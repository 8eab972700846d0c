/*
 * Resolves a view id to the run-time class of its view. Both public functions go through one
 * private map, built on the first call and constant afterwards: ViewClassFor takes the class from
 * it or falls back to the placeholder, and HasOwnViewClass tells whether the id is in it. No other
 * state is kept, so the two may be called in any order. A new view needs its header included above
 * and its own row in the map.
 */
#include "app/shell/ViewClassTable.h"

#include <map>

#include "app/config/BasicEventView.h"
#include "app/config/ConfTemperatureView.h"
#include "app/config/ConfThermistorView.h"
#include "app/config/DriveConfCurrentLimitsView.h"
#include "app/config/DriveConfPositionLimitsView.h"
#include "app/config/DriveConfStartUpView.h"
#include "app/config/DriveConfStopView.h"
#include "app/config/DriveConfVelocityLimitsView.h"
#include "app/config/DriveConfVoltageLimitsView.h"
#include "app/config/DriveSettingsView.h"
#include "app/config/EventConfigView.h"
#include "app/config/HomingParametersPage.h"
#include "app/config/IOBoardView.h"
#include "app/config/IOConfAnalogInputsView.h"
#include "app/config/IOConfAnalogOuputsView.h"
#include "app/config/IO_DigitalInputsView.h"
#include "app/config/IO_DigitalOutputsView.h"
#include "app/config/PLSConfigView.h"
#include "app/connection/CANOpenRxPDOMappingPage.h"
#include "app/connection/CANOpenTxPDOEventsPage.h"
#include "app/connection/CANOpenTxPDOMappingPage.h"
#include "app/connection/EtherCatRxPDOMappingPage.h"
#include "app/connection/EtherCatTxPDOMappingPage.h"
#include "app/connection/NetworkConfigView.h"
#include "app/framework/userunits/UserUnitsView.h"
#include "app/loops/AdvancedLoopSettingsView.h"
#include "app/loops/CommandSource0View.h"
#include "app/loops/CommandSource1View.h"
#include "app/loops/CommandSourceView.h"
#include "app/loops/CurrentLoopFluxView.h"
#include "app/loops/CurrentLoopView.h"
#include "app/loops/CustomFiltersView.h"
#include "app/loops/LoopFilterSettingsView.h"
#include "app/loops/LoopGains0View.h"
#include "app/loops/LoopGains1View.h"
#include "app/loops/LoopGainsView.h"
#include "app/motion/IndexOnlyConfigView.h"
#include "app/motion/JogOnlyConfigView.h"
#include "app/motion/MotionEngineStartUpView.h"
#include "app/motion/MoveConfigView.h"
#include "app/motion/SeqConfigView.h"
#include "app/motor/AutoCommDataConfirmationView.h"
#include "app/motor/FeedbackView.h"
#include "app/motor/MotorDataView.h"
#include "app/motor/MotorEncodeOutView.h"
#include "app/motor/PhaseDetectionView.h"
#include "app/scope/GraphDisplay.h"
#include "app/scope/MultiMeter.h"
#include "app/shell/HtmlHelpView.h"
#include "app/shell/PlaceholderView.h"

namespace kv_shell {

namespace {

// One line per view that exists: {view id, RUNTIME_CLASS(CTheView)}.
const std::map<UINT, const CRuntimeClass*>& Table()
{
    // Being local to the function, the map is built when first asked for, so a caller that runs
    // while other files' static objects are still being set up also finds it filled. C++
    // guarantees that this happens once, even with several threads. Rows may stand in any order,
    // since the map sorts by id, but each id should appear once: of two rows with the same id, one
    // is dropped without an error.
    static const std::map<UINT, const CRuntimeClass*> table{
        {672, RUNTIME_CLASS(CHtmlHelpView)},
        {651, RUNTIME_CLASS(CUserUnitsView)},
        {641, RUNTIME_CLASS(CCANOpenRxPDOMappingPage)},
        {642, RUNTIME_CLASS(CCANOpenTxPDOMappingPage)},
        {643, RUNTIME_CLASS(CCANOpenTxPDOEventsPage)},
        {644, RUNTIME_CLASS(CEtherCatRxPDOMappingPage)},
        {645, RUNTIME_CLASS(CEtherCatTxPDOMappingPage)},
        {356, RUNTIME_CLASS(CNetworkConfigView)},
        {152, RUNTIME_CLASS(CCurrentLoopView)},
        {628, RUNTIME_CLASS(CCurrentLoopFluxView)},
        {217, RUNTIME_CLASS(CMultiMeter)},
        {612, RUNTIME_CLASS(CMotorDataView)},
        {655, RUNTIME_CLASS(CMotorEncodeOutView)},
        {141, RUNTIME_CLASS(CFeedbackView)},
        {657, RUNTIME_CLASS(CHomingParametersPage)},
        {649, RUNTIME_CLASS(CDriveSettingsView)},
        {303, RUNTIME_CLASS(PLSConfigView)},
        {347, RUNTIME_CLASS(CLoopGains0View)},
        {348, RUNTIME_CLASS(CLoopGains1View)},
        {349, RUNTIME_CLASS(CLoopFilterSettingsView)},
        {637, RUNTIME_CLASS(CIOConfAnalogInputsView)},
        {638, RUNTIME_CLASS(CIOConfAnalogOuputsView)},
        {614, RUNTIME_CLASS(CBasicEventView)},
        {613, RUNTIME_CLASS(CEventConfigView)},
        {330, RUNTIME_CLASS(CCustomFiltersView)},
        {344, RUNTIME_CLASS(CAdvancedLoopSettingsView)},
        {131, RUNTIME_CLASS(CGraphDisplay)},
        {629, RUNTIME_CLASS(CDriveConfVoltageLimitsView)},
        {630, RUNTIME_CLASS(CDriveConfCurrentLimitsView)},
        {631, RUNTIME_CLASS(CDriveConfVelocityLimitsView)},
        {632, RUNTIME_CLASS(CDriveConfPositionLimitsView)},
        {633, RUNTIME_CLASS(CConfTemperatureView)},
        {634, RUNTIME_CLASS(CConfThermistorView)},
        {635, RUNTIME_CLASS(CDriveConfStopView)},
        {636, RUNTIME_CLASS(CDriveConfStartUpView)},
        {670, RUNTIME_CLASS(CMotionEngineStartUpView)},
        {669, RUNTIME_CLASS(CIndexOnlyConfigView)},
        {667, RUNTIME_CLASS(CJogOnlyConfigView)},
        {138, RUNTIME_CLASS(CSeqConfigView)},
        {304, RUNTIME_CLASS(IOBoardView)},
        {640, RUNTIME_CLASS(CIO_DigitalOutputsView)},
        {639, RUNTIME_CLASS(CIO_DigitalInputsView)},
        {345, RUNTIME_CLASS(CCommandSource0View)},
        {346, RUNTIME_CLASS(CCommandSource1View)},
        {627, RUNTIME_CLASS(CPhaseDetectionView)},
        {337, RUNTIME_CLASS(CAutoCommDataConfirmationView)},
    };
    return table;
}

}  // namespace

// An unknown id gives a class as well and not null: 672 gives CHtmlHelpView, while 999 has no row
// and gives CPlaceholderView. A forgotten row therefore shows up as a placeholder view and not as
// a failure here.
const CRuntimeClass* ViewClassFor(UINT viewId)
{
    const auto found = Table().find(viewId);
    // Each call of Table returns the same map, so the iterator and the end it is compared with
    // belong together. The test has to come before the access, as the end iterator must not be
    // dereferenced.
    return found == Table().end() ? RUNTIME_CLASS(CPlaceholderView) : found->second;
}

// Tells a real entry from the fallback, since ViewClassFor returns a class either way. A map holds
// an id once at most, so the count is 0 or 1: 217 gives true, 999 gives false.
bool HasOwnViewClass(UINT viewId)
{
    return Table().count(viewId) != 0;
}

}  // namespace kv_shell
