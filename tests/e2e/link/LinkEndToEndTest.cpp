// Messages framed by the server's transports, carried to the drive
// simulator over a pty (RS-232, and RS-485 with the line's echo) or through
// the comm gateway, answered, and checked.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/serial/SerialPort.h"
#include "server/crc/CRC.h"
#include "tests/e2e/link/LinkRig.h"

namespace {

using drivesim::Fault;
using drivesim::FaultKind;
using linkrig::Bytes;
using linkrig::Path;
using linkrig::ReadRequest;
using linkrig::Reply;

constexpr std::int32_t kRxTimeOut = 100;
// For tests that check answers, not time-outs: a loaded machine may take
// longer than kRxTimeOut to pass an answer through the pty.
constexpr std::int32_t kPatientRxTimeOut = 5000;
constexpr std::uint8_t kIndex = 0x22;
const Bytes kImage = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0};

// A rig with the test's time-out and the standard block image.
class Rig : public linkrig::Rig {
public:
    explicit Rig(Path path, std::int32_t rxTimeOut = kRxTimeOut, drivesim::SimulatorOptions options = {})
        : linkrig::Rig(path, rxTimeOut, options)
    {
        EXPECT_EQ(SetupCode(), INTERFACE_OK);
        Sim().SetBlockImage(kIndex, kImage);
    }

    Reply Exchange(const Bytes& message, std::int32_t expected, std::int32_t capacity = 512)
    {
        Reply r = linkrig::Rig::Exchange(message, expected, capacity);
        EXPECT_EQ(r.sendCode, INTERFACE_OK);
        return r;
    }
};

class LinkEndToEnd : public ::testing::TestWithParam<Path> {};

TEST_P(LinkEndToEnd, WritesAndReadsBlockImages)
{
    Rig rig(GetParam(), kPatientRxTimeOut);

    // A block of odd size: the word count rounds down, the data goes whole.
    const Bytes odd = {1, 2, 3, 4, 5, 6, 7};
    rig.Sim().SetBlockImage(0x31, Bytes(7, 0));
    Bytes write = {0x3F, 0x02, 0x31, 0x00, 0x03};
    write.insert(write.end(), odd.begin(), odd.end());
    const Reply written = rig.Exchange(write, 5);
    ASSERT_EQ(written.code, INTERFACE_OK);
    EXPECT_EQ(written.count, 5);
    EXPECT_EQ(written.bytes[0], 0xFF);
    EXPECT_EQ(written.bytes[2] & 0x0F, drivesim::kStatusSuccess);
    EXPECT_EQ(rig.Sim().GetBlockImage(0x31), odd);

    const Reply read = rig.Exchange(ReadRequest(0x31, 7), 12);
    ASSERT_EQ(read.code, INTERFACE_OK);
    EXPECT_EQ(Bytes(read.bytes.begin() + 5, read.bytes.end()), odd);

    // The largest answer a 512-byte receive buffer holds.
    Bytes large(507);
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<std::uint8_t>(i ^ 0x5A);
    rig.Sim().SetBlockImage(0x40, large);
    for (int round = 0; round < 3; ++round) {
        const Reply big = rig.Exchange(ReadRequest(0x40, large.size()), 512);
        ASSERT_EQ(big.code, INTERFACE_OK) << round;
        EXPECT_EQ(Bytes(big.bytes.begin() + 5, big.bytes.end()), large);
    }
    EXPECT_EQ(rig.Sim().Stats().headerCrcErrors, 0u);
}

struct FaultCase {
    const char* name;
    std::optional<Fault> fault;
    std::int32_t capacity;
    std::int32_t serialCode;
    std::int32_t gatewayCode;
    // Cases whose outcome is the link's time-out expiring run with the short
    // one; the rest wait patiently, so that a loaded machine cannot turn a
    // complete answer into a time-out.
    bool timesOut = false;
};

