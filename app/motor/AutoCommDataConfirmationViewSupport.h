/*
 * Gathers the parameter codes, combo box item data and control groups of the results page with a
 * few small helpers for its template, COM errors, connection test, tolerances and number text.
 * Constants are constexpr and functions inline, so several source files can include them without
 * clashing definitions. The helpers keep no state of their own and work on what the caller passes
 * or on what the server reports.
 */
#pragma once

// What the files of the AutoComm data confirmation view share: its messages, constants and helpers.

#include <cmath>
#include <cstdlib>

#include "app/config/EncoderWiringCheckSE_SS.h"
#include "app/config/WiringCheckDialog.h"
#include "app/connection/COMDriveAdapter.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/commander/AutoCommCommander.h"
#include "app/model/commander/PhaseDetectCommander.h"
#include "app/motor/AutoCommEvaluation.h"
#include "app/motor/AutoCommPhaseDetect.h"
#include "app/motor/AutoCommProgressDialog.h"
#include "app/motor/AutoCommPrompts.h"
#include "app/motor/AutoCommSave.h"
#include "app/motor/AutoCommServices.h"
#include "app/motor/AutoCommStart.h"
#include "app/motor/CommutationCache.h"
#include "app/motor/ConnectionFailureDialog.h"
#include "app/motor/MotorFeedbackDigitalObject.h"
#include "app/motor/MotorObjects.h"
#include "app/motor/MotorParameterCodes.h"
#include "app/motor/MotorServices.h"
#include "app/motor/ServerCalls.h"
#include "app/resources/AutoCommViewResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Edit.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"

using qvx_motor::AutoCommutationData;

using namespace kv_resources;

namespace auto_comm_confirmation {

constexpr const char* kTitle = "AutoComm";

// Parameters the page reads.
using qvx_motor::kContinuousCurrentLimit;
using qvx_motor::kElectricalCycleAdjustCount;
using qvx_motor::kEncoderCountsAdjustAmount;
using qvx_motor::kEncoderCountsPerElectricalCycle;
using qvx_motor::kMotorFeedbackDevice;
using qvx_motor::kMotorHallPhasing;
using qvx_motor::kMotorNumberOfIndices;
using qvx_motor::kMotorNumberOfPoles;
using qvx_motor::kMotorType;
constexpr LONG kStatusBlock = 0x400D0000;
constexpr LONG kFeedbackStatus = 0x0D0002;
constexpr LONG kSynchronizationMode = 0x3002C;
constexpr LONG kHallsDeviation = 0x240021;
constexpr LONG kRatedPeakCurrent = 0x19000B;

// "Motor_Feedback_Device" of a resolver.
constexpr int kResolverDevice = 4;
// The feedback sensor reported an error (0x0D0002).
constexpr int kFeedbackSensorError = 0x40;
// How long the drive gets to answer the feedback status request.
constexpr int kFeedbackStatusWait = 200;

// Type and sync item data.
constexpr int kTrapezoidal = 1;
constexpr int kSinusoidal = 2;
// The three type values fit into two bits, the part of the motor type that ComputeCommutationModes
// replaces.
constexpr int kExternal = 3;
// ComputeCommutationModes switches on these sync numbers: 1 and 2 have their own branches, and 0
// falls into the default one, where the tick boxes decide.
constexpr int kSyncNone = 0;
constexpr int kSyncHalls = 1;
constexpr int kSyncIndex = 2;

// The rows shown or hidden together.
constexpr std::initializer_list<int> kIndexRow = {IDC_AC_INDEX_LABEL, IDC_AC_PRESENT_INDEX, IDC_AC_INDEX};
constexpr std::initializer_list<int> kPolarityRow = {IDC_AC_POLARITY_LABEL, IDC_AC_PRESENT_POLARITY, IDC_AC_POLARITY};
constexpr std::initializer_list<int> kResolutionRow = {IDC_AC_RESOLUTION_LABEL, IDC_AC_PRESENT_RESOLUTION,
                                                       IDC_AC_RESOLUTION, IDC_AC_RESOLUTION_UNIT};
// The phasing controls belong to this group too, so they appear and vanish together with the Halls
// tick box.
constexpr std::initializer_list<int> kHallsSection = {IDC_AC_HALLS_SECTION,   IDC_AC_HALLS_LINE, IDC_AC_HALLS_LABEL,
                                                      IDC_AC_PRESENT_HALLS,   IDC_AC_HALLS,      IDC_AC_ANGLE_LABEL,
                                                      IDC_AC_PRESENT_PHASING, IDC_AC_PHASING};
constexpr std::initializer_list<int> kCommutationSection = {
    IDC_AC_COMMUTATION_SECTION, IDC_AC_COMMUTATION_LINE, IDC_AC_TYPE_LABEL, IDC_AC_PRESENT_TYPE, IDC_AC_TYPE,
    IDC_AC_SYNC_LABEL,          IDC_AC_PRESENT_SYNC,     IDC_AC_SYNC};

// Sets up the resources before handing out the ID, so the result can go straight to a constructor
// that loads the template.
inline UINT EnsureTemplate()
{
    EnsureAutoCommViewResources();
    return IDD_AUTOCOMM_RESULTS;
}

inline void Report(const _com_error& error)
{
    AfxMessageBox(error.Description(), MB_OK | MB_ICONERROR);
}

// Asks the server for the connection; a COM error during the question counts as not connected, so
// it does not reach the caller, for instance the measurement that gets this function as its
// connection test.
inline bool Connected()
{
    try {
        return qvx_motor::IsConnected();
    } catch (const _com_error&) {
        return false;
    }
}

// A record that no run and no settings dialog ever filled has no
// tolerances; it takes the page's defaults, without which every fit fails.
inline void TakeToleranceDefaults(AutoCommutationData& record)
{
    const AutoCommutationData defaults = qvx_motor::AutoCommutationViewDefaults();
    // Pointers to members let one loop treat the five tolerances alike. Each field is judged alone
    // and only an exact 0.0 is replaced: a record with a line fit tolerance of 5 and an index
    // tolerance of 0 keeps the 5 and takes the default for the index.
    for (auto field : {&AutoCommutationData::lineFitTolerance, &AutoCommutationData::indexTolerance,
                       &AutoCommutationData::hallAngleTolerance, &AutoCommutationData::hallSpacingTolerance,
                       &AutoCommutationData::lineCountTolerance}) {
        if (record.*field == 0.0)
            record.*field = defaults.*field;
    }
}

// Rounds by adding 0.5 and cutting toward zero: 1023.5 becomes 1024 and 1023.4 becomes 1023. NaN
// and infinity give 0, and a finite value beyond the int range is clamped by TruncateToInt.
inline std::string PresentNumber(double value)
{
    return std::to_string(std::isfinite(value) ? qvx_motor::TruncateToInt(value + 0.5) : 0);
}

}  // namespace auto_comm_confirmation
