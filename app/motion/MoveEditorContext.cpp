/*
 * Connects the move editors and the move calculators to the drive being edited. Both classes hold
 * no state: each call asks again for the adapter, drive model or user-units translation, so a
 * change of drive shows at the next call. When one of these is absent, the call falls back to a
 * neutral result instead of failing. Callers reach the classes only through the two accessor
 * functions at the end.
 */
#include "app/motion/MoveEditorContext.h"

#include <cmath>

#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/PowerBoard.h"
#include "app/model/PowerStageSection.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/motion/ICalculatorUnits.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/transfer/StorageAreaLoader.h"
#include "app/model/transfer/StorageAreaRegistry.h"
#include "app/model/transfer/TransferManager.h"
#include "app/model/transfer/TransferManagerRegistry.h"
#include "app/motion/EditingDrive.h"

namespace kv_ii {
namespace {

constexpr int kPowerBoardClass = 33;
// The shared source slots of the drive configuration.
constexpr int kSharedSlots = 2;

class ApplicationContext : public IMoveEditorContext {
public:
    double GetPositionFactor() override { return ConvertEditingPosition(1.0, true); }
    double GetSourceScale() override
    {
        qvx_drive::DriveModel* model = Model();
        return model != nullptr ? model->GetSourceScale(qvx_drive::kSlotPositionFeedback, kSharedSlots) : 1.0;
    }
    double GetUpdateRate() override
    {
        // A switching frequency of 10000 gives a rate of 5000. Without a drive model the rate is
        // 0, so a caller that divides by it has to test it first.
        qvx_drive::DriveModel* model = Model();
        return model != nullptr ? model->GetPowerStage().GetPowerBoard().GetSwitchingFrequency() / 2.0 : 0.0;
    }
    double GetVelocityFactor() override
    {
        CUserUnitsTranslation* translation = GetUserUnitsTranslation();
        const double p = GetPositionFactor();
        // Without a translation the factor is p alone. Otherwise, with p = 0.5, a drive position
        // of 2 and a velocity of 3, it comes to 0.5 * 2 * 3 = 3.
        if (translation == nullptr) {
            return p;
        }
        return p * translation->ToDrivePosition(1.0) * translation->PositionRateToVelocity(1.0);
    }
    void EnsureUpdateRate() override
    {
        // With no adapter or no transfer manager the request is skipped silently, so returning
        // from here does not prove that a rate is available.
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
        // False stands alike for no adapter, no loader and a failed load; the && keeps Load from
        // being called through a null loader.
        return loader != nullptr && loader->Load();
    }

private:
    static qvx_drive::IDataRequester* Adapter() { return EditingDriveAdapter(); }
    static qvx_drive::DriveModel* Model() { return EditingDriveModel(); }
};

// Without a translation the two drive conversions return their argument unchanged, so calculations
// go on with a factor of 1.
class ApplicationCalculatorUnits : public ICalculatorUnits {
public:
    double ConvertPosition(double value, bool toUser) override { return ConvertEditingPosition(value, toUser); }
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
    // Built at the first call and shared by every caller for the rest of the program; the
    // reference must not be deleted.
    static ApplicationContext context;
    return context;
}

}  // namespace kv_ii
