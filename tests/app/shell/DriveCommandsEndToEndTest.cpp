// The main frame's Store and Restore through the real drive-access server to
// the drive simulator over a pty: Store on an RS-232 link writes the link's
// address and baud-rate parameters and then the store series, which the
// simulated drive's non-volatile memory takes; Restore brings the stored
// images back and the project read afterwards has the stored values; Enable
// on a drive without the enable latch, in an interface-input mode, preloads
// the position the drive reports before the bridge comes on.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DriveImages.h"
#include "ShellFixture.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/NonVolatileMemory.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

// The store command object of the serial frame.
constexpr std::uint16_t kStoreIndex = 0x0A;
// The drive connection block (address and baud rates of the links).
constexpr std::uint16_t kDriveConnectionIndex = 0x05;
// The motor type's code at the server (in the current loop block).
constexpr LONG kMotorType = 0x30010;

// A firmware older than the enable latch (which came with level 45) that
// still has eight commanded inputs and selects its command source and closed
// loops in the control-loop configuration block: version 51.
constexpr std::uint32_t kLevelWithoutEnableLatch = 40;
constexpr std::uint16_t kVersionWithoutEnableLatch = 51;
constexpr LONG kEnableLatch = 0x130022;
// The control-loop configuration block at that level: one 16-bit word per
// code; the loop word (which loops the drive closes) is the second word, the
// command source the fifteenth.
constexpr std::uint16_t kLoopConfigurationIndex = 0xD0;
constexpr std::size_t kLoopWordOffset = 2;
constexpr std::size_t kCommandSourceOffset = 28;
// The loop word of a drive closing its position loop around the current loop.
constexpr std::uint32_t kPositionLoopWord = 0x80;
// The position signals block: the present position is its first 32-bit field.
constexpr std::uint16_t kPositionValuesIndex = 0x12;
// The commanded inputs block: eight 32-bit inputs in 16.16 fixed point.
constexpr std::uint16_t kCommandedInputIndex = 0x45;
// The amplifier enable block: the drive control word first; bit 0 inhibits
// the bridge.
constexpr std::uint16_t kAmplifierEnableIndex = 0x01;
constexpr std::uint16_t kInhibitBit = 0x0001;

