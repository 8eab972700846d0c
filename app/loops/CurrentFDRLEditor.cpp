/*
 * Supplies the captions, units, parameter codes and storage for a current limiter's two slopes,
 * field 0 positive and field 1 negative. Fields 2 and 3 have no text of their own but share the
 * codes of 0 and 1. The configuration held by the editor selects the code, and StoreRate puts an
 * entered value into the limiter object.
 */
#include "app/loops/CurrentFDRLEditor.h"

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

bool CurrentFDRLEditor::GetFieldLabel(int field, std::string& text)
{
    if (field == 0 || field == 1) {
        text = kCurrentLabels[static_cast<std::size_t>(field)];
        return true;
    }
    if (field == 2 || field == 3) {
        text.clear();
        return false;
    }
    return true;
}

bool CurrentFDRLEditor::GetFieldUnits(int field, std::string& text)
{
    if (field == 0 || field == 1) {
        text = kCurrentUnits;
        return true;
    }
    if (field == 2 || field == 3) {
        text.clear();
        return false;
    }
    return true;
}

int CurrentFDRLEditor::MapFieldToCode(int field)
{
    // Fields 2 and 3 stand for the slopes of fields 0 and 1.
    const int row = field == 2 ? 0 : field == 3 ? 1 : field;
    // Any row but 0 and 1 answers code 0, which also keeps CodeOf from being asked for a row
    // outside the two slopes.
    return row == 0 || row == 1 ? CodeOf(kRateCodes, row, m_configuration) : 0;
}

bool CurrentFDRLEditor::StoreRate(qvx_drive::CommandLimiter& limiter, int field, double value)
{
    // The kind must be checked before the static_cast below, which does no check itself.
    if (limiter.GetKind() != qvx_drive::kLimiterCurrentFD)
        return false;
    auto& current = static_cast<qvx_drive::CurrentFDLimiter&>(limiter);
    if (field == 0)
        current.SetPositiveChangeLimit(value);
    else
        current.SetNegativeChangeLimit(value);
    return true;
}
