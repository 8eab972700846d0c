#pragma once
// What the tests of the communication-only server share: a private registry with
// QVX_Ventrel300.so registered by the registration tool, and objects created through
// CoCreateInstance by the server's ProgIDs. Nothing here links the server's code.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "interfaces/IVentrel.h"
#include "platform/com/Com.h"

namespace ventrelclient {

inline int RunRegistrationTool(const std::string& args)
{
    const std::string command = std::string(QVX_REGSVR) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string MakeFolder(const char* stem)
{
    std::string pattern = std::string("/tmp/") + stem + "-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// A registry folder and a COM folder of the test's own, the server registered in it.
class VentrelClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = MakeFolder("qvx-ventrel");
        ASSERT_FALSE(folder_.empty());
        ::setenv("QVX_REGISTRY_DIR", folder_.c_str(), 1);
        CoInitialize(nullptr);
        ASSERT_EQ(RunRegistrationTool(QVX_VENTREL_SERVER), 0);
    }
    void TearDown() override
    {
        CoFreeUnusedLibraries();
        CoUninitialize();
        ::unsetenv("QVX_REGISTRY_DIR");
        std::filesystem::remove_all(folder_);
    }

    CComPtr<IVentrel> Create(const char16_t* progId = u"QVX_Ventrel300.Ventrel300.7_3")
    {
        CComPtr<IVentrel> ventrel;
        EXPECT_EQ(ventrel.CoCreateInstance(progId), S_OK);
        return ventrel;
    }

    std::string folder_;
};

}  // namespace ventrelclient
