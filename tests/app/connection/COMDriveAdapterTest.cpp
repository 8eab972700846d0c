// The drive adapter against the fake server, in virtual time: for each
// operation the calls it makes (in order, with their arguments) and what it
// answers.

#include "FakePellix.h"
#include "VirtualDriveClock.h"
#include "fakes/TestTransfers.h"

#include "app/connection/COMDriveAdapter.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/host/CANChannel.h"
#include "app/model/host/EthernetChannel.h"
#include "app/model/host/RS232Channel.h"
#include "app/model/host/RS485Channel.h"
#include "app/model/host/SynqNetChannel.h"
#include "app/model/host/USBChannel.h"
#include "app/model/transfer/TransferManagerRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"
#include "platform/com/TextConversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using kv_drive::COMDriveAdapter;

// Answers are compared as text, so a bool and any output values can be joined into the one string
// a Case holds, such as "true 5" or "false 7".
std::string Result(bool ok)
{
    return ok ? "true" : "false";
}

// Packs a whole mode structure into the raw bytes the fake hands out for GetActiveDriveMode.
// ModeAnswer(1, 3) is loop configuration 1 with command source 3, which the PVT cases below expect
// to count as PVT already. The result defaults to 1, a successful mode read; the homing case
// passes 0 to make the read itself fail.
FakePellix::Answer ModeAnswer(int loopConfiguration, int commandSource, int64_t result = 1)
{
    // Value-initialised so that the fields not set here are zero rather than leftover stack
    // contents, which would otherwise travel to the adapter with the copied bytes.
    ActiveDriveMode mode{};
    mode.LoopConfiguration = static_cast<LoopConfigurations>(loopConfiguration);
    mode.CommandSourceControl = static_cast<CommandSourceControls>(commandSource);
    FakePellix::Answer answer;
    answer.result = result;
    // The vector must have its full size before the copy, because memcpy writes into existing
    // elements and does not grow it.
    answer.bytes.resize(sizeof mode);
    std::memcpy(answer.bytes.data(), &mode, sizeof mode);
    return answer;
}

// The result defaults to 0 here, unlike in ModeAnswer, because a typed parameter get succeeds on 0
// and the case with result 2 is a parameter error. A message status works the other way round: the
// result says whether a status has come and the value carries it, so ValueAnswer(4, 1) is status 4
// and ValueAnswer(0, 0) is no status yet.
FakePellix::Answer ValueAnswer(int64_t value, int64_t result = 0)
{
    FakePellix::Answer answer;
    answer.value = value;
    answer.result = result;
    return answer;
}

// One table row, carried out by Run. A null arrange leaves the fake with its default answers. The
// calls are the complete list in order, so an extra, missing or swapped server call fails the row.
// As elapsed defaults to 0, a row that does not mention it also demands that the operation did not
// wait.
struct Case {
    const char* name;
    std::function<void(FakePellix&)> arrange;
    std::function<std::string(COMDriveAdapter&)> act;
    std::string answer;
    std::vector<std::string> calls;
    int64_t elapsed = 0;  // virtual milliseconds the operation waited
};

// Gives each test a fresh fake server, a virtual clock and an adapter wired to both. The fake is
// made through COM creation and handed over as a plain interface pointer, so the adapter runs its
// normal call path.
class AdapterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // lastChannel is static and a new adapter takes its channel from it, so it has to be empty
        // before the adapter is built. Otherwise a channel left from earlier, possibly a destroyed
        // local of another test, would be taken over.
        COMDriveAdapter::lastChannel = nullptr;
        // A fatal assertion, since the cast and the adapter below need the object. When SetUp
        // fails this way, GoogleTest does not run the test body.
        ASSERT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&pellix)));
        // A borrowed pointer to the object whose reference pellix holds, so it is valid just as
        // long as pellix is. It gives access to the fake's own controls, which the IPellix
        // interface lacks.
        fake = static_cast<FakePellix*>(pellix.p);
        // The fake and the adapter get the same clock that Run reads, so a wait on either side
        // shows in the measured time and no test really sleeps.
        fake->SetClock(&clock);
        adapter = std::make_unique<COMDriveAdapter>(pellix.p, nullptr, &clock);
    }
    void TearDown() override
    {
        // Drive models are looked up by the requester's address, so the key is saved before reset
        // makes the unique_ptr null. The conversion to the base matters: with several base classes
        // the IDataRequester address may differ from the adapter's own. After the reset the
        // pointer serves as a key and is not dereferenced here.
        qvx_drive::IDataRequester* key = adapter.get();
        adapter.reset();
        qvx_drive::ReleaseDriveModels(key);
        COMDriveAdapter::lastChannel = nullptr;
    }

    // Carries out the rows one after another on the same adapter. The fake's answers are put back
    // for each row, but the adapter's own state, such as its channel or address, carries over, so
    // a row that depends on such state must set it in its act. The EXPECT checks let the remaining
    // rows run after a failure.
    void Run(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            // Adds the row's name to a failure message; without it a failure in the loop would not
            // tell which row it belongs to.
            SCOPED_TRACE(c.name);
            // Drops the answers the previous row arranged, so that a refusal set up there does not
            // reach this one.
            fake->RestoreDefaults();
            if (c.arrange)
                c.arrange(*fake);
            // Cleared after arranging and right before the act, so the log compared below holds
            // the act's calls alone.
            fake->ClearCalls();
            // The virtual clock runs on from row to row, so the waiting time is taken as a
            // difference and not as an absolute reading.
            const int64_t before = clock.NowMilliseconds();
            EXPECT_EQ(c.act(*adapter), c.answer);
            EXPECT_EQ(fake->CallTexts(), c.calls);
            EXPECT_EQ(clock.NowMilliseconds() - before, c.elapsed);
        }
    }

    // Members are destroyed in reverse order of declaration. With the server and the clock
    // declared before the adapter, an adapter still alive at that point goes before the things it
    // uses.
    CComPtr<IPellix> pellix;
    FakePellix* fake = nullptr;
    VirtualDriveClock clock;
    std::unique_ptr<COMDriveAdapter> adapter;
};

// ---- IParamTransfer ----