// Each simulator fault against the status the framing gives for it.
TEST_P(LinkEndToEnd, SimulatorFaultsMapToLinkStatuses)
{
    const FaultCase cases[] = {
        {"clean", std::nullopt, 512, INTERFACE_OK, INTERFACE_OK},
        {"no reply", Fault{FaultKind::NoReply}, 512, RX_MESSAGE_WRONG_SIZE, RX_MESSAGE_WRONG_SIZE, true},
        {"short reply", Fault{FaultKind::ShortReply, 1}, 512, RX_MESSAGE_WRONG_SIZE, RX_MESSAGE_WRONG_SIZE, true},
        {"late reply", Fault{FaultKind::LateReply, 4 * kRxTimeOut}, 512, RX_MESSAGE_WRONG_SIZE, RX_MESSAGE_WRONG_SIZE,
         true},
        {"bad header checksum", Fault{FaultKind::BadHeaderCrc}, 512, MESSAGE_CRC_FAILED, MESSAGE_CRC_FAILED},
        {"bad data checksum", Fault{FaultKind::BadDataCrc}, 512, MESSAGE_CRC_FAILED, MESSAGE_CRC_FAILED},
        {"answer too short", Fault{FaultKind::WrongSize, -2}, 512, RX_MESSAGE_WRONG_SIZE, RX_MESSAGE_WRONG_SIZE, true},
        // The serial frame is read to its expected end, so a longer answer
        // fails its data checksum there; the gateway sees the whole frame.
        {"answer too long", Fault{FaultKind::WrongSize, 2}, 512, MESSAGE_CRC_FAILED, RX_MESSAGE_WRONG_SIZE},
        {"answer larger than the buffer", std::nullopt, 14, RX_MESSAGE_WRONG_SIZE, RX_MESSAGE_WRONG_SIZE},
        {"stale sequence", Fault{FaultKind::StaleSequence}, 512, MAX_INTERFACE_ERROR, MAX_INTERFACE_ERROR},
        {"drive status 5", Fault{FaultKind::Status, 5}, 512, INTERFACE_OK, INTERFACE_OK},
    };
    const bool gateway = GetParam() == Path::Gateway;
    const std::int32_t expected = static_cast<std::int32_t>(kImage.size()) + 5;
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(GetParam(), c.timesOut ? kRxTimeOut : kPatientRxTimeOut);
        if (c.fault)
            rig.Sim().QueueFault(*c.fault);
        const Reply reply = rig.Exchange(ReadRequest(kIndex, kImage.size()), expected, c.capacity);
        EXPECT_EQ(reply.code, gateway ? c.gatewayCode : c.serialCode);
        if (reply.code == INTERFACE_OK || reply.code == MAX_INTERFACE_ERROR) {
            // The answer message is in the buffer even when it is stale.
            ASSERT_EQ(reply.count, expected);
            EXPECT_EQ(Bytes(reply.bytes.begin() + 5, reply.bytes.end()), kImage);
            const std::uint8_t status = c.fault && c.fault->kind == FaultKind::Status ? 5 : 1;
            EXPECT_EQ(reply.bytes[2] & 0x0F, status);
        }
        EXPECT_TRUE(rig.WaitForFaultsTaken());
    }
}

// An answer that comes after its time-out is stale for the next request;
// reading again yields the answer to that request.
TEST_P(LinkEndToEnd, LateAnswerIsStaleForTheNextRequest)
{
    Rig rig(GetParam());
    const std::int32_t expected = static_cast<std::int32_t>(kImage.size()) + 5;
    rig.Sim().QueueFault({FaultKind::LateReply, 2 * kRxTimeOut});
    EXPECT_EQ(rig.Exchange(ReadRequest(kIndex, kImage.size()), expected).code, RX_MESSAGE_WRONG_SIZE);
    ASSERT_TRUE(rig.WaitForAnswers(1));

    // The next answer comes late too, so that the gateway's single answer
    // slot still holds the stale one when the receive looks.
    rig.Sim().QueueFault({FaultKind::LateReply, 3 * kRxTimeOut});
    const Reply stale = rig.Exchange(ReadRequest(kIndex, kImage.size()), expected);
    EXPECT_EQ(stale.code, MAX_INTERFACE_ERROR);
    SetLinkRxTimeOut(&rig.Link(), 5000);
    const Reply fresh = rig.Receive(expected);
    EXPECT_EQ(fresh.code, INTERFACE_OK);
    EXPECT_EQ(Bytes(fresh.bytes.begin() + 5, fresh.bytes.end()), kImage);
}

// Whether any descriptor of this process still refers to `path`.
bool HoldsDescriptorOf(const std::string& path)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ignored;
        const std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
        if (target.rfind(path, 0) == 0)
            return true;
    }
    return false;
}

// A port closed on request stays closed, and free for other programs,
// until it is opened on request again: a send or a receive opens nothing.
TEST_P(LinkEndToEnd, AClosedPortOpensOnlyOnRequest)
{
    Rig rig(GetParam(), kPatientRxTimeOut);
    const std::int32_t expected = static_cast<std::int32_t>(kImage.size()) + 5;
    EXPECT_EQ(rig.Exchange(ReadRequest(kIndex, kImage.size()), expected).code, INTERFACE_OK);

    ASSERT_EQ(CloseLinkPort(&rig.Link()), INTERFACE_OK);
    const Bytes request = ReadRequest(kIndex, kImage.size());
    EXPECT_EQ(SendLinkMessage(&rig.Link(), static_cast<std::int32_t>(request.size()), request.data()),
              NO_COMM_PORT_INITIALIZED);
    const Reply none = rig.Receive(expected);
    EXPECT_EQ(none.code, NO_COMM_PORT_INITIALIZED);
    EXPECT_EQ(none.count, 0);
    if (GetParam() != Path::Gateway) {
        qvx::serial::SerialPort other;
        EXPECT_TRUE(other.Open(rig.Port())) << "the device is still locked: " << other.LastError();
    }

    ASSERT_EQ(OpenLinkPort(&rig.Link()), INTERFACE_OK);
    EXPECT_EQ(rig.Exchange(ReadRequest(kIndex, kImage.size()), expected).code, INTERFACE_OK);
}

