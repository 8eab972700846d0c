/*
 * Edits the encoder output device of the edited model. Open has to find the device first; the
 * setters then write straight to it, while the members keep the position and period as entered.
 * The two Actual fields are the editable ones and read those members, whereas Index Position and
 * Index Period read the device and cannot be set. Apply writes the encoder output class and Cancel
 * reverts it.
 */
#include "app/editors/EmulatedEncoderEditor.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/model/DriveModel.h"
#include "app/model/EmulatedEncoder.h"

namespace {

constexpr int kEncoderOutputClass = 14;
constexpr int kEncoderOutputFunction = 16;
constexpr int kIndexPositionCode = 0x42000F;
constexpr int kIndexPeriodCode = 0x42000E;
// The period multiple indices start with.
constexpr int32_t kDefaultPeriod = 1024;
constexpr std::array<int, 6> kDividers = {1, 2, 4, 8, 16, 32};

constexpr std::array<SettingEditor::FieldText, 7> kTexts = {{
    {"Type", nullptr},
    {"Divider", nullptr},
    {"Actual Index Position", nullptr},
    {"Actual Index Period", nullptr},
    {"Multiple Indices", nullptr},
    {"Index Position", nullptr},
    {"Index Period", nullptr},
}};

}  // namespace

bool EmulatedEncoderEditor::Open()
{
    EnsureTransfers({kEncoderOutputClass});
    // No model, no device for the function and a device of another type all end as null, so one
    // check covers every failure.
    m_device = editedModel != nullptr
                   ? dynamic_cast<qvx_drive::EmulatedEncoder*>(
                         editedModel->GetPowerStage().GetDevices().FindDeviceForFunction(kEncoderOutputFunction))
                   : nullptr;
    if (m_device == nullptr) {
        return false;
    }
    m_indexPosition = m_device->GetIndexPosition();
    m_indexPeriod = m_device->GetOutputCounts();
    // A period of 0 is read as multiple indices being off, matching what SetEnum writes when they
    // are switched off.
    m_multipleIndices = m_indexPeriod != 0;
    return true;
}

bool EmulatedEncoderEditor::IsFieldEnabled(int field)
{
    // The type, and numbers outside the enum, count as enabled even without a device; the fields
    // in between need the emulated mode, and the period fields need multiple indices as well.
    if (field < kDivider || field > kIndexPeriod) {
        return true;
    }
    if (m_device == nullptr || m_device->GetMode() != kEmulatedOutput) {
        return false;
    }
    if (field == kActualIndexPeriod || field == kIndexPeriod) {
        return m_multipleIndices;
    }
    return true;
}

bool EmulatedEncoderEditor::GetFieldLabel(int field, std::string& text)
{
    return TextOf(kTexts, field, false, text);
}

int EmulatedEncoderEditor::GetTransferId(int)
{
    return kEncoderOutputClass;
}

int EmulatedEncoderEditor::MapFieldToCode(int field)
{
    switch (field) {
    case kActualIndexPosition:
    case kIndexPosition:
        return kIndexPositionCode;
    case kActualIndexPeriod:
    case kIndexPeriod:
        return kIndexPeriodCode;
    default:
        return 0;
    }
}

bool EmulatedEncoderEditor::GetInt(int field, int& value)
{
    if (m_device == nullptr) {
        return false;
    }
    switch (field) {
    case kActualIndexPosition:
        value = m_indexPosition;
        return true;
    case kActualIndexPeriod:
        value = m_indexPeriod;
        return true;
    case kIndexPosition:
        value = m_device->GetIndexPosition();
        return true;
    case kIndexPeriod:
        value = m_device->GetOutputCounts();
        return true;
    default:
        return false;
    }
}

bool EmulatedEncoderEditor::SetInt(int field, int value)
{
    // IsFieldEnabled is false for both Actual fields when there is no device, so the writes below
    // rely on this test instead of their own null check. It also means a period is accepted only
    // while multiple indices are on.
    if ((field != kActualIndexPosition && field != kActualIndexPeriod) || !IsFieldEnabled(field) ||
        !CheckValueInRange(field, value)) {
        return false;
    }
    if (field == kActualIndexPosition) {
        m_indexPosition = value;
        m_device->SetIndexPosition(value);
    } else {
        m_indexPeriod = value;
        m_device->SetOutputCounts(value);
    }
    return true;
}

bool EmulatedEncoderEditor::GetEnum(int field, int& value)
{
    if (m_device == nullptr) {
        return false;
    }
    switch (field) {
    case kType:
        value = m_device->GetMode();
        return true;
    case kDivider:
        value = m_device->GetDivideAmount();
        return true;
    case kMultipleIndices:
        value = m_multipleIndices ? 1 : 0;
        return true;
    default:
        return false;
    }
}

bool EmulatedEncoderEditor::SetEnum(int field, int value)
{
    if (m_device == nullptr) {
        return false;
    }
    switch (field) {
    case kType:
        m_device->SetMode(value);
        return true;
    case kDivider:
        if (std::find(kDividers.begin(), kDividers.end(), value) == kDividers.end()) {
            return false;
        }
        // The divider must be set before the position is sent again. The entered position is used,
        // not the device's rounded one, so repeated divider changes do not add up their rounding.
        m_device->SetDivideAmount(value);
        // The position's rounding depends on the divider.
        m_device->SetIndexPosition(m_indexPosition);
        return true;
    case kMultipleIndices:
        // Any value but 1 counts as off. Switching off writes 0 to the device but keeps the
        // entered period, so 500, off and on again gives 500; if the period was 0 at opening, the
        // first switch-on uses 1024.
        m_multipleIndices = value == 1;
        if (m_multipleIndices && m_indexPeriod == 0) {
            m_indexPeriod = kDefaultPeriod;
        }
        m_device->SetOutputCounts(m_multipleIndices ? m_indexPeriod : 0);
        return true;
    default:
        return false;
    }
}

bool EmulatedEncoderEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    entries.clear();
    // The type and multiple-indices fields return true with an empty list: they are enum fields,
    // but their choices are not supplied here.
    if (field != kDivider) {
        return field == kType || field == kMultipleIndices;
    }
    for (int divider : kDividers) {
        entries.push_back({divider, std::to_string(divider)});
    }
    return true;
}

bool EmulatedEncoderEditor::Apply()
{
    return WriteTransfers({kEncoderOutputClass}, true);
}

void EmulatedEncoderEditor::Cancel()
{
    RevertTransfers({kEncoderOutputClass});
}
