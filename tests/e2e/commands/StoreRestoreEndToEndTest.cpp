// Store and restore through the drive session against a simulated drive
// with non-volatile memory, over a pty: the command words in their series,
// what the drive copies, the signature read and the stored user parameters
// after a store, and what a disconnected link and a cut-short sequence
// leave behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "server/blocks/DriveSignatureParameters.h"
#include "tests/e2e/session/BlockSession.h"
#include "tools/drivesim/NonVolatileMemory.h"

namespace {

using namespace sessionrig;
using drivesim::JournalEntry;
using drivesim::NonVolatileMemory;

constexpr std::uint16_t kStoreIndex = 0x0A;
constexpr std::uint16_t kRestoreIndex = 0x09;
constexpr std::uint16_t kSignatureIndex = 0x0D;
constexpr std::uint16_t kUserIndex = 0x0B;
// A block the store and restore leave to the drive: the operational mode.
constexpr std::uint16_t kModeIndex = drivesim::DriveProfile::kOperationalModeIndex;

std::vector<JournalEntry> Requests(drivesim::DriveSimulator& sim, std::uint16_t index, std::uint8_t operation)
{
    std::vector<JournalEntry> found;
    for (const JournalEntry& entry : sim.Journal())
        if (entry.request.index == index && entry.request.operation == operation)
            found.push_back(entry);
    return found;
}

// Position of the first journal entry at or after `from` that matches.
std::size_t Find(const std::vector<JournalEntry>& journal, std::size_t from, std::uint16_t index,
                 std::uint8_t operation)
{
    for (std::size_t i = from; i < journal.size(); ++i)
        if (journal[i].request.index == index && journal[i].request.operation == operation)
            return i;
    return journal.size();
}

Bytes Changed(const Bytes& image)
{
    Bytes changed = image;
    for (std::uint8_t& b : changed)
        b = static_cast<std::uint8_t>(b ^ 0x5A);
    return changed;
}

std::uint16_t Word(const Bytes& image, std::size_t offset)
{
    return static_cast<std::uint16_t>(image[offset] | (image[offset + 1] << 8));
}

// A drive of one level with its non-volatile memory.
struct Drive {
    explicit Drive(std::uint32_t level) : rig(ProfileOfLevel(level)), memory(rig.Sim(), level) {}

    bool Idle() { return rig.Session().Manager().WaitForIdle(20s); }
    // The operational mode block changed in the drive's working images only.
    Bytes ChangeWorkingMode()
    {
        const Bytes changed = Changed(rig.Sim().GetBlockImage(kModeIndex).value());
        rig.Sim().SetBlockImage(kModeIndex, changed);
        return changed;
    }

