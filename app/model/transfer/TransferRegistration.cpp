/*
 * Ties each transfer class to its class number by filling the factory table, without building a
 * transfer. RegisterTransferFactories runs through the numbers, and the Register template turns
 * each type into a create function and, where the type has a suitable Attach, an attach function.
 * A transfer is made only later, when the table's create function is called for its number.
 */
#include "app/model/transfer/TransferRegistration.h"

#include "app/model/transfer/AnalogOutputTransfer.h"
#include "app/model/transfer/AnalogSourceTransfer.h"
#include "app/model/transfer/AnalogStatusTransfer.h"
#include "app/model/transfer/AuxFeedbackTransfer.h"
#include "app/model/transfer/BiquadFilterTransfer.h"
#include "app/model/transfer/CANOpenTransfer.h"
#include "app/model/transfer/CaptureTransfer.h"
#include "app/model/transfer/CommandLimiterTransfer.h"
#include "app/model/transfer/ControlBoardFirmwareTransfer.h"
#include "app/model/transfer/ControlBoardTransfer.h"
#include "app/model/transfer/CurrentIndicationTransfer.h"
#include "app/model/transfer/CurrentLoopTransfer.h"
#include "app/model/transfer/CurrentStatusTransfer.h"
#include "app/model/transfer/DriveConfigurationTransfer.h"
#include "app/model/transfer/EmulatedEncoderTransfer.h"
#include "app/model/transfer/EventActionsTransfer.h"
#include "app/model/transfer/EventCountersTransfer.h"
#include "app/model/transfer/EventsTransfer.h"
#include "app/model/transfer/FeedbackTransfer.h"
#include "app/model/transfer/FollowingSourceTransfer.h"
#include "app/model/transfer/HomingTransfer.h"
#include "app/model/transfer/IOBoardTransfer.h"
#include "app/model/transfer/JoggingTransfer.h"
#include "app/model/transfer/MotionEngineStartupTransfer.h"
#include "app/model/transfer/MotionEngineTransfer.h"
#include "app/model/transfer/MotorTransfer.h"
#include "app/model/transfer/NetworkTransfer.h"
#include "app/model/transfer/PDIODeviceTransfer.h"
#include "app/model/transfer/PWMSourceTransfer.h"
#include "app/model/transfer/PWMStatusTransfer.h"
#include "app/model/transfer/PhaseDetectTransfer.h"
#include "app/model/transfer/PositionIndicationTransfer.h"
#include "app/model/transfer/PositionLoopTransfer.h"
#include "app/model/transfer/PositionStatusTransfer.h"
#include "app/model/transfer/PowerBoardTransfer.h"
#include "app/model/transfer/PowerBridgeStatusTransfer.h"
#include "app/model/transfer/ProgLimitSwitchTransfer.h"
#include "app/model/transfer/SignalsTransfer.h"
#include "app/model/transfer/StartupOptionsTransfer.h"
#include "app/model/transfer/StepAndDirSourceTransfer.h"
#include "app/model/transfer/TemperatureIndicationTransfer.h"
#include "app/model/transfer/ThermistorTransfer.h"
#include "app/model/transfer/TraceTransfer.h"
#include "app/model/transfer/TransferFactory.h"
#include "app/model/transfer/TransferManager.h"
#include "app/model/transfer/UserParametersTransfer.h"
#include "app/model/transfer/UserUnitsTransfer.h"
#include "app/model/transfer/VelocityIndicationTransfer.h"
#include "app/model/transfer/VelocityLoopTransfer.h"
#include "app/model/transfer/VelocityStatusTransfer.h"
#include "app/model/transfer/VoltageIndicationTransfer.h"
#include "app/model/transfer/WorkingUnitsTransfer.h"

