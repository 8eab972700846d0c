// The drive commands of a session on a CANopen link, against the whole
// simulated drive as the builder makes it (every behaviour attached) on the
// CANopen variant of its firmware, as the simulator program runs it: the
// bridge through the CiA 402 controlword, seen in the drive's own bridge
// status; store and restore through the drive's command objects; the
// motion-engine script area through its download address and window; the
// user memory through its pointers and window; the serial encoder through
// its command and answer objects.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "platform/can/CanLib.h"
#include "server/blocks/UserMemoryStorageAddress.h"
#include "server/session/DriveSession.h"
#include "server/store/DriveParameterStore.h"
#include "tests/e2e/can/CanSessionRig.h"
#include "tests/e2e/engine/EngineRig.h"
#include "tools/drivesim/CanOpenNode.h"
#include "tools/drivesim/Cia402StateMachine.h"
#include "tools/drivesim/DriveStorage.h"
#include "tools/drivesim/NonVolatileMemory.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {

using namespace std::chrono_literals;
using State = drivesim::Cia402StateMachine::State;
using Bytes = std::vector<std::uint8_t>;

// SIZE bytes that differ from their neighbours and, with a WINDOW, from the
// same place of the other windows: byte i is i * STEP + i / WINDOW + FIRST.
Bytes Pattern(std::size_t size, std::size_t step, std::size_t window, std::size_t first)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * step + (window != 0 ? i / window : 0) + first);
    return bytes;
}

constexpr std::uint8_t kNode = 5;
// The drive's bridge status (bit 0: the bridge is active), and the block of
// its own control word.
constexpr std::uint32_t kBridgeStatus = 0xD0000;
constexpr std::uint16_t kAmplifierEnableIndex = 0x01;
// The signature block, which every store renews, and the current loop
// block (the motor type), which a restore brings back.
constexpr std::uint16_t kSignatureIndex = 0x0D;
constexpr std::uint16_t kCurrentLoopIndex = 0x34;
// A motion-engine script area of eight 256-byte windows.
constexpr std::uint32_t kScriptAreaBytes = 2048;
// A user memory of eight 64-byte windows.
constexpr std::uint32_t kUserAreaBytes = 512;

class CanDriveCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvx::can::SetVirtualCanFolder(folder_.Prefix() + "can");
        drivesim::DriveSetup setup;
        // The firmware the simulator program runs on a CANopen bus, whose
        // family gives the server the controlword but no statusword, so
        // that it enables with one controlword.
        cansessionrig::UseCanOpenFirmware(setup.profile);
        setup.profile.cia402EnablesAtOnce = true;
        setup.profile.motionEngineStorageAreaSize = kScriptAreaBytes;
        setup.profile.fileStorageAreaSize = kUserAreaBytes;
        drive_ = std::make_unique<drivesim::SimulatedDrive>(setup);
        node_ = drive_->StartCan(0, canBITRATE_1M, kNode);
        ASSERT_NE(node_, nullptr);
        session_ = std::make_unique<CDriveSession>(settings_);
        session_->SetErrorCallback([this](std::int32_t code, std::int32_t value) {
            std::lock_guard guard(eventsLock_);
            events_.push_back({code, value});
        });
        ASSERT_NO_FATAL_FAILURE(cansessionrig::Connect(*session_, kNode));
    }
    void TearDown() override
    {
        session_.reset();
        drive_.reset();
        qvx::can::SetVirtualCanFolder("");
    }

    // A value as the drive answers it now.
    std::int32_t Read(std::uint32_t code)
    {
        std::uint32_t ticket = 0;
        std::int32_t status = 0;
        EXPECT_TRUE(session_->QueueVerifiedRead(code, &ticket));
        EXPECT_TRUE(session_->WaitTicket(ticket, 20s, &status));
        EXPECT_EQ(status, 1) << std::hex << code;
        std::int32_t value = -1;
        session_->Store().GetParameterValueInt(code, value);
        return value;
    }
    bool Idle() { return session_->Manager().WaitForIdle(20s); }
    std::vector<enginerig::Event> Events()
    {
        std::lock_guard guard(eventsLock_);
        return events_;
    }

    enginerig::TempFolder folder_;
    enginerig::FixedSettings settings_{folder_.Prefix()};
    std::unique_ptr<drivesim::SimulatedDrive> drive_;
    drivesim::CanOpenNode* node_ = nullptr;
    std::unique_ptr<CDriveSession> session_;
    std::mutex eventsLock_;
    std::vector<enginerig::Event> events_;
};

