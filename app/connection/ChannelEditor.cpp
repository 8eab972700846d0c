/*
 * Holds what the channel editors share: the serial port listing, the drive address as field 0, the
 * values kept in the profile and the parameter access to the drive. Open finds the adapter through
 * the editing services and keeps its connector, parameter interface and connection state.
 * ParameterDiffers and ChangeParameter work from that snapshot, so Open has to run before them.
 */
#include "app/connection/ChannelEditor.h"

#include "app/connection/COMDriveAdapter.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/texts/ConnectionTexts.h"
#include "platform/serial/SerialPortList.h"
#include "platform/ui/WinApp.h"

#include <utility>

namespace {

// Built on first use, so a probe can be installed even while other static objects are still being
// constructed.
ChannelEditor::PortProbe& InstalledProbe()
{
    static ChannelEditor::PortProbe probe;
    return probe;
}

ChannelEditor::ModeQuery& InstalledModeQuery()
{
    static ChannelEditor::ModeQuery query;
    return query;
}

}  // namespace

void ChannelEditor::SetPortProbe(PortProbe probe)
{
    InstalledProbe() = std::move(probe);
}

void ChannelEditor::SetEngineeringModeQuery(ModeQuery query)
{
    InstalledModeQuery() = std::move(query);
}

bool ChannelEditor::IsEngineeringMode()
{
    const ModeQuery& query = InstalledModeQuery();
    return query ? query() : false;
}

void ChannelEditor::ProbeComPorts(std::vector<std::string>& ports)
{
    ports.clear();
    // An installed probe replaces the system listing entirely: when it finds no ports, the list
    // stays empty.
    if (const PortProbe& probe = InstalledProbe()) {
        probe(ports);
        return;
    }
    for (const auto& entry : qvx::serial::ListOfferedSerialPorts())
        ports.push_back(entry.path);
}

bool ChannelEditor::Open()
{
    // Cleared first, so that reopening without an adapter leaves nothing from the previous time;
    // the result is true either way.
    m_connector = nullptr;
    m_params = nullptr;
    m_connected = 0;
    IEditingServices* services = GetEditingServices();
    IDriveAdapter* adapter = services != nullptr ? services->GetDriveAdapter() : nullptr;
    if (adapter != nullptr) {
        m_connector = adapter->GetDriveConnector();
        m_connector->SetChannel(m_channel);
        m_params = adapter->GetParamTransfer();
        m_connected = m_connector->IsConnected() ? 1 : 0;
    }
    return true;
}

bool ChannelEditor::IsFieldEnabled(int field)
{
    return field == 0;
}

bool ChannelEditor::GetInt(int field, int& value)
{
    if (field != 0)
        return false;
    value = m_address;
    return true;
}

bool ChannelEditor::SetInt(int field, int value)
{
    if (field != 0)
        return false;
    m_address = value;
    return true;
}

bool ChannelEditor::ReadFromDrive()
{
    return false;
}

bool ChannelEditor::HasStoredAddress()
{
    // The default -1 doubles as the mark for nothing remembered, so a miss also overwrites the
    // address held before.
    m_address = ProfileInt(ProfileKeyDriveAddress, -1);
    return m_address != -1;
}

bool ChannelEditor::ParameterDiffers(int code, int value)
{
    int held = 0;
    if (m_params == nullptr || !m_params->GetParameterValueInt(code, held))
        return true;
    return held != value;
}

bool ChannelEditor::ChangeParameter(int code, int value)
{
    if (m_params == nullptr)
        return true;
    int old = 0;
    const bool held = m_params->GetParameterValueInt(code, old);
    if (held && old == value)
        return true;
    // The write below carries only a code, so the model must take the value first. With 5 held and
    // 7 asked for, a refused write puts 5 back and returns false; if Open found no connection, 7
    // stays in the model and counts as success.
    m_params->SetParameterValueInt(code, value);
    if (m_connected == 0)
        return true;
    if (m_params->WriteParameterToDrive(code | kLinkWriteBit, true))
        return true;
    if (held)
        m_params->SetParameterValueInt(code, old);
    return false;
}

int ChannelEditor::ProfileInt(const char* entry, int fallback)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return fallback;
    return static_cast<int>(app->GetProfileInt(ConnectProfileSection, entry, fallback));
}

std::string ChannelEditor::ProfileString(const char* entry, const char* fallback)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return fallback;
    return app->GetProfileString(ConnectProfileSection, entry, fallback);
}

void ChannelEditor::WriteProfileInt(const char* entry, int value)
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(ConnectProfileSection, entry, value);
}

void ChannelEditor::WriteProfileString(const char* entry, const std::string& value)
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileString(ConnectProfileSection, entry, value.c_str());
}