    SessionRig rig;
    NonVolatileMemory memory;
};

class StoreRestore : public ::testing::TestWithParam<std::uint32_t> {};

INSTANTIATE_TEST_SUITE_P(Levels, StoreRestore, ::testing::Values(2u, 30u, 54u),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// The drive takes the series of the level in force, copies its working
// images into its non-volatile memory, and only then does the server read
// the new signature (where the drive has one) and write the stored user
// parameters; afterwards the project's signatures are the drive's.
TEST_P(StoreRestore, AStoreIsAcceptedAndFollowedByTheSignatureAndTheUserParameters)
{
    const std::uint32_t level = GetParam();
    Drive drive(level);
    ASSERT_TRUE(drive.rig.Connect());
    const Bytes mode = drive.ChangeWorkingMode();
    drive.rig.Sim().ClearJournal();

    drive.rig.Session().StoreDriveParameter();
    ASSERT_TRUE(drive.Idle());

    EXPECT_EQ(drive.memory.StoresAccepted(), 1u);
    EXPECT_EQ(drive.memory.BrokenSeries(), 0u);
    EXPECT_EQ(drive.memory.StoredImages().at(kModeIndex), mode);

    const std::vector<JournalEntry> journal = drive.rig.Sim().Journal();
    const std::vector<JournalEntry> commands = Requests(drive.rig.Sim(), kStoreIndex, drivesim::kOperationWrite);
    ASSERT_EQ(commands.size(), 4u);
    std::size_t lastCommand = 0;
    for (std::size_t i = 0; i < journal.size(); ++i)
        if (journal[i].request.index == kStoreIndex)
            lastCommand = i;
    const std::size_t userWrite = Find(journal, 0, kUserIndex, drivesim::kOperationWrite);
    ASSERT_LT(userWrite, journal.size());
    EXPECT_LT(lastCommand, userWrite);
    EXPECT_EQ(Requests(drive.rig.Sim(), kUserIndex, drivesim::kOperationWrite).size(), 1u);

    const std::vector<JournalEntry> signatureReads =
        Requests(drive.rig.Sim(), kSignatureIndex, drivesim::kOperationRead);
    if (level < 30) {
        EXPECT_TRUE(signatureReads.empty());
        return;
    }
    ASSERT_EQ(signatureReads.size(), 4u);
    const std::size_t firstRead = Find(journal, 0, kSignatureIndex, drivesim::kOperationRead);
    EXPECT_LT(lastCommand, firstRead);
    std::size_t lastRead = firstRead;
    for (std::size_t i = firstRead; i < journal.size(); ++i)
        if (journal[i].request.index == kSignatureIndex)
            lastRead = i;
    EXPECT_LT(lastRead, userWrite);

    const Bytes signature = drive.rig.Sim().GetBlockImage(kSignatureIndex).value();
    std::lock_guard guard(drive.rig.Store().StoreLock());
    const CDriveSignatureParameters& project = drive.rig.Store().driveSignatureParameters;
    EXPECT_EQ(project.commParametersSignature, Word(signature, 8));
    EXPECT_EQ(project.commPrimaryParametersSignature, Word(signature, 10));
    EXPECT_EQ(project.nonAxisParametersSignature, Word(signature, 12));
    EXPECT_EQ(project.axisParametersSignature, Word(signature, 14));
    EXPECT_NE(project.axisParametersSignature, 1u);
}

// A restore neither reads the signature nor writes any block but its own
// command; the drive's working images are the stored ones again.
TEST_P(StoreRestore, ARestoreBringsBackTheStoredImagesAndTouchesNothingElse)
{
    Drive drive(GetParam());
    ASSERT_TRUE(drive.rig.Connect());
    const Bytes stored = drive.memory.StoredImages().at(kModeIndex);
    drive.ChangeWorkingMode();
    drive.rig.Sim().ClearJournal();

    drive.rig.Session().RestoreDriveParameter();
    ASSERT_TRUE(drive.Idle());

    EXPECT_EQ(drive.memory.RestoresAccepted(), 1u);
    EXPECT_EQ(drive.memory.BrokenSeries(), 0u);
    EXPECT_EQ(drive.rig.Sim().GetBlockImage(kModeIndex), stored);
    for (const JournalEntry& entry : drive.rig.Sim().Journal())
        EXPECT_EQ(entry.request.index, kRestoreIndex) << "operation " << int(entry.request.operation);
    EXPECT_EQ(Requests(drive.rig.Sim(), kRestoreIndex, drivesim::kOperationWrite).size(), 4u);
}

// Nothing reaches a drive that is not connected; the words the sequences
// appended do not survive the next connection, so the next store is taken
// as a whole series.
TEST(StoreRestoreDisconnected, NothingIsSentAndTheNextConnectionStartsClean)
{
    Drive drive(54);
    drive.rig.Session().StoreDriveParameter();
    drive.rig.Session().RestoreDriveParameter();
    EXPECT_TRUE(drive.rig.Sim().Journal().empty());
    EXPECT_EQ(drive.rig.Store().storeDriveParametersData.QueuedCommands().size(), 4u);

    ASSERT_TRUE(drive.rig.Connect());
    EXPECT_TRUE(drive.rig.Store().storeDriveParametersData.QueuedCommands().empty());
    EXPECT_TRUE(drive.rig.Store().restoreDriveParametersData.QueuedCommands().empty());
    EXPECT_TRUE(Requests(drive.rig.Sim(), kSignatureIndex, drivesim::kOperationRead).empty());

    drive.rig.Session().StoreDriveParameter();
    ASSERT_TRUE(drive.Idle());
    EXPECT_EQ(drive.memory.StoresAccepted(), 1u);
    EXPECT_EQ(drive.memory.BrokenSeries(), 0u);
}

// The drive drops the line when the restore's third word arrives; once the
// link is back, a restore is taken whole.
TEST(StoreRestoreCutShort, ARestoreAfterALostLinkIsAccepted)
{
    Drive drive(54);
    ASSERT_TRUE(drive.rig.Connect());
    drivesim::DriveSimulator& sim = drive.rig.Sim();
    std::mutex lock;
    bool dropQueued = false;
    drive.memory.SetWordObserver([&](NonVolatileMemory::Command command, int step) {
        std::lock_guard guard(lock);
        if (command == NonVolatileMemory::Command::Restore && step == 2 && !dropQueued) {
            // The next request, the third word, ends the line.
            sim.QueueFault({drivesim::FaultKind::Disconnect});
            dropQueued = true;
        }
    });

    drive.rig.Session().RestoreDriveParameter();
    EXPECT_TRUE(drive.Idle());
    EXPECT_TRUE(sim.IsHungUp());
    EXPECT_FALSE(drive.rig.Session().IsConnected());
    EXPECT_EQ(drive.memory.RestoresAccepted(), 0u);

    const std::string port = sim.StartPty();
    ASSERT_EQ(drive.rig.Session().SetComPort(port), INTERFACE_OK);
    drive.rig.Session().InitComPort();
    ASSERT_TRUE(drive.rig.Connect());
    const Bytes stored = drive.memory.StoredImages().at(kModeIndex);
    drive.ChangeWorkingMode();

    drive.rig.Session().RestoreDriveParameter();
    ASSERT_TRUE(drive.Idle());
    EXPECT_EQ(drive.memory.RestoresAccepted(), 1u);
    EXPECT_EQ(sim.GetBlockImage(kModeIndex), stored);
}

}  // namespace
