/*
 * Runs the SynqNet transport against a virtual controller and a simulated drive, and checks each
 * step from several sides: the status returned, the values the controller received, the
 * reservation list and the error log. Every transport gets a factory that builds its registry
 * object over the fixture's one reservation list, so transports in a test compete for the same
 * keys. An open has to come before any message, and it takes a key made of controller number and
 * drive address. Faults are injected in the drive, in single controller calls or in the registry,
 * to show which status each one gives and what is still held afterwards.
 */
#include "server/link/SynqNetInterface.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/motionnet/VirtualController.h"
#include "portsift/VirtualPortsifter.h"
#include "server/crc/CRC.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimCrc.h"
#include "tools/drivesim/SynqNetController.h"

namespace {

using drivesim::ControllerCall;

// A registry whose calls fail on request, around the real class.
class FlakyRegistry : public qvx::com::ComClass<FlakyRegistry, IVirtualPortsifter> {
public:
    // The wrapped registry works on the caller's list, so a key reserved through this class is
    // visible to whoever else looks at that list.
    explicit FlakyRegistry(CReservationList& list) : inner_(list) {}
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    HRESULT IsAddressAvailable(INT a, INT c, INT* r) override
    {
        // A forced failure returns before the real registry is asked, so neither the list nor `*r`
        // changes.
        return failAvailable ? E_FAIL : inner_.IsAddressAvailable(a, c, r);
    }
    HRESULT AddAddress(INT a, INT c) override { return failAdd ? E_OUTOFMEMORY : inner_.AddAddress(a, c); }
    // When this fails, the entry stays in the list: the caller believes it has let go while the
    // key is still taken.
    HRESULT RemoveAddress(INT a) override { return failRemove ? E_FAIL : inner_.RemoveAddress(a); }
    HRESULT GetConnectionId(INT* c) override { return inner_.GetConnectionId(c); }

