/*
 * Gives the working units of the edited drive model a field-number interface, so that panes can
 * read and change them without knowing the conversion table. Getters and setters look up the
 * settings and the table on each call and return false when they are absent. Setters change the
 * edited model only; Apply writes it through the transfer manager, rebuilds the user-units
 * translation and then redraws the open views. Cancel reverts the transfer instead. Throughout,
 * quantity index 0 is position and 1 is velocity.
 */
#include "app/framework/userunits/UserUnitsEditor.h"

#include <exception>
#include <vector>

#include "app/framework/texts/ConfigurationTexts.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/DriveModel.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/UnitConversionTable.h"
#include "app/model/WorkingUnitSettings.h"
#include "app/model/transfer/TransferManager.h"
#include "app/units/UnitDefinitions.h"
#include "app/units/UnitRegistry.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/WinApp.h"

namespace {

// The transfer that has to be present before the motor can be asked whether it is linear.
constexpr int kMotorClass = 26;
constexpr int kSharedSlots = 2;

// Table parts: the load (display) unit and the feedback unit.
constexpr int kLoadPart = 0;
constexpr int kFeedbackPart = 1;

// Turns a unit into the id used as the enum value of the unit fields. A null unit gives -1, which
// is also the starting value for the registry lookup.
int UnitIdOf(const Unit* unit)
{
    int unitId = -1;
    if (unit != nullptr)
        UnitRegistry::Instance().FindUnitId(*unit, unitId);
    return unitId;
}

// Each entry carries the registry id, the same number GetEnum reports and SetEnum accepts. Null
// units and units the registry does not know are skipped, so the list can be shorter than the
// input.
void AppendUnits(const std::vector<const Unit*>& units, QVXDataEditor::EnumEntries& entries)
{
    const UnitRegistry& registry = UnitRegistry::Instance();
    for (const Unit* unit : units) {
        int unitId = -1;
        if (unit != nullptr && registry.FindUnitId(*unit, unitId))
            entries.push_back({unitId, registry.GetUnitName(unitId)});
    }
}

// The table part and quantity of a unit field, false for other fields.
bool UnitFieldSlot(int field, int& part, int& q)
{
    struct Slot {
        int field;
        int part;
        int q;
    };
    // Both directions of access and the list of choices use this mapping, so a new unit field
    // needs only a row here to be read, set and offered.
    static constexpr Slot kSlots[] = {
        {UserUnitsEditor::kPositionFeedbackUnit, kFeedbackPart, 0},
        {UserUnitsEditor::kVelocityFeedbackUnit, kFeedbackPart, 1},
        {UserUnitsEditor::kPositionLoadUnit, kLoadPart, 0},
        {UserUnitsEditor::kVelocityLoadUnit, kLoadPart, 1},
    };
    for (const Slot& slot : kSlots) {
        if (slot.field == field) {
            part = slot.part;
            q = slot.q;
            return true;
        }
    }
    return false;
}

// The slot and amount of an amount field, false for other fields.
bool AmountFieldSlot(int field, int& q, qvx_drive::UnitConversionTable::Amount& amount)
{
    using Table = qvx_drive::UnitConversionTable;
    struct Slot {
        int field;
        int q;
        Table::Amount amount;
    };
    // Serves only to recognize amounts and name them in the error text of SetDouble. The switches
    // in GetDouble and SetDouble repeat the pairing, so a new amount has to be added in all three
    // places.
    static constexpr Slot kSlots[] = {
        {UserUnitsEditor::kPositionFeedbackAmount, 0, Table::kFeedbackAmount},
        {UserUnitsEditor::kPositionLoadAmount, 0, Table::kLoadAmount},
        {UserUnitsEditor::kVelocityFeedbackAmount, 1, Table::kFeedbackAmount},
        {UserUnitsEditor::kVelocityLoadAmount, 1, Table::kLoadAmount},
        {UserUnitsEditor::kPositionCustomLoadAmount, 0, Table::kCustomLoadAmount},
        {UserUnitsEditor::kPositionCustomAmount, 0, Table::kCustomAmount},
        {UserUnitsEditor::kVelocityCustomLoadAmount, 1, Table::kCustomLoadAmount},
        {UserUnitsEditor::kVelocityCustomAmount, 1, Table::kCustomAmount},
    };
    for (const Slot& slot : kSlots) {
        if (slot.field == field) {
            q = slot.q;
            amount = slot.amount;
            return true;
        }
    }
    return false;
}

}  // namespace

UserUnitsEditor::UserUnitsEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager)
    : TransferEditor(adapter, manager)
{
}

