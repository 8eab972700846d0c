// A second server process on the virtual motion network, for the SynqNet end-to-end tests: it
// opens node 63 of controller 0 through the real address registry, prints the status, closes
// when a line arrives on its input, prints "closed" and ends at the end of its input.

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "platform/com/ComRuntime.h"
#include "platform/motionnet/VirtualController.h"
#include "server/link/SynqNetInterface.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SynqNetController.h"

int main()
{
    CoInitialize(nullptr);
    drivesim::DriveSimulator drive;
    auto controller = std::make_shared<drivesim::SynqNetController>();
    controller->AddNode(63, drive);
    qvx::motionnet::InstallVirtualController(0, controller);
    int status = 0;
    {
        CSynqNetInterface transport;
        std::printf("open %d\n", transport.InitializeComPort());
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
        status = transport.CloseComPort();
        std::printf("closed %d\n", status);
        std::fflush(stdout);
        while (std::getline(std::cin, line)) {
        }
    }
    qvx::motionnet::InstallVirtualController(0, nullptr);
    CoUninitialize();
    return status;
}