// Puts `value` little-endian into `width` bytes at `offset` of a block image.
void SetImageField(drivesim::DriveSimulator& sim, std::uint16_t index, std::size_t offset, std::uint32_t value,
                   std::size_t width)
{
    std::vector<std::uint8_t> image = sim.GetBlockImage(index).value_or(std::vector<std::uint8_t>{});
    ASSERT_GE(image.size(), offset + width) << "block " << index;
    for (std::size_t i = 0; i < width; ++i)
        image[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    sim.SetBlockImage(index, image);
}

// The little-endian 32-bit word at `offset` of a request's data, if it has one.
std::optional<std::int32_t> DataWord(const drivesim::Request& request, std::size_t offset)
{
    if (request.data.size() < offset + 4)
        return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(request.data[offset + i]) << (8 * i);
    return static_cast<std::int32_t>(value);
}

class DriveCommandsEndToEndTest : public ShellTest {
protected:
    void TearDown() override
    {
        if (app) {
            pellix.Release();
            app->ExitInstance();
            app.reset();
        }
        if (drive)
            drive->Sim().Stop();
        ShellTest::TearDown();
    }
    // The program connected to the simulated drive with exclusive access: its
    // application, main frame and server.
    void StartConnected()
    {
        // The profile's images and the drive's non-volatile memory: the
        // commands here store, restore and switch the drive.
        drivesim::DriveSetup setup = drivesim::DriveSetup::ProfileOnly(profile);
        setup.behaviours.nonVolatileMemory = true;
        drive.emplace(std::move(setup));
        memory = drive->Memory();
        app = StartConnectedOnPort(sim().StartPty());
        ASSERT_TRUE(app->IsServerReady());
        app->SetAccessLevel(0);
        EXPECT_TRUE(app->HasExclusiveAccess());
        frame = app->Frame();
        ASSERT_NE(frame, nullptr);
        app->GetPellix(pellix);
        ASSERT_TRUE(pellix);
    }
    // The project read from the drive into the server.
    void ReadProject()
    {
        LONG read = 0;
        ASSERT_EQ(pellix->ReadProjectFromDrive(&read), S_OK);
        ASSERT_EQ(read, 1);
    }
    void SetMotorType(std::uint16_t type) { shell_test::SetMotorType(sim(), type); }
    static LONG ServerInt(IPellix& pellix, LONG code)
    {
        LONG value = -1;
        PARAMETER_ERRORS error{};
        EXPECT_EQ(pellix.GetParameterValueInt(code, &value, &error), S_OK);
        return value;
    }
    std::vector<drivesim::JournalEntry> Journal() { return sim().Journal(); }
    // The server's link thread works on its own: wait for what it does.
    static bool WaitUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    drivesim::DriveProfile profile;
    std::optional<drivesim::SimulatedDrive> drive;
    drivesim::DriveSimulator& sim() { return drive->Sim(); }
    drivesim::NonVolatileMemory* memory = nullptr;
    std::unique_ptr<TestApp> app;
    TestMainFrame* frame = nullptr;
    CComPtr<IPellix> pellix;
};

TEST_F(DriveCommandsEndToEndTest, StoreOverRs232WritesTheLinkParametersAndTheDriveTakesTheStoreSeries)
{
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    ASSERT_NO_FATAL_FAILURE(ReadProject());
    sim().ClearJournal();
    boxes->Answer(IDOK);
    frame->OnStore();
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, "Press OK to store drive parameters to non-volatile memory");
    EXPECT_TRUE(frame->IsStoreDone());
    ASSERT_TRUE(WaitUntil([&] { return memory->StoresAccepted() == 1; })) << "the store series did not reach the drive";
    EXPECT_EQ(memory->BrokenSeries(), 0u);
    // The link's address and baud rate (the drive connection block) are the
    // only writes before the first word of the series.
    const auto journal = Journal();
    std::vector<std::uint16_t> writesBefore;
    bool storeSeen = false;
    for (const auto& entry : journal) {
        if (entry.request.operation != drivesim::kOperationWrite)
            continue;
        if (entry.request.index == kStoreIndex) {
            storeSeen = true;
            break;
        }
        writesBefore.push_back(entry.request.index);
    }
    EXPECT_TRUE(storeSeen);
    EXPECT_EQ(writesBefore, (std::vector<std::uint16_t>{kDriveConnectionIndex, kDriveConnectionIndex}));
    EXPECT_TRUE(faults.empty());
}

TEST_F(DriveCommandsEndToEndTest, RestoreBringsTheStoredValuesBackIntoTheProject)
{
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    SetMotorType(2);
    memory->Snapshot();
    SetMotorType(4);
    ASSERT_NO_FATAL_FAILURE(ReadProject());
    ASSERT_EQ(ServerInt(*pellix, kMotorType), 4);

    boxes->Answer(IDOK);
    frame->OnRestore();
    ASSERT_FALSE(boxes->ShownBoxes().empty());
    EXPECT_EQ(boxes->ShownBoxes()[0].text,
              "Press OK to restore drive parameters to the parameters in non-volatile memory.\n The bridge will be "
              "disabled with the commanded inhibit.");
    EXPECT_TRUE(WaitUntil([&] { return memory->RestoresAccepted() == 1; }));
    EXPECT_EQ(ServerInt(*pellix, kMotorType), 2) << "the project read after the restore has the stored value";
    EXPECT_TRUE(faults.empty());
}

