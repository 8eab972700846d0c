#pragma once

// Automatic detection of a drive on the serial ports: ends with OK and the
// address, port and rate it found, or with Cancel. This minimal form finds
// nothing itself (it says so and offers only Cancel); it carries the three
// results a caller or a test gives it.

#include <string>

#include "platform/ui/Dialog.h"

class CScanForAmpDialog : public CDialog {
public:
    explicit CScanForAmpDialog(CWnd* parent = nullptr);

    void SetResults(std::string address, std::string port, std::string rate);
    const std::string& GetAddressText() const { return m_address; }
    const std::string& GetPortText() const { return m_port; }
    const std::string& GetBaudText() const { return m_rate; }
    bool HasResults() const { return m_found; }

    BOOL OnInitDialog() override;

private:
    std::string m_address;
    std::string m_port;
    std::string m_rate;
    bool m_found = false;
};