TEST_F(AdapterTest, ParameterAccess)
{
    // The server method asked what became of a ticket. Its arguments in the rows are ticket 1 and
    // a budget of 300 ms. Value 1 with result 1 means done, value 2 with result 1 means failed at
    // once, and result 0 lasts until the budget is spent, hence the 300 ms in that row. The
    // lambdas capture this string by reference, which holds because Run finishes before it goes
    // out of scope.
    const std::string notSent = "MessageVerifiedSentStatus";
    // The upper 16 bits of a parameter code are its class: 0x1C0005 is entry 5 of class 0x1C.
    // Writes to classes 0x1C and 0x6 are expected to skip the IsAvailable question, while a read
    // of 0x1C0005 still asks it. The fake logs text as UTF-8, so the Windows-1252 bytes E9 and 80
    // given to SetParameterString appear in the call as C3 A9 and E2 82 AC.
    const std::vector<Case> cases = {
        {"a status-reset command the drive does not list is still written",
         [](FakePellix& f) { f.SetResult("IsAvailable", 0x1C0005, 0); },
         [](COMDriveAdapter& a) { return Result(a.WriteParameterToDrive(0x1C0005, false)); },
         "true",
         {PellixCall("GetConnectionStatus"), PellixCall("WriteParameterToDrive", 0x1C0005)}},
        {"so is a scope data parameter",
         [](FakePellix& f) { f.SetResult("IsAvailable", 0x60003, 0); },
         [](COMDriveAdapter& a) { return Result(a.WriteParameterToDrive(0x60003, false)); },
         "true",
         {PellixCall("GetConnectionStatus"), PellixCall("WriteParameterToDrive", 0x60003)}},
        {"but another class the drive does not list is not",
         [](FakePellix& f) { f.SetResult("IsAvailable", 0x70003, 0); },
         [](COMDriveAdapter& a) { return Result(a.WriteParameterToDrive(0x70003, false)); },
         "false",
         {PellixCall("IsAvailable", 0x70003)}},
        {"the same status-reset code is not read",
         [](FakePellix& f) { f.SetResult("IsAvailable", 0x1C0005, 0); },
         [](COMDriveAdapter& a) { return Result(a.ReadParameterFromDrive(0x1C0005, false)); },
         "false",
         {PellixCall("IsAvailable", 0x1C0005)}},
        {"no drive: a verified write succeeds without a ticket",
         [](FakePellix& f) { f.SetResult("GetConnectionStatus", 0); },
         [](COMDriveAdapter& a) { return Result(a.WriteParameterToDrive(0x10002, true)); },
         "true",
         {PellixCall("IsAvailable", 0x10002), PellixCall("GetConnectionStatus")}},
        {"a verified write answered with status 1",
         nullptr,
         [](COMDriveAdapter& a) { return Result(a.WriteParameterToDrive(0x10002, true)); },
         "true",
         {PellixCall("IsAvailable", 0x10002), PellixCall("GetConnectionStatus"),
          PellixCall("WriteParameterVerifiedToDrive", 0x10002), PellixCall("MessageVerifiedSentStatus", 1, 300)}},
        {"a verified write never reported sent fails at the end of the budget",
         [&](FakePellix& f) { f.SetAnswer(notSent, ValueAnswer(0, 0)); },
         [](COMDriveAdapter& a) { return Result(a.WriteParameterToDrive(0x10002, true)); },
         "false",
         {PellixCall("IsAvailable", 0x10002), PellixCall("GetConnectionStatus"),
          PellixCall("WriteParameterVerifiedToDrive", 0x10002), PellixCall("MessageVerifiedSentStatus", 1, 300)},
         300},
        {"a verified write reported with status 2 fails at once",
         [&](FakePellix& f) { f.SetAnswer(notSent, ValueAnswer(2, 1)); },
         [](COMDriveAdapter& a) { return Result(a.WriteParameterToDrive(0x10002, true)); },
         "false",
         {PellixCall("IsAvailable", 0x10002), PellixCall("GetConnectionStatus"),
          PellixCall("WriteParameterVerifiedToDrive", 0x10002), PellixCall("MessageVerifiedSentStatus", 1, 300)}},
        {"a verified read whose ticket was not made",
         [](FakePellix& f) { f.SetResult("ReadParameterVerifiedFromDrive", 0); },
         [](COMDriveAdapter& a) { return Result(a.ReadParameterFromDrive(0x40000000 | 0x90000, true)); },
         "false",
         {PellixCall("IsAvailable", 0x40090000), PellixCall("GetConnectionStatus"),
          PellixCall("ReadParameterVerifiedFromDrive", 0x40090000)}},
        {"a plain read that is not queued",
         [](FakePellix& f) { f.SetResult("ReadParameterFromDrive", 0); },
         [](COMDriveAdapter& a) { return Result(a.ReadParameterFromDrive(0x90001, false)); },
         "false",
         {PellixCall("IsAvailable", 0x90001), PellixCall("GetConnectionStatus"),
          PellixCall("ReadParameterFromDrive", 0x90001)}},
        {"a text loses its 0x00 and 0xFF bytes and keeps 0x80 to 0x9F",
         [](FakePellix& f) {
             // The length 10 is given explicitly because a plain C string would end at the
             // embedded zero. Of the ten bytes, the zero and the two 0xFF are dropped and seven
             // remain: "Axis", 0x80, 0x9F and "z".
             FakePellix::Answer text;
             text.text = qvx::com::cp1252ToUtf16(std::string("Axis\x80\x9F\x00z\xFF\xFF", 10));
             f.SetAnswer("GetParameterString", 0x230001, text);
         },
         [](COMDriveAdapter& a) {
             std::string text;
             const bool ok = a.GetParameterString(0x230001, text);
             return Result(ok) + " " + text;
         },
         "true Axis\x80\x9Fz",
         {PellixCall("IsAvailable", 0x230001), PellixCall("GetParameterString", 0x230001)}},
        {"a text the server refuses is emptied",
         [](FakePellix& f) { f.SetResult("GetParameterString", 3); },
         [](COMDriveAdapter& a) {
             // Starts with old contents so that the row can tell an emptied string from an
             // untouched one: leaving it alone would answer "false old" instead of "false ".
             std::string text = "old";
             const bool ok = a.GetParameterString(0x230001, text);
             return Result(ok) + " " + text;
         },
         "false ",
         {PellixCall("IsAvailable", 0x230001), PellixCall("GetParameterString", 0x230001)}},
        {"a text is set as Windows-1252",
         nullptr,
         [](COMDriveAdapter& a) { return Result(a.SetParameterString(0x2C0001, "Caf\xE9 \x80")); },
         "true",
         {PellixCall("IsAvailable", 0x2C0001), PellixCall("SetParameterString", 0x2C0001, "Caf\xC3\xA9 \xE2\x82\xAC")}},
        {"a typed get of a parameter the drive lacks asks nothing else",
         [](FakePellix& f) { f.SetResult("IsAvailable", 0x10002, 0); },
         [](COMDriveAdapter& a) {
             int value = 0;
             return Result(a.GetParameterValueInt(0x10002, value));
         },
         "false",
         {PellixCall("IsAvailable", 0x10002)}},
        {"a typed get with a parameter error",
         [](FakePellix& f) { f.SetAnswer("GetParameterValueDouble", ValueAnswer(0, 2)); },
         [](COMDriveAdapter& a) {
             double value = 0;
             return Result(a.GetParameterValueDouble(0x10002, value));
         },
         "false",
         {PellixCall("IsAvailable", 0x10002), PellixCall("GetParameterValueDouble", 0x10002)}},
        {"a typed set",
         nullptr,
         [](COMDriveAdapter& a) { return Result(a.SetParameterValueLongLong(0x10002, -5000000000LL)); },
         "true",
         {PellixCall("IsAvailable", 0x10002), PellixCall("SetParameterValueLongLong", 0x10002, -5000000000LL)}},
        {"fault actions of another class: no call",
         nullptr,
         [](COMDriveAdapter& a) {
             // A recognisable start value. Class 0x29 is turned away before any server call, and
             // the 7 in the expected answer shows that the caller's mask is left as it was.
             int mask = 7;
             const bool ok = a.GetFaultActionsAvailable(0x290001, mask);
             return Result(ok) + " " + std::to_string(mask);
         },
         "false 7",
         {}},
        {"fault actions of an event-action parameter",
         [](FakePellix& f) { f.SetResult("GetFaultActionsAvailable", 0x280003, 0x5); },
         [](COMDriveAdapter& a) {
             // Starts at 0, so the 5 in the answer must come from the server's result 0x5. The
             // method's result carries the mask here and not a success flag.
             int mask = 0;
             const bool ok = a.GetFaultActionsAvailable(0x280003, mask);
             return Result(ok) + " " + std::to_string(mask);
         },
         "true 5",
         {PellixCall("IsAvailable", 0x280003), PellixCall("GetFaultActionsAvailable", 0x280003)}},
    };
    Run(cases);
}

