#include "app/loops/CommandLimiterEditor.h"

#include <array>
#include <cmath>
#include <limits>

#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/CurrentFDLimiter.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/PositionSCLimiter.h"
#include "app/model/UnitConversionTable.h"
#include "app/model/VelocityFDLimiter.h"
#include "app/model/transfer/TransferManager.h"

namespace {

constexpr int kLimiterClass = 7;
constexpr int kWorkingUnitsClass = 50;
constexpr int kPositionQuantity = 0;
constexpr int kVelocityQuantity = 1;

// The codes of each field, configuration 0 then configuration 1.
constexpr std::array<std::array<int, 2>, 4> kRateCodes = {{
    {0x37001A, 0x37001E},  // positive velocity: acceleration (current: positive slope)
    {0x37001B, 0x37001F},  // positive velocity: deceleration (current: negative slope)
    {0x37001D, 0x370021},  // negative velocity: acceleration
    {0x37001C, 0x370020},  // negative velocity: deceleration
}};
constexpr std::array<std::array<int, 2>, 3> kProfileCodes = {{
    {0x370022, 0x370025},  // maximum velocity
    {0x370023, 0x370026},  // maximum acceleration
    {0x370024, 0x370027},  // maximum deceleration
}};

constexpr std::array<const char*, 2> kCurrentLabels = {"Max. Positive Slope:", "Max. Negative Slope:"};
constexpr const char* kCurrentUnits = "A/s";
constexpr std::array<const char*, 4> kVelocityLabels = {"Max. Acceleration", "Max. Deceleration", "Max. Acceleration",
                                                        "Max. Deceleration"};
constexpr std::array<const char*, 3> kProfileLabels = {"Max. Velocity:", "Max. Acceleration:", "Max. Deceleration:"};

int CodeOf(const auto& table, int field, int configuration)
{
    return table[static_cast<std::size_t>(field)][static_cast<std::size_t>(configuration)];
}

}  // namespace

// ---- the shared base ----

CommandLimiterEditor::CommandLimiterEditor(kv_drive::COMDriveAdapter* adapter, qvx_drive::TransferManager* manager,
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
    return kLimiterClass;
}

bool CommandLimiterEditor::GetDouble(int field, double& value)
{
    if (field < 0 || field >= ReadableFields() || transferManager == nullptr)
        return false;
    transferManager->SetSelectEdited(kLimiterClass, 1);
    value = transferManager->GetValue(kLimiterClass, MapFieldToCode(field), ToDisplay(field, 1.0));
    return true;
}

bool CommandLimiterEditor::SetDouble(int field, double value)
{
    if (field < 0 || field >= WritableFields())
        return false;
    const double drive = FromDisplay(field, value);
    // A value that is not a number would pass any comparison with the bounds.
    if (!CheckValueInRange(field, std::isfinite(drive) ? drive : std::numeric_limits<double>::infinity()))
        return false;
    qvx_drive::CommandLimiter* limiter = GetLimiter();
    return limiter != nullptr && StoreRate(*limiter, field, drive);
}

// ---- current ----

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
    return row == 0 || row == 1 ? CodeOf(kRateCodes, row, m_configuration) : 0;
}

bool CurrentFDRLEditor::StoreRate(qvx_drive::CommandLimiter& limiter, int field, double value)
{
    if (limiter.GetKind() != qvx_drive::kLimiterCurrentFD)
        return false;
    auto& current = static_cast<qvx_drive::CurrentFDLimiter&>(limiter);
    if (field == 0)
        current.SetPositiveChangeLimit(value);
    else
        current.SetNegativeChangeLimit(value);
    return true;
}

// ---- velocity ----

VelocityFDRLEditor::VelocityFDRLEditor(kv_drive::COMDriveAdapter* adapter, qvx_drive::TransferManager* manager,
                                       int configuration)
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
    text = m_accelerationLabel;
    return true;
}

int VelocityFDRLEditor::MapFieldToCode(int field)
{
    return field >= 0 && field < 4 ? CodeOf(kRateCodes, field, m_configuration) : 0;
}

double VelocityFDRLEditor::ToDisplay(int, double value)
{
    qvx_drive::UnitConversionTable* table = GetUnitConversionTable();
    return table != nullptr ? table->ToUserUnits(kVelocityQuantity, value) : value;
}

double VelocityFDRLEditor::FromDisplay(int, double value)
{
    qvx_drive::UnitConversionTable* table = GetUnitConversionTable();
    return table != nullptr ? table->FromUserUnits(kVelocityQuantity, value) : value;
}

bool VelocityFDRLEditor::StoreRate(qvx_drive::CommandLimiter& limiter, int field, double value)
{
    if (limiter.GetKind() != qvx_drive::kLimiterVelocityFD)
        return false;
    auto& velocity = static_cast<qvx_drive::VelocityFDLimiter&>(limiter);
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

// ---- position ----

PositionSCLEditor::PositionSCLEditor(kv_drive::COMDriveAdapter* adapter, qvx_drive::TransferManager* manager,
                                     int configuration)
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
    return field >= 0 && field < 3 ? CodeOf(kProfileCodes, field, m_configuration) : 0;
}

double PositionSCLEditor::ToDisplay(int, double value)
{
    qvx_drive::UnitConversionTable* table = GetUnitConversionTable();
    const double user = table != nullptr ? table->ToUserUnits(kPositionQuantity, value) : value;
    return m_translation != nullptr ? m_translation->PositionRateToVelocity(m_translation->ToDrivePosition(user))
                                    : user;
}

double PositionSCLEditor::FromDisplay(int, double value)
{
    const double position = m_translation != nullptr
                                ? m_translation->ToDisplayPosition(m_translation->VelocityToPositionRate(value))
                                : value;
    qvx_drive::UnitConversionTable* table = GetUnitConversionTable();
    return table != nullptr ? table->FromUserUnits(kPositionQuantity, position) : position;
}

bool PositionSCLEditor::StoreRate(qvx_drive::CommandLimiter& limiter, int field, double value)
{
    if (limiter.GetKind() != qvx_drive::kLimiterPositionSC)
        return false;
    auto& profile = static_cast<qvx_drive::PositionSCLimiter&>(limiter);
    if (field == 0)
        profile.SetMaxVelocity(value);
    else if (field == 1)
        profile.SetMaxAcceleration(value);
    else
        profile.SetMaxDeceleration(value);
    return true;
}
