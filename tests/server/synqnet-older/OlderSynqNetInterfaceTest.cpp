// The SynqNet transport on the older motion-network library against the virtual controller and
// the drive simulator behind it, with the address registry's class in the test's own process.

#include "server/link/synqnet-older/OlderSynqNetInterface.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/motionnet/VirtualController.h"
#include "portsift/VirtualPortsifter.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimCrc.h"
#include "tools/drivesim/SynqNetController.h"

namespace {

using drivesim::ControllerCall;
using Transport = synqnet_older::CSynqNetInterface;
using Bytes = std::vector<std::uint8_t>;

// A registry whose calls fail on request, around the real class.
class FlakyRegistry : public qvx::com::ComClass<FlakyRegistry, IVirtualPortsifter> {
public:
    explicit FlakyRegistry(CReservationList& list) : inner_(list) {}
    // The class must define the four dispatch methods to be concrete; the tests reach the registry
    // through its direct methods, so these only answer E_NOTIMPL.
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    HRESULT IsAddressAvailable(INT a, INT c, INT* r) override
    {
        // A requested failure returns before the inner registry is called, so the shared list and
        // the caller's result stay as they were.
        return failAvailable ? E_FAIL : inner_.IsAddressAvailable(a, c, r);
    }
    HRESULT AddAddress(INT a, INT c) override { return failAdd ? E_OUTOFMEMORY : inner_.AddAddress(a, c); }
    // A failed removal is not passed on either, so the entry stays in the list.
    HRESULT RemoveAddress(INT a) override { return failRemove ? E_FAIL : inner_.RemoveAddress(a); }
    HRESULT GetConnectionId(INT* c) override { return inner_.GetConnectionId(c); }

