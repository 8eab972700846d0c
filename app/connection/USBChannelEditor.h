#pragma once

// The editor of a USB channel: address code 0, baud code 1, all eight serial
// rates (used only in the engineering mode; the link otherwise runs at
// 230400) and the device as field 2, chosen from the devices a scan found.
// Setting the address of a connected drive first asks whether another drive
// already answers at it.

#include <string>

#include "app/connection/SerialChannelEditor.h"

namespace qvx_host {
class USBChannel;
}

class USBChannelEditor : public SerialChannelEditor {
public:
    static constexpr int kUsbRate = 230400;
    static constexpr int kMaxDevices = 100;
    static constexpr char kAddressInUse[] = "The selected address is already in use.";

    bool Open() override;
    bool IsFieldEnabled(int field) override;
    // Field 0 of a connected drive: refused when a drive answers at the new
    // address.
    bool SetInt(int field, int value) override;
    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    // Field 2: the devices found.
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    // Address 63, 230400 baud, no device.
    bool Revert() override;
    bool Apply() override;
    bool ReadFromDrive() override;

    // Lists the USB devices: the connected one, or every device the server
    // finds, each connected in turn and named by its serial-number text. The
    // server's interface and the connector's channel are put back on every
    // way out; a failed server call is thrown (qvx::com::_com_error) after.
    void ScanDevices();
    // The held serial-number text, trimmed; "USB Device <n>" when empty.
    void ReadDeviceName(std::string& name, int device);
    // The identifier of the first device named `name`, -1 when none.
    int FindDeviceByName(const std::string& name) const;
    // The name of the device, false when it is not in the list.
    bool FindDeviceEntry(int device, std::string& name) const;

    const EnumEntries& GetDevices() const { return m_devices; }

private:
    qvx_host::USBChannel* Usb() const;
    void ScanAllDevices();

    EnumEntries m_devices;
};
