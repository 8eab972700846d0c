// The message engine on a CAN link against a simulated CANopen node on the
// virtual bus, with a stand-in store that lays its blocks out by object and
// sub-index.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "interfaces/PellixTypes.h"
#include "server/link/CommunicationManager.h"
#include "server/link/InterfaceSelector.h"
#include "server/link/TicketStatus.h"
#include "tests/e2e/engine/EngineRig.h"
#include "tests/server/link_can/CanBusFixture.h"
#include "tools/drivesim/CanOpenNode.h"

namespace {

using namespace std::chrono_literals;
using drivesim::CanFault;
using drivesim::CanFaultKind;
using drivesim::CanOpenNode;
using enginerig::Event;
using enginerig::EventRecorder;
using enginerig::FixedSettings;
using enginerig::TempFolder;
using Bytes = std::vector<std::uint8_t>;

// SDO requests to the node travel on 0x600 + 5 and its boot-up frame on 0x700 + 5, so the expected
// frames below add kNode to those bases.
constexpr std::uint8_t kNode = 5;
// Not a key of the store's field map: GetBlockIds turns it into the three field ids, and a size or
// descriptor query for the block id itself finds no field.
constexpr std::uint32_t kDataBlock = 0x40300000;  // three fields on object 0x2030
constexpr std::uint32_t kField1 = 0x300001;       // 2 bytes
constexpr std::uint32_t kField2 = 0x300002;       // 4 bytes
constexpr std::uint32_t kField3 = 0x300003;       // 10 bytes
constexpr std::uint32_t kProtected = 0x310000;    // 6 bytes on 0x2031:1; a first byte 0xFF fails its checksum
constexpr std::uint32_t kToAllNodes = 0x320000;   // 2 bytes on 0x2032:1, sent to node 0
constexpr std::uint32_t kNetworkCommand = 0x4D000B;
constexpr std::uint32_t kResetCommunication = 0x4D000D;
constexpr std::uint32_t kRawFrame = 0x4D0002;
constexpr std::uint32_t kPointFrame = 0x4D0001;
// Has a number but no field: the test stores the identifier under this id, while the eight data
// bytes come from kPointFrame.
constexpr std::uint32_t kPointCobId = 0x490008;

// Filled by position in the CanStore constructor, so the member order matters. Trailing members
// left out keep their defaults: {0x2030, 1, 2} is object 0x2030, sub-index 1, two bytes, access 3,
// no block transfer.
struct Field {
    std::uint16_t object = 0;
    std::uint8_t subIndex = 0;
    std::uint32_t size = 0;
    std::uint32_t access = 3;
    bool blockTransfer = false;
    bool reservedOption = false;
};

// A stand-in store: each id one field, each block a list of ids.
class CanStore : public ILinkServices {
public:
    // Declares the fields first and then gives each a value of its own length, so that a write
    // queued before any Set already has a full image to send.
    CanStore()
    {
        fields_[CCommunicationManager::kProbeId] = {0x2081, 1, 6, 3, true};
        fields_[kField1] = {0x2030, 1, 2};
        fields_[kField2] = {0x2030, 2, 4};
        fields_[kField3] = {0x2030, 3, 10};
        fields_[kProtected] = {0x2031, 1, 6};
        // The last flag is what sets this field apart from the other two-byte ones; the write to
        // it is expected on 0x600 instead of 0x600 + kNode.
        fields_[kToAllNodes] = {0x2032, 1, 2, 3, false, true};
        // Size 0, because a network command carries no stored bytes: its value comes from
        // GetLinkValue.
        fields_[kNetworkCommand] = {0x0001, 0, 0, 2};
        fields_[kResetCommunication] = {0x0082, 0, 0, 2};
        fields_[kRawFrame] = {0x0500, 0, 2, 2};
        fields_[kPointFrame] = {0x0500, 0, 8, 2};
        // The eight zeros made here for kPointFrame are the data the point-frame check expects,
        // since no test sets that value.
        for (const auto& [id, field] : fields_)
            values_[id] = Bytes(field.size, 0);
    }

