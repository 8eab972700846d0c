// Whether a simulated drive's non-volatile memory holds the project: its
// signatures, the CRC values of its stored sets and its user storage; and
// that the project's values, caches and marks are as before every
// comparison, also once every late answer has arrived.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/storage/StorageRig.h"
#include "tools/drivesim/NonVolatileMemory.h"

namespace {

using storagerig::Bytes;
using storagerig::StorageRig;
using namespace std::chrono_literals;

constexpr std::uint32_t kStoredSets[] = {0x40180000, 0x401D0000, 0x402D0000, 0x401E0000, 0x40240000, 0x40250000};
constexpr std::uint32_t kComparedValues[] = {0x660001, 0x660002, 0x660003, 0x660004, 0x180015,
                                             0x1D0049, 0x1E0030, 0x240011, 0x250017, 0x2D0076};

// What the comparison must leave as it found it.
struct ProjectState {
    std::vector<std::int32_t> values;
    std::vector<Bytes> sets;
    Bytes userStorage;
    Bytes motionEngineStorage;
    bool userMemoryRead = false;
    bool motionEngineRead = false;
    std::string controlBoardName;

    bool operator==(const ProjectState&) const = default;
};

void PrintTo(const ProjectState& s, std::ostream* out)
{
    *out << "values " << ::testing::PrintToString(s.values) << ", user storage "
         << ::testing::PrintToString(s.userStorage) << ", read marks " << s.userMemoryRead << s.motionEngineRead
         << ", control board \"" << s.controlBoardName << "\"";
}

ProjectState StateOf(StorageRig& rig)
{
    ProjectState s;
    for (const std::uint32_t id : kComparedValues)
        s.values.push_back(rig.Session().GetStoreInt(id));
    for (const std::uint32_t block : kStoredSets) {
        CParameterData* set = rig.Store().BlockAt((block >> 16) & 0xFF);
        s.sets.push_back(rig.Store().GetPackedBytes(set->ReadEntryId()));
    }
    s.userStorage = rig.Session().UserStorageCache();
    s.motionEngineStorage = rig.Session().MotionEngineStorageCache();
    s.userMemoryRead = rig.Session().IsUserMemoryRead();
    s.motionEngineRead = rig.Session().IsMotionEngineRead();
    std::lock_guard guard(rig.Store().StoreLock());
    s.controlBoardName = rig.Store().controlBoardValues.GetName();
    return s;
}

// A drive of one level with its non-volatile memory, which holds the
// project once it has been written and stored.
struct SignedDrive {
    explicit SignedDrive(std::uint32_t level) : rig(1000, 512, level), memory(rig.Sim(), level) {}

