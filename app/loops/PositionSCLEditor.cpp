/*
 * Supplies CommandLimiterEditor with what is particular to a position profile: labels, units,
 * parameter codes, conversions and the place in the limiter where a value is stored. ToDisplay
 * converts by the unit table and then by the user's translation; FromDisplay undoes these steps in
 * the opposite order. A missing table or translation drops just its own step.
 */
#include "app/loops/PositionSCLEditor.h"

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

// The unit labels are copied once, here, so a later change of units does not reach an existing
// editor. Without a translation they are empty.
PositionSCLEditor::PositionSCLEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager, int configuration)
    : CommandLimiterEditor(adapter, manager, configuration),
      m_velocityLabel(m_translation != nullptr ? m_translation->GetVelocityUnitLabel() : std::string()),
      m_accelerationLabel(m_translation != nullptr ? m_translation->GetAccelerationUnitLabel() : std::string())
{
}

bool PositionSCLEditor::GetFieldLabel(int field, std::string& text)
{
    if (field >= 0 && field < 3) {
        text = kProfileLabels[static_cast<std::size_t>(field)];
        return true;
    }
    text.clear();
    return false;
}

bool PositionSCLEditor::GetFieldUnits(int field, std::string& text)
{
    if (field >= 0 && field < 3) {
        text = field == 0 ? m_velocityLabel : m_accelerationLabel;
        return true;
    }
    text.clear();
    return false;
}

int PositionSCLEditor::MapFieldToCode(int field)
{
    // The range test protects the table lookup from a bad index; 0 stands for a field without a
    // code.
    return field >= 0 && field < 3 ? CodeOf(kProfileCodes, field, m_configuration) : 0;
}

double PositionSCLEditor::ToDisplay(int, double value)
{
    qvx_drive::UnitConversionTable* table = GetUnitConversionTable();
    // The field is ignored: the accelerations pass through the position quantity just as the
    // velocity does.
    const double user = table != nullptr ? table->ToUserUnits(kPositionQuantity, value) : value;
    return m_translation != nullptr ? m_translation->PositionRateToVelocity(m_translation->ToDrivePosition(user))
                                    : user;
}

double PositionSCLEditor::FromDisplay(int, double value)
{
    // The translation comes first here because it was applied last in ToDisplay. The two methods
    // must be changed together, or a value shown and stored again would no longer be the same.
    const double position = m_translation != nullptr
                                ? m_translation->ToDisplayPosition(m_translation->VelocityToPositionRate(value))
                                : value;
    qvx_drive::UnitConversionTable* table = GetUnitConversionTable();
    return table != nullptr ? table->FromUserUnits(kPositionQuantity, position) : position;
}

bool PositionSCLEditor::StoreRate(qvx_drive::CommandLimiter& limiter, int field, double value)
{
    // The kind is what makes the static_cast below valid; for another limiter nothing is stored
    // and the answer is false.
    if (limiter.GetKind() != qvx_drive::kLimiterPositionSC)
        return false;
    auto& profile = static_cast<qvx_drive::PositionSCLimiter&>(limiter);
    // The last branch takes every field other than 0 and 1, so the caller has to keep to fields 0
    // to 2.
    if (field == 0)
        profile.SetMaxVelocity(value);
    else if (field == 1)
        profile.SetMaxAcceleration(value);
    else
        profile.SetMaxDeceleration(value);
    return true;
}
