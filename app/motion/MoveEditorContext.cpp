#include "app/motion/MoveEditorContext.h"

#include <cmath>

#include "app/connection/COMDriveAdapter.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/PowerBoard.h"
#include "app/model/PowerStageSection.h"
#include "app/model/SoftwareSection.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/UnitConversionTable.h"
#include "app/model/WorkingUnitSettings.h"
#include "app/model/motion/ICalculatorUnits.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/transfer/StorageAreaLoader.h"
#include "app/model/transfer/StorageAreaRegistry.h"
#include "app/model/transfer/TransferManager.h"
#include "app/model/transfer/TransferManagerRegistry.h"

namespace kv_ii {
namespace {

constexpr int kPowerBoardClass = 33;
// The shared source slots of the drive configuration.
constexpr int kSharedSlots = 2;
constexpr int kPositionQuantity = 0;

class ApplicationContext : public IMoveEditorContext {
public:
    double GetPositionFactor() override
    {
        qvx_drive::DriveModel* model = Model();
        if (model == nullptr) {
            return 1.0;
        }
        const qvx_drive::UnitConversionTable* table = model->GetSoftware().GetWorkingUnits().GetConversionTable();
        return table != nullptr ? table->ToUserUnits(kPositionQuantity, 1.0) : 1.0;
    }
    double GetSourceScale() override
    {
        qvx_drive::DriveModel* model = Model();
        return model != nullptr ? model->GetSourceScale(qvx_drive::kSlotPositionFeedback, kSharedSlots) : 1.0;
    }
    double GetUpdateRate() override
    {
        qvx_drive::DriveModel* model = Model();
        return model != nullptr ? model->GetPowerStage().GetPowerBoard().GetSwitchingFrequency() / 2.0 : 0.0;
    }
    double GetVelocityFactor() override
    {
        CUserUnitsTranslation* translation = GetUserUnitsTranslation();
        const double p = GetPositionFactor();
        if (translation == nullptr) {
            return p;
        }
        return p * translation->ToDrivePosition(1.0) * translation->PositionRateToVelocity(1.0);
    }
    void EnsureUpdateRate() override
    {
        if (qvx_drive::IDataRequester* adapter = Adapter()) {
            if (qvx_drive::TransferManager* manager = kv_drive::GetTransferManager(adapter)) {
                manager->EnsureTransfer(kPowerBoardClass);
            }
        }
    }
    qvx_drive::MotionCache* GetMotionCache() override
    {
        qvx_drive::IDataRequester* adapter = Adapter();
        return adapter != nullptr ? qvx_drive::GetMotionCache(adapter) : nullptr;
    }
    qvx_sam::StorageAreaImage* GetStorageAreaImage() override
    {
        qvx_drive::IDataRequester* adapter = Adapter();
        return adapter != nullptr ? kv_drive::GetStorageAreaImage(adapter) : nullptr;
    }
    bool LoadStorageArea() override
    {
        qvx_drive::IDataRequester* adapter = Adapter();
        kv_drive::StorageAreaLoader* loader = adapter != nullptr ? kv_drive::GetStorageAreaLoader(adapter) : nullptr;
        return loader != nullptr && loader->Load();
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
};

class ApplicationCalculatorUnits : public ICalculatorUnits {
public:
    double ConvertPosition(double value, bool toUser) override
    {
        IEditingServices* services = GetEditingServices();
        qvx_drive::IDataRequester* adapter = services != nullptr ? services->GetDriveAdapter() : nullptr;
        qvx_drive::DriveModel* model = adapter != nullptr ? qvx_drive::GetDriveModel(adapter, 0) : nullptr;
        const qvx_drive::UnitConversionTable* table =
            model != nullptr ? model->GetSoftware().GetWorkingUnits().GetConversionTable() : nullptr;
        if (table == nullptr) {
            return value;
        }
        return toUser ? table->ToUserUnits(kPositionQuantity, value) : table->FromUserUnits(kPositionQuantity, value);
    }
    double ToDrivePosition(double value) override
    {
        CUserUnitsTranslation* translation = GetUserUnitsTranslation();
        return translation != nullptr ? translation->ToDrivePosition(value) : value;
    }
    double PositionRateToVelocity(double value) override
    {
        CUserUnitsTranslation* translation = GetUserUnitsTranslation();
        return translation != nullptr ? translation->PositionRateToVelocity(value) : value;
    }
};

}  // namespace

ICalculatorUnits& GetApplicationCalculatorUnits()
{
    static ApplicationCalculatorUnits units;
    return units;
}

IMoveEditorContext& GetApplicationMoveEditorContext()
{
    static ApplicationContext context;
    return context;
}

}  // namespace kv_ii