namespace qvx_drive {

namespace {
namespace transfer_registration {

// The transfer type exists only as the template argument; the table sees plain ClassTransfer
// pointers. A new class therefore needs just the three-pointer constructor used below and a line
// in RegisterTransferFactories.
template <class Transfer>
void Register(int cls)
{
    TransferFactory factory;
    // The return type is spelled out because the lambda would otherwise return the concrete type's
    // pointer. The caller receives a raw pointer from new and has to take ownership of it;
    // TransferManager holds its transfers in unique_ptr.
    factory.create = [](IParamTransfer* paramTransfer, DriveModel* driveModel,
                        DriveModel* editedModel) -> ClassTransfer* {
        return new Transfer(paramTransfer, driveModel, editedModel);
    };
    // A transfer that needs the manager (or a transfer of it) takes it once
    // it has been read and reverted.
    if constexpr (requires(Transfer & transfer, TransferManager & manager) { transfer.Attach(manager); }) {
        // The test is made at compile time on the concrete type. A class without a matching Attach
        // leaves this member as TransferFactory initialises it. If an Attach is renamed, made
        // private or given another parameter type, the code still compiles but the method is no
        // longer hooked up.
        factory.attach = [](ClassTransfer* transfer, TransferManager& manager) {
            // The cast is not checked at run time. It holds because create and attach are
            // registered together for one class number, so attach must be given only a transfer
            // that the same factory created.
            static_cast<Transfer*>(transfer)->Attach(manager);
        };
    }
    // The table is keyed by number alone, so registering another type under a number already in
    // use is not caught here by the compiler.
    SetTransferFactory(cls, std::move(factory));
}

}  // namespace transfer_registration
}  // namespace

// The number on each line is the only link between a type and its class. Callers ask the manager
// by number, so two exchanged numbers would compile and hand out the wrong transfer. Renumbering a
// class means changing every place that uses its number.
void RegisterTransferFactories()
{
    // One line per class, in class order.
    transfer_registration::Register<AnalogOutputTransfer>(0);
    transfer_registration::Register<AnalogSourceTransfer>(1);
    transfer_registration::Register<AnalogStatusTransfer>(2);
    transfer_registration::Register<AuxFeedbackTransfer>(3);
    transfer_registration::Register<BiquadFilterTransfer>(4);
    transfer_registration::Register<CANOpenTransfer>(5);
    transfer_registration::Register<CaptureTransfer>(6);
    transfer_registration::Register<CommandLimiterTransfer>(7);
    transfer_registration::Register<ControlBoardTransfer>(8);
    transfer_registration::Register<ControlBoardFirmwareTransfer>(9);
    transfer_registration::Register<CurrentIndicationTransfer>(10);
    transfer_registration::Register<CurrentLoopTransfer>(11);
    transfer_registration::Register<CurrentStatusTransfer>(12);
    transfer_registration::Register<DriveConfigurationTransfer>(13);
    transfer_registration::Register<EmulatedEncoderTransfer>(14);
    transfer_registration::Register<EventsTransfer>(15);
    transfer_registration::Register<EventActionsTransfer>(16);
    transfer_registration::Register<EventCountersTransfer>(17);
    transfer_registration::Register<FeedbackTransfer>(18);
    transfer_registration::Register<FollowingSourceTransfer>(19);
    // Number 20 is left out on purpose: the manager documents it as a class without a transfer.
    // The numbering continues at 21, so the lines cannot be counted to find a class.
    transfer_registration::Register<HomingTransfer>(21);
    transfer_registration::Register<IOBoardTransfer>(22);
    transfer_registration::Register<JoggingTransfer>(23);
    transfer_registration::Register<MotionEngineTransfer>(24);
    transfer_registration::Register<MotionEngineStartupTransfer>(25);
    transfer_registration::Register<MotorTransfer>(26);
    transfer_registration::Register<NetworkTransfer>(27);
    transfer_registration::Register<PDIODeviceTransfer>(28);
    transfer_registration::Register<PhaseDetectTransfer>(29);
    transfer_registration::Register<PositionIndicationTransfer>(30);
    transfer_registration::Register<PositionLoopTransfer>(31);
    transfer_registration::Register<PositionStatusTransfer>(32);
    transfer_registration::Register<PowerBoardTransfer>(33);
    transfer_registration::Register<PowerBridgeStatusTransfer>(34);
    transfer_registration::Register<ProgLimitSwitchTransfer>(35);
    transfer_registration::Register<PWMSourceTransfer>(36);
    transfer_registration::Register<PWMStatusTransfer>(37);
    transfer_registration::Register<SignalsTransfer>(38);
    transfer_registration::Register<StartupOptionsTransfer>(39);
    transfer_registration::Register<StepAndDirSourceTransfer>(40);
    transfer_registration::Register<TemperatureIndicationTransfer>(41);
    transfer_registration::Register<ThermistorTransfer>(42);
    transfer_registration::Register<TraceTransfer>(43);
    // 44 is the transfer class number. The parameters this transfer moves lie in parameter class
    // 0x25, which is a separate numbering.
    transfer_registration::Register<UserParametersTransfer>(44);
    // This number must equal kTransferClass in UserUnitsTransfer.cpp, which that transfer uses to
    // look up its dependencies.
    transfer_registration::Register<UserUnitsTransfer>(45);
    transfer_registration::Register<VelocityIndicationTransfer>(46);
    transfer_registration::Register<VelocityLoopTransfer>(47);
    transfer_registration::Register<VelocityStatusTransfer>(48);
    transfer_registration::Register<VoltageIndicationTransfer>(49);
    // This is the top of the range 0 to 50 that the manager answers for. A class numbered 51 would
    // need that range extended as well as a line here.
    transfer_registration::Register<WorkingUnitsTransfer>(50);
}

}  // namespace qvx_drive