// ---- IMotionController ----

// A write that fails says why, in the user's words with the server's
// status; the writes sent without a ticket are confirmed by one read asked
// after them, whose answer (or none) is theirs.
TEST_F(AdapterTest, AFailedWriteSaysWhyAndTheConfirmationWaitsForTheDrive)
{
    // Both the verified writes and the confirming read learn their outcome from this method, so
    // one arranged answer serves either kind of row.
    const std::string status = "MessageVerifiedSentStatus";
    // Like Case, but it checks the wording of the failure instead of the server calls. The act
    // fills the reason itself, since it comes from TakeWriteFailure in some rows and from
    // ConfirmWrites in others.
    struct ReasonCase {
        const char* name;
        std::function<void(FakePellix&)> arrange;
        std::function<bool(COMDriveAdapter&, std::string&)> act;
        bool result;
        std::string reason;
    };
    // The reason is fetched after the write because the write is what records it. Fetching also
    // clears it, which the loop below relies on when it asks a second time.
    const auto verifiedWrite = [](COMDriveAdapter& a, std::string& reason) {
        const bool written = a.WriteParameterToDrive(0x10002, true);
        reason = a.TakeWriteFailure();
        return written;
    };
    // Without a ticket, the write can report just what is known at once: the parameter is missing
    // or the server did not queue the message. A refusal by the drive would show up later, in
    // ConfirmWrites.
    const auto plainWrite = [](COMDriveAdapter& a, std::string& reason) {
        const bool written = a.WriteParameterToDrive(0x10002, false);
        reason = a.TakeWriteFailure();
        return written;
    };
    // The && means that a write which fails at once is not followed by a confirmation, and the
    // reason then keeps its "unset" mark. The rows using this act therefore arrange failures that
    // let the write itself pass.
    const auto writeAndConfirm = [](COMDriveAdapter& a, std::string& reason) {
        return a.WriteParameterToDrive(0x10002, false) && a.ConfirmWrites(reason);
    };
    // The same unanswered status gives two texts, since a verified write waits 300 ms and a
    // confirmation 3000 ms. The unsigned 0xFFFFFFFF becomes 4294967295 in the 64-bit value, not
    // -1, and is expected to read as the server having given up rather than as a status number.
    const std::vector<ReasonCase> cases = {
        {"the drive refuses a verified write", [&](FakePellix& f) { f.SetAnswer(status, ValueAnswer(4, 1)); },
         verifiedWrite, false, "The drive refused the write: command not valid (status 4)."},
        {"the drive has no write access", [&](FakePellix& f) { f.SetAnswer(status, ValueAnswer(6, 1)); }, verifiedWrite,
         false, "The drive refused the write: the program does not have write access to the drive (status 6)."},
        {"a verified write is not answered in time", [&](FakePellix& f) { f.SetAnswer(status, ValueAnswer(0, 0)); },
         verifiedWrite, false, "The drive did not answer the write (no answer within 300 ms)."},
        {"the server ends a verified write without an answer",
         [&](FakePellix& f) { f.SetAnswer(status, ValueAnswer(static_cast<int64_t>(0xFFFFFFFFu), 1)); }, verifiedWrite,
         false, "The drive did not answer (no answer to the message after every try)."},
        {"the server does not queue a plain write", [](FakePellix& f) { f.SetResult("WriteParameterToDrive", 0); },
         plainWrite, false, "The server did not send the write: the drive is not connected."},
        {"the drive lacks the parameter", [](FakePellix& f) { f.SetResult("IsAvailable", 0x10002, 0); }, plainWrite,
         false, "The drive does not have this setting (parameter 0x10002)."},
        {"a plain write the drive answered", nullptr, writeAndConfirm, true, ""},
        {"a plain write not answered within the confirmation's budget",
         [&](FakePellix& f) { f.SetAnswer(status, ValueAnswer(0, 0)); }, writeAndConfirm, false,
         "The drive did not answer (no answer within 3000 ms)."},
        {"a plain write after which the drive refuses the read",
         [&](FakePellix& f) { f.SetAnswer(status, ValueAnswer(4, 1)); }, writeAndConfirm, false,
         "The drive refused the write: command not valid (status 4)."},
    };
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake->RestoreDefaults();
        if (c.arrange)
            c.arrange(*fake);
        // A mark that the act must replace. In the successful row the reason has to be emptied
        // actively, because an untouched one would still read "unset".
        std::string reason = "unset";
        EXPECT_EQ(c.act(*adapter, reason), c.result);
        EXPECT_EQ(reason, c.reason);
        // For the write acts this proves that taking the reason cleared it. For the confirming act
        // it proves that a reason handed out by ConfirmWrites is not left behind as a write
        // failure as well.
        EXPECT_EQ(adapter->TakeWriteFailure(), "") << "taken once";
    }
    // Nothing to confirm: no server call.
    fake->RestoreDefaults();
    // The loop above does not clear the log between rows, so it still holds their calls and would
    // spoil the check for an empty log.
    fake->ClearCalls();
    std::string reason = "unset";
    // The last row ended with a refused confirmation. That this call succeeds without asking the
    // server shows that a failed confirmation also uses up the pending writes and is not repeated.
    EXPECT_TRUE(adapter->ConfirmWrites(reason));
    EXPECT_EQ(reason, "");
    EXPECT_TRUE(fake->CallTexts().empty());
}

