/*
 * Runs the port listing on a throwaway device directory and sysfs tree made of plain files, so the
 * result does not depend on the machine's own ports. The test fills both trees, then compares
 * names, order and descriptions. A missing device directory must give an empty list.
 */
#include "platform/serial/SerialPortList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(SerialPortList, ListsDevicesInNaturalOrderWithByIdNames)
{
    const fs::path root = fs::temp_directory_path() / ("qvx_ports_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path dev = root / "dev";
    const fs::path sys = root / "sys";
    fs::create_directories(dev / "serial" / "by-id");
    for (const char* name :
         {"ttyS0", "ttyS1", "ttyS10", "ttyUSB0", "ttyACM10", "ttyACM2", "tty0", "ttySfoo", "console"})
        std::ofstream(dev / name);
    // ttyS1 has no UART behind it; ttyS10 has no sysfs entry at all.
    for (const auto& [name, type] : {std::pair{"ttyS0", "4"}, std::pair{"ttyS1", "0"}}) {
        fs::create_directories(sys / name);
        std::ofstream(sys / name / "type") << type << "\n";
    }
    // The target is resolved from the link's own directory, so two steps up lead to dev/ttyUSB0.
    fs::create_directory_symlink("../../ttyUSB0", dev / "serial" / "by-id" / "usb-Maker_Adapter_A1-if00-port0");

    const auto ports = qvx::serial::ListSerialPorts(dev.string(), sys.string());
    std::vector<std::string> paths;
    for (const auto& p : ports)
        paths.push_back(fs::path(p.path).lexically_relative(dev).string());
    // Numbers compare by value, so 2 comes before 10; ttyS1 drops out for its type 0, while ttyS10
    // stays.
    EXPECT_EQ(paths, (std::vector<std::string>{"ttyACM2", "ttyACM10", "ttyS0", "ttyS10", "ttyUSB0"}));
    ASSERT_EQ(ports.size(), 5u);
    EXPECT_EQ(ports[4].description, "usb-Maker_Adapter_A1-if00-port0");
    EXPECT_EQ(ports[0].description, "");

    EXPECT_TRUE(qvx::serial::ListSerialPorts((root / "missing").string(), sys.string()).empty());
    fs::remove_all(root);
}

}  // namespace