qvx_drive::WorkingUnitSettings* UserUnitsEditor::EditedUnits()
{
    return editedModel != nullptr ? &editedModel->GetSoftware().GetWorkingUnits() : nullptr;
}

// The pointer must not be kept across a change of the load kind, since ChangeLoadKind resets the
// table. Callers fetch it afresh for that reason.
qvx_drive::UnitConversionTable* UserUnitsEditor::EditedTable()
{
    qvx_drive::WorkingUnitSettings* units = EditedUnits();
    return units != nullptr ? units->GetConversionTable() : nullptr;
}

// Returns true whatever EnsureTransfers achieved. The accessors cope with a missing model by
// checking for null themselves.
bool UserUnitsEditor::Open()
{
    EnsureTransfers({kTransferClass});
    return true;
}

// Relies on the order of the field numbers: the custom amounts and names form one block at the
// end. Fields before the block are enabled even without a table, those inside it only while user
// scaling is on, and negative numbers or numbers past the block are disabled. With the block at 12
// to 17, field 11 is enabled, 12 follows the scaling switch and 18 is refused.
bool UserUnitsEditor::IsFieldEnabled(int field)
{
    if (field < kPositionCustomLoadAmount)
        return field >= 0;
    if (field > kVelocityCustomName)
        return false;
    const qvx_drive::UnitConversionTable* table = EditedTable();
    return table != nullptr && table->GetUserScaling();
}

// Only the two load units have a text here, the name of the current enum choice. The custom unit
// pane uses it for its labels.
bool UserUnitsEditor::GetFieldUnits(int field, std::string& text)
{
    text.clear();
    if (field != kPositionLoadUnit && field != kVelocityLoadUnit)
        return false;
    GetEnumText(field, text);
    return true;
}

// The table hands out amounts in pairs, and the field picks one of the two. In the scale the
// feedback amount comes first and the load amount second; in the user unit the load amount comes
// first and the custom amount second. A scale of 10 and 2 thus reads as feedback amount 10 and
// load amount 2.
bool UserUnitsEditor::GetDouble(int field, double& value)
{
    const qvx_drive::UnitConversionTable* table = EditedTable();
    if (table == nullptr)
        return false;
    double numerator = 0.0;
    double denominator = 0.0;
    std::string name;
    switch (field) {
    case kPositionFeedbackAmount:
    case kPositionLoadAmount:
        table->GetScale(0, numerator, denominator);
        value = field == kPositionFeedbackAmount ? numerator : denominator;
        return true;
    case kVelocityFeedbackAmount:
    case kVelocityLoadAmount:
        table->GetScale(1, numerator, denominator);
        value = field == kVelocityFeedbackAmount ? numerator : denominator;
        return true;
    case kPositionCustomLoadAmount:
    case kPositionCustomAmount:
        table->GetUserUnit(0, name, numerator, denominator);
        value = field == kPositionCustomLoadAmount ? numerator : denominator;
        return true;
    case kVelocityCustomLoadAmount:
    case kVelocityCustomAmount:
        table->GetUserUnit(1, name, numerator, denominator);
        value = field == kVelocityCustomLoadAmount ? numerator : denominator;
        return true;
    default:
        return false;
    }
}

bool UserUnitsEditor::GetEnum(int field, int& value)
{
    qvx_drive::WorkingUnitSettings* units = EditedUnits();
    if (units == nullptr)
        return false;
    const qvx_drive::UnitConversionTable* table = units->GetConversionTable();
    int part = 0;
    int q = 0;
    // Torque and temperature units live in the settings, not in the table, so they are answered
    // before the test for a missing table.
    if (field == kTorqueUnit) {
        value = UnitIdOf(units->GetTorqueUnit());
        return true;
    }
    if (field == kTemperatureUnit) {
        value = UnitIdOf(units->GetTemperatureUnit());
        return true;
    }
    if (table == nullptr)
        return false;
    if (UnitFieldSlot(field, part, q)) {
        value = UnitIdOf(table->GetUnit(part, q));
        return true;
    }
    if (field == kLoadKind) {
        value = table->GetKind();
        return true;
    }
    if (field == kCustomUnits) {
        value = table->GetUserScaling() ? 1 : 0;
        return true;
    }
    return false;
}

bool UserUnitsEditor::GetString(int field, std::string& text)
{
    const qvx_drive::UnitConversionTable* table = EditedTable();
    if (table == nullptr || (field != kPositionCustomName && field != kVelocityCustomName))
        return false;
    double numerator = 0.0;
    double denominator = 0.0;
    table->GetUserUnit(field == kPositionCustomName ? 0 : 1, text, numerator, denominator);
    return true;
}

