/*
 * Edits the address, baud rate and device of a USB link and finds the devices to choose from. Open
 * fills the fields from the stored profile, else from the drive, else with the defaults; Apply
 * changes the link first and then stores the profile. ScanDevices rebuilds m_devices, the list
 * behind field 2 and both lookups, so a lookup is only as fresh as the last scan. The profile
 * remembers a device by name, which that list turns back into an index. A full scan borrows the
 * connector and the server's interface, so it runs only while disconnected.
 */
#include "app/connection/USBChannelEditor.h"

#include <array>
#include <cstdio>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/texts/ConnectionTexts.h"
#include "app/model/host/USBChannel.h"
#include "app/model/transfer/IDriveConnector.h"
#include "app/model/transfer/IParamTransfer.h"
#include "platform/com/ComError.h"

namespace {

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

qvx_host::USBChannel* USBChannelEditor::Usb() const
{
    return dynamic_cast<qvx_host::USBChannel*>(m_channel);
}

bool USBChannelEditor::Open()
{
    ChannelEditor::Open();
    if (HasStoredAddress()) {
        // The scan must come first, since the remembered name is looked up in its list; a device
        // not found gives index -1.
        ScanDevices();
        if (qvx_host::USBChannel* usb = Usb())
            usb->SetDeviceIndex(FindDeviceByName(ProfileString(ProfileKeyUsbDevice, "")));
        SetBaudRate(BaudRateOfText(ProfileString(ProfileKeyBaudRate, "921600"), SerialBaudRateEntryCount, kUsbRate));
    } else if (!ReadFromDrive()) {
        Revert();
    }
    // Outside the engineering mode the USB link always runs at one rate.
    if (!IsEngineeringMode())
        SetBaudRate(kUsbRate);
    return true;
}

bool USBChannelEditor::IsFieldEnabled(int)
{
    return true;
}

bool USBChannelEditor::SetInt(int field, int value)
{
    if (field != 0)
        return false;
    const int old = m_address;
    if (value == old)
        return true;
    m_address = value;
    if (m_connector == nullptr || !m_connector->IsConnected())
        return true;
    // The connector is pointed at the new address just for this probe. With 63 held and 5 entered,
    // an answer at 5 means another drive has it, so the entry falls back to 63 and fails; silence
    // keeps 5 in m_address while the connector returns to 63.
    m_connector->SetDriveAddress(value);
    const bool answered = m_params != nullptr && m_params->ReadParameterFromDrive(kRs232AddressCode, true);
    m_connector->SetDriveAddress(old);
    // The probe may have replaced the held address parameter with the other drive's, so the old
    // value is put back.
    if (m_params != nullptr)
        m_params->SetParameterValueInt(kRs232AddressCode, old);
    if (answered) {
        m_address = old;
        SetError(kAddressInUse);
        return false;
    }
    return true;
}

bool USBChannelEditor::GetEnum(int field, int& value)
{
    if (field != 2)
        return SerialChannelEditor::GetEnum(field, value);
    qvx_host::USBChannel* usb = Usb();
    if (usb == nullptr)
        return false;
    value = usb->GetDeviceIndex();
    return true;
}

bool USBChannelEditor::SetEnum(int field, int value)
{
    if (field != 2)
        return SerialChannelEditor::SetEnum(field, value);
    qvx_host::USBChannel* usb = Usb();
    if (usb == nullptr)
        return false;
    usb->SetDeviceIndex(value);
    return true;
}

bool USBChannelEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    if (field != 2)
        return SerialChannelEditor::GetEnumEntries(field, entries);
    entries = m_devices;
    return true;
}

bool USBChannelEditor::Revert()
{
    m_address = 63;
    SetBaudRate(kUsbRate);
    if (qvx_host::USBChannel* usb = Usb())
        usb->SetDeviceIndex(-1);
    return true;
}

bool USBChannelEditor::ReadFromDrive()
{
    if (m_params == nullptr)
        return false;
    int address = m_address;
    if (m_params->GetParameterValueInt(kRs232AddressCode, address))
        m_address = address;
    int code = -1;
    m_params->GetParameterValueInt(kRs232BaudCode, code);
    SetBaudRate(BaudRateOfCode(code, kUsbRate));
    m_params->ReadParameterFromDrive(kSerialNumberTextCode, true);
    std::string text;
    m_params->GetParameterString(kSerialNumberTextCode, text);
    if (!text.empty()) {
        if (qvx_host::USBChannel* usb = Usb())
            usb->SetDeviceIndex(FindDeviceByName(text));
    }
    ScanDevices();
    return true;
}