// The drive's power stage is one: the CiA 402 machine switches the same
// bridge that the drive's own control word does, and a CAN user sees it in
// the bridge status as on every other link.
TEST_F(CanDriveCommands, TheBridgeFollowsTheCia402StateMachine)
{
    drivesim::Cia402StateMachine& power = node_->PowerStateMachine();
    EXPECT_EQ(Read(kBridgeStatus) & 1, 0);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        session_->CommandEnableBridge();
        ASSERT_TRUE(Idle());
        EXPECT_EQ(power.GetState(), State::OperationEnabled);
        EXPECT_EQ(Read(kBridgeStatus) & 1, 1);

        session_->CommandDisableBridge();
        ASSERT_TRUE(Idle());
        EXPECT_EQ(power.GetState(), State::SwitchOnDisabled);
        EXPECT_EQ(Read(kBridgeStatus) & 1, 0);
    }

    // The drive's own control word holds the same bridge: whichever
    // command came last.
    session_->CommandEnableBridge();
    ASSERT_TRUE(Idle());
    ASSERT_EQ(Read(kBridgeStatus) & 1, 1);
    std::vector<std::uint8_t> control = drive_->Sim().GetBlockImage(kAmplifierEnableIndex).value();
    control[0] |= 1;  // the bridge inhibit
    drive_->Sim().SetBlockImage(kAmplifierEnableIndex, control);
    drive_->Sim().NoteAccess(kAmplifierEnableIndex, true);
    EXPECT_EQ(Read(kBridgeStatus) & 1, 0);
}

// The server sends each guard word as an expedited download that does not
// indicate its size; the drive takes its object's own size, so the series
// is whole and the store and the restore are carried out.
TEST_F(CanDriveCommands, StoreAndRestoreReachTheNonVolatileMemory)
{
    drivesim::NonVolatileMemory& memory = *drive_->Memory();
    const std::optional<Bytes> signature = drive_->Sim().GetBlockImage(kSignatureIndex);
    ASSERT_TRUE(signature.has_value());

    session_->StoreDriveParameter();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(memory.StoresAccepted(), 1u);
    EXPECT_EQ(memory.BrokenSeries(), 0u);
    EXPECT_NE(drive_->Sim().GetBlockImage(kSignatureIndex), signature);

    const std::optional<Bytes> stored = drive_->Sim().GetBlockImage(kCurrentLoopIndex);
    ASSERT_TRUE(stored.has_value());
    drive_->Sim().SetBlockImage(kCurrentLoopIndex, Bytes(stored->size(), 0x5A));
    session_->RestoreDriveParameter();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(memory.RestoresAccepted(), 1u);
    EXPECT_EQ(memory.BrokenSeries(), 0u);
    EXPECT_EQ(drive_->Sim().GetBlockImage(kCurrentLoopIndex), stored);
}

// The motion-engine script area as the program moves it on connecting and
// on a download: a download address, then the 256-byte window there, for
// each window of the area. Every write is read back; the drive answers the
// address it took and the window's bytes at it, as it does on a serial
// link, so no write is reported as differing and the area comes back as
// the drive holds it (before, the node answered both reads from a stored
// image of zeros: each address but the first was logged as a mismatch, and
// a script stored in the drive read as empty). A window written goes as a
// segmented download whose last segment is sent whole: the drive takes its
// 256 bytes (before, it refused 259 and the download failed).
TEST_F(CanDriveCommands, TheScriptAreaMovesThroughItsAddressAndWindowAndEveryWriteReadsBack)
{
    drivesim::DriveStorage& storage = *drive_->Storage();
    const Bytes held = Pattern(kScriptAreaBytes, 7, 256, 1);
    storage.SetMotionEngineArea(held);

    Bytes read(kScriptAreaBytes, 0);
    ASSERT_EQ(session_->GetStorage(MotionEngineStorage, kScriptAreaBytes / 2, read.data()), 1u);
    EXPECT_EQ(read, held);

    // A script of three windows and a half: the rest of its last window
    // goes as zeros.
    Bytes script = Pattern(896, 13, 0, 5);
    ASSERT_EQ(session_->PutStorage(MotionEngineStorage, static_cast<std::uint32_t>(script.size() / 2), script.data()),
              1u)
        << folder_.Read("CommErr.txt");
    ASSERT_TRUE(Idle());
    Bytes expected = held;
    std::fill_n(expected.begin(), 1024, 0);
    std::copy(script.begin(), script.end(), expected.begin());
    EXPECT_EQ(storage.MotionEngineArea(), expected);

    EXPECT_EQ(Events(), std::vector<enginerig::Event>{});
    EXPECT_EQ(folder_.Read("CommErr.txt").find("Written byte Read Byte"), std::string::npos)
        << folder_.Read("CommErr.txt");
}