    // The flags are static because the transport gets its registry object from a factory and a
    // test never holds that object. One flag therefore governs every instance.
    static inline bool failAvailable = false;
    static inline bool failAdd = false;
    static inline bool failRemove = false;

private:
    CVirtualPortsifter inner_;
};

class OlderSynqNetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Static flags outlive a test, so one left set by an aborted test would otherwise fail the
        // next.
        FlakyRegistry::failAvailable = FlakyRegistry::failAdd = FlakyRegistry::failRemove = false;
        // "mpierror.txt" lives in the server's log folder, the state folder
        // without an "App Path": each test has its own (and an empty registry).
        char pattern[] = "/tmp/qvx-synqnet-older-XXXXXX";
        // mkdtemp writes the chosen name over the X characters, which is why the pattern is a
        // writable array and not a pointer to a literal.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        oldFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        ::setenv("XDG_STATE_HOME", folder_.c_str(), 1);
        ::setenv("QVX_REGISTRY_DIR", (folder_ / "registry").c_str(), 1);
        NewController();
    }
    void TearDown() override
    {
        // The installed controller is global to the process; taking it out keeps this test's nodes
        // from reaching the next one.
        qvx::motionnet::InstallVirtualController(0, nullptr);
        // Leave the folder before it is deleted, or the process would be left with a working
        // directory that no longer exists.
        std::filesystem::current_path(oldFolder_);
        ::unsetenv("XDG_STATE_HOME");
        ::unsetenv("QVX_REGISTRY_DIR");
        std::filesystem::remove_all(folder_);
        SelectCrcTableVariant(false);
    }

    // Swaps in a fresh controller as number 0, which drops failures armed and words recorded on
    // the old one. Nodes 1, 2 and 63 all share drive_, so a block image or fault set there applies
    // whichever node a transport opens.
    void NewController(std::uint32_t nodeType = drivesim::SynqNetController::kDriveNodeType)
    {
        controller_ = std::make_shared<drivesim::SynqNetController>();
        for (const std::int32_t address : {1, 2, 63})
            controller_->AddNode(address, drive_, nodeType);
        qvx::motionnet::InstallVirtualController(0, controller_);
    }

    // Each call makes a new registry object over the one list_, so transports with separate
    // registries still see each other's reservations. The lambda captures the fixture and must not
    // outlive it.
    Transport::RegistryFactory Registry()
    {
        return [this](IVirtualPortsifter** out) {
            return qvx::com::CreateComObject<CVirtualPortsifter>(nullptr, nullptr, IID_IVirtualPortsifter,
                                                                 reinterpret_cast<void**>(out), list_);
        };
    }
    // Same list as Registry(), but the object obeys the static failure flags.
    Transport::RegistryFactory Flaky()
    {
        return [this](IVirtualPortsifter** out) {
            return qvx::com::CreateComObject<FlakyRegistry>(nullptr, nullptr, IID_IVirtualPortsifter,
                                                            reinterpret_cast<void**>(out), list_);
        };
    }
    // Whether a stranger (connection 999) may take the key.
    bool Free(std::int32_t key) const { return list_.IsAddressAvailable(key, 999) == 1; }

    // A missing file reads as an empty string, so a test that cares whether the log exists has to
    // check that separately.
    std::string Log() const
    {
        std::ifstream in(folder_ / "quivex" / "mpierror.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Creates the log empty, or empties one that is there. Tests that expect log text call this
    // first, because the transport writes only to a file that already exists.
    void MakeLog() const
    {
        ::mkdir((folder_ / "quivex").c_str(), 0700);
        std::ofstream(folder_ / "quivex" / "mpierror.txt") << "";
    }

    std::filesystem::path folder_, oldFolder_;
    // The list and the drive are declared before controller_, so they are destroyed after it and
    // outlast the nodes that were given the drive.
    CReservationList list_;
    drivesim::DriveSimulator drive_;
    std::shared_ptr<drivesim::SynqNetController> controller_;
};

// The frame as the tunnel must carry it, from the drive's own checksum.
Bytes TunnelFrame(Bytes message, std::uint8_t sequence)
{
    const drivesim::SimCrc crc;
    // The first five bytes are the header, so the message must have at least five.
    Bytes frame(message.begin(), message.begin() + 5);
    // The sequence is added to the second byte before the checksum is taken, so the header
    // checksum covers it: 1 with sequence 4 goes out as 5.
    frame[1] = static_cast<std::uint8_t>(frame[1] + sequence);
    const std::uint16_t h = crc(frame.data(), 5);
    // Both checksums go high byte first, unlike the words that carry the frame.
    frame.push_back(static_cast<std::uint8_t>(h >> 8));
    frame.push_back(static_cast<std::uint8_t>(h));
    // Only a message with data gets a second checksum, taken over the data alone. Five bytes
    // become 7, and nine become 9 + 2 + 2 = 13.
    if (message.size() > 5) {
        const Bytes data(message.begin() + 5, message.end());
        frame.insert(frame.end(), data.begin(), data.end());
        const std::uint16_t d = crc(data.data(), data.size());
        frame.push_back(static_cast<std::uint8_t>(d >> 8));
        frame.push_back(static_cast<std::uint8_t>(d));
    }
    return frame;
}

// Packs count bytes, lowest first, into one tunnel word: 0x3F, 0x05, 0x10 with a count of 3 give
// 0x10053F. The count may be at most 4, or the shift would exceed the word.
std::uint32_t Word(const Bytes& frame, std::size_t at, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value |= static_cast<std::uint32_t>(frame[at + i]) << (8 * i);
    return value;
}

TEST_F(OlderSynqNetTest, OpensTheLocalControllerWithTheOlderCalls)
{
    // No address is set here, so the transport opens its default node, 63.
    Transport transport(Registry());
    ASSERT_EQ(transport.InitializeComPort(), INTERFACE_OK);
    EXPECT_EQ(controller_->CreatedBy(), qvx::motionnet::LibraryVariant::Older);
    EXPECT_EQ(controller_->VersionAsked(), "03.04");
    EXPECT_EQ(transport.ReservedKey(), 63) << "controller 0: the key is the drive address";

    // No port text, no rate, no time-outs: setting changes nothing, reading writes nothing.
    EXPECT_EQ(transport.SetComPort("-N 2 "), INTERFACE_OK);
    EXPECT_EQ(transport.SetBaudRate(115200), INTERFACE_OK);
    EXPECT_EQ(transport.SetRxTimeOut(5), INTERFACE_OK);
    EXPECT_EQ(transport.SetTxTimeOut(5), INTERFACE_OK);
    std::string port = "untouched";
    EXPECT_EQ(transport.GetComPort(&port), INTERFACE_OK);
    EXPECT_EQ(port, "untouched");
    // The starting values are ones a real answer would not leave in place, so an untouched output
    // shows. The rate is the exception to the rule above: it does get written, as 8, whatever was
    // set before.
    std::int32_t rate = 0, timeOut = -1, rates[4] = {-1, -1, -1, -1}, count = 4;
    EXPECT_EQ(transport.GetBaudRate(&rate), INTERFACE_OK);
    EXPECT_EQ(rate, 8);
    EXPECT_EQ(transport.GetRxTimeOut(&timeOut), INTERFACE_OK);
    EXPECT_EQ(transport.GetTxTimeout(&timeOut), INTERFACE_OK);
    EXPECT_EQ(timeOut, -1);
    EXPECT_EQ(transport.GetSupportedBaudRates(&count, rates), INTERFACE_OK);
    EXPECT_EQ(rates[0], -1);
    std::uint8_t bytes[8] = {};
    std::int32_t size = 77;
    // The raw message calls are refused even with a node open, and the size keeps its 77.
    EXPECT_EQ(transport.WriteMessage(5, bytes), FUNCTION_NOT_AVAILABLE);
    EXPECT_EQ(transport.ReadMessage(8, &size, bytes), FUNCTION_NOT_AVAILABLE);
    EXPECT_EQ(size, 77);
    // Still the same node: the port text named no other controller.
    const std::uint8_t read[5] = {0x3F, 1, 0x21, 0, 2};
    // Forgets whatever was recorded earlier, so that front() below is the first word of this
    // request.
    controller_->ClearWritten();
    ASSERT_EQ(transport.SendByteArray(5, read), INTERFACE_OK);
    EXPECT_EQ(controller_->Written().front().address, 63);
    EXPECT_EQ(transport.CloseComPort(), INTERFACE_OK);
    EXPECT_TRUE(Free(63));
}

// A frame goes out as one 3-byte word under code 2, then as 4-byte words under code 3, the last
// one shorter if need be: 7 = 3 + 4 and 13 = 3 + 4 + 4 + 2.
TEST_F(OlderSynqNetTest, MessagesCrossTheTunnelInWordsWithARunningSequence)
{
    Transport transport(Registry());
    ASSERT_EQ(transport.InitializeComPort(), INTERFACE_OK);
    struct Case {
        Bytes message;
        std::vector<std::int32_t> codes;
        std::vector<std::size_t> widths;
    } cases[] = {
        {{0x3F, 1, 0x10, 0, 2}, {2, 3}, {3, 4}},                          // 7 bytes
        {{0x3F, 2, 0x10, 0, 2, 1, 2, 3, 4}, {2, 3, 3, 3}, {3, 4, 4, 2}},  // 13 bytes
    };
    std::uint8_t sequence = 0;
    std::vector<int> sequences;
    // Nine rounds of two messages make 18 requests, enough to pass the wrap after the fifteenth.
    for (int round = 0; round < 9; ++round) {
        for (const Case& c : cases) {
            controller_->ClearWritten();
            ASSERT_EQ(transport.SendByteArray(static_cast<std::int32_t>(c.message.size()), c.message.data()),
                      INTERFACE_OK);
            // The sequence steps by 4 and keeps bits 2 to 5, leaving the low two bits to the
            // message's own value. After 60 comes 64, which the mask turns into 0.
            sequence = static_cast<std::uint8_t>((sequence + 4) & 0x3C);
            const Bytes frame = TunnelFrame(c.message, sequence);
            const auto written = controller_->Written();
            ASSERT_EQ(written.size(), c.codes.size());
            std::size_t at = 0;
            for (std::size_t i = 0; i < written.size(); ++i) {
                EXPECT_EQ(written[i].code, c.codes[i]);
                EXPECT_EQ(written[i].value, Word(frame, at, c.widths[i])) << i;
                at += c.widths[i];
            }
            // The widths must add up to the whole frame, so no byte is left uncompared.
            EXPECT_EQ(at, frame.size());
            // The frame's second byte sits in bits 8 to 15 of the first word. The mask drops the
            // message's own 1 or 2: 0x0A, which is 2 + 8, gives 8.
            sequences.push_back((written[0].value >> 8) & 0x3C);
            // The drive's answer is taken, so that the next request starts clean.
            std::uint8_t answer[16] = {};
            std::int32_t count = 0;
            transport.GetByteArray(5, &count, answer, sizeof answer);
        }
    }
    // Both message lengths draw on one counter, which starts at 4 on a newly opened transport and
    // reaches 0 only by wrapping.
    const std::vector<int> expected = {4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 0, 4, 8};
    EXPECT_EQ(sequences, expected);
}

TEST_F(OlderSynqNetTest, AnswersAndTheirFaults)
{
    // Four data bytes after a five-byte header make the nine-byte answer asked for below.
    drive_.SetBlockImage(0x21, {1, 2, 3, 4});
    Transport transport(Registry());
    ASSERT_EQ(transport.InitializeComPort(), INTERFACE_OK);
    const std::uint8_t read[5] = {0x3F, 1, 0x21, 0, 2};
    // The status alone does not tell whether the buffer was written. A wrong sequence or header
    // checksum still delivers the answer along with its error, while a wrong data checksum leaves
    // buffer and count alone.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::int32_t status;
        bool filled;  // the buffer holds the answer afterwards
    } cases[] = {
        {"intact", [] {}, INTERFACE_OK, true},
        {"another sequence", [this] { drive_.QueueFault({drivesim::FaultKind::StaleSequence}); }, MAX_INTERFACE_ERROR,
         true},
        {"bad data checksum", [this] { drive_.QueueFault({drivesim::FaultKind::BadDataCrc}); }, MESSAGE_CRC_FAILED,
         false},
        {"bad header checksum", [this] { drive_.QueueFault({drivesim::FaultKind::BadHeaderCrc}); }, MESSAGE_CRC_FAILED,
         true},
        {"short answer",
         [this] {
             drive_.QueueFault({drivesim::FaultKind::ShortReply, 2});
         },
         RX_MESSAGE_WRONG_SIZE, false},
    };
    for (const Case& c : cases) {
        c.arrange();
        ASSERT_EQ(transport.SendByteArray(5, read), INTERFACE_OK) << c.name;
        std::uint8_t answer[16];
        // The 0xEE fill and the count of -5 make any write by the transport visible.
        std::memset(answer, 0xEE, sizeof answer);
        std::int32_t count = -5;
        EXPECT_EQ(transport.GetByteArray(9, &count, answer, sizeof answer), c.status) << c.name;
        if (c.filled) {
            EXPECT_EQ(count, 9) << c.name;
            EXPECT_EQ(Bytes(answer + 5, answer + 9), (Bytes{1, 2, 3, 4})) << c.name;
        } else if (c.status == MESSAGE_CRC_FAILED) {
            EXPECT_EQ(count, -5) << c.name << ": the count untouched";
            EXPECT_EQ(answer[0], 0xEE) << c.name << ": the buffer untouched";
        }
        // Holds for every case: nine bytes were asked for, so the tenth must not be touched even
        // though the buffer has room.
        EXPECT_EQ(answer[9], 0xEE) << c.name;
    }
    // A failed first read: 1, the rest still read.
    ASSERT_EQ(transport.SendByteArray(5, read), INTERFACE_OK);
    // Armed after the send, so the request itself goes out undisturbed and only the reading meets
    // the failure.
    controller_->FailCall(ControllerCall::TunnelRead);
    std::uint8_t answer[16] = {};
    std::int32_t count = 0;
    EXPECT_EQ(transport.GetByteArray(9, &count, answer, sizeof answer), RX_MESSAGE_WRONG_SIZE);
    // A failed write: 2, the rest of the frame not sent.
    controller_->FailCall(ControllerCall::TunnelWrite);
    // The controller records a failed write too, so the list must be empty beforehand for the
    // count of one to mean that sending stopped there.
    controller_->ClearWritten();
    EXPECT_EQ(transport.SendByteArray(5, read), WRITE_MESSAGE_FAILED);
    EXPECT_EQ(controller_->Written().size(), 1u) << "the failed first word only";
}

