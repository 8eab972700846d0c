/*
 * Gives the source panes their shared groundwork: notices to the parent window, server and
 * connection queries, the list of inputs, and display names for signals and sources. FillInputList
 * does the most work: for each input it asks the resource table whether the input is free,
 * otherwise finds its use through FindFunction and turns that into item data and a check state.
 * The naming functions keep no state and write only into the caller's string. IsConnected throws
 * _com_error when the server call fails, and ReportSourcePaneError shows such an error to the
 * user.
 */
#include "app/loops/CSConfigPane.h"

#include <cstdio>

#include "app/editors/QVXResourceInputs.h"
#include "app/framework/controls/SelectableCheckListBox.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/model/ControlSignal.h"
#include "app/model/ControlSource.h"
#include "platform/ui/MessageBoxService.h"

namespace SourceTarget {

// The lower bound keeps entry 0 of the table, which holds 10, from being returned: target 0 gives
// -1, target 2 gives slot 0 and target 5 gives slot 1. Test for -1 rather than for zero, because 0
// is a valid slot.
int SlotOf(int target)
{
    return target >= FirstConfigurationCommand && target <= ConfigurationSlot0 ? kSlots[target] : -1;
}

bool IsCommandTarget(int target)
{
    return target == FirstConfigurationCommand || target == SecondConfigurationCommand;
}

}  // namespace SourceTarget

BEGIN_MESSAGE_MAP(CCSConfigPane, CQVXEditPane)
END_MESSAGE_MAP()

CCSConfigPane::CCSConfigPane(UINT templateId, CWnd* parent) : CQVXEditPane(templateId, parent) {}

// Posted, so the host handles it only after the current handler has returned to the message loop.
// A pane without a parent sends nothing.
void CCSConfigPane::PostRefreshEnables()
{
    if (CWnd* host = Host())
        host->PostMessage(WM_REFRESH_ENABLES, 0, 0);
}

// Sent, so the host's handler has run to its end before this returns; the pane and the model must
// already be consistent when it is called.
void CCSConfigPane::SendModified()
{
    if (CWnd* host = Host())
        host->SendMessage(WM_DATA_CHANGED, 1, 0);
}

CComPtr<IPellix> CCSConfigPane::Pellix()
{
    CComPtr<IPellix> pellix;
    if (IEditingServices* services = GetEditingServices())
        services->GetPellix(pellix);
    return pellix;
}

// No server counts as not connected, while a failed status call throws, so callers need a handler
// for _com_error.
bool CCSConfigPane::IsConnected()
{
    CComPtr<IPellix> pellix = Pellix();
    if (!pellix)
        return false;
    LONG status = 0;
    qvx::com::ThrowIfFailed(pellix->GetConnectionStatus(&status), IID_IPellix);
    return status != 0;
}

bool CCSConfigPane::HasExclusiveAccess()
{
    IEditingServices* services = GetEditingServices();
    // Also true without editing services, so a missing service does not lock the pane.
    return services == nullptr || services->HasExclusiveAccess();
}

// With first 0, an input used only in configuration 1 comes back with found 1. When neither
// configuration uses it, found also ends at the second one tried, so function, not found, tells
// whether there is a use.
void CCSConfigPane::FindFunction(CQVXResourceInputs& inputs, int input, int first, int& function, int& found,
                                 std::string& text)
{
    found = first;
    inputs.GetInputFunctionText(input, first, function, text);
    if (function == CQVXResourceInputs::kNoFunction) {
        found = 1 - first;
        inputs.GetInputFunctionText(input, found, function, text);
    }
}

namespace {

// The function of an input that a feedback, limiter or temperature target
// edits; -1 for the others.
int FunctionOfTarget(int target)
{
    switch (target) {
    case SourceTarget::PositionFeedback:
        return CQVXResourceInputs::kPositionFeedbackRow;
    case SourceTarget::VelocityFeedback:
        return CQVXResourceInputs::kVelocityFeedbackRow;
    case SourceTarget::CurrentLimiterInput:
        return CQVXResourceInputs::kCurrentLimiterRow;
    case SourceTarget::MotorTemperatureInput:
        return CQVXResourceInputs::kMotorTemperatureRow;
    // None and ConfigurationSlot0 end here, which makes every assigned input unavailable for them.
    // FillInputList handles the command targets before it asks.
    default:
        return -1;
    }
}

}  // namespace

