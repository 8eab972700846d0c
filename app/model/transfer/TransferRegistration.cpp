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

template <class Transfer>
void Register(int cls)
{
    TransferFactory factory;
    factory.create = [](IParamTransfer* paramTransfer, DriveModel* driveModel,
                        DriveModel* editedModel) -> ClassTransfer* {
        return new Transfer(paramTransfer, driveModel, editedModel);
    };
    // A transfer that needs the manager (or a transfer of it) takes it once
    // it has been read and reverted.
    if constexpr (requires(Transfer& transfer, TransferManager& manager) { transfer.Attach(manager); }) {
        factory.attach = [](ClassTransfer* transfer, TransferManager& manager) {
            static_cast<Transfer*>(transfer)->Attach(manager);
        };
    }
    SetTransferFactory(cls, std::move(factory));
}

}  // namespace

void RegisterTransferFactories()
{
    // One line per class, in class order.
    Register<AnalogOutputTransfer>(0);
    Register<AnalogSourceTransfer>(1);
    Register<AnalogStatusTransfer>(2);
    Register<AuxFeedbackTransfer>(3);
    Register<BiquadFilterTransfer>(4);
    Register<CANOpenTransfer>(5);
    Register<CaptureTransfer>(6);
    Register<CommandLimiterTransfer>(7);
    Register<ControlBoardTransfer>(8);
    Register<ControlBoardFirmwareTransfer>(9);
    Register<CurrentIndicationTransfer>(10);
    Register<CurrentLoopTransfer>(11);
    Register<CurrentStatusTransfer>(12);
    Register<DriveConfigurationTransfer>(13);
    Register<EmulatedEncoderTransfer>(14);
    Register<EventsTransfer>(15);
    Register<EventActionsTransfer>(16);
    Register<EventCountersTransfer>(17);
    Register<FeedbackTransfer>(18);
    Register<FollowingSourceTransfer>(19);
    Register<HomingTransfer>(21);
    Register<IOBoardTransfer>(22);
    Register<JoggingTransfer>(23);
    Register<MotionEngineTransfer>(24);
    Register<MotionEngineStartupTransfer>(25);
    Register<MotorTransfer>(26);
    Register<NetworkTransfer>(27);
    Register<PDIODeviceTransfer>(28);
    Register<PhaseDetectTransfer>(29);
    Register<PositionIndicationTransfer>(30);
    Register<PositionLoopTransfer>(31);
    Register<PositionStatusTransfer>(32);
    Register<PowerBoardTransfer>(33);
    Register<PowerBridgeStatusTransfer>(34);
    Register<ProgLimitSwitchTransfer>(35);
    Register<PWMSourceTransfer>(36);
    Register<PWMStatusTransfer>(37);
    Register<SignalsTransfer>(38);
    Register<StartupOptionsTransfer>(39);
    Register<StepAndDirSourceTransfer>(40);
    Register<TemperatureIndicationTransfer>(41);
    Register<ThermistorTransfer>(42);
    Register<TraceTransfer>(43);
    Register<UserParametersTransfer>(44);
    Register<UserUnitsTransfer>(45);
    Register<VelocityIndicationTransfer>(46);
    Register<VelocityLoopTransfer>(47);
    Register<VelocityStatusTransfer>(48);
    Register<VoltageIndicationTransfer>(49);
    Register<WorkingUnitsTransfer>(50);
}

}  // namespace qvx_drive
