/*
 * Supplies CommandLimiterEditor with what is particular to a velocity limiter: four rates of
 * change with their labels, codes, conversions and setters. Values pass through the velocity
 * quantity of the unit table in both directions, and StoreRate puts a value into the limiter after
 * checking its kind.
 */
#include "app/loops/VelocityFDRLEditor.h"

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

// The label is copied at construction and stays as it is for the life of the editor; it is empty
// without a translation.
VelocityFDRLEditor::VelocityFDRLEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager, int configuration)
    : CommandLimiterEditor(adapter, manager, configuration),
      m_accelerationLabel(m_translation != nullptr ? m_translation->GetAccelerationUnitLabel() : std::string())
{
}

bool VelocityFDRLEditor::GetFieldLabel(int field, std::string& text)
{
    if (field >= 0 && field < 4)
        text = kVelocityLabels[static_cast<std::size_t>(field)];
    return true;
}

bool VelocityFDRLEditor::GetFieldUnits(int, std::string& text)
{
    // The four fields are all rates of change of velocity, so one label serves them.
    text = m_accelerationLabel;
    return true;
}

int VelocityFDRLEditor::MapFieldToCode(int field)
{
    // Fields outside 0 to 3 get 0 and never reach the lookup.
    return field >= 0 && field < 4 ? CodeOf(kRateCodes, field, m_configuration) : 0;
}

double VelocityFDRLEditor::ToDisplay(int, double value)
{
    qvx_drive::UnitConversionTable* table = GetUnitConversionTable();
    // Without a table the value passes unchanged here and in FromDisplay, so the two still undo
    // each other.
    return table != nullptr ? table->ToUserUnits(kVelocityQuantity, value) : value;
}

double VelocityFDRLEditor::FromDisplay(int, double value)
{
    qvx_drive::UnitConversionTable* table = GetUnitConversionTable();
    return table != nullptr ? table->FromUserUnits(kVelocityQuantity, value) : value;
}

bool VelocityFDRLEditor::StoreRate(qvx_drive::CommandLimiter& limiter, int field, double value)
{
    // Must precede the static_cast, which does not check the type itself.
    if (limiter.GetKind() != qvx_drive::kLimiterVelocityFD)
        return false;
    auto& velocity = static_cast<qvx_drive::VelocityFDLimiter&>(limiter);
    // The field number combines two choices: 0 and 1 are for a positive target, 2 and 3 for a
    // negative one, and an even number is the positive change. Field 2 is thus negative target,
    // positive change. The default takes 3 and anything else, so the caller has to keep to 0 to 3.
    switch (field) {
    case 0:
        velocity.SetPositiveTargetPositiveChange(value);
        break;
    case 1:
        velocity.SetPositiveTargetNegativeChange(value);
        break;
    case 2:
        velocity.SetNegativeTargetPositiveChange(value);
        break;
    default:
        velocity.SetNegativeTargetNegativeChange(value);
        break;
    }
    return true;
}