    // The flags are static because the object is made inside the transport through the factory and
    // the test has no pointer to it. They act on every instance at once, also on one a transport
    // already holds.
    static inline bool failAvailable = false;
    static inline bool failAdd = false;
    static inline bool failRemove = false;

private:
    CVirtualPortsifter inner_;
};

// Gives each test a private folder, one drive, one controller and one reservation list. Transports
// are locals of the test bodies, so they are gone before TearDown runs and before `list_` is
// destroyed.
class SynqNetInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Static flags outlive a test, and an ASSERT that leaves a test early would leave one set
        // for the next.
        FlakyRegistry::failAvailable = FlakyRegistry::failAdd = FlakyRegistry::failRemove = false;
        // "mpierror.txt" lives in the server's log folder, the state folder
        // without an "App Path": each test has its own (and an empty registry).
        char pattern[] = "/tmp/qvx-synqnet-XXXXXX";
        // mkdtemp writes the final name into its argument, so the pattern has to be a writable
        // array.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // Must be read before the change of folder, since TearDown goes back to it.
        oldFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        ::setenv("XDG_STATE_HOME", folder_.c_str(), 1);
        ::setenv("QVX_REGISTRY_DIR", (folder_ / "registry").c_str(), 1);
        controller_ = std::make_shared<drivesim::SynqNetController>();
        // All three nodes work on the same drive, so a block image set once answers at each
        // address. 63 is the address a transport uses when none is set.
        for (const std::int32_t address : {1, 2, 63})
            controller_->AddNode(address, drive_);
        // The same controller sits under number 0, which a transport without options uses, and
        // under number 2 for the test that opens with "-N 2 ".
        qvx::motionnet::InstallVirtualController(0, controller_);
        qvx::motionnet::InstallVirtualController(2, controller_);
    }
    void TearDown() override
    {
        // The installed controllers are process-wide and would carry over into the next test; a
        // null pointer takes them out.
        qvx::motionnet::InstallVirtualController(0, nullptr);
        qvx::motionnet::InstallVirtualController(2, nullptr);
        // The process has to leave the folder before it is deleted, or it would be left with a
        // current directory that no longer exists.
        std::filesystem::current_path(oldFolder_);
        ::unsetenv("XDG_STATE_HOME");
        ::unsetenv("QVX_REGISTRY_DIR");
        std::filesystem::remove_all(folder_);
        // The checksum variant is global too: left on, it would change the checksums of later
        // tests.
        SelectCrcTableVariant(false);
    }

    // Each call of the factory makes a new registry object, but all of them share `list_`. That is
    // what lets two transports in one process refuse each other a key. The lambda captures the
    // fixture, which outlives the transports.
    CSynqNetInterface::RegistryFactory Registry()
    {
        return [this](IVirtualPortsifter** out) {
            return qvx::com::CreateComObject<CVirtualPortsifter>(nullptr, nullptr, IID_IVirtualPortsifter,
                                                                 reinterpret_cast<void**>(out), list_);
        };
    }
    CSynqNetInterface::RegistryFactory Flaky()
    {
        return [this](IVirtualPortsifter** out) {
            return qvx::com::CreateComObject<FlakyRegistry>(nullptr, nullptr, IID_IVirtualPortsifter,
                                                            reinterpret_cast<void**>(out), list_);
        };
    }
    // Whether a stranger (connection 999) may take the key.
    bool Free(std::int32_t key) const { return list_.IsAddressAvailable(key, 999) == 1; }

    // A missing file and an empty one both give "", so a test that cares about the difference has
    // to ask whether the file exists.
    std::string Log() const
    {
        std::ifstream in(folder_ / "quivex" / "mpierror.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The result of mkdir is ignored because the folder may already be there from an earlier call
    // in the same test.
    void MakeLog() const
    {
        ::mkdir((folder_ / "quivex").c_str(), 0700);
        // Opening for output truncates, so this also empties a log left by an earlier step.
        std::ofstream(folder_ / "quivex" / "mpierror.txt") << "";
    }

    std::filesystem::path folder_, oldFolder_;
    CReservationList list_;
    // Images set here after SetUp show up in the nodes' answers. Declared before `controller_`,
    // the drive is destroyed after it.
    drivesim::DriveSimulator drive_;
    std::shared_ptr<drivesim::SynqNetController> controller_;
};

TEST_F(SynqNetInterfaceTest, OptionsAndThePortTextTheyGiveBack)
{
    struct Case {
        const char* options;
        const char* port;
    } cases[] = {
        {"-S host -P 5000 -N 2 ", "-S host -P 5000 -N 2 "},
        {"-N 1", "-N 1 "},
        {"", "-N 0 "},
        {"-S host", "-S  -P 0 -N 0 "},  // a name without a blank after it is empty
        {"-N 7 /K", "-N 7 "},
    };
    for (const Case& c : cases) {
        // A fresh transport for each case, because a transport keeps the settings that a later
        // text doesn't mention.
        CSynqNetInterface transport(Registry());
        EXPECT_EQ(transport.SetComPort(c.options), INTERFACE_OK);
        std::string port;
        EXPECT_EQ(transport.GetComPort(&port), INTERFACE_OK);
        EXPECT_EQ(port, c.port) << c.options;
    }
    // " /K" selects the checksum variant; other options turn it off again.
    CSynqNetInterface transport(Registry());
    transport.SetComPort("-N 1 /K");
    EXPECT_TRUE(IsCrcTableVariantSelected());
    transport.SetComPort("-N 1");
    EXPECT_FALSE(IsCrcTableVariantSelected());
    // A later text without "-S " leaves the controller remote, with an empty name.
    transport.SetComPort("-S host -P 5 ");
    // Only the number after "-N" is given here: the port 5 of the text before is kept and the
    // number changes from 0 or 1 to 3.
    transport.SetComPort("-N 3 ");
    std::string port;
    transport.GetComPort(&port);
    EXPECT_EQ(port, "-S  -P 5 -N 3 ");

    // The time-out starts at a value the call would hardly produce, so an untouched output can be
    // told from a written one.
    std::int32_t rate = 0, timeOut = -1;
    EXPECT_EQ(transport.GetBaudRate(&rate), INTERFACE_OK);
    EXPECT_EQ(rate, 8);
    EXPECT_EQ(transport.GetRxTimeOut(&timeOut), INTERFACE_OK);
    EXPECT_EQ(timeOut, -1) << "writes nothing";
    std::uint8_t bytes[8] = {};
    std::int32_t size = 0;
    EXPECT_EQ(transport.WriteMessage(5, bytes), FUNCTION_NOT_AVAILABLE);
    EXPECT_EQ(transport.ReadMessage(8, &size, bytes), FUNCTION_NOT_AVAILABLE);
}

TEST_F(SynqNetInterfaceTest, OpenReservesTheKeyOfControllerAndAddress)
{
    CSynqNetInterface transport(Registry());
    transport.SetComPort("-N 2 ");
    // The key is the controller number times 65536 plus the address: 2 * 65536 + 63 = 131135. It
    // can be asked before the open, while ReservedKey has a value only once the key is really
    // held.
    EXPECT_EQ(transport.RegistryKey(), 2 * 65536 + 63);
    ASSERT_EQ(transport.InitializeComPort(), INTERFACE_OK);
    EXPECT_EQ(transport.ReservedKey(), 2 * 65536 + 63);
    EXPECT_FALSE(Free(2 * 65536 + 63));
    EXPECT_EQ(transport.CloseComPort(), INTERFACE_OK);
    EXPECT_TRUE(Free(2 * 65536 + 63));
    EXPECT_TRUE(list_.Entries().empty());
}

// The frame as the tunnel must carry it, from the drive's own checksum.
std::vector<std::uint8_t> TunnelFrame(std::vector<std::uint8_t> message, std::uint8_t sequence)
{
    const drivesim::SimCrc crc;
    // The header is the first five bytes, so a message must have at least five.
    std::vector<std::uint8_t> frame(message.begin(), message.begin() + 5);
    // The sequence is added before the checksum is taken, because the checksum covers it: a second
    // byte of 2 with sequence 8 goes out as 0x0A.
    frame[1] = static_cast<std::uint8_t>(frame[1] + sequence);
    const std::uint16_t h = crc(frame.data(), 5);
    frame.push_back(static_cast<std::uint8_t>(h >> 8));
    frame.push_back(static_cast<std::uint8_t>(h));
    if (message.size() > 5) {
        // The data bytes have a checksum of their own that leaves the header out. A message with n
        // data bytes thus becomes a frame of 5 + 2 + n + 2 bytes; without data there is no second
        // checksum and the frame is 7 bytes.
        const std::vector<std::uint8_t> data(message.begin() + 5, message.end());
        frame.insert(frame.end(), data.begin(), data.end());
        const std::uint16_t d = crc(data.data(), data.size());
        frame.push_back(static_cast<std::uint8_t>(d >> 8));
        frame.push_back(static_cast<std::uint8_t>(d));
    }
    return frame;
}

// Packs `count` bytes from `at` into one value, lowest byte first: 0x3F, 0x05, 0x10 become
// 0x0010053F. `count` may be 4 at most, as a larger shift would leave the 32 bits.
std::uint32_t Word(const std::vector<std::uint8_t>& frame, std::size_t at, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value |= static_cast<std::uint32_t>(frame[at + i]) << (8 * i);
    return value;
}

TEST_F(SynqNetInterfaceTest, MessagesCrossTheTunnelInWords)
{
    CSynqNetInterface transport(Registry());
    ASSERT_EQ(transport.InitializeComPort(), INTERFACE_OK);
    struct Case {
        std::vector<std::uint8_t> message;
        std::vector<std::int32_t> codes;
    } cases[] = {
        {{0x3F, 1, 0x10, 0, 2}, {2, 3}},                    // header only: bytes 0-2, then 3-6
        {{0x3F, 2, 0x10, 0, 1, 0xAB, 0xCD}, {2, 3, 3}},     // 2 data bytes: frame of 11
        {{0x3F, 2, 0x10, 0, 2, 1, 2, 3, 4}, {2, 3, 3, 3}},  // 4 data bytes: 13, the last value two
    };
    // Follows the transport's own counter, which starts at 0 for a new transport and moves once
    // per message sent.
    std::uint8_t sequence = 0;
    for (const Case& c : cases) {
        // Drops what the open and the earlier cases wrote, so that the sizes below count this
        // message alone.
        controller_->ClearWritten();
        ASSERT_EQ(transport.SendByteArray(static_cast<std::int32_t>(c.message.size()), c.message.data()), INTERFACE_OK);
        // Steps by 4 and wraps within the mask: 4, 8, up to 60, then 0. The first message
        // therefore already carries 4.
        sequence = static_cast<std::uint8_t>((sequence + 4) & 0x3C);
        const auto frame = TunnelFrame(c.message, sequence);
        const auto written = controller_->Written();
        ASSERT_EQ(written.size(), c.codes.size());
        std::size_t at = 0;
        for (std::size_t i = 0; i < written.size(); ++i) {
            EXPECT_EQ(written[i].code, c.codes[i]);
            EXPECT_EQ(written[i].address, 63);
            // The first value holds three bytes, the following ones four, and the last what
            // remains: a frame of 13 goes out as 3, 4, 4 and 2.
            const std::size_t count = i == 0 ? 3 : std::min<std::size_t>(4, frame.size() - at);
            EXPECT_EQ(written[i].value, Word(frame, at, count)) << i;
            at += count;
        }
        // Catches a frame cut short: the number of values could be right while bytes at the end
        // are missing.
        EXPECT_EQ(at, frame.size());
    }
}

TEST_F(SynqNetInterfaceTest, ReadAndWriteABlockThroughTheDrive)
{
    drive_.SetBlockImage(0x21, {1, 2, 3, 4, 5, 6});
    CSynqNetInterface transport(Registry());
    ASSERT_EQ(transport.InitializeComPort(), INTERFACE_OK);
    // The fifth byte counts words of two bytes: 3 asks for all six bytes of the image.
    const std::uint8_t read[5] = {0x3F, 1, 0x21, 0, 3};
    ASSERT_EQ(transport.SendByteArray(5, read), INTERFACE_OK);
    std::uint8_t answer[16] = {};
    std::int32_t count = 0;
    // Eleven is 5 header bytes plus 6 data bytes. The two checksums travel in the frame but are
    // not part of the length asked for or of the answer.
    ASSERT_EQ(transport.GetByteArray(11, &count, answer, sizeof answer), INTERFACE_OK);
    EXPECT_EQ(count, 11);
    EXPECT_EQ(answer[0], 0xFF);
    EXPECT_EQ(std::vector<std::uint8_t>(answer + 5, answer + 11), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));

    // Two words replace only the first four bytes of the block, so the old 5 and 6 must still
    // follow them at the end.
    const std::uint8_t write[9] = {0x3F, 2, 0x21, 0, 2, 9, 8, 7, 6};
    ASSERT_EQ(transport.SendByteArray(9, write), INTERFACE_OK);
    // The answer to a write is a bare header. It has to be fetched before the drive's image is
    // compared, as it confirms that the exchange is finished.
    ASSERT_EQ(transport.GetByteArray(5, &count, answer, sizeof answer), INTERFACE_OK);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(drive_.GetBlockImage(0x21), (std::vector<std::uint8_t>{9, 8, 7, 6, 5, 6}));
}