// The user memory as the program moves it: a pointer written (and read
// back), then 64-byte windows, each read or write moving its pointer on.
// Whatever goes in reads back as written, and the drive holds it, as on a
// serial link: a range that starts and ends inside windows keeps the
// drive's bytes around it. Before, the node answered the window from an
// image of zeros, took a write pointer as the read pointer (so windows
// landed where the last read left off), and its own read before each
// window's download moved the read pointer.
TEST_F(CanDriveCommands, TheUserMemoryMovesThroughItsPointersAndWindowAndReadsBackAsWritten)
{
    drivesim::DriveStorage& storage = *drive_->Storage();
    const Bytes held = Pattern(kUserAreaBytes, 11, 64, 3);
    storage.SetUserMemory(held);

    Bytes read(kUserAreaBytes, 0);
    ASSERT_EQ(session_->ReadUserMemoryStorage(0, kUserAreaBytes / 2, read.data()), 1u) << folder_.Read("CommErr.txt");
    EXPECT_EQ(read, held);

    // Words 21 to 170: five windows from word 21 would pass word 170, so
    // the last is read first and written back with the range's words in
    // it.
    constexpr std::uint32_t kFirstWord = 21;
    Bytes pattern = Pattern(300, 5, 0, 77);
    ASSERT_EQ(
        session_->WriteUserMemoryStorage(kFirstWord, static_cast<std::uint32_t>(pattern.size() / 2), pattern.data()),
        1u)
        << folder_.Read("CommErr.txt");
    Bytes expected = held;
    std::copy(pattern.begin(), pattern.end(), expected.begin() + 2 * kFirstWord);
    EXPECT_EQ(storage.UserMemory(), expected);
    // Both pointers stand past the last window, at byte 298 + 64, which
    // was read once and written once: the node's own look at the window
    // before its download moves neither.
    EXPECT_EQ(Read(CUserMemoryStorageAddress::kReadPointerId), 362);
    EXPECT_EQ(Read(CUserMemoryStorageAddress::kWritePointerId), 362);

    // The whole area through the server's storage calls: its length word,
    // then the words.
    Bytes words = Pattern(kUserAreaBytes - 4, 3, 0, 1);
    ASSERT_EQ(session_->PutStorage(UserStorage, static_cast<std::uint32_t>(words.size() / 2), words.data()), 1u)
        << folder_.Read("CommErr.txt");
    Bytes back(words.size(), 0);
    ASSERT_EQ(session_->GetStorage(UserStorage, static_cast<std::uint32_t>(back.size() / 2), back.data()), 1u)
        << folder_.Read("CommErr.txt");
    EXPECT_EQ(back, words);
    expected.assign(
        {static_cast<std::uint8_t>(words.size() / 2), static_cast<std::uint8_t>(words.size() / 2 >> 8), 0, 0});
    expected.insert(expected.end(), words.begin(), words.end());
    EXPECT_EQ(storage.UserMemory(), expected);

    ASSERT_TRUE(Idle());
    EXPECT_EQ(Events(), std::vector<enginerig::Event>{});
    EXPECT_EQ(folder_.Read("CommErr.txt").find("Written byte Read Byte"), std::string::npos)
        << folder_.Read("CommErr.txt");
}

// The serial encoder over CAN, as over a serial link: the command block goes
// whole, every status read is a poll, and the words of an answer are the
// encoder's.
TEST_F(CanDriveCommands, TheSerialEncoderTakesEachCommandWholeAndAnswersFromItsMemory)
{
    drivesim::DriveStorage& storage = *drive_->Storage();
    storage.SetEncoderWord(0x0020, 0x4321);
    storage.SetEncoderAnswer(SerialEncoderCommandReadModel, 12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    using Words = std::vector<std::uint16_t>;
    struct Case {
        const char* name;
        std::uint32_t command;
        std::uint32_t address;
        Words words;
        std::uint32_t busyPolls;
        Words wordsAfter;
        std::uint32_t sizeAfter;
        Words sent;
        // Status reads: the polls until the status came, the one that read
        // it, and one more when the whole answer is read after it (a word
        // read alone is no poll).
        std::uint32_t polls;
    };
    const Case cases[] = {
        {"write memory",
         SerialEncoderCommandWriteMemory,
         0x0010,
         {0x1234},
         3,
         {0x1234},
         1,
         {0xFFFF, 0x0010, 1, 0x1234},
         4},
        {"read memory",
         SerialEncoderCommandReadMemory,
         0x0020,
         {0x5555},
         0,
         {0x4321},
         1,
         {0xFFFE, 0x0020, 1, 0x5555},
         1},
        {"read memory written", SerialEncoderCommandReadMemory, 0x0010, {0}, 2, {0x1234}, 1, {0xFFFE, 0x0010, 1, 0}, 3},
        {"read model",
         SerialEncoderCommandReadModel,
         0,
         Words(9, 0),
         4,
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         12,
         {1, 0x0010, 1, 0},
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storage.SetEncoderBusyPolls(c.busyPolls);
        const std::size_t before = storage.EncoderCommands().size();
        Words words = c.words;
        std::uint32_t size = static_cast<std::uint32_t>(words.size());
        EXPECT_EQ(session_->SerialEncoderAccess(c.command, c.address, words.data(), &size), 1u)
            << folder_.Read("CommErr.txt");
        EXPECT_EQ(words, c.wordsAfter);
        EXPECT_EQ(size, c.sizeAfter);
        const auto commands = storage.EncoderCommands();
        ASSERT_EQ(commands.size(), before + 1);
        EXPECT_EQ(commands.back(), c.sent);
        EXPECT_EQ(storage.StatusPollsSinceCommand(), c.polls);
    }
    EXPECT_EQ(storage.EncoderWord(0x0010), 0x1234u);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Events(), std::vector<enginerig::Event>{});
    EXPECT_EQ(folder_.Read("CommErr.txt"), "");
}

}  // namespace