// Success here means result 1, not merely a non-zero one: jogging answered with 2 and a mode
// change answered with -3 must both come out as false. Treating the result as a plain truth value
// would break those rows.
TEST_F(AdapterTest, MotionControl)
{
    // Quick stop writes command value 64 both for switching on and for switching off; the
    // direction appears only in the final EnableQuickStop call, which is left out when the drive
    // refuses the command. The bridge rows use 0x11 and 0x10, which differ in bit 0 alone, so
    // another set bit must not count as on. That state is read from the drive with a verified read
    // before the value is fetched.
    const std::vector<Case> cases = {
        {"the extended position on success",
         [](FakePellix& f) {
             FakePellix::Answer a;
             a.real = 12.5;
             a.result = 1;
             f.SetAnswer("GetExtendPosition", a);
         },
         [](COMDriveAdapter& a) {
             // Starts at 3, a value neither row expects, so both the 12.5 on success and the 0 on
             // failure must have been written by the adapter. std::to_string prints six decimals,
             // hence "12.500000".
             double position = 3;
             const bool ok = a.GetExtendPosition(position);
             return Result(ok) + " " + std::to_string(position);
         },
         "true 12.500000",
         {PellixCall("GetExtendPosition")}},
        {"a failed extended position reads 0",
         [](FakePellix& f) {
             // The server still delivers 12.5 together with the failing result 0. The expected
             // 0.000000 shows that the adapter discards a position it was told not to trust.
             FakePellix::Answer a;
             a.real = 12.5;
             a.result = 0;
             f.SetAnswer("GetExtendPosition", a);
         },
         [](COMDriveAdapter& a) {
             double position = 3;
             const bool ok = a.GetExtendPosition(position);
             return Result(ok) + " " + std::to_string(position);
         },
         "false 0.000000",
         {PellixCall("GetExtendPosition")}},
        {"quick stop: the command, its verified write, then the switch",
         nullptr,
         [](COMDriveAdapter& a) { return Result(a.EnableQuickStop(true)); },
         "true",
         {PellixCall("SetParameterValueInt", 0x1C0005, 64), PellixCall("GetConnectionStatus"),
          PellixCall("WriteParameterVerifiedToDrive", 0x1C0005), PellixCall("MessageVerifiedSentStatus", 1, 300),
          PellixCall("EnableQuickStop", 1)}},
        {"quick stop whose command the drive refuses",
         [](FakePellix& f) { f.SetAnswer("MessageVerifiedSentStatus", ValueAnswer(4, 1)); },
         [](COMDriveAdapter& a) { return Result(a.EnableQuickStop(false)); },
         "false",
         {PellixCall("SetParameterValueInt", 0x1C0005, 64), PellixCall("GetConnectionStatus"),
          PellixCall("WriteParameterVerifiedToDrive", 0x1C0005), PellixCall("MessageVerifiedSentStatus", 1, 300)}},
        {"entering a mode when the mode read answers 0",
         [](FakePellix& f) { f.SetAnswer("GetActiveDriveMode", ModeAnswer(1, 0, 0)); },
         [](COMDriveAdapter& a) { return Result(a.EnterMode(EnterHomingMode, true)); },
         "false",
         {PellixCall("GetActiveDriveMode", UseCurrentValues)}},
        {"entering a mode in the active configuration",
         [](FakePellix& f) { f.SetAnswer("GetActiveDriveMode", ModeAnswer(1, 0)); },
         [](COMDriveAdapter& a) { return Result(a.EnterMode(EnterHomingMode, true)); },
         "true",
         {PellixCall("GetActiveDriveMode", UseCurrentValues), PellixCall("EnterMode", EnterHomingMode, 1, 1)}},
        {"a mode change the drive refuses (a negative code)",
         [](FakePellix& f) {
             // The configuration read here comes back as the second argument of EnterMode:
             // configuration 1 gives the 1 in the expected call, and the last argument is the
             // enter flag.
             f.SetAnswer("GetActiveDriveMode", ModeAnswer(1, 0));
             f.SetResult("EnterMode", -3);
         },
         [](COMDriveAdapter& a) { return Result(a.EnterMode(EnterHomingMode, false)); },
         "false",
         {PellixCall("GetActiveDriveMode", UseCurrentValues), PellixCall("EnterMode", EnterHomingMode, 1, 0)}},
        {"the bridge is on when bit 0 of the status word is",
         [](FakePellix& f) { f.SetAnswer("GetParameterValueInt", 0xD0000, ValueAnswer(0x11)); },
         [](COMDriveAdapter& a) { return Result(a.GetBridgeState()); },
         "true",
         {PellixCall("IsAvailable", 0xD0000), PellixCall("GetConnectionStatus"),
          PellixCall("ReadParameterVerifiedFromDrive", 0xD0000), PellixCall("MessageVerifiedSentStatus", 1, 300),
          PellixCall("IsAvailable", 0xD0000), PellixCall("GetParameterValueInt", 0xD0000)}},
        {"and off when it is not",
         [](FakePellix& f) { f.SetAnswer("GetParameterValueInt", 0xD0000, ValueAnswer(0x10)); },
         [](COMDriveAdapter& a) { return Result(a.GetBridgeState()); },
         "false",
         {PellixCall("IsAvailable", 0xD0000), PellixCall("GetConnectionStatus"),
          PellixCall("ReadParameterVerifiedFromDrive", 0xD0000), PellixCall("MessageVerifiedSentStatus", 1, 300),
          PellixCall("IsAvailable", 0xD0000), PellixCall("GetParameterValueInt", 0xD0000)}},
        {"the bridge switched with both directions enabled, then a pause",
         nullptr,
         [](COMDriveAdapter& a) { return Result(a.SetBridgeState(true)); },
         "true",
         {PellixCall("SetBridgeState", 1, 1, 1)},
         300},
        {"PVT entered when the source already is PVT",
         [](FakePellix& f) { f.SetAnswer("GetActiveDriveMode", ModeAnswer(0, 3)); },
         [](COMDriveAdapter& a) { return Result(a.PreparePvtMode(true)); },
         "true",
         {PellixCall("GetActiveDriveMode", ReadValuesFromTheDrive), PellixCall("EnablePvtSpooler", 1)}},
        {"a configuration source of 19 counts as PVT",
         [](FakePellix& f) {
             // Source 0 is not PVT by itself, so the adapter looks at the source parameter of the
             // active configuration, 0x2F004D for configuration 0. Its value 19 counts as PVT, and
             // the expected calls go straight to the spooler without EnterMode.
             f.SetAnswer("GetActiveDriveMode", ModeAnswer(0, 0));
             f.SetAnswer("GetParameterValueInt", 0x2F004D, ValueAnswer(19));
         },
         [](COMDriveAdapter& a) { return Result(a.PreparePvtMode(true)); },
         "true",
         {PellixCall("GetActiveDriveMode", ReadValuesFromTheDrive), PellixCall("IsAvailable", 0x2F004D),
          PellixCall("GetParameterValueInt", 0x2F004D), PellixCall("EnablePvtSpooler", 1)}},
        {"another source enters PVT mode in configuration 1 first",
         [](FakePellix& f) {
             // With configuration 1 active the source parameter is the next code, 0x2F004E. The
             // value 5 is not the PVT one, so the mode is entered for configuration 1 before the
             // spooler is switched on.
             f.SetAnswer("GetActiveDriveMode", ModeAnswer(1, 0));
             f.SetAnswer("GetParameterValueInt", 0x2F004E, ValueAnswer(5));
         },
         [](COMDriveAdapter& a) { return Result(a.PreparePvtMode(true)); },
         "true",
         {PellixCall("GetActiveDriveMode", ReadValuesFromTheDrive), PellixCall("IsAvailable", 0x2F004E),
          PellixCall("GetParameterValueInt", 0x2F004E), PellixCall("EnterMode", EnterPVTMode, 1, 1),
          PellixCall("EnablePvtSpooler", 1)}},
        {"a refused PVT mode leaves the spooler alone",
         [](FakePellix& f) {
             // Source 2 is neither 3 nor 0, and no source parameter is read for it: the expected
             // calls go directly from the mode read to EnterMode.
             f.SetAnswer("GetActiveDriveMode", ModeAnswer(0, 2));
             // The spooler is switched on after the mode is accepted, so this refusal must end the
             // sequence. Leaving runs in the opposite order, as the next row shows: spooler off
             // first, then out of the mode.
             f.SetResult("EnterMode", 0);
         },
         [](COMDriveAdapter& a) { return Result(a.PreparePvtMode(true)); },
         "false",
         {PellixCall("GetActiveDriveMode", ReadValuesFromTheDrive), PellixCall("EnterMode", EnterPVTMode, 0, 1)}},
        {"leaving PVT mode",
         [](FakePellix& f) { f.SetAnswer("GetActiveDriveMode", ModeAnswer(1, 3)); },
         [](COMDriveAdapter& a) { return Result(a.PreparePvtMode(false)); },
         "true",
         {PellixCall("GetActiveDriveMode", ReadValuesFromTheDrive), PellixCall("EnablePvtSpooler", 0),
          PellixCall("EnterMode", EnterPVTMode, 1, 0)}},
        {"PVT motion starts with the stream's COB-ID",
         [](FakePellix& f) { f.SetAnswer("GetParameterValueInt", 0x490014, ValueAnswer(0x281)); },
         [](COMDriveAdapter& a) { return Result(a.StartPvtMotion()); },
         "true",
         {PellixCall("IsAvailable", 0x490014), PellixCall("GetParameterValueInt", 0x490014),
          PellixCall("StartPvtMotion", 0x281)}},
        {"jogging succeeds on result 1 only",
         [](FakePellix& f) { f.SetResult("ActivateJogging", 2); },
         [](COMDriveAdapter& a) { return Result(a.ActivateJogging(JogMinus, 1)); },
         "false",
         {PellixCall("ActivateJogging", JogMinus, 1)}},
    };
    Run(cases);
}