TEST_F(SynqNetInterfaceTest, FrameFaultsAnswerTheirStatuses)
{
    drive_.SetBlockImage(0x21, {1, 2, 3, 4});
    CSynqNetInterface transport(Registry());
    ASSERT_EQ(transport.InitializeComPort(), INTERFACE_OK);
    const std::uint8_t read[5] = {0x3F, 1, 0x21, 0, 2};
    struct Case {
        drivesim::Fault fault;
        std::int32_t status;
    } cases[] = {
        {{drivesim::FaultKind::NoReply}, RX_MESSAGE_WRONG_SIZE},
        {{drivesim::FaultKind::BadHeaderCrc}, MESSAGE_CRC_FAILED},
        {{drivesim::FaultKind::BadDataCrc}, MESSAGE_CRC_FAILED},
        {{drivesim::FaultKind::ShortReply, 2}, RX_MESSAGE_WRONG_SIZE},
        {{drivesim::FaultKind::StaleSequence}, MAX_INTERFACE_ERROR},
    };
    // One transport serves all cases without a new open, so a spoiled answer must not keep the
    // next exchange from starting normally.
    for (const Case& c : cases) {
        // The fault has to be waiting before the request is sent, since it spoils the drive's
        // reply to it.
        drive_.QueueFault(c.fault);
        ASSERT_EQ(transport.SendByteArray(5, read), INTERFACE_OK);
        std::uint8_t answer[16] = {};
        std::int32_t count = 0;
        EXPECT_EQ(transport.GetByteArray(9, &count, answer, sizeof answer), c.status) << static_cast<int>(c.fault.kind);
    }
    // A failed write answers 2, a failed first read 1 (its value kept, the frame intact).
    controller_->FailCall(ControllerCall::TunnelWrite);
    EXPECT_EQ(transport.SendByteArray(5, read), WRITE_MESSAGE_FAILED);
    // (A frame of whole values: with two bytes left over, a failed read skips the last value
    // and the answer comes out short.)
    drive_.SetBlockImage(0x21, {1, 2, 3, 4, 5, 6});
    // Three words make an answer frame of 5 + 2 + 6 + 2 = 15 bytes, read as 3, 4, 4 and 4. Two
    // words make 13, which leaves two bytes for the last value.
    const std::uint8_t three[5] = {0x3F, 1, 0x21, 0, 3};
    ASSERT_EQ(transport.SendByteArray(5, three), INTERFACE_OK);
    controller_->FailCall(ControllerCall::TunnelRead);
    std::uint8_t answer[16] = {};
    std::int32_t count = 0;
    EXPECT_EQ(transport.GetByteArray(11, &count, answer, sizeof answer), READ_MESSAGE_FAILED);
    // The failure shows in the status alone: the count is still that of a full answer.
    EXPECT_EQ(count, 11);
    ASSERT_EQ(transport.SendByteArray(5, read), INTERFACE_OK);
    controller_->FailCall(ControllerCall::TunnelRead);
    // Here the length check decides: the short frame is reported as a wrong size, not as the
    // failed read that caused it.
    EXPECT_EQ(transport.GetByteArray(9, &count, answer, sizeof answer), RX_MESSAGE_WRONG_SIZE);
}