// Asks the transfer manager whether this transfer may be changed; without a manager the answer is
// no.
bool UserUnitsEditor::Validate()
{
    return transferManager != nullptr && transferManager->ApproveChange(kTransferClass);
}

bool UserUnitsEditor::Reload()
{
    return false;
}

bool UserUnitsEditor::Snapshot()
{
    return false;
}

// Returns true only if the transfer was written and the translation, when there is one, could be
// rebuilt. A false result can therefore also follow a successful write whose new units the
// translation rejected.
bool UserUnitsEditor::Apply()
{
    // A translation set on this editor takes precedence over the application-wide one.
    CUserUnitsTranslation* translation = m_translation != nullptr ? m_translation : GetUserUnitsTranslation();
    bool written = false;
    {
        // No conversion elsewhere sees the new table with the old torque
        // constant or motor-page unit.
        CUserUnitsTranslation::Guard guard;
        if (translation != nullptr)
            guard = translation->Lock();
        written = transferManager != nullptr && transferManager->WriteTransfer(kTransferClass, true, false);
        // Runs while the lock is still held and even after a failed write. An exception becomes
        // the editor's error text, so the views below are still updated.
        if (translation != nullptr) {
            try {
                translation->Initialize();
            } catch (const std::exception& error) {
                SetError(error.what());
                written = false;
            }
        }
    }
    // Placed after the block so that the guard is released before the views redraw. It also runs
    // when the write failed.
    UpdateAllDocuments();
    return written;
}

// A callback set on the editor replaces the walk over the application's documents entirely.
// Without a callback and without an application object nothing is redrawn.
void UserUnitsEditor::UpdateAllDocuments()
{
    if (m_updateAllDocuments) {
        m_updateAllDocuments();
        return;
    }
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    for (CDocTemplate* docTemplate : app->GetDocTemplates()) {
        // A null sender means that no view is left out of the update.
        if (CDocument* document = docTemplate->GetFirstDocument())
            document->UpdateAllViews(nullptr);
    }
}

bool UserUnitsEditor::SetDouble(int field, double value)
{
    qvx_drive::UnitConversionTable* table = EditedTable();
    if (table == nullptr)
        return false;
    // A ratio of 0 or below would send every position and velocity to
    // nothing, to infinity or the wrong way: the amount stays as it was.
    int slot = 0;
    qvx_drive::UnitConversionTable::Amount amount{};
    if (AmountFieldSlot(field, slot, amount) && !qvx_drive::UnitConversionTable::IsUsableAmount(value)) {
        SetError(std::string(qvx_drive::UnitConversionTable::AmountName(slot, amount)) + " must be greater than 0.");
        return false;
    }
    double numerator = 0.0;
    double denominator = 0.0;
    std::string name;
    switch (field) {
    case kPositionFeedbackAmount:
    case kPositionLoadAmount:
    case kVelocityFeedbackAmount:
    case kVelocityLoadAmount: {
        const int q = field == kPositionFeedbackAmount || field == kPositionLoadAmount ? 0 : 1;
        // The pair can only be stored as a whole, so the current one is read first and one half
        // replaced. With 10 and 2 stored, setting the load amount to 5 reads 10 and 2, overwrites
        // the second and stores 10 and 5.
        table->GetScale(q, numerator, denominator);
        (field == kPositionFeedbackAmount || field == kVelocityFeedbackAmount ? numerator : denominator) = value;
        table->SetScale(q, numerator, denominator);
        return true;
    }
    case kPositionCustomLoadAmount:
    case kPositionCustomAmount:
    case kVelocityCustomLoadAmount:
    case kVelocityCustomAmount: {
        const int q = field == kPositionCustomLoadAmount || field == kPositionCustomAmount ? 0 : 1;
        // The name is stored together with the amounts and has to be read here, or writing the
        // pair back would erase it.
        table->GetUserUnit(q, name, numerator, denominator);
        (field == kPositionCustomLoadAmount || field == kVelocityCustomLoadAmount ? numerator : denominator) = value;
        table->SetUserUnit(q, name, numerator, denominator);
        return true;
    }
    default:
        return false;
    }
}

