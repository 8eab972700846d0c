// The drive simulator program tried over USB as a user of scripts/run
// --link usb tries it: the program publishes its pty under a link, the
// environment names that link as the one USB adapter
// (QVX_VIRTUAL_USB_ADAPTERS), and the drive-access server, registered and
// created as the program creates it, finds the adapter, connects through it
// and reads the simulated drive.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "interfaces/IPellix.h"
#include "platform/com/Com.h"
#include "platform/com/TextConversion.h"
#include "platform/registry/RegKey.h"

extern char** environ;

namespace {
namespace usb_program_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr ULONG kLocation = 0x01000011;
// The control board's serial number text, and the one the simulator's
// drive has.
constexpr LONG kSerialNumberText = 0x230011;
constexpr const char* kSimulatorSerialNumber = "48213-00771";

int Register(const std::string& library)
{
    const std::string command = std::string(QVX_REGSVR) + " " + library + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Utf8(const CComBSTR& text)
{
    std::string out;
    for (unsigned i = 0; i < text.Length(); ++i)
        out.push_back(static_cast<char>(text.m_str[i]));
    return out;
}

class UsbProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        char dir[] = "/tmp/qvxusbXXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        folder_ = dir;
        ::setenv("QVX_REGISTRY_DIR", folder_.c_str(), 1);
        CoInitialize(nullptr);
        ASSERT_EQ(Register(QVX_PELLIX_SERVER), 0);
        CRegKey settings;
        ASSERT_EQ(settings.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quivex\\Kavelin\\7.3"), ERROR_SUCCESS);
        ASSERT_EQ(settings.SetStringValue("App Path", folder_ + "/"), ERROR_SUCCESS);

        // The simulator program as scripts/run starts it, its pty behind a
        // link of the test's own.
        link_ = folder_ + "/drivesim-pty";
        const std::string out = folder_ + "/drivesim.out";
        std::vector<std::string> args = {QVX_DRIVESIM, "--link", link_};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int spawned = posix_spawn(&simulator_, QVX_DRIVESIM, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0);
        // Its link appears once its pty is served (bounded, not timed).
        for (int i = 0; i < 400 && !fs::is_symlink(link_); ++i)
            std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(fs::is_symlink(link_)) << "the simulator published no pty";

        // What scripts/run --link usb exports: one adapter whose byte
        // stream is the simulator's pty, under the description the drive's
        // USB port reports.
        const std::string adapter = "QX Servo Drive|SIM0001|" + std::to_string(kLocation) + "|" + link_;
        ::setenv("QVX_VIRTUAL_USB_ADAPTERS", adapter.c_str(), 1);
    }
    void TearDown() override
    {
        CoFreeUnusedLibraries();
        CoUninitialize();
        if (simulator_ > 0) {
            ::kill(simulator_, SIGTERM);
            int status = 0;
            ::waitpid(simulator_, &status, 0);
        }
        ::unsetenv("QVX_VIRTUAL_USB_ADAPTERS");
        ::unsetenv("QVX_REGISTRY_DIR");
        fs::remove_all(folder_);
    }

    std::string folder_;
    std::string link_;
    pid_t simulator_ = 0;
};

TEST_F(UsbProgram, TheServerConnectsOverUsbToTheSimulatorProgramNamedByTheEnvironment)
{
    CComPtr<IPellix> pellix;
    ASSERT_EQ(pellix.CoCreateInstance(u"QVX_Pellix300.Pellix.7_3_2"), S_OK);
    PELLIX_INTERFACE_ERRORS error = COULD_NOT_CONNECT_TO_DRIVE;
    ASSERT_EQ(pellix->SetDriveCommunicationInterface(USB, &error), S_OK);
    ASSERT_EQ(error, INTERFACE_OK);

    // The one adapter the environment names is the one the server lists.
    ULONG devices[4] = {};
    LONG count = 0;
    ASSERT_EQ(pellix->GetNetworkDevices(4, &count, devices, &error), S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(devices[0], kLocation);

    ASSERT_EQ(pellix->SetBaudRate(CComBSTR(u"921600"), &error), S_OK);
    ASSERT_EQ(error, INTERFACE_OK);
    ASSERT_EQ(pellix->SetComPort(CComBSTR(qvx::com::utf8ToUtf16(std::to_string(kLocation)).c_str()), &error), S_OK);
    ASSERT_EQ(error, INTERFACE_OK);
    ASSERT_EQ(pellix->InitComPort(&error), S_OK);
    ASSERT_EQ(error, INTERFACE_OK);
    ASSERT_EQ(pellix->AttemptToConnect(), S_OK);
    LONG connected = 0;
    ASSERT_EQ(pellix->GetConnectionStatus(&connected), S_OK);
    ASSERT_NE(connected, 0);

    // What crossed the adapter is the simulator program's drive.
    ULONG handle = 0, status = 0, sent = 0;
    LONG queued = 0;
    ASSERT_EQ(pellix->ReadParameterVerifiedFromDrive(kSerialNumberText, &handle, &queued), S_OK);
    ASSERT_EQ(queued, 1);
    ASSERT_EQ(pellix->MessageVerifiedSentStatus(handle, &status, 20000, &sent), S_OK);
    EXPECT_EQ(sent, 1u);
    CComBSTR serial;
    PARAMETER_ERRORS perror = OUT_OF_RANGE;
    ASSERT_EQ(pellix->GetParameterString(kSerialNumberText, &serial, &perror), S_OK);
    EXPECT_EQ(perror, PARAMETER_OK);
    EXPECT_EQ(Utf8(serial), kSimulatorSerialNumber);
    LONG result = 0;
    pellix->Disconnect(&result);
}

}  // namespace usb_program_test
}  // namespace