TEST_F(SynqNetInterfaceTest, MessagesOutsideTheFrameAreRefusedUntouched)
{
    CSynqNetInterface transport(Registry());
    // Larger than the longest length tried below, so that each length stays within the test's own
    // memory.
    std::uint8_t message[600] = {0x3F, 1};
    std::uint8_t buffer[600] = {};
    // A marker: a refused call must leave the caller's count as it was.
    std::int32_t count = 77;
    // No node open: nothing reaches the library.
    EXPECT_EQ(transport.SendByteArray(5, message), WRITE_MESSAGE_FAILED);
    EXPECT_EQ(transport.GetByteArray(5, &count, buffer, sizeof buffer), READ_MESSAGE_FAILED);
    EXPECT_EQ(count, 77);
    ASSERT_EQ(transport.InitializeComPort(), INTERFACE_OK);
    controller_->ClearWritten();
    // The accepted lengths run from 5, a bare header, to 516. The values sit on both sides of that
    // range, next to its limits and well outside.
    for (const std::int32_t length : {-1, 0, 4, 517, 600}) {
        EXPECT_EQ(transport.SendByteArray(length, message), WRITE_MESSAGE_FAILED) << length;
        EXPECT_EQ(transport.GetByteArray(length, &count, buffer, sizeof buffer), RX_MESSAGE_WRONG_SIZE) << length;
    }
    // The length itself is fine here, but the caller's buffer is one byte too small, which has to
    // be noticed before anything is read.
    EXPECT_EQ(transport.GetByteArray(9, &count, buffer, 8), RX_MESSAGE_WRONG_SIZE);
    EXPECT_EQ(count, 77);
    EXPECT_TRUE(controller_->Written().empty());
    // 516 bytes still travel: a frame of 520, its last byte alone in the last value.
    message[4] = 255;
    EXPECT_EQ(transport.SendByteArray(516, message), INTERFACE_OK);
    // The 520 bytes split into 3, then 129 times 4, then 1, which makes 131 values.
    EXPECT_EQ(controller_->Written().size(), 1u + 129u + 1u);
}

