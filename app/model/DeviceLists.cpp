/*
 * Finds, adds and removes devices by the signal they sit on, in three lists that own them. A
 * source is first translated to a signal kind and index, a drive-configuration function straight
 * to a signal, and the list is then searched in order, the first match winning. Removal of a
 * single device goes through TakeOut, which hands ownership to its caller: AddDevice parks the
 * device in m_displaced, RemoveDeviceUsingSignalOf passes it on and RemoveDeviceForSource lets it
 * be destroyed.
 */
#include "app/model/DeviceLists.h"

#include <algorithm>

namespace qvx_drive {

namespace {

constexpr int32_t kAnyIndex = -1;

// The signal kind that serves a source kind (none when nothing does).
int32_t SignalKindForSource(int32_t sourceKind)
{
    switch (sourceKind) {
    case kSourceAnalogInput:
        return kSignalAnalogInput;
    case kSourceAuxiliaryEncoder:
    case kSourceMotorFeedback:
        return kSignalEncoderInput;
    case kSourceHallSensors:
        return kSignalCommutationInput;
    case kSourceCurrentSense:
        return kSignalCurrentSense;
    case kSourcePwmAndDirection:
        return kSignalPWMInput;
    case kSourceStepAndDirection:
        return kSignalStepAndDirInput;
    default:
        return kSignalNone;
    }
}

// Only analog input sources carry their own index over; the two encoder sources have fixed inputs,
// and the rest match a signal of any index.
int32_t SignalIndexForSource(const ControlSource& source)
{
    switch (source.GetKind()) {
    case kSourceAnalogInput:
        return source.GetIndex();
    case kSourceAuxiliaryEncoder:
        return 1;
    case kSourceMotorFeedback:
        return 0;
    default:
        return kAnyIndex;
    }
}

}  // namespace

DeviceLists::~DeviceLists() = default;

const std::vector<std::unique_ptr<Device>>& DeviceLists::GetDevices(int list) const
{
    static const std::vector<std::unique_ptr<Device>> kNone;
    return IsList(list) ? m_lists[static_cast<std::size_t>(list)] : kNone;
}

Device* DeviceLists::FindDeviceForSource(const ControlSource& source, int list) const
{
    if (!IsList(list))
        return nullptr;
    const int32_t kind = SignalKindForSource(source.GetKind());
    const int32_t index = SignalIndexForSource(source);
    for (const auto& device : m_lists[static_cast<std::size_t>(list)]) {
        if (device->SensorCount() == 0)
            continue;
        const ControlSignal* signal = device->GetSignal();
        if (signal) {
            // A PWM source is also served by a device on a kSignalPWMDirInput signal.
            const bool kindMatches =
                signal->GetKind() == kind || (kind == kSignalPWMInput && signal->GetKind() == kSignalPWMDirInput);
            if (kindMatches && (index == kAnyIndex || signal->GetIndex() == index))
                return device.get();
        }
        // Used signals are consulted only for sources with a definite index. An auxiliary encoder
        // source, for example, also finds a device whose main signal is something else but which
        // uses encoder input 1.
        if (index != kAnyIndex && device->IsSignalUsed(kind, index))
            return device.get();
    }
    return nullptr;
}

Device* DeviceLists::FindDeviceUsingSignal(int32_t kind, int32_t index, int list) const
{
    if (!IsList(list))
        return nullptr;
    for (const auto& device : m_lists[static_cast<std::size_t>(list)]) {
        const ControlSignal* signal = device->GetSignal();
        // GetSignal is null only when the available list is empty too, and IsSignalUsed would then
        // find nothing either.
        if (!signal)
            continue;
        if ((signal->GetKind() == kind && signal->GetIndex() == index) || device->IsSignalUsed(kind, index))
            return device.get();
    }
    return nullptr;
}

Device* DeviceLists::FindDeviceUsingSignal(const ControlSignal* signal, int list) const
{
    return signal ? FindDeviceUsingSignal(signal->GetKind(), signal->GetIndex(), list) : nullptr;
}

Device* DeviceLists::FindDeviceForFunction(int function) const
{
    // Where a range covers several signals, its start is subtracted to get the index: function 4
    // becomes encoder input 1 and function 15 analog output 1. Functions 7 to 12 share extender
    // bus 0, and 5 and 6 match no case.
    if (function >= 0 && function <= 2)
        return FindDeviceUsingSignal(kSignalCaptureInput, function, 2);
    if (function == 3 || function == 4)
        return FindDeviceUsingSignal(kSignalEncoderInput, function - 3, 2);
    if (function >= 7 && function <= 12)
        return FindDeviceUsingSignal(kSignalExtenderBus, 0, 2);
    if (function == 13)
        return FindDeviceUsingSignal(kSignalThermistorInput, 0, 2);
    if (function == 14 || function == 15)
        return FindDeviceUsingSignal(kSignalAnalogOutput, function - 14, 2);
    if (function == 16)
        return FindDeviceUsingSignal(kSignalEncoderOutput, 0, 2);
    return nullptr;
}

// `list` must be valid, as it is not checked here; the callers see to that.
std::unique_ptr<Device> DeviceLists::TakeOut(const Device* device, int list)
{
    auto& devices = m_lists[static_cast<std::size_t>(list)];
    auto found = std::find_if(devices.begin(), devices.end(), [&](const auto& d) { return d.get() == device; });
    if (found == devices.end())
        return nullptr;
    // Ownership is moved out before the erase, which would otherwise destroy the device.
    std::unique_ptr<Device> taken = std::move(*found);
    devices.erase(found);
    return taken;
}

Device* DeviceLists::AddDevice(std::unique_ptr<Device> device, int list)
{
    if (!device)
        return nullptr;
    // The raw pointer is taken now because `device` is empty after the moves below.
    Device* added = device.get();
    if (!IsList(list)) {
        m_displaced.push_back(std::move(device));
        return nullptr;
    }
    // The search comes before the append, or it could find the new device itself. A device without
    // a signal displaces nothing.
    if (Device* previous = FindDeviceUsingSignal(added->GetSignal(), list)) {
        if (std::unique_ptr<Device> taken = TakeOut(previous, list))
            m_displaced.push_back(std::move(taken));
    }
    m_lists[static_cast<std::size_t>(list)].push_back(std::move(device));
    return added;
}

std::unique_ptr<Device> DeviceLists::RemoveDeviceUsingSignalOf(const Device* device, int list)
{
    if (!device || !IsList(list))
        return nullptr;
    Device* user = FindDeviceUsingSignal(device->GetSignal(), list);
    return user ? TakeOut(user, list) : nullptr;
}

void DeviceLists::RemoveDeviceForSource(const ControlSource& source)
{
    // The serving device itself leaves the list before it is destroyed: a
    // device earlier in the list on the same signal stays where it is, and
    // the list never holds a destroyed device.
    for (int list = 0; list < kListCount; ++list) {
        if (Device* device = FindDeviceForSource(source, list))
            TakeOut(device, list);
    }
}

std::vector<std::unique_ptr<Device>> DeviceLists::RemoveDevicesOfKind(int list, int32_t kind)
{
    std::vector<std::unique_ptr<Device>> removed;
    if (!IsList(list))
        return removed;
    auto& devices = m_lists[static_cast<std::size_t>(list)];
    for (auto it = devices.begin(); it != devices.end();) {
        if ((*it)->GetKind() == kind) {
            removed.push_back(std::move(*it));
            // erase returns the next element, so `it` is advanced only in the other branch;
            // advancing here too would skip a device.
            it = devices.erase(it);
        } else {
            ++it;
        }
    }
    return removed;
}

bool DeviceLists::CollectConflicts(const ControlSignal& signal, std::vector<ControlSignal*>& out) const
{
    bool none = true;
    for (const auto& devices : m_lists) {
        for (const auto& device : devices) {
            ControlSignal* conflict = device->FindConflictingSignal(signal);
            if (conflict && conflict != &signal) {
                // out is not cleared first, and a signal that conflicts through two devices is
                // entered twice.
                out.push_back(conflict);
                none = false;
            }
        }
    }
    return none;
}

}  // namespace qvx_drive
