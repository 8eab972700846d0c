#pragma once
// Lists the serial ports of the machine without opening any of them.

#include <string>
#include <vector>

namespace qvx::serial {

struct SerialPortEntry {
    std::string path;         // device path, e.g. /dev/ttyUSB0
    std::string description;  // the /dev/serial/by-id name when there is one
};

// Serial devices under `devDir` (ttyS*, ttyUSB*, ttyACM*, ttyAMA*, rfcomm*)
// plus the targets of `devDir`/serial/by-id, in natural order. A ttyS*
// whose `sysClassTty`/<name>/type reads 0 (no UART behind it) is left out.
std::vector<SerialPortEntry> ListSerialPorts(const std::string& devDir = "/dev",
                                             const std::string& sysClassTty = "/sys/class/tty");

// The ports the program offers: ListSerialPorts() followed by the paths named
// in the variable QVX_EXTRA_SERIAL_PORTS (separated by ':'; a simulated
// drive's published pty, for instance). A named path that does not exist is
// left out, and no path is listed twice.
std::vector<SerialPortEntry> ListOfferedSerialPorts();
// The same over a device tree given as for ListSerialPorts (test fixtures).
std::vector<SerialPortEntry> ListOfferedSerialPorts(const std::string& devDir, const std::string& sysClassTty);

}  // namespace qvx::serial
