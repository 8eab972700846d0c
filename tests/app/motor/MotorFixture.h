/*
 * Swaps the program's editing, motor and message-box services for doubles before a test and puts
 * the former ones back afterwards. Code under test that asks the editing services for its server
 * gets the fake, whose handlers parse the text of a recorded set call into the answer of the
 * matching get. A test seeds values by code, runs the motor object, then looks at the recorded
 * calls or at the doubles' counters. Seeding and reading go through a pointer that SetUp fills, so
 * neither works earlier.
 */
#pragma once
// What the motor objects' tests share: the recording fake server as the
// application's server, holding every value set (a get answers what was last
// set for the code), scripted message boxes and motor services that count
// their calls.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FakePellix.h"
#include "app/connection/COMDriveAdapter.h"
#include "app/framework/editing/EditingServices.h"
#include "app/model/transfer/TransferManagerRegistry.h"
#include "app/motor/CommutationCache.h"
#include "app/motor/CommutationSettings.h"
#include "app/motor/MotorServices.h"
#include "platform/com/TextConversion.h"
#include "platform/ui/ScriptedMessageBox.h"

namespace motor_test {

class ServerOnly : public IEditingServices {
public:
    void GetPellix(CComPtr<IPellix>& out) override { out = pellix; }
    void SetProjectModified() override { ++modified; }
    bool HasExclusiveAccess() override { return true; }
    int GetAccessLevel() override { return 0; }
    void ShowHelpContext(unsigned int, unsigned int, int) override {}
    void UpdateApplyState() override {}
    IDriveAdapter* GetDriveAdapter() override { return adapter; }
    qvx_drive::TransferManager* GetTransferManager() override
    {
        // The qualified name is needed: unqualified, it would find this member, which takes no
        // argument. Without an adapter the manager is null too.
        return adapter != nullptr ? kv_drive::GetTransferManager(adapter) : nullptr;
    }

