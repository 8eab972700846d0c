// The connection probe, the wind-down, the interface switch and the two
// project transfers of the message engine, against the drive simulator over
// a pty. The store is the engine's stand-in (one raw image per block); the
// project-level services around it are a small fake that walks its blocks.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "interfaces/PellixTypes.h"
#include "server/link/ProjectTransferServices.h"
#include "tests/e2e/engine/EngineRig.h"

namespace {

using drivesim::Fault;
using drivesim::FaultKind;
using namespace enginerig;
using M = CCommunicationManager;

// The blocks a project read and a project write carry, in their order.
const std::vector<std::uint16_t> kReadBlocks = {kDataBlock, kReadOnlyBlock, kProtectedBlock, kLargeBlock, kOddBlock};
const std::vector<std::uint16_t> kWriteBlocks = {kDataBlock, kProtectedBlock, kLargeBlock, kOddBlock};

class FakeTransfers : public IProjectTransferServices {
public:
    explicit FakeTransfers(FakeLinkStore& store) : store_(store) {}

    void ResetForNewConnection() override { ++resets; }
    std::string GetFirmwareVersion() override { return "QVX300 2304.0 0"; }
    std::int32_t ApplyFirmwareVersion(const std::string& text) override
    {
        std::lock_guard guard(lock_);
        applied.push_back(text);
        return 1;
    }
    std::string GetDriveIdentification() override { return "2304 2304 0 0"; }
    std::string GetProjectVersionText() override { return projectVersion; }
    std::uint32_t GetProjectConfigurationWord() override { return 0; }

    // The stand-in store has no board blocks: their reads go to a read-only
    // block of the drive unless a test says otherwise.
    std::uint32_t GetReadEntryId(std::uint32_t) override { return boardReadId; }
    std::uint32_t StartReadIteration() override { return Start(kReadBlocks); }
    std::uint32_t NextReadableBlock() override { return Next(kReadBlocks); }
    std::uint32_t StartWriteIteration() override { return Start(kWriteBlocks); }
    std::uint32_t NextWritableBlock() override { return Next(kWriteBlocks); }
    bool HasReadAddress(std::uint32_t) override { return true; }

    std::int64_t GetIntValue(std::uint32_t id) override
    {
        if (id == 0x200000)
            return store_.Image(kModeBlock)[0];
        return 0;
    }
    void SetIntValue(std::uint32_t, std::int64_t) override {}
    double GetDoubleValue(std::uint32_t) override { return 1.0; }
    std::string GetTextValue(std::uint32_t id) override { return id == 0x230001 ? "QD300X-01" : "PBG48A-2"; }
    void SetTextValue(std::uint32_t, const std::string&) override {}
    bool IsFirmwareBurnPending() override { return false; }
    bool IsModeName(const std::string&) override { return false; }
    void PrepareProjectForWrite() override {}
    void RescaleValues(double, double) override {}
    void MigrateProjectData(const std::string&, const std::string&) override { ++migrations; }

    std::vector<std::string> Applied()
    {
        std::lock_guard guard(lock_);
        return applied;
    }

    std::atomic<int> resets{0};
    std::atomic<int> migrations{0};
    std::string projectVersion = "QVX300 2304.0 0";
    std::uint32_t boardReadId = Id(kReadOnlyBlock);

private:
    std::uint32_t Start(const std::vector<std::uint16_t>& blocks)
    {
        cursor_ = 0;
        return Id(blocks[0]) | 0x40000000;
    }
    // As the store's iterations: the first block comes again by its block id.
    std::uint32_t Next(const std::vector<std::uint16_t>& blocks)
    {
        return cursor_ < blocks.size() ? (Id(blocks[cursor_++]) | 0x40000000) : 0;
    }