TEST_F(OlderSynqNetTest, SizesOutsideTheFrameAndANodeMissingAreRefused)
{
    Transport transport(Registry());
    std::uint8_t message[600] = {0x3F, 1};
    std::uint8_t buffer[600] = {};
    std::int32_t count = 77;
    // No node open: nothing reaches the library.
    EXPECT_EQ(transport.SendByteArray(5, message), WRITE_MESSAGE_FAILED);
    // Without a node the read gives another status than the wrong sizes below do, and the count is
    // not written.
    EXPECT_EQ(transport.GetByteArray(5, &count, buffer, sizeof buffer), READ_MESSAGE_FAILED);
    EXPECT_EQ(count, 77);
    ASSERT_EQ(transport.InitializeComPort(), INTERFACE_OK);
    controller_->ClearWritten();
    // 4 and 517 lie just outside the accepted range of 5 to 516 bytes; the same limits hold for
    // sending and for reading.
    for (const std::int32_t length : {-1, 0, 4, 517, 600}) {
        EXPECT_EQ(transport.SendByteArray(length, message), WRITE_MESSAGE_FAILED) << length;
        EXPECT_EQ(transport.GetByteArray(length, &count, buffer, sizeof buffer), RX_MESSAGE_WRONG_SIZE) << length;
    }
    EXPECT_EQ(transport.GetByteArray(9, &count, buffer, 8), RX_MESSAGE_WRONG_SIZE) << "beyond the caller's room";
    EXPECT_EQ(count, 77);
    EXPECT_TRUE(controller_->Written().empty());
    message[4] = 255;
    EXPECT_EQ(transport.SendByteArray(516, message), INTERFACE_OK);
    // 516 bytes plus two checksums make a 520-byte frame: one word of 3 bytes, 129 words of 4 and
    // a last one of a single byte.
    EXPECT_EQ(controller_->Written().size(), 1u + 129u + 1u);
}

