#include "app/motion/StepEditorContext.h"

#include <algorithm>

#include "app/connection/COMDriveAdapter.h"
#include "app/framework/editing/EditingServices.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/SoftwareSection.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/UnitConversionTable.h"
#include "app/model/WorkingUnitSettings.h"
#include "app/model/transfer/TransferManager.h"
#include "app/model/transfer/TransferManagerRegistry.h"

namespace kv_ii {
namespace {

// The control board's transfer class; its resource counts 2 and 3 are the
// digital inputs and outputs.
constexpr int kControlBoardClass = 8;
constexpr int kInputCount = 2;
constexpr int kOutputCount = 3;
// The shared source slots of the drive configuration.
constexpr int kSharedSlots = 2;
constexpr int kPositionQuantity = 0;

class ApplicationStepContext : public IStepEditorContext {
public:
    int GetInputCount() override { return IoCount(kInputCount); }
    int GetOutputCount() override { return IoCount(kOutputCount); }
    double GetPositionScale() override
    {
        qvx_drive::DriveModel* model = Model();
        return model != nullptr ? model->GetSourceScale(qvx_drive::kSlotPositionFeedback, kSharedSlots) : 1.0;
    }
    double ToUserPosition(double value) override
    {
        const qvx_drive::UnitConversionTable* table = Table();
        return table != nullptr ? table->ToUserUnits(kPositionQuantity, value) : value;
    }
    double FromUserPosition(double value) override
    {
        const qvx_drive::UnitConversionTable* table = Table();
        return table != nullptr ? table->FromUserUnits(kPositionQuantity, value) : value;
    }

private:
    static qvx_drive::IDataRequester* Adapter()
    {
        IEditingServices* services = GetEditingServices();
        return services != nullptr ? services->GetDriveAdapter() : nullptr;
    }
    static qvx_drive::DriveModel* Model()
    {
        qvx_drive::IDataRequester* adapter = Adapter();
        return adapter != nullptr ? qvx_drive::GetDriveModel(adapter, 0) : nullptr;
    }
    static const qvx_drive::UnitConversionTable* Table()
    {
        qvx_drive::DriveModel* model = Model();
        return model != nullptr ? model->GetSoftware().GetWorkingUnits().GetConversionTable() : nullptr;
    }
    static int IoCount(int type)
    {
        qvx_drive::IDataRequester* adapter = Adapter();
        if (adapter == nullptr) {
            return 0;
        }
        if (qvx_drive::TransferManager* manager = kv_drive::GetTransferManager(adapter)) {
            manager->EnsureTransfer(kControlBoardClass);
        }
        qvx_drive::DriveModel* model = qvx_drive::GetDriveModel(adapter, 0);
        return model != nullptr ? std::max(0, static_cast<int>(model->GetControlBoard().GetBoard().GetIoCount(type)))
                                : 0;
    }
};

}  // namespace

IStepEditorContext& GetApplicationStepEditorContext()
{
    static ApplicationStepContext context;
    return context;
}

}  // namespace kv_ii
