#pragma once

// A channel editor of a serial port (RS-232 or RS-485): adds the port name as
// field 2 and the machine's port list, taken once per program run.

#include <string>
#include <vector>

#include "app/connection/SerialChannelEditor.h"

namespace qvx_host {
class RSChannel;
}

class RSChannelEditor : public SerialChannelEditor {
public:
    // Fails when the machine lists no serial port.
    bool Open() override;
    bool IsFieldEnabled(int field) override;
    bool GetString(int field, std::string& text) override;
    bool SetString(int field, const std::string& text) override;
    // Field 2: the ports, value = index in the list.
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    bool Apply() override;

    const std::vector<std::string>& GetPorts() const { return m_ports; }

protected:
    RSChannelEditor(int addressCode, int baudCode) : m_addressCode(addressCode), m_baudCode(baudCode) {}
    qvx_host::RSChannel* Port() const;
    // The first listed port (empty when none).
    std::string FirstPort() const;
    // The remembered port when it is listed, else the first port.
    void LoadPortFromProfile();
    // The kind's rate from the profile.
    virtual void LoadBaudFromProfile() = 0;

    std::vector<std::string> m_ports;
    int m_addressCode;
    int m_baudCode;
};