    FakeLinkStore& store_;
    std::size_t cursor_ = 0;
    std::mutex lock_;
    std::vector<std::string> applied;
};

class Transfers : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.Manager().SetTransferServices(&services);
        ASSERT_EQ(rig.SetupCode(), INTERFACE_OK);
    }

    // The number of threads of this process.
    static std::size_t ThreadCount()
    {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
            ++n;
        return n;
    }

    // Whether the number of threads reaches `expected` within a few seconds.
    static bool ThreadCountBecomes(std::size_t expected)
    {
        for (int i = 0; i < 300 && ThreadCount() != expected; ++i)
            std::this_thread::sleep_for(10ms);
        return ThreadCount() == expected;
    }

    std::vector<drivesim::Request> Writes()
    {
        std::vector<drivesim::Request> writes;
        for (const drivesim::JournalEntry& e : rig.Sim().Journal())
            if (e.request.operation == 2)
                writes.push_back(e.request);
        return writes;
    }

    EngineRig rig;
    FakeTransfers services{rig.Store()};
};

TEST_F(Transfers, TheProbeWaitsForItsAnswerForAbout800Milliseconds)
{
    M& m = rig.Manager();
    // The reply time-out is long here, so only the probe's own wait decides.
    m.ExtendTimeOut();
    rig.Sim().QueueFault(Fault{FaultKind::LateReply, 500});
    m.AttemptToConnect();
    EXPECT_TRUE(m.IsConnected());
    EXPECT_EQ(services.resets, 1);
    // The firmware identity was read and applied after the answer.
    EXPECT_EQ(services.Applied(), std::vector<std::string>{"QVX300 2304.0 0"});

    rig.Sim().QueueFault(Fault{FaultKind::LateReply, 1000});
    const auto answersBefore = rig.Sim().Stats().answers;
    m.AttemptToConnect();
    EXPECT_FALSE(m.IsConnected());
    EXPECT_FALSE(m.QueueRead(Id(kDataBlock)));
    // The late answer still arrives; a new probe starts afresh.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while ((rig.Sim().Stats().answers == answersBefore || m.IsBusy()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    m.SetNormalTimeOut();
    m.AttemptToConnect();
    EXPECT_TRUE(m.IsConnected());
    EXPECT_EQ(services.resets, 3);
    EXPECT_TRUE(rig.Events().Events().empty());  // the probe raises no event
}

TEST_F(Transfers, TheProbeFailsOnASilentDrive)
{
    M& m = rig.Manager();
    rig.Sim().SetSilent(true);
    const auto start = std::chrono::steady_clock::now();
    m.AttemptToConnect();
    EXPECT_FALSE(m.IsConnected());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 220ms);  // it waited for an answer
    EXPECT_EQ(m.QueueVerifiedRead(Id(kDataBlock)), 0u);
    rig.Sim().SetSilent(false);
    m.AttemptToConnect();
    EXPECT_TRUE(m.IsConnected());
}

TEST_F(Transfers, ReadsEveryBlockAndReportsAChecksumFailure)
{
    M& m = rig.Manager();
    ASSERT_TRUE(rig.Connect());
    std::map<std::uint16_t, Bytes> drive = rig.Sim().BlockImages();
    drive[kDataBlock] = Pattern(10, 0x91);
    drive[kLargeBlock] = Pattern(100, 0x92);
    drive[kOddBlock] = Pattern(7, 0x93);
    drive[kProtectedBlock] = WithChecksum(Pattern(6, 0x94));
    rig.Sim().SetBlockImages(drive);
    EXPECT_EQ(m.ReadAllBlocksFromDrive(), 1);
    for (const std::uint16_t block : {kDataBlock, kLargeBlock, kOddBlock, kProtectedBlock})
        EXPECT_EQ(rig.Store().Image(block), drive[block]) << block;

    Bytes broken = WithChecksum(Pattern(6, 0x95));
    broken.back() ^= 1;
    rig.Sim().SetBlockImage(kProtectedBlock, broken);
    EXPECT_EQ(m.ReadAllBlocksFromDrive(), 3);
    ASSERT_TRUE(rig.Events().WaitForEvents(1));
    EXPECT_EQ(rig.Events().Events().front(), (Event{PARAMETER_DATA_CRC_FAILED_EVENT, 0}));
}

