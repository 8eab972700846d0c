/*
 * Surrounds a channel editor with a private world for one test. SetUp redirects the registry
 * folder, builds the application, the fake server and the adapter over it, and installs the port
 * probe and mode query in ChannelEditor. A test then plants server values with Hold and profile
 * entries with Remember, lets the editor run, and reads the outcome from the fake's recorded calls
 * or with Remembered. TearDown takes it all apart again, and the pair can be called repeatedly
 * within one test to start afresh.
 */
#pragma once
// What the channel editor and pane tests share: one QApplication, a profile
// of their own (a temporary registry folder), an application object that
// owns it, editing services that hand out a real drive adapter over the fake
// server, and the six channel descriptors.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AdapterServices.h"
#include "FakePellix.h"
#include "VirtualDriveClock.h"
#include "app/connection/COMDriveAdapter.h"
#include "app/connection/ChannelEditor.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/texts/ConnectionTexts.h"
#include "app/model/host/CANChannel.h"
#include "app/model/host/EthernetChannel.h"
#include "app/model/host/RS232Channel.h"
#include "app/model/host/RS485Channel.h"
#include "app/model/host/SynqNetChannel.h"
#include "app/model/host/USBChannel.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/WinApp.h"

namespace channel_test {

class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv for its whole life, so they must be
        // static and not locals of SetUp.
        static int argc = 1;
        static char name[] = "channel_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};

// As an inline variable this is initialised once for the program, however many sources include the
// header, and before the tests run. The framework takes ownership of the environment.
inline ::testing::Environment* const kQtApp = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

// The application as the editors see it: a server and, when asked for, the
// adapter over it.
using AdapterServices = test_services::InstalledAdapterServices;

// The parameter code and value of a recorded "Name(code, value)" call.
inline bool CodeAndValue(const std::string& text, long long& code, long long& value)
{
    // Reads "SetParameterValueInt(1, 3)" as code 1 and value 3. Text without a parenthesis or
    // without two decimal numbers gives false, and the outputs are then not to be used.
    const auto open = text.find('(');
    return open != std::string::npos && std::sscanf(text.c_str() + open + 1, "%lld, %lld", &code, &value) == 2;
}

class ChannelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The old value is copied into a string because the pointer from getenv may not survive
        // the setenv below.
        if (const char* old = std::getenv("QVX_REGISTRY_DIR")) {
            previous = old;
            hadPrevious = true;
        }
        setenv("QVX_REGISTRY_DIR", folder.path().toLocal8Bit().constData(), 1);
        app = std::make_unique<CWinApp>("Kavelin");
        app->SetRegistryKey("Quivex");
        // The temporary folder lives as long as the fixture object, so a repeated SetUp has to
        // empty the section itself.
        app->WriteProfileString(ConnectProfileSection, nullptr, nullptr);

        kv_drive::COMDriveAdapter::lastChannel = nullptr;
        ASSERT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&pellix)));
        // A borrowed pointer for scripting the server; pellix holds the reference that keeps the
        // object alive.
        fake = static_cast<FakePellix*>(pellix.p);
        fake->SetClock(&clock);
        adapter = std::make_unique<kv_drive::COMDriveAdapter>(pellix.p, nullptr, &clock);
        services.pellix = pellix;
        services.adapter = adapter.get();
        HoldModelValues();

        ports = {"/dev/ttyS0", "/dev/ttyUSB0", "/dev/pts/7"};
        probes = 0;
        engineering = false;
        rs232 = {};
        rs485 = {};
        usb = {};
        can = {};
        synqNet = {};
        ethernet = {};
        ChannelEditor::SetPortProbe([this](std::vector<std::string>& out) {
            ++probes;
            out = ports;
        });
        ChannelEditor::SetEngineeringModeQuery([this] { return engineering; });
    }
    void TearDown() override
    {
        // Both callbacks capture this fixture, so they are removed before it goes away. The
        // services then lose their adapter pointer before the adapter is destroyed, and the
        // adapter goes before the server it works on.
        ChannelEditor::SetPortProbe({});
        ChannelEditor::SetEngineeringModeQuery({});
        services.adapter = nullptr;
        adapter.reset();
        fake = nullptr;
        pellix.Release();
        app.reset();
        if (hadPrevious)
            setenv("QVX_REGISTRY_DIR", previous.c_str(), 1);
        else
            unsetenv("QVX_REGISTRY_DIR");
    }

    // The fake server's parameter image: what is stored is held afterwards.
    void HoldModelValues()
    {
        // Storing 5 under code 0 makes the next read of code 0 answer 5, so an editor sees its own
        // writes.
        fake->OnCall("SetParameterValueInt", [this](const FakePellix::Call& call) {
            long long code = 0;
            long long value = 0;
            if (CodeAndValue(call.text, code, value))
                Hold(static_cast<int>(code), static_cast<int>(value));
        });
    }
    void Hold(int code, int value)
    {
        FakePellix::Answer answer;
        answer.value = value;
        fake->SetAnswer("GetParameterValueInt", code, answer);
    }
    void SetConnected(bool connected) { fake->SetResult("GetConnectionStatus", connected ? 1 : 0); }
    void HoldText(int code, const std::string& text)
    {
        FakePellix::Answer answer;
        // Widens character by character, which is right for plain ASCII text but not for UTF-8
        // sequences.
        answer.text = std::u16string(text.begin(), text.end());
        fake->SetAnswer("GetParameterString", code, answer);
    }

    void Remember(const char* entry, int value) { app->WriteProfileInt(ConnectProfileSection, entry, value); }
    void Remember(const char* entry, const char* text) { app->WriteProfileString(ConnectProfileSection, entry, text); }
    std::string Remembered(const char* entry) const
    {
        return app->GetProfileString(ConnectProfileSection, entry, "<none>");
    }
    int RememberedInt(const char* entry) const
    {
        return static_cast<int>(app->GetProfileInt(ConnectProfileSection, entry, -99));
    }

    QTemporaryDir folder;
    std::string previous;
    bool hadPrevious = false;
    std::unique_ptr<CWinApp> app;
    VirtualDriveClock clock;
    CComPtr<IPellix> pellix;
    FakePellix* fake = nullptr;
    std::unique_ptr<kv_drive::COMDriveAdapter> adapter;
    AdapterServices services;
    std::vector<std::string> ports;
    int probes = 0;
    bool engineering = false;

    qvx_host::RS232Channel rs232;
    qvx_host::RS485Channel rs485;
    qvx_host::USBChannel usb;
    qvx_host::CANChannel can;
    qvx_host::SynqNetChannel synqNet;
    qvx_host::EthernetChannel ethernet;
};

}  // namespace channel_test