    bool WriteAndStore()
    {
        if (!rig.Connect()) {
            ADD_FAILURE() << "no connection";
            return false;
        }
        // The project is the drive's, with a user storage of its own.
        const std::int32_t read = rig.Session().ReadProjectFromDrive();
        EXPECT_EQ(read, 1);
        if (read != 1)
            return false;
        const Bytes user = {3, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
        rig.Session().SetUserStorageCache(user);
        const std::int32_t written = rig.Session().WriteProjectToDrive();
        EXPECT_EQ(written, 1);
        if (written != 1)
            return false;
        rig.Session().StoreDriveParameter();
        return rig.Session().Manager().WaitForIdle(20s);
    }

    // Compares, and checks that the project is as before the call.
    std::int32_t Compare()
    {
        const ProjectState before = StateOf(rig);
        const std::int32_t answer = rig.Session().CompareCurrentProjectAndDriveProjectSignature();
        EXPECT_EQ(StateOf(rig), before) << "right after the comparison";
        rig.Session().Manager().WaitForIdle(20s);
        EXPECT_EQ(StateOf(rig), before) << "once every answer has arrived";
        return answer;
    }

    StorageRig rig;
    drivesim::NonVolatileMemory memory;
};

TEST(ProjectSignature, AWrittenAndStoredProjectIsTheDrives)
{
    SignedDrive drive(54);
    ASSERT_TRUE(drive.WriteAndStore());
    EXPECT_EQ(drive.Compare(), 1);
    // The caches and marks are the project's again: a second comparison
    // reads the drive again and agrees.
    EXPECT_EQ(drive.Compare(), 1);
}

// A project made for another control board: the comparison reads the
// drive's storage sizes from the control board block, and the project keeps
// the board name a later write checks against the drive's.
TEST(ProjectSignature, TheProjectKeepsItsControlBoardName)
{
    SignedDrive drive(54);
    ASSERT_TRUE(drive.WriteAndStore());
    {
        std::lock_guard guard(drive.rig.Store().StoreLock());
        drive.rig.Store().controlBoardValues.boardName = "ZB900Q-07";
    }
    EXPECT_EQ(drive.Compare(), 1);
}

TEST(ProjectSignature, AnUploadedProjectIsStillTheDrivesAfterAReconnection)
{
    SignedDrive drive(54);
    ASSERT_TRUE(drive.WriteAndStore());
    ASSERT_EQ(drive.rig.Session().ReadProjectFromDrive(), 1);
    EXPECT_EQ(drive.Compare(), 1);
    EXPECT_EQ(drive.rig.Session().Disconnect(), 1);
    ASSERT_EQ(drive.rig.Session().SetBaudRate("57600"), 0);
    ASSERT_TRUE(drive.rig.Connect());
    EXPECT_EQ(drive.Compare(), 1);
}

TEST(ProjectSignature, AChangedValueIsNoLongerTheDrives)
{
    SignedDrive drive(54);
    ASSERT_TRUE(drive.WriteAndStore());
    ASSERT_EQ(drive.rig.Session().SetStoreInt(0x5F0000, 7), 0);
    EXPECT_EQ(drive.Compare(), 0);
}

TEST(ProjectSignature, DifferentUserStorageIsNoLongerTheDrives)
{
    SignedDrive drive(54);
    ASSERT_TRUE(drive.WriteAndStore());
    drive.rig.Session().SetUserStorageCache({3, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x67});
    EXPECT_EQ(drive.Compare(), 0);
}

TEST(ProjectSignature, ADriveWithoutASignatureBlockAnswersMinusOne)
{
    StorageRig rig(1000, 0, 29);
    ASSERT_TRUE(rig.Connect());
    EXPECT_EQ(rig.Session().CompareCurrentProjectAndDriveProjectSignature(), -1);
}

TEST(ProjectSignature, ADriveWithoutUserMemoryComparesSignaturesAndChecksumsOnly)
{
    SignedDrive drive(35);
    ASSERT_TRUE(drive.WriteAndStore());
    drive.rig.Sim().ClearJournal();
    EXPECT_EQ(drive.Compare(), 1);
    EXPECT_EQ(storagerig::TrafficOf(drive.rig.Sim().Journal()).windowReads, 0u);
}

TEST(ProjectSignature, AnAnswerTooLateIsNoAgreementAndLandsOnNothing)
{
    SignedDrive drive(54);
    ASSERT_TRUE(drive.WriteAndStore());
    // The drive answers every read of its signature block only after the
    // link has given up on it.
    constexpr std::uint16_t kSignatureIndex = drivesim::NonVolatileMemory::kSignatureIndex;
    drivesim::DriveSimulator& sim = drive.rig.Sim();
    sim.SetReadHandler(kSignatureIndex, [&sim](const drivesim::Request& request) {
        std::this_thread::sleep_for(600ms);
        drivesim::Answer answer;
        answer.data = sim.GetBlockImage(kSignatureIndex).value_or(Bytes{});
        answer.data.resize(std::min<std::size_t>(answer.data.size(), 2 * std::size_t{request.words}));
        return answer;
    });
    EXPECT_EQ(drive.Compare(), 0);
    sim.SetReadHandler(kSignatureIndex, {});
}

}  // namespace