// A drive that hangs up its side of the line (an adapter pulled out) is a
// port loss, told at once: the dead descriptor is closed, nothing is tried
// on it again, and the port opens again only on request (here under the
// new path of the device that came back). A gateway has no line to lose:
// the request just goes unanswered.
TEST_P(LinkEndToEnd, AHungUpLineIsAPortLossAndStaysClosed)
{
    Rig rig(GetParam());
    const std::int32_t expected = static_cast<std::int32_t>(kImage.size()) + 5;
    const Bytes request = ReadRequest(kIndex, kImage.size());
    rig.Sim().QueueFault(Fault{FaultKind::Disconnect});
    const Reply lost = rig.Exchange(request, expected);
    if (GetParam() == Path::Gateway) {
        EXPECT_EQ(lost.code, RX_MESSAGE_WRONG_SIZE);
        SetLinkRxTimeOut(&rig.Link(), kPatientRxTimeOut);
        EXPECT_EQ(rig.Exchange(request, expected).code, INTERFACE_OK);
        return;
    }
    EXPECT_EQ(lost.code, CCommunicationInterface::kPortLost);
    EXPECT_TRUE(rig.Sim().IsHungUp());
    EXPECT_FALSE(HoldsDescriptorOf(rig.Port()));
    EXPECT_EQ(SendLinkMessage(&rig.Link(), static_cast<std::int32_t>(request.size()), request.data()),
              NO_COMM_PORT_INITIALIZED);
    EXPECT_EQ(rig.Receive(expected).code, NO_COMM_PORT_INITIALIZED);
    EXPECT_EQ(OpenLinkPort(&rig.Link()), UNABLE_TO_OPEN_COMM_PORT);

    // The device may come back under the same path, which the port name
    // then keeps: an explicit open is what brings the port back.
    const std::string back = rig.Sim().StartPty();
    ASSERT_EQ(rig.Reattach(back), INTERFACE_OK);
    ASSERT_EQ(OpenLinkPort(&rig.Link()), INTERFACE_OK);
    SetLinkRxTimeOut(&rig.Link(), kPatientRxTimeOut);
    const Reply good = rig.Exchange(request, expected);
    EXPECT_EQ(good.code, INTERFACE_OK);
    ASSERT_EQ(good.count, expected);
    EXPECT_EQ(Bytes(good.bytes.begin() + 5, good.bytes.end()), kImage);
}

INSTANTIATE_TEST_SUITE_P(Paths, LinkEndToEnd, ::testing::Values(Path::Rs232, Path::Rs485Echo, Path::Gateway, Path::Usb),
                         [](const auto& info) { return linkrig::Name(info.param); });

// The port suffix " /K" makes every checksum of the module use the service
// variant; the drive must be in the same mode to understand the frames.
TEST(LinkServiceVariant, PortSuffixSwitchesTheWholeModule)
{
    // Data that runs through the switched table entry.
    const Bytes image = {0x9E, 0x00, 0x9E, 0x11};
    {
        Rig rig(Path::Rs232, kPatientRxTimeOut, {.serviceVariant = true});
        rig.Sim().SetBlockImage(0x50, image);
        ASSERT_EQ(SetLinkComPort(&rig.Link(), rig.Port() + " /K"), INTERFACE_OK);
        const Reply reply = rig.Exchange(ReadRequest(0x50, image.size()), 9);
        EXPECT_EQ(reply.code, INTERFACE_OK);
        EXPECT_EQ(Bytes(reply.bytes.begin() + 5, reply.bytes.end()), image);

        // Back to the standard table while the drive stays in service mode.
        ASSERT_EQ(SetLinkComPort(&rig.Link(), rig.Port()), INTERFACE_OK);
        const Reply mismatch = rig.Exchange(ReadRequest(0x50, image.size()), 9);
        EXPECT_TRUE(mismatch.code == MESSAGE_CRC_FAILED || mismatch.code == RX_MESSAGE_WRONG_SIZE) << mismatch.code;
    }
    EXPECT_FALSE(IsCrcTableVariantSelected());
}

}  // namespace
