/*
 * Carries values between the screen's units and the drive's parameters for a family of editors
 * that describe their fields in static tables. An editor passes its table and a field id to the
 * lookups to get a label, unit text or parameter code. Reading and setting a number go through the
 * transfer manager and the base class's conversions, while whole classes are written and reloaded
 * at the end. Most helpers accept a missing manager, translation or conversion table and then fail
 * or pass the value through.
 */
#include "app/editors/MotionSettingEditor.h"

#include <exception>

#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/DriveModel.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/UnitConversionTable.h"
#include "app/model/transfer/TransferManager.h"

namespace {

// The shared source slots of the drive configuration (configuration index 2).
constexpr int kSharedSlots = 2;

}  // namespace

const MotionSettingEditor::FieldRow* MotionSettingEditor::FindField(std::span<const FieldRow> table, int id)
{
    for (const FieldRow& row : table) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

int MotionSettingEditor::CodeOf(std::span<const FieldRow> table, int id)
{
    const FieldRow* row = FindField(table, id);
    // Code 0 stands both for an unknown id and for a row that has no drive parameter, so a caller
    // cannot tell the two apart.
    return row != nullptr ? row->code : 0;
}

bool MotionSettingEditor::LabelOf(std::span<const FieldRow> table, int id, std::string& text)
{
    text.clear();
    const FieldRow* row = FindField(table, id);
    if (row == nullptr) {
        return false;
    }
    text = row->label;
    return true;
}

bool MotionSettingEditor::UnitsOf(std::span<const FieldRow> table, int id, std::string& text)
{
    text.clear();
    const FieldRow* row = FindField(table, id);
    if (row == nullptr) {
        return false;
    }
    switch (row->units) {
    // A field without units still returns true with an empty text; false is kept for an id that is
    // not in the table.
    case Units::kNone:
        break;
    case Units::kLiteral:
        text = row->literal;
        break;
    case Units::kPosition:
        text = PositionLabel();
        break;
    case Units::kVelocity:
        text = VelocityLabel();
        break;
    case Units::kAcceleration:
        text = m_translation != nullptr ? m_translation->GetAccelerationUnitLabel() : std::string();
        break;
    }
    return true;
}

bool MotionSettingEditor::ReadDisplayed(int field, double& value)
{
    if (transferManager == nullptr) {
        return false;
    }
    value = EditedValue(field);
    return true;
}

bool MotionSettingEditor::TakeDisplayed(int field, double display, double& value)
{
    // The range is the edited model's (a transfer's bounds may follow other
    // edited values).
    if (transferManager != nullptr) {
        transferManager->SetSelectEdited(GetTransferId(field), 1);
    }
    return ToEngineering(field, display, value);
}

double MotionSettingEditor::ToUser(int q, double value)
{
    const qvx_drive::UnitConversionTable* table = GetUnitConversionTable();
    return table != nullptr ? table->ToUserUnits(q, value) : value;
}

double MotionSettingEditor::FromUser(int q, double value)
{
    const qvx_drive::UnitConversionTable* table = GetUnitConversionTable();
    return table != nullptr ? table->FromUserUnits(q, value) : value;
}

double MotionSettingEditor::RateToDisplay(double value)
{
    const double scale =
        editedModel != nullptr ? editedModel->GetSourceScale(qvx_drive::kSlotPositionFeedback, kSharedSlots) : 1.0;
    // With a scale of 4 and no translation, 200 is shown as 50, and RateFromDisplay turns 50 back
    // into 200.
    const double rate = value / scale;
    return m_translation != nullptr ? m_translation->PositionRateToVelocity(rate) : rate;
}

double MotionSettingEditor::RateFromDisplay(double value)
{
    const double scale =
        editedModel != nullptr ? editedModel->GetSourceScale(qvx_drive::kSlotPositionFeedback, kSharedSlots) : 1.0;
    // The steps of RateToDisplay are undone in reverse order: first the translation, then the
    // scale.
    const double rate = m_translation != nullptr ? m_translation->VelocityToPositionRate(value) : value;
    return rate * scale;
}

bool MotionSettingEditor::WriteClass(int cls, bool perParameter)
{
    if (transferManager == nullptr) {
        return false;
    }
    try {
        return transferManager->WriteTransfer(cls, perParameter, false);
    } catch (const std::exception& failure) {
        // A failed server call: the write did not happen, and the caller
        // shows why.
        SetError(failure.what());
        return false;
    }
}

void MotionSettingEditor::ReloadClass(int cls, bool& modelRead, bool& driveRead)
{
    modelRead = false;
    driveRead = false;
    if (transferManager == nullptr) {
        return;
    }
    // Each step runs whatever the one before it returned, so the edits are reverted even when the
    // model read reports failure. The two results are kept apart so that a caller can tell which
    // read failed.
    modelRead = transferManager->ReadTransfer(cls, 0);
    transferManager->RevertTransfer(cls);
    driveRead = transferManager->ReadFromDrive(cls, false);
}

bool MotionSettingEditor::ReloadClass(int cls)
{
    bool modelRead = false;
    bool driveRead = false;
    ReloadClass(cls, modelRead, driveRead);
    return modelRead && driveRead;
}