TEST_F(SynqNetInterfaceTest, OpenLogsIntoAnExistingErrorFileOnly)
{
    // One way for an open to go wrong, or nearly so. `arrange` runs on a newly installed
    // controller just before the open, and `code` matters only where the log text has a "%".
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string log;  // what "mpierror.txt" holds afterwards ("%" stands for the code's text)
        std::int32_t code;
        std::int32_t status;
    } cases[] = {
        {"no library", [this] { qvx::motionnet::InstallVirtualController(0, nullptr); },
         "Exception in mpiControlCreate.\n", 0, UNABLE_TO_OPEN_COMM_PORT},
        {"version refused", [this] { controller_->SetVersionResult(0x1234); }, "0 %\n", 0x1234,
         UNABLE_TO_OPEN_COMM_PORT},
        {"version newer", [this] { controller_->SetVersionResult(MPI_VERSION_NEWER); }, "", 0, INTERFACE_OK},
        {"controller invalid", [this] { controller_->FailCall(ControllerCall::Validate); }, "0\n", 0,
         UNABLE_TO_OPEN_COMM_PORT},
        {"network down", [this] { controller_->FailCall(ControllerCall::StartNetwork); }, "0 %\n",
         drivesim::SynqNetController::kFailureCode, UNABLE_TO_OPEN_COMM_PORT},
        {"node invalid", [this] { controller_->FailCall(ControllerCall::ValidateNode); }, "0 %\n",
         drivesim::SynqNetController::kFailureCode, UNABLE_TO_OPEN_COMM_PORT},
        // The second pass opens and writes nothing more.
        {"node information once", [this] { controller_->FailCall(ControllerCall::NodeInfo, 1); }, "0 %\n",
         drivesim::SynqNetController::kFailureCode, INTERFACE_OK},
        {"node information always", [this] { controller_->FailCall(ControllerCall::NodeInfo, -1); }, "0 %\n",
         drivesim::SynqNetController::kFailureCode, UNABLE_TO_OPEN_COMM_PORT},
    };
    // Each case runs with and without the log file. The status must be the same both times, and
    // without the file the open must not create one.
    for (const bool fileExists : {true, false}) {
        for (const Case& c : cases) {
            std::filesystem::remove(folder_ / "quivex" / "mpierror.txt");
            if (fileExists)
                MakeLog();
            // A new controller for each case, because an arranged version result or a permanent
            // call failure would stay on the old one. The `arrange` lambdas read `controller_`
            // when they run, so they reach this new object.
            controller_ = std::make_shared<drivesim::SynqNetController>();
            controller_->AddNode(63, drive_);
            qvx::motionnet::InstallVirtualController(0, controller_);
            c.arrange();
            CSynqNetInterface transport(Registry());
            EXPECT_EQ(transport.InitializeComPort(), c.status) << c.name;
            // A key may be held exactly when the open succeeded; any other outcome would block the
            // node for other transports.
            EXPECT_EQ(transport.ReservedKey().has_value(), c.status == INTERFACE_OK) << c.name;
            if (!fileExists) {
                EXPECT_FALSE(std::filesystem::exists(folder_ / "quivex" / "mpierror.txt")) << c.name;
                continue;
            }
            std::string expected = c.log;
            // Entries without "%" are compared as they stand, among them the bare "0" line and the
            // empty log.
            if (const auto at = expected.find('%'); at != std::string::npos)
                expected.replace(at, 1, mpiMessage(c.code, nullptr));
            EXPECT_EQ(Log(), expected) << c.name;
        }
    }
    // A node that is no drive: the controller stays, nothing is reserved.
    controller_ = std::make_shared<drivesim::SynqNetController>();
    // The third argument gives the node another type than the drives added elsewhere, while all
    // calls to it still succeed.
    controller_->AddNode(63, drive_, 0x00020000);
    qvx::motionnet::InstallVirtualController(0, controller_);
    // The last pass of the loop ran without the file, so it has to be made for this open.
    MakeLog();
    CSynqNetInterface transport(Registry());
    EXPECT_EQ(transport.InitializeComPort(), UNABLE_TO_OPEN_COMM_PORT);
    // No library call fails here, so the line carries the text for code 0 although the open is
    // refused.
    EXPECT_EQ(Log(), std::string("0 ") + mpiMessage(0, nullptr) + "\n");
    // The loop's transports were not closed by hand, so this also shows that destroying an open
    // transport gives key 63 back.
    EXPECT_TRUE(list_.Entries().empty());
}