// Until the application chooses, both directions count as enabled, and AreDirectionsSet tells that
// default apart from a real choice of the same values.
TEST_F(AdapterTest, TheDirectionEnablesStartTrueAndFollowTheApplication)
{
    EXPECT_TRUE(adapter->GetPositiveEnable());
    EXPECT_TRUE(adapter->GetNegativeEnable());
    EXPECT_FALSE(adapter->AreDirectionsSet());
    adapter->SetBridgeDirections(false, true);
    EXPECT_TRUE(adapter->AreDirectionsSet());
    EXPECT_TRUE(adapter->SetBridgeState(false));
    // The arguments are the state, the positive and the negative enable. The list has a single
    // entry, so SetBridgeDirections must store the choice without calling the server; it travels
    // with the next bridge switch.
    EXPECT_EQ(fake->CallTexts(), std::vector<std::string>{PellixCall("SetBridgeState", 0, 0, 1)});
}

// ---- IDriveConnector ----

TEST_F(AdapterTest, ChannelsAndConnection)
{
    // The rows hold the addresses of these channels, so they are declared ahead of the table and
    // stay alive until Run has returned.
    qvx_host::RS232Channel rs232;
    rs232.SetPortName("/dev/pts/7");
    rs232.SetBaudRate(57600);
    // No baud rate is set here or on the USB channel, so the 115200 and 230400 in the expected
    // calls are what the channels supply by themselves.
    qvx_host::RS485Channel rs485;
    rs485.SetPortName("/dev/ttyS1");
    qvx_host::USBChannel usb;
    usb.SetDeviceIndex(3);
    qvx_host::CANChannel can;
    can.SetBitRate(500000);
    can.SetChannelIndex(1);
    qvx_host::SynqNetChannel synqnet;
    synqnet.SetControllerNumber(2);
    qvx_host::EthernetChannel ethernet;
    // The address reaches the server as the decimal text of an unsigned number: 0xC0A80105 is
    // 3232235781. Passing it through a signed 32-bit type would turn it into -1062731515.
    ethernet.SetAddress(0xC0A80105);

    // Sets which interface the server says it is on, and that decides the switching. On RS_232 an
    // RS-232 channel needs no switch and the other kinds need one, while Ethernet on top of
    // Ethernet goes to RS_232 and back. The value is captured by copy because the returned lambda
    // outlives this call.
    auto on = [](PELLIX_COMMUNICATION_INTERFACES current) {
        return [current](FakePellix& f) { f.SetAnswer("GetDriveCommunicationInterface", ValueAnswer(current)); };
    };
    // SetChannel runs inside the act, so the rows also show that choosing a channel causes no
    // server call; the log starts with what ApplyChannel does.
    auto apply = [](qvx_host::Channel* channel) {
        return [channel](COMDriveAdapter& a) {
            a.SetChannel(channel);
            return Result(a.ApplyChannel());
        };
    };
    // Reads the address back in the same act. No row lists a server call for that, so
    // GetDriveAddress must answer from what the adapter remembered.
    auto address = [](qvx_host::Channel* channel, int value) {
        return [channel, value](COMDriveAdapter& a) {
            a.SetChannel(channel);
            const bool ok = a.SetDriveAddress(value);
            return Result(ok) + " " + std::to_string(a.GetDriveAddress());
        };
    };
    const std::string init = PellixCall("InitComPort");
    const std::string getIf = PellixCall("GetDriveCommunicationInterface");
    // The order is interface, rate, port, open. For the rate and the opening of the port, result 0
    // is success and the 1 and 2 arranged below are failures. A refused rate does not stop the
    // port from being set, but it does keep InitComPort from being called. An address is also
    // stored as a parameter whose code depends on the channel: 2 for RS-485, 0x460000 for CAN, 0
    // for RS-232, and none without a channel.
    const std::vector<Case> cases = {
        {"RS-232: the port name and the baud rate",
         on(RS_232),
         apply(&rs232),
         "true",
         {getIf, PellixCall("SetBaudRate", "57600"), PellixCall("SetComPort", "/dev/pts/7"), init}},
        {"RS-485 selects its interface",
         on(RS_232),
         apply(&rs485),
         "true",
         {getIf, PellixCall("SetDriveCommunicationInterface", RS_485), PellixCall("SetBaudRate", "115200"),
          PellixCall("SetComPort", "/dev/ttyS1"), init}},
        {"USB: the device index and the baud rate",
         on(RS_232),
         apply(&usb),
         "true",
         {getIf, PellixCall("SetDriveCommunicationInterface", USB), PellixCall("SetBaudRate", "230400"),
          PellixCall("SetComPort", "3"), init}},
        {"CAN: the channel index and the bit rate",
         on(RS_232),
         apply(&can),
         "true",
         {getIf, PellixCall("SetDriveCommunicationInterface", CAN_KVASER), PellixCall("SetBaudRate", "500000"),
          PellixCall("SetComPort", "1"), init}},
        {"SynqNet: no rate",
         on(RS_232),
         apply(&synqnet),
         "true",
         {getIf, PellixCall("SetDriveCommunicationInterface", SYNQ_NET), PellixCall("SetBaudRate", ""),
          PellixCall("SetComPort", "-N 2 "), init}},
        {"Ethernet while on Ethernet: away and back",
         on(ETHERNET),
         apply(&ethernet),
         "true",
         {getIf, PellixCall("SetDriveCommunicationInterface", RS_232),
          PellixCall("SetDriveCommunicationInterface", ETHERNET), PellixCall("SetBaudRate", ""),
          PellixCall("SetComPort", "3232235781"), init}},
        {"a refused rate still sets the port and opens nothing",
         [](FakePellix& f) { f.SetResult("SetBaudRate", 1); },
         apply(&rs232),
         "false",
         {getIf, PellixCall("SetBaudRate", "57600"), PellixCall("SetComPort", "/dev/pts/7")}},
        {"a port that does not open",
         [](FakePellix& f) { f.SetResult("InitComPort", 2); },
         apply(&rs232),
         "false",
         {getIf, PellixCall("SetBaudRate", "57600"), PellixCall("SetComPort", "/dev/pts/7"), init}},
        {"no channel: nothing", nullptr, apply(nullptr), "false", {}},
        {"RS-485 address under code 2",
         nullptr,
         address(&rs485, 5),
         "true 5",
         {PellixCall("SetDriveAddress", 5), PellixCall("IsAvailable", 2), PellixCall("SetParameterValueInt", 2, 5)}},
        {"CAN node under the node id 0x460000, never the bit rate",
         nullptr,
         address(&can, 9),
         "true 9",
         {PellixCall("SetDriveAddress", 9), PellixCall("IsAvailable", 0x460000),
          PellixCall("SetParameterValueInt", 0x460000, 9)}},
        {"other channels under code 0",
         nullptr,
         address(&rs232, 4),
         "true 4",
         {PellixCall("SetDriveAddress", 4), PellixCall("IsAvailable", 0), PellixCall("SetParameterValueInt", 0, 4)}},
        {"without a channel only the server hears of it",
         nullptr,
         address(nullptr, 7),
         "true 7",
         {PellixCall("SetDriveAddress", 7)}},
        {"connecting waits 500 ms and asks",
         nullptr,
         [&](COMDriveAdapter& a) {
             // The channel has to be set again because the row before left the adapter without
             // one. The answer of Connect is the connection status asked after the 500 ms wait,
             // not the result of the attempt.
             a.SetChannel(&rs232);
             return Result(a.Connect());
         },
         "true",
         {PellixCall("AttemptToConnect"), PellixCall("GetConnectionStatus")},
         500},
        {"no channel, no connection attempt",
         nullptr,
         [](COMDriveAdapter& a) {
             // Cleared explicitly, since the previous row's channel is still on the shared adapter
             // and would let the attempt go ahead.
             a.SetChannel(nullptr);
             return Result(a.Connect());
         },
         "false",
         {}},
        {"disconnecting a connected drive",
         nullptr,
         [](COMDriveAdapter& a) {
             // Disconnect has no result to compare, so the act answers a fixed word and the row
             // rests on the calls: the status is asked first, and Disconnect follows when a drive
             // is connected.
             a.Disconnect();
             return std::string("done");
         },
         "done",
         {PellixCall("GetConnectionStatus"), PellixCall("Disconnect")}},
        {"disconnecting with no drive",
         [](FakePellix& f) { f.SetResult("GetConnectionStatus", 0); },
         [](COMDriveAdapter& a) {
             a.Disconnect();
             return std::string("done");
         },
         "done",
         {PellixCall("GetConnectionStatus")}},
        {"the CAN interface",
         on(CAN_KVASER),
         [](COMDriveAdapter& a) { return Result(a.IsCanInterface()); },
         "true",
         {getIf}},
    };
    Run(cases);
}