    // Gives the same descriptor for a read and a write. An unknown id gets a default-constructed
    // descriptor rather than an error.
    LinkRequestDescriptor GetRequestDescriptor(std::uint8_t operation, std::uint32_t id) override
    {
        LinkRequestDescriptor d;
        const auto found = fields_.find(id);
        if (found == fields_.end())
            return d;
        d.address = found->second.object;
        d.subIndex = found->second.subIndex;
        d.access = found->second.access;
        d.blockTransfer = found->second.blockTransfer;
        d.reservedOption = found->second.reservedOption;
        (void)operation;
        return d;
    }
    // This call and the next two forward to their block counterparts, so the store answers alike
    // whichever form the engine asks for.
    std::uint32_t GetDataSize(std::uint32_t id) override { return SumFieldSizes(id); }
    std::vector<std::uint8_t> GetPackedBytes(std::uint32_t id) override { return GetPackedBlockParts(id); }
    std::int32_t UnpackReply(std::uint32_t id, const std::vector<std::uint8_t>& data, std::uint32_t o) override
    {
        return UnpackBlockReply(id, data, o);
    }
    void MarkProjectChanged() override {}
    // Lists the ids a request is split into. The no-read-back flag is taken off for the lookup and
    // put on each part again, so kDataBlock with the flag becomes three field ids with the flag. A
    // plain field lists itself, and an unknown id gives an empty list.
    std::vector<std::uint32_t> GetBlockIds(std::uint32_t id, std::uint8_t) override
    {
        const std::uint32_t noReadBack = id & CCommunicationManager::kNoReadBack;
        // The comparison and the map use bare ids; with the flag left in, neither would match.
        id &= ~CCommunicationManager::kNoReadBack;
        if (id == kDataBlock)
            return {kField1 | noReadBack, kField2 | noReadBack, kField3 | noReadBack};
        return fields_.count(id) != 0 ? std::vector<std::uint32_t>{id | noReadBack} : std::vector<std::uint32_t>{};
    }
    std::vector<std::uint8_t> GetPackedBlockParts(std::uint32_t id) override
    {
        std::lock_guard guard(lock_);
        // Returns a copy, so the caller works on the bytes after the lock is released. An id
        // without a value gets an empty entry here.
        return values_[id];
    }
    std::uint32_t SumFieldSizes(std::uint32_t id) override
    {
        const auto found = fields_.find(id);
        return found == fields_.end() ? 0 : found->second.size;
    }
    // Accepts a reply of whatever length and replaces the stored value with it. The one refusal is
    // decided before the value is touched, so a reply that fails its checksum leaves the former
    // bytes in place.
    std::int32_t UnpackBlockReply(std::uint32_t id, const std::vector<std::uint8_t>& data, std::uint32_t) override
    {
        // The empty test must come first, as data[0] needs at least one byte.
        if (id == kProtected && !data.empty() && data[0] == 0xFF)
            return PARAMETER_DATA_CRC_FAILED;
        std::lock_guard guard(lock_);
        values_[id] = data;
        return PARAMETER_OK;
    }
    // Returns false and leaves *value alone when no number was set for the id.
    bool GetLinkValue(std::uint32_t id, std::int32_t* value) override
    {
        std::lock_guard guard(lock_);
        const auto found = numbers_.find(id);
        if (found == numbers_.end())
            return false;
        *value = found->second;
        return true;
    }