TEST_F(SynqNetInterfaceTest, EachTransportHoldsItsOwnKey)
{
    // Two transports of one process on nodes 1 and 2 keep both reservations.
    CSynqNetInterface first(Registry()), second(Registry());
    // With controller number 0 the key is just the address, which is why Free can be asked for 1
    // and 2 directly.
    first.SetDriveAddress(1);
    second.SetDriveAddress(2);
    ASSERT_EQ(first.InitializeComPort(), INTERFACE_OK);
    ASSERT_EQ(second.InitializeComPort(), INTERFACE_OK);
    EXPECT_FALSE(Free(1));
    EXPECT_FALSE(Free(2));
    // Opening one again releases its own earlier key only.
    ASSERT_EQ(first.InitializeComPort(), INTERFACE_OK);
    EXPECT_FALSE(Free(1));
    EXPECT_FALSE(Free(2));
    // Opening again must replace the entry, not add a second one for the same node.
    EXPECT_EQ(list_.Entries().size(), 2u);

    // A third transport refused with 14 frees nothing of the others when it closes.
    CSynqNetInterface third(Registry());
    third.SetDriveAddress(1);
    EXPECT_EQ(third.InitializeComPort(), NODE_UNAVAILABLE);
    EXPECT_EQ(third.CloseComPort(), INTERFACE_OK);
    EXPECT_FALSE(Free(1));
    // Had the close of the refused transport removed key 1, this second try would succeed and two
    // transports would drive one node.
    EXPECT_EQ(third.InitializeComPort(), NODE_UNAVAILABLE);

    EXPECT_EQ(first.CloseComPort(), INTERFACE_OK);
    EXPECT_TRUE(Free(1));
    EXPECT_FALSE(Free(2));
    // A refusal leaves nothing behind in the transport: the same object opens as soon as the
    // holder has closed.
    EXPECT_EQ(third.InitializeComPort(), INTERFACE_OK);
}

