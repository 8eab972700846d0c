/*
 * Edits where a following axis takes its command from, the auxiliary encoder or the communication
 * channel, and the input and output counts of its gearing. Open binds one command configuration,
 * picked by m_configurationIndex, and makes sure its gearing is in counts; the getters and setters
 * then work on that bound configuration. Choosing a source also keeps the device list in step,
 * because Validate later looks for a device on the encoder input. Apply, Cancel and Reload all act
 * on transfer class 19.
 */
#include "app/editors/FollowingEditor.h"

#include <array>
#include <memory>

#include "app/framework/texts/ConfigurationTexts.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/CreateDevice.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/Gearing.h"
#include "app/model/LinearCalibration.h"
#include "app/model/PWMSensor.h"
#include "app/model/UnitConversionTable.h"
#include "app/model/transfer/TransferClass.h"
#include "app/model/transfer/TransferManager.h"
#include "app/units/UnitRegistry.h"

namespace {
namespace following_editor {

constexpr int kFollowingClass = 19;
constexpr int kNetworkClass = 27;
constexpr int kCountUnitId = 12;
// One code per command configuration, picked by m_configurationIndex, so that index must be 0 or 1
// here and in the output table.
constexpr std::array<int, 2> kFollowingInputCodes = {0x3D0000, 0x3D0005};
constexpr std::array<int, 2> kFollowingOutputCodes = {0x3D0001, 0x3D0006};

// Rows stand in the order of the Field numbers, each with its label and then its unit; the source
// is a choice and has no unit.
constexpr std::array<SettingEditor::FieldText, 3> kFollowingTexts = {
    {{"Source", nullptr}, {"Input Counts", "cts"}, {"Output Counts", "cts"}}};

const Unit* RegistryUnit(int id)
{
    return UnitRegistry::Instance().GetUnit(id);
}

// A null unit, or a registry without the count unit, gives false, and Open then replaces the
// gearing.
bool IsCountUnit(const Unit* unit)
{
    const Unit* count = RegistryUnit(kCountUnitId);
    return unit != nullptr && count != nullptr && unit->Equals(*count);
}

}  // namespace following_editor
}  // namespace

bool FollowingEditor::Open()
{
    // The network class is needed as well, since GetEnumEntries asks the network settings whether
    // CAN is in use.
    EnsureTransfers({following_editor::kNetworkClass, following_editor::kFollowingClass});
    BindSource(m_configurationIndex);
    if (m_configuration == nullptr) {
        return false;
    }
    const qvx_drive::Gearing* gearing = m_configuration->GetGearing();
    // A gearing whose unit 1 is not counts is replaced as a whole, so its old counts are dropped
    // rather than converted. The new one has both units in counts and an input count of 1.
    if (gearing == nullptr || !following_editor::IsCountUnit(gearing->GetUnit(1))) {
        qvx_drive::Gearing counts;
        counts.SetUnit(0, following_editor::RegistryUnit(following_editor::kCountUnitId));
        counts.SetUnit(1, following_editor::RegistryUnit(following_editor::kCountUnitId));
        counts.SetInputCounts(1);
        m_configuration->SetGearing(&counts);
    }
    return true;
}

bool FollowingEditor::GetFieldLabel(int field, std::string& text)
{
    return TextOf(following_editor::kFollowingTexts, field, false, text);
}

bool FollowingEditor::GetFieldUnits(int field, std::string& text)
{
    return TextOf(following_editor::kFollowingTexts, field, true, text);
}

int FollowingEditor::GetTransferId(int)
{
    return following_editor::kFollowingClass;
}

// Input counts of configuration 1 give 0x3D0005, for example. The source has no code of its own
// and gives 0.
int FollowingEditor::MapFieldToCode(int field)
{
    const auto index = static_cast<std::size_t>(m_configurationIndex);
    return field == kInputCounts    ? following_editor::kFollowingInputCodes[index]
           : field == kOutputCounts ? following_editor::kFollowingOutputCodes[index]
                                    : 0;
}

// Counts are shown as they are stored, so neither direction converts anything.
double FollowingEditor::ToDisplay(int, double value)
{
    return value;
}

double FollowingEditor::FromDisplay(int, double value)
{
    return value;
}