    // Replaces the bytes whatever their count, while SumFieldSizes goes on reporting the declared
    // size. A test should therefore pass as many bytes as the field has.
    void Set(std::uint32_t id, Bytes value)
    {
        std::lock_guard guard(lock_);
        values_[id] = std::move(value);
    }
    Bytes Get(std::uint32_t id)
    {
        std::lock_guard guard(lock_);
        return values_[id];
    }
    void SetNumber(std::uint32_t id, std::int32_t value)
    {
        std::lock_guard guard(lock_);
        numbers_[id] = value;
    }

private:
    std::map<std::uint32_t, Field> fields_;  // fixed after construction
    // Guards values_ and numbers_, which the test changes and reads between queued requests.
    // fields_ needs no lock.
    std::mutex lock_;
    std::map<std::uint32_t, Bytes> values_;
    // Kept apart from values_ because one id can need both: kRawFrame has its identifier here and
    // its two data bytes there.
    std::map<std::uint32_t, std::int32_t> numbers_;
};

// Makes bytes that rise by 3 from the seed, modulo 256: Pattern(4, 2) is 2, 5, 8, 11. Different
// seeds let a check tell one field's content from another's.
Bytes Pattern(std::size_t n, std::uint8_t seed)
{
    Bytes v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(seed + 3 * i);
    return v;
}

// Starts each test with a connected manager, a running node and an emptied listener. The manager
// gets plain pointers to the link, the store and the event recorder, so the fixture must keep
// these alive for as long as the manager exists.
class CanThreadTest : public CanBusFixture {
protected:
    void SetUp() override
    {
        CanBusFixture::SetUp();
        // The probe's object has to be in place before the connection attempt, which reads it. The
        // first test looks for these six bytes in the store.
        node_.SetObject(0x2081, 1, {5, 0, 0, 0, 0, 0});
        node_.SetObject(0x2030, 1, Pattern(2, 1));
        node_.SetObject(0x2030, 2, Pattern(4, 2));
        node_.SetObject(0x2030, 3, Pattern(10, 3));
        node_.SetObject(0x2031, 1, Pattern(6, 4));
        // The node runs at 1 Mbit/s, the same rate as the 1000000 set on the link below; the two
        // have to agree for frames to pass.
        ASSERT_TRUE(node_.Start(0, canBITRATE_1M));
        Listen();

        // Owner, link, store and drive address are set first, then the interface is chosen, its
        // rate set and its port opened. Only then does the connection attempt have all it needs to
        // reach the node.
        manager_ = std::make_unique<CCommunicationManager>(settings_);
        manager_->SetOwner(&events_);
        manager_->SetLink(selector_.get());
        manager_->SetStore(&store_);
        manager_->SetDriveAddress(kNode);
        ASSERT_EQ(manager_->SetDriveCommunicationInterface(CAN_KVASER), INTERFACE_OK);
        ASSERT_EQ(SetLinkBaudRate(selector_.get(), 1000000), INTERFACE_OK);
        ASSERT_EQ(OpenLinkPort(selector_.get()), INTERFACE_OK);
        manager_->AttemptToConnect();
        ASSERT_TRUE(manager_->IsConnected());
        // Drops the frames of the connection attempt, so that a test sees only its own traffic.
        Heard();
    }
    // Undoes SetUp from the user down to the used: the manager goes before the selector it points
    // to, and the node stops once nothing talks to it. The base fixture comes last.
    void TearDown() override
    {
        manager_.reset();
        selector_.reset();
        node_.Stop();
        CanBusFixture::TearDown();
    }

    // Waits for the end of a request and returns its status. It uses EXPECT because an ASSERT
    // cannot leave a function that returns a value; after a timeout the -100 shows up in the
    // caller's comparison.
    std::int32_t Status(std::uint32_t ticket)
    {
        std::int32_t status = -100;
        // Ticket 0 means that the request was not queued.
        EXPECT_NE(ticket, 0u);
        EXPECT_TRUE(manager_->WaitTicketStatus(ticket, 20s, &status)) << "ticket " << ticket << " never ended";
        return status;
    }
    // After the work is done, the ticket has no second status.
    void ExpectNoMoreStatus(std::uint32_t ticket)
    {
        // Idle has to come first, or a second status still on its way would be missed. A failed
        // ASSERT leaves this helper only, not the test that called it.
        ASSERT_TRUE(manager_->WaitForIdle(20s));
        std::int32_t status = 0;
        EXPECT_FALSE(manager_->TakeTicketStatus(ticket, &status)) << "a second status " << status;
    }
    // Brings the link back after a failure that took it down, so the next case starts connected.
    void Reconnect()
    {
        manager_->AttemptToConnect();
        ASSERT_TRUE(manager_->IsConnected());
    }

