/*
 * Provides a scripted drive for commander tests. Fakes for parameters, motion, connection and
 * storage sit behind one IDataRequester, while the drive models and transfers on top are the real
 * ones. A test sets state and result flags on the fakes, runs code against base and clock, and
 * then reads the journal, where parameter and motion calls appear in one sequence. CommanderRig
 * registers units and factories before each test and releases what belongs to the adapter
 * afterwards, while the adapter still exists.
 */
#pragma once

#include "fakes/FakeParamTransfer.h"
#include "fakes/FakeStorageTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/commander/IDriveClock.h"
#include "app/model/transfer/IDataRequester.h"
#include "app/model/transfer/IDriveConnector.h"
#include "app/model/transfer/IMotionController.h"
#include "app/model/transfer/TransferManagerRegistry.h"
#include "app/model/transfer/TransferRegistration.h"
#include "app/units/UnitDefinitions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace qvx_drive::test {

// A clock that moves only when someone sleeps on it.
class VirtualClock : public IDriveClock {
public:
    int64_t NowMilliseconds() override { return now; }
    // Each call is counted, but only a positive time moves the clock: sleeping 50 at the start
    // gives 1050, sleeping 0 just raises the count. A wait loop that does not sleep would never
    // reach its deadline.
    void SleepMilliseconds(int milliseconds) override
    {
        ++sleeps;
        if (milliseconds > 0)
            now += milliseconds;
    }
    int64_t now = 1000;
    int sleeps = 0;
};

// The cast makes a negative code print as its bit pattern, so -1 gives 0xFFFFFFFF with a 32-bit
// int. Digits are upper case, which matters when journal lines are compared as text.
inline std::string Hex(int code)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(code));
    return text;
}

// The drive as the commanders reach it: parameter access, motion control
// and the connector, every call that changes something written to one
// journal in order ("Set 0x30012=3", "Write 0x40030000", "Bridge 1", ...).
// A test scripts the drive through `onRead`, called before each read.
class JournalParams : public qvx_test::FakeParamTransfer {
public:
    // Keeps a reference, so the journal has to outlive this object.
    explicit JournalParams(std::vector<std::string>& journal) : m_journal(journal) {}

    bool SetParameterValueInt(int code, int value) override
    {
        // Logged before the base class is asked, so a call that then fails still leaves its line.
        m_journal.push_back("Set " + Hex(code) + "=" + std::to_string(value));
        return FakeParamTransfer::SetParameterValueInt(code, value);
    }
    bool SetParameterValueDouble(int code, double value) override
    {
        // std::to_string writes six decimals: 0.5 appears as 0.500000, and a value such as 1e-7 as
        // 0.000000.
        m_journal.push_back("SetDouble " + Hex(code) + "=" + std::to_string(value));
        return FakeParamTransfer::SetParameterValueDouble(code, value);
    }
    bool WriteParameterToDrive(int code, bool verified) override
    {
        m_journal.push_back(std::string(verified ? "WriteVerified " : "Write ") + Hex(code));
        return FakeParamTransfer::WriteParameterToDrive(code, verified);
    }
    bool ReadParameterFromDrive(int code, bool verified) override
    {
        // Runs before the base class read, so the script can prepare the value that this very read
        // delivers. Reads leave no journal line. The check is needed because calling an empty
        // std::function throws.
        if (onRead)
            onRead(code);
        return FakeParamTransfer::ReadParameterFromDrive(code, verified);
    }

    std::function<void(int)> onRead;

private:
    std::vector<std::string>& m_journal;
};

// Records motion commands and answers from public fields that a test sets. The result flags change
// the returned value only; the journal line is written either way.
class FakeMotion : public IMotionController {
public:
    explicit FakeMotion(std::vector<std::string>& journal) : m_journal(journal) {}

    bool GetBridgeState() override { return bridge; }
    bool SetBridgeState(bool on) override
    {
        bridge = on;
        Log("Bridge " + std::to_string(on));
        return true;
    }
    void SetBridgeDirections(bool positive, bool negative) override
    {
        // The two flags are joined without a space: positive only gives "Directions 10".
        Log("Directions " + std::to_string(positive) + std::to_string(negative));
    }
    bool EnableQuickStop(bool enable) override
    {
        Log("QuickStop " + std::to_string(enable));
        return true;
    }
    bool GetExtendPosition(double&) override { return false; }
    bool GetActiveDriveMode(ActiveDriveMode& out, int option) override
    {
        // Reads with option 1 are counted at index 1, reads with another option at index 0. They
        // leave no journal line.
        ++modeReads[option == 1 ? 1 : 0];
        out = mode;
        return true;
    }
    bool SetActiveDriveMode(const ActiveDriveMode& in, int option) override
    {
        Log("SetMode source " + std::to_string(in.CommandSourceControl) + " loops " +
            std::to_string(in.ControlLoopConfiguration) + " option " + std::to_string(option));
        // written keeps each mode in order, while mode holds the last one, so the next
        // GetActiveDriveMode returns what was just set, whatever the option.
        written.push_back(in);
        mode = in;
        return true;
    }
    bool EnterMode(int m, bool enter) override
    {
        // Entering a mode is only logged; mode stays as it is until a test or SetActiveDriveMode
        // changes it.
        Log("EnterMode " + std::to_string(m) + " " + std::to_string(enter));
        return enterSucceeds;
    }
    bool ActivateHomingMethod(bool active) override
    {
        Log("Homing " + std::to_string(active));
        return true;
    }
    bool ActivateJogging(int direction, int selection) override
    {
        Log("Jog " + std::to_string(direction) + " " + std::to_string(selection));
        return jogSucceeds;
    }
    bool InitializePvt() override
    {
        Log("InitializePvt");
        return true;
    }
    bool SendPvtPointsToDrive(PvtDataStruct* points, int count) override
    {
        // Copies count points from the caller's array, so a batch can be inspected after the
        // caller has reused its buffer.
        batches.emplace_back(points, points + count);
        Log("SendPvt " + std::to_string(count));
        return true;
    }
    // Sending or clearing points does not change this number; a test sets spooled to imitate the
    // drive using them up.
    unsigned GetNumberOfPointsInPvtSpooler() override { return spooled; }
    bool GetLastPvtPointSentToDrive(PvtDataStruct*) override { return false; }
    bool GetLastPvtPointConsumedByTheDrive(PvtDataStruct*) override { return false; }
    bool ClearPvtBuffer(bool inDrive, bool inSpooler) override
    {
        Log("ClearPvt " + std::to_string(inDrive) + std::to_string(inSpooler));
        return true;
    }
    bool PreparePvtMode(bool enter) override
    {
        Log("PreparePvt " + std::to_string(enter));
        return prepareSucceeds;
    }
    bool ArmPvtGenerator() override
    {
        Log("Arm");
        return armSucceeds;
    }
    bool StartPvtMotion() override
    {
        Log("StartPvt");
        return true;
    }
    uint16_t GetPvtQuickStatus() override { return quickStatus; }