// The channel is kept in two places: in the adapter and in the static lastChannel that the next
// adapter starts from. Destroying an adapter keeps the static one, while Disconnect clears it.
TEST_F(AdapterTest, TheLastChannelPassesFromAdapterToAdapterUntilADisconnect)
{
    qvx_host::RS232Channel first;
    adapter->SetChannel(&first);
    adapter.reset();
    EXPECT_EQ(COMDriveAdapter::lastChannel.load(), &first);
    // SetChannel is not called on this second adapter, so the channel found below can only have
    // been taken from lastChannel during construction.
    adapter = std::make_unique<COMDriveAdapter>(pellix.p, nullptr, &clock);
    EXPECT_EQ(adapter->GetChannel(), &first);
    adapter->Disconnect();
    EXPECT_EQ(COMDriveAdapter::lastChannel.load(), nullptr);
    // Disconnect forgets the channel for later adapters but not for this one, which can therefore
    // still connect again over it.
    EXPECT_EQ(adapter->GetChannel(), &first);
}

// ---- IStorageTransfer ----

TEST_F(AdapterTest, StorageAreas)
{
    // Arranges the length the server reports, in the server's own unit. The result 1 means that
    // the drive could be asked; with 0 the length is ignored even though a value of 100 is
    // present.
    auto length = [](int64_t words, int64_t result = 1) {
        return [words, result](FakePellix& f) {
            FakePellix::Answer a;
            a.value = words;
            a.result = result;
            f.SetAnswer("GetStorageLength", a);
        };
    };
    // Takes the application's area number, which the adapter translates: 0 is UserStorage, 1
    // DynamicOpCodeStorage and 2 MotionEngineStorage in the expected calls.
    auto lengthOf = [](int area) {
        return [area](COMDriveAdapter& a) { return std::to_string(a.GetStorageLength(area)); };
    };
    // User storage is counted in 16-bit words and doubled, so 100 gives 200 bytes, while the
    // motion program length already is in bytes and stays 77. Lengths are 32-bit values from the
    // server: 0xFFFFFFFF is -1, and 0x80000000 is above the largest int, 2147483647. Both must
    // come out as 0 instead of as a negative or wrapped length.
    const std::vector<Case> cases = {
        {"user storage in bytes", length(100), lengthOf(0), "200", {PellixCall("GetStorageLength", UserStorage)}},
        {"the motion program in bytes",
         length(77),
         lengthOf(2),
         "77",
         {PellixCall("GetStorageLength", MotionEngineStorage)}},
        {"no length for the dynamic step area", length(100), lengthOf(1), "0", {}},
        {"a length of -1 is none", length(0xFFFFFFFF), lengthOf(0), "0", {PellixCall("GetStorageLength", UserStorage)}},
        {"a length too large for the caller is none",
         length(0x80000000),
         lengthOf(0),
         "0",
         {PellixCall("GetStorageLength", UserStorage)}},
        {"a drive that could not be asked",
         length(100, 0),
         lengthOf(0),
         "0",
         {PellixCall("GetStorageLength", UserStorage)}},
        {"a dynamic step of 7 bytes goes as 3 words",
         nullptr,
         [](COMDriveAdapter& a) {
             // Seven bytes make 7 / 2 = 3 whole words. Area 1 can be written although it has
             // neither a length nor a read of its own, as the neighbouring rows show.
             const uint8_t bytes[7] = {1, 2, 3, 4, 5, 6, 7};
             return Result(a.PutStorage(1, bytes, 7));
         },
         "true",
         {PellixCall("PutStorage", DynamicOpCodeStorage, 3)}},
        {"no storage of its own for the dynamic step area",
         nullptr,
         [](COMDriveAdapter& a) {
             uint8_t bytes[8] = {};
             return Result(a.GetStorage(1, bytes, 8));
         },
         "false",
         {}},
        {"a failed put",
         [](FakePellix& f) { f.SetResult("PutStorage", 0); },
         [](COMDriveAdapter& a) {
             const uint8_t bytes[4] = {};
             return Result(a.PutStorage(2, bytes, 4));
         },
         "false",
         {PellixCall("PutStorage", MotionEngineStorage, 2)}},
    };
    Run(cases);
}