// Sets the command input source and then adjusts the device list of this configuration. GetEnum
// and SetEnum check m_configuration before they call it.
void FollowingEditor::SelectSource(int kind)
{
    qvx_drive::DeviceLists& lists = editedModel->GetPowerStage().GetDevices();
    const qvx_drive::ControlSource auxiliary(qvx_drive::kSourceAuxiliaryEncoder, 0);
    if (kind == qvx_drive::kSourceAuxiliaryEncoder) {
        m_configuration->SetSource(qvx_drive::kSlotCommandInput, auxiliary);
        lists.AddDevice(qvx_drive::CreateDevice(qvx_drive::kDeviceSecondEncoder, 0, 0, *editedModel),
                        m_configurationIndex);
        return;
    }
    m_configuration->SetSource(qvx_drive::kSlotCommandInput, qvx_drive::ControlSource(kind, 0));
    qvx_drive::Device* device = lists.FindDeviceForSource(auxiliary, m_configurationIndex);
    // When the command leaves the auxiliary encoder, its device goes too, unless it still uses
    // index input 1; then it has to stay for that signal.
    if (device != nullptr && !DeviceUsesSignal(*device, qvx_drive::kSignalIndexInput, 1)) {
        lists.RemoveDeviceUsingSignalOf(device, m_configurationIndex);
    }
}

// Reading can change the model: a missing source, or one of a kind this page does not offer, is
// first replaced by the auxiliary encoder.
bool FollowingEditor::GetEnum(int field, int& value)
{
    if (field != kSource || m_configuration == nullptr) {
        return false;
    }
    const qvx_drive::ControlSource* source = m_configuration->GetSource(qvx_drive::kSlotCommandInput);
    if (source == nullptr || (source->GetKind() != qvx_drive::kSourceAuxiliaryEncoder &&
                              source->GetKind() != qvx_drive::kSourceCommunicationChannel)) {
        SelectSource(qvx_drive::kSourceAuxiliaryEncoder);
    }
    // The source is fetched again because SelectSource may just have replaced the one tested
    // above.
    value = m_configuration->GetSource(qvx_drive::kSlotCommandInput)->GetKind();
    return true;
}

bool FollowingEditor::SetEnum(int field, int value)
{
    if (field != kSource || m_configuration == nullptr ||
        (value != qvx_drive::kSourceAuxiliaryEncoder && value != qvx_drive::kSourceCommunicationChannel)) {
        return false;
    }
    SelectSource(value);
    return true;
}

bool FollowingEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    entries.clear();
    if (field != kSource || editedModel == nullptr) {
        return false;
    }
    const bool can = editedModel->GetNetwork().GetNetwork().UsesCanProtocol();
    for (const EnumEntry& entry : FollowingSourceEntries()) {
        // The communication channel is offered on a CAN network only; the other entries are listed
        // in any case.
        if (entry.value != qvx_drive::kSourceCommunicationChannel || can) {
            entries.push_back(entry);
        }
    }
    return true;
}

bool FollowingEditor::GetInt(int field, int& value)
{
    const qvx_drive::Gearing* gearing = m_configuration != nullptr ? m_configuration->GetGearing() : nullptr;
    if (gearing == nullptr || (field != kInputCounts && field != kOutputCounts)) {
        return false;
    }
    // The following class answers no values: the counts come from the
    // edited gearing.
    value = RoundCount(field == kInputCounts ? gearing->GetInputCounts() : gearing->GetOutputCounts());
    return true;
}

bool FollowingEditor::SetInt(int field, int value)
{
    qvx_drive::Gearing* gearing = m_configuration != nullptr ? m_configuration->GetGearing() : nullptr;
    // The range check comes last, so it is reached with a count field only, and a refused value
    // leaves the gearing as it was.
    if (gearing == nullptr || (field != kInputCounts && field != kOutputCounts) || !CheckValueInRange(field, value)) {
        return false;
    }
    if (field == kInputCounts) {
        gearing->SetInputCounts(value);
    } else {
        gearing->SetOutputCounts(value);
    }
    return true;
}

// Both counts are whole numbers and go through GetInt and SetInt, so no field is served as a
// double.
bool FollowingEditor::GetDouble(int, double&)
{
    return false;
}

bool FollowingEditor::SetDouble(int, double)
{
    return false;
}

// Only the auxiliary encoder needs a check: some device must use encoder input 1. With another
// source, or with none, the page is valid.
bool FollowingEditor::Validate()
{
    const qvx_drive::ControlSource* source =
        m_configuration != nullptr ? m_configuration->GetSource(qvx_drive::kSlotCommandInput) : nullptr;
    if (source == nullptr || source->GetKind() != qvx_drive::kSourceAuxiliaryEncoder) {
        return true;
    }
    return IsSignalUsedByDevice(*editedModel, qvx_drive::kSignalEncoderInput, 1);
}

bool FollowingEditor::Reload()
{
    return ReloadTransfer(following_editor::kFollowingClass);
}

bool FollowingEditor::Apply()
{
    // The network class that Open loads is only read by this page, so it is not written.
    return WriteTransfers({following_editor::kFollowingClass}, true);
}

void FollowingEditor::Cancel()
{
    RevertTransfers({following_editor::kFollowingClass});
}
