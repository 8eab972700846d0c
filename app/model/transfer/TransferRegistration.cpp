#include "app/model/transfer/TransferRegistration.h"

#include "app/model/transfer/CANOpenTransfer.h"
#include "app/model/transfer/ControlBoardFirmwareTransfer.h"
#include "app/model/transfer/ControlBoardTransfer.h"
#include "app/model/transfer/DriveConfigurationTransfer.h"
#include "app/model/transfer/FeedbackTransfer.h"
#include "app/model/transfer/MotorTransfer.h"
#include "app/model/transfer/NetworkTransfer.h"
#include "app/model/transfer/PhaseDetectTransfer.h"
#include "app/model/transfer/PowerBoardTransfer.h"
#include "app/model/transfer/StartupOptionsTransfer.h"
#include "app/model/transfer/TransferFactory.h"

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
    SetTransferFactory(cls, std::move(factory));
}

}  // namespace

void RegisterTransferFactories()
{
    // One line per class, in class order.
    Register<CANOpenTransfer>(5);
    Register<ControlBoardTransfer>(8);
    Register<ControlBoardFirmwareTransfer>(9);
    Register<DriveConfigurationTransfer>(13);
    Register<FeedbackTransfer>(18);
    Register<MotorTransfer>(26);
    Register<NetworkTransfer>(27);
    Register<PhaseDetectTransfer>(29);
    Register<PowerBoardTransfer>(33);
    Register<StartupOptionsTransfer>(39);
}

}  // namespace qvx_drive