    CanOpenNode node_{nullptr, kNode, 1};
    TempFolder folder_;
    // Uses folder_, which must therefore be declared above it.
    FixedSettings settings_{folder_.Prefix()};
    std::unique_ptr<CInterfaceSelector> selector_ = CreateInterfaceSelector();
    CanStore store_;
    EventRecorder events_;
    // Declared last and so destroyed first, ahead of the objects it points to.
    std::unique_ptr<CCommunicationManager> manager_;
};

TEST_F(CanThreadTest, TheProbeReadsItsObjectAndBlocksTravelPartByPart)
{
    EXPECT_EQ(manager_->GetInterfaceType(), CAN_KVASER);
    EXPECT_EQ(store_.Get(CCommunicationManager::kProbeId), (Bytes{5, 0, 0, 0, 0, 0}));

    // The request names the whole block and gets one ticket, although three fields are read.
    const std::uint32_t read = manager_->QueueVerifiedRead(kDataBlock | CCommunicationManager::kVerified);
    EXPECT_EQ(Status(read), ticket_status::kSuccess);
    EXPECT_EQ(store_.Get(kField1), Pattern(2, 1));
    EXPECT_EQ(store_.Get(kField2), Pattern(4, 2));
    EXPECT_EQ(store_.Get(kField3), Pattern(10, 3));
    ExpectNoMoreStatus(read);

    // Drops the read's frames; the command bytes compared below must be those of the write alone.
    Heard();
    store_.Set(kField1, {0xAA, 0xBB});
    store_.Set(kField2, {1, 2, 3, 4});
    store_.Set(kField3, Pattern(10, 0x40));
    const std::uint32_t write = manager_->QueueVerifiedWrite(kDataBlock | CCommunicationManager::kVerified);
    EXPECT_EQ(Status(write), ticket_status::kSuccess);
    ExpectNoMoreStatus(write);
    EXPECT_EQ(node_.GetObject(0x2030, 1), (Bytes{0xAA, 0xBB}));
    EXPECT_EQ(node_.GetObject(0x2030, 3), Pattern(10, 0x40));
    // Each part is written (expedited or segmented) and read back.
    const std::vector<BusFrame> requests = HeardOn(0x600 + kNode);
    std::vector<std::uint8_t> commands;
    for (const BusFrame& f : requests)
        commands.push_back(f.data[0]);
    // Parts 1 and 2 fit one frame: 22 writes and 40 reads back. Part 3 has ten bytes: 20 opens the
    // transfer, 00 and 11 carry 7 and 3 bytes with alternating toggle bit, then 40, 60 and 70 read
    // it back in two segments.
    EXPECT_EQ(commands, (std::vector<std::uint8_t>{0x22, 0x40, 0x22, 0x40, 0x20, 0x00, 0x11, 0x40, 0x60, 0x70}));
    EXPECT_TRUE(events_.Events().empty());
}

TEST_F(CanThreadTest, AVerifiedBlockEndsWithOneStatusWhenAPartFails)
{
    // Part 1: its download and its read-back pass; part 2: every try aborted.
    node_.QueueFault({CanFaultKind::LateAnswer, 0});
    // A late answer with delay 0 changes nothing but uses up one place in the fault queue. Two of
    // them let part 1 through, so that the aborts meet part 2.
    node_.QueueFault({CanFaultKind::LateAnswer, 0});
    // Three aborts, one for each try; with fewer, a later try would succeed and the block would
    // not fail.
    for (int i = 0; i < 3; ++i)
        node_.QueueFault({CanFaultKind::Abort, 0x06090011});
    const std::uint32_t write = manager_->QueueVerifiedWrite(kDataBlock | CCommunicationManager::kVerified);
    EXPECT_EQ(Status(write), WRITE_MESSAGE_FAILED);
    ExpectNoMoreStatus(write);
    // The third part went all the same.
    EXPECT_EQ(node_.GetObject(0x2030, 3), store_.Get(kField3));
    EXPECT_TRUE(manager_->IsConnected());
    EXPECT_TRUE(events_.Events().empty());
}

// Runs each failure against the same connection. Uploads without a full reply raise the wrong-size
// event and take the link down. Failed downloads leave it up: an unverified one raises a status
// event, a verified one reports through its ticket alone.
TEST_F(CanThreadTest, FailuresEndAsTheirKindRequires)
{
    const struct {
        const char* what;
        std::uint32_t id;
        bool write;
        bool verified;
        // One entry for each answer of the node, in order. The single-frame requests need three
        // for three tries; the short upload needs nine, as each of its tries has three exchanges.
        std::vector<CanFault> faults;
        // The exact events the case may add, in order; an empty list means that none may come.
        std::vector<Event> events;
        std::int32_t status;  // of a verified request
        bool stays;           // the link stays up
    } cases[] = {
        {"upload without answer",
         kField2,
         false,
         false,
         {{CanFaultKind::NoAnswer}, {CanFaultKind::NoAnswer}, {CanFaultKind::NoAnswer}},
         {{MESSAGE_WRONG_SIZE_EVENT, 0}},
         0,
         false},
        {"verified upload without answer",
         kField2,
         false,
         true,
         {{CanFaultKind::NoAnswer}, {CanFaultKind::NoAnswer}, {CanFaultKind::NoAnswer}},
         {{MESSAGE_WRONG_SIZE_EVENT, 0}},
         ticket_status::kNoReply,
         false},
        {"short upload",
         kField3,
         false,
         false,
         // Each try: the initiate, a short first segment, the second segment.
         {{CanFaultKind::LateAnswer, 0},
          {CanFaultKind::DataLength, 3},
          {CanFaultKind::LateAnswer, 0},
          {CanFaultKind::LateAnswer, 0},
          {CanFaultKind::DataLength, 3},
          {CanFaultKind::LateAnswer, 0},
          {CanFaultKind::LateAnswer, 0},
          {CanFaultKind::DataLength, 3},
          {CanFaultKind::LateAnswer, 0}},
         {{MESSAGE_WRONG_SIZE_EVENT, 0}},
         0,
         false},
        {"download without answer",
         kField1 | CCommunicationManager::kNoReadBack,
         true,
         false,
         {{CanFaultKind::NoAnswer}, {CanFaultKind::NoAnswer}, {CanFaultKind::NoAnswer}},
         {{STATUS_ERROR_EVENT, 2}},
         0,
         true},
        {"aborted download",
         kField1 | CCommunicationManager::kNoReadBack,
         true,
         false,
         {{CanFaultKind::Abort, 0x06020000}, {CanFaultKind::Abort, 0x06020000}, {CanFaultKind::Abort, 0x06020000}},
         {{STATUS_ERROR_EVENT, 2}},
         0,
         true},
        {"download out of memory",
         kField1 | CCommunicationManager::kNoReadBack,
         true,
         false,
         {{CanFaultKind::Abort, 0x08000022}, {CanFaultKind::Abort, 0x08000022}, {CanFaultKind::Abort, 0x08000022}},
         {{STATUS_ERROR_EVENT, 6}},
         0,
         true},
        {"verified download without answer",
         kField1,
         true,
         true,
         {{CanFaultKind::NoAnswer}, {CanFaultKind::NoAnswer}, {CanFaultKind::NoAnswer}},
         {},
         WRITE_MESSAGE_FAILED,
         true},
        {"verified download out of memory",
         kField1,
         true,
         true,
         {{CanFaultKind::Abort, 0x08000022}, {CanFaultKind::Abort, 0x08000022}, {CanFaultKind::Abort, 0x08000022}},
         {},
         SET_TIMEOUT_FAILED,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder keeps the events of earlier cases, so only those after this position belong
        // to the current one.
        const std::size_t before = events_.Events().size();
        // Faults go in before the request is queued, or its first frame could be answered
        // normally.
        for (const CanFault& f : c.faults)
            node_.QueueFault(f);
        const std::uint32_t code = c.id | (c.verified ? CCommunicationManager::kVerified : 0u);
        std::uint32_t ticket = 0;
        if (c.verified)
            ticket = c.write ? manager_->QueueVerifiedWrite(code) : manager_->QueueVerifiedRead(code);
        else {
            ASSERT_TRUE(c.write ? manager_->QueueWrite(code) : manager_->QueueRead(code));
        }
        if (c.verified) {
            EXPECT_EQ(Status(ticket), c.status);
            ExpectNoMoreStatus(ticket);
        }
        ASSERT_TRUE(manager_->WaitForIdle(20s));
        if (!c.events.empty()) {
            // Waits for the events as well, as they may reach the recorder after the engine is
            // idle.
            ASSERT_TRUE(events_.WaitForEvents(before + c.events.size()));
        }
        const std::vector<Event> all = events_.Events();
        // Compares the whole tail, so an extra event fails the case as much as a missing one.
        EXPECT_EQ(std::vector<Event>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), c.events);
        EXPECT_EQ(manager_->IsConnected(), c.stays);
        // Must come before Reconnect: a fault left over would spoil the probe or the next case.
        node_.ClearFaults();
        if (!manager_->IsConnected())
            Reconnect();
    }
}

TEST_F(CanThreadTest, ABlockWhoseChecksumFailsRaisesItsEventAndStatus)
{
    // The 0xFF makes the store refuse the reply. The transfer itself succeeds, so the status and
    // the event come from the store's result.
    node_.SetObject(0x2031, 1, {0xFF, 1, 2, 3, 4, 5});
    const std::uint32_t ticket = manager_->QueueVerifiedRead(kProtected | CCommunicationManager::kVerified);
    EXPECT_EQ(Status(ticket), ticket_status::kBlockChecksum);
    ASSERT_TRUE(events_.WaitForEvents(1));
    EXPECT_EQ(events_.Events(), (std::vector<Event>{{PARAMETER_DATA_CRC_FAILED_EVENT, 0}}));
}

TEST_F(CanThreadTest, SpecialIdsBuildTheirOwnFrames)
{
    // Network commands 1, 128 and 130 go to identifier 0 with the node; 2 is refused unsent.
    for (const std::int32_t command : {1, 128, 130}) {
        store_.SetNumber(kNetworkCommand, command);
        ASSERT_TRUE(manager_->QueueWrite(kNetworkCommand));
        ASSERT_TRUE(manager_->WaitForIdle(20s));
        // The frame holds the command and then the node: 130 gives 82 05 on identifier 0.
        EXPECT_EQ(HeardOn(0x000), (std::vector<BusFrame>{{0x000, {static_cast<std::uint8_t>(command), kNode}}}))
            << command;
    }
    store_.SetNumber(kNetworkCommand, 2);
    ASSERT_TRUE(manager_->QueueWrite(kNetworkCommand));
    ASSERT_TRUE(manager_->WaitForIdle(20s));
    EXPECT_TRUE(Heard().empty());
    ASSERT_TRUE(events_.WaitForEvents(1));
    EXPECT_EQ(events_.Events(), (std::vector<Event>{{STATUS_ERROR_EVENT, WRITE_MESSAGE_FAILED}}));

    // Reset communication waits for the boot-up frame.
    const std::uint32_t reset = manager_->QueueVerifiedWrite(kResetCommunication | CCommunicationManager::kVerified);
    EXPECT_EQ(Status(reset), ticket_status::kSuccess);
    // The listener hears the two senders through their own sockets, so the
    // boot-up frame may reach it first.
    std::vector<BusFrame> heard = Heard();
    // Sorting by identifier puts 0x000 before 0x705 whatever order they were heard in.
    std::sort(heard.begin(), heard.end(), [](const BusFrame& a, const BusFrame& b) { return a.id < b.id; });
    EXPECT_EQ(heard, (std::vector<BusFrame>{{0x000, {0x82, kNode}}, {0x700 + kNode, {0x00}}}));

    // A raw frame on the value of 0x4D0002, its two bytes and six zeros.
    store_.SetNumber(kRawFrame, 0x1A5);
    store_.Set(kRawFrame, {0x12, 0x34});
    ASSERT_TRUE(manager_->QueueWrite(kRawFrame));
    ASSERT_TRUE(manager_->WaitForIdle(20s));
    EXPECT_EQ(Heard(), (std::vector<BusFrame>{{0x1A5, {0x12, 0x34, 0, 0, 0, 0, 0, 0}}}));

    // A point frame on the COB-ID of 0x490008.
    store_.SetNumber(kPointCobId, 0x501);
    ASSERT_TRUE(manager_->QueueWrite(kPointFrame));
    ASSERT_TRUE(manager_->WaitForIdle(20s));
    EXPECT_EQ(Heard(), (std::vector<BusFrame>{{0x501, Bytes(8, 0)}}));
    EXPECT_EQ(node_.RecordedFrames().size(), 1u);

    // A value for every node goes to node 0's SDO server.
    ASSERT_TRUE(manager_->QueueWrite(kToAllNodes | CCommunicationManager::kNoReadBack));
    ASSERT_TRUE(manager_->WaitForIdle(20s));
    const std::vector<BusFrame> toAll = HeardOn(0x600);
    // front() below needs at least one frame.
    ASSERT_FALSE(toAll.empty());
    // Byte 1 of an SDO request is the low byte of the object index: 0x32 of 0x2032.
    EXPECT_EQ(toAll.front().data[1], 0x32);
}

TEST_F(CanThreadTest, AWindDownInTheMiddleOfABlockSendsNoMoreOfItAndRaisesNothing)
{
    // The first part's answer comes late, so that the wind-down starts while it is on the bus.
    node_.QueueFault({CanFaultKind::LateAnswer, 150});
    const std::uint32_t read = manager_->QueueVerifiedRead(kDataBlock | CCommunicationManager::kVerified);
    ASSERT_NE(read, 0u);
    // Without this wait the drain could begin before the first part was sent, and the count below
    // would be 0.
    ASSERT_TRUE(node_.WaitForHeard(1, 5s));
    EXPECT_TRUE(manager_->DrainQueue());
    EXPECT_EQ(Status(read), ticket_status::kAbandoned);
    ExpectNoMoreStatus(read);
    // Only the first part went out.
    EXPECT_EQ(HeardOn(0x600 + kNode).size(), 1u);
    EXPECT_TRUE(events_.Events().empty());
}

}  // namespace