// Resets the table for another load kind and carries over the two feedback units. Load units,
// amounts and custom names are not restored here, so they are whatever the reset leaves. The
// settings must exist; SetEnum has checked that before calling.
void UserUnitsEditor::ChangeLoadKind(int kind)
{
    qvx_drive::WorkingUnitSettings* units = EditedUnits();
    qvx_drive::UnitConversionTable* table = units->GetConversionTable();
    const UnitRegistry& registry = UnitRegistry::Instance();
    // Remembered as ids before the reset, because the old table cannot be relied on afterwards.
    // The value is -1 when there was no table or no unit.
    const int positionFeedback = table != nullptr ? UnitIdOf(table->GetUnit(kFeedbackPart, 0)) : -1;
    const int velocityFeedback = table != nullptr ? UnitIdOf(table->GetUnit(kFeedbackPart, 1)) : -1;
    units->ResetConversionTable(kind);
    // The reset may have put another table in place, so the pointer is fetched again.
    table = units->GetConversionTable();
    // The calibrations come from the drive's own model, not from the edited one. Without that
    // model the table keeps the calibration state the reset gave it.
    if (driveModel != nullptr) {
        table->SetCalibration(0, driveModel->FindSourceCalibration(qvx_drive::kSlotPositionFeedback, kSharedSlots));
        table->SetCalibration(1, driveModel->FindSourceCalibration(qvx_drive::kSlotVelocityFeedback, kSharedSlots));
    }
    table->SetUnit(kFeedbackPart, 0, registry.GetUnit(positionFeedback));
    table->SetUnit(kFeedbackPart, 1, registry.GetUnit(velocityFeedback));
}

bool UserUnitsEditor::SetEnum(int field, int value)
{
    qvx_drive::WorkingUnitSettings* units = EditedUnits();
    if (units == nullptr)
        return false;
    const UnitRegistry& registry = UnitRegistry::Instance();
    qvx_drive::UnitConversionTable* table = units->GetConversionTable();
    int part = 0;
    int q = 0;
    if (field == kTorqueUnit) {
        units->SetTorqueUnit(registry.GetUnit(value));
        return true;
    }
    if (field == kTemperatureUnit) {
        // A unit outside the temperatures is ignored.
        units->SetTemperatureUnit(registry.GetUnit(value));
        return true;
    }
    if (field == kLoadKind) {
        // Choosing the kind already in use must do nothing, since a reset would discard the user's
        // other settings. A missing table counts as a change, which is why this branch stands
        // before the null test below.
        if (table == nullptr || value != table->GetKind())
            ChangeLoadKind(value);
        return true;
    }
    if (table == nullptr)
        return false;
    if (UnitFieldSlot(field, part, q)) {
        table->SetUnit(part, q, registry.GetUnit(value));
        return true;
    }
    if (field == kCustomUnits) {
        // Only 1 switches the custom units on; every other value switches them off.
        table->SetUserScaling(value == 1);
        return true;
    }
    return false;
}

bool UserUnitsEditor::SetString(int field, const std::string& text)
{
    qvx_drive::UnitConversionTable* table = EditedTable();
    if (table == nullptr || (field != kPositionCustomName && field != kVelocityCustomName))
        return false;
    const int q = field == kPositionCustomName ? 0 : 1;
    std::string name;
    double numerator = 0.0;
    double denominator = 0.0;
    // Fetches the amounts so that they can be stored again unchanged with the new text; the old
    // name is read along and dropped.
    table->GetUserUnit(q, name, numerator, denominator);
    table->SetUserUnit(q, text, numerator, denominator);
    return true;
}

// The list is cleared first, so an unknown field leaves it empty and returns false. A unit field
// without a table also gives an empty list, but returns true.
bool UserUnitsEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    entries.clear();
    std::vector<const Unit*> units;
    int part = 0;
    int q = 0;
    if (field == kTorqueUnit) {
        EnsureTransfers({kMotorClass});
        // A linear motor is offered force units, a rotary one torque units. Without a drive model
        // the torque units are offered.
        const bool linear = driveModel != nullptr && driveModel->GetPowerStage().GetMotor().GetLinear() == 1;
        GetUnitChoices(linear ? kDimensionForce : kDimensionTorque, units);
        AppendUnits(units, entries);
        return true;
    }
    if (field == kTemperatureUnit) {
        GetUnitChoices(kDimensionTemperature, units);
        AppendUnits(units, entries);
        return true;
    }
    if (field == kLoadKind) {
        AppendEnumEntries(UserUnitsKindEntries(), entries);
        return true;
    }
    if (UnitFieldSlot(field, part, q)) {
        // The table itself decides which units fit the part and quantity, so the choices can
        // differ between the feedback and the load side.
        if (const qvx_drive::UnitConversionTable* table = EditedTable())
            table->CollectUnitChoices(part, q, units);
        AppendUnits(units, entries);
        return true;
    }
    return false;
}

// Reverts the whole transfer, so the edits of all fields are dropped together.
void UserUnitsEditor::Cancel()
{
    RevertTransfers({kTransferClass});
}

// The field number is ignored because all fields belong to the same transfer.
int UserUnitsEditor::GetTransferId(int)
{
    return kTransferClass;
}