void CCSConfigPane::FillInputList(CSelectableCheckListBox& list, CQVXResourceInputs& inputs, int target)
{
    const int edited = target == SourceTarget::SecondConfigurationCommand ? 1 : 0;
    for (int input = 0; input < inputs.GetCount(); ++input) {
        std::string text;
        // A true result marks a free input, which is offered for any target without a lookup by
        // configuration.
        if (inputs.FindInputFunction(input, text)) {
            const int item = list.AddString(text);
            list.SetItemData(item, kSelectable);
            list.SetCheck(item, kFree);
            continue;
        }
        int function = CQVXResourceInputs::kNoFunction;
        int found = 0;
        FindFunction(inputs, input, 0, function, found, text);
        // The lookup began with configuration 0, so a use there hides one in configuration 1. An
        // input that commands both would keep found 0 and, with edited 1, appear selectable but
        // not ticked; the second lookup sets found to 1 and it is ticked.
        if (target == SourceTarget::SecondConfigurationCommand && found == 0) {
            // The second configuration's command wins over the first's.
            int second = CQVXResourceInputs::kNoFunction;
            std::string secondText;
            inputs.GetInputFunctionText(input, 1, second, secondText);
            if (second == CQVXResourceInputs::kCommandRow) {
                function = second;
                text = secondText;
                found = 1;
            }
        }
        bool selectable = false;
        bool ticked = false;
        // A command input can be shared between configurations: for the first target, an input
        // that commands only configuration 1 has found 1 against edited 0, so it can be ticked but
        // starts unticked.
        if (SourceTarget::IsCommandTarget(target)) {
            selectable = function == CQVXResourceInputs::kCommandRow;
            ticked = selectable && found == edited;
        } else if (FunctionOfTarget(target) >= 0) {
            selectable = function == FunctionOfTarget(target);
            ticked = selectable;
        }
        const int item = list.AddString(text);
        // The data first: it decides whether the item has a check box.
        list.SetItemData(item, selectable ? kSelectable : kNotSelectable);
        list.SetCheck(item, selectable ? (ticked ? kTicked : kFree) : kUnavailable);
    }
}

void GetControlSignalName(const qvx_drive::ControlSignal& signal, std::string& text)
{
    GetControlSignalName(signal.GetKind(), signal.GetIndex(), text);
}

// Indexes count from 0 but are shown from 1, so index 0 gives "Analog Input 1"; captures use
// letters, so index 2 gives "Capture C". A caller that reuses its string should clear it first, or
// an unnamed kind leaves the previous name in it.
void GetControlSignalName(int kind, int index, std::string& text)
{
    char buffer[64];
    auto numbered = [&](const char* format) {
        std::snprintf(buffer, sizeof buffer, format, index + 1);
        text = buffer;
    };
    switch (kind) {
    case qvx_drive::kSignalAnalogInput:
        numbered("Analog Input %d");
        break;
    case qvx_drive::kSignalAnalogOutput:
        numbered("Analog Output %d");
        break;
    case qvx_drive::kSignalCaptureInput:
        std::snprintf(buffer, sizeof buffer, "Capture %c", static_cast<char>('A' + index));
        text = buffer;
        break;
    case qvx_drive::kSignalCommutationInput:
        text = "Commutation Sensor";
        break;
    case qvx_drive::kSignalCurrentSense:
        text = "Current Sense";
        break;
    case qvx_drive::kSignalDigitalInput:
        numbered("Digital Input %d");
        break;
    case qvx_drive::kSignalDigitalOutput:
        numbered("Digital Output %d");
        break;
    case qvx_drive::kSignalEncoderInput:
        text = index == 0 ? "Motor Encoder" : "Aux Encoder";
        break;
    case qvx_drive::kSignalEncoderOutput:
        text = "Emulated Encoder";
        break;
    case qvx_drive::kSignalExtenderBus: {
        static const char* const kBus[] = {"IO Board SPI Bus", "IO Board ADC Select", "IO Board DAC Select",
                                           "IO Board GPIO Select"};
        if (index >= 0 && index < 4)
            text = kBus[index];
        break;
    }
    case qvx_drive::kSignalIndexInput:
        text = index == 0 ? "Motor Encoder Index" : "Aux Encoder Index";
        break;
    case qvx_drive::kSignalPWMInput:
        text = "PWM";
        break;
    case qvx_drive::kSignalPWMDirInput:
        text = "PWM and Direction";
        break;
    case qvx_drive::kSignalStepAndDirInput:
        text = "Step and Direction";
        break;
    case qvx_drive::kSignalThermistorInput:
        text = "Thermistor";
        break;
    default:  // the commutation timing and unknown kinds have no name
        break;
    }
}

void GetCommandSourceSignalName(const qvx_drive::ControlSource& source, int usedAsFeedback, std::string& text)
{
    switch (source.GetKind()) {
    case qvx_drive::kSourceAuxiliaryEncoder:
        text = usedAsFeedback != 0 ? "Aux Feedback" : "Encoder Following";
        break;
    case qvx_drive::kSourcePwmAndDirection:
        text = "PWM and Direction";
        break;
    case qvx_drive::kSourceStepAndDirection:
        text = "Step and Direction";
        break;
    default:
        break;
    }
}

// The box is modal: the handler that caught the error continues only after the user closes it.
void ReportSourcePaneError(const _com_error& error)
{
    AfxMessageBox(error.Description(), MB_OK | MB_ICONERROR);
}
