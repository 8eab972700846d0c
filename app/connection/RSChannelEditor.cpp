/*
 * Adds the port to the serial editor and decides where the first values come from. Open lists the
 * ports, then takes the remembered settings or the drive's, with Revert as the last resort; the
 * derived class supplies the rate rules. The port name is kept in the channel object, not in the
 * editor.
 */
#include "app/connection/RSChannelEditor.h"

#include <algorithm>

#include "app/framework/texts/ConnectionTexts.h"
#include "app/model/host/RSChannel.h"

qvx_host::RSChannel* RSChannelEditor::Port() const
{
    // Null when m_channel is null or another kind of channel, so callers test the result before
    // using it.
    return dynamic_cast<qvx_host::RSChannel*>(m_channel);
}

std::string RSChannelEditor::FirstPort() const
{
    return m_ports.empty() ? std::string() : m_ports.front();
}

bool RSChannelEditor::Open()
{
    ChannelEditor::Open();
    // Listed once per program run: ports plugged in later are not offered.
    if (m_ports.empty())
        ProbeComPorts(m_ports);
    // The list is still empty here, so the next Open probes again.
    if (m_ports.empty())
        return false;
    if (HasStoredAddress()) {
        LoadPortFromProfile();
        LoadBaudFromProfile();
    } else if (!ReadFromDrive()) {
        Revert();
    }
    return true;
}

void RSChannelEditor::LoadPortFromProfile()
{
    qvx_host::RSChannel* port = Port();
    if (port == nullptr)
        return;
    const std::string first = FirstPort();
    const std::string remembered = ProfileString(ProfileKeySerialPort, first.c_str());
    // Names compare exactly, case included, as the serial transport opens them.
    const bool listed = std::find(m_ports.begin(), m_ports.end(), remembered) != m_ports.end();
    port->SetPortName(listed ? remembered : first);
}

bool RSChannelEditor::IsFieldEnabled(int field)
{
    return field >= 0 && field <= 2;
}

bool RSChannelEditor::GetString(int field, std::string& text)
{
    qvx_host::RSChannel* port = Port();
    if (field != 2 || port == nullptr)
        return false;
    text = port->GetPortName();
    return true;
}

bool RSChannelEditor::SetString(int field, const std::string& text)
{
    qvx_host::RSChannel* port = Port();
    if (field != 2 || port == nullptr)
        return false;
    // Taken as given: only LoadPortFromProfile compares a name with the list.
    port->SetPortName(text);
    return true;
}

bool RSChannelEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    if (field != 2)
        return SerialChannelEditor::GetEnumEntries(field, entries);
    entries.clear();
    for (size_t i = 0; i < m_ports.size(); ++i)
        entries.push_back({static_cast<int>(i), m_ports[i]});
    return true;
}

bool RSChannelEditor::Apply()
{
    // Must come first: when the change fails, the profile keeps the settings remembered before.
    if (!ChangeLinkSettings(m_addressCode, m_baudCode))
        return false;
    WriteProfileInt(ProfileKeyDriveAddress, m_address);
    if (qvx_host::RSChannel* port = Port())
        WriteProfileString(ProfileKeySerialPort, port->GetPortName());
    WriteProfileString(ProfileKeyBaudRate, BaudText());
    return true;
}
