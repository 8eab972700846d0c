// The message engine against the drive simulator over a pty: requests from
// several threads, the queue's merging and ordering, tickets and their final
// statuses, tries, stale answers, read-back and the error events.

#include <gtest/gtest.h>

#include <iostream>
#include <thread>

#include "interfaces/PellixTypes.h"
#include "server/link/ProjectTransferServices.h"
#include "tests/e2e/engine/EngineRig.h"

namespace {

using drivesim::Fault;
using drivesim::FaultKind;
using enginerig::Bytes;
using enginerig::EngineRig;
using enginerig::Event;
using enginerig::Id;
using namespace enginerig;
using M = CCommunicationManager;
namespace ts = ticket_status;

constexpr std::uint8_t kRead = 1;
constexpr std::uint8_t kWrite = 2;

struct Seen {
    std::uint8_t operation;
    std::uint16_t index;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s)
{
    return os << (s.operation == kRead ? "read " : "write ") << std::hex << s.index;
}

std::vector<Seen> SeenSince(EngineRig& rig, std::size_t from)
{
    std::vector<Seen> seen;
    const auto journal = rig.Sim().Journal();
    for (std::size_t i = from; i < journal.size(); ++i)
        seen.push_back({journal[i].request.operation, journal[i].request.index});
    return seen;
}

// The project's blocks as a whole-project read walks them; every other
// service answers as for a store that knows nothing more.
class ListedBlocks : public IProjectTransferServices {
public:
    explicit ListedBlocks(std::vector<std::uint16_t> blocks) : blocks_(std::move(blocks)) {}

    void ResetForNewConnection() override {}
    std::string GetFirmwareVersion() override { return {}; }
    std::int32_t ApplyFirmwareVersion(const std::string&) override { return 1; }
    std::string GetDriveIdentification() override { return {}; }
    std::string GetProjectVersionText() override { return {}; }
    std::uint32_t GetProjectConfigurationWord() override { return 0; }
    std::uint32_t GetReadEntryId(std::uint32_t) override { return Id(kDataBlock); }
    std::uint32_t StartReadIteration() override
    {
        next_ = 0;
        return NextReadableBlock();
    }
    std::uint32_t NextReadableBlock() override { return next_ < blocks_.size() ? Id(blocks_[next_++]) : 0; }
    std::uint32_t StartWriteIteration() override { return 0; }
    std::uint32_t NextWritableBlock() override { return 0; }
    bool HasReadAddress(std::uint32_t) override { return true; }
    std::int64_t GetIntValue(std::uint32_t) override { return 0; }
    void SetIntValue(std::uint32_t, std::int64_t) override {}
    double GetDoubleValue(std::uint32_t) override { return 0.0; }
    std::string GetTextValue(std::uint32_t) override { return {}; }
    void SetTextValue(std::uint32_t, const std::string&) override {}
    bool IsFirmwareBurnPending() override { return false; }
    bool IsModeName(const std::string&) override { return false; }
    void PrepareProjectForWrite() override {}
    void RescaleValues(double, double) override {}
    void MigrateProjectData(const std::string&, const std::string&) override {}

private:
    std::vector<std::uint16_t> blocks_;
    std::size_t next_ = 0;
};

class Engine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(rig.SetupCode(), INTERFACE_OK);
        ASSERT_TRUE(rig.Connect());
    }

    EngineRig rig;
};

