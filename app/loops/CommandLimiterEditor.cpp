/*
 * Edits the rates of one configuration's limiter, converting between display units and drive
 * units. The derived editors supply the field counts, the codes and the store into their kind of
 * limiter. Open reads the limiter class, SetDouble changes only the limiter of the edited model,
 * and Apply writes the class through the transfer manager.
 */
#include "app/loops/CommandLimiterEditor.h"

#include <array>
#include <cmath>
#include <limits>

#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/loops/CommandLimiterEditorSupport.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/CurrentFDLimiter.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/PositionSCLimiter.h"
#include "app/model/UnitConversionTable.h"
#include "app/model/VelocityFDLimiter.h"
#include "app/model/transfer/TransferManager.h"

using namespace command_limiter_editor_support;

// Any index other than 1 becomes 0, so m_configuration stays a valid column of the two-column code
// tables.
CommandLimiterEditor::CommandLimiterEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager,
                                           int configuration)
    : TransferEditor(adapter, manager),
      m_configuration(configuration == 1 ? 1 : 0),
      m_translation(GetUserUnitsTranslation())
{
}

qvx_drive::CommandLimiter* CommandLimiterEditor::GetLimiter()
{
    if (editedModel == nullptr)
        return nullptr;
    qvx_drive::CommandConfiguration* configuration =
        editedModel->GetControl().GetDriveConfiguration().GetConfiguration(m_configuration);
    return configuration != nullptr ? configuration->GetLimiter() : nullptr;
}

bool CommandLimiterEditor::Open()
{
    EnsureTransfers({kLimiterClass, kWorkingUnitsClass});
    if (transferManager != nullptr)
        transferManager->ReadTransfer(kLimiterClass, 1);
    return true;
}

bool CommandLimiterEditor::Apply()
{
    return transferManager != nullptr && transferManager->WriteTransfer(kLimiterClass, true, false);
}

bool CommandLimiterEditor::Revert()
{
    RevertTransfers({kLimiterClass});
    return true;
}

int CommandLimiterEditor::GetTransferId(int)
{
    // All fields travel in the one limiter class, so the field number does not matter here.
    return kLimiterClass;
}

bool CommandLimiterEditor::GetDouble(int field, double& value)
{
    if (field < 0 || field >= ReadableFields() || transferManager == nullptr)
        return false;
    transferManager->SetSelectEdited(kLimiterClass, 1);
    // ToDisplay(field, 1.0) gives the display value of one drive unit, which serves as the scale
    // for the value read.
    value = transferManager->GetValue(kLimiterClass, MapFieldToCode(field), ToDisplay(field, 1.0));
    return true;
}

bool CommandLimiterEditor::SetDouble(int field, double value)
{
    if (field < 0 || field >= WritableFields())
        return false;
    // The range check and the store both use the converted value, so the limits hold in drive
    // units whatever the display units are.
    const double drive = FromDisplay(field, value);
    // A value that is not a number would pass any comparison with the bounds.
    if (!CheckValueInRange(field, std::isfinite(drive) ? drive : std::numeric_limits<double>::infinity()))
        return false;
    qvx_drive::CommandLimiter* limiter = GetLimiter();
    return limiter != nullptr && StoreRate(*limiter, field, drive);
}
