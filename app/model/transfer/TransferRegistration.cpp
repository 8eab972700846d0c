#include "app/model/transfer/TransferRegistration.h"

#include "app/model/transfer/ControlBoardFirmwareTransfer.h"
#include "app/model/transfer/ControlBoardTransfer.h"
#include "app/model/transfer/PowerBoardTransfer.h"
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
    Register<ControlBoardTransfer>(8);
    Register<ControlBoardFirmwareTransfer>(9);
    Register<PowerBoardTransfer>(33);
}

}  // namespace qvx_drive