    ActiveDriveMode mode{};
    std::vector<ActiveDriveMode> written;
    int modeReads[2] = {0, 0};
    bool bridge = false;
    bool enterSucceeds = true;
    bool jogSucceeds = true;
    bool prepareSucceeds = true;
    bool armSucceeds = true;
    unsigned spooled = 0;
    uint16_t quickStatus = 0;
    // One entry for each SendPvtPointsToDrive call, so the test sees how the points were split up.
    std::vector<std::vector<PvtDataStruct>> batches;

private:
    void Log(const std::string& line) { m_journal.push_back(line); }
    std::vector<std::string>& m_journal;
};

class FakeConnector : public IDriveConnector {
public:
    int GetDriveAddress() override { return 0; }
    bool SetDriveAddress(int) override { return true; }
    qvx_host::Channel* GetChannel() override { return nullptr; }
    void SetChannel(qvx_host::Channel*) override {}
    bool ApplyChannel() override { return true; }
    // Reports the flag and does not set it: after Disconnect, connecting fails until a test sets
    // connected to true again.
    bool Connect() override { return connected; }
    bool IsConnected() override { return connected; }
    void Disconnect() override { connected = false; }
    bool IsCanInterface() override { return can; }
    bool Unsupported9() override { return false; }
    bool Unsupported10() override { return false; }
    void* Unsupported11() override { return nullptr; }
    bool Unsupported12(const std::string&) override { return false; }
    bool Unsupported13(const std::string&) override { return false; }

    bool connected = true;
    bool can = false;
};

class FakeAdapter : public IDataRequester {
public:
    // Declared before params and motion, which hold references to it: members are built in this
    // order and destroyed in reverse.
    std::vector<std::string> journal;
    JournalParams params{journal};
    FakeMotion motion{journal};
    FakeConnector connector;
    qvx_test::FakeStorageTransfer storage;

    IDriveConnector* GetDriveConnector() override { return &connector; }
    IDriveReporter* GetDriveReporter() override { return nullptr; }
    IMotionController* GetMotionController() override { return &motion; }
    IParamTransfer* GetParamTransfer() override { return &params; }
    void* GetFurtherInterface() override { return nullptr; }
    IStorageTransfer* GetStorageTransfer() override { return &storage; }
};

// A drive adapter of fakes, the real transfers, and a virtual clock; the
// adapter's models and manager are released after each test.
class CommanderRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        DefineUnits();
        RegisterTransferFactories();
    }
    void TearDown() override
    {
        // The manager is released before the models. Both are found by the same base pointer that
        // was used to create them.
        kv_drive::ReleaseTransferManager(base);
        ReleaseDriveModels(base);
    }

    // Models 0 and 1 of the same adapter, one for the drive's values and one for the edited ones.
    DriveModel& Drive() { return *GetDriveModel(base, 0); }
    DriveModel& Edited() { return *GetDriveModel(base, 1); }
    // Journal lines from `from` on.
    std::vector<std::string> JournalFrom(std::size_t from) const
    {
        // The start is limited to the journal's size, so a position past the end gives an empty
        // list. With 5 lines, from = 3 returns the last two.
        return {adapter.journal.begin() + static_cast<std::ptrdiff_t>(std::min(from, adapter.journal.size())),
                adapter.journal.end()};
    }
    // Sets the mode that the drive reports, without a journal line or an entry in written, so the
    // setup does not mix with the calls under test.
    void SetMode(int source, int loops, int status = 0)
    {
        adapter.motion.mode.CommandSourceControl = static_cast<CommandSourceControls>(source);
        adapter.motion.mode.ControlLoopConfiguration = static_cast<ControlLoopConfigurations>(loops);
        adapter.motion.mode.ActiveModeStatus = static_cast<ActiveModeStatuses>(status);
    }

    FakeAdapter adapter;
    // The adapter seen through its interface; this pointer identifies the models and the manager.
    IDataRequester* base = &adapter;
    VirtualClock clock;
};

// Joins the lines for output, each indented by two spaces and ended by a line break; an empty list
// gives an empty text.
inline std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "  " + line + "\n";
    return text;
}

}  // namespace qvx_drive::test