    CComPtr<IPellix> pellix;
    int modified = 0;
    // The drive adapter over the server, where a test makes one.
    kv_drive::COMDriveAdapter* adapter = nullptr;
};

class CountingMotorServices : public IMotorServices {
public:
    int GetOptionCode() override { return optionCode; }
    void InitMotorCommutationFields(CommutationSettings& settings) override
    {
        ++initCalls;
        // Only the mode is filled in; the other fields keep what the caller had in them.
        settings.commutationMode = commutationMode;
    }
    bool WriteSourceDependentData() override
    {
        ++sourceDependentWrites;
        return true;
    }
    bool IsDriveEnabled() override { return driveEnabled; }
    void StoreToDrive() override { ++stores; }
    void UpdateAllDocuments(CView*) override { ++documentUpdates; }
    void SetMotorViewOpen(bool open) override { motorViewOpen = open; }
    bool IsEngineeringMode() override { return engineeringMode; }
    std::string GetProductName() override { return productName; }
    qvx_drive::IDriveClock* GetDriveClock() override { return clock; }
    bool engineeringMode = false;
    std::string productName;
    qvx_drive::IDriveClock* clock = nullptr;
    int sourceDependentWrites = 0;
    bool driveEnabled = false;
    int stores = 0;
    int documentUpdates = 0;
    bool motorViewOpen = false;
    int optionCode = 0;
    int commutationMode = 1;
    int initCalls = 0;
};

class MotorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&server.pellix)));
        // A borrowed pointer: server.pellix holds the reference that keeps the fake alive. The
        // cast holds because the object was created as a FakePellix just above.
        fake = static_cast<FakePellix*>(server.pellix.p);
        // Each setter returns the service it replaces, which TearDown needs to undo the swap.
        previousServices = SetEditingServices(&server);
        previousMotorServices = SetMotorServices(&motorServices);
        previousBoxes = SetMessageBoxService(boxes);
        HoldSetValues();
        CommutationCache::Reset();
    }
    void TearDown() override
    {
        // Cleared here as well as in SetUp, so that nothing cached from this test's fake outlives
        // it.
        CommutationCache::Reset();
        SetMessageBoxService(previousBoxes);
        SetMotorServices(previousMotorServices);
        SetEditingServices(previousServices);
    }

    // A value set is what the server answers for the code afterwards.
    void HoldSetValues()
    {
        for (const char* kind : {"Int", "Double", "Float"}) {
            const std::string get = std::string("GetParameterValue") + kind;
            // The getter's name is captured by value, as the handler runs long after this loop's
            // string is gone. A set answers only the getter of its own kind: an Int set leaves the
            // Double answer alone.
            fake->OnCall(std::string("SetParameterValue") + kind, [this, get](const FakePellix::Call& call) {
                // Relies on the form name(code, value). For "SetParameterValueInt(12, 6)" stod
                // reads 6 after the comma, and stoll starts after the bracket and stops at the
                // comma with 12.
                const std::size_t open = call.text.find('(');
                const std::size_t comma = call.text.find(',');
                const double value = std::stod(call.text.substr(comma + 1));
                FakePellix::Answer answer;
                // The cast cuts towards zero: a set of 2.75 is held as value 2 and real 2.75.
                answer.value = static_cast<int64_t>(value);
                answer.real = value;
                fake->SetAnswer(get, std::stoll(call.text.substr(open + 1)), answer);
            });
        }
        fake->OnCall("SetParameterString", [this](const FakePellix::Call& call) {
            const std::size_t open = call.text.find('(');
            // First and last quote, not the next one, so a text that itself contains quotes is
            // kept whole.
            const std::size_t first = call.text.find('"');
            const std::size_t last = call.text.rfind('"');
            FakePellix::Answer answer;
            answer.text = qvx::com::utf8ToUtf16(call.text.substr(first + 1, last - first - 1));
            fake->SetAnswer("GetParameterString", std::stoll(call.text.substr(open + 1)), answer);
        });
    }

    void Int(int64_t code, int64_t value)
    {
        FakePellix::Answer answer;
        answer.value = value;
        // Both forms are filled, whereas Real leaves the integer form at its default.
        answer.real = static_cast<double>(value);
        fake->SetAnswer("GetParameterValueInt", code, answer);
    }
    void Real(const char* kind, int64_t code, double value)
    {
        FakePellix::Answer answer;
        answer.real = value;
        fake->SetAnswer(std::string("GetParameterValue") + kind, code, answer);
    }
    void Double(int64_t code, double value) { Real("Double", code, value); }
    void Float(int64_t code, double value) { Real("Float", code, value); }
    // A drive text (Windows-1252).
    void Text(int64_t code, const std::string& text)
    {
        FakePellix::Answer answer;
        answer.text = qvx::com::cp1252ToUtf16(text);
        fake->SetAnswer("GetParameterString", code, answer);
    }
    void Available(int64_t code, bool available) { fake->SetResult("IsAvailable", code, available ? 1 : 0); }

    // The recorded calls of the methods named (all without names), as text.
    std::vector<std::string> Calls(const std::vector<std::string>& methods = {}) const
    {
        return fake->CallTexts(methods);
    }
    // The sets and writes, in order.
    std::vector<std::string> Writes() const
    {
        // The wait for a verified write is listed with the writes, so a test can check where it
        // falls among them.
        return fake->CallTexts({"SetParameterValueInt", "SetParameterValueDouble", "SetParameterValueFloat",
                                "SetParameterString", "WriteParameterToDrive", "WriteParameterVerifiedToDrive",
                                "MessageVerifiedSentStatus"});
    }

    ServerOnly server;
    FakePellix* fake = nullptr;
    CountingMotorServices motorServices;
    // Shared with the installed service, so answers scripted here are the ones the code under test
    // receives.
    std::shared_ptr<ScriptedMessageBox> boxes = std::make_shared<ScriptedMessageBox>();

private:
    IEditingServices* previousServices = nullptr;
    IMotorServices* previousMotorServices = nullptr;
    std::shared_ptr<IMessageBoxService> previousBoxes;
};

}  // namespace motor_test
