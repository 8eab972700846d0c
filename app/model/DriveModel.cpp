/*
 * Ties the sections of one drive model together: signals come from the control board and are
 * checked against the devices of the power stage, and calibrations are found for feedback and
 * command sources. A slot and a configuration lead to a source, the source to a device, and the
 * device to one of its sensors, whose calibration is the result. GetCommandCalibration enters that
 * path from the quantity of the command input, and both ApplyCommandCalibration overloads take
 * their units from what it returns.
 */
#include "app/model/DriveModel.h"

#include "app/model/Device.h"
#include "app/model/Sensor.h"
#include "app/units/Quantity.h"
#include "app/units/UnitDefinitions.h"
#include "app/units/UnitRegistry.h"

namespace qvx_drive {

namespace {

constexpr int kUnitCount = 12;
constexpr int kUnitCountPerSecond = 22;

// The unit's quantity in the registry, -1 when it is not registered.
int QuantityOfUnit(const Unit& unit)
{
    const UnitRegistry& registry = UnitRegistry::Instance();
    int unitId = -1;
    if (!registry.FindUnitId(unit, unitId))
        return -1;
    return registry.GetUnitDimension(unitId);
}

}  // namespace

DriveModel::DriveModel()
    : m_software(std::make_unique<SoftwareSection>()),
      m_control(std::make_unique<ControlSection>()),
      m_controlBoard(std::make_unique<ControlBoardSection>()),
      m_powerStage(std::make_unique<PowerStageSection>()),
      m_motion(std::make_unique<MotionSection>()),
      m_network(std::make_unique<NetworkSection>()),
      m_monitoring(std::make_unique<MonitoringSection>())
{
}

DriveModel::~DriveModel()
{
    // Left to the language, the members would go in reverse order of declaration, the command
    // calibrations first and the software section last.
    m_software.reset();
    m_control.reset();
    m_controlBoard.reset();
    m_powerStage.reset();
    m_motion.reset();
    m_network.reset();
    m_monitoring.reset();
    m_commandCalibrationA.reset();
    m_commandCalibrationB.reset();
}

void DriveModel::AssignSignalToDevice(Device& device, int32_t kind, int32_t index, bool add)
{
    ControlSignal* signal = m_controlBoard->GetBoard().FindSignal(kind, index);
    if (!signal)
        return;
    if (add)
        device.AddSignal(signal);
    else
        device.SetOwnSignal(signal);
}

bool DriveModel::CollectSignalConflicts(int32_t kind, int32_t index, std::vector<ControlSignal*>& out)
{
    const ControlSignal* signal = m_controlBoard->GetBoard().FindSignal(kind, index);
    if (!signal)
        return false;
    return m_powerStage->GetDevices().CollectConflicts(*signal, out);
}

bool DriveModel::IsSignalInUse(int32_t kind, int32_t index)
{
    const ControlSignal* signal = m_controlBoard->GetBoard().FindSignal(kind, index);
    if (!signal)
        return false;
    std::vector<ControlSignal*> scratch;
    // CollectConflicts answers true when nothing conflicts, hence the negation. The list is only
    // there because the call needs one.
    return !m_powerStage->GetDevices().CollectConflicts(*signal, scratch);
}

bool DriveModel::HasSignalConflict(Device& device)
{
    std::vector<ControlSignal*> used;
    device.GetUsedSignals(used);
    // Shared by all the calls below and never read; only the return value decides, and the first
    // conflict ends the search.
    std::vector<ControlSignal*> scratch;
    for (const ControlSignal* signal : used) {
        if (signal && !m_powerStage->GetDevices().CollectConflicts(*signal, scratch))
            return true;
    }
    return false;
}

int32_t DriveModel::GetCommandQuantity(int configuration) const
{
    const CommandConfiguration* command = m_control->GetDriveConfiguration().GetConfiguration(configuration);
    if (!command)
        return kQuantityNone;
    const SourceSlotInfo* tag = command->GetOption(kSlotCommandInput);
    return tag ? tag->quantity : kQuantityNone;
}

Device* DriveModel::FindSourceDevice(int slot, int configuration)
{
    const DriveConfigurationSettings& settings = m_control->GetDriveConfiguration();
    const ControlSource* source = nullptr;
    // Here 2 stands for the shared slots. Other numbers go through GetConfiguration, which gives
    // null outside 0 and 1, so source stays null and no device is looked up.
    if (configuration == 2) {
        source = settings.GetSource(slot);
    } else if (const CommandConfiguration* command = settings.GetConfiguration(configuration)) {
        source = command->GetSource(slot);
    }
    return source ? m_powerStage->GetDevices().FindDeviceForSource(*source, configuration) : nullptr;
}

Calibration* DriveModel::FindSourceCalibration(int slot, int configuration)
{
    Device* device = FindSourceDevice(slot, configuration);
    if (!device)
        return nullptr;
    // For these slots the first sensor is taken whatever it measures. Position and velocity need
    // the search below, because one device can carry sensors for both.
    if (slot != kSlotPositionFeedback && slot != kSlotVelocityFeedback) {
        Sensor* sensor = device->GetSensor(0);
        return sensor ? sensor->GetCalibration() : nullptr;
    }
    const bool position = slot == kSlotPositionFeedback;
    // A sensor matches on its input and on either of two outputs. For velocity feedback the input
    // must be kDimensionRate and the output kDimensionAngularVelocity or kDimensionVelocity; the
    // first match in sensor order is used.
    const int32_t input = position ? kDimensionCount : kDimensionRate;
    const int32_t outputA = position ? kDimensionAngle : kDimensionAngularVelocity;
    const int32_t outputB = position ? kDimensionLength : kDimensionVelocity;
    for (int i = 0; i < device->SensorCount(); ++i) {
        Sensor* sensor = device->GetSensor(i);
        if (sensor && sensor->GetInputQuantity() == input &&
            (sensor->GetOutputQuantity() == outputA || sensor->GetOutputQuantity() == outputB))
            return sensor->GetCalibration();
    }
    return nullptr;
}

double DriveModel::GetSourceScale(int slot, int configuration)
{
    const Calibration* calibration = FindSourceCalibration(slot, configuration);
    if (!calibration || !calibration->GetUnit(1))
        return 1.0;
    // Unit 1 is the calibration's output unit. If the calibration turns 1.0 into 2 and that unit
    // is worth 0.001 base units, the scale is 0.002.
    return Quantity(calibration->Apply(1.0, kCalibrationForward), *calibration->GetUnit(1)).GetBaseValue();
}

Calibration* DriveModel::GetCommandCalibration(int configuration)
{
    int slot = 0;
    // The command shares the calibration of the feedback with the same quantity, so the quantity
    // picks a shared feedback slot. The starting value 0 is never used, as the default case
    // returns.
    switch (GetCommandQuantity(configuration)) {
    case kQuantityCurrent:
        slot = kSlotCurrentFeedback;
        break;
    case kQuantityPosition:
        slot = kSlotPositionFeedback;
        break;
    case kQuantityVelocity:
        slot = kSlotVelocityFeedback;
        break;
    default:
        return nullptr;
    }
    const ControlSource* source = m_control->GetDriveConfiguration().GetSource(slot);
    // Anything but an interface input is served by a device, looked up through the shared slots
    // (configuration 2).
    if (!source || source->GetKind() != kSourceInterfaceInput)
        return FindSourceCalibration(slot, 2);

    const bool velocity = slot == kSlotVelocityFeedback;
    // Position and current commands get the same object, so a change made through one is seen
    // through the other. It is set up only once, so changes also last between calls.
    std::unique_ptr<LinearCalibration>& own = velocity ? m_commandCalibrationB : m_commandCalibrationA;
    if (!own) {
        own = std::make_unique<LinearCalibration>();
        const Unit* unit = UnitRegistry::Instance().GetUnit(velocity ? kUnitCountPerSecond : kUnitCount);
        // The same unit on both sides with gain 1 and offset 0 passes values through: 1000 counts
        // stay 1000 counts.
        own->SetUnit(0, unit);
        own->SetUnit(1, unit);
        own->SetGain(1.0);
        own->SetOffset(0.0);
    }
    return own.get();
}

bool DriveModel::ApplyCommandCalibration(int configuration, Calibration& calibration, const Unit& inputUnit)
{
    const Calibration* command = GetCommandCalibration(configuration);
    if (!command)
        return false;
    const Unit* commandOutput = command->GetUnit(1);
    const int quantity = commandOutput ? QuantityOfUnit(*commandOutput) : -1;
    calibration.SetUnit(0, &inputUnit);
    // The command's output unit is not taken over directly. Only its quantity is, and the registry
    // supplies the unit for that quantity, so the two units can differ.
    calibration.SetUnit(1, UnitRegistry::Instance().GetQuantityUnit(quantity));
    return true;
}

bool DriveModel::ApplyCommandCalibration(int configuration, Sensor& sensor, std::unique_ptr<Calibration> calibration,
                                         const Unit& inputUnit)
{
    // The null test has to precede the dereference. On failure the sensor is untouched and the
    // calibration passed in is destroyed with the parameter.
    if (!calibration || !ApplyCommandCalibration(configuration, *calibration, inputUnit))
        return false;
    // The call above succeeded for this configuration, so the command calibration exists and needs
    // no second null test.
    const Unit* commandOutput = GetCommandCalibration(configuration)->GetUnit(1);
    // SetUnit and SetOutputUnit are given quantity numbers here, not units; -1 stands for a unit
    // the registry does not know.
    sensor.SetUnit(QuantityOfUnit(inputUnit));
    sensor.SetOutputUnit(commandOutput ? QuantityOfUnit(*commandOutput) : -1);
    sensor.SetCalibration(std::move(calibration));
    return true;
}

}  // namespace qvx_drive