bool USBChannelEditor::Apply()
{
    // A refused link change returns before the profile is touched, so the stored settings stay as
    // they were.
    if (!ChangeLinkSettings(kRs232AddressCode, kRs232BaudCode))
        return false;
    WriteProfileInt(ProfileKeyDriveAddress, m_address);
    WriteProfileString(ProfileKeyBaudRate, BaudText());
    std::string device;
    if (qvx_host::USBChannel* usb = Usb()) {
        // A device missing from the list has no name to store, so the earlier profile entry stays.
        if (FindDeviceEntry(usb->GetDeviceIndex(), device))
            WriteProfileString(ProfileKeyUsbDevice, device);
    }
    return true;
}

void USBChannelEditor::ScanDevices()
{
    m_devices.clear();
    if (m_connector == nullptr)
        return;
    // A connected link lists just its own device, because a full scan would switch the channel and
    // disconnect the drive.
    if (m_connector->IsConnected()) {
        qvx_host::USBChannel* usb = Usb();
        const int device = usb != nullptr ? usb->GetDeviceIndex() : 0;
        std::string name;
        ReadDeviceName(name, device);
        m_devices.push_back({device, name});
        return;
    }
    ScanAllDevices();
}

// Needs a connector, which ScanDevices has checked. Without editing services or a server object
// the list stays empty and nothing is thrown.
void USBChannelEditor::ScanAllDevices()
{
    IEditingServices* services = GetEditingServices();
    CComPtr<IPellix> pellix;
    if (services != nullptr)
        services->GetPellix(pellix);
    if (!pellix)
        return;
    const auto check = [](HRESULT hr) { qvx::com::ThrowIfFailed(hr, IID_IPellix); };

    PELLIX_COMMUNICATION_INTERFACES remembered = RS_232;
    PELLIX_INTERFACE_ERRORS error = INTERFACE_OK;
    // The interface is remembered before the try block: if this call fails nothing has been
    // switched, so there is nothing to restore.
    check(pellix->GetDriveCommunicationInterface(&remembered, &error));

    // The scan's channel lives only as long as the scan: whatever happens,
    // the server goes back to its interface and the connector lets go of it.
    qvx_host::USBChannel scanChannel;
    const auto restore = [&]() {
        PELLIX_INTERFACE_ERRORS ignored = INTERFACE_OK;
        pellix->SetDriveCommunicationInterface(remembered, &ignored);
        m_connector->SetChannel(nullptr);
    };
    try {
        check(pellix->SetDriveCommunicationInterface(USB, &error));
        std::array<ULONG, kMaxDevices> identifiers{};
        LONG count = 0;
        check(pellix->GetNetworkDevices(kMaxDevices, &count, identifiers.data(), &error));
        // The count is brought into the range of the identifier array: -1 becomes 0 and 120
        // becomes 100.
        if (count < 0)
            count = 0;
        if (count > kMaxDevices)
            count = kMaxDevices;

        if (qvx_host::USBChannel* usb = Usb())
            scanChannel.SetBaudRate(usb->GetBaudRate());
        m_connector->SetChannel(&scanChannel);
        m_connector->SetDriveAddress(m_address);
        for (LONG i = 0; i < count; ++i) {
            const int device = static_cast<int>(identifiers[static_cast<size_t>(i)]);
            scanChannel.SetDeviceIndex(device);
            // A device that cannot be connected is left out of the list and the scan goes on.
            if (!m_connector->ApplyChannel() || !m_connector->Connect())
                continue;
            // ReadDeviceName looks only at the held text, so the text is read from this device
            // first.
            if (m_params != nullptr)
                m_params->ReadParameterFromDrive(kSerialNumberTextCode, true);
            std::string name;
            ReadDeviceName(name, device);
            m_devices.push_back({device, name});
            m_connector->Disconnect();
        }
    } catch (...) {
        // restore may throw as well; the inner catch keeps that from replacing the exception being
        // rethrown.
        try {
            restore();
        } catch (...) {
            // The scan's own failure is the one reported.
        }
        throw;
    }
    // The restore's own failure is reported like any other server call's.
    PELLIX_INTERFACE_ERRORS restored = INTERFACE_OK;
    // The connector lets go before the call that can throw, because scanChannel is destroyed on
    // leaving and must not stay attached.
    m_connector->SetChannel(nullptr);
    check(pellix->SetDriveCommunicationInterface(remembered, &restored));
}

void USBChannelEditor::ReadDeviceName(std::string& name, int device)
{
    std::string text;
    if (m_params != nullptr)
        m_params->GetParameterString(kSerialNumberTextCode, text);
    name = Trimmed(text);
    if (name.empty()) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "USB Device %d", device);
        name = buffer;
    }
}

int USBChannelEditor::FindDeviceByName(const std::string& name) const
{
    for (const EnumEntry& entry : m_devices) {
        if (entry.text == name)
            return entry.value;
    }
    return -1;
}

bool USBChannelEditor::FindDeviceEntry(int device, std::string& name) const
{
    for (const EnumEntry& entry : m_devices) {
        if (entry.value == device) {
            name = entry.text;
            return true;
        }
    }
    return false;
}
