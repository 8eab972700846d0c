#pragma once

#include "app/model/ControlSource.h"
#include "app/model/Device.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace qvx_drive {

// The devices of one drive model in three lists: 0 and 1 those of command
// configurations 0 and 1, 2 those the drive shares. The lists own their
// devices; a device that AddDevice displaces is kept alive until the lists
// are destroyed, so no pointer to it dangles.
class DeviceLists {
public:
    static constexpr int kListCount = 3;

    DeviceLists() = default;
    DeviceLists(const DeviceLists&) = delete;
    DeviceLists& operator=(const DeviceLists&) = delete;
    ~DeviceLists();

    // The list's devices in order; empty for a number outside 0 to 2.
    const std::vector<std::unique_ptr<Device>>& GetDevices(int list) const;

    // The first device of the list, with sensors, that serves the source: its
    // signal is of the kind (and index) that serves the source kind, or it
    // uses that signal. Null when none does.
    Device* FindDeviceForSource(const ControlSource& source, int list) const;
    // The first device of the list with a signal of the signal's kind and
    // index, or that uses one.
    Device* FindDeviceUsingSignal(const ControlSignal* signal, int list) const;
    // The device of list 2 on the signal that the drive-configuration
    // function (0 to 16) needs; null for functions without a signal.
    Device* FindDeviceForFunction(int function) const;

    // Takes the device that uses the new device's signal out of the list (it
    // stays alive until the lists end), then appends the new device. A list
    // number outside 0 to 2 keeps the device out of every list.
    Device* AddDevice(std::unique_ptr<Device> device, int list);
    // Takes the device that uses the same signal as `device` out of the list
    // and hands it to the caller; null when none does.
    std::unique_ptr<Device> RemoveDeviceUsingSignalOf(const Device* device, int list);
    // In each list, the device that serves the source is taken out and
    // destroyed.
    void RemoveDeviceForSource(const ControlSource& source);
    // Takes every device of the kind out of the list and hands them to the
    // caller.
    std::vector<std::unique_ptr<Device>> RemoveDevicesOfKind(int list, int32_t kind);

    // Appends to out, for every device of the three lists, the signal that
    // conflicts with `signal` (other than `signal` itself); true when none
    // does.
    bool CollectConflicts(const ControlSignal& signal, std::vector<ControlSignal*>& out) const;

private:
    static bool IsList(int list) { return list >= 0 && list < kListCount; }
    Device* FindDeviceUsingSignal(int32_t kind, int32_t index, int list) const;
    std::unique_ptr<Device> TakeOut(const Device* device, int list);

    std::array<std::vector<std::unique_ptr<Device>>, kListCount> m_lists;
    std::vector<std::unique_ptr<Device>> m_displaced;
};

}  // namespace qvx_drive