TEST_F(Transfers, AReadFailsWhileDisconnectedOrWhenTheDriveFallsSilent)
{
    M& m = rig.Manager();
    EXPECT_EQ(m.ReadAllBlocksFromDrive(), 0);  // never connected
    ASSERT_TRUE(rig.Connect());
    // The plain read of the power board goes first; unanswered, it takes the
    // link down, and every block read waiting behind it ends.
    services.boardReadId = Id(kDataBlock) | M::kNoMerge;
    rig.Sim().SetSilent(true);
    EXPECT_EQ(m.ReadAllBlocksFromDrive(), 0);
    EXPECT_FALSE(m.IsConnected());
    ASSERT_TRUE(rig.Events().WaitForEvents(1));
    EXPECT_EQ(rig.Events().Events().front(), (Event{MESSAGE_WRONG_SIZE_EVENT, 0}));
}

TEST_F(Transfers, WritesEveryProjectBlockAndFailsOnAnyOtherStatus)
{
    M& m = rig.Manager();
    ASSERT_TRUE(rig.Connect());
    rig.Store().SetImage(kDataBlock, Pattern(10, 0xA1));
    rig.Store().SetImage(kLargeBlock, Pattern(100, 0xA2));
    rig.Store().SetImage(kOddBlock, Pattern(7, 0xA3));
    rig.Sim().ClearJournal();
    EXPECT_EQ(m.WriteProjectBlocks(true, "QVX300 2304.0 0"), 1);
    EXPECT_EQ(services.migrations, 1);
    // The first block is written twice (by its read entry and its block id),
    // then every other; RS-232 skips the two current-loop writes.
    std::vector<std::uint16_t> written;
    for (const drivesim::Request& r : Writes())
        written.push_back(r.index);
    EXPECT_EQ(written, (std::vector<std::uint16_t>{kDataBlock, kDataBlock, kProtectedBlock, kLargeBlock, kOddBlock}));
    EXPECT_EQ(*rig.Sim().GetBlockImage(kLargeBlock), Pattern(100, 0xA2));
    EXPECT_EQ(*rig.Sim().GetBlockImage(kOddBlock), Pattern(7, 0xA3));

    // A block the drive answers with a status other than success on every
    // try fails the write: status 0 as much as 5. The faults are for the
    // blocks: the board reads, not needed without the check, stay off the
    // wire.
    services.boardReadId = Id(kAbsentBlock);
    for (const std::int32_t status : {5, 0}) {
        SCOPED_TRACE(status);
        // The last block's read-back may still be on its way: a read behind
        // it waits until it is done.
        ASSERT_EQ(rig.Status(m.QueueVerifiedRead(Id(kDataBlock))), ticket_status::kSuccess);
        for (int i = 0; i < M::kDefaultTries; ++i)
            rig.Sim().QueueFault(Fault{FaultKind::Status, status});
        EXPECT_EQ(m.WriteProjectBlocks(false, "QVX300 2304.0 0"), status);
        EXPECT_EQ(rig.Sim().PendingFaults(), 0u);
        EXPECT_TRUE(m.IsConnected());
    }
}

TEST_F(Transfers, AWriteFailsWhenTheBoardsDoNotMatch)
{
    ASSERT_TRUE(rig.Connect());
    rig.Sim().ClearJournal();
    EXPECT_EQ(rig.Manager().WriteProjectBlocks(true, "QVX300-g 2304.0 0"), 1);
    services.projectVersion = "QVX300-g 2304.0 0";
    EXPECT_EQ(rig.Manager().WriteProjectBlocks(true, "QVX300 2304.0 0"),
              FILE_IS_NOT_COMPATIBLE_FEEDBACK_SENSORS_DIFFER);
}