// Every case runs with and without an existing log, since the log must change neither the status
// nor the reservation. Where the file is missing, the transport must not create it.
TEST_F(OlderSynqNetTest, OpenFailuresAndTheErrorLog)
{
    // Each case disturbs one step of opening. A nonzero version result normally refuses the open,
    // as 0x1234 does, but 1537 is let through with nothing logged.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string log;  // what "mpierror.txt" holds afterwards ("%" stands for the code's text)
        std::int32_t code;
        std::int32_t status;
        // Only failing node information leads to a reset, followed by one more try. A single
        // failure thus ends in an open node with its log line kept; a lasting one gives up after
        // the same one reset.
        int resets;
    } cases[] = {
        {"no library", [] { qvx::motionnet::InstallVirtualController(0, nullptr); }, "Exception in mpiControlCreate.\n",
         0, UNABLE_TO_OPEN_COMM_PORT, 0},
        {"version refused", [this] { controller_->SetVersionResult(0x1234); }, "0 %\n", 0x1234,
         UNABLE_TO_OPEN_COMM_PORT, 0},
        {"version 1537", [this] { controller_->SetVersionResult(1537); }, "", 0, INTERFACE_OK, 0},
        {"controller invalid", [this] { controller_->FailCall(ControllerCall::Validate); }, "0\n", 0,
         UNABLE_TO_OPEN_COMM_PORT, 0},
        {"network down", [this] { controller_->FailCall(ControllerCall::StartNetwork); }, "0 %\n",
         drivesim::SynqNetController::kFailureCode, UNABLE_TO_OPEN_COMM_PORT, 0},
        {"node invalid", [this] { controller_->FailCall(ControllerCall::ValidateNode); }, "0 %\n",
         drivesim::SynqNetController::kFailureCode, UNABLE_TO_OPEN_COMM_PORT, 0},
        {"node information once", [this] { controller_->FailCall(ControllerCall::NodeInfo, 1); }, "0 %\n",
         drivesim::SynqNetController::kFailureCode, INTERFACE_OK, 1},
        {"node information always", [this] { controller_->FailCall(ControllerCall::NodeInfo, -1); }, "0 %\n",
         drivesim::SynqNetController::kFailureCode, UNABLE_TO_OPEN_COMM_PORT, 1},
    };
    for (const bool fileExists : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fileExists ? " with a log" : " without a log"));
            // Removing a file that is not there is no error, so this also works on the first pass.
            std::filesystem::remove(folder_ / "quivex" / "mpierror.txt");
            if (fileExists)
                MakeLog();
            // Must come before arrange(), which arms its failure on the current controller_ or
            // takes the controller out altogether.
            NewController();
            c.arrange();
            Transport transport(Registry());
            EXPECT_EQ(transport.InitializeComPort(), c.status);
            EXPECT_EQ(transport.ReservedKey().has_value(), c.status == INTERFACE_OK);
            // A failed open must leave no entry behind, or the node would stay blocked for other
            // users.
            EXPECT_EQ(list_.Entries().size(), c.status == INTERFACE_OK ? 1u : 0u);
            EXPECT_EQ(controller_->Resets(), c.resets);
            // Gives key 63 back after a successful case, so that the next one starts with an empty
            // list.
            transport.CloseComPort();
            if (!fileExists) {
                EXPECT_FALSE(std::filesystem::exists(folder_ / "quivex" / "mpierror.txt"));
                continue;
            }
            std::string expected = c.log;
            // Only cases with a library message contain the mark; the others are compared as they
            // stand.
            if (const auto at = expected.find('%'); at != std::string::npos)
                expected.replace(at, 1, mpiMessage(c.code, nullptr));
            EXPECT_EQ(Log(), expected);
        }
    }
    // A node of another kind: the controller stays without a node, nothing reserved; a later
    // address change may bring in a drive.
    NewController(0x00020000);
    // Node 2 is added again with the default drive type, while 1 and 63 keep the foreign one.
    controller_->AddNode(2, drive_);
    MakeLog();
    Transport transport(Registry());
    EXPECT_EQ(transport.InitializeComPort(), UNABLE_TO_OPEN_COMM_PORT);
    // The library reported no failure here, so the line carries the text for code 0.
    EXPECT_EQ(Log(), std::string("0 ") + mpiMessage(0, nullptr) + "\n");
    EXPECT_TRUE(list_.Entries().empty());
    // The failed open kept the controller, so a new address is opened at once. After a refused
    // reservation, by contrast, the address would only be stored.
    EXPECT_EQ(transport.SetDriveAddress(2), INTERFACE_OK);
    EXPECT_EQ(transport.ReservedKey(), 2);
    const std::uint8_t read[5] = {0x3F, 1, 0x21, 0, 2};
    EXPECT_EQ(transport.SendByteArray(5, read), INTERFACE_OK);
}

