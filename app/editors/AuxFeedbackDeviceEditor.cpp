/*
 * Reads and changes the auxiliary encoder in the edited model. The getters and setters start from
 * FindDevice, which goes from the encoder input signal of the control board to the device in the
 * shared list that uses it. Rotary or linear is not stored: it follows from the dimension of the
 * encoder's unit, so type and scale are two views of one value. Open loads the transfers that the
 * lookup depends on and therefore comes first. Changes stay in the edited model until Apply writes
 * them or Cancel reverts them.
 */
#include "app/editors/AuxFeedbackDeviceEditor.h"

#include <array>
#include <string>

#include "app/model/ControlBoardSection.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/ControlSignal.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveModel.h"
#include "app/model/Encoder.h"
#include "app/model/transfer/TransferManager.h"
#include "app/units/UnitDefinitions.h"
#include "app/units/UnitRegistry.h"

namespace {

constexpr int kAuxFeedbackClass = 3;
constexpr int kControlBoardClass = 8;
constexpr int kPositionLoopClass = 31;
constexpr int kLineCountCode = 0x240024;
constexpr int kSharedList = 2;
// The auxiliary encoder input and its index input.
constexpr int32_t kEncoderInputKind = 8;
constexpr int32_t kIndexInputKind = 11;
constexpr int32_t kAuxiliaryIndex = 1;
constexpr int kUnitRevolution = 13;
constexpr int kUnitMillimetre = 14;
constexpr int kAngleDimension = 1;
constexpr int kLengthDimension = 2;

// The entries stand in the order of Field, 0 to 3; the index check box, field 4, has no text here.
constexpr std::array<SettingEditor::FieldText, 4> kTexts = {{
    {"Type", nullptr},
    {"Scale", nullptr},
    {"Resolution", nullptr},
    {"Index Activation", nullptr},
}};

}  // namespace

qvx_drive::Encoder* AuxFeedbackDeviceEditor::FindDevice() const
{
    if (editedModel == nullptr)
        return nullptr;
    const qvx_drive::ControlSignal* input =
        editedModel->GetControlBoard().GetBoard().FindSignal(kEncoderInputKind, kAuxiliaryIndex);
    if (input == nullptr)
        return nullptr;
    // The cast gives null when the signal is used by a device that is not an encoder, which
    // callers treat like a missing device.
    return dynamic_cast<qvx_drive::Encoder*>(
        editedModel->GetPowerStage().GetDevices().FindDeviceUsingSignal(input, kSharedList));
}

bool AuxFeedbackDeviceEditor::Open()
{
    EnsureTransfers({kControlBoardClass, kPositionLoopClass, kAuxFeedbackClass});
    // The extra read happens only when the lookup fails, so an encoder already in the edited model
    // is not read over.
    if (FindDevice() == nullptr && transferManager != nullptr)
        transferManager->ReadTransfer(kAuxFeedbackClass, 1);
    // Looked up a second time, because the read above may have added the device.
    return FindDevice() != nullptr;
}

bool AuxFeedbackDeviceEditor::IsFieldEnabled(int field)
{
    // The other fields count as enabled even when there is no encoder; their getters then fail.
    if (field != kIndexEnabled)
        return true;
    return editedModel != nullptr &&
           editedModel->GetControlBoard().GetBoard().FindSignal(kIndexInputKind, kAuxiliaryIndex) != nullptr;
}

bool AuxFeedbackDeviceEditor::GetFieldLabel(int field, std::string& text)
{
    return TextOf(kTexts, field, false, text);
}

int AuxFeedbackDeviceEditor::GetTransferId(int)
{
    return kAuxFeedbackClass;
}

int AuxFeedbackDeviceEditor::MapFieldToCode(int field)
{
    // Only the line count has a parameter code; 0 is returned for the other fields.
    return field == kResolution ? kLineCountCode : 0;
}

bool AuxFeedbackDeviceEditor::GetEnum(int field, int& value)
{
    const qvx_drive::Encoder* device = FindDevice();
    if (device == nullptr) {
        value = -1;
        return false;
    }
    switch (field) {
    case kType:
        // A unit of any dimension other than angle reads as linear, so millimetres give kLinear.
        value = UnitRegistry::Instance().GetUnitDimension(device->GetUnit()) == kAngleDimension ? kRotary : kLinear;
        return true;
    case kScale:
        value = device->GetUnit();
        return true;
    case kIndexActivation:
        value = device->GetPolarity();
        return true;
    case kIndexEnabled:
        value = device->GetIndexCount() != 0 ? 1 : 0;
        return true;
    default:
        value = -1;
        return false;
    }
}

bool AuxFeedbackDeviceEditor::SetEnum(int field, int value)
{
    qvx_drive::Encoder* device = FindDevice();
    if (device == nullptr)
        return false;
    switch (field) {
    case kType:
        // Choosing a type replaces the unit: choosing linear on an encoder that already has
        // another length unit sets it back to millimetres.
        device->SetUnit(value == kRotary ? kUnitRevolution : kUnitMillimetre);
        return true;
    case kScale:
        // The type can change with this, since GetEnum derives it from the unit.
        device->SetUnit(value);
        return true;
    case kIndexActivation:
        device->SetPolarity(value);
        return true;
    case kIndexEnabled:
        // Only 1 switches the index on; a value of 2 stores a count of 0. GetEnum reads every
        // count other than 0 as 1.
        device->SetIndexCount(value == 1 ? 1 : 0);
        return true;
    default:
        return false;
    }
}

bool AuxFeedbackDeviceEditor::GetDouble(int field, double& value)
{
    const qvx_drive::Encoder* device = FindDevice();
    if (device == nullptr || field != kResolution) {
        value = 0.0;
        return false;
    }
    value = device->GetResolution();
    return true;
}

bool AuxFeedbackDeviceEditor::SetDouble(int field, double value)
{
    qvx_drive::Encoder* device = FindDevice();
    // The range is checked last, for an existing encoder and the right field; a refused value
    // leaves the stored resolution as it was.
    if (device == nullptr || field != kResolution || !CheckValueInRange(field, value))
        return false;
    device->SetResolution(value);
    return true;
}

bool AuxFeedbackDeviceEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    entries.clear();
    switch (field) {
    case kType:
        entries = {{kRotary, "Rotary"}, {kLinear, "Linear"}};
        return true;
    case kScale: {
        const qvx_drive::Encoder* device = FindDevice();
        const UnitRegistry& registry = UnitRegistry::Instance();
        // Without a device the list is that of a rotary encoder, with its single entry.
        if (device == nullptr || registry.GetUnitDimension(device->GetUnit()) == kAngleDimension) {
            entries.push_back({kUnitRevolution, "Lines/" + registry.GetUnitName(kUnitRevolution)});
            return true;
        }
        std::vector<const Unit*> units;
        GetUnitChoices(kLengthDimension, units);
        for (const Unit* unit : units) {
            int id = -1;
            // Units that are not registered are left out, because an entry needs the id that
            // SetEnum later stores as the encoder's unit.
            if (unit != nullptr && registry.FindUnitId(*unit, id))
                entries.push_back({id, "Lines/" + registry.GetUnitName(id)});
        }
        return true;
    }
    case kIndexActivation:
        entries = {{0, "Inverted"}, {1, "Standard"}};
        return true;
    // The index check box needs no list, so kIndexEnabled ends here with the entries empty.
    default:
        return false;
    }
}

bool AuxFeedbackDeviceEditor::Apply()
{
    return WriteTransfers({kAuxFeedbackClass});
}

void AuxFeedbackDeviceEditor::Cancel()
{
    RevertTransfers({kAuxFeedbackClass});
}