// Reads are rounded up to whole words: 7 bytes are asked for as 4 words, or 8 bytes. The surplus
// byte has to stop inside the adapter, because the caller's buffer may end after the seventh.
TEST_F(AdapterTest, AnOddReadWritesExactlyTheBytesAskedFor)
{
    FakePellix::Answer data;
    data.result = 1;
    data.bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    fake->SetAnswer("GetStorage", data);
    // One byte longer than the request and filled with 0xA5, which does not occur in the data. If
    // the eighth byte were copied too, the last element would turn from 0xA5 into 8.
    std::vector<uint8_t> buffer(8, 0xA5);
    EXPECT_TRUE(adapter->GetStorage(0, buffer.data(), 7));
    EXPECT_EQ(fake->CallTexts(), std::vector<std::string>{PellixCall("GetStorage", UserStorage, 4)});
    EXPECT_EQ(buffer, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 0xA5}));
}

// Puts are rounded down, the opposite of reads: 7 bytes go out as 3 words and the seventh is not
// sent. Rounding up would read past the end of the caller's buffer.
TEST_F(AdapterTest, AnOddPutSendsTheWholeWordsOnly)
{
    const uint8_t bytes[7] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_TRUE(adapter->PutStorage(0, bytes, 7));
    const auto calls = fake->Calls();
    // Fatal, because the next line indexes the first call and must not do so on an empty list.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(AdapterTest, StorageSizesComeFromTheDriveValuesControlBoardOnceItsTransferExists)
{
    // Installed before the first size is asked, so that it records the transfers made from then
    // on. It lasts until the end of the test.
    qvx_test::ScopedRecordingTransfers transfers;
    // Uses the IDataRequester address, the same key under which TearDown releases the model.
    qvx_drive::DriveModel* model = qvx_drive::GetDriveModel(static_cast<qvx_drive::IDataRequester*>(adapter.get()), 0);
    ASSERT_NE(model, nullptr);
    // The resource numbers do not match the area numbers: resource 3 supplies the size of area 0
    // and resource 0 the size of area 2. The two counts differ so that a mix-up would show.
    model->GetControlBoard().GetBoard().SetResourceCount(3, 4096);
    model->GetControlBoard().GetBoard().SetResourceCount(0, 65536);
    EXPECT_EQ(adapter->GetStorageSize(0), 4096);
    // The control board transfer (class 8, with what it depends on) was made
    // for the adapter's manager, once.
    const std::vector<int> created = transfers.Created();
    // Fatal, since front() on an empty vector is undefined behaviour.
    ASSERT_FALSE(created.empty());
    EXPECT_EQ(created.front(), 8);
    // No resource count was set for this area, so its 56 does not come from the values above. Area
    // 3 below is not a known one and has size 0.
    EXPECT_EQ(adapter->GetStorageSize(1), 56);
    EXPECT_EQ(adapter->GetStorageSize(2), 65536);
    EXPECT_EQ(adapter->GetStorageSize(3), 0);
    // The copy was taken after the first size was asked. Equality here means that the three later
    // questions made no further transfer.
    EXPECT_EQ(transfers.Created(), created);
    // The sizes come from the drive model alone, so the server must not have been asked at any
    // point.
    EXPECT_TRUE(fake->Calls().empty());
}

// ---- failures ----

TEST_F(AdapterTest, AFailedCallThrowsWithItsResultAndTheServersInterface)
{
    fake->Fail("GetConnectionStatus", E_ACCESSDENIED);
    try {
        adapter->IsConnected();
        // Without this line a call that returned normally would skip the catch block and the test
        // would pass with nothing checked.
        FAIL() << "no exception";
    } catch (const qvx::com::_com_error& e) {
        EXPECT_EQ(e.Error(), E_ACCESSDENIED);
        EXPECT_EQ(e.InterfaceId(), IID_IPellix);
    }
    // An adapter built without a server must report E_POINTER through the same exception type,
    // naming the same interface, so that callers can handle it like any failed server call.
    COMDriveAdapter serverless(nullptr, nullptr, &clock);
    try {
        serverless.IsAvailable(0x10002);
        FAIL() << "no exception";
    } catch (const qvx::com::_com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
        EXPECT_EQ(e.InterfaceId(), IID_IPellix);
    }
}

TEST_F(AdapterTest, TheDataRequesterHandsOutTheAdaptersParts)
{
    // Goes through the base reference, as a caller that knows just the requester would.
    qvx_drive::IDataRequester& requester = *adapter;
    // The casts select the matching base of the adapter. Each base may lie at its own address
    // within the object, so the expected pointer has to be converted to the type that the getter
    // returns.
    EXPECT_EQ(requester.GetDriveConnector(), static_cast<qvx_drive::IDriveConnector*>(adapter.get()));
    EXPECT_EQ(requester.GetMotionController(), static_cast<qvx_drive::IMotionController*>(adapter.get()));
    EXPECT_EQ(requester.GetParamTransfer(), static_cast<qvx_drive::IParamTransfer*>(adapter.get()));
    EXPECT_EQ(requester.GetStorageTransfer(), static_cast<qvx_drive::IStorageTransfer*>(adapter.get()));
    // The adapter offers no such parts and answers null, so callers must check before using either
    // of them.
    EXPECT_EQ(requester.GetFurtherInterface(), nullptr);
    EXPECT_EQ(requester.GetDriveReporter(), nullptr);
    // -1 stands for an address not set yet, which keeps it apart from the valid number 0.
    EXPECT_EQ(adapter->GetDriveAddress(), -1);
}

}  // namespace
