/*
 * Decides whether a run may start and fills the plan with its figures. CheckAutoCommStart reads
 * the drive's state and goes through the obstacles in turn, stopping at the first with a message,
 * so the user sees one problem at a time. Only when none is left does it work out the expected
 * movement and ask for consent. Everything is read through the server calls and the callbacks in
 * the inputs, and no drive parameter is written.
 */
#include "app/motor/AutoCommStart.h"

#include <algorithm>
#include <cstdio>

#include "app/motor/MotorParameterCodes.h"
#include "app/motor/ServerCalls.h"
#include "platform/ui/MessageBoxService.h"

namespace qvx_motor {

namespace {

constexpr LONG kStatusBridge = 0x0D0000;
constexpr LONG kStatusQuickStop = 0x0D0005;
constexpr LONG kStatusBraking = 0x0D0003;
constexpr LONG kPhaseDetectResponse = 0x35000D;
// The event of a drive disabled by command.
constexpr int kSoftwareDisable = 1;

// The largest pole count printed (below 2^31, so that it converts).
constexpr float kMaxPoles = 2147483520.0f;

constexpr char kRequiredChanges[] = "AutoComm:Required changes";

void Refuse(const char* text)
{
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

// Text beyond 1023 characters is cut off, not overrun. The values go straight to snprintf, so they
// must match the format's specifiers; a string has to be passed as c_str().
std::string Format(const char* format, auto... values)
{
    char text[1024];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

}  // namespace

std::string PolePitchDistanceUnit(const std::string& text)
{
    const std::size_t slash = text.find('/');
    // Takes what precedes the first slash: "mm/pole" gives "mm". Text without a slash gives an
    // empty unit, and the warning then shows the distance alone.
    return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

double AutoCommRotationStep(int ratedPeak, double current)
{
    if (ratedPeak <= 0)
        return 0.0;
    // The current as a multiple of 20 % of the rated peak: a peak of 10 and a current of 3 give
    // 1.5. The test above keeps a zero or negative peak out of the division.
    return (1.0 / (ratedPeak * 0.2)) * current;
}

bool CheckAutoCommStart(const AutoCommStartInputs& inputs, AutoCommStartPlan& plan)
{
    // Cleared first so that no figure of an earlier check remains. A refusal can still leave the
    // plan partly filled, so it counts only when the result is true.
    plan = {};
    plan.current = GetDouble(kContinuousCurrentLimit);
    if (!IsConnected()) {
        Refuse("You must be Connected to a drive to perform AutoCommutation.");
        return false;
    }
    const LONG bridge = GetInt(kStatusBridge);
    const LONG quickStop = GetInt(kStatusQuickStop);
    const LONG braking = GetInt(kStatusBraking);
    if ((braking & 0x1000) != 0) {
        Refuse("Commanded Dynamic Braking is active.\nPlease deactivate the Commanded Dynamic Brake\nbefore starting "
               "AutoCommutation.");
        return false;
    }
    if ((quickStop & 0x40) != 0) {
        Refuse("Commanded Quick Stop is active.\nPlease deactivate the Commanded Quick Stop\nbefore starting "
               "AutoCommutation.");
        return false;
    }
    // An empty callback counts as an engine that is off; activeEvents below is likewise optional
    // and then yields no events.
    if (inputs.motionEngineOn && inputs.motionEngineOn()) {
        Refuse("The Motion Engine is On.\nPlease turn the Motion Engine Off\nprior to starting AutoComm.\nAutoComm:"
               "Required changes");
        return false;
    }
    const LONG response = GetInt(kPhaseDetectResponse);
    // The response value matters for option code 2 alone; other feedback passes whatever it holds.
    if (inputs.optionCode == 2 && response > 0x7FFF) {
        Refuse("Phase Detection is disabled.\nPlease enable Phase Detection\nbefore starting AutoCommutation.");
        return false;
    }
    // Bit 0 clear means the bridge is off. If the software disable is the only active event the
    // user may go on, but together with any other event it is refused. No active event at all lets
    // the check continue. OK only continues the check; this function sends no enable itself.
    if ((bridge & 1) == 0) {
        const std::vector<int> events = inputs.activeEvents ? inputs.activeEvents() : std::vector<int>{};
        if (events.size() == 1 && events.front() == kSoftwareDisable) {
            const int answer = GetMessageBoxService().Show(
                nullptr,
                "The Drive is Disabled.\nThe Drive must be Enabled for AutoComm.\nClick OK to Enable the Drive and "
                "to proceed with AutoComm.",
                kRequiredChanges, MB_OKCANCEL | MB_ICONERROR);
            if (answer != IDOK)
                return false;
        } else if (!events.empty()) {
            GetMessageBoxService().Show(nullptr,
                                        "The drive's bridge is disabled due to \none or more bridge-inhibiting "
                                        "events.\nClear all bridge-inhibiting events before proceeding.",
                                        "AutoComm:Bridge disable", MB_OK | MB_ICONERROR);
            return false;
        }
    }
    plan.poles = GetFloat(kMotorNumberOfPoles);
    // A value the drive cannot mean (not a number) is refused as well.
    if (!inputs.linear && !(plan.poles >= 2.0f)) {
        Refuse("Please enter a number greater than 1 for number of poles in motor data view.");
        return false;
    }
    // Tested before the brushless flag, so a linear motor gets the distance warning whatever that
    // flag says.
    if (inputs.linear) {
        plan.linear = true;
        plan.unit = PolePitchDistanceUnit(GetString(kMotorPolePitchUnits));
        // A pole pitch of 16 gives a travel of 48 in the unit cut from the pitch units text.
        plan.travel = 3.0 * inputs.polePitch;
        plan.warning = Format("                                               Caution!\n\nThe motor may jump suddenly, "
                              "and will then slowly travel %0.2lf %s in each\ndirection at %0.2lf Amps.  If this "
                              "amount of travel is not permitted,\nplease cancel AutoCommutation and read the Manual "
                              "Commutation help page.\n\n                               Do you wish to continue?",
                              plan.travel, plan.unit.c_str(), plan.current);
    } else if (inputs.brushless) {
        // One revolution divided by the pole pairs, plus two full turns: 4 poles give 1 / 2 + 2 =
        // 2.5, and 2 poles give 3. The pole check above rules out a division by zero.
        plan.revolutions = 1.0 / (plan.poles * 0.5) + 2.0;
        plan.warning =
            Format("At the beginning of AutoComm the motor may quickly lock into position.\nThe motor will slowly "
                   "rotate %0.2lf revolutions in each direction at %0.2lf Amps.\nIf the number of revolutions is not "
                   "permitted, please cancel AutoComm by clicking No.\nRefer to the Manual Commutation help page to "
                   "Commutation setup.\nThe AutoComm routine is based on a motor with %d poles.\nDo you wish to "
                   "continue?",
                   plan.revolutions, plan.current, static_cast<int>(std::min(plan.poles, kMaxPoles)));
    }
    const int answer =
        GetMessageBoxService().Show(nullptr, plan.warning, "AutoComm: Movement Warning", MB_YESNO | MB_ICONWARNING);
    // Anything but Yes cancels the start, although the plan is complete by now.
    return answer == IDYES;
}

}  // namespace qvx_motor