// A whole-project read counts a block too long for a message as a block it
// failed to read; a block the drive lacks is no failure.
TEST_F(Engine, AWholeProjectReadFailsOnABlockTooLongForAMessage)
{
    struct Case {
        const char* name;
        std::vector<std::uint16_t> blocks;
        std::int32_t result;
    };
    const Case cases[] = {
        {"every block answered", {kDataBlock, kLargeBlock}, 1},
        {"a block the drive lacks", {kDataBlock, kAbsentBlock}, 1},
        {"a block too long for a message", {kDataBlock, kOversizeBlock, kLargeBlock}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListedBlocks services(c.blocks);
        rig.Manager().SetTransferServices(&services);
        EXPECT_EQ(rig.Manager().ReadAllBlocksFromDrive(), c.result);
        EXPECT_TRUE(rig.Manager().WaitForIdle(10s));
        rig.Manager().SetTransferServices(nullptr);
    }
    EXPECT_TRUE(rig.Manager().IsConnected());
    EXPECT_TRUE(rig.RequestsFor(kOversizeBlock).empty());
}

TEST_F(Engine, ServesVerifiedRequestsFromSeveralThreads)
{
    // Each thread owns one block and writes it over and over; one reads.
    const std::vector<std::uint16_t> written = {kDataBlock, kLargeBlock, kOddBlock};
    std::vector<std::thread> threads;
    std::vector<std::vector<std::int32_t>> statuses(written.size() + 1);
    for (std::size_t t = 0; t < written.size(); ++t) {
        threads.emplace_back([&, t] {
            const std::uint16_t block = written[t];
            const std::size_t size = rig.Store().Image(block).size();
            for (int i = 0; i < 8; ++i) {
                rig.Store().SetImage(block, Pattern(size, static_cast<std::uint8_t>(16 * t + i)));
                statuses[t].push_back(rig.Status(rig.Manager().QueueVerifiedWrite(Id(block))));
            }
        });
    }
    threads.emplace_back([&] {
        for (int i = 0; i < 8; ++i)
            statuses.back().push_back(rig.Status(rig.Manager().QueueVerifiedRead(Id(kReadOnlyBlock))));
    });
    for (std::thread& t : threads)
        t.join();

    for (const auto& list : statuses)
        EXPECT_EQ(list, std::vector<std::int32_t>(8, ts::kSuccess));
    for (std::size_t t = 0; t < written.size(); ++t) {
        const Bytes last = Pattern(rig.Store().Image(written[t]).size(), static_cast<std::uint8_t>(16 * t + 7));
        EXPECT_EQ(rig.Sim().GetBlockImage(written[t]), last);
        EXPECT_EQ(rig.Store().Image(written[t]), last);
    }
    EXPECT_TRUE(rig.Events().Events().empty());
}

TEST_F(Engine, MergesEqualWaitingRequestsOnlyAndServesTheFrontFirst)
{
    const std::size_t start = rig.Sim().Journal().size();
    ASSERT_TRUE(rig.Pause(kReadOnlyBlock));
    M& m = rig.Manager();

    EXPECT_TRUE(m.QueueRead(Id(kDataBlock)));
    EXPECT_TRUE(m.QueueRead(Id(kDataBlock)));                // merged
    EXPECT_TRUE(m.QueueRead(Id(kDataBlock) | M::kNoMerge));  // kept
    EXPECT_TRUE(m.QueueRead(Id(kQueueBlock)));
    EXPECT_TRUE(m.QueueRead(Id(kQueueBlock)));  // queues never merge
    EXPECT_TRUE(m.QueueWrite(Id(kLargeBlock) | M::kNoReadBack));
    EXPECT_TRUE(m.QueueWrite(Id(kLargeBlock) | M::kNoReadBack));  // merged
    // A write is never absorbed by a waiting read: it goes ahead of it, and
    // its value reaches the drive and stays in the store.
    const Bytes fresh = Pattern(10, 0xA0);
    rig.Store().SetImage(kDataBlock, fresh);
    EXPECT_TRUE(m.QueueWrite(Id(kDataBlock)));
    const std::uint32_t verified = m.QueueVerifiedRead(Id(kDataBlock));
    const std::uint32_t verifiedAgain = m.QueueVerifiedRead(Id(kDataBlock));
    EXPECT_NE(verified, 0u);
    EXPECT_NE(verifiedAgain, verified);
    EXPECT_TRUE(m.QueueRead(Id(kOddBlock) | M::kFrontOfQueue));
    EXPECT_TRUE(m.QueueRead(Id(kModeBlock) | M::kFrontOfQueue));
    EXPECT_EQ(m.QueueLength(), 10u);

    rig.Resume();
    EXPECT_EQ(rig.Status(verified), ts::kSuccess);
    EXPECT_EQ(rig.Status(verifiedAgain), ts::kSuccess);

    const std::vector<Seen> expected = {
        {kRead, kReadOnlyBlock},                       // answered before the rest was queued
        {kRead, kModeBlock},     {kRead, kOddBlock},   // front of the queue, last queued first
        {kWrite, kDataBlock},    {kRead, kDataBlock},  // the write and its read-back
        {kRead, kDataBlock},     {kRead, kDataBlock},  // the waiting read and the unmerged one
        {kRead, kQueueBlock},    {kRead, kQueueBlock}, {kWrite, kLargeBlock},
        {kRead, kDataBlock},     {kRead, kDataBlock},  // the two verified reads
    };
    EXPECT_EQ(SeenSince(rig, start), expected);
    EXPECT_EQ(rig.Sim().GetBlockImage(kDataBlock), fresh);
    EXPECT_EQ(rig.Store().Image(kDataBlock), fresh);
    EXPECT_TRUE(rig.Events().Events().empty());
}

TEST_F(Engine, BuildsBodiesAndReadsWritesBack)
{
    M& m = rig.Manager();
    const Bytes odd = {9, 8, 7, 6, 5, 4, 3};
    rig.Store().SetImage(kOddBlock, odd);
    EXPECT_EQ(rig.Status(m.QueueVerifiedWrite(Id(kOddBlock))), ts::kSuccess);
    EXPECT_EQ(rig.Status(m.QueueVerifiedRead(Id(kLargeBlock))), ts::kSuccess);
    EXPECT_EQ(rig.Status(m.QueueVerifiedWrite(Id(kDataBlock) | M::kNoReadBack)), ts::kSuccess);
    EXPECT_EQ(rig.Status(m.QueueVerifiedWrite(Id(kWriteOnlyBlock))), ts::kSuccess);
    // A fence: everything before it is done.
    EXPECT_EQ(rig.Status(m.QueueVerifiedRead(Id(kModeBlock))), ts::kSuccess);

    // A write of seven bytes counts three words and carries all seven, and
    // is read back at once.
    const auto oddRequests = rig.RequestsFor(kOddBlock);
    ASSERT_EQ(oddRequests.size(), 2u);
    EXPECT_EQ(oddRequests[0].operation, kWrite);
    EXPECT_EQ(oddRequests[0].address, 0x3F);
    EXPECT_EQ(oddRequests[0].words, 3);
    EXPECT_EQ(oddRequests[0].data, odd);
    EXPECT_EQ(oddRequests[1].operation, kRead);
    // A read of 100 bytes asks for 50 words.
    const auto large = rig.RequestsFor(kLargeBlock);
    ASSERT_EQ(large.size(), 1u);
    EXPECT_EQ(large[0].words, 50);
    EXPECT_TRUE(large[0].data.empty());
    // No read-back when the request says so, or when the block is write-only.
    EXPECT_EQ(rig.RequestsFor(kDataBlock).size(), 1u);
    EXPECT_EQ(rig.RequestsFor(kWriteOnlyBlock).size(), 1u);
    EXPECT_TRUE(rig.Events().Events().empty());
}

// One request against a drive fault: its final status (verified) or its
// event (plain), how many times it went out, and whether the link stayed up.
struct FaultCase {
    const char* name;
    std::vector<Fault> faults;
    std::uint16_t block;
    std::uint8_t operation;  // QueuedRequest::kRead or kWrite
    bool verified;
    std::int32_t status;  // verified: the final status
    std::vector<Event> events;
    std::size_t sent;  // requests the drive took for the block
    bool connectedAfter;
};

std::ostream& operator<<(std::ostream& os, const FaultCase& c)
{
    return os << c.name;
}

class EngineFaults : public Engine, public ::testing::WithParamInterface<FaultCase> {};

const Fault kNoReply{FaultKind::NoReply};
const Fault kBadCrc{FaultKind::BadDataCrc};
const Fault kStatus5{FaultKind::Status, 5};

const FaultCase kFaultCases[] = {
    {"VerifiedReadSucceeds", {}, kDataBlock, QueuedRequest::kRead, true, ts::kSuccess, {}, 1, true},
    {"NoReplyTwiceThenGood", {kNoReply, kNoReply}, kDataBlock, QueuedRequest::kRead, true, ts::kSuccess, {}, 3, true},
    {"VerifiedNoReply",
     {kNoReply, kNoReply, kNoReply},
     kDataBlock,
     QueuedRequest::kRead,
     true,
     ts::kNoReply,
     {},
     3,
     true},
    {"VerifiedShortReply",
     {{FaultKind::ShortReply, 3}, {FaultKind::ShortReply, 3}, {FaultKind::ShortReply, 3}},
     kDataBlock,
     QueuedRequest::kRead,
     true,
     ts::kNoReply,
     {},
     3,
     true},
    {"VerifiedFrameChecksum",
     {kBadCrc, kBadCrc, kBadCrc},
     kDataBlock,
     QueuedRequest::kRead,
     true,
     ts::kFrameChecksum,
     {{RX_MESSAGE_CRC_ERROR_EVENT, 0}},
     3,
     false},
    {"VerifiedDriveStatus", {kStatus5, kStatus5, kStatus5}, kDataBlock, QueuedRequest::kWrite, true, 5, {}, 3, true},
    {"VerifiedAbsentParameter", {}, kAbsentBlock, QueuedRequest::kRead, true, ts::kNotSent, {}, 0, true},
    {"VerifiedReadOfWriteOnly", {}, kWriteOnlyBlock, QueuedRequest::kRead, true, ts::kNotSent, {}, 0, true},
    {"VerifiedBlockChecksum",
     {},
     kProtectedBlock,
     QueuedRequest::kRead,
     true,
     ts::kBlockChecksum,
     {{PARAMETER_DATA_CRC_FAILED_EVENT, 0}},
     1,
     true},
    {"StaleTenTimesThenGood",
     {{FaultKind::StaleFirst, 10}},
     kDataBlock,
     QueuedRequest::kRead,
     true,
     ts::kSuccess,
     {},
     1,
     true},
    {"StaleElevenTimes",
     {{FaultKind::StaleFirst, 11}},
     kDataBlock,
     QueuedRequest::kRead,
     true,
     ts::kSuccess,
     {},
     2,
     true},
    {"PlainNoReply",
     {kNoReply, kNoReply, kNoReply},
     kDataBlock,
     QueuedRequest::kRead,
     false,
     0,
     {{MESSAGE_WRONG_SIZE_EVENT, 0}},
     3,
     false},
    {"PlainFrameChecksum",
     {kBadCrc, kBadCrc, kBadCrc},
     kDataBlock,
     QueuedRequest::kRead,
     false,
     0,
     {{RX_MESSAGE_CRC_ERROR_EVENT, 0}},
     3,
     false},
    {"PlainDriveStatus",
     {kStatus5, kStatus5, kStatus5},
     kDataBlock,
     QueuedRequest::kRead,
     false,
     0,
     {{STATUS_ERROR_EVENT, 5}},
     3,
     true},
    {"PlainReadBackDiffers",
     {{FaultKind::IgnoreWrite}},
     kDataBlock,
     QueuedRequest::kWrite,
     false,
     0,
     {{COMM_ERROR_DATA_MISMATCH_EVENT, 0}},
     2,
     true},
    {"PlainBlockChecksum",
     {},
     kProtectedBlock,
     QueuedRequest::kRead,
     false,
     0,
     {{PARAMETER_DATA_CRC_FAILED_EVENT, 0}},
     1,
     true},
};

TEST_P(EngineFaults, EndsEveryRequestAsTheDriveAnswered)
{
    const FaultCase& c = GetParam();
    M& m = rig.Manager();
    // The drive's copy of the protected block fails its checksum.
    rig.Sim().SetBlockImage(kProtectedBlock, {1, 2, 3, 4, 5, 6, 0, 0});
    rig.Store().SetImage(kDataBlock, Pattern(10, 0xC0));

    // The request and a verified fence behind it are queued while the
    // thread stands still, so the fence surely waits when the request fails.
    ASSERT_TRUE(rig.Pause(kModeBlock));
    const std::size_t before = rig.RequestsFor(c.block).size();
    for (const Fault& f : c.faults)
        rig.Sim().QueueFault(f);
    std::uint32_t ticket = 0;
    if (c.verified)
        ticket =
            c.operation == QueuedRequest::kRead ? m.QueueVerifiedRead(Id(c.block)) : m.QueueVerifiedWrite(Id(c.block));
    else
        EXPECT_TRUE(c.operation == QueuedRequest::kRead ? m.QueueRead(Id(c.block)) : m.QueueWrite(Id(c.block)));
    const std::uint32_t fence = m.QueueVerifiedRead(Id(kReadOnlyBlock));
    rig.Resume();

    if (c.verified) {
        EXPECT_EQ(rig.Status(ticket), c.status);
    }
    // A lost link drops what waits; the fence then ends as abandoned.
    EXPECT_EQ(rig.Status(fence), c.connectedAfter ? ts::kSuccess : ts::kAbandoned);
    // The link goes down just before the event is raised.
    rig.Events().WaitForEvents(c.events.size());
    EXPECT_EQ(rig.Events().Events(), c.events);
    EXPECT_EQ(rig.RequestsFor(c.block).size() - before, c.sent);
    EXPECT_EQ(m.IsConnected(), c.connectedAfter);
    EXPECT_EQ(rig.Sim().PendingFaults(), 0u);
    if (HasFailure())
        std::cerr << "CommErr.txt:\n" << rig.Log();
    if (c.connectedAfter) {
        // The next message has its three tries again.
        rig.Sim().QueueFault(kNoReply);
        rig.Sim().QueueFault(kNoReply);
        EXPECT_EQ(rig.Status(m.QueueVerifiedRead(Id(kReadOnlyBlock))), ts::kSuccess);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineFaults, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Engine, RefusesWhileDisconnectedAndMarksTheProjectChanged)
{
    M& m = rig.Manager();
    rig.Sim().QueueFault(kNoReply);
    rig.Sim().QueueFault(kNoReply);
    rig.Sim().QueueFault(kNoReply);
    EXPECT_TRUE(m.QueueRead(Id(kDataBlock)));
    ASSERT_TRUE(rig.Events().WaitForEvents(1));
    EXPECT_FALSE(m.IsConnected());

    EXPECT_FALSE(m.QueueRead(Id(kDataBlock)));
    EXPECT_EQ(rig.Store().ProjectChangedMarks(), 0);
    EXPECT_FALSE(m.QueueWrite(Id(kDataBlock)));
    EXPECT_EQ(rig.Store().ProjectChangedMarks(), 1);
    EXPECT_EQ(m.QueueVerifiedRead(Id(kDataBlock)), 0u);
    EXPECT_EQ(m.QueueVerifiedWrite(Id(kDataBlock)), 0u);
    EXPECT_EQ(m.QueueLength(), 0u);

    // A new probe brings the link back.
    EXPECT_TRUE(rig.Connect());
    EXPECT_EQ(rig.Status(m.QueueVerifiedRead(Id(kDataBlock))), ts::kSuccess);
}

TEST_F(Engine, TheThreadSurvivesAFailingStore)
{
    M& m = rig.Manager();
    rig.Store().FailNextPacking(kDataBlock);
    EXPECT_EQ(rig.Status(m.QueueVerifiedWrite(Id(kDataBlock))), ts::kAbandoned);
    EXPECT_EQ(rig.Status(m.QueueVerifiedWrite(Id(kDataBlock))), ts::kSuccess);
    EXPECT_NE(rig.Log().find("Internal error: the communication thread failed: packing failed"), std::string::npos);
}

TEST(EngineProbe, FailsWithoutADriveAndConnectsOnceItAnswers)
{
    EngineRig rig;
    ASSERT_EQ(rig.SetupCode(), INTERFACE_OK);
    rig.Sim().QueueFault(Fault{FaultKind::NoReply});
    EXPECT_FALSE(rig.Connect(1));
    EXPECT_EQ(rig.Manager().QueueRead(Id(kDataBlock)), false);
    EXPECT_TRUE(rig.Connect());
    EXPECT_TRUE(rig.Events().Events().empty());  // the probe raises no event
}

struct TimeOutCase {
    std::int32_t expected;
    std::int32_t baud;
    std::int32_t base;
    std::int32_t timeOut;
};

TEST(EngineTimeOut, GrowsWithTheReplyAndShrinksWithTheBaudRate)
{
    const TimeOutCase cases[] = {
        {5, 9600, 220, 225},                                                       // a five-byte reply
        {105, 9600, 220, 329},                                                     // a 100-byte read
        {105, 115200, 220, 229}, {105, 1200, 220, 1095}, {5, 9600, 30000, 30005},  // the extended time-out
        {5, 1, 220, 50220},                                                        // the baud rate "0" is kept as 1
    };
    for (const TimeOutCase& c : cases)
        EXPECT_EQ(CCommunicationManager::ReplyTimeOut(c.expected, c.baud, c.base), c.timeOut)
            << c.expected << " bytes at " << c.baud;
}

TEST(EngineTimeOut, AReplyLaterThanTheTimeOutIsMissing)
{
    EngineRig rig;
    ASSERT_EQ(rig.SetupCode(), INTERFACE_OK);
    ASSERT_TRUE(rig.Connect());
    M& m = rig.Manager();
    // 300 ms late: inside the time-out of 100 bytes at 1200 baud (1095 ms),
    // far outside the one at 9600 baud (329 ms).
    rig.Sim().SetReplyDelay(300ms);
    m.SetBaudRate("1200");
    EXPECT_EQ(rig.Status(m.QueueVerifiedRead(Id(kLargeBlock))), ts::kSuccess);
    rig.Sim().SetReplyDelay(600ms);
    m.SetBaudRate("9600");
    EXPECT_EQ(rig.Status(m.QueueVerifiedRead(Id(kLargeBlock))), ts::kNoReply);
    rig.Sim().SetReplyDelay(0ms);
}

}  // namespace