TEST_F(OlderSynqNetTest, EachTransportHoldsAndReleasesOnlyItsOwnKey)
{
    // Another process holds node 63: refused with 14, no controller left open.
    list_.AddAddress(63, 998);
    Transport refused(Registry());
    EXPECT_EQ(refused.InitializeComPort(), NODE_UNAVAILABLE);
    EXPECT_EQ(refused.SetDriveAddress(63), INTERFACE_OK) << "no controller: the address is only stored";
    EXPECT_EQ(refused.CloseComPort(), INTERFACE_OK);
    EXPECT_FALSE(Free(63)) << "the close frees nothing it did not reserve";
    // Takes the foreign entry out again, so that the count of two further down covers this test's
    // own transports only.
    list_.RemoveAddress(63);

    // Two transports of one process on nodes 1 and 2 keep both reservations.
    Transport first(Registry()), second(Registry());
    first.SetDriveAddress(1);
    second.SetDriveAddress(2);
    ASSERT_EQ(first.InitializeComPort(), INTERFACE_OK);
    ASSERT_EQ(second.InitializeComPort(), INTERFACE_OK);
    EXPECT_FALSE(Free(1));
    EXPECT_FALSE(Free(2));
    // A second open of one releases its own key and reserves again.
    ASSERT_EQ(first.InitializeComPort(), INTERFACE_OK);
    EXPECT_FALSE(Free(1));
    EXPECT_FALSE(Free(2));
    // Still two entries: the second open replaced its own reservation instead of adding another.
    EXPECT_EQ(list_.Entries().size(), 2u);

    // A third on node 1 is refused; its close keeps the others' keys.
    Transport third(Registry());
    third.SetDriveAddress(1);
    EXPECT_EQ(third.InitializeComPort(), NODE_UNAVAILABLE);
    EXPECT_EQ(third.CloseComPort(), INTERFACE_OK);
    EXPECT_FALSE(Free(1));
    EXPECT_FALSE(Free(2));

    // An address change reserves the new node and releases the old one.
    EXPECT_EQ(second.SetDriveAddress(1), NODE_UNAVAILABLE);
    // A change to a node that is taken leaves the transport on its old node with its old key.
    EXPECT_EQ(second.ReservedKey(), 2);
    EXPECT_EQ(second.SetDriveAddress(63), INTERFACE_OK);
    EXPECT_EQ(second.ReservedKey(), 63);
    EXPECT_TRUE(Free(2));
    EXPECT_FALSE(Free(63));
    // The third transport still has address 1, which the first one holds until its close on the
    // next line.
    EXPECT_EQ(third.InitializeComPort(), NODE_UNAVAILABLE);
    EXPECT_EQ(first.CloseComPort(), INTERFACE_OK);
    EXPECT_EQ(third.InitializeComPort(), INTERFACE_OK);
    EXPECT_FALSE(Free(63)) << "the change's close does not free what the other holds";
    EXPECT_EQ(second.CloseComPort(), INTERFACE_OK);
    EXPECT_TRUE(Free(63));
    // Key 1 now belongs to the third transport, which is still open.
    EXPECT_FALSE(Free(1));
}