TEST_F(SynqNetInterfaceTest, ChangingTheAddressMovesTheReservation)
{
    CSynqNetInterface transport(Registry()), other(Registry());
    transport.SetDriveAddress(1);
    ASSERT_EQ(transport.InitializeComPort(), INTERFACE_OK);
    other.SetDriveAddress(63);
    ASSERT_EQ(other.InitializeComPort(), INTERFACE_OK);

    // Taken by another: 14, and the reservation stays where it was.
    EXPECT_EQ(transport.SetDriveAddress(63), NODE_UNAVAILABLE);
    EXPECT_EQ(transport.ReservedKey(), 1);
    // The new node is reserved, the old one released; the close frees the new one only.
    EXPECT_EQ(transport.SetDriveAddress(2), INTERFACE_OK);
    EXPECT_EQ(transport.ReservedKey(), 2);
    EXPECT_TRUE(Free(1));
    EXPECT_FALSE(Free(2));
    // Reservation and traffic have to move together, so a message is sent to see which address the
    // controller is given.
    const std::uint8_t read[5] = {0x3F, 1, 0x21, 0, 2};
    controller_->ClearWritten();
    ASSERT_EQ(transport.SendByteArray(5, read), INTERFACE_OK);
    EXPECT_EQ(controller_->Written().front().address, 2);
    transport.CloseComPort();
    EXPECT_TRUE(Free(2));
    EXPECT_FALSE(Free(63));

    // A change that fails leaves no node and no reservation.
    ASSERT_EQ(transport.SetDriveAddress(1), INTERFACE_OK);  // closed: stored only
    ASSERT_EQ(transport.InitializeComPort(), INTERFACE_OK);
    // One failure is enough here, whereas an open survives a single failed node information call
    // through its second pass.
    controller_->FailCall(ControllerCall::NodeInfo);
    EXPECT_EQ(transport.SetDriveAddress(2), UNABLE_TO_OPEN_COMM_PORT);
    EXPECT_FALSE(transport.ReservedKey().has_value());
    // Both keys must be free: keeping the old one would block a node this transport no longer has,
    // and keeping the new one a node it never got.
    EXPECT_TRUE(Free(1));
    EXPECT_TRUE(Free(2));
    EXPECT_EQ(transport.SendByteArray(5, read), WRITE_MESSAGE_FAILED);
    ASSERT_EQ(transport.InitializeComPort(), INTERFACE_OK);
    controller_->FailCall(ControllerCall::ValidateNode);
    EXPECT_EQ(transport.SetDriveAddress(1), UNABLE_TO_OPEN_COMM_PORT);
    EXPECT_FALSE(transport.ReservedKey().has_value());
    EXPECT_TRUE(Free(2));
    EXPECT_EQ(list_.Entries().size(), 1u);  // the other transport's
}

TEST_F(SynqNetInterfaceTest, RegistryFailuresAnswerSevenAndHoldNothing)
{
    // No registry at all.
    int made = 0;
    CSynqNetInterface none([&](IVirtualPortsifter** out) {
        ++made;
        *out = nullptr;
        return REGDB_E_CLASSNOTREG;
    });
    EXPECT_EQ(none.InitializeComPort(), UNABLE_TO_OPEN_COMM_PORT);
    EXPECT_EQ(none.InitializeComPort(), UNABLE_TO_OPEN_COMM_PORT);
    EXPECT_EQ(made, 2) << "a later open tries again";
    // The registry is obtained before the motion library is touched, so a missing registry leaves
    // the controller alone.
    EXPECT_EQ(controller_->VersionChecks(), 0);
    // The text a message box would show goes to an existing error log.
    const struct {
        // 0x80040299 lies 0x99 = 153 above 0x80040200, the base from which COM counts IDispatch
        // error numbers. The second code is outside that range and is shown in full as
        // hexadecimal.
        HRESULT hr;
        const char* text;
    } texts[] = {{static_cast<HRESULT>(0x80040299u), "IDispatch error #153"},
                 {static_cast<HRESULT>(0x80991234u), "Unknown error 0x80991234"}};
    for (const auto& t : texts) {
        MakeLog();
        CSynqNetInterface failing([&](IVirtualPortsifter** out) {
            *out = nullptr;
            return t.hr;
        });
        EXPECT_EQ(failing.InitializeComPort(), UNABLE_TO_OPEN_COMM_PORT);
        EXPECT_NE(Log().find(t.text), std::string::npos) << Log();
    }

    // Points at the static switch to turn, so one loop can fail either of the two calls a
    // reservation needs.
    struct Case {
        bool* flag;
        const char* name;
    } cases[] = {{&FlakyRegistry::failAvailable, "IsAddressAvailable"}, {&FlakyRegistry::failAdd, "AddAddress"}};
    for (const Case& c : cases) {
        CSynqNetInterface transport(Flaky());
        *c.flag = true;
        EXPECT_EQ(transport.InitializeComPort(), UNABLE_TO_OPEN_COMM_PORT) << c.name;
        EXPECT_FALSE(transport.ReservedKey().has_value()) << c.name;
        const std::uint8_t read[5] = {0x3F, 1, 0x21, 0, 2};
        EXPECT_EQ(transport.SendByteArray(5, read), WRITE_MESSAGE_FAILED) << "no node stays: " << c.name;
        *c.flag = false;
        // The same transport opens once the registry answers again, so the failure before must not
        // have left it in a half-open state.
        ASSERT_EQ(transport.InitializeComPort(), INTERFACE_OK) << c.name;
        *c.flag = true;
        EXPECT_EQ(transport.SetDriveAddress(5), UNABLE_TO_OPEN_COMM_PORT) << c.name;
        EXPECT_FALSE(transport.ReservedKey().has_value()) << c.name;
        EXPECT_EQ(transport.SendByteArray(5, read), WRITE_MESSAGE_FAILED) << c.name;
        *c.flag = false;
        // The key held before the failed change has to be released as well, otherwise node 63
        // would stay blocked with no transport on it.
        EXPECT_TRUE(list_.Entries().empty()) << c.name;
    }
    // A release the registry refuses still closes.
    CSynqNetInterface transport(Flaky());
    ASSERT_EQ(transport.InitializeComPort(), INTERFACE_OK);
    FlakyRegistry::failRemove = true;
    EXPECT_EQ(transport.CloseComPort(), INTERFACE_OK);
    // ReservedKey is the transport's own view and is cleared even though the list still has the
    // entry.
    EXPECT_FALSE(transport.ReservedKey().has_value());
    const std::uint8_t read[5] = {0x3F, 1, 0x21, 0, 2};
    EXPECT_EQ(transport.SendByteArray(5, read), WRITE_MESSAGE_FAILED);
    FlakyRegistry::failRemove = false;
    // The refused release never reached the list, so key 63 is taken out by hand.
    list_.RemoveAddress(63);
}

