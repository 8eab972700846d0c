/*
 * Finds the drive being edited by going from the editing services to their adapter and from there
 * to the drive model. Each function looks this up again and keeps nothing, so a change of adapter
 * takes effect at the next call. A missing link is passed on as null.
 */
#include "app/motion/EditingDrive.h"

#include "app/framework/editing/EditingServices.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/SoftwareSection.h"
#include "app/model/UnitConversionTable.h"
#include "app/model/WorkingUnitSettings.h"

namespace kv_ii {
namespace {

constexpr int kPositionQuantity = 0;

}  // namespace

qvx_drive::IDataRequester* EditingDriveAdapter()
{
    IEditingServices* services = GetEditingServices();
    return services != nullptr ? services->GetDriveAdapter() : nullptr;
}

qvx_drive::DriveModel* EditingDriveModel()
{
    qvx_drive::IDataRequester* adapter = EditingDriveAdapter();
    return adapter != nullptr ? qvx_drive::GetDriveModel(adapter, 0) : nullptr;
}

double ConvertEditingPosition(double value, bool toUser)
{
    qvx_drive::DriveModel* model = EditingDriveModel();
    const qvx_drive::UnitConversionTable* table =
        model != nullptr ? model->GetSoftware().GetWorkingUnits().GetConversionTable() : nullptr;
    // Callers can convert without asking first whether a drive is there.
    if (table == nullptr) {
        return value;
    }
    return toUser ? table->ToUserUnits(kPositionQuantity, value) : table->FromUserUnits(kPositionQuantity, value);
}

}  // namespace kv_ii
