// The drive-access server's two builds: QVX_Pellix300.so (older motion-network library) and
// _QVX_Pellix300.so (newer), which register the same class. Whichever was registered last is
// the library the class loads, and its SynqNet connection opens the virtual controller with
// its own library's calls.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "interfaces/IPellix.h"
#include "platform/com/Com.h"
#include "platform/motionnet/VirtualController.h"
#include "platform/registry/RegKey.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SynqNetController.h"

namespace {

// Answers the command's exit code with its output discarded, or -1 when the shell did not exit
// normally, so a caller comparing with 0 treats both as failure.
int RunQuietly(const std::string& command)
{
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string InprocServer()
{
    CRegKey key;
    std::string value;
    if (key.Open(HKEY_CLASSES_ROOT, "CLSID\\{5D3A7C21-48E6-4F0B-9A4D-2E61C8B07F35}\\InprocServer32") != ERROR_SUCCESS ||
        key.QueryStringValue(nullptr, value) != ERROR_SUCCESS)
        return "<none>";
    return std::filesystem::path(value).filename().string();
}

class PellixBuilds : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = "/tmp/qvx-pellix-builds-XXXXXX";
        // mkdtemp overwrites the X characters in place, so folder_ is copied from the pattern only
        // afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        ::setenv("QVX_REGISTRY_DIR", folder_.c_str(), 1);
        ::setenv("QVX_COM_DIR", folder_.c_str(), 1);
        oldFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        CoInitialize(nullptr);
        // Runs as a child process and inherits the environment, so both variables must be set
        // before this.
        ASSERT_EQ(RunQuietly(std::string(QVX_PORTSIFT) + " /RegServer"), 0);
        // The servers' communication logs go into the test's folder.
        CRegKey settings;
        ASSERT_EQ(settings.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quivex\\Kavelin\\7.3"), ERROR_SUCCESS);
        ASSERT_EQ(settings.SetStringValue("App Path", folder_ + "/"), ERROR_SUCCESS);
    }
    void TearDown() override
    {
        qvx::motionnet::InstallVirtualController(0, nullptr);
        CoFreeUnusedLibraries();
        CoUninitialize();
        // Step out of the test's folder before it is deleted.
        std::filesystem::current_path(oldFolder_);
        ::unsetenv("QVX_REGISTRY_DIR");
        std::filesystem::remove_all(folder_);
    }

    // Opens a SynqNet connection through the registered class on a fresh virtual controller
    // and answers the controller that served it.
    std::shared_ptr<drivesim::SynqNetController> OpenSynqNet()
    {
        auto controller = std::make_shared<drivesim::SynqNetController>();
        controller->AddNode(63, drive_);
        // The controller has to be in place before InitComPort opens the connection. The shared
        // pointer lets the caller inspect it after the server object is gone.
        qvx::motionnet::InstallVirtualController(0, controller);
        CComPtr<IPellix> pellix;
        EXPECT_EQ(pellix.CoCreateInstance(u"QVX_Pellix300.Pellix.7_3_2"), S_OK);
        // ASSERT macros need a void function, so a failed creation is recorded above and the still
        // valid controller is returned for the caller to dereference.
        if (!pellix)
            return controller;
        // Starts at a value other than INTERFACE_OK, so a first call that never writes its result
        // fails the check.
        PELLIX_INTERFACE_ERRORS result = MAX_INTERFACE_ERROR;
        EXPECT_EQ(pellix->SetDriveCommunicationInterface(SYNQ_NET, &result), S_OK);
        EXPECT_EQ(result, INTERFACE_OK);
        EXPECT_EQ(pellix->InitComPort(&result), S_OK);
        EXPECT_EQ(result, INTERFACE_OK);
        LONG disconnected = 0;
        pellix->Disconnect(&disconnected);
        // Drop the last reference held here before asking COM to unload; otherwise the library
        // would still be in use when the next step registers the other build.
        pellix.Release();
        CoFreeUnusedLibraries();
        return controller;
    }

    std::string folder_;
    std::filesystem::path oldFolder_;
    drivesim::DriveSimulator drive_;
};

// Registers older, newer, then older again. The third step shows that the switch also works
// backwards, from "04.00" to "03.04", and is not just the newer build winning.
TEST_F(PellixBuilds, TheLibraryRegisteredLastServesTheClassWithItsOwnMotionLibrary)
{
    struct Step {
        const char* library;
        const char* fileName;
        qvx::motionnet::LibraryVariant variant;
        const char* version;
    } steps[] = {
        {QVX_PELLIX_OLDER, "QVX_Pellix300.so", qvx::motionnet::LibraryVariant::Older, "03.04"},
        {QVX_PELLIX_NEWER, "_QVX_Pellix300.so", qvx::motionnet::LibraryVariant::Newer, "04.00"},
        {QVX_PELLIX_OLDER, "QVX_Pellix300.so", qvx::motionnet::LibraryVariant::Older, "03.04"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.fileName);
        // A failed registration ends the test, since later checks would be looking at the previous
        // step's library.
        ASSERT_EQ(RunQuietly(std::string(QVX_REGSVR) + " " + s.library), 0);
        EXPECT_EQ(InprocServer(), s.fileName) << "registering one replaces the other's path";
        const auto controller = OpenSynqNet();
        EXPECT_EQ(controller->CreatedBy(), s.variant);
        EXPECT_EQ(controller->VersionAsked(), s.version);
    }
}

}  // namespace