TEST_F(SynqNetInterfaceTest, RegistryNullPointersAnswerEPointer)
{
    CVirtualPortsifter registry(list_);
    EXPECT_EQ(registry.IsAddressAvailable(1, 1, nullptr), E_POINTER);
    EXPECT_EQ(registry.GetConnectionId(nullptr), E_POINTER);
}

TEST_F(SynqNetInterfaceTest, RegistryTypeInformationAndAggregation)
{
    // Used for both halves of the test, so the first object is released before the pointer is
    // filled again.
    IVirtualPortsifter* registry = nullptr;
    ASSERT_EQ(qvx::com::CreateComObject<CVirtualPortsifter>(nullptr, nullptr, IID_IVirtualPortsifter,
                                                            reinterpret_cast<void**>(&registry), list_),
              S_OK);
    ITypeInfo* info = nullptr;
    ASSERT_EQ(registry->GetTypeInfo(0, 0, &info), S_OK);
    struct Member {
        DISPID dispid;
        const char16_t* name;
        // MEMBERID_NIL asks for the documentation of the interface itself, the numbers for that of
        // its methods.
        const char16_t* help;
    } members[] = {{MEMBERID_NIL, u"IVirtualPortsifter", u"IVirtualPortsifter Interface"},
                   {1, u"IsAddressAvailable", u"method IsAddressAvailable"},
                   {2, u"AddAddress", u"method AddAddress"},
                   {3, u"RemoveAddress", u"method RemoveAddress"},
                   {4, u"GetConnectionId", u"method GetConnectionId"}};
    for (const Member& m : members) {
        BSTR name = nullptr, help = nullptr;
        ASSERT_EQ(info->GetDocumentation(m.dispid, &name, &help, nullptr, nullptr), S_OK);
        EXPECT_EQ(std::u16string(name), m.name);
        EXPECT_EQ(std::u16string(help), m.help);
        // GetDocumentation hands both strings over to the caller, who has to free them in every
        // round.
        SysFreeString(name);
        SysFreeString(help);
    }
    info->Release();
    registry->Release();

    // Aggregated: the inner unknown answers, the outer's identity stays the outer's.
    struct Outer : IUnknown {
        HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
    } outer;
    IUnknown* inner = nullptr;
    // COM lets an aggregated object be created only with a request for IUnknown, because the outer
    // object needs the inner's own unknown to control its life.
    ASSERT_EQ(qvx::com::CreateComObject<CVirtualPortsifter>(nullptr, &outer, IID_IUnknown,
                                                            reinterpret_cast<void**>(&inner), list_),
              S_OK);
    // Goes to the inner unknown, which answers by itself. The outer one refuses every interface,
    // so a delegated query would fail here.
    ASSERT_EQ(inner->QueryInterface(IID_IVirtualPortsifter, reinterpret_cast<void**>(&registry)), S_OK);
    INT id = 0;
    EXPECT_EQ(registry->GetConnectionId(&id), S_OK);
    EXPECT_EQ(id, 1);
    // By the rules of aggregation this count belongs to the outer object; the release of `inner`
    // after it is what lets the inner object go.
    registry->Release();
    inner->Release();
}

}  // namespace