// The drive lacks the enable latch, closes its position loop and takes its
// command from an interface input: the enable reads the present position
// from the drive (not the value the project read left in the cache), writes
// it into the mode's commanded input as position / 65535 and only then sends
// the bridge enable, so the motor holds where it stands. Both families of
// interface-input modes, the second with a position below zero.
TEST_F(DriveCommandsEndToEndTest, EnableInAnInterfaceInputModePreloadsThePresentPositionBeforeTheBridgeEnable)
{
    profile.featureLevel = kLevelWithoutEnableLatch;
    profile.firmwareText = "QVX300 " + std::to_string(kVersionWithoutEnableLatch) + ".0 0";
    profile.releaseNumber = kVersionWithoutEnableLatch;
    profile.versionWord = kVersionWithoutEnableLatch;
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    LONG latch = 1;
    ASSERT_EQ(pellix->IsAvailable(kEnableLatch, &latch), S_OK);
    ASSERT_EQ(latch, 0) << "the server offers the enable latch at this firmware";

    struct Case {
        std::uint32_t mode;      // the command source, an interface input
        std::size_t input;       // the commanded input it is preloaded into
        std::int32_t position;   // what the drive reports, in counts
        std::int32_t wireInput;  // position / 65535 in the input's 16.16 form
    };
    const Case cases[] = {
        {24, 0, 3 * 65535, 3 << 16},
        {10, 6, -2 * 65535, -(2 << 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("command source " + std::to_string(c.mode));
        SetImageField(sim(), kLoopConfigurationIndex, kLoopWordOffset, kPositionLoopWord, 2);
        SetImageField(sim(), kLoopConfigurationIndex, kCommandSourceOffset, c.mode, 2);
        ASSERT_NO_FATAL_FAILURE(ReadProject());
        // The bridge is off before the enable: the drive holds the inhibit bit.
        const std::size_t wordsBefore = sim().ReceivedControlWords().size();
        frame->OnDisableDrive();
        ASSERT_TRUE(WaitUntil([&] {
            const std::vector<std::uint16_t> words = sim().ReceivedControlWords();
            return words.size() > wordsBefore && (words.back() & kInhibitBit) != 0;
        })) << "the bridge disable did not reach the drive";
        // The motor has moved since the project was read.
        SetImageField(sim(), kPositionValuesIndex, 0, static_cast<std::uint32_t>(c.position), 4);
        sim().ClearJournal();
        const std::size_t boxesBefore = boxes->ShownBoxes().size();

        frame->OnEnableDrive();

        auto find = [](const std::vector<drivesim::JournalEntry>& journal, std::uint8_t operation,
                       std::uint16_t index) {
            for (std::size_t i = 0; i < journal.size(); ++i)
                if (journal[i].request.operation == operation && journal[i].request.index == index)
                    return i;
            return journal.size();
        };
        ASSERT_TRUE(WaitUntil([&] {
            const auto journal = Journal();
            return find(journal, drivesim::kOperationWrite, kAmplifierEnableIndex) < journal.size();
        })) << "the bridge enable did not reach the drive";
        const auto journal = Journal();
        const std::size_t positionRead = find(journal, drivesim::kOperationRead, kPositionValuesIndex);
        const std::size_t preload = find(journal, drivesim::kOperationWrite, kCommandedInputIndex);
        const std::size_t enable = find(journal, drivesim::kOperationWrite, kAmplifierEnableIndex);
        ASSERT_LT(positionRead, preload) << "the position was not read from the drive before the preload";
        ASSERT_LT(preload, enable) << "the preload did not reach the drive before the bridge enable";
        EXPECT_EQ(DataWord(journal[preload].request, 4 * c.input), c.wireInput);
        ASSERT_GE(journal[enable].request.data.size(), 2u);
        EXPECT_EQ(journal[enable].request.data[0] & kInhibitBit, 0)
            << "the write after the preload is not the bridge enable";
        EXPECT_EQ(boxes->ShownBoxes().size(), boxesBefore);
    }
    EXPECT_TRUE(faults.empty());
}

}  // namespace
}  // namespace shell_test