TEST_F(Transfers, AWriteThatCannotReadTheBoardNamesWritesNothing)
{
    M& m = rig.Manager();
    ASSERT_TRUE(rig.Connect());
    struct Case {
        const char* what;
        std::uint32_t boardReadId;
        std::int32_t status;  // drive status of every try of the name reads; 0: none
        std::int32_t result;
    };
    const Case cases[] = {
        {"refused by the drive", Id(kReadOnlyBlock), 5, 5},
        {"a block the store cannot send", Id(kAbsentBlock), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services.boardReadId = c.boardReadId;
        ASSERT_EQ(rig.Status(m.QueueVerifiedRead(Id(kDataBlock))), ticket_status::kSuccess);
        rig.Sim().ClearJournal();
        const int migrations = services.migrations;
        if (c.status != 0)
            for (int i = 0; i < 2 * M::kDefaultTries; ++i)
                rig.Sim().QueueFault(Fault{FaultKind::Status, c.status});
        EXPECT_EQ(m.WriteProjectBlocks(true, "QVX300 2304.0 0"), c.result);
        EXPECT_TRUE(Writes().empty());
        EXPECT_EQ(services.migrations, migrations);
        rig.Sim().ClearFaults();
    }
    // Without the check (a burn's restore) the names are not needed.
    services.boardReadId = Id(kAbsentBlock);
    EXPECT_EQ(m.WriteProjectBlocks(false, "QVX300 2304.0 0"), 1);
}

TEST_F(Transfers, DrainingClosesThePortAfterTheWorkInFlight)
{
    M& m = rig.Manager();
    ASSERT_TRUE(rig.Connect());
    rig.Sim().SetReplyDelay(20ms);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(m.QueueRead(Id(kLargeBlock) | M::kNoMerge));
    EXPECT_TRUE(m.DrainQueue());
    EXPECT_FALSE(m.IsConnected());
    EXPECT_EQ(m.QueueLength(), 0u);
    EXPECT_EQ(rig.RequestsFor(kLargeBlock).size(), 5u);  // all of them were served
    EXPECT_FALSE(m.IsPollingEnabled());
    // The port stays closed until it is opened on request; then a new probe
    // starts the traffic again.
    rig.Sim().SetReplyDelay(0ms);
    EXPECT_FALSE(rig.Connect(1));
    ASSERT_EQ(OpenLinkPort(&rig.Link()), INTERFACE_OK);
    EXPECT_TRUE(rig.Connect());
}

TEST_F(Transfers, AnInterfaceSwitchStopsTheThreadBeforeTheTransportGoes)
{
    M& m = rig.Manager();
    ASSERT_TRUE(rig.Connect());
    const std::string port = m.GetComPort();
    const std::size_t threads = ThreadCount();
    std::atomic<bool> stop{false};
    std::atomic<bool> pause{false};
    std::atomic<bool> paused{false};
    std::atomic<int> queued{0};
    std::thread traffic([&] {
        while (!stop) {
            paused = pause.load();
            if (!paused && m.QueueRead(Id(kDataBlock) | M::kNoMerge))
                ++queued;
            std::this_thread::sleep_for(1ms);
        }
    });
    // A failed assertion returns early: the traffic stops and is joined all the same.
    struct Joiner {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~Joiner()
        {
            stop = true;
            if (thread.joinable())
                thread.join();
        }
    } joiner{stop, traffic};
    for (int i = 0; i < 5; ++i) {
        while (queued < 3 * (i + 1))
            std::this_thread::sleep_for(1ms);
        // The new transport starts unopened: bring it to the drive again.
        ASSERT_EQ(m.SetDriveCommunicationInterface(RS_232), INTERFACE_OK);
        // The traffic thread and no second communication thread (a thread just joined can
        // stay listed for a moment).
        EXPECT_TRUE(ThreadCountBecomes(threads + 1)) << ThreadCount();
        // The switch applied the identification the store assumes for a link.
        EXPECT_EQ(services.Applied().back(), "2304 2304 0 0");
        // The probe wants the line to itself, as a real connection's does: a request that
        // went out when the probe purges the port leaves the drive half a frame.
        pause = true;
        while (!paused)
            std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(m.WaitForIdle(5s));
        ASSERT_EQ(m.SetComPort(port), INTERFACE_OK) << i;
        m.AttemptToConnect();
        ASSERT_TRUE(m.IsConnected()) << i << "\n" << rig.Log();
        pause = false;
    }
    // A type no transport stands for leaves everything as it was.
    EXPECT_EQ(m.SetDriveCommunicationInterface(USB + 1), COULD_NOT_CONNECT_TO_DRIVE);
    EXPECT_EQ(m.GetInterfaceType(), RS_232);
    stop = true;
    traffic.join();
    EXPECT_TRUE(ThreadCountBecomes(threads)) << ThreadCount();
    EXPECT_EQ(rig.Status(m.QueueVerifiedRead(Id(kDataBlock))), ticket_status::kSuccess);
}

}  // namespace
