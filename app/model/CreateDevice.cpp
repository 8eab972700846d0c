/*
 * Builds a device in two steps driven by its kind: MakeDevice picks the class, then BindingsOf
 * lists the board signals to attach. CreateDevice passes each binding to the model, which does the
 * assignment, and hands the finished device to the caller as its owner. The two switches are
 * separate, so a new kind needs a case in both; with only the first it would be created without
 * signals.
 */
#include "app/model/CreateDevice.h"

#include "app/model/AnalogFeedback.h"
#include "app/model/AnalogGenerator.h"
#include "app/model/AnalogSensor.h"
#include "app/model/CommutationSensor.h"
#include "app/model/CurrentSensor.h"
#include "app/model/DriveModel.h"
#include "app/model/EmulatedEncoder.h"
#include "app/model/Feedback.h"
#include "app/model/GenericDevice.h"
#include "app/model/HighSpeedCapture.h"
#include "app/model/IOBoard.h"
#include "app/model/PDI.h"
#include "app/model/PDO.h"
#include "app/model/PWMSensor.h"
#include "app/model/Thermistor.h"

namespace qvx_drive {

namespace {

// One row of the binding table: which board signal to attach and in which role.
struct Binding {
    int32_t kind;
    int32_t index;  // kIndexArgument: the index argument
    bool add;       // appended to the available signals, else the own signal
};

// Fixed indexes in the table run from 0 to 3, so -1 cannot be mistaken for one.
constexpr int32_t kIndexArgument = -1;

std::unique_ptr<Device> MakeDevice(int32_t kind, int32_t feedbackType)
{
    switch (kind) {
    case kDeviceAuxiliaryFeedback:
    case kDeviceMotorFeedback:
        // The only case that uses feedbackType; a null result here ends CreateDevice early.
        return CreateFeedback(kind, feedbackType);
    case kDeviceAnalogFeedback:
        return std::make_unique<AnalogFeedback>();
    case kDeviceAnalogGenerator:
        return std::make_unique<AnalogGenerator>();
    case kDeviceAnalogOutput:
    case kDeviceGeneric:
    case kDeviceSecondEncoder:
    case kDeviceStepAndDirection:
        // Four kinds share this class and the constructor is not told which one was asked for;
        // they differ here only in the signals BindingsOf gives them.
        return std::make_unique<GenericDevice>();
    case kDeviceAnalogSensor:
        return std::make_unique<AnalogSensor>();
    case kDeviceCommutationSensor:
        return std::make_unique<CommutationSensor>();
    case kDeviceCurrentSensor:
        return std::make_unique<CurrentSensor>();
    case kDeviceEmulatedEncoder:
        return std::make_unique<EmulatedEncoder>();
    case kDeviceHighSpeedCapture:
        return std::make_unique<HighSpeedCapture>();
    case kDevicePWMSensor:
        return std::make_unique<PWMSensor>();
    case kDeviceThermistor:
        return std::make_unique<Thermistor>();
    case kDeviceIOBoard:
        return std::make_unique<IOBoard>();
    case kDevicePDI:
        return std::make_unique<PDI>();
    case kDevicePDO:
        return std::make_unique<PDO>();
    default:
        return nullptr;
    }
}

std::vector<Binding> BindingsOf(int32_t kind)
{
    switch (kind) {
    case kDeviceAuxiliaryFeedback:
        // Encoder input 1 becomes the own signal and index input 1 an available one. The second
        // encoder below uses the same encoder input but gets no index input.
        return {{kSignalEncoderInput, 1, false}, {kSignalIndexInput, 1, true}};
    case kDeviceAnalogFeedback:
    case kDeviceAnalogGenerator:
    case kDeviceAnalogSensor:
        return {{kSignalAnalogInput, kIndexArgument, false}};
    case kDeviceAnalogOutput:
        return {{kSignalAnalogOutput, kIndexArgument, false}};
    case kDeviceCommutationSensor:
        return {{kSignalCommutationInput, 0, false}};
    case kDeviceCurrentSensor:
        return {{kSignalCurrentSense, 0, false}};
    case kDeviceEmulatedEncoder:
        return {{kSignalEncoderOutput, 0, false}};
    case kDeviceHighSpeedCapture:
        return {{kSignalCaptureInput, kIndexArgument, false}};
    case kDeviceIOBoard:
        // The caller's index plays no part: bus 0 is the own signal and buses 1 to 3 are added as
        // available.
        return {{kSignalExtenderBus, 0, false},
                {kSignalExtenderBus, 1, true},
                {kSignalExtenderBus, 2, true},
                {kSignalExtenderBus, 3, true}};
    case kDeviceMotorFeedback:
        return {{kSignalEncoderInput, 0, false}};
    case kDevicePDI:
        // The caller's index picks the digital input, which is added to the available signals; no
        // own signal is bound here. The PDO case does the same with a digital output.
        return {{kSignalDigitalInput, kIndexArgument, true}};
    case kDevicePDO:
        return {{kSignalDigitalOutput, kIndexArgument, true}};
    case kDeviceSecondEncoder:
        return {{kSignalEncoderInput, 1, false}};
    case kDevicePWMSensor:
        return {{kSignalPWMInput, 0, false}, {kSignalPWMDirInput, 0, true}};
    case kDeviceStepAndDirection:
        return {{kSignalStepAndDirInput, 0, false}};
    case kDeviceThermistor:
        return {{kSignalThermistorInput, 0, false}};
    default:
        // An empty list means no signals are bound, not a failure.
        return {};
    }
}

}  // namespace

std::unique_ptr<Device> CreateDevice(int32_t kind, int32_t feedbackType, int32_t index, DriveModel& model)
{
    std::unique_ptr<Device> device = MakeDevice(kind, feedbackType);
    // Must come before the loop, which dereferences the device.
    if (!device)
        return nullptr;
    // Swaps the placeholder for the caller's index: a high-speed capture with index 2 binds
    // capture input 2, while a thermistor binds index 0 whatever the caller passes. The index is
    // not range-checked here.
    for (const Binding& binding : BindingsOf(kind))
        model.AssignSignalToDevice(*device, binding.kind, binding.index == kIndexArgument ? index : binding.index,
                                   binding.add);
    return device;
}

}  // namespace qvx_drive