TEST_F(OlderSynqNetTest, RegistryFailuresAnswerSevenAndHoldNothing)
{
    MakeLog();
    Transport none([](IVirtualPortsifter** out) {
        *out = nullptr;
        return static_cast<HRESULT>(0x80040299u);
    });
    EXPECT_EQ(none.InitializeComPort(), UNABLE_TO_OPEN_COMM_PORT);
    // The registry is obtained before the controller is touched, so without one not even the
    // version is asked for.
    EXPECT_EQ(controller_->VersionChecks(), 0);
    EXPECT_NE(Log().find("Ventrel Error"), std::string::npos) << Log();
    // Codes from 0x80040200 up are worded as dispatch errors, numbered from that base: 0x80040299
    // - 0x80040200 = 0x99, which is 153.
    EXPECT_NE(Log().find("IDispatch error #153"), std::string::npos) << Log();

    // Each case points at the static flag it switches, so one loop can turn the failure on and off
    // between the steps.
    struct Case {
        bool* flag;
        const char* name;
    } cases[] = {{&FlakyRegistry::failAvailable, "IsAddressAvailable"}, {&FlakyRegistry::failAdd, "AddAddress"}};
    const std::uint8_t read[5] = {0x3F, 1, 0x21, 0, 2};
    for (const Case& c : cases) {
        Transport transport(Flaky());
        *c.flag = true;
        EXPECT_EQ(transport.InitializeComPort(), UNABLE_TO_OPEN_COMM_PORT) << c.name;
        EXPECT_FALSE(transport.ReservedKey().has_value()) << c.name;
        EXPECT_EQ(transport.SendByteArray(5, read), WRITE_MESSAGE_FAILED) << c.name;
        *c.flag = false;
        // The same transport opens once the registry answers again, so the failed attempt left
        // nothing that stands in the way.
        ASSERT_EQ(transport.InitializeComPort(), INTERFACE_OK) << c.name;
        *c.flag = true;
        EXPECT_EQ(transport.SetDriveAddress(5), UNABLE_TO_OPEN_COMM_PORT) << c.name;
        // A failing registry costs the transport its old key as well, unlike a node that is merely
        // taken, where the old key is kept.
        EXPECT_FALSE(transport.ReservedKey().has_value()) << c.name;
        *c.flag = false;
        // Removal was not made to fail in these cases, so the key from the successful open can
        // leave the list.
        EXPECT_TRUE(list_.Entries().empty()) << c.name;
    }
    // A release the registry refuses still closes.
    Transport transport(Flaky());
    ASSERT_EQ(transport.InitializeComPort(), INTERFACE_OK);
    FlakyRegistry::failRemove = true;
    EXPECT_EQ(transport.CloseComPort(), INTERFACE_OK);
    // A refused write shows that the node was really closed, although the registry did not release
    // the key.
    EXPECT_EQ(transport.SendByteArray(5, read), WRITE_MESSAGE_FAILED);
    // Cleared while the transport still exists, so that its destruction at the end of the test
    // does not run with the failure set.
    FlakyRegistry::failRemove = false;
}

}  // namespace
