#pragma once
// The fake server as the drive search meets it: ports it cannot open
// (SetComPort answers 7), rates a port refuses (SetBaudRate answers 8) and,
// where asked for, one drive that answers a connection attempt at its port,
// rate and address. The table follows the calls on whatever thread makes
// them; a hook may hold up each connection attempt.

#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "FakePellix.h"

namespace scan_test {

struct DriveAt {
    std::string port;
    std::string baud;
    int address = 0;
};

class ScanDriveTable {
public:
    std::set<std::string> closedPorts;
    std::set<std::string> refusedRates;
    std::optional<DriveAt> drive;
    // Runs on the caller's thread at each AttemptToConnect.
    std::function<void()> onAttempt;

    void Install(FakePellix& fake)
    {
        fake.SetResult("GetConnectionStatus", 0);
        fake.OnCall("SetComPort", [this, &fake](const FakePellix::Call& call) {
            std::lock_guard guard(m_lock);
            m_port = Quoted(call.text);
            fake.SetResult("SetComPort", closedPorts.count(m_port) != 0 ? UNABLE_TO_OPEN_COMM_PORT : INTERFACE_OK);
        });
        fake.OnCall("SetBaudRate", [this, &fake](const FakePellix::Call& call) {
            std::lock_guard guard(m_lock);
            m_baud = Quoted(call.text);
            fake.SetResult("SetBaudRate",
                           refusedRates.count(m_baud) != 0 ? CONFIGURING_SERIAL_PORT_FAILED : INTERFACE_OK);
        });
        fake.OnCall("SetDriveAddress", [this](const FakePellix::Call& call) {
            std::lock_guard guard(m_lock);
            m_address = std::stoi(call.text.substr(call.text.find('(') + 1));
        });
        fake.OnCall("AttemptToConnect", [this](const FakePellix::Call&) {
            if (onAttempt)
                onAttempt();
        });
        fake.OnCall("GetConnectionStatus", [this, &fake](const FakePellix::Call&) {
            std::lock_guard guard(m_lock);
            const bool answers = drive && drive->port == m_port && drive->baud == m_baud && drive->address == m_address;
            fake.SetResult("GetConnectionStatus", answers ? 1 : 0);
        });
    }

private:
    static std::string Quoted(const std::string& text)
    {
        const auto open = text.find('"');
        const auto close = text.rfind('"');
        return open == std::string::npos || close <= open ? std::string() : text.substr(open + 1, close - open - 1);
    }

    std::mutex m_lock;
    std::string m_port;
    std::string m_baud;
    int m_address = 0;
};

}  // namespace scan_test
